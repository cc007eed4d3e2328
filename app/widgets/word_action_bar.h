// The bottom bar of a word selection and its building blocks: icon-over-label buttons, the
// colour swatches, the style swatch and the remove swatch. They hold no user data: owners pass
// values and callbacks, and the views call back.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "models/records.h"
#include "theme.h"
#include "widgets/cv_icon.h"
#include "text/rich_text_model.h"

namespace cv {

// Material icon code points of the selection controls.
namespace selection_icons {
inline constexpr char32_t kQuote = 0xE244;
inline constexpr char32_t kClose = 0xE5CD;
inline constexpr char32_t kCopy = 0xE14D;
inline constexpr char32_t kShare = 0xE80D;
inline constexpr char32_t kNoteAdd = 0xE89C;
inline constexpr char32_t kFill = 0xE23A;
inline constexpr char32_t kUnderline = 0xE249;
inline constexpr char32_t kStrike = 0xE257;
inline constexpr char32_t kColorReset = 0xE23B;
}  // namespace selection_icons

// An icon (22) over its label (12, centred, up to two lines), at least 72 wide.
class ActionBarButton : public Gtk::Button {
 public:
  ActionBarButton(char32_t icon, const std::string& label, bool active, std::function<void()> onTap);
  void apply(const Theme& theme, double textScale);
  void setActive(bool active);
  bool active() const { return _active; }
  void setIcon(char32_t icon);
  char32_t icon() const { return _icon.glyph(); }
  Gtk::Label& label() { return _label; }

 private:
  CvIcon _icon;
  Gtk::Label _label;
  Gtk::Box _box{Gtk::ORIENTATION_VERTICAL, 4};
  bool _active;
  std::function<void()> _onTap;
  Rgb _primary, _variant;
  double _textScale = 1.0;
};

// A 40 x 40 round target drawn by hand; a click calls onTap while enabled.
class SwatchBase : public Gtk::Button {
 public:
  explicit SwatchBase(std::function<void()> onTap);
  // Paints again only when the colours changed: the bars apply the theme on every update.
  void apply(const Theme& theme) {
    if (_themed && theme.colors == _theme.colors) return;
    _themed = true;
    _theme = theme;
    repaint();
  }

 protected:
  virtual void paint(const Cairo::RefPtr<Cairo::Context>& cr, double cx, double cy) = 0;
  virtual bool enabled() const { return true; }
  // The look changed: paint() draws the swatch again at its next draw.
  void repaint() {
    _drawn.clear();
    _area.queue_draw();
  }
  // A glyph of the Material icon font centred on (cx, cy).
  void glyph(const Cairo::RefPtr<Cairo::Context>& cr, char32_t code, double size, Rgb color,
             double cx, double cy);
  Theme _theme;

 private:
  bool _themed = false;
  Gtk::DrawingArea _area;
  std::function<void()> _onTap;
  // What paint() drew, kept for the draws that follow: a bar over a list is drawn again in
  // every frame the list scrolls under it.
  Cairo::RefPtr<Cairo::Surface> _drawn;
  int _drawnWidth = 0, _drawnHeight = 0;
};

// A filled circle of `color`: selected, 34 wide with a 2.5 on-surface border and a white
// check; otherwise 28 wide with a faint border.
class HighlightColorSwatch : public SwatchBase {
 public:
  HighlightColorSwatch(Rgba color, bool selected, std::function<void()> onTap);
  void setSelected(bool selected);
  bool selected() const { return _selected; }

 protected:
  void paint(const Cairo::RefPtr<Cairo::Context>& cr, double cx, double cy) override;

 private:
  Rgba _color;
  bool _selected;
};

// The current style's icon in a small circle; the tooltip names the style a tap switches to.
class HighlightStyleSwatch : public SwatchBase {
 public:
  HighlightStyleSwatch(HighlightStyle style, std::function<void()> onTap);
  void setStyle(HighlightStyle style);
  HighlightStyle style() const { return _style; }

