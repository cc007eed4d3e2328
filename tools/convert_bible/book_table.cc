// The book table: module ids, English names and the Shona and Ndebele names we can vouch for.
#include "book_table.h"

#include <array>

namespace cv::tools {
namespace {

// Holds one row for each of the 66 books in canonical order, so book n sits at index n - 1 and the
// testament changes from 'O' to 'N' at book 40. The table is a compile-time constant: all() lends
// a view of it and the two lookups return pointers to its rows, which stay valid for the whole run
// and must not be freed. An empty name carries meaning: Matthew has no Shona name here, and only
// Psalms, Proverbs and Revelation have an Ndebele one. The array size rejects a row too many, but
// a missing row would leave an empty entry at the end.
constexpr std::array<BookInfo, 66> kBooks{{
    {1, 'O', "Gen", "Genesis", "Genesisi", ""},
    {2, 'O', "Exod", "Exodus", "Eksodho", ""},
    {3, 'O', "Lev", "Leviticus", "Revhitiko", ""},
    {4, 'O', "Num", "Numbers", "Numeri", ""},
    {5, 'O', "Deut", "Deuteronomy", "Dheuteronomio", ""},
    {6, 'O', "Josh", "Joshua", "Joshua", ""},
    {7, 'O', "Judg", "Judges", "Vatongi", ""},
    {8, 'O', "Ruth", "Ruth", "Rute", ""},
    {9, 'O', "1Sam", "1 Samuel", "1 Samueri", ""},
    {10, 'O', "2Sam", "2 Samuel", "2 Samueri", ""},
    {11, 'O', "1Kgs", "1 Kings", "1 Madzimambo", ""},
    {12, 'O', "2Kgs", "2 Kings", "2 Madzimambo", ""},
    {13, 'O', "1Chr", "1 Chronicles", "1 Makoronike", ""},
    {14, 'O', "2Chr", "2 Chronicles", "2 Makoronike", ""},
    {15, 'O', "Ezra", "Ezra", "Ezra", ""},
    {16, 'O', "Neh", "Nehemiah", "Nehemia", ""},
    {17, 'O', "Esth", "Esther", "Esteri", ""},
    {18, 'O', "Job", "Job", "Jobho", ""},
    {19, 'O', "Ps", "Psalms", "Mapisarema", "Amahubo"},
    {20, 'O', "Prov", "Proverbs", "Zvirevo", "Izaga"},
    {21, 'O', "Eccl", "Ecclesiastes", "Muparidzi", ""},
    {22, 'O', "Song", "Song of Solomon", "Rwiyo rwaSoromoni", ""},
    {23, 'O', "Isa", "Isaiah", "Isaya", ""},
    {24, 'O', "Jer", "Jeremiah", "Jeremia", ""},
    {25, 'O', "Lam", "Lamentations", "Mariro", ""},
    {26, 'O', "Ezek", "Ezekiel", "Ezekieri", ""},
    {27, 'O', "Dan", "Daniel", "Dhanieri", ""},
    {28, 'O', "Hos", "Hosea", "Hosea", ""},
    {29, 'O', "Joel", "Joel", "Joere", ""},
    {30, 'O', "Amos", "Amos", "Amosi", ""},
    {31, 'O', "Obad", "Obadiah", "Obhadhia", ""},
    {32, 'O', "Jonah", "Jonah", "Jona", ""},
    {33, 'O', "Mic", "Micah", "Mika", ""},
    {34, 'O', "Nah", "Nahum", "Nahumi", ""},
    {35, 'O', "Hab", "Habakkuk", "Habhakuki", ""},
    {36, 'O', "Zeph", "Zephaniah", "Zefania", ""},
    {37, 'O', "Hag", "Haggai", "Hagai", ""},
    {38, 'O', "Zech", "Zechariah", "Zekaria", ""},
    {39, 'O', "Mal", "Malachi", "Maraki", ""},
    {40, 'N', "Matt", "Matthew", "", ""},
    {41, 'N', "Mark", "Mark", "Marko", ""},
    {42, 'N', "Luke", "Luke", "Ruka", ""},
    {43, 'N', "John", "John", "Johani", ""},
    {44, 'N', "Acts", "Acts", "Mabasa", ""},
    {45, 'N', "Rom", "Romans", "VaRoma", ""},
    {46, 'N', "1Cor", "1 Corinthians", "1 VaKorinde", ""},
    {47, 'N', "2Cor", "2 Corinthians", "2 VaKorinde", ""},
    {48, 'N', "Gal", "Galatians", "VaGaratia", ""},
    {49, 'N', "Eph", "Ephesians", "VaEfeso", ""},
    {50, 'N', "Phil", "Philippians", "VaFiripi", ""},
    {51, 'N', "Col", "Colossians", "VaKorose", ""},
    {52, 'N', "1Thess", "1 Thessalonians", "1 VaTesaronika", ""},
    {53, 'N', "2Thess", "2 Thessalonians", "2 VaTesaronika", ""},
    {54, 'N', "1Tim", "1 Timothy", "1 Timotio", ""},
    {55, 'N', "2Tim", "2 Timothy", "2 Timotio", ""},
    {56, 'N', "Titus", "Titus", "Tito", ""},
    {57, 'N', "Phlm", "Philemon", "Firemoni", ""},
    {58, 'N', "Heb", "Hebrews", "VaHebheru", ""},
    {59, 'N', "Jas", "James", "Jakobho", ""},
    {60, 'N', "1Pet", "1 Peter", "1 Petro", ""},
    {61, 'N', "2Pet", "2 Peter", "2 Petro", ""},
    {62, 'N', "1John", "1 John", "1 Johani", ""},
    {63, 'N', "2John", "2 John", "2 Johani", ""},
    {64, 'N', "3John", "3 John", "3 Johani", ""},
    {65, 'N', "Jude", "Jude", "Judha", ""},
    {66, 'N', "Rev", "Revelation", "Zvakazarurwa", "Isambulo"},
}};

}  // namespace

// The span covers the static array and copies nothing, so a caller may keep it; iterating it gives
// Genesis first and Revelation last.
std::span<const BookInfo> BookTable::all() { return kBooks; }

// Compares the whole id, case included, row by row: "1John" returns the row numbered 62, while "1
// John" and "gen" return null.
const BookInfo* BookTable::byOsis(std::string_view osis) {
  for (const BookInfo& b : kBooks)
    if (b.osis == osis) return &b;
  // An unknown or empty id ends here, since every row has a non-empty one; callers must test the
  // pointer before using it.
  return nullptr;
}

// Needs the exact spelling of the English column: "Psalms" is found but "Psalm" is not, and the
// spaced "1 John" matches here where byOsis needs "1John".
const BookInfo* BookTable::byEnglish(std::string_view english) {
  for (const BookInfo& b : kBooks)
    if (b.english == english) return &b;
  return nullptr;
}

}  // namespace cv::tools
