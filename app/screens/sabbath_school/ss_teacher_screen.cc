// The teacher comments page.
#include "screens/sabbath_school/ss_teacher_screen.h"

#include "app_state.h"
#include "l10n.h"
#include "models/sabbath_school.h"
#include "platform/text.h"
#include "screens/sabbath_school/ss_blocks_model.h"
#include "screens/sabbath_school/ss_day_model.h"
#include "screens/sabbath_school/ss_quarter_model.h"
#include "screens/sabbath_school/ss_views.h"
#include "share_gtk.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_layout.h"
#include "widgets/display_settings.h"

namespace cv {
namespace {

// Builds the teacher comments page for one week on top of the shared passage page. The constructor
// first hands the base a setup and a map of texts, then adds the bar and fills the column with the
// title, the dates, each section's blocks and the credit. Unit numbers tie these parts together:
// the texts, the look callback and the block views must all mean the same block by the same
// number. A listener on the app state keeps the titles and the units in the current reading
// typeface.
constexpr char32_t kDisplayGlyph = 0xE6EE;  // Phosphor text-aa
constexpr char32_t kShareGlyph = 58376;
const CvTextLook kTitleLook{.size = 24, .weight = 700};
const CvTextLook kSectionTitleLook{.size = 19, .weight = 700};

}  // namespace

// A unit without a text gets no entry, so the keys may have gaps. This runs while the base is
// still being constructed, so it must work from its argument alone and not touch the page's
// members.
std::map<int, std::u16string> SsTeacherScreen::_textsFor(const SsWeek& week) {
  std::map<int, std::u16string> texts;
  for (int unit : ssTeacherUnits(week)) {
    if (auto t = ssTeacherTextOf(week, unit)) texts.emplace(unit, std::move(*t));
  }
  return texts;
}

PassageHostPage::Setup SsTeacherScreen::_setupFor(const ScreenContext& context,
                                                  const SsQuarter& quarter, const SsWeek& week) {
  Setup setup;
  setup.info = PassageInfo{ssTeacherKey(quarter, week), "ss", ssTeacherScopeTitle(quarter, week), {}};
  setup.body = Body::column;
  // Every unit with a text is listed, the closing parts' paragraphs included.
  setup.openRef = [](const ScreenContext& c, const RefMatch& ref) { ssOpenRef(c, ref); };
  // The context is copied, but the week is held by reference, so the caller's week must outlive
  // this callback.
  setup.look = [context, &week](int unit) {
    const LessonBlock* block = ssTeacherBlockOf(week, unit);
    // A unit that matches no block gets the default look instead of a null dereference.
    return block != nullptr ? ssUnitLook(context, *block) : UnitLook{};
  };
  return setup;
}

SsTeacherScreen::SsTeacherScreen(const ScreenContext& context, const SsQuarter& quarter,
                                 const SsWeek& week)
    : PassageHostPage(context, _setupFor(context, quarter, week), _textsFor(week)),
      _quarter(quarter),
      _week(week),
      _bar(ssTeacherBarTitle(week)) {
  set_name("SsTeacherScreen");
  // Inside the lambda, this-> reaches the page's own context; the bare name would mean the
  // constructor's parameter, which isn't captured.
  auto& display = _bar.addIconAction(kDisplayGlyph, L::get("display"),
                                     [this] { showDisplaySettings(*this, this->context().state); });
  display.icon().setFont(CvIconFont::phosphorRegular);
  display.set_name("ss-teacher-display");
  auto& share = _bar.addIconAction(kShareGlyph, L::get("share"), [this] {
    // The list is gathered at each press and covers every section of the week, in page order.
    std::vector<const SsDay*> sections;
    for (const SsDay& s : _week.days()) sections.push_back(&s);
    shareFrom(this->context(), ssShareText(sections));
  });
  share.icon().setFont(CvIconFont::phosphorRegular);
  share.set_name("ss-teacher-share");
  pack_start(_bar, false, false);
  // Packing puts the bar after the children the base has already added; this moves it to the top.
  reorder_child(_bar, 0);

  Gtk::Box& col = column();
  // The column's own side margins are cleared so that they don't add to the page padding bound to
  // the body below.
  col.set_margin_start(0);
  col.set_margin_end(0);
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 14);
  body->set_name("ss-teacher-body");
  body->set_margin_top(12);
  cvBindPagePadding(*body, CvInsets{20, 12, 20, 0}, 640);
  col.pack_start(*body, false, false);

  body->pack_start(_inReading.add(ssText(text::u8(_week.title()), {}), kTitleLook), false, false);
  const std::string range = ssFormatRange(ssMonths(), _week.startDate(), _week.endDate());
  if (!range.empty()) body->pack_start(ssText(range, {}, {"cv-muted"}), false, false);
  const auto& sections = _week.days();
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const SsDay& section = sections[i];
    auto& name =
        ssText(text::u8(text::toUpper(section.dayName())), {}, {"cv-kicker", "cv-primary"});
    name.set_margin_top(10);
    body->pack_start(name, false, false);
    if (!section.title().empty()) {
      CvTextBlock& label = _inReading.add(ssText(text::u8(section.title()), {}), kSectionTitleLook);
      label.set_name("ss-teacher-section-title");
      body->pack_start(label, false, false);
    }
    const auto& blocks = section.blocks();
    // A negative start means no closing part. With 9 blocks and a start of 6, blocks 0 to 5 are
    // added one by one and the rest go to the trailing section; with -1 all 9 are added one by
    // one.
    const int start = ssTrailingSectionStart(blocks);
    const int end = start < 0 ? static_cast<int>(blocks.size()) : start;
    const int sectionIndex = static_cast<int>(i);
    // The position counts within the section's whole block list, so the closing part continues the
    // same numbering. The index is captured by value, so the function doesn't depend on the loop's
    // variables.
    const auto unitOf = [sectionIndex](int p) { return ssTeacherBlockUnit(sectionIndex, p); };
    for (int p = 0; p < end; ++p)
      body->pack_start(ssBlockView(*this, blocks[std::size_t(p)], unitOf(p)), false, false);
    if (start >= 0)
      body->pack_start(ssTrailingSection(*this, blocks, start, unitOf, {}), false, false);
  }
  auto& credit = ssText(ssCreditParagraph(), {}, {"cv-body-small", "cv-muted"});
  credit.set_margin_top(20);
  body->pack_start(credit, false, false);
  _listener = this->context().state.listen([this] {
    // The titles are updated by follow itself; the units are restyled only when it returns true,
    // so other state changes don't cost a restyle.
    if (_inReading.follow(this->context().state.typeface())) restyleUnits();
  });
  show_all();
}

}  // namespace cv
