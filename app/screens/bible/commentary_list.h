// The commentary tab: the comments on the verses, then on the chapter, then on the book, each
// a tile with its verse label, source chip, title and text, collapsed when long; a comment
// that only points elsewhere is a "See also" link.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/timer.h"
#include "screens/bible/commentary_list_model.h"
#include "widgets/verse_study_model.h"

namespace cv {

class AppState;

// Main thread only. One tile of one comment; its expanded and full-source states live as long
// as the tile.
class CommentTile : public Gtk::Box {
 public:
  using SeeAlsoFn = std::function<void(const std::u16string& reference)>;
  CommentTile(AppState& app, PelkComment comment, SeeAlsoFn onSeeAlso);

  const PelkComment& comment() const { return _comment; }
  bool expanded() const { return _expanded; }
  bool fullSource() const { return _fullSource; }
  Gtk::Button& sourceChip() { return _chip; }
  // "Show more", or null when the text is shown whole; the "See also" row, or null.
  Gtk::Button* showMoreButton() { return _showMore; }
  Gtk::Button* seeAlsoButton() { return _seeAlso; }
  // The texts shown as paragraphs, in order.
  std::vector<std::string> shownParagraphs() const;

 private:
  void _render();

  AppState& _app;
  PelkComment _comment;
  SeeAlsoFn _onSeeAlso;
  bool _expanded = false;
  bool _fullSource = false;
  Gtk::Box _top{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Label _verseLabel;
  Gtk::Button _chip;
  Gtk::Label _chipLabel;
  Gtk::Label _title;
  Gtk::Box _body{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Button* _showMore = nullptr;
  Gtk::Button* _seeAlso = nullptr;
  Timer _renderSoon;
};

// Main thread only. Built for one set of comment lists; the sheet builds a new one when they
// change.
class CommentaryList : public Gtk::Box {
 public:
  CommentaryList(AppState& app, StudyComments comments, CommentTile::SeeAlsoFn onSeeAlso);

  const StudyComments& comments() const { return _comments; }
  const std::vector<CommentTile*>& tiles() const { return _tiles; }
  // The headings shown, as written on screen.
  std::vector<std::string> headings() const;
  Gtk::ScrolledWindow* scroller() { return _comments.empty() ? nullptr : &_scroll; }

 private:
  StudyComments _comments;
  Gtk::ScrolledWindow _scroll;
  Gtk::Box _list{Gtk::ORIENTATION_VERTICAL, 4};
  std::vector<CommentTile*> _tiles;
  std::vector<Gtk::Label*> _headings;
};

}  // namespace cv
