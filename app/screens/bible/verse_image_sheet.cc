// The verse image sheet: a preview of the card and one button that saves it as a PNG.
#include "screens/bible/verse_image_sheet.h"

#include <glib.h>
#include <gtkmm.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "app_state.h"
#include "l10n.h"
#include "platform/frame_scheduler.h"
#include "platform/scoped_connection.h"
#include "platform/url_launcher.h"
#include "platform/user_dirs.h"
#include "platform/worker_pool.h"
#include "routes/screen_context.h"
#include "text/headless_fonts.h"
#include "text/verse_card_painter.h"
#include "widgets/cv_bottom_sheet.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_toast_host.h"
#include "screens/bible/verse_image_model.h"

namespace cv {
namespace {

// Shows a scaled preview of a verse card and saves the full card as a PNG. One painter, owned by
// the sheet, serves both. A press on the button first waits for a drawn frame, so the spinner
// appears, then copies the card's pixels, has a worker encode and write them, and reports the
// result as a toast. The sheet may be closed during either wait, so the callbacks carry what they
// need to report and ask a LifeToken before they touch the sheet. Success closes the sheet;
// failure leaves it open with the button ready again.
constexpr char32_t kDownloadGlyph = 0xE20C;  // Phosphor download-simple

// The card scaled down to the width it is given (never up).
class CardPreview : public Gtk::DrawingArea {
 public:
  explicit CardPreview(VerseCardPainter& painter) : _painter(painter) { set_name("verseImageCard"); }

 protected:
  // The height follows from the width, because the card keeps its proportions when it is scaled
  // down.
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    minimum = 120;
    natural = kCardWidth;
  }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    // Rounded up so that a fraction of a pixel row is not cut off: a card 501 high at half scale
    // asks for 251.
    minimum = natural = static_cast<int>(std::ceil(_painter.height() * scaleFor(width)));
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    minimum = natural = static_cast<int>(std::ceil(_painter.height()));
  }
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double s = scaleFor(get_allocated_width());
    // Centres the card when there is more width than it needs: with 100 spare pixels the scale
    // stays 1 and the card starts at 50. The shift comes before the scaling, so it counts in
    // widget pixels.
    cr->translate((get_allocated_width() - kCardWidth * s) / 2, 0);
    cr->scale(s, s);
    _painter.paint(cr);
    return true;
  }

 private:
  // The cast matters: an integer division would give 0 for any width below the card's.
  static double scaleFor(int width) { return std::min(1.0, width / static_cast<double>(kCardWidth)); }
  VerseCardPainter& _painter;
};

// What a save hands the worker: the card's pixels and where they go (plain values only).
struct SaveJob {
  int width = 0;
  int height = 0;
  // Bytes from one pixel row to the next; rows may carry padding, so this can't be worked out from
  // the width alone.
  int stride = 0;
  std::vector<unsigned char> pixels;
  std::string folder;
  std::string stem;
};

class VerseImageSheet : public Gtk::Box {
 public:
  VerseImageSheet(ScreenContext& context, VerseCardContent content)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        _context(context),
        _content(std::move(content)),
        _painter(headlessPangoContext()),
        _preview(_painter) {
    set_name("verseImageSheet");
    set_margin_start(16);
    set_margin_end(16);
    set_margin_bottom(16);
    // Gives the painter its content and theme before the preview is first measured.
    _restyle();
    _preview.set_halign(Gtk::ALIGN_FILL);
    // A card taller than the room left scrolls above the button, which stays in view.
    _cardScroll.set_name("verseImageCardScroll");
    // With no sideways scrolling, the width limit reaches the preview, which shrinks the card to
    // fit.
    _cardScroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    _cardScroll.set_propagate_natural_height(true);
    _cardScroll.add(_preview);
    pack_start(_cardScroll, Gtk::PACK_EXPAND_WIDGET);
    _save.set_name("verseImageSave");
    _save.get_style_context()->add_class("cv-filled-button");
    auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    inner->set_halign(Gtk::ALIGN_CENTER);
    _icon.setGlyph(kDownloadGlyph);
    _icon.setIconSize(18);
    _spinner.set_size_request(18, 18);
    // Keeps the show_all at the end of the constructor from revealing the spinner; only _setBusy
    // shows it.
    _spinner.set_no_show_all(true);
    inner->pack_start(_icon, Gtk::PACK_SHRINK);
    inner->pack_start(_spinner, Gtk::PACK_SHRINK);
    inner->pack_start(*Gtk::make_managed<Gtk::Label>(L::get("saveImage")), Gtk::PACK_SHRINK);
    _save.add(*inner);
    _save.signal_clicked().connect(sigc::mem_fun(*this, &VerseImageSheet::share));
    pack_start(_save, Gtk::PACK_SHRINK);
    _themeWatch = _context.theme.signal_changed().connect(sigc::mem_fun(*this, &VerseImageSheet::_restyle));
    show_all();
  }
  ~VerseImageSheet() override { _themeWatch.disconnect(); }

