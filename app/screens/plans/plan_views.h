// Views the plan screens share: the tinted group box, the group heading painted over its
// picture, the plan tile, the message shown when the plan list is full, and small labels.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cv_tokens.h"
#include "routes/screen_context.h"
#include "screens/plans/plans_model.h"
#include "widgets/cv_activatable_row.h"
#include "widgets/cv_icon.h"

namespace cv {

class CvListPage;

// Hides the current short message and shows "You are on 12 plans, all with progress. ...".
void showPlansFull(ScreenContext& context);

// A rectangle with corners of radius r (held within half the sides) as the current path.

// A box drawn as a rounded card: a faint fill (or, with `shade`, a fill that fades out from the
// top-left corner) and a thin border. A card can also be drawn in pieces, one box a piece
// stacked without gaps: a piece without its top (or bottom) edge runs its fill and sides to
// that end square and open, so the stack reads as one card. Pieces take a plain fill only.
class PlanTintBox : public Gtk::Box {
 public:
  PlanTintBox();
  void setColors(Rgb fill, double fillAlpha, Rgb border, bool shade = false);
  void setEdges(bool top, bool bottom);
  // Packs `child` below the others with a divider in the pixel above it, indented 16 on both
  // sides: the child takes that pixel as its top margin.
  void packDivided(Gtk::Widget& child);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void _drawDividers(const Cairo::RefPtr<Cairo::Context>& cr);

  std::vector<Gtk::Widget*> _divided;  // children, which live as long as the box
  Rgb _fill;
  double _fillAlpha = 0.06;
  Rgb _border;
  bool _shade = false;
  bool _top = true;
  bool _bottom = true;
};

// What a group heading shows.
struct PlanHeadingPaint {
  char32_t icon = 0;
  std::string title;
  std::string count;
  Rgb color;                            // the group's colour
  Rgb page;                             // the page background under the rounded box
  Glib::RefPtr<Gdk::Pixbuf> image;      // null: the group colour fills the box
  // The image as a Cairo surface, made once (planHeadingPicture): a pixbuf painted as it is is
  // converted, and sent to the X server, on every draw.
  Cairo::RefPtr<Cairo::Surface> picture;
  double textScale = 1;
};

// `image` as a surface to paint from; null for a null image.
Cairo::RefPtr<Cairo::Surface> planHeadingPicture(const Glib::RefPtr<Gdk::Pixbuf>& image);

// Paints a group heading in (x, y, width, height) of `cr`, laying text out for `context`.
void paintPlanHeading(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& context, double x, double y,
                      double width, double height, const PlanHeadingPaint& paint);

// A group's heading in its list, named "pinned-" + its key word; the screen also paints a copy
// pinned at the top while the group's entries pass under it. It paints on its parent's window.
class PlanGroupHeading : public Gtk::Widget {
 public:
  explicit PlanGroupHeading(PlanHeadingPaint paint, int height);
  const PlanHeadingPaint& paint() const { return _paint; }
  void setImage(Glib::RefPtr<Gdk::Pixbuf> image, Cairo::RefPtr<Cairo::Surface> picture);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  PlanHeadingPaint _paint;
};

// A plain label: muted, small, bold, wrapped or ellipsized as asked.
Gtk::Label& planLabel(const std::string& text, const std::vector<std::string>& classes, int lines = 1);
// Text in a colour, as Pango markup.
std::string planColoredMarkup(const std::string& text, Rgb color);

// A plan row's trailing mark: one glyph of an icon font, at its own size whatever the text scale.
struct PlanRowMark {
  char32_t glyph = 0;
  CvIconFont font = CvIconFont::phosphorRegular;
  double size = 20;
  std::optional<Rgb> color;  // the text colour without one
};

// The style font and text scale a drawn view's layouts were made for. A view not yet in its
// parent has the toolkit's default font; the style it takes as it joins is most often the one
// its layouts were made for, and they are made again only when the look really changed.
class PlanTextLook {
 public:
  // Notes `widget`'s look now, its style brought up to date first.
  void note(const Gtk::Widget& widget);
  bool noted() const { return _noted; }
  // Whether `widget` still has the noted look.
  bool same(const Gtk::Widget& widget) const;
  void forget() { _noted = false; }
  // After `widget`'s style was updated: redraws it while its look is the noted one; otherwise
  // forgets the look, runs `drop` (that drops the layouts) and has it measured again.
  void restyled(Gtk::Widget& widget, const std::function<void()>& drop);
  const Pango::FontDescription& font() const { return _font; }
  double scale() const { return _scale; }

