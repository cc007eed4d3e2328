// The help, feedback and support screens.
#include "screens/settings/help_screens.h"

#include "build_config.h"
#include "l10n.h"
#include "screens/settings/settings_model.h"
#include "widgets/cv_wrap_label.h"
#include "screens/settings/launch_external.h"

namespace cv {
namespace {

// Phosphor (regular) code points.
constexpr char32_t kEnvelopeGlyph = 0xE214;
constexpr char32_t kStarGlyph = 0xE46A;
constexpr char32_t kHeartGlyph = 0xE2A8;
constexpr char32_t kOpenOutGlyph = 0xE5DE;
constexpr char32_t kLifebuoyGlyph = 0xE594;

// Both members are text keys, not display text; the constructor resolves them through L::get, so
// each screen built takes the texts current at that moment.
struct Question {
  const char* question;
  const char* answer;
};
// The order is the order on screen and also gives the expanders their names, faq0 to faq4; an
// entry inserted in the middle renumbers those after it.
constexpr Question kQuestions[] = {
    {"faqSearchHymnQ", "faqSearchHymnA"}, {"faqBookmarksQ", "faqBookmarksA"}, {"faqHighlightQ", "faqHighlightA"},
    {"faqNoteQ", "faqNoteA"},             {"faqOfflineQ", "faqOfflineA"},
};

}  // namespace

// The label is managed, so the container it is put into owns it. `onClick` lives in the signal
// handler as long as the label does, and whatever it captures must last as long; both callers
// capture the screen that holds the label.
Gtk::Label& supportAddressLabel(const std::string& name, std::function<void()> onClick) {
  auto* label = Gtk::make_managed<Gtk::Label>(build::kSupportEmail);
  label->set_name(name);
  label->set_selectable(true);
  // Must follow set_selectable, which makes a GtkLabel focusable. Without it Tab would stop on the
  // address as well as on its row.
  label->set_can_focus(false);
  label->set_xalign(0);
  label->get_style_context()->add_class("cv-row-subtitle");
  // A click that selected nothing acts like a click on the row; a drag that selected text stays.
  label->signal_button_release_event().connect(
      [label, onClick = std::move(onClick)](GdkEventButton* event) {
        int start = 0, end = 0;
        // The bounds call is false when nothing is selected, so a plain primary click runs
        // `onClick`; other buttons, such as the one for the context menu, do not.
        if (event->button == 1 && !label->get_selection_bounds(start, end)) onClick();
        // False lets GtkLabel handle the release too, which it needs to end a selection drag.
        return false;
      },
      false);
  return *label;
}

HelpFeedbackScreen::HelpFeedbackScreen(ScreenContext& context)
    : ColumnPage("HelpFeedbackScreen", L::get("helpFeedback")), _context(context) {
  addHeading(L::get("faq"));
  int i = 0;
  for (const Question& q : kQuestions) {
    auto* expander = Gtk::make_managed<Gtk::Expander>();
    expander->set_name(std::string("faq") + std::to_string(i++));
    auto* title = Gtk::make_managed<CvWrapLabel>(L::get(q.question));
    title->set_xalign(0);
    title->set_line_wrap(true);
    title->get_style_context()->add_class("cv-row-title");
    Pango::AttrList attrs;
    // An attribute without a set range covers the whole text, so the title needs no start or end
    // index.
    Pango::Attribute weight = Pango::Attribute::create_attr_weight(Pango::WEIGHT_SEMIBOLD);
    attrs.insert(weight);
    title->set_attributes(attrs);
    expander->set_label_widget(*title);
    auto* answer = Gtk::make_managed<CvWrapLabel>(L::get(q.answer));
    answer->set_xalign(0);
    answer->set_line_wrap(true);
    // Keeps the natural width request tiny, so a long answer does not widen the column; hexpand
    // then lets it fill the width there is.
    answer->set_max_width_chars(1);
    answer->set_hexpand(true);
    answer->set_margin_top(6);
    answer->set_margin_bottom(10);
    answer->set_margin_start(22);
    answer->get_style_context()->add_class("cv-variant");
    expander->add(*answer);
    expander->set_margin_top(4);
    expander->set_margin_bottom(4);
    append(*expander);
  }
  addDivider();
  auto* feedback = Gtk::make_managed<ColumnRow>("sendFeedback", kEnvelopeGlyph, L::get("sendFeedback"));
  // The address handles its own clicks, so _sendFeedback is wired twice: here for the label and
  // below for the row, which also answers the keyboard.
  feedback->setSubtitleWidget(supportAddressLabel("sendFeedbackAddress", [this] { _sendFeedback(); }));
  feedback->signal_activated().connect([this] { _sendFeedback(); });
  append(*feedback);
  auto* rate = Gtk::make_managed<ColumnRow>("rateApp", kStarGlyph, L::get("rateApp"));
  // No copy text is passed, so a failure here shows the message without a Copy action.
  rate->signal_activated().connect(
      [this] { launchExternal(_context, appPageUrl(), LaunchMode::externalApplication); });
  append(*rate);
  show_all();
}

// On failure the Copy action offers the bare address, not the mailto link. The returned future is
// dropped because launchExternal reports the failure itself.
void HelpFeedbackScreen::_sendFeedback() {
  launchExternal(_context, mailtoLink(build::kSupportEmail, "Corvella feedback"), LaunchMode::platformDefault,
                 std::string(build::kSupportEmail));
}

SupportScreen::SupportScreen(ScreenContext& context)
    : ColumnPage("SupportScreen", L::get("supportDonate")), _context(context) {
  auto* icon = Gtk::make_managed<CvIcon>(kLifebuoyGlyph, CvIconFont::phosphorRegular, 56);
  icon->get_style_context()->add_class("cv-primary");
  icon->set_margin_top(16);
  append(*icon);
  Gtk::Label& body = addParagraph(L::get("supportContactBody"));
  // Justify centres the lines against each other, xalign centres the block in the label; a wrapped
  // paragraph needs both.
  body.set_justify(Gtk::JUSTIFY_CENTER);
  body.set_xalign(0.5);
  body.set_margin_top(12);
  addHeading(L::get("giving"));
  auto* donate = Gtk::make_managed<ColumnRow>("makeDonation", kHeartGlyph, L::get("makeDonation"),
                                              L::get("opensInBrowser"));
  auto* mark = Gtk::make_managed<CvIcon>(kOpenOutGlyph, CvIconFont::phosphorRegular, 18);
  mark->get_style_context()->add_class("cv-muted");
  donate->trailing().pack_start(*mark, Gtk::PACK_SHRINK);
  donate->signal_activated().connect([this] {
    // The address is passed twice: once to open, once as the text to copy when no browser opens.
    launchExternal(_context, donationPageUrl(), LaunchMode::externalApplication, donationPageUrl());
  });
  append(*donate);
  const std::string giving = L::get("givingBody");
  // A language whose text for this key is empty gets no paragraph, rather than a blank gap.
  if (!giving.empty()) addParagraph(giving, "cv-body-small").get_style_context()->add_class("cv-muted");
  addHeading(L::get("support"));
  auto* email = Gtk::make_managed<ColumnRow>("emailTheAuthor", kEnvelopeGlyph, L::get("emailTheAuthor"));
  email->setSubtitleWidget(supportAddressLabel("emailTheAuthorAddress", [this] { _email(); }));
  email->signal_activated().connect([this] { _email(); });
  append(*email);
  show_all();
}

void SupportScreen::_email() {
  launchExternal(_context, mailtoLink(build::kSupportEmail, "Corvella support"), LaunchMode::platformDefault,
                 std::string(build::kSupportEmail));
}

}  // namespace cv
