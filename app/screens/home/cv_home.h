// The Home dashboard's own design views, drawn with Cairo: the page background with its glow,
// the faded rule, the header's actions, the week strip, the continue-reading card and the
// module tile. They hold no state beyond what they show and read only the theme in effect.
#pragma once

#include <gtkmm.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "widgets/cv_activatable_row.h"
#include "screens/home/cv_home_model.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_own_window.h"
#include "widgets/cv_paint.h"
#include "screens/home/cv_scroll_view.h"

namespace cv {

// Draws what `paint` draws into the `width` x `height` box at the origin of `cr`. On a window's
// own surface, unscaled and at a whole pixel, it composites a copy kept for the window, `key`
// and the size: drawn once into a surface of the window's kind (on X a pixmap in the server), so
// a later frame sends no path for the server to fill again. Elsewhere (an image, a scaled or
// shifted context) it paints directly. `key` names the shape and all it depends on but its
// size; `paint` must stay inside the box. A few dozen copies are kept, the oldest dropped.
// Main thread only.
void cvHomeKeptPaint(Gtk::Widget& widget, const Cairo::RefPtr<Cairo::Context>& cr,
                     const std::string& key, int width, int height,
                     const std::function<void(const Cairo::RefPtr<Cairo::Context>&)>& paint);

// Paints the theme's surface with a soft glow of the primary colour at the top start corner,
// then its child.
class CvHomeBackground : public Gtk::EventBox {
 public:
  CvHomeBackground();

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
};

// A line across the width that fades in over `fade` at each end.
class CvFadedRule : public Gtk::DrawingArea {
 public:
  explicit CvFadedRule(double fade = 48, double thickness = 1);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  double _fade;
};

// An activatable row that gives its accessible its name and role when the accessible is first
// asked for (by assistive technology or a test), rather than building one with every row.
class CvNamedRow : public CvActivatableRow {
 public:
  // `role` ROLE_INVALID leaves the role as it is.
  void setAccessible(std::string name, Atk::Role role = Atk::ROLE_INVALID);

 protected:
  Glib::RefPtr<Atk::Object> get_accessible_vfunc() override;

 private:
  void _apply(const Glib::RefPtr<Atk::Object>& accessible);
  std::string _a11yName;
  Atk::Role _a11yRole = Atk::ROLE_INVALID;
  bool _a11yMade = false;
};

// An icon action drawn by itself: one glyph centred in its box, its label the tooltip and the
// accessible name. It takes focus and activates on a click, Enter or Space. Outlined (the
// header's: 38 square with a thin rounded border) or flat (a card's: the glyph with 8 around it,
// a round wash under the pointer). Checked, it draws the glyph from the filled face.
class CvIconAction : public CvNamedRow {
 public:
  enum class Look { outlined, flat };
  using Color = std::function<Rgb(const Theme&)>;
  CvIconAction(char32_t glyph, const std::string& label, Look look, Color color, double size = 18);

  void setGlyph(char32_t glyph);
  char32_t glyph() const { return _glyph; }
  // Checked: the filled face and the checked state flag.
  void setChecked(bool checked);
  bool checked() const { return _checked; }
  CvIconFont font() const {
    return _checked ? CvIconFont::phosphorFill : CvIconFont::phosphorRegular;
  }

  static constexpr int kOutlinedSize = 38, kFlatPad = 8;

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_enter_notify_event(GdkEventCrossing* event) override;
  bool on_leave_notify_event(GdkEventCrossing* event) override;
  void on_unmap() override;
  void on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) override;

 private:
  void _setHover(bool hover);
  // The glyph's layout, made on first use; its logical size at least the icon size.
  const Glib::RefPtr<Pango::Layout>& _layout() const;
  std::pair<int, int> _glyphBox() const;

  char32_t _glyph;
  Look _look;
  Color _color;
  double _size;
  bool _checked = false;
  bool _hover = false;  // the pointer is over it
  mutable Glib::RefPtr<Pango::Layout> _glyphLayout;
};

// The days of the week, drawn by the strip itself: a slot per day in its seventh of the width
// (2 in from each side, 28 high) holding the read bar and, while the programme runs, the
// programme bar on each day done, then the day letters under the slots.
class CvWeekStrip : public Gtk::DrawingArea {
 public:
  struct Fields {
    std::vector<std::string> letters;
    std::vector<bool> read;
    int today = 0;
    std::optional<std::array<bool, 7>> programme;
    bool operator==(const Fields&) const = default;
  };
  // Where day `i` draws at the current allocation, in the strip's coordinates.
  struct Day {
    Gdk::Rectangle slot;
    std::optional<Gdk::Rectangle> read, programme;
  };
  CvWeekStrip();
  void set(Fields fields);
  const Fields& fields() const { return _fields; }
  Day day(int i) const;
  // The letter of day `i` as laid out for drawing (for tests).
  Glib::RefPtr<Pango::Layout> letter(int i) const;

  static constexpr int kSlotHeight = 28;
  static constexpr int kSlotInset = 2;
  static constexpr int kProgrammeHeight = 19;
  static constexpr int kLetterGap = 7;

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_style_updated() override;
  void on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) override;

 private:
  // The letters' band under the slots: the gap and the tallest letter.
  int _letterBand() const;
  Fields _fields;
  mutable std::vector<Glib::RefPtr<Pango::Layout>> _letters;
};

