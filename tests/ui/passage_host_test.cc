// Passage selection in a small book-chapter host on a real X display: press-and-hold and drag
// across paragraphs, the bottom edge zone scrolling a long chapter, clicks on note ranges and
// references, the action bar's copy text, and screenshots in both brightnesses.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <fstream>
#include <sstream>

#include "data/item_keys.h"
#include "data/repository.h"
#include "widgets/cv_toast_host.h"
#include "models/bible.h"
#include "platform/json.h"
#include "platform/text.h"
#include "support/app_harness.h"
#include "support/fake_clipboard.h"
#include "support/ui_support.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"
#include "widgets/passage_action_bar.h"
#include "widgets/passage_scope.h"
#include "widgets/passage_text.h"
#include "widgets/prose_links.h"

namespace cv {
namespace {

using test::AppWindow;
using test::runUntil;

const std::u16string kUnit1 = u"Man was originally endowed with noble powers and a well-balanced mind.";
const std::u16string kUnit2 = u"He was perfect in his being, as John 3:16 tells of the love that sought him.";
const std::u16string kUnit3 = u"The dove \U0001F54A of peace and Ps. 23:1-4, 6 speak of rest beside still waters.";
const std::u16string kUnit5 = u"Only the closing part is folded away until the reader opens it.";
const std::u16string kUnit6 = u"Then its paragraphs count on after the heading that they follow.";

std::vector<std::u16string> psalm119() {
  std::ifstream in(std::string(CV_BUNDLE_DIR) + "/data/assets/data/bible_kjv.json");
  std::stringstream buffer;
  buffer << in.rdbuf();
  const Bible bible = Bible::fromJson(json::parse(buffer.str()).as_object());
  return bible.chapter(19, 119);
}

// A chapter reader on the hosting contract: a heading (not a unit), units 1..3, a collapsible
// closing section whose heading (unit 4) is never a unit and whose paragraphs 5..6 are listed
// only while it is open. Or, with `long`, the 176 verses of Psalm 119 as units 1..176.
class ChapterHost : public Gtk::Box {
 public:
  enum class Mode { book, teacher, longChapter };

  ChapterHost(ScreenContext& context, Mode mode)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        _context(context),
        _selection(
            _controller, [this](int u) { return textOf(u); }, [this] { return units(); }, context.timers),
        _port(_scroll, _controller),
        _scope(context, _selection,
               PassageInfo{pelkKey("SC", 2), "pelk", "Steps to Christ \u00B7 Chapter 2",
                           mode == Mode::teacher ? std::function<std::optional<int>(int)>{}
                                                 : [](int u) -> std::optional<int> { return u - 1; }}) {
    set_name("passage-host");
    if (mode == Mode::longChapter) {
      const auto verses = psalm119();
      for (std::size_t i = 0; i < verses.size(); ++i) _texts[static_cast<int>(i) + 1] = verses[i];
    } else {
      _texts = {{1, kUnit1}, {2, kUnit2}, {3, kUnit3}, {5, kUnit5}, {6, kUnit6}};
    }
    _column.set_margin_start(20);
    _column.set_margin_end(20);
    _column.set_spacing(14);
    auto* heading = Gtk::make_managed<Gtk::Label>("Chapter 2 \u2014 The Sinner\u2019s Need of Christ");
    heading->set_xalign(0);
    heading->set_margin_top(16);
    _column.pack_start(*heading, false, false);
    const auto& books = context.state.repo().bibleBooks();
    const Rgba accent{tokensOf(context.theme.theme()).accent};
    auto addUnit = [&](int unit) {
      const std::u16string& text = _texts.at(unit);
      Span span = proseLinkSpan(books, text, SpanStyle{}, accent, true,
                                [this](const RefMatch& ref) { openProseRef(_context, ref); });
      auto* view = Gtk::make_managed<PassageText>(unit, text, std::move(span));
      _units[unit] = view;
      return view;
    };
    for (const auto& [unit, text] : _texts) {
      if (unit > 4 && mode != Mode::longChapter) break;
      _column.pack_start(*addUnit(unit), false, false);
    }
    if (mode != Mode::longChapter) {
      _toggle.set_label("Additional Reading");
      _toggle.set_name("closing-section-toggle");
      _toggle.signal_clicked().connect([this] { setOpen(!_open); });
      _column.pack_start(_toggle, false, false);
      _closing.set_spacing(14);
      _closing.pack_start(*addUnit(5), false, false);
      _closing.pack_start(*addUnit(6), false, false);
      _closing.set_no_show_all(true);
      _column.pack_start(_closing, false, false);
    }
    _scroll.add(_column);
    _scroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    _scroll.set_vexpand(true);
    _stack.add(_scroll);
    _bar.set_valign(Gtk::ALIGN_END);
    _bar.set_margin_bottom(96);  // above the window's floating tab bar
    _bar.get_style_context()->add_class("background");
    _stack.add_overlay(_bar);
    _scope.add(_stack);
    pack_start(_scope, true, true);
    show_all();
    for (auto* child : _closing.get_children()) child->show_all();
  }
  ~ChapterHost() override { _selection.dispose(); }

