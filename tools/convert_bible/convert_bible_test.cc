// Rules of the converter's markup readers: OSIS verses to text and overlays, and TEI
// dictionary entries to the six lexicon fields; and the credits it writes with the figures it
// measured, from module configurations and package copyright files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bible_credits.h"
#include "credit_file.h"
#include "lexicon_entry.h"
#include "osis_renderer.h"
#include "platform/text.h"

namespace cv::tools {
namespace {

std::vector<std::string> words(const RenderedVerse& v, const std::vector<Range>& ranges) {
  std::vector<std::string> out;
  for (const auto& [s, e] : ranges) out.push_back(cv::text::toU8(v.text.substr(s, e - s)));
  return out;
}

// Spacing is the delicate part: runs of spaces shrink to one, none is left at either end, and one
// is supplied where removed markup would otherwise join two words.
TEST(OsisRenderer, TextKeepsWordsAndDropsMarkupNotesTitlesAndParagraphMarks) {
  struct Case {
    const char* osis;
    const char* text;
  };
  // The third fragment closes a quote it never opened, and its note leaves a space on both sides,
  // yet no space may remain before the question mark. The line and closing-quote cases need the
  // reverse: "me" and "with", or the quote and "Then", touch in the source and must come out
  // separated.
  const Case cases[] = {
      {"<div sID=\"p1\" type=\"x-p\"/> <q marker=\"\" who=\"Jesus\">\xC2\xB6 <w lemma=\"strong:G1063\">For</w>"
       "   God</q>",
       "For God"},
      {"<w lemma=\"strong:H430\">God</w><note placement=\"foot\">Elohim</note><w>created</w>", "God created"},
      {"coins</q> <note placement=\"foot\">a coin</note> <q who=\"Jesus\">? Not", "coins? Not"},
      {"there.<note placement=\"foot\">Heb. x</note>  <div eID=\"p1\" type=\"x-p\"/>", "there."},
      {"<title canonical=\"true\" type=\"psalm\">A <w lemma=\"strong:H4210\">Psalm</w></title> The "
       "<divineName><w>LORD</w></divineName> <transChange type=\"added\">is</transChange> my shepherd",
       "The LORD is my shepherd"},
      {"<speaker>Beloved</speaker> <l level=\"1\" sID=\"a\"/>Let him kiss me<l eID=\"a\"/><l sID=\"b\"/>with",
       "Let him kiss me with"},
      {"<q who=\"Jesus\">“Allow it.”</q>Then he", "“Allow it.” Then he"},
      {"salt &amp; light &#x27;", "salt & light '"},
      {"", ""},
  };
  for (const Case& c : cases) {
    // A new renderer for each case keeps state, such as the quote the third fragment leaves open,
    // from reaching the next case.
    OsisRenderer r;
    EXPECT_EQ(cv::text::toU8(r.render(c.osis).text), c.text) << c.osis;
  }
}

// The fragment nests an added word in a segment inside a quote, so the red and italic ranges
// overlap, and the note's own tagged word must give neither text nor a code.
TEST(OsisRenderer, OverlaysCoverTheirWordsInUtf16Offsets) {
  OsisRenderer r;
  const RenderedVerse v = r.render(
      "<q marker=\"\" who=\"Jesus\"> <w lemma=\"strong:G3107\">Blessed</w> <seg type=\"x-nested\">"
      "<transChange type=\"added\">are</transChange></seg> <w lemma=\"strong:G4434 strong:G0001\">the "
      "\xF0\x9D\x94\x8Aoor</w>: </q><note>x <w lemma=\"strong:G9\">no</w></note> ok");
  EXPECT_EQ(cv::text::toU8(v.text), "Blessed are the \xF0\x9D\x94\x8Aoor: ok");
  // The red range starts at the first word and ends at the colon: the spaces just inside the
  // quote's tags are not part of it.
  EXPECT_EQ(words(v, v.redLetter), std::vector<std::string>{"Blessed are the \xF0\x9D\x94\x8Aoor:"});
  EXPECT_EQ(words(v, v.italics), std::vector<std::string>{"are"});
  ASSERT_EQ(v.strongs.size(), 3u);  // nothing from inside the note
  EXPECT_EQ(v.strongs[0].code, "G3107");
  // "Blessed " takes 8 units and "are " takes 4, so the tagged phrase starts at 12. "the " adds 4,
  // the non-BMP letter 2 and "oor" 3, which puts the exclusive end at 21.
  EXPECT_EQ(v.strongs[1].start, 12);
  EXPECT_EQ(v.strongs[1].end, 21);  // the non-BMP letter counts two units
  EXPECT_EQ(v.strongs[1].code, "G4434");
  // The lemma of one word lists two numbers, and each gets its own entry, the second with its
  // zeros removed.
  EXPECT_EQ(v.strongs[2].code, "G1");
}

// The first verse opens a quote by sID and leaves it open, so the second is red from its first
// word although it has no opening tag. The eID closes it, and the third verse shows that nothing
// remains. Rendering these verses out of order, or with separate renderers, would lose the middle
// stretch.
TEST(OsisRenderer, MilestoneQuotesCarryRedLettersIntoTheNextVerse) {
  OsisRenderer r;
  const RenderedVerse a = r.render("He saith, <q who=\"Jesus\" sID=\"q1\"/>Follow me,");
  const RenderedVerse b = r.render("and I will make you<q eID=\"q1\"/> fishers.");
  const RenderedVerse c = r.render("And they followed.");
  EXPECT_EQ(words(a, a.redLetter), std::vector<std::string>{"Follow me,"});
  EXPECT_EQ(words(b, b.redLetter), std::vector<std::string>{"and I will make you"});
  EXPECT_TRUE(c.redLetter.empty());
}

TEST(OsisRenderer, TheEndOfTheBookEndsTheLastVerse) {
  OsisRenderer r;
  // The closing book milestone cuts off all that follows it in the entry, even plain words outside
  // the glossary title. The later render call on the same renderer still yields text, so the cut
  // lasts for one entry only.
  const RenderedVerse v = r.render(
      "<w lemma=\"strong:G5485\">Grace</w> be with you. Amen. <chapter eID=\"Rev.22\"/>"
      "<div eID=\"b1\" osisID=\"Rev\" type=\"book\"/> <div sID=\"g1\" type=\"glossary\"/>"
      "<title>Glossary</title> Abba is a word for father. <div eID=\"g1\" type=\"glossary\"/>");
  EXPECT_EQ(cv::text::toU8(v.text), "Grace be with you. Amen.");
  ASSERT_EQ(v.strongs.size(), 1u);
  // a book that opens inside an entry does not end it
  EXPECT_EQ(cv::text::toU8(r.render("<div sID=\"b2\" type=\"book\"/>In the beginning.").text),
            "In the beginning.");
}

TEST(OsisRenderer, StrongsCodesLoseLeadingZeros) {
  // "H0" keeps its single zero, so stripping never leaves a letter without digits. The empty
  // results cover another letter, another prefix, a trailing letter after the digits, and no
  // digits at all.
  const std::pair<const char*, const char*> cases[] = {
      {"strong:G0025", "G25"}, {"strong:H7225", "H7225"}, {"strong:H0", "H0"},
      {"strong:X12", ""},      {"lemma.TR:G25", ""},      {"strong:G25a", ""}, {"strong:G", ""}};
  for (const auto& [token, code] : cases) EXPECT_EQ(OsisRenderer::strongsCode(token), code) << token;
}

// Greek and Hebrew entries mark their parts differently, so one of each is traced. In the Greek
// one ":--" separates the definition from the renderings after it; in the Hebrew one a hyphen
// between spaces does that work.
TEST(LexiconEntry, SplitsGreekAndHebrewEntriesIntoTheSixFields) {
  const auto greek = LexiconEntry::fromTei(
      "<entryFree n=\"00025\"> <orth>\xE1\xBC\x80\xCE\xB3\xCE\xB1\xCF\x80\xCE\xAC\xCF\x89</orth> "
      "<orth type=\"writing\">A)GAPA/W</orth> <orth rend=\"bold\" type=\"trans\">agap\xC3\xA1\xC5\x8D</orth> "
      "<pron rend=\"italic\">ag-ap-ah'-o</pron><lb/> <lb/> perhaps from <orth>x</orth> <orth "
      "type=\"writing\">A)/GAN</orth> (much) [or compare <ref target=\"StrongsGreek:5689\">H05689</ref>];"
      "<lb/> <def>to love (in a social or moral sense):--(be-)love(-ed). Compare <ref "
      "target=\"StrongsGreek:5368\">G5368</ref>. </def> </entryFree>");
  ASSERT_TRUE(greek);
  EXPECT_EQ(greek->w, "\xE1\xBC\x80\xCE\xB3\xCE\xB1\xCF\x80\xCE\xAC\xCF\x89");
  EXPECT_EQ(greek->t, "agap\xC3\xA1\xC5\x8D");
  EXPECT_EQ(greek->p, "ag-ap-ah'-o");
  // The text before ":--" stands alone here, without the colon or the dashes.
  EXPECT_EQ(greek->s, "to love (in a social or moral sense)");
  // The closing "Compare" sentence moves out of the definition and joins the derivation. The
  // transliterated "writing" form is dropped, and the reference keeps the H of its own text,
  // though its target names the Greek dictionary, and loses its leading zero.
  EXPECT_EQ(greek->d, "perhaps from x (much) [or compare H5689]; Compare G5368.");
  EXPECT_EQ(greek->k, "(be-)love(-ed)");

  const auto hebrew = LexiconEntry::fromTei(
      "<entryFree n=\"3068\"> <orth>\xD7\x99\xD7\x94\xD7\x95\xD7\x94</orth><lb/> <orth rend=\"bold\" "
      "type=\"trans\">y<hi rend=\"super\">e</hi>h\xC3\xB4v\xC3\xA2h</orth> <pron "
      "rend=\"italic\">yeh-ho-vaw'</pron><lb/> <def>From <ref target=\"StrongsHebrew:1961\">H1961</ref>; "
      "(the) <hi rend=\"italic\">self Existent</hi> or eternal;<lb/> <hi rend=\"italic\">{Jehovah}</hi> "
      "Jewish national name of <hi rend=\"bold\">God:</hi> - {Jehovah} the Lord. Compare {<ref "
      "target=\"StrongsHebrew:3050\">H3050</ref>} <ref target=\"StrongsHebrew:3069\">H3069</ref>.</def> "
      "</entryFree>");
  ASSERT_TRUE(hebrew);
  // The superscript e becomes the single modifier letter U+1D49, so plain text still shows it
  // raised.
  EXPECT_EQ(hebrew->t, "y\xE1\xB5\x89h\xC3\xB4v\xC3\xA2h");
  // Braces are removed and a comma takes the place of a closing one when more words follow:
  // "{Jehovah} Jewish" becomes "Jehovah, Jewish". The two references after "Compare" are separated
  // in the same way.
  EXPECT_EQ(hebrew->s, "Jehovah, Jewish national name of God");
  EXPECT_EQ(hebrew->d, "From H1961; (the) self Existent or eternal; Compare H3050, H3069.");
  EXPECT_EQ(hebrew->k, "Jehovah, the Lord");

  // An entry marked "Not Used" gives no result at all, rather than one with empty fields.
  EXPECT_FALSE(LexiconEntry::fromTei("<entryFree n=\"02717\">   <def>Not Used </def> </entryFree>"));
}

TEST(OsisRenderer, CountsTheTagsAndQuotesWhoseTextIsLeftOut) {
  OsisRenderer r;
  // Each quote here is empty or lies inside the note, so none of them adds red text, while the
  // title hides one word that has a number.
  const RenderedVerse v = r.render(
      "<title><w lemma=\"strong:H4210\">Psalm</w></title><w lemma=\"strong:H3068\">LORD</w> "
      "<w>is</w> "
      "<note><q who=\"Jesus\">x</q></note><q who=\"Jesus\"></q><w "
      "lemma=\"strong:H7462\">shepherd</w>; "
      "<q who=\"Jesus\" sID=\"a\"/><q eID=\"a\"/>amen.");
  EXPECT_EQ(v.droppedTags, 1);  // the title's word
  EXPECT_EQ(v.droppedRed, 3);   // inside the note, the empty quote, the empty milestone pair
  const WordCoverage w = strongsCoverage(v);
  // Punctuation stays with its word, so "shepherd;" counts once. "is" sits in a word element
  // without a lemma and therefore counts as a word but not as a tagged one.
  EXPECT_EQ(w.words, 4);  // "LORD", "is", "shepherd;", "amen."
  EXPECT_EQ(w.tagged, 2);
  // A stretch carried over from the verse before is not a dropped mark when it ends at once.
  OsisRenderer carry;
  // This call must come first: it leaves the quote open that the next call closes before any text.
  carry.render("<q who=\"Jesus\" sID=\"b\"/>Come.");
  EXPECT_EQ(carry.render("<q eID=\"b\"/>And they came.").droppedRed, 0);
}

TEST(CreditFile, FormatsHeaderAndParagraphsAndRefusesWhatWouldReadOtherwise) {
  EXPECT_EQ(formatCredit({"Title",
                          {"assets/data/a.json", "assets/tiles/"},
                          "https://x.example/l",
                          {"One.", "Two."}}),
            "title: Title\ncovers: assets/data/a.json assets/tiles/\nlink: "
            "https://x.example/l\n\nOne.\n\nTwo.\n");
  // With no covered paths and no link, their header lines are left out instead of being written
  // empty.
  EXPECT_EQ(formatCredit({"T", {}, "", {"P."}}), "title: T\n\nP.\n");
  // In turn these have an empty title, a line break in a paragraph, a blank paragraph, a line
  // break after the title, a space in a covered path and a line break in the link.
  const CreditFile bad[] = {
      {"", {}, "", {"P."}}, {"T", {}, "", {"a\nb"}},         {"T", {}, "", {" "}},
      {"T\n", {}, "", {}},  {"T", {"a b.json"}, "", {"P."}}, {"T", {}, "x\ny", {}}};
  for (const CreditFile& c : bad) EXPECT_THROW(formatCredit(c), std::invalid_argument) << c.title;
}

TEST(CreditFile, ReadsModuleConfigurationsAndPackageCopyrightFiles) {
  // The sample mixes a repeated key, a comment, a value running over three lines and a Windows
  // line ending.
  const auto conf = readModuleConf(
      "[engKJV2006eb]\nDescription=King James Version\nVersion=14.3\nVersion=9\n# note\n"
      "About=one \\\n  two\\\nthree\nDistributionLicense=Public Domain\r\n");
  // The bracketed section name is stored under the empty key.
  EXPECT_EQ(conf.at(""), "engKJV2006eb");
  EXPECT_EQ(conf.at("Version"), "14.3");  // the first of a repeated key
  EXPECT_EQ(conf.at("About"), "one two three");
  EXPECT_EQ(conf.at("DistributionLicense"), "Public Domain");

  const std::string copyright =
      "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
      "Upstream-Name: Strong's Hebrew Dictionary\n\n"
      "Files: debian/*\nCopyright: Packagers\nLicense: GPL-2+\n\n"
      "Files: *\nCopyright: James Strong,\n           Jens Grebner\nLicense: public-domain\n Copy "
      "freely.\n\n"
      "Files: 16.04/sunset_by_A.jpg 16.04/life_by_A.jpg\nCopyright: A, 2018\nLicense: CC-BY-4.0\n";
  const PackageCopyright whole = readPackageCopyright(copyright);
  EXPECT_EQ(whole.upstreamName, "Strong's Hebrew Dictionary");
  // The first holder line ends in a comma of its own, and lines are joined with "; " unchanged,
  // which gives the odd ",;".
  EXPECT_EQ(whole.copyright, "James Strong,; Jens Grebner");
  // Only the first line of the licence field is kept; the indented terms below it are not.
  EXPECT_EQ(whole.license, "public-domain");
  const PackageCopyright photo = readPackageCopyright(copyright, "life_by_A.jpg");
  EXPECT_EQ(photo.copyright, "A, 2018");
  EXPECT_EQ(photo.license, "CC-BY-4.0");
  // A name must match from a slash onwards, so a mere tail of "life_by_A.jpg" finds nothing.
  EXPECT_TRUE(readPackageCopyright(copyright, "ife_by_A.jpg").license.empty());
  EXPECT_TRUE(readPackageCopyright("Files: debian/*\nLicense: GPL-2+\n").license.empty());

  EXPECT_EQ(grouped(348118), "348,118");
  EXPECT_EQ(grouped(999), "999");
  EXPECT_EQ(grouped(1000000), "1,000,000");
  // 958 of 63682 is about 1.504 percent; the trailing zero shows that two decimals are always
  // printed.
  EXPECT_EQ(percentOf(958, 63682), "1.50%");
  EXPECT_EQ(percentOf(1, 0), "0.00%");
}

// Two small "modules": the figures the credits state are the ones measured on them.
TEST(BibleCredits, CarryTheFiguresMeasuredOnTheConvertedText) {
  OsisRenderer r;
  RenderedBooks kjv;
  // The KJV sample has nine shown words: five in the first verse, one in the second, one and two
  // in John. Only "In the beginning" is tagged, which gives the 3 of 9 expected below; "Head" is
  // tagged too but stands in a title.
  kjv[1][1] = {r.render("<w lemma=\"strong:H7225\">In the beginning</w> God <transChange "
                        "type=\"added\">was</transChange>"),
               r.render("<title><w lemma=\"strong:H1\">Head</w></title>And")};
  kjv[43][3] = {r.render("<q who=\"Jesus\">Verily</q>"),
                r.render("<q who=\"Jesus\">I say</q> <q who=\"Jesus\"></q>")};
  RenderedBooks web;
  web[1][1] = {r.render("In the beginning")};

  BibleCreditInput in;
  in.kjv = moduleFacts(
      "[engKJV2006eb]\nVersion=14.3\nDistributionLicense=Public Domain\n", "sword-text-kjv",
      "Files: *\nCopyright: Crosswire Bible Society and eBible.org\nLicense: public-domain\n");
  in.web = moduleFacts("[engWEB2015eb]\nVersion=426.0\n", "sword-text-web", "");
  in.hebrew = moduleFacts("[StrongsHebrew]\nDescription=Hebrew Dictionary\n",
                          "sword-dict-strongs-hebrew", "");
  in.greek = moduleFacts("[StrongsGreek]\n", "sword-dict-strongs-greek", "");
  in.kjvText = measureText(kjv);
  in.webText = measureText(web);
  // Book 43, chapter 3 is John 3, and its second verse, at index 1, is the last with red text.
  EXPECT_EQ(in.kjvText.johnThreeRedThrough, 2);
  in.hebrewEntries = {8674, 0, 1, 8674};
  // The fields are entries, skipped, first and last. Greek numbering has gaps, so the last number,
  // 5624, is higher than the count of 5523.
  in.greekEntries = {5523, 1, 1, 5624};
  in.dailyVerses = 366;

  std::map<std::string, std::string> text;
  std::vector<std::string> stems;
  for (const auto& [stem, credit] : bibleCredits(in)) {
    stems.push_back(stem);
    // Formatting also checks each credit, since formatCredit throws on a line break or a blank
    // paragraph.
    text[stem] = formatCredit(credit);
  }
  EXPECT_EQ(stems,
            (std::vector<std::string>{"kjv", "web", "redletter", "strongs", "dictionaries"}));
  // These are fragments to be found in each text, not whole paragraphs. Counts of 1 are included
  // on purpose, so that "1 book", "1 verse" and "is not included" test the singular wording.
  const std::pair<const char*, const char*> expected[] = {
      {"kjv",
       "the module engKJV2006eb version 14.3 from Debian's sword-text-kjv, whose configuration "
       "states the "
       "licence \u201CPublic Domain\u201D; the package's copyright file names Crosswire Bible "
       "Society and "
       "eBible.org (public-domain)"},
      {"kjv", "2 books, 2 chapters and 4 verses."},
      {"kjv", "(1 stretch in 1 verse)"},
      {"kjv", "the 366 verses of the day"},
      {"web", "the module engWEB2015eb version 426.0 from Debian's sword-text-web."},
      {"web", "1 book of the Old and New Testaments, 1 chapter and 1 verse."},
      {"redletter", "2 marked stretches in 2 verses of the KJV and 0 in 0 verses of the WEB"},
      {"redletter", "which marks John 3 in the KJV through verse 2."},
      {"redletter", "1 marked quotation held no text the app shows and was dropped."},
      {"strongs",
       "3 of the 9 words of the app's KJV text (33.33%) carry a Strong's number, and the other 6 "
       "have none"},
      {"strongs", "1 tagged word stood in text the app does not show"},
      {"dictionaries",
       "Hebrew: the 8,674 entries H1\u2013H8674 of \u201CHebrew Dictionary\u201D, the module "
       "StrongsHebrew"},
      {"dictionaries", "Greek: the 5,523 entries G1\u2013G5624 of the module StrongsGreek"},
      {"dictionaries", "1 number that the module marks unused or leaves empty is not included."},
  };
  for (const auto& [stem, phrase] : expected)
    EXPECT_NE(text[stem].find(phrase), std::string::npos) << stem << " lacks: " << phrase << "\n"
                                                          << text[stem];
  // The longer phrase includes the line end, so it is found at the same place as "Hebrew:" only if
  // nothing follows the package name.
  EXPECT_EQ(text["dictionaries"].find(
                "Hebrew: the 8,674 entries H1\u2013H8674 of \u201CHebrew Dictionary\u201D, the "
                "module StrongsHebrew from Debian's sword-dict-strongs-hebrew.\n"),
            text["dictionaries"].find("Hebrew:"))
      << "no licence or copyright named where none is stated";
}

}  // namespace
}  // namespace cv::tools