// One card of the continue-reading rail: the section's tile picture (an accent box when it did
// not load), a shade, the kicker and title in white and the progress bar along the bottom. An
// opaque picture covers the card; one with transparent parts (clip art) stands on a pale plate,
// fitted into the space above the texts so that its strokes never run into them.
class CvResumeCard : public CvNamedRow {
 public:
  CvResumeCard(std::string category, std::string kicker, std::string title, std::optional<double> progress);
  void setPicture(Glib::RefPtr<Gdk::Pixbuf> picture);
  const std::string& category() const { return _category; }
  std::optional<double> progress() const { return _progress; }
  // The top of the kicker at the current allocation: the texts take the card from here down.
  double textTop() const;
  static constexpr int kWidth = 108;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void on_style_updated() override;
  void on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) override;

 private:
  struct Texts {
    Glib::RefPtr<Pango::Layout> kicker, title;
    double kickerY = 0, titleY = 0;
  };
  // The texts laid out for the current allocation; kept until the size or the style changes.
  const Texts& _texts() const;

  mutable Texts _laid;
  mutable int _laidWidth = -1, _laidHeight = -1;

  std::string _category, _kicker, _title;
  std::optional<double> _progress;
  Glib::RefPtr<Gdk::Pixbuf> _picture;
  Cairo::RefPtr<Cairo::Surface> _surface;
  Gdk::Rectangle _art;  // the drawn part of the picture, in its pixels
};

// The continue-reading rail: its cards in a row at their natural sizes, `spacing` apart, moved
// sideways within the rail's width by the horizontal adjustment (upper: the row's width, page:
// the rail's). The rail's own window clips the cards and takes their input; the vertical wheel
// is the caller's to map. Children are managed and added with append().
class CvResumeRail : public CvOwnWindowContainer {
 public:
  explicit CvResumeRail(int spacing);
  ~CvResumeRail() override;
  void append(Gtk::Widget& card);
  Glib::RefPtr<Gtk::Adjustment> get_hadjustment() { return _adjustment; }
  std::size_t size() const { return _cards.size(); }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_realize() override;
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  void on_add(Gtk::Widget* child) override;
  void on_remove(Gtk::Widget* child) override;
  GType child_type_vfunc() const override;

 private:
  // Allocates the cards at the adjustment's offset, in the rail's window.
  void _place();
  void _releaseChildren();

  int _spacing;
  std::vector<Gtk::Widget*> _cards;
  Glib::RefPtr<Gtk::Adjustment> _adjustment;
  CvDestroyHook _destroyHook{*this, [this] { _releaseChildren(); }};
};

// A legend entry that acts as a button, drawn by itself: an 8 square swatch (corners of 2) in its
// colour, a gap of 5, then its one-line label (11, semi-bold) in the accent colour.
class CvSwatchAction : public CvNamedRow {
 public:
  using Color = std::function<Rgb(const Theme&)>;
  CvSwatchAction(std::string label, Color swatch);
  const std::string& label() const { return _label; }

  static constexpr int kSwatch = 8, kGap = 5;

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_style_updated() override;
  void on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) override;

 private:
  const Glib::RefPtr<Pango::Layout>& _layout() const;

  std::string _label;
  Color _swatch;
  mutable Glib::RefPtr<Pango::Layout> _text;
};

// An outlined action: its label in the primary colour, after an optional icon, centred in a pill
// with a thin outline, all drawn by the widget itself. It takes focus, activates on a click,
// Enter or Space, and its label is its accessible name; the label follows the text scale and is
// cut with an ellipsis when the width is short.
class CvOutlinedAction : public CvNamedRow {
 public:
  CvOutlinedAction(const std::string& label, std::optional<char32_t> glyph);
  const std::string& label() const { return _label; }
  // The label as laid out at the current allocation (for tests).
  Glib::RefPtr<Pango::Layout> labelLayout() const;

  static constexpr int kPadX = 14, kPadY = 6, kBorder = 1, kIcon = 16, kIconGap = 6,
                       kMinContent = 24;

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_style_updated() override;
  void on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) override;

 private:
  void _ensureLayouts() const;
  // The icon and its gap before the label (0 without an icon).
  int _iconPart() const { return _glyph ? kIcon + kIconGap : 0; }

  std::string _label;
  std::optional<char32_t> _glyph;
  mutable Glib::RefPtr<Pango::Layout> _text, _icon, _ellipsis;
};

// A module of the grid: the icon in a circle, the label, the subtitle and its badge, all drawn
// by the tile itself (a tile is one widget: it takes focus, opens on Enter or Space, and has its
// tooltip and accessible name).
class CvModuleTile : public CvNamedRow {
 public:
  CvModuleTile(char32_t icon, const std::string& label, const std::string& subtitle,
               const std::optional<std::string>& badge);
  const std::string& label() const { return _label; }
  const std::string& subtitleText() const { return _subtitleText; }
  char32_t glyph() const { return _glyph; }
  // The label's and the subtitle's layouts at the current allocation (for tests).
  Glib::RefPtr<Pango::Layout> labelLayout() const;
  Glib::RefPtr<Pango::Layout> subtitleLayout() const;

  static constexpr int kPad = 14, kDisc = 36, kGap = 6;

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_style_updated() override;
  void on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) override;

 private:
  // Lays the texts out at `inner` pixels (below 0: unwrapped).
  void _layOut(int inner) const;
  // The label's and the subtitle's sizes at `inner`: {label w, label h, subtitle w, subtitle h}.
  std::array<int, 4> _measure(int inner) const;

  char32_t _glyph;
  std::string _label, _subtitle, _subtitleText;
  std::optional<std::string> _badge;
  mutable Glib::RefPtr<Pango::Layout> _glyphLayout, _labelLayout, _subLayout;
  mutable std::string _subMarkup;
  mutable int _laidWidth = -2;
  mutable int _naturalWidth = -1;  // -1 until measured
};

}  // namespace cv
