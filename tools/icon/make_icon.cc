// Draws the window icon (an open book under a cross on a blue tile) into a PNG file.
// Build and run once:  g++ -std=c++20 make_icon.cc $(pkg-config --cflags --libs cairo) -o make_icon
//                      ./make_icon ../../host/app_icon.png
#include <cairo.h>

#include <cmath>
#include <cstdio>

namespace {

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// One page of the open book: from the spine at x = 128 out to `outer`, curved at the top.
void page(cairo_t* cr, double outer) {
  const double spineTop = 132;
  const double spineBottom = 206;
  const double edgeTop = 118;
  const double edgeBottom = 194;
  cairo_move_to(cr, 128, spineTop);
  cairo_curve_to(cr, 128 + (outer - 128) * 0.35, edgeTop - 12, 128 + (outer - 128) * 0.7, edgeTop - 10, outer, edgeTop);
  cairo_line_to(cr, outer, edgeBottom);
  cairo_curve_to(cr, 128 + (outer - 128) * 0.7, edgeBottom - 10, 128 + (outer - 128) * 0.35, edgeBottom - 12, 128, spineBottom);
  cairo_close_path(cr);
}

}  // namespace

int main(int argc, char** argv) {
  const char* out = argc > 1 ? argv[1] : "app_icon.png";
  const int size = 256;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);

  // Tile: a soft vertical gradient in the app's blues.
  roundedRect(cr, 8, 8, 240, 240, 52);
  cairo_pattern_t* tile = cairo_pattern_create_linear(0, 8, 0, 248);
  cairo_pattern_add_color_stop_rgb(tile, 0, 0x2B / 255.0, 0x76 / 255.0, 0xAD / 255.0);
  cairo_pattern_add_color_stop_rgb(tile, 1, 0x12 / 255.0, 0x44 / 255.0, 0x6A / 255.0);
  cairo_set_source(cr, tile);
  cairo_fill(cr);
  cairo_pattern_destroy(tile);

  // Cross above the book.
  cairo_set_source_rgb(cr, 0xCF / 255.0, 0xE2 / 255.0, 0xF1 / 255.0);
  roundedRect(cr, 120, 36, 16, 74, 4);
  cairo_fill(cr);
  roundedRect(cr, 100, 54, 56, 15, 4);
  cairo_fill(cr);

  // Open book: two white pages with a thin gap at the spine.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_save(cr);
  cairo_translate(cr, -3, 0);
  page(cr, 44);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_save(cr);
  cairo_translate(cr, 3, 0);
  page(cr, 212);
  cairo_fill(cr);
  cairo_restore(cr);

  // A few text lines on each page.
  cairo_set_source_rgba(cr, 0x1B / 255.0, 0x5F / 255.0, 0x8E / 255.0, 0.45);
  cairo_set_line_width(cr, 5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 3; ++i) {
    const double y = 146 + i * 16;
    cairo_move_to(cr, 62, y - 4);
    cairo_curve_to(cr, 80, y - 9, 100, y - 8, 114, y + 2);
    cairo_move_to(cr, 142, y + 2);
    cairo_curve_to(cr, 156, y - 8, 176, y - 9, 194, y - 4);
  }
  cairo_stroke(cr);

  cairo_destroy(cr);
  const cairo_status_t status = cairo_surface_write_to_png(surface, out);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "cannot write %s: %s\n", out, cairo_status_to_string(status));
    return 1;
  }
  return 0;
}