 private:
  Pango::FontDescription _font;
  double _scale = 0;
  bool _noted = false;
};

// A row drawn on one widget that fills the width it is given: its height is asked for that
// width, and no layout is made on one line for a natural width nobody uses. Activated by a click,
// Enter or Space. Main thread only.
class PlanDrawnRow : public CvActivatableRow {
 protected:
  // The layouts, made once the row has its style (see PlanTextLook), and dropped.
  virtual void _ensureLayouts() const = 0;
  virtual void _dropLayouts() = 0;
  // Lays the texts out for a row `width` wide; the height the row takes.
  virtual int _heightAt(int width) const = 0;
  // The least width the row takes.
  virtual int _minimumWidth() const = 0;

  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_style_updated() override;

  mutable PlanTextLook _look;
};

// A row with a bold title (at most two lines), a muted subtitle and an optional trailing mark;
// activated by a click, Enter or Space. The plans screen shows a screenful of these on its
// first frame, so the texts and the mark are drawn on the row, one widget a row. It fills the
// width it is given. Main thread only.
class PlanListRow : public PlanDrawnRow {
 public:
  PlanListRow(std::string title, std::string subtitle, std::optional<PlanRowMark> mark);

  const std::string& title() const { return _title; }
  const std::string& subtitle() const { return _subtitle; }
  const std::optional<PlanRowMark>& mark() const { return _mark; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  Glib::RefPtr<Atk::Object> get_accessible_vfunc() override;

 private:
  void _ensureLayouts() const override;
  void _dropLayouts() override;
  int _heightAt(int width) const override;
  int _minimumWidth() const override;

  std::string _title;
  std::string _subtitle;
  std::optional<PlanRowMark> _mark;
  mutable Glib::RefPtr<Pango::Layout> _titleText, _subtitleText, _markText;
  mutable int _textWidth = -1;  // the width the texts are laid out at
  mutable int _titleH = 0, _subtitleH = 0, _markW = 0, _markH = 0;
};

// A started plan's card: its group's kicker, the bold title (at most two lines), the status line
// and the progress bar, on a card; activated by a click, Enter or Space. Drawn on one widget, as
// a plan row is; it fills the width it is given. Main thread only.
class PlanProgressCard : public PlanDrawnRow {
 public:
  PlanProgressCard(std::string kicker, Rgb kickerColor, std::string title, std::string status,
                   double progress);

  const std::string& kicker() const { return _kicker; }
  const std::string& title() const { return _title; }
  const std::string& status() const { return _status; }
  double progress() const { return _progress; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  Glib::RefPtr<Atk::Object> get_accessible_vfunc() override;

 private:
  void _ensureLayouts() const override;
  void _dropLayouts() override;
  int _heightAt(int width) const override;
  int _minimumWidth() const override;

  std::string _kicker;
  Rgb _kickerColor;
  std::string _title;
  std::string _status;
  double _progress;
  mutable Glib::RefPtr<Pango::Layout> _kickerText, _titleText, _statusText;
  mutable int _textWidth = -1;
  mutable int _kickerH = 0, _titleH = 0, _statusH = 0;
};

// A view without a window of its own that draws texts laid out for the width it is given (made
// once it has its style, see PlanTextLook): its height is asked for that width, and Glib's
// default font is never measured twice. Read as a label by assistive tools. Main thread only.
class PlanDrawnText : public Gtk::Widget {
 protected:
  PlanDrawnText();

  virtual void _ensureLayouts() const = 0;
  virtual void _dropLayouts() = 0;
  // Lays the texts out for a view `width` wide; the height the view takes.
  virtual int _heightAt(int width) const = 0;
  virtual void _widths(int& minimum, int& natural) const = 0;

  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_style_updated() override;
  Glib::RefPtr<Atk::Object> get_accessible_vfunc() override;
  // The name and description assistive tools read, and a call to make when they change.
  virtual std::pair<std::string, std::string> _accessibleText() const = 0;
  void _accessibleChanged();

  mutable PlanTextLook _look;

 private:
  bool _named = false;  // the accessible exists and carries the texts
};

// One text of a PlanTextStack: what it shows and how, and the space above it.
struct PlanStackText {
  std::string key;  // the name it is read and set by
  std::string text;
  double size = 0;  // logical pixels at 100 % text; 0 is the style's own size
  Pango::Weight weight = Pango::WEIGHT_NORMAL;
  bool muted = false;
  int lines = 1;     // the most it wraps to, ellipsized past them
  int gapAbove = 0;  // from the part above it
};

// Texts stacked top to bottom, each wrapped to its lines, with an optional progress bar after
// the text `barAfter` names: the plan detail's summary, drawn on one widget in place of a box of
// labels. It fills the width it is given and takes the height its texts need there. Main thread
// only.
class PlanTextStack : public PlanDrawnText {
 public:
  // The bar is `barGap` below the text `barAfter` and `barGap` above the next.
  PlanTextStack(std::vector<PlanStackText> texts, std::string barAfter = {}, double bar = 0,
                int barGap = 0);