  std::optional<std::u16string> textOf(int unit) const {
    auto it = _texts.find(unit);
    if (it == _texts.end()) return std::nullopt;
    return it->second;
  }
  std::vector<int> units() const {
    std::vector<int> out;
    for (const auto& [unit, text] : _texts) {
      if (unit < 5 || _open || _texts.size() > 10) out.push_back(unit);
    }
    return out;
  }
  void setOpen(bool open) {
    _open = open;
    if (open) _closing.show(); else _closing.hide();
  }

  PassageSelection& selection() { return _selection; }
  PassageActionBar& bar() { return _bar; }
  PassageText& unit(int n) { return *_units.at(n); }
  Gtk::ScrolledWindow& scroll() { return _scroll; }
  const std::string& itemKey() const { return _scope.info().itemKey; }

  // A point of `unit`'s text, as the gesture on `from`'s text reports it.
  std::pair<double, double> pointIn(int from, int unit, int offset) {
    CvRichText& source = this->unit(from).textView();
    CvRichText& target = this->unit(unit).textView();
    const TextBox box = target.layout().charBox(offset);
    const auto [gx, gy] = target.toToplevel(box.x + box.width / 2, box.y + box.height / 2);
    return source.fromToplevel(gx, gy);
  }
  void holdAt(int unit, int offset) {
    const auto [x, y] = pointIn(unit, unit, offset);
    this->unit(unit).holdStarted(x, y);
    _held = unit;
  }
  void dragTo(int unit, int offset) {
    const auto [x, y] = pointIn(_held, unit, offset);
    this->unit(_held).holdMoved(x, y);
  }
  void clickAt(int unit, int offset) {
    const auto [x, y] = pointIn(unit, unit, offset);
    this->unit(unit).clicked(x, y);
  }