  bool busy() const { return _busy; }
  Gtk::Button& saveButton() { return _save; }
  const VerseCardPainter& painter() const { return _painter; }

  // Saves the card: one save at a time; the sheet closes when the file is written.
  void share() {
    // A press during a save does nothing. After a success the flag stays set, as the sheet is
    // closing; only _failed clears it.
    if (_busy) return;
    _setBusy(true);
    // Kept for after the waits: they outlive the sheet.
    CvToastHost& toasts = _context.toasts;
    UrlLauncher& launcher = _context.launcher;
    // Looked up now and copied into the callbacks, so the message can still be shown once the
    // sheet is gone.
    const std::string failed = L::get("imageFailed");
    // The frame that shows the spinner; afterNextFrame asks for none, so queue one.
    queue_draw();
    _context.frames.afterNextFrame(
        [life = LifeToken(*this), this, &toasts, &launcher, failed] {
          // Closed before the frame came: no save is started.
          if (!life.alive()) return;
          std::optional<SaveJob> job;
          try {
            job = _capture();
          } catch (const std::exception& e) {
            _failed(toasts, failed, e.what());
            return;
          }
          // The job moves into the task and _write is static, so the worker never touches the
          // sheet or its painter.
          runOnWorker([job = std::move(*job)] { return _write(job); })
              .onComplete([shown = LifeToken(*this), this, &toasts, &launcher, failed](const Future<std::string>& done) {
                if (done.hasError()) {
                  std::string what = "unknown error";
                  try {
                    // Called only for the exception it raises, whose text goes to the log.
                    done.value();
                  } catch (const std::exception& e) {
                    what = e.what();
                  }
                  // With the sheet alive its button must be released too; otherwise only the toast
                  // is left to show.
                  if (shown.alive()) {
                    _failed(toasts, failed, what);
                  } else {
                    g_debug("Verse image share failed: %s", what.c_str());
                    toasts.hideCurrent();
                    toasts.show(failed);
                  }
                  return;
                }
                _saved(shown.alive() ? this : nullptr, toasts, launcher, done.value());
              });
        });
  }

 private:
  // The theme of the context's host: the sheet is not in its window yet when it is built.
  void _restyle() {
    _painter.set(_content, _context.theme.theme(), 1.0);
    // A resize rather than a redraw, since a new theme can change the card's height.
    _preview.queue_resize();
  }

  void _setBusy(bool busy) {
    _busy = busy;
    _save.set_sensitive(!busy);
    // The icon and the spinner take turns in the same place at the same size, 18, so the label
    // does not shift.
    _icon.set_visible(!busy);
    _spinner.set_visible(busy);
    if (busy) {
      _spinner.start();
    } else {
      _spinner.stop();
    }
  }

