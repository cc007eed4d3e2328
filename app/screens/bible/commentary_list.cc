// The commentary tab's sections and tiles.
#include "screens/bible/commentary_list.h"

#include "app_state.h"
#include "data/repository.h"
#include "l10n.h"
#include "platform/text.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_wrap_label.h"
#include "screens/bible/study_views.h"

namespace cv {
namespace {
// Builds a scrolling column of section headings and comment tiles, or a placeholder when there is
// nothing to show. Each tile keeps its header row for life and rebuilds only its body, from a view
// computed out of the comment and two flags, expanded and full source. Clicks change a flag and
// render again, except on a see-also reference, which goes to the callback given by the owner of
// the list.
constexpr char32_t kArrowGlyph = 0xE5C8;  // arrow_forward
}  // namespace

CommentTile::CommentTile(AppState& app, PelkComment comment, SeeAlsoFn onSeeAlso)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 6), _app(app), _comment(std::move(comment)), _onSeeAlso(std::move(onSeeAlso)) {
  set_name("commentTile");
  set_margin_start(20);
  set_margin_end(20);
  set_margin_top(10);
  set_margin_bottom(6);

  _verseLabel.set_xalign(0);
  _verseLabel.get_style_context()->add_class("cv-body-small");
  _verseLabel.get_style_context()->add_class("cv-primary");
  // A comment without verses gets no verse label in the row, so the source chip comes first.
  if (!_comment.verses().empty()) {
    // Escaping keeps an ampersand or angle bracket in the data from being parsed as markup.
    _verseLabel.set_markup("<b>" + Glib::Markup::escape_text(text::u8(_comment.verses())) + "</b>");
    _top.pack_start(_verseLabel, Gtk::PACK_SHRINK);
  }
  _chip.set_name("commentSource");
  _chip.set_relief(Gtk::RELIEF_NONE);
  _chip.get_style_context()->add_class("cv-source-chip");
  _chipLabel.get_style_context()->add_class("cv-body-small");
  _chipLabel.get_style_context()->add_class("cv-muted");
  _chipLabel.set_ellipsize(Pango::ELLIPSIZE_END);
  _chip.add(_chipLabel);
  // Rendering straight from this handler is possible because the chip sits in _top, which _render
  // leaves in place; it changes only the chip's text and the children of _body.
  _chip.signal_clicked().connect([this] {
    _fullSource = !_fullSource;
    _render();
  });
  _top.pack_start(_chip, Gtk::PACK_SHRINK);
  pack_start(_top, Gtk::PACK_SHRINK);

  if (!_comment.title().empty()) {
    _title.set_name("commentTitle");
    _title.set_markup("<b>" + Glib::Markup::escape_text(text::u8(_comment.title())) + "</b>");
    _title.set_xalign(0);
    _title.set_line_wrap(true);
    _title.get_style_context()->add_class("cv-row-title");
    pack_start(_title, Gtk::PACK_SHRINK);
  }
  pack_start(_body, Gtk::PACK_SHRINK);
  _render();
  show_all();
}