 private:
  ScreenContext& _context;
  PassageScrollController _controller;
  std::map<int, std::u16string> _texts;
  PassageSelection _selection;
  Gtk::ScrolledWindow _scroll;
  PassageScrollPort _port;
  PassageScope _scope;
  Gtk::Overlay _stack;
  Gtk::Box _column{Gtk::ORIENTATION_VERTICAL};
  Gtk::Button _toggle;
  Gtk::Box _closing{Gtk::ORIENTATION_VERTICAL};
  PassageActionBar _bar;
  std::map<int, PassageText*> _units;
  bool _open = false;
  int _held = 0;
};

struct Hosted {
  explicit Hosted(ChapterHost::Mode mode, int height = 900)
      : w(560, height),
        base(w.app->screenContext(w.tab())),
        context{base.state,    base.navigator, base.theme,  base.toasts, clipboard,
                base.launcher, base.clock,     base.frames, base.timers} {
    host = Gtk::make_managed<ChapterHost>(context, mode);
    w.pushPage(*host);
    EXPECT_TRUE(runUntil([&] { return !host->selection().builtUnits().empty(); }));
  }
  AppWindow w;
  ScreenContext base;
  FakeClipboard clipboard;
  ScreenContext context;
  ChapterHost* host = nullptr;
};

int at(const std::u16string& text, std::u16string_view word) { return static_cast<int>(text.find(word)); }

TEST(PassageHost, HoldAndDragAcrossParagraphsThenCopy) {
  Hosted h(ChapterHost::Mode::book);
  ChapterHost& host = *h.host;
  EXPECT_FALSE(host.bar().showing());
  host.holdAt(1, at(kUnit1, u"noble") + 1);
  ASSERT_TRUE(host.selection().active());
  EXPECT_EQ(host.selection().ranges(), (std::vector<UnitRange>{{1, 32, 37}}));
  host.dragTo(2, at(kUnit2, u"perfect") + 2);
  host.dragTo(3, at(kUnit3, u"peace") + 1);
  host.unit(1).holdEnded();
  EXPECT_EQ(host.selection().ranges().size(), 3u);
  ASSERT_TRUE(runUntil([&] { return host.bar().showing(); }));
  EXPECT_EQ(host.bar().titleLabel().get_text(), "Steps to Christ \u00B7 Chapter 2");

  host.bar().copy();
  EXPECT_EQ(h.clipboard.last(),
            "noble powers and a well-balanced mind.\n\n" + text::toU8(kUnit2) +
                "\n\nThe dove \U0001F54A of peace\n\n\u2014 Steps to Christ \u00B7 Chapter 2");
  EXPECT_TRUE(runUntil([&] { return h.w.app->toasts().isShowing() && h.w.app->toasts().text() == "Copied"; }));

  // The closing section is folded: units 5 and 6 never join a selection while it is closed.
  host.setOpen(true);
  ASSERT_TRUE(runUntil([&] { return host.selection().paragraphOf(6) != nullptr; }));
  host.holdAt(3, 2);
  host.dragTo(6, 3);
  EXPECT_EQ(host.selection().ranges().back().verse, 6);
  host.setOpen(false);
  EXPECT_EQ(host.selection().ranges().back().verse, 3);

  // Colour: the marks carry the unit and the edition.
  host.selection().clear();
  host.holdAt(2, at(kUnit2, u"perfect"));
  host.unit(2).holdEnded();
  host.bar().chooseColor("blue");
  EXPECT_EQ(h.w.state().wordMarksIn(host.itemKey()),
            (std::vector<WordMark>{{2, 7, 14, Highlight{"blue", HighlightStyle::fill}, "pelk"}}));
  EXPECT_TRUE(runUntil([&] { return host.bar().colorSelected("blue"); }));
}

TEST(PassageHost, HeldInTheBottomZoneTheLongChapterScrollsAndTheSelectionGrows) {
  Hosted h(ChapterHost::Mode::longChapter, 700);
  ChapterHost& host = *h.host;
  host.holdAt(1, 1);
  ASSERT_TRUE(runUntil([&] { return host.bar().showing() && host.bar().get_allocated_height() > 20; }));
  const auto viewport = *host.selection().viewportRect();
  const auto barTop = host.bar().globalBox()->top;
  EXPECT_LT(barTop, viewport.bottom());
  // Hold the pointer 30 px above the bar: inside the zone measured from the bar's top.
  CvRichText& first = host.unit(1).textView();
  const auto [lx, ly] = first.fromToplevel(viewport.left + 60, barTop - 30);
  host.unit(1).holdMoved(lx, ly);
  EXPECT_TRUE(host.selection().autoScrolling());
  const int lastBefore = host.selection().ranges().back().verse;
  const bool moved = runUntil([&] { return host.scroll().get_vadjustment()->get_value() > 0; }, 5000);
  ASSERT_TRUE(moved) << "max " << host.scroll().get_vadjustment()->get_upper() << " ranges "
                     << host.selection().ranges().size() << " auto " << host.selection().autoScrolling();
  ASSERT_TRUE(runUntil([&] {
    return host.scroll().get_vadjustment()->get_value() > 300 &&
           host.selection().ranges().back().verse > lastBefore + 3;
  }));
  host.unit(1).holdEnded();
  EXPECT_FALSE(host.selection().autoScrolling());
  const double stopped = host.scroll().get_vadjustment()->get_value();
  test::pumpFor(100);
  EXPECT_EQ(host.scroll().get_vadjustment()->get_value(), stopped);
  EXPECT_EQ(host.selection().ranges().front(), (UnitRange{1, 0, static_cast<int>(host.textOf(1)->size())}));
}

TEST(PassageHost, ClicksOpenNotesAndReferencesAndClearElsewhere) {
  Hosted h(ChapterHost::Mode::book);
  ChapterHost& host = *h.host;
  // A note on "perfect in his being" of unit 2 (index 1).
  const std::string noteKey = host.itemKey() + ":1.7-1.27";
  h.w.state().setRichNote(noteKey, RichNote::plain(u"made in the image"));
  ASSERT_TRUE(runUntil([&] { return host.unit(2).noteButtons().size() == 1; }));
  EXPECT_EQ(host.unit(2).noteButtons()[0]->get_accessible()->get_name(), "My note");

  host.holdAt(1, 3);
  ASSERT_TRUE(host.selection().active());
  host.clickAt(1, 20);  // text outside every note: clears
  EXPECT_FALSE(host.selection().active());
  EXPECT_FALSE(h.w.root().hasModal());

  host.clickAt(2, 10);  // inside the note's range: opens it
  ASSERT_TRUE(runUntil([&] { return h.w.root().hasModal(); }));
  h.w.root().topModal()->close();
  ASSERT_TRUE(runUntil([&] { return !h.w.root().hasModal(); }));
  host.unit(2).noteButtons()[0]->clicked();  // the icon opens it too
  ASSERT_TRUE(runUntil([&] { return h.w.root().hasModal(); }));
  h.w.root().topModal()->close();
  ASSERT_TRUE(runUntil([&] { return !h.w.root().hasModal(); }));

  // A click on a reference goes to the opener and does nothing else.
  std::vector<std::string> opened;
  setBibleRefOpener([&](ScreenContext&, const RefMatch& ref) { opened.push_back(ref.toString()); });
  host.holdAt(1, 3);
  host.unit(1).holdEnded();
  host.clickAt(2, at(kUnit2, u"3:16"));
  setBibleRefOpener(nullptr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find("John 3:16"), std::string::npos) << opened[0];
  EXPECT_TRUE(host.selection().active());
  // A hold on a link selects as elsewhere.
  host.holdAt(2, at(kUnit2, u"John") + 1);
  EXPECT_EQ(host.selection().ranges(), (std::vector<UnitRange>{{2, at(kUnit2, u"John"), at(kUnit2, u"John") + 4}}));
}

TEST(PassageHost, TeacherModeRemovesWordMarksOnly) {
  Hosted h(ChapterHost::Mode::teacher);
  ChapterHost& host = *h.host;
  h.w.state().setHighlightRange(host.itemKey(), {0}, "red");
  host.holdAt(1, 1);
  host.unit(1).holdEnded();
  ASSERT_TRUE(runUntil([&] { return host.bar().showing(); }));
  EXPECT_FALSE(host.bar().canRemove());
  host.bar().remove();
  EXPECT_NE(h.w.state().highlightAt(host.itemKey(), 0), nullptr);
}

TEST(PassageHost, Screenshots) {
  for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    Hosted h(ChapterHost::Mode::book);
    ChapterHost& host = *h.host;
    h.w.state().setThemeMode(mode);
    ASSERT_TRUE(runUntil([&] { return h.w.app->theme().theme().isDark() == (mode == ThemeMode::dark); }));
    h.w.state().setWordHighlights(host.itemKey(), "pelk", {{1, 0, 3}}, "yellow", HighlightStyle::fill);
    h.w.state().setWordHighlights(host.itemKey(), "pelk", {{3, 45, 57}}, "green", HighlightStyle::underline);
    h.w.state().setRichNote(host.itemKey() + ":1.7-1.27", RichNote::plain(u"made in the image"));
    host.setOpen(true);
    host.holdAt(1, at(kUnit1, u"noble"));
    host.dragTo(2, at(kUnit2, u"perfect") + 1);
    host.unit(1).holdEnded();
    ASSERT_TRUE(runUntil([&] { return host.bar().showing(); }));
    h.w.screenshot(std::string("passage_host_") + (mode == ThemeMode::dark ? "dark" : "light"));
  }
}

}  // namespace
}  // namespace cv
