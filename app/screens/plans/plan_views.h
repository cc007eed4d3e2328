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
#include "widgets/cv_drawn_text.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_text_block.h"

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

// A row drawn on one widget that fills the width it is given: its height is asked for that
// width, and no text is laid out on one line for a natural width nobody uses. Its texts are
// CvDrawnTexts, resolved in the row's style when first measured. Activated by a click, Enter or
// Space. Main thread only.
class PlanDrawnRow : public CvActivatableRow {
 protected:
  // The texts the row draws.
  virtual std::vector<CvDrawnText*> _texts() const = 0;
  // Lays the texts out for a row `width` wide; the height the row takes.
  virtual int _heightAt(int width) const = 0;
  // The least width the row takes.
  virtual int _minimumWidth() const = 0;
  // Resolves the texts' looks in the row's style, once.
  void _prepare() const;

  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_style_updated() override;
  void on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) override;

 private:
  void _restyle();
  mutable bool _prepared = false;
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
  std::vector<CvDrawnText*> _texts() const override;
  int _heightAt(int width) const override;
  int _minimumWidth() const override;
  int _markWidth() const;

  std::string _title;
  std::string _subtitle;
  std::optional<PlanRowMark> _mark;
  mutable CvDrawnText _text;       // the title and the subtitle
  mutable CvDrawnText _markGlyph;  // empty without a mark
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
  std::vector<CvDrawnText*> _texts() const override;
  int _heightAt(int width) const override;
  int _minimumWidth() const override;

  std::string _kicker;
  std::string _title;
  std::string _status;
  double _progress;
  mutable CvDrawnText _text;  // the kicker, title, status and bar
};

// A button whose face is an icon and a one-line caption (a CvTextBlock in the button's own font
// and colour; the icon keeps its size whatever the text scale), named by its caption for
// assistive tools.
class PlanIconButton : public Gtk::Button {
 public:
  PlanIconButton(char32_t glyph, std::string caption);

  const std::string& caption() const { return _caption; }
  void setCaption(const std::string& caption);

 protected:
  Glib::RefPtr<Atk::Object> get_accessible_vfunc() override;

 private:
  std::string _caption;
  CvTextBlock* _face;  // the child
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
