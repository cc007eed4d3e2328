// A small book-chapter reader on PassageHostPage, for the UI tests and the benchmarks: a heading,
// the units, a collapsible closing section, and the pointer points of a unit's characters.
#pragma once

#include <gtkmm.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/item_keys.h"
#include "widgets/cv_lazy_list.h"
#include "widgets/cv_rich_text.h"
#include "widgets/passage_host_page.h"

namespace cv::test {

// A chapter reader: a heading (not a unit), units 1..3, a collapsible closing section whose
// heading (unit 4) is never a unit and whose paragraphs 5..6 are listed only while it is open.
// Or, in the long modes, every text a unit (Psalm 119's 176 verses), on a scrolled column or on
// a lazy list.
class ChapterHost : public PassageHostPage {
 public:
  enum class Mode { book, teacher, longChapter, lazyChapter };

  static std::string chapterKey() { return pelkKey("SC", 2); }

  // `texts`: unit -> text; in the short modes units 1..3, then 5 and 6 of the closing section.
  // `progressKey`: where the read share is saved when the page goes away (none: not saved).
  ChapterHost(const ScreenContext& context, Mode mode, std::map<int, std::u16string> texts,
              std::string progressKey = {}, BibleRefOpener openRef = {})
      : PassageHostPage(context, setupFor(mode, std::move(progressKey), std::move(openRef), this),
                        std::move(texts)),
        _mode(mode) {
    if (mode == Mode::lazyChapter) {
      auto heading = std::make_unique<Gtk::Label>("Chapter 2 \u2014 The Sinner\u2019s Need of Christ");
      heading->set_xalign(0);
      heading->set_margin_start(20);
      heading->set_margin_bottom(14);
      list().setHeader(std::move(heading));
      show_all();
      return;
    }
    auto* heading = Gtk::make_managed<Gtk::Label>("Chapter 2 \u2014 The Sinner\u2019s Need of Christ");
    heading->set_xalign(0);
    heading->set_margin_top(16);
    column().pack_start(*heading, false, false);
    for (int unit : allUnits()) {
      if (unit > 4 && mode != Mode::longChapter) break;
      column().pack_start(makeUnit(unit), false, false);
    }
    if (mode != Mode::longChapter) {
      _toggle.set_label("Additional Reading");
      _toggle.set_name("closing-section-toggle");
      _toggle.get_style_context()->add_class("cv-tonal-button");
      _toggle.signal_clicked().connect([this] { setOpen(!_open); });
      column().pack_start(_toggle, false, false);
      _closing.set_spacing(14);
      _closing.pack_start(makeUnit(5), false, false);
      _closing.pack_start(makeUnit(6), false, false);
      _closing.set_no_show_all(true);
      column().pack_start(_closing, false, false);
    }
    show_all();
    for (auto* child : _closing.get_children()) child->show_all();
  }

  void setOpen(bool open) {
    _open = open;
    if (open) _closing.show(); else _closing.hide();
  }

  SelectionHandles& handles() { return *PassageHostPage::handles().handles(); }
  PassageText& unit(int n) { return *unitView(n); }
  const std::string& itemKey() const { return scope().info().itemKey; }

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
  static Setup setupFor(Mode mode, std::string progressKey, BibleRefOpener openRef, ChapterHost* self) {
    Setup setup;
    setup.info = PassageInfo{chapterKey(), "pelk", "Steps to Christ \u00B7 Chapter 2",
                             mode == Mode::teacher ? std::function<std::optional<int>(int)>{}
                                                   : [](int u) -> std::optional<int> { return u - 1; }};
    setup.body = mode == Mode::lazyChapter ? Body::lazyList : Body::column;
    setup.progressKey = std::move(progressKey);
    setup.openRef = std::move(openRef);
    if (mode == Mode::book || mode == Mode::teacher) {
      setup.units = [self] {
        std::vector<int> out;
        for (int unit : self->allUnits()) {
          if (unit < 5 || self->_open) out.push_back(unit);
        }
        return out;
      };
    }
    return setup;
  }
  std::vector<int> allUnits() const {
    std::vector<int> out;
    for (const auto& entry : texts()) out.push_back(entry.first);
    return out;
  }

  Mode _mode;
  Gtk::Button _toggle;
  Gtk::Box _closing{Gtk::ORIENTATION_VERTICAL};
  bool _open = false;
  int _held = 0;
};

}  // namespace cv::test