  // The text under `key`; empty when there is none.
  std::string text(const std::string& key) const;
  bool has(const std::string& key) const;
  void setText(const std::string& key, const std::string& text);
  bool hasBar() const { return !_barAfter.empty(); }
  double bar() const { return _bar; }
  void setBar(double fraction);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void _ensureLayouts() const override;
  void _dropLayouts() override;
  int _heightAt(int width) const override;
  void _widths(int& minimum, int& natural) const override;
  std::pair<std::string, std::string> _accessibleText() const override;

  std::vector<PlanStackText> _texts;
  std::string _barAfter;
  double _bar;
  int _barGap;
  mutable std::vector<Glib::RefPtr<Pango::Layout>> _layouts;
  mutable std::vector<int> _heights;
  mutable int _width = -1;  // the width the texts are laid out at
};

// One run of a PlanTextLine: a text, or one icon glyph, in its own font and colour.
struct PlanTextRun {
  std::string text;
  Rgb color;
  double size = 0;  // logical pixels (scaled with the text, an icon's not); 0 is the style's own
  Pango::Weight weight = Pango::WEIGHT_NORMAL;
  double letterSpacing = 0;                       // logical pixels, as given
  std::optional<CvIconFont> icon = std::nullopt;  // `text` is a glyph of this icon font
  int gapBefore = 0;
  bool atEnd = false;  // set against the end, after the others
};

// Runs of text side by side on one line, each centred in the line's height, a text that does
// not fit cut with an ellipsis: a heading, a kicker with a date span, drawn on one widget in
// place of a box of labels and icons. Main thread only.
class PlanTextLine : public PlanDrawnText {
 public:
  explicit PlanTextLine(std::vector<PlanTextRun> runs);

  const std::vector<PlanTextRun>& runs() const { return _runs; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void _ensureLayouts() const override;
  void _dropLayouts() override;
  int _heightAt(int width) const override;
  void _widths(int& minimum, int& natural) const override;
  std::pair<std::string, std::string> _accessibleText() const override;

  std::vector<PlanTextRun> _runs;
  mutable std::vector<Glib::RefPtr<Pango::Layout>> _layouts;
  mutable std::vector<std::pair<int, int>> _sizes;  // each run's box, on one line
};

// An icon glyph and a caption beside it, in the widget's own colour and font (a button's, inside
// one), the caption ellipsized past `lines` lines: a button's face or a line with a mark, drawn
// on one widget in place of a box, an icon and a label. The icon keeps its size whatever the
// text scale; without a colour it takes the text's. Main thread only.
class PlanIconText : public PlanDrawnText {
 public:
  PlanIconText(char32_t glyph, CvIconFont font, int iconSize, std::optional<Rgb> iconColor,
               std::string caption, int lines = 1);

  const std::string& caption() const { return _caption; }
  void setCaption(const std::string& caption);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void _ensureLayouts() const override;
  void _dropLayouts() override;
  int _heightAt(int width) const override;
  void _widths(int& minimum, int& natural) const override;
  std::pair<std::string, std::string> _accessibleText() const override;

  char32_t _glyph;
  CvIconFont _font;
  int _iconSize;
  std::optional<Rgb> _iconColor;
  std::string _caption;
  int _lines;
  mutable Glib::RefPtr<Pango::Layout> _icon, _text;
  mutable int _iconW = 0, _iconH = 0;
  mutable int _textW = 0, _textH = 0;  // the caption on one line
  mutable int _room = -1, _roomH = 0;  // the width the caption is laid out at, and its height there
};

// A button whose face is an icon and a one-line caption (PlanIconText), named by its caption for
// assistive tools.
class PlanIconButton : public Gtk::Button {
 public:
  PlanIconButton(char32_t glyph, std::string caption);

  const std::string& caption() const { return _face->caption(); }
  void setCaption(const std::string& caption);

 protected:
  Glib::RefPtr<Atk::Object> get_accessible_vfunc() override;

 private:
  PlanIconText* _face;  // the child
  bool _named = false;
};

// A plan row that runs `onOpen` when activated. Not managed: a list takes it as it is, a box
// through Gtk::manage.
std::unique_ptr<CvActivatableRow> planListRow(const std::string& title, const std::string& subtitle,
                                              std::optional<PlanRowMark> mark,
                                              std::function<void()> onOpen);
// The tile of a plan: title, facts and a check circle when enrolled.
std::unique_ptr<CvActivatableRow> planTile(const PlanTileView& tile, Rgb checkColor, std::function<void()> onOpen);
// A check circle in `color`.
PlanRowMark planCheckMark(Rgb color);

}  // namespace cv
