// What the settings, help, support and about screens show that is not a widget: the version
// line, the app's addresses, e-mail links and whether the church programme can be reminded of.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace cv {

class AppState;
struct PelkBookRef;

// "Version 2.0.6".
std::string versionText();
// The app's web page ("https://<host>/") and its donation page ("https://<host>/donate/").
std::string appPageUrl();
std::string donationPageUrl();
// What "Share this app" copies: the app's line and its web page.
std::string shareAppText();
// A mailto link to `address` with `subject` encoded as a URI component (a space is %20).
std::string mailtoLink(std::string_view address, std::string_view subject);
// "Bookmarks · Notes · Highlights", the Saved row's subtitle.
std::string savedRowSubtitle();
// The reminder time `minutes` after midnight in the short English form, "9:05 PM" (hours wrap
// at 24).
std::string reminderTimeLabel(int minutes);

namespace detail {
// Whether the programme plan of `books` still has a day to come on epoch day `today` (or has
// not started yet); false without the programme's book.
bool programmeRemindable(std::span<const PelkBookRef> books, int today);
}  // namespace detail

// The same for the state's library and today.
bool programmeRemindable(const AppState& state);

}  // namespace cv
