// Rules of the converter's markup readers: OSIS verses to text and overlays, and TEI
// dictionary entries to the six lexicon fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(OsisRenderer, TextKeepsWordsAndDropsMarkupNotesTitlesAndParagraphMarks) {
  struct Case {
    const char* osis;
    const char* text;
  };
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
    OsisRenderer r;
    EXPECT_EQ(cv::text::toU8(r.render(c.osis).text), c.text) << c.osis;
  }
}

TEST(OsisRenderer, OverlaysCoverTheirWordsInUtf16Offsets) {
  OsisRenderer r;
  const RenderedVerse v = r.render(
      "<q marker=\"\" who=\"Jesus\"> <w lemma=\"strong:G3107\">Blessed</w> <seg type=\"x-nested\">"
      "<transChange type=\"added\">are</transChange></seg> <w lemma=\"strong:G4434 strong:G0001\">the "
      "\xF0\x9D\x94\x8Aoor</w>: </q><note>x <w lemma=\"strong:G9\">no</w></note> ok");
  EXPECT_EQ(cv::text::toU8(v.text), "Blessed are the \xF0\x9D\x94\x8Aoor: ok");
  EXPECT_EQ(words(v, v.redLetter), std::vector<std::string>{"Blessed are the \xF0\x9D\x94\x8Aoor:"});
  EXPECT_EQ(words(v, v.italics), std::vector<std::string>{"are"});
  ASSERT_EQ(v.strongs.size(), 3u);  // nothing from inside the note
  EXPECT_EQ(v.strongs[0].code, "G3107");
  EXPECT_EQ(v.strongs[1].start, 12);
  EXPECT_EQ(v.strongs[1].end, 21);  // the non-BMP letter counts two units
  EXPECT_EQ(v.strongs[1].code, "G4434");
  EXPECT_EQ(v.strongs[2].code, "G1");
}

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
  const std::pair<const char*, const char*> cases[] = {
      {"strong:G0025", "G25"}, {"strong:H7225", "H7225"}, {"strong:H0", "H0"},
      {"strong:X12", ""},      {"lemma.TR:G25", ""},      {"strong:G25a", ""}, {"strong:G", ""}};
  for (const auto& [token, code] : cases) EXPECT_EQ(OsisRenderer::strongsCode(token), code) << token;
}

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
  EXPECT_EQ(greek->s, "to love (in a social or moral sense)");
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
  EXPECT_EQ(hebrew->t, "y\xE1\xB5\x89h\xC3\xB4v\xC3\xA2h");
  EXPECT_EQ(hebrew->s, "Jehovah, Jewish national name of God");
  EXPECT_EQ(hebrew->d, "From H1961; (the) self Existent or eternal; Compare H3050, H3069.");
  EXPECT_EQ(hebrew->k, "Jehovah, the Lord");

  EXPECT_FALSE(LexiconEntry::fromTei("<entryFree n=\"02717\">   <def>Not Used </def> </entryFree>"));
}

}  // namespace
}  // namespace cv::tools
