// The directive file's lines, keywords, marks, string pool and aliases.

#include <string>
#include <vector>

#include "converter/directives/directive_fixture.h"
#include "converter/level.h"

namespace quorvel {
namespace {

using ReaderTest = DirectiveTest;

// Each line is read alone on a fresh fixture and every case returns 1. printed_ shows which lines
// are echoed through generic: a blank line, a lower-case or unknown keyword, B1 and B2 lines
// outside a BB block, and a last line without newline. A comment line and a stray BE print
// nothing, and the BW case depends on kEarlierLevel.
TEST_F(ReaderTest, LinesThatAreNotDirectives) {
  struct Case {
    const char* text;
    std::string printed;
  };
  const Case cases[] = {
      {"; a comment\n", ""},
      {"\n", generic("\n")},
      {"fo 1 ROMAN\n", generic("fo 1 ROMAN\n")},
      {"XX 1\n", generic("XX 1\n")},
      {"B1 CH 3 x\n", generic("B1 CH 3 x\n")},
      {"B2 *\n", generic("B2 *\n")},
      {"BE\n", ""},
      {"F", generic("F")},
      {"BW\n", kEarlierLevel ? generic("BW\n") : ""},
  };
  for (const Case& c : cases) {
    // reset clears the tables and printed_, so a case cannot see what the case before it stored.
    reset();
    EXPECT_EQ(read(c.text), 1) << c.text;
    EXPECT_EQ(printed_, c.printed) << c.text;
  }
}

// Blank lines are echoed like unknown lines but comment lines are not, so two generic("\n") are
// expected; the tables keep their starting values.
TEST_F(ReaderTest, OnlyCommentsAndBlankLinesKeepTheDefaults) {
  read("; one\n\n;two\n\n");
  EXPECT_EQ(printed_, generic("\n") + generic("\n"));
  EXPECT_EQ(t().pool_next, 1);
  EXPECT_EQ(t().ordinary_font, 1);
  EXPECT_EQ(t().math_font, 3);
  EXPECT_EQ(t().line_limit, 255);
  EXPECT_EQ(t().name_count, 1);
  EXPECT_STREQ(t().font_names[0].data(), "UNKNOWN");
}

// "FO1" is taken as FO with argument 1, and each FO n maps name pattern n to pattern n.
TEST_F(ReaderTest, KeywordNeedsNoBlankAfterIt) {
  read("FO1 ROMAN\nFO 2 ITALIC\n");
  EXPECT_EQ(printed_, "");
  EXPECT_STREQ(t().font_names[1].data(), "ROMAN");
  EXPECT_EQ(t().name_pattern[1], 1);
  EXPECT_EQ(t().name_pattern[2], 2);
}

TEST_F(ReaderTest, LongLineIsReadIn79CharacterPieces) {
  // 100 characters: a VE line of 79, then a VE line of the other 21.
  const std::string first = "VE" + std::string(77, 'x');
  const std::string second = "VE" + std::string(19, 'y') + "\n";
  ASSERT_EQ(first.size() + second.size(), 101u);
  read(first + second);
  // VE prints the text after its keyword and then a newline, so the cut 79-character piece ends
  // with one "\n", while the second piece keeps its own newline and ends with two.
  EXPECT_EQ(printed_,
            std::string(77, 'x') + "\n" + std::string(19, 'y') + "\n\n");
}

// The 79-character piece stops just before the newline, and that newline is then read as a line of
// its own and echoed like a blank line.
TEST_F(ReaderTest, LineOf79CharactersLeavesItsNewlineAsAnEmptyLine) {
  read("VE" + std::string(77, 'x') + "\n");
  EXPECT_EQ(printed_, std::string(77, 'x') + "\n" + generic("\n"));
}

TEST_F(ReaderTest, LastLineWithoutNewlineIsHandledOnce) {
  read("VE a\nVE b");
  EXPECT_EQ(printed_, " a\n\n b\n");
  // This second read is on the same fixture, yet printed_ holds only "fo", so read does not keep
  // the earlier output.
  read("fo");
  EXPECT_EQ(printed_, generic("fo"));
}

// The CRLF twin puts a '\r' before every '\n'. Its printed text and string pool must match the LF
// file byte for byte, so no '\r' reaches a stored string, as the translation "\\alpha" and the
// remainder "e" of the name "be" confirm.
TEST_F(ReaderTest, CrLfFileReadsAsItsLfTwin) {
  const std::string lf =
      "FO 1 ROMAN\nCH 1 a \\alpha N\nVE x\nbad\nNM at\nNM be\nEN\nRN 4 2\n"
      "BB\nB1 CH 3 x\nB2 SP\nBE\n";
  std::string crlf;
  for (char c : lf) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  read(lf);
  const std::string lf_printed = printed_;
  const std::vector<std::uint8_t> lf_pool(t().string_pool.begin(),
                                          t().string_pool.end());
  reset();
  read(crlf);
  EXPECT_EQ(printed_, lf_printed);
  EXPECT_EQ(
      std::vector<std::uint8_t>(t().string_pool.begin(), t().string_pool.end()),
      lf_pool);
  EXPECT_EQ(str((*t().font_patterns[1].translations)['a']), "\\alpha");
  EXPECT_EQ((*t().font_patterns[4].name_list)['b']->rest, "e");
}

// A mark changes only strings read after it: pattern 1 keeps its '~', while pattern 2 reads '~' as
// a blank. After EM '!', a lone "!" stores an empty string and "ab!cd" stops at the '!'. TC and RC
// turn '|' and '#' into a tab and a newline.
TEST_F(ReaderTest, MarksApplyToLaterStrings) {
  read(
      "FT 1 \\hbox~to x\n"
      "SP ~\n"
      "FT 2 \\hbox~to x\n"
      "EM !\n"
      "FT 3 ! ab!cd\n"
      "TC |\n"
      "RC #\n"
      "FT 4 a|b c#d\n");
  EXPECT_EQ(printed_, "");
  EXPECT_EQ(str(t().font_patterns[1].begin_string), "\\hbox~to");
  EXPECT_EQ(str(t().font_patterns[2].begin_string), "\\hbox to");
  EXPECT_EQ(str(t().font_patterns[3].begin_string), "");
  // Pool index 0 means no string, so the empty begin string still gets a nonzero index.
  EXPECT_NE(t().font_patterns[3].begin_string, 0);
  EXPECT_EQ(str(t().font_patterns[3].end_string), "ab");
  EXPECT_EQ(str(t().font_patterns[4].begin_string), "a\tb");
  EXPECT_EQ(str(t().font_patterns[4].end_string), "c\nd");
}

// A mark keyword with no field, including "EM " with only a blank after it, is echoed as not
// understood and leaves its mark at the default.
TEST_F(ReaderTest, MarkWithoutFieldKeepsTheMark) {
  read("SP\nEM \nTC\nRC\n");
  EXPECT_EQ(printed_, generic("SP\n") + generic("EM \n") + generic("TC\n") +
                          generic("RC\n"));
  EXPECT_EQ(t().space_mark, 0xFE);
  EXPECT_EQ(t().end_mark, 3);
  EXPECT_EQ(t().tab_mark, 0);
  EXPECT_EQ(t().newline_mark, 0);
}

TEST_F(ReaderTest, DefaultSpaceAndEndMarks) {
  // The literal is split after each hex escape so that "\xFE" and "\x03" do not swallow the
  // following letters as more hex digits.
  read(
      "FT 1 a\xFE"
      "b c\x03"
      "d\n");
  EXPECT_EQ(str(t().font_patterns[1].begin_string), "a b");
  EXPECT_EQ(str(t().font_patterns[1].end_string), "c");
}

// pool_add needs the string's length plus one terminator byte below the limit. It returns the
// index where the string was stored, or 0 when there is no room.
TEST_F(ReaderTest, PoolAddStoresUpToTheLimitAndNeverPastIt) {
  Tables& tb = t();
  tb.pool_next = kPoolSize - 4;
  // "abc" takes the four bytes from kPoolSize - 4, which moves pool_next exactly to kPoolSize, so
  // the empty string's one byte no longer fits.
  EXPECT_EQ(pool_add(tb, "abc"), kPoolSize - 4);
  EXPECT_EQ(tb.pool_next, kPoolSize);
  EXPECT_EQ(pool_add(tb, ""), 0);
  // Three bytes free: "abc" fits but its terminator does not.
  tb.pool_next = kPoolSize - 3;
  EXPECT_EQ(pool_add(tb, "abc"), 0);
  // Index nodes below the top count as used.
  tb.pool_next = 100;
  // With the limit at 103, "ab" uses bytes 100 to 102, after which even an empty string has no
  // room.
  tb.pool_limit = 103;
  EXPECT_EQ(pool_add(tb, "ab"), 100);
  EXPECT_EQ(pool_add(tb, ""), 0);
}

TEST_F(ReaderTest, FullPoolEndsTheReadingWithZero) {
  // Each line stores 71 bytes: 451 lines fill 32021 bytes.
  std::string text;
  for (int i = 0; i < 451; ++i) text += "CH 1 a " + std::string(70, 'w') + "\n";
  text += "VE never reached\n";
  // Once a string cannot be stored, read returns 0 and the later VE line is not echoed.
  EXPECT_EQ(read(text), 0);
  EXPECT_EQ(printed_, "");
  EXPECT_LE(t().pool_next, kPoolSize);
}

TEST_F(ReaderTest, SplitWords) {
  using V = std::vector<std::string>;
  // Words are split at blanks and tabs and the walk stops at the newline, so " d" is not read.
  EXPECT_EQ(split_words(" a\tbb  c\n d"), (V{"a", "bb", "c"}));
  EXPECT_EQ(split_words(""), V{});
  std::string many;
  for (int i = 0; i < 45; ++i) many += " w";
  // At most 40 words are kept, so 45 words give 40.
  EXPECT_EQ(split_words(many.c_str()).size(), 40u);
  // Position 80 ends the walk; a word that starts before it is read whole.
  const std::string far = std::string(78, ' ') + "ab " + "cd";
  // "ab" starts at position 78; the blank after it is at 80, so "cd" is never reached.
  EXPECT_EQ(split_words(far.c_str()), (V{"ab"}));
}

// Aliases are resolved after all lines are read: AS 5 3 comes before CH 3 fills pattern 3, yet
// pattern 5 ends up holding the same table pointers.
TEST_F(ReaderTest, AliasesShareTablesAtTheEnd) {
  read(
      "AS 5 3\n"
      "AS 6 5\n"
      "AS 7 2\n"
      "CH 3 x \\xi C +\n"
      "CH 7 y why\n"
      "CH 2 k kay\n");
  EXPECT_EQ(printed_, "");
  const auto& fp = t().font_patterns;
  EXPECT_EQ(fp[5].translations, fp[3].translations);
  EXPECT_EQ(fp[5].char_kinds, fp[3].char_kinds);
  // Pattern 6 sees pattern 5 as it stands when 6 is resolved: already
  // pattern 3's tables.
  EXPECT_EQ(fp[6].translations, fp[3].translations);
  // A target without a kind table leaves the alias' own kinds alone, but
  // its translations are taken whatever they are.
  EXPECT_EQ(fp[7].translations, fp[2].translations);
  EXPECT_EQ(fp[7].char_kinds, nullptr);
}

TEST_F(ReaderTest, AliasToPatternWithoutTranslationsClearsThem) {
  read("CH 4 a alpha\nAS 4 9\n");
  // Pattern 9 has no translations, so the alias replaces pattern 4's table with nullptr even
  // though CH 4 had filled it.
  EXPECT_EQ(t().font_patterns[4].translations, nullptr);
}

TEST_F(ReaderTest, GarbageNeverBreaksTheReader) {
  std::string text;
  unsigned seed = 12345;
  // A linear congruential step makes 20000 reproducible bytes. The whole text must still read to 1
  // and leave pool_next within pool_limit.
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1103515245u + 12345u;
    text += static_cast<char>((seed >> 16) & 0xFF);
  }
  // Keywords with garbage after them reach every handler.
  const char* keywords[] = {"FO", "CH", "FT", "ON", "BB", "NM", "MW", "EN",
                            "EM", "RC", "TC", "RT", "TA", "SE", "TX", "HE",
                            "CT", "FR", "FN", "MU", "MB", "MP", "CE", "ES",
                            "LL", "MC", "SP", "MA", "OR", "AS", "TI", "RN",
                            "NW", "BW", "VE", "B1", "B2", "BE"};
  std::string mixed;
  // Each 40-byte slice gets a keyword in front and a newline after it, with the keywords taken in
  // turn, so every handler sees random arguments.
  for (size_t i = 0; i + 40 < text.size(); i += 40) {
    mixed += keywords[(i / 40) % (sizeof keywords / sizeof *keywords)];
    mixed += text.substr(i, 40);
    mixed += '\n';
  }
  static const char kNuls[] = "CH 1 \0 x\nNM \x80\xFF\nBB\nB1 CH 3 \0\n";
  // sizeof - 1 keeps the embedded NUL bytes, which building the string from a bare const char*
  // would stop at.
  mixed += std::string(kNuls, sizeof kNuls - 1);
  EXPECT_EQ(read(text + mixed), 1);
  EXPECT_LE(t().pool_next, t().pool_limit);
}

}  // namespace
}  // namespace quorvel
