// The settings area's texts, addresses and reminder rule.
#include "screens/settings/settings_model.h"

#include <glib.h>

#include "app_state.h"
#include "build_config.h"
#include "data/plans.h"
#include "data/repository.h"
#include "data/vad_adoru27.h"
#include "l10n.h"

namespace cv {

std::string versionText() { return L::get("version") + " " + build::kVersion; }

std::string appPageUrl() { return std::string("https://") + build::kWebHost + "/"; }

std::string donationPageUrl() { return std::string("https://") + build::kWebHost + "/donate/"; }

std::string shareAppText() {
  return "Corvella — hymnals, Bible doctrines and beliefs, offline and ad-free. " + appPageUrl();
}

std::string mailtoLink(std::string_view address, std::string_view subject) {
  const std::string s(subject);
  // Nothing is exempt from escaping, and non-ASCII bytes are encoded too: "Corvella feedback"
  // becomes "Corvella%20feedback", and an "&" cannot start another mail field. The address itself
  // goes in as given.
  gchar* escaped = g_uri_escape_string(s.c_str(), nullptr, FALSE);
  std::string link = "mailto:" + std::string(address) + "?subject=" + escaped;
  g_free(escaped);
  return link;
}

std::string savedRowSubtitle() { return L::get("bookmarks") + " · " + L::get("notes") + " · " + L::get("highlights"); }

std::string reminderTimeLabel(int minutes) {
  // The remainder of a negative number is negative in C++, hence the second step: -30 becomes
  // 1410, shown as "11:30 PM".
  const int m = ((minutes % 1440) + 1440) % 1440;
  const int hour = m / 60;
  const int minute = m % 60;
  // Hours 0 and 12 both show as 12; 1265 minutes is hour 21, so "9:05 PM".
  const int h12 = hour % 12 == 0 ? 12 : hour % 12;
  char buffer[16];
  g_snprintf(buffer, sizeof buffer, "%d:%02d %s", h12, minute, hour < 12 ? "AM" : "PM");
  return buffer;
}

namespace detail {

bool programmeRemindable(std::span<const PelkBookRef> books, int today) {
  const std::optional<PlanDef> plan = vadAdoru27Plan(books);
  if (!plan || !plan->paged) return false;
  // Counts from 1 on the start day and is zero or less before it. With 30 days, start + 29 gives
  // 30 and still counts; start + 30 gives 31 and does not.
  const int day = today - plan->paged->startDay + 1;
  return day <= plan->days;
}

}  // namespace detail

bool programmeRemindable(const AppState& state) {
  return detail::programmeRemindable(state.repo().pelkBooks(), epochDayOf(state.today()));
}

}  // namespace cv
