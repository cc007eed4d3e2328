// The reading-plans screen: the user's plans, then everything that can be started (the church
// programmes, the Believe His Prophets cycle, the Bible plans and the book plans by category)
// and the two pickers that make a plan of any Bible or library book.
#pragma once

#include <gtkmm.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_state.h"
#include "routes/screen_context.h"
#include "screens/plans/plan_views.h"
#include "screens/plans/plans_model.h"
#include "widgets/cv_list_page.h"

namespace cv {

// Pushes the detail screen of `plan` on the context's navigator.
void pushPlanDetail(ScreenContext& context, const PlanDef& plan);

// Main thread only. Rebuilds its rows when what it shows changes; the book categories keep
// their expanded state for the screen's life. GTK 3 has no pinned list headings, so the
// screen paints the heading of the group passing the top of the list over the rows, pushed up
// by the end of its group.
class PlansScreen : public CvListPage {
 public:
  explicit PlansScreen(ScreenContext& context);

  const PlansView& view() const { return _view; }
  // Whether the category section under `key` ("pelkCategory-" + category) is expanded.
  bool expanded(const std::string& key) const;
  void setExpanded(const std::string& key, bool expanded);
  // The group whose heading is painted pinned at the top now, if any.
  std::optional<PlanGroup> pinnedGroup() const;

 private:
  // A group's entries are rows of their own, each a piece of the group's tinted card, so the
  // list builds only the entries near the viewport.
  enum class RowKind { header, myPlan, noneYet, programmeHeading, programmeCard, bhpCard, groupHeading, groupEntry };
  struct Row {
    RowKind kind;
    int index = 0;  // the card of a myPlan row, the entry of a groupEntry row
    PlanGroup group = PlanGroup::bible;
    std::string text;
    bool first = false, last = false;  // a groupEntry row's place in its group
  };
  // Where the pinned heading of a group is painted, in the list's coordinates.
  struct Pinned {
    PlanGroup group;
    double y;
  };

  void _refresh();
  void _rebuild();
  std::unique_ptr<Gtk::Widget> _build(int index);
  std::unique_ptr<Gtk::Widget> _myPlanCard(const MyPlanCardView& card);
  // The box of the programme and cycle cards: a kicker and, at the end, a date span.
  std::unique_ptr<PlanTintBox> _programmeBox(const std::string& name, const std::string& kicker,
                                             const std::string& span) const;
  std::unique_ptr<Gtk::Widget> _programmeCard(const ProgrammeCardView& card);
  std::unique_ptr<Gtk::Widget> _bhpCard(const BhpCardView& card);
  std::unique_ptr<Gtk::Widget> _groupEntry(const Row& row);
  // The number of entries of `group`: its plans (or book categories) and the read-as-plan row.
  int _entryCount(PlanGroup group) const;
  // The last row of the group whose heading is row `heading`.
  int _groupEnd(int heading) const;
  Gtk::Widget& _categorySection(const PelkCategoryView& section);
  PlanHeadingPaint _paintOf(PlanGroup group) const;
  std::optional<Pinned> _pinned() const;
  bool _drawPinned(const Cairo::RefPtr<Cairo::Context>& cr);
  // A click that lands where the pinned heading is painted belongs to it, not to the row below.
  bool _underPinned() const;
  void _open(const PlanDef& plan);
  void _loadImages();

  ScreenContext _context;
  PlansView _view;
  bool _built = false;
  std::vector<Row> _rows;
  std::map<std::string, bool, std::less<>> _expanded;
  std::map<PlanGroup, Glib::RefPtr<Gdk::Pixbuf>> _images;
  std::map<PlanGroup, Cairo::RefPtr<Cairo::Surface>> _pictures;  // the images, ready to paint
  AppState::Subscription _sub;
};

}  // namespace cv