// Rebuilds the body from scratch for the current flags. It runs once from the constructor, then
// after each chip click and after "show more". A see-also view yields a single button and no
// paragraphs; otherwise the paragraphs come first, followed by the "show more" button if the view
// asks for it.
void CommentTile::_render() {
  const auto view = commentTileView(_comment, _expanded, _fullSource,
                                    _app.repo().studyData().sourceTitleFor(_comment.source()));
  _chipLabel.set_text(text::u8(view.chip));
  // Deleting a child also takes it out of the box. get_children returns a separate list, so the
  // loop is not disturbed by the removals.
  for (Gtk::Widget* child : _body.get_children()) delete child;
  // Both pointers referred to children just deleted, so they are cleared here and set again only
  // if this pass creates the button.
  _showMore = nullptr;
  _seeAlso = nullptr;
  if (view.seeAlso) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name("commentSeeAlso");
    button->set_relief(Gtk::RELIEF_NONE);
    button->set_halign(Gtk::ALIGN_START);
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    auto* icon = Gtk::make_managed<CvIcon>(kArrowGlyph, CvIconFont::material, 18);
    icon->get_style_context()->add_class("cv-secondary");
    line->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* label = Gtk::make_managed<CvWrapLabel>(L::get("seeAlso") + ": " + text::u8(*view.seeAlso));
    label->set_line_wrap(true);
    label->set_xalign(0);
    label->get_style_context()->add_class("cv-secondary");
    line->pack_start(*label, Gtk::PACK_SHRINK);
    button->add(*line);
    // The handler outlives the local view, so it captures its own copy of the reference text.
    const std::u16string reference = *view.seeAlso;
    button->signal_clicked().connect([this, reference] {
      // Calling an empty std::function would throw, so a tile built without a callback ignores the
      // click.
      if (_onSeeAlso) _onSeeAlso(reference);
    });
    _seeAlso = button;
    _body.pack_start(*button, Gtk::PACK_SHRINK);
  } else {
    for (const std::u16string& p : view.paragraphs) {
      auto* label = Gtk::make_managed<CvWrapLabel>(text::u8(p));
      label->set_name("commentParagraph");
      label->set_xalign(0);
      label->set_line_wrap(true);
      // Breaks at words where possible and inside a word that is too long for the line, so one
      // long word cannot force the tile wider.
      label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
      label->set_selectable(false);
      label->get_style_context()->add_class("cv-row-title");
      // Applied to each new label, since a rebuild discards the labels that had the font before.
      applyReadingFont(*label, _app);
      _body.pack_start(*label, Gtk::PACK_SHRINK);
    }
    if (view.showMore) {
      auto* more = Gtk::make_managed<Gtk::Button>(L::get("showMore"));
      more->set_name("commentShowMore");
      more->set_halign(Gtk::ALIGN_START);
      more->get_style_context()->add_class("cv-text-button");
      more->signal_clicked().connect([this] {
        _expanded = true;
        // Rebuilt after this handler returns: the button is among the children replaced.
        _renderSoon = Timer::idle([this] {
          _render();
          return false;
        });
      });
      _showMore = more;
      _body.pack_start(*more, Gtk::PACK_SHRINK);
    }
  }
  _body.show_all();
}

// Reads the text back from the widgets, not from the comment, so a collapsed tile returns just the
// paragraphs on display. Only direct children that are labels count: "show more" is a button, and
// the see-also label is nested inside one, so a see-also tile returns an empty list.
std::vector<std::string> CommentTile::shownParagraphs() const {
  std::vector<std::string> out;
  for (Gtk::Widget* child : const_cast<Gtk::Box&>(_body).get_children()) {
    if (auto* label = dynamic_cast<Gtk::Label*>(child)) out.push_back(label->get_text());
  }
  return out;
}

CommentaryList::CommentaryList(AppState& app, StudyComments comments, CommentTile::SeeAlsoFn onSeeAlso)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _comments(std::move(comments)) {
  set_name("commentaryList");
  const auto items = commentaryItems(_comments);
  // Returns before the scrolled window is filled or packed, leaving the placeholder as the only
  // child and the heading and tile lists empty.
  if (items.empty()) {
    pack_start(makeStudyEmpty(L::get("noCommentary")), Gtk::PACK_EXPAND_WIDGET);
    return;
  }
  _scroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // Makes the scrolled window ask for the list's full natural height, so a short list is not
  // squeezed into a small scrolling area.
  _scroll.set_propagate_natural_height(true);
  _list.set_margin_bottom(12);
  for (const CommentaryItem& item : items) {
    // An item with no comment marks a section heading. Two sections with two and one comments
    // would arrive as heading, tile, tile, heading, tile, and are packed in that order.
    if (item.comment == nullptr) {
      auto* heading = Gtk::make_managed<Gtk::Label>(upperCased(L::get(item.headingKey)));
      heading->set_name("commentaryHeading");
      heading->set_xalign(0);
      heading->set_margin_start(20);
      heading->set_margin_top(16);
      heading->get_style_context()->add_class("cv-kicker");
      heading->get_style_context()->add_class("cv-secondary");
      _headings.push_back(heading);
      _list.pack_start(*heading, Gtk::PACK_SHRINK);
      continue;
    }
    // The tile takes the comment by value and so holds its own copy, while the callback is copied
    // into every tile.
    auto* tile = Gtk::make_managed<CommentTile>(app, *item.comment, onSeeAlso);
    _tiles.push_back(tile);
    _list.pack_start(*tile, Gtk::PACK_SHRINK);
  }
  _scroll.add(_list);
  pack_start(_scroll, Gtk::PACK_EXPAND_WIDGET);
  _scroll.show_all();
}

// Returns the headings as displayed, after translation and upper-casing, from top to bottom.
std::vector<std::string> CommentaryList::headings() const {
  std::vector<std::string> out;
  for (const Gtk::Label* h : _headings) out.push_back(h->get_text());
  return out;
}

}  // namespace cv
