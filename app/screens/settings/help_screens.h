// The help and feedback screen (questions, feedback e-mail, rating) and the support screen
// (donation page, support e-mail).
#pragma once

#include <gtkmm.h>

#include "routes/screen_context.h"
#include "screens/settings/column_page.h"

namespace cv {

class HelpFeedbackScreen : public ColumnPage {
 public:
  explicit HelpFeedbackScreen(ScreenContext& context);

 private:
  void _sendFeedback();
  ScreenContext _context;
};

class SupportScreen : public ColumnPage {
 public:
  explicit SupportScreen(ScreenContext& context);

 private:
  void _email();
  ScreenContext _context;
};

// The support address as selectable text that runs `onClick` on a click that selected nothing.
Gtk::Label& supportAddressLabel(const std::string& name, std::function<void()> onClick);

}  // namespace cv
