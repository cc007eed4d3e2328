// Views the Sabbath School screens share: labels in fixed looks, a box that paints a bundled
// picture behind its children, the week and day list rows with their thumbnails and chips, and
// the memory-verse card.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cv_tokens.h"
#include "data/ss_calendar.h"
#include "routes/screen_context.h"
#include "widgets/cv_activatable_row.h"
#include "widgets/cv_app_bar.h"
#include "widgets/cv_paint.h"
#include "widgets/cv_text_block.h"
#include "widgets/passage_host_page.h"
#include "widgets/span_tree.h"

namespace cv {

class CvIconButton;
class CvThemeHost;
class LessonBlock;
class SsWeek;
struct RefMatch;
struct Theme;

// Text over the pictures, whatever the theme.
inline constexpr Rgb kSsLight = rgb(0xF2F6FA);
inline constexpr Rgb kSsDimmed = rgb(0xD6DEE6);

// A text block of one plain-text part (never markup) under the key "text", in `look`, with the
// style classes given (which set what the look leaves at its default); wrapped to its width.
CvTextBlock& ssText(const std::string& text, const CvTextLook& look = {},
                    std::initializer_list<const char*> classes = {}, int maxLines = 0);
// The kicker look (small, bold, letter-spaced) in `color`.
CvTextLook ssKickerLook(Rgb color);

// A lesson page's texts in the reading typeface (titles): each in its look, in the typeface
// chosen, and in a new one once it is chosen. Main thread only; a member of the page whose
// children the texts are.
class SsReadingTexts {
 public:
  explicit SsReadingTexts(std::string typefaceId) : _typeface(std::move(typefaceId)) {}
  // `look` is the look of `text`'s part `key`, in whatever families.
  CvTextBlock& add(CvTextBlock& text, const CvTextLook& look, std::string key = "text");
  // Sets every text in `typefaceId`; false when they are in it already.
  bool follow(const std::string& typefaceId);

 private:
  std::string _typeface;
  struct Text {
    CvTextBlock* block;
    CvTextLook look;
    std::string key;
  };
  std::vector<Text> _texts;
};

// A vertical box that paints under its children: `paint` gets the box's size and the bundled
// picture (null until it has loaded, and when it cannot be loaded). The picture is asked for at
// the box's size in device pixels, rounded up to steps so a resize reuses it; when the box grows
// past what was asked, a larger one is asked for, and an answer to an older ask that comes after
// a newer one's is dropped (it would paint the smaller picture again).
class SsPaintedBox : public Gtk::Box {
 public:
  using Painter = std::function<void(const Cairo::RefPtr<Cairo::Context>&, double w, double h,
                                     const Glib::RefPtr<Gdk::Pixbuf>& picture)>;
  SsPaintedBox(ScreenContext& context, std::string picture, Painter paint);
  bool pictureShown() const { return static_cast<bool>(_picture); }
  // The picture last asked for has not come yet (what is painted will change when it does).
  bool picturePending() const { return _answered < _asks; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  ScreenContext& _context;
  std::string _path;
  Painter _paint;
  int _askedW = 0, _askedH = 0;
  // Asks are numbered from 1: how many were made, the newest answered, the one shown.
  int _asks = 0, _answered = 0, _shownAsk = 0;
  Glib::RefPtr<Gdk::Pixbuf> _picture;
};

// What the hero of the quarter and week screens shows. With a palette it is the brand's
// diagonal gradient, the picture, and the gradient again at 78 % over it, its lines in the
// palette's foreground; without one it is the dark week fill, the picture under a black veil at
// 35 % and a 24-high fade into the page colour at its foot, its lines light.
struct SsHeroFields {
  std::string name;  // the hero's widget name; its box is named name + "-box"
  std::string plate;  // the picture's asset path
  std::optional<SsHeroPalette> palette;
  std::string kicker;
  std::string title;
  std::string date;  // shown in capitals; empty shows none
  std::string dateName;
  // Under the date, in the content column (the pill to today's lesson); managed, or null.
  Gtk::Widget* action = nullptr;
};

// The hero in a box of at most 0.6 of the page's height that scrolls it when it is taller. Its
// top `kSsBarHeight` lies under the app bar drawn over it.
class SsHero : public Gtk::ScrolledWindow {
 public:
  SsHero(ScreenContext& context, SsHeroFields fields);
  // Caps the box at 0.6 of `pageHeight` (never below the hero's least height).
  void capTo(int pageHeight);
  SsPaintedBox& painted() { return *_painted; }

