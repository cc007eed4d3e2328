// The quoted-verse card: a kicker, the verse in quotation marks and a reference row that runs
// into a fading rule; and the fit that picks the verse size for a width.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "theme.h"
#include "widgets/cv_own_window.h"
#include "widgets/cv_text_block.h"
#include "widgets/verse_card_model.h"

namespace cv {

namespace detail {

// The reference row: the reference at most 0.7 of the row's width, a gap of 10, the rule over
// what is left, then (when given) a gap of 10 and the trailing view at its natural width. The
// rule is drawn by the row: a bar one pixel high, centred on the row's height, the primary
// colour fading to transparent left to right.
class ReferenceRow : public Gtk::Container {
 public:
  ReferenceRow(Gtk::Widget& reference, Gtk::Widget* trailing);
  ~ReferenceRow() override;
  Gtk::Widget& reference() { return *_reference; }
  // Where the rule is drawn, in the coordinates of the children's allocations.
  Gdk::Rectangle ruleArea() const { return _ruleArea; }
  Gtk::Widget* trailing() { return _trailing; }

  static constexpr double kReferenceShare = 0.7;
  static constexpr int kGap = 10;
  static constexpr int kRuleThickness = 1;

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  void on_add(Gtk::Widget* child) override;
  void on_remove(Gtk::Widget* child) override;
  GType child_type_vfunc() const override;

 private:
  struct Widths {
    int reference = 0;
    int rule = 0;
    int trailing = 0;
  };
  Widths _widthsFor(int width) const;
  void _releaseChildren();

  Gtk::Widget* _reference;
  Gtk::Widget* _trailing;
  Gdk::Rectangle _ruleArea;
  CvDestroyHook _destroyHook{*this, [this] { _releaseChildren(); }};
};

}  // namespace detail

// Main thread only. Built once from its fields; a new verse is a new card.
class CvVerseCard : public Gtk::Box {
 public:
  // Builds the view that shows the reference, given the card and the reference style; may
  // return nullptr (the plain reference text is shown then). The view is managed.
  using ReferenceBuilder = std::function<Gtk::Widget*(Gtk::Widget& context, const CvTextStyle& style)>;

  struct Fields {
    std::string kicker;  // shown in upper case
    std::u16string text;  // shown through quoted()
    std::optional<char32_t> icon;  // a Phosphor glyph before the kicker
    std::string reference;  // empty: no reference row (and no trailing view)
    ReferenceBuilder referenceBuilder;
    Gtk::Widget* trailing = nullptr;  // managed; dropped with the row when there is no reference
    double fontSize = 23;
    // A multiple of the size.
    double lineHeight = kVerseCardLineHeight;
    std::optional<int> maxLines;
    std::optional<std::string> fontFamily;
    std::optional<std::vector<std::string>> fontFallback;
  };

  explicit CvVerseCard(Fields fields);

  // The display form of a verse text.
  static std::u16string quoted(std::u16string_view text) { return cvQuotedVerse(text); }

  // The kicker (part "kicker"), its glyph (when given) drawn before it; the verse (part
  // "verse"). A plain reference is a text block too (part "reference").
  CvTextBlock& kickerText() { return *_kicker; }
  CvTextBlock& verseText() { return *_verse; }
  // The reference row, or nullptr when the reference is empty.
  detail::ReferenceRow* referenceRow() { return _row; }

  // The reference style: accent colour, size 12, weight 600, letter spacing 0.6.
  static CvTextStyle referenceStyle(const Theme& theme);

 private:
  CvTextBlock* _kicker = nullptr;
  CvTextBlock* _verse = nullptr;
  detail::ReferenceRow* _row = nullptr;
};

// The verse size (27, 23 or 19) at which `text`, quoted, fits in five lines of `width`
// logical pixels, laid out as the card lays it out on `label`'s own Pango context: the family
// (or the widget's font) with the fallbacks (or the family's usual ones), line height 1.33,
// word wrapping, and the sizes times `textScale` (not finite or not positive: 1).
int cvFitVerseSize(Gtk::Widget& label, const std::optional<std::string>& family,
                   const std::optional<std::vector<std::string>>& fallback, std::u16string_view text,
                   double textScale, double width);

}  // namespace cv