 protected:
  void paint(const Cairo::RefPtr<Cairo::Context>& cr, double cx, double cy) override;

 private:
  HighlightStyle _style;
};

// An empty circle with the colour-reset icon; dimmed and deaf to taps unless enabled.
class HighlightRemoveSwatch : public SwatchBase {
 public:
  HighlightRemoveSwatch(bool enabled, std::function<void()> onTap);
  void setEnabled(bool enabled);

 protected:
  void paint(const Cairo::RefPtr<Cairo::Context>& cr, double cx, double cy) override;
  bool enabled() const override { return _enabled; }

 private:
  bool _enabled;
};

// What the word action bar shows and calls.
struct WordActionBarInputs {
  std::string title;
  std::string quote;
  HighlightStyle style = HighlightStyle::fill;
  std::function<bool(const std::string& color)> colorSelected;
  bool canRemove = false;
  std::function<void(const std::string& color)> onColor;
  std::function<void()> onStyle, onRemove, onCopy, onShare, onNote, onClose;
};

// Main thread only. A raised sheet with rounded top corners: the header (quote icon, title over
// quote, close), the five colour swatches with the style and remove swatches, and the copy,
// share and note buttons in a row that scrolls sideways when it does not fit. Its width is
// capped at 640; its text grows with the text scale up to 1.3.
class WordActionBar : public Gtk::Box {
 public:
  WordActionBar(WordActionBarInputs inputs, const Theme& theme, double textScale);
  ~WordActionBar() override;
  void update(WordActionBarInputs inputs, const Theme& theme, double textScale);

  Gtk::Label& titleLabel() { return _title; }
  Gtk::Label& quoteLabel() { return _quote; }
  Gtk::Button& closeButton() { return _close; }
  std::vector<HighlightColorSwatch*> colorSwatches() { return _colors; }
  HighlightStyleSwatch& styleSwatch() { return *_style; }
  HighlightRemoveSwatch& removeSwatch() { return *_remove; }
  ActionBarButton& copyButton() { return *_copy; }
  ActionBarButton& shareButton() { return *_share; }
  ActionBarButton& noteButton() { return *_note; }

 protected:
  // While mapped, the window's short messages stand clear of the bar.
  void on_map() override;
  void on_unmap() override;

 private:
  void _leaveToasts();

  void apply(const Theme& theme, double textScale);
  void showTexts();

  WordActionBarInputs _in;
  // The colours and text scale the views were last styled with: restyling them restyles and
  // measures the whole bar again, so an update that keeps them sets only what changed.
  std::optional<ColorScheme> _appliedColors;
  double _appliedScale = 0;
  Glib::RefPtr<Gtk::CssProvider> _css;
  Gtk::Box _column{Gtk::ORIENTATION_VERTICAL, 6};  // in a 640 cap, inside the full-width sheet
  Gtk::Box _header{Gtk::ORIENTATION_HORIZONTAL, 10};
  CvIcon _quoteIcon;
  Gtk::Box _texts{Gtk::ORIENTATION_VERTICAL, 2};
  Gtk::Label _title, _quote;
  Gtk::Button _close;
  CvIcon _closeIcon;
  Gtk::Box _swatches{Gtk::ORIENTATION_HORIZONTAL};
  std::vector<HighlightColorSwatch*> _colors;
  HighlightStyleSwatch* _style = nullptr;
  HighlightRemoveSwatch* _remove = nullptr;
  Gtk::ScrolledWindow _buttonScroll;
  Gtk::Box _buttons{Gtk::ORIENTATION_HORIZONTAL, 4};
  ActionBarButton* _copy = nullptr;
  ActionBarButton* _share = nullptr;
  ActionBarButton* _note = nullptr;
  sigc::slot<void()> _toastsClear;  // tracked by the toast host that keeps clear of the bar
};

// Sets a label's font size (logical pixels), weight, slant and colour by attributes.
void styleLabel(Gtk::Label& label, double size, int weight, bool italic, Rgb color);

}  // namespace cv