 private:
  SsPaintedBox* _painted = nullptr;
};

inline constexpr int kSsBarHeight = 56;

// Lays a list page's app bar over its body, see-through and in `foreground`, so the body runs
// on behind it; none puts the ordinary bar back above the body. Main thread only; lives as long
// as the page (a member of the screen).
class SsBarOver {
 public:
  explicit SsBarOver(Gtk::Box& page, CvAppBar& bar);
  void set(std::optional<Rgb> foreground);
  bool over() const { return _over; }

 private:
  Gtk::Box& _page;
  CvAppBar& _bar;
  Gtk::Overlay* _overlay = nullptr;
  Glib::RefPtr<Gtk::CssProvider> _clear;
  bool _over = false;
};

// Makes a bar see-through (no background, border or shadow of its own); returns the style
// provider that does it, for a caller that takes it off again.
Glib::RefPtr<Gtk::CssProvider> ssClearBarBackground(Gtk::Widget& bar);
// Calls `visit` with every icon button inside `root` (a bar's back arrow and actions).
void ssEachIconButton(Gtk::Widget& root, const std::function<void(CvIconButton&)>& visit);
// Colours a bar's back arrow and action icons; none gives them back the theme's colour.
void ssTintBarIcons(Gtk::Widget& bar, std::optional<Rgb> color);

// Draws `label`'s text in its place, line by line, in the colour `inkOf` gives for each line's
// top and bottom (in the label's coordinates); when it gives none the label draws itself. The
// label keeps its layout, so a new colour is a redraw, never a new measure. Neither the label
// nor its attributes may give a foreground colour of their own.
using SsLineInk = std::function<std::optional<Rgb>(double top, double bottom)>;
void ssDrawLabelInk(Gtk::Label& label, SsLineInk inkOf);

// Paints `picture` to cover w × h, centred, sampled with `filter`; nothing when it is null.
void ssPaintCover(const Cairo::RefPtr<Cairo::Context>& cr, const Glib::RefPtr<Gdk::Pixbuf>& picture,
                  double w, double h, Cairo::Filter filter = Cairo::FILTER_GOOD);

// A week or day row: leading view, title, date line and status icon; a current row lies on a
// faint accent band that reaches `bleed` beyond its sides. The whole row is one tap target.
class SsListRow : public CvActivatableRow {
 public:
  SsListRow(Gtk::Widget& leading, const std::string& title, const std::string& subtitle, SsWhen when, bool divider,
            int bleed = 16);
  SsWhen when() const { return _when; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  SsWhen _when;
  int _bleed;
};

// The 48 × 48 thumbnail of a week: its picture, a darkening gradient and the number.
Gtk::Widget& ssWeekThumb(ScreenContext& context, int number, int size, bool past, bool current);
// The 48 × 48 chip of a day number.
Gtk::Widget& ssDayChip(CvThemeHost& host, int number, SsWhen when);

// The week's memory verse as a verse card, its reference a link to the passage.
// `reading`: where the page keeps its texts in the reading typeface, for the verse to follow it.
Gtk::Widget& ssMemoryCard(ScreenContext& context, const SsWeek& week,
                          SsReadingTexts* reading = nullptr);
// Sets the verse of a card ssMemoryCard built in the reading typeface `typefaceId`.
void ssMemoryCardInTypeface(Gtk::Widget& card, const std::string& typefaceId);

// The style a lesson block's text sets over passageBaseStyle (the passage units' base): the reading font's `families`
// (empty keeps the base's face), a heading's face, weight, size and primary colour, a
// quotation's italics. Its view and the first screen's height guesses both take it.
SpanStyle ssBlockStyle(const LessonBlock& block, const std::vector<std::string>& families,
                       const Theme& theme);
// The look of a lesson block's passage unit: its ssBlockStyle in the typeface and theme in
// force, its links in the accent except in a heading. A lesson page's host takes it as its
// units' look, so a unit's text made again (a new theme or typeface) keeps it.
PassageHostPage::UnitLook ssUnitLook(const ScreenContext& context, const LessonBlock& block);

// One lesson block on `page`: a heading, a quotation with its source label, a reading prompt or
// a paragraph, its references linked. With a unit it is the page's selectable passage unit
// (page.makeUnit: the page's look must give it ssUnitLook).
Gtk::Widget& ssBlockView(PassageHostPage& page, const LessonBlock& block, std::optional<int> unit);
// The collapsible closing section over the blocks after `start`, closed at first; `unitOf`
// gives a block position's unit and `onToggle` learns the new state.
Gtk::Widget& ssTrailingSection(PassageHostPage& page, const std::vector<LessonBlock>& blocks,
                               int start, const std::function<std::optional<int>(int)>& unitOf,
                               std::function<void(bool)> onToggle);

// What a tapped reference opens: the passage sheet for a verse, the reader for a chapter.
void ssOpenRef(const ScreenContext& context, const RefMatch& ref);

}  // namespace cv