  // The card at three times its size, and where it goes. Main thread.
  SaveJob _capture() {
    if (_painter.height() <= 0) throw std::runtime_error("card not rendered");
    Cairo::RefPtr<Cairo::ImageSurface> image = _painter.render(kCardPixelRatio);
    SaveJob job;
    job.width = image->get_width();
    job.height = image->get_height();
    job.stride = image->get_stride();
    const unsigned char* data = image->get_data();
    // Copied because the surface goes away when this method returns. The cast makes the product a
    // size_t, so a large card can't overflow an int.
    job.pixels.assign(data, data + static_cast<std::size_t>(job.stride) * job.height);
    const char* home = g_getenv("HOME");
    const std::string downloads = _context.userDirs.downloads();
    std::optional<std::string> folder =
        cardSaveFolder(downloads.empty() ? std::nullopt : std::optional<std::string>(downloads),
                       home != nullptr ? std::optional<std::string>(home) : std::nullopt);
    // The documents folder is used only when neither the downloads folder nor HOME gives one.
    job.folder = folder ? *folder : _context.userDirs.documents();
    // "John 3:16" becomes "john-3-16".
    job.stem = detail::slug(_content.reference);
    return job;
  }

  // Encodes and writes the card; throws on any failure. Worker thread.
  static std::string _write(const SaveJob& job) {
    // An exception from here ends up in the future, and share reports it through its error branch.
    const std::vector<std::uint8_t> png = encodeCardPng(job.pixels.data(), job.width, job.height, job.stride);
    return saveCardTo(job.folder, png, job.stem);
  }

  void _failed(CvToastHost& toasts, const std::string& text, const std::string& what) {
    // Needs a living sheet, since it ends by releasing the button.
    g_debug("Verse image share failed: %s", what.c_str());
    toasts.hideCurrent();
    toasts.show(text);
    _setBusy(false);
  }

  // The file is written: from here on nothing reports a failure. `sheet` is null once closed.
  static void _saved(VerseImageSheet* sheet, CvToastHost& toasts, UrlLauncher& launcher, const std::string& path) {
    gchar* dir = g_path_get_dirname(path.c_str());
    gchar* base = g_path_get_basename(path.c_str());
    // Copied into a string before the parts are freed. For /home/u/Downloads/john-3-16.png the
    // folder shown is "Downloads" and the file "john-3-16.png".
    const std::string text = imageSavedText(dir, base);
    g_free(dir);
    g_free(base);
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    // The conversion gives null when it fails; the link is then empty and the toast's action does
    // nothing.
    const std::string link = uri != nullptr ? uri : "";
    g_free(uri);
    if (sheet != nullptr) {
      // The view does not hold its modal, so it looks for the nearest one among its parents. The
      // loop must stop after close, which may take these widgets down.
      for (Gtk::Widget* w = sheet->get_parent(); w != nullptr; w = w->get_parent()) {
        if (auto* modal = dynamic_cast<CvModal*>(w)) {
          modal->close();
          break;
        }
      }
    }
    toasts.hideCurrent();
    toasts.show(text, CvToastHost::kStandard, CvToastAction{L::get("open"), [&launcher, link] {
                                                             if (!link.empty()) launcher.launch(link);
                                                           }});
  }

  ScreenContext _context;
  VerseCardContent _content;
  // Declared before the preview, which refers to it: members are destroyed in reverse order, so
  // the painter goes last.
  VerseCardPainter _painter;
  Gtk::ScrolledWindow _cardScroll;  // before the preview it holds, which is destroyed first
  CardPreview _preview;
  Gtk::Button _save;
  CvIcon _icon{0, CvIconFont::phosphorRegular, 18};
  Gtk::Spinner _spinner;
  bool _busy = false;
  ScopedConnection _themeWatch;
};

}  // namespace

Future<void> shareVerseImage(ScreenContext& context, const std::map<int, std::vector<TextRange>>& italics,
                             const std::string& /*link*/, const std::u16string& reference,
                             const std::vector<CardVerse>& verses, const std::string& abbrev,
                             const std::string& versionName) {
  auto* view = Gtk::make_managed<VerseImageSheet>(
      context, VerseCardContent{.reference = reference,
                                .versionName = versionName,
                                .abbreviation = abbrev,
                                .verses = verses,
                                .italics = italics});
  // The sheet's own scrolling is off, because the view scrolls the card itself and keeps the
  // button in place.
  auto* sheet = Gtk::make_managed<CvBottomSheet>(*view, false);
  sheet->set_name("verseImageBottomSheet");
  sheet->setMaxHeightFraction(0.9);
  return context.outermostNavigator().present(*sheet).then([](const std::any&) {});
}

}  // namespace cv
