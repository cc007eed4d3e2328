// The reader's selection controls at the bottom and over the text: the word action bar for a
// word selection, else the verse action bar for selected verses, else the chapter bar; and the
// word popup over a single selected word. It wires every control to AppState, the clipboard,
// sharing and the reader's sheets.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "models/records.h"
#include "screens/bible/reader_share_texts.h"
#include "routes/screen_context.h"
#include "screens/bible/word_actions_model.h"

namespace cv {

class BibleReaderScreen;
class WordActionBar;
class WordActionsPopup;
namespace detail {
class VerseActionBar;
}

// Main thread only. Owned by its reader and destroyed before the reader's widgets; the bars
// live in the reader's selection slot, the popup in its list overlay.
class ReaderBars {
 public:
  enum class Bottom { chapter, verses, words };

  ReaderBars(BibleReaderScreen& reader, ScreenContext& context);
  ~ReaderBars();
  ReaderBars(const ReaderBars&) = delete;
  ReaderBars& operator=(const ReaderBars&) = delete;

  // Takes the reader's page, selection and spans after each of its refreshes.
  void update();
  // The theme or text scale changed: every control is drawn again.
  void restyle();
  // Builds the verse action bar, hidden, once the page shows a chapter: the first selection then
  // only fills it in. Nothing when it is built already.
  void prepare();

  Bottom bottom() const { return _bottom; }
  // The reader's last chosen highlight style; fill when it opens, never stored.
  HighlightStyle style() const { return _style; }
  // Null until first shown.
  detail::VerseActionBar* verseBar() const { return _verseBar; }
  WordActionBar* wordBar() const { return _wordBar; }
  WordActionsPopup& popup() const { return *_popup; }

  // ---- the texts and actions behind the controls ----
  std::u16string verseCopyText() const;
  std::u16string wordCopyText() const;
  void _copySelection(std::u16string_view text);
  void _shareImage();

 private:
  std::vector<int> selectedVerses() const;
  int listCount() const;
  std::u16string bookName() const;
  std::vector<ReaderEdition> editions(const std::set<int>& selected) const;
  void showBottom(Bottom bottom);
  void updateVerseBar(const std::vector<int>& verses);
  void updateWordBar(const WordSelection& selection, const std::vector<WordFragment>& fragments);
  void updatePopup();

  BibleReaderScreen& _reader;
  ScreenContext _context;
  HighlightStyle _style = HighlightStyle::fill;
  Bottom _bottom = Bottom::chapter;
  detail::VerseActionBar* _verseBar = nullptr;  // managed, in the reader's slot
  WordActionBar* _wordBar = nullptr;            // managed, in the reader's slot
  std::unique_ptr<WordActionsPopup> _popup;
  // What the popup's buttons were last made for: the anchor word and its entries.
  std::optional<WordSpan> _popupWord;
  std::vector<WordPopupEntry> _popupEntries;
  bool _restyle = false;
};

}  // namespace cv
