// Small views the study sheet's tabs share: the centred progress indicator with a message, the
// centred empty-list message, and the reading-font attributes of their texts.
#pragma once

#include <gtkmm.h>

#include <string>

namespace cv {

class AppState;

// A progress indicator above `message`, centred; managed, shown.
Gtk::Widget& makeStudyLoading(const std::string& message);
// `message` centred in the on-surface-variant colour; managed, shown.
Gtk::Widget& makeStudyEmpty(const std::string& message);
// Sets the reading font of `app`'s typeface (with its fallbacks) on `label`; the platform font
// for the system typeface.
void applyReadingFont(Gtk::Label& label, const AppState& app);
// The kicker style of small upper-case headings, as markup-free upper-cased text.
std::string upperCased(const std::string& text);

}  // namespace cv
