// The library's e-text reader: chapters at headings, verse paragraphs, and what of the e-text
// is not the book's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content_io.h"
#include "library.h"

namespace cv::tools {
namespace {

TEST(LibraryPlainText, LineMarkersAreLeftOutAndTheVerseAroundThemKept) {
  const std::string text =
      repairUtf8(readWholeFile(CV_FIXTURES_DIR "/converters/gutenberg_verse.txt"));
  const std::vector<BookChapter> books = Library::fromPlainText(text, R"(Book [IVX]+)", true);
  ASSERT_EQ(books.size(), 2u);
  EXPECT_EQ(books[0].title, "Book I");
  EXPECT_EQ(books[0].paragraphs,
            (std::vector<std::string>{"Of Man's first disobedience, and the fruit\n"
                                      "Of that forbidden tree whose mortal taste\n"
                                      "Brought death into the World, and all our woe,\n"
                                      "With loss of Eden, till one greater Man",
                                      "Restore us, and regain the blissful seat,\n"
                                      "Sing, Heavenly Muse, in 1667\n"
                                      "10,000 and 1."}));
  EXPECT_EQ(books[1].title, "Book II");
  EXPECT_EQ(books[1].paragraphs,
            (std::vector<std::string>{"High on a throne of royal state, which far\n"
                                      "Outshone the wealth of Ormus and of Ind,"}));

  // Prose joins its lines with spaces; a marker between them goes as well.
  const auto prose =
      Library::fromPlainText("I. ONE\n\nA line\n0012\nand its end.\n\n  77  \n\nThe next.\n",
                             R"([IVXL]+\. [A-Z][A-Z ,'\-]+)", false);
  ASSERT_EQ(prose.size(), 1u);
  EXPECT_EQ(prose[0].paragraphs, (std::vector<std::string>{"A line and its end.", "The next."}));
}

}  // namespace
}  // namespace cv::tools
