// The registry entries of the Hymns tab: the hub, the hymn lists, the hymn page, the editor and the presentation.
#include <string>

#include "app_state.h"
#include "data/repository.h"
#include "screens/hymns/hymn_detail_screen.h"
#include "screens/hymns/hymn_edit_screen.h"
#include "screens/hymns/hymn_presentation_screen.h"
#include "screens/hymns/hymnal_model.h"
#include "screens/hymns/hymnal_screen.h"
#include "screens/hymns/hymnals_hub_screen.h"
#include "screens/registry_areas.h"

namespace cv::registry {
namespace {

// Hymn numbers stay far below this in any hymnal.
constexpr int kMaxHymnNumber = 99999;

// "hymnal": "new" or "cis_<language key>" ("new" for anything else); "number": the hymn, the
// hymnal's first when it has no such hymn.
struct HymnArg {
  std::string hymnalId;
  HymnList hymns;
  const Hymn* hymn = nullptr;
};

HymnArg hymnArg(ScreenContext& context, const ScreenArgs& args) {
  HymnArg out;
  out.hymnalId = args.text("hymnal").value_or("new");
  const ContentRepository& repo = context.state.repo();
  if (out.hymnalId != "new" &&
      !(out.hymnalId.starts_with("cis_") && repo.cisHymnal()->lang(out.hymnalId.substr(4)) != nullptr &&
        repo.cisHymnal()->lang(out.hymnalId.substr(4))->key() == out.hymnalId.substr(4))) {
    out.hymnalId = "new";
  }
  out.hymns = hymnalHymns(repo, out.hymnalId);
  if (auto number = args.intIn("number", 0, kMaxHymnNumber)) out.hymn = hymnByNumber(*out.hymns, *number);
  if (out.hymn == nullptr && !out.hymns->empty()) out.hymn = &out.hymns->front();
  return out;
}

Gtk::Widget& hymnDetailScreen(ScreenContext& context, const ScreenArgs& args) {
  HymnArg a = hymnArg(context, args);
  Hymn hymn = a.hymn != nullptr ? *a.hymn : Hymn(args.intOr("number", 1, 0, kMaxHymnNumber), u"", {}, u"", u"", {}, u"");
  return *Gtk::make_managed<HymnDetailScreen>(context, std::move(hymn), a.hymnalId, a.hymns);
}

// "lang": "en" for the English text of a hymn that has one, else "sn".
Gtk::Widget& hymnEditScreen(ScreenContext& context, const ScreenArgs& args) {
  HymnArg a = hymnArg(context, args);
  const int number = a.hymn != nullptr ? a.hymn->number() : args.intOr("number", 1, 0, kMaxHymnNumber);
  const std::string lang = a.hymn != nullptr && a.hymn->hasEnglish() && args.text("lang") == "en" ? "en" : "sn";
  HymnText builtIn = a.hymn != nullptr ? a.hymn->text(lang) : HymnText();
  return *Gtk::make_managed<HymnEditScreen>(context, HymnEditTarget{a.hymnalId, number, lang, std::move(builtIn)});
}

// The hymn's text as its page shows it, its edit included.
Gtk::Widget& hymnPresentationScreen(ScreenContext& context, const ScreenArgs& args) {
  HymnArg a = hymnArg(context, args);
  if (a.hymn == nullptr) return *Gtk::make_managed<HymnPresentationScreen>(context, 0, HymnText());
  return *Gtk::make_managed<HymnPresentationScreen>(context, a.hymn->number(),
                                                    hymnShownText(context.state, a.hymnalId, *a.hymn).text);
}

}  // namespace

void addHymnsScreens(std::vector<ScreenEntry>& entries) {
  entries.push_back({"HymnalsHubScreen",
                     [](ScreenContext& c, const ScreenArgs&) -> Gtk::Widget& { return *Gtk::make_managed<HymnalsHubScreen>(c); },
                     {}});
  entries.push_back({"HymnalScreen",
                     [](ScreenContext& c, const ScreenArgs&) -> Gtk::Widget& { return *Gtk::make_managed<HymnalScreen>(c); },
                     {}});
  entries.push_back({"CisHymnalScreen",
                     [](ScreenContext& c, const ScreenArgs&) -> Gtk::Widget& { return *Gtk::make_managed<CisHymnalScreen>(c); },
                     {}});
  entries.push_back({"HymnDetailScreen", hymnDetailScreen, {{"hymnal", "new"}, {"number", "1"}}});
  entries.push_back({"HymnPresentationScreen", hymnPresentationScreen, {{"hymnal", "new"}, {"number", "1"}}});
  entries.push_back({"HymnEditScreen", hymnEditScreen, {{"hymnal", "new"}, {"number", "1"}, {"lang", "sn"}}});
}

void addHymnsSheets(std::vector<SheetEntry>& sheets) {
  sheets.push_back({"CisLanguagePicker", [](ScreenContext& c, const ScreenArgs&) { showCisLanguagePicker(c); }, {}});
  sheets.push_back({"HymnNumberDialog", [](ScreenContext& c, const ScreenArgs&) { showHymnNumberDialog(c); }, {}});
}

}  // namespace cv::registry
