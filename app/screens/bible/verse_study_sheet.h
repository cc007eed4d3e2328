// The verse study sheet: cross references, commentary and other versions of a verse, a run of
// verses or a whole chapter.
#pragma once

#include <gtkmm.h>

#include <array>
#include <optional>

#include "app_state.h"
#include "platform/future.h"
#include "routes/screen_args.h"
#include "routes/screen_context.h"
#include "widgets/cv_bottom_sheet.h"
#include "widgets/cv_icon.h"
#include "widgets/study_tab.h"
#include "widgets/verse_study_model.h"

namespace cv {

class BibleCompareList;
class CommentaryList;
class CrossRefList;

// Main thread only. Starts the commentary, cross-reference and King James loads once, when
// made, and follows `AppState`: counts, tab and header change in place on every notification;
// the body is built again only when the tab shown or its lists change.
class VerseStudySheet : public CvBottomSheet {
 public:
  static constexpr double kMaxHeight = 0.85;
  static constexpr double kMaxSegmentTextScale = 1.2;

  VerseStudySheet(const ScreenContext& context, StudyTarget target, StudyTab requested);
  ~VerseStudySheet() override;

  const StudyTarget& target() const { return _target; }
  StudyTab shownTab() const { return _shown; }
  const StudyCounts& counts() const { return _snapshot.counts; }
  std::string titleText() const { return _title.get_text(); }
  std::string subtitleText() const { return _subtitle.get_text(); }
  Gtk::ToggleButton& segment(StudyTab tab) { return *_segments[static_cast<std::size_t>(tab)].button; }
  std::string segmentText(StudyTab tab) const { return _segments[static_cast<std::size_t>(tab)].count->get_text(); }
  Gtk::Button& shareButton() { return _share; }
  Gtk::Label& credit() { return _credit; }
  // The body's view now: one of the lists, or the loading view (named "studyLoading").
  Gtk::Widget* body() const { return _bodyWidget; }
  CrossRefList* crossRefList() const;
  CommentaryList* commentaryList() const;
  BibleCompareList* compareList() const;
  // How many times the body was built (the first build included).
  int bodyBuilds() const { return _bodyBuilds; }

  // Emitted with the reader's arguments when a row opens a passage, before the reader is pushed
  // (the reader may not be registered in this build).
  sigc::signal<void(const ScreenArgs&)>& signal_readerRequested() { return _readerRequested; }

 private:
  enum class Body { none, loading, crossRefs, commentary, compare };
  struct Segment {
    Gtk::ToggleButton* button = nullptr;
    Gtk::Label* count = nullptr;
    CvIcon* icon = nullptr;
  };

  void _refresh();
  void _applySegmentScale();
  void _pick(StudyTab tab);
  void _setBody(Body kind, Gtk::Widget& widget);
  void _shareTab();
  void _openPassage(int book, int chapter, int verse);
  void _openStudyOn(const std::u16string& reference);
  BibleBook _book() const;

  ScreenContext _context;
  StudyTarget _target;
  StudyTab _requested;
  std::optional<StudyTab> _picked;
  StudyTab _shown;
  StudySnapshot _snapshot;
  std::string _language;

  Gtk::Box& _root;
  Gtk::Label _title;
  Gtk::Label _subtitle;
  Gtk::Button _share;
  std::array<Segment, 3> _segments;
  Gtk::Box _bodyHolder{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label _credit;
  Gtk::Widget* _bodyWidget = nullptr;
  Body _body = Body::none;
  int _bodyBuilds = 0;
  bool _syncing = false;
  AppState::Subscription _sub;
  sigc::signal<void(const ScreenArgs&)> _readerRequested;
};

// Opens the sheet above `context`'s outermost navigator on `tab`, for `verse` through
// `rangeEnd` (the verse alone when nullopt), or for the whole chapter with `chapterScope`.
// The sheet starts its own loads. Rows that open a passage push the reader on
// `context.navigator`. Completes when the sheet closes; callers need not wait.
Future<void> showVerseStudySheet(ScreenContext& context, int book, int chapter, StudyTab tab, int verse,
                                 bool chapterScope = false, std::optional<int> rangeEnd = std::nullopt);

}  // namespace cv
