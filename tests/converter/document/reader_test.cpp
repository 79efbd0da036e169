// Reading a ChiWriter document: header, font declarations, sections and line
// groups, with the group writer replaced by one that prints the grid.

#include "converter/document/reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "converter/document/converter_fixture.h"
#include "converter/run/convert.h"

namespace quorvel {
namespace {

using testing::row_text;
using testing::TestConverter;

// Prints the group as "[row 0 / row 1 / ...]" with the main row marked by
// '*' and the flags after it, and then behaves like the writer as far as the
// reader can see: the font of the text read last becomes the current font.
void record_group(Converter& cv) {
  const Document& d = cv.doc;
  std::string text = "[";
  for (int r = 0; r <= d.last_row; ++r) {
    if (r > 0) text += " / ";
    if (r == d.baseline_row) text += '*';
    text += row_text(cv, r);
  }
  text += ']';
  if (d.paragraph_end) text += 'p';
  if (d.line_join) text += 'j';
  text += '\n';
  flush_output(cv);
  std::fputs(text.c_str(), cv.output);
  cv.fonts.current_font = d.current_doc_font;
}

// Reads `directives` and converts `document` with the recording writer.
class DocumentReaderTest : public ::testing::Test {
 protected:
  void convert(const std::string& directives, const std::string& document) {
    t_.directives(directives);
    t_.document(document);
    t_.cv().doc.write_group = record_group;
    convert_document(t_.cv());
  }
  TestConverter t_;
};

const char kFonts[] =
    "FO 5 ROMAN\nFO 7 ITALIC\nFO 3 BOLD\nOR 5\n"
    "FT 5 <rm> </rm>\nFT 7 <it> </it>\n";

TEST_F(DocumentReaderTest, HeaderDeclaresFontsAndSkipsOtherLines) {
  convert(kFonts,
          "\\1cw identification\n"
          "\\U1 ROMAN\n"
          "a line of the header that is skipped\n"
          "\\U2   ITALIC\n"
          "\\p page line\n"
          "\\2ab\\1c\n");
  EXPECT_EQ("</rm>[*a@7|b@7|c@5]\n", t_.output());
  EXPECT_EQ("", t_.messages());
}

TEST_F(DocumentReaderTest, FirstLineIsReadWhenItIsNotTheIdentification) {
  convert(kFonts, "\\U1 ITALIC\n\\1cw\nab\n");
  // The second "\1cw" starts the body; its text is the escape "\1" and "cw".
  EXPECT_EQ("</rm>[*c@7|w@7]\n[*a@7|b@7]\n", t_.output());
}

TEST_F(DocumentReaderTest, IdentificationLineIsSkipped) {
  convert(kFonts, "\\1cw\n\\xab\n");
  EXPECT_EQ("</rm>[*a@5|b@5]\n", t_.output());
}

TEST_F(DocumentReaderTest,
       UnknownFontsAreWarnedAboutAndMappedToTheirOwnNumber) {
  convert(kFonts,
          "\\U3 Fancy\n"
          "\\U4 Other\n"
          "\\U1 ROMAN\n"
          "\\U1 ITALIC\n"
          "\\3a\\4b\\1c\\6d\n");
  EXPECT_EQ(
      "*** WARNING *** File contains unknown font: Fancy  Cross Your "
      "fingers:\n\t my guess is pattern  3 BOLD\n"
      "*** WARNING *** File contains unknown font: Other  Cross Your "
      "fingers:\n\t my guess is pattern  4 UNKNOWN\n",
      t_.messages());
  // A second declaration replaces the first; an undeclared code maps to no
  // font (pattern 0).
  EXPECT_EQ("</rm>[*a@3|b@4|c@7|d@0]\n", t_.output());
}

TEST_F(DocumentReaderTest, FontDeclarationWithoutNameOrCode) {
  convert(kFonts, "\\U\n\\U5\n");
  EXPECT_EQ(
      "*** WARNING *** File contains unknown font:   Cross Your "
      "fingers:\n\t my guess is pattern  0 UNKNOWN\n"
      "*** WARNING *** File contains unknown font:   Cross Your "
      "fingers:\n\t my guess is pattern  5 ROMAN\n",
      t_.messages());
}

TEST_F(DocumentReaderTest, SectionsAreConvertedWithTheirStringsOrSkipped) {
  convert(std::string(kFonts) +
              "FR <F1> <F2> <F3>\nHE <H1> <H2> <H3>\nSE <S1> <S2>\n",
          "\\U2 ITALIC\n"
          "\\F*\nfo\\2o\n\\=\n"
          "\\Hh\nhead\n\\=\n"
          "\\Nn\nnote\n\\+x\n\\=\n"
          "\\S\nsec\n\\=\n"
          "\\.body\n");
  EXPECT_EQ(
      "<F1>*<F2></rm>[*f@5|o@5|o@7]\n</it><rm><F3>"
      "<H1>h<H2></rm>[*h@5|e@5|a@5|d@5]\n<H3>"
      "<S1></rm>[*s@5|e@5|c@5]\n<S2>"
      "</rm>[*b@5|o@5|d@5|y@5]\n",
      t_.output());
}

TEST_F(DocumentReaderTest, SectionLineWithoutThirdCharacter) {
  convert(std::string(kFonts) + "FN <N1> <N2> <N3> 9\n", "\\N");
  // The section ends with the document; no terminator is written.
  EXPECT_EQ(std::string("<N1><N2></rm><N3>"), t_.output());
}

TEST_F(DocumentReaderTest, BodyEndsAtItsEndLine) {
  convert(kFonts, "\\=\n\\.never\n");
  EXPECT_EQ("</rm>", t_.output());
  TestConverter other;
  other.directives(kFonts);
  other.document("\\.one\n\\=\n\\.two\n");
  other.cv().doc.write_group = record_group;
  convert_document(other.cv());
  EXPECT_EQ("</rm>[*o@5|n@5|e@5]\n", other.output());
}

TEST_F(DocumentReaderTest, LineGroupsGatherRowsAboveAndBelow) {
  convert(kFonts,
          "\\+\n\\+ab\n\\+\n\\+c\nmain\\,\n\\-d\n\\-\n\\-\n"
          "x\\A\n");
  // The leading empty "\+" line is dropped, the later one keeps its row;
  // trailing empty "\-" rows are not part of the group.
  EXPECT_EQ(
      "</rm>[a@5|b@5|.|. / .|.|.|. / c@5|.|.|. / *m@5|a@5|i@5|n@5 / "
      "d@5|.|.|.]p\n"
      "[*.]j\n",
      t_.output());
}

TEST_F(DocumentReaderTest, LastLineAboveTheMainLineLeavesAnEmptyMainRow) {
  convert(kFonts, "\\+q\n\\.abc\n\\+x");
  EXPECT_EQ("</rm>[q@5|.|. / *a@5|b@5|c@5]\n[x@5 / *.]\n", t_.output());
}

TEST_F(DocumentReaderTest, BlockPatternsRewriteTheGroupBeforeItIsWritten) {
  convert(std::string(kFonts) + "BB\nB1 CH 5 (\nB2 CH 7 [\nBE\n",
          "\\.(x\n\\.y\n");
  EXPECT_EQ("</rm>[*[@7|x@5]\n[*y@5]\n", t_.output());
}

TEST_F(DocumentReaderTest, AFailedWriteStopsTheReading) {
  t_.directives(std::string(kFonts) + "FR <F1> <F2> <F3>\n");
  t_.document("\\F*\nfoot\n\\=\n\\.body\n");
  Converter& cv = t_.cv();
  std::fclose(cv.output);
  cv.output = std::fopen("/dev/full", "w");
  if (cv.output == nullptr) GTEST_SKIP() << "no /dev/full";
  // A full block of output waits: the first byte of the document's output
  // finds it full and fails.
  emit_spaces(cv, kOutputBlock);
  cv.doc.write_group = record_group;
  convert_document(cv);
  EXPECT_EQ("*** ERROR *** Disk full.\n", t_.messages());
  EXPECT_STREQ("foot\n", reinterpret_cast<char*>(cv.doc.doc_line));
}

// Hostile documents are read without a crash and without writing outside the
// grid.
TEST_F(DocumentReaderTest, ManyRowsAboveAndBelowStayInsideTheGrid) {
  std::string doc;
  for (int i = 0; i < 1000; ++i) doc += "\\+a\n";
  doc += "\\.m\n";
  for (int i = 0; i < 1000; ++i) doc += "\\-b\n";
  convert(kFonts, doc);
  const Document& d = t_.cv().doc;
  EXPECT_EQ(29, d.baseline_row);
  EXPECT_EQ(29, d.last_row);
  EXPECT_EQ("m@5", row_text(t_.cv(), 29));
  EXPECT_EQ("a@5", row_text(t_.cv(), 28));
}

TEST_F(DocumentReaderTest, LongLinesAreReadInPieces) {
  std::string doc = "\\.";
  doc += std::string(9998, 'a');
  doc += '\n';
  convert(kFonts, doc);
  // 10001 bytes make 13 pieces of at most 799; each is a main line.
  const std::string out = t_.output();
  int groups = 0;
  for (char c : out) groups += c == '\n';
  EXPECT_EQ(13, groups);
  EXPECT_EQ(255, t_.cv().doc.row_length);
}

TEST_F(DocumentReaderTest, NulAndHighBytesAndNoFinalNewline) {
  convert(kFonts, std::string("\\.a\0b\xff\n\xff\\", 9));
  EXPECT_EQ("</rm>[*a@5]\n[*#255@5]\n", t_.output());
}

TEST_F(DocumentReaderTest, EmptyDocumentWritesNothing) {
  convert(kFonts, "");
  EXPECT_EQ("", t_.output());
  EXPECT_EQ(1, t_.cv().doc.doc_eof);
}

// Checks what the writer may rely on for every group.
void check_group(Converter& cv) {
  const Document& d = cv.doc;
  EXPECT_LE(d.baseline_row, d.last_row);
  EXPECT_LT(d.last_row, kGridRows);
  EXPECT_GE(d.row_length, 1);
  EXPECT_LE(d.row_length, kGridWidth);
  for (int r = 0; r < kGridRows; ++r) {
    EXPECT_EQ(0, d.char_grid[r][kGridWidth]);
  }
}

TEST(DocumentReaderRandomTest, RandomDocumentsKeepTheGridConsistent) {
  // Documents made of the bytes that matter to the reader, with short and
  // very long lines, under tables with sections, option cells and blocks.
  const std::string alphabet =
      std::string("\\\\+-=UFHNSpA,@[^G]/ 1290!*ab\n\n\n\r\t") +
      std::string("\0\xff\x15", 3);
  std::mt19937 rng(20261212);
  for (int round = 0; round < 300; ++round) {
    TestConverter t;
    t.directives(std::string(kFonts) +
                 "FR a b c\nHE d e f\nFN g h i 9\nSE j k\nCT CH 60 x\n"
                 "CE CH 255 y\nTA CH 7 z\nLL 255\n"
                 "BB\nB1 CH 5 a\nB2 CH 7 b\nBE\n");
    const int length = static_cast<int>(rng() % (round % 10 == 0 ? 5000 : 300));
    std::string doc;
    for (int i = 0; i < length; ++i) {
      doc += alphabet[rng() % alphabet.size()];
    }
    t.document(doc);
    t.cv().doc.write_group = check_group;
    convert_document(t.cv());
  }
}

}  // namespace
}  // namespace quorvel
