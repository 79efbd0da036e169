// FO, FT, CH, ON and the default kind tables.

#include <string>

#include "converter/directives/directive_fixture.h"
#include "converter/level.h"

namespace quorvel {
namespace {

using FontsTest = DirectiveTest;

// The exact texts the converter prints, with the doubled blank before the limit and the trailing
// newline, since printed_ is compared byte for byte.
const std::string kTooManyPatterns =
    "Too many font patterns. Maximal number is  50 \n";
const std::string kTooManyNames =
    "Too many font names. Maximal number is  100 \n";

// A fresh table has name_count 1 (see the next test), so three FO lines leave 4. Each name entry
// records its pattern in name_pattern. Pattern 1's pattern_name points at entry 2, ITALIC, the
// later of its two names, not at ROMAN in entry 1.
TEST_F(FontsTest, FontNamesMapToPatterns) {
  read("FO 1 ROMAN\nFO 1 ITALIC\nFO 2 ROMAN\n");
  EXPECT_EQ(printed_, "");
  EXPECT_EQ(t().name_count, 4);
  EXPECT_EQ(t().pattern_name[1], 2);  // the ITALIC entry
  EXPECT_STREQ(t().font_names[2].data(), "ITALIC");
  EXPECT_EQ(t().name_pattern[1], 1);
  EXPECT_EQ(t().name_pattern[2], 1);
  EXPECT_EQ(t().name_pattern[3], 2);
}

// Each of these lines is refused whole, so name_count keeps its fresh value 1. Patterns 50 and -1
// fall outside the patterns and get the too-many message. A missing name or a non-numeric pattern
// gets the generic one.
TEST_F(FontsTest, FontLinesThatStoreNothing) {
  struct Case {
    const char* text;
    std::string printed;
  };
  const Case cases[] = {
      {"FO 50 X\n", kTooManyPatterns},
      {"FO -1 X\n", kTooManyPatterns},
      {"FO 1\n", generic("FO 1\n")},
      {"FO X 1\n", generic("FO X 1\n")},
      // Longer than the eight characters a name entry holds.
      {"FO 1 ABCDEFGHI\n", generic("FO 1 ABCDEFGHI\n")},
  };
  for (const Case& c : cases) {
    reset();
    read(c.text);
    EXPECT_EQ(printed_, c.printed) << c.text;
    EXPECT_EQ(t().name_count, 1) << c.text;
  }
  // Exactly eight characters are stored, the boundary that ABCDEFGHI crosses.
  reset();
  read("FO 1 ABCDEFGH\n");
  EXPECT_STREQ(t().font_names[1].data(), "ABCDEFGH");
}

// The 99 names fill entries 1 to 99 and bring name_count to its limit of 100, so entry 99 holds
// N98. FO 2 LAST is then refused with the names message and pattern 2 keeps no name. FO 60 LAST
// prints the patterns message and then the names message, so both checks report on one line.
TEST_F(FontsTest, HundredthFontName) {
  std::string text;
  for (int i = 0; i < 99; ++i) text += "FO 1 N" + std::to_string(i) + "\n";
  text += "FO 2 LAST\nFO 60 LAST\n";
  read(text);
  EXPECT_EQ(printed_, kTooManyNames + kTooManyPatterns + kTooManyNames);
  EXPECT_EQ(t().name_count, 100);
  EXPECT_STREQ(t().font_names[99].data(), "N98");
  EXPECT_EQ(t().pattern_name[2], 0);
}

// In these cases t sets pattern bit 0x80, p sets 0x40 and f sets extra bit 0x01. An unknown word x
// sets nothing, and the word tp counts as t alone. With t p f the later level takes t and p, drops
// f and prints the generic message.
TEST_F(FontsTest, FontStringsAndFlags) {
  struct Case {
    const char* text;
    bool generic_message;
    std::uint16_t pattern_flags;
    std::uint16_t extra_flags;
  };
  // The earlier level reads one flag word ('t' or 'p') and nothing after it.
  const Case cases[] = {
      {"FT 2 \\it \\rm t f\n", false, 0x80, kEarlierLevel ? 0 : 0x01},
      {"FT 2 a b x\n", false, 0, 0},
      {"FT 2 a b t p f\n", !kEarlierLevel, kEarlierLevel ? 0x80 : 0xC0, 0},
      {"FT 2 a b tp\n", false, 0x80, 0},
      {"FT 2 a b p\n", false, 0x40, 0},
      {"FT 2 a b f p\n", false, kEarlierLevel ? 0 : 0x40,
       kEarlierLevel ? 0 : 0x01},
  };
  for (const Case& c : cases) {
    reset();
    read(c.text);
    EXPECT_EQ(printed_, c.generic_message ? generic(c.text) : "") << c.text;
    const FontPattern& fp = t().font_patterns[2];
    EXPECT_EQ(fp.pattern_flags, c.pattern_flags) << c.text;
    EXPECT_EQ(fp.extra_flags, c.extra_flags) << c.text;
    // Pool offsets start at 1, so a nonzero begin_string shows the strings were stored in every
    // case.
    EXPECT_NE(fp.begin_string, 0) << c.text;
  }
  // These are the strings of the last case read, FT 2 a b f p.
  EXPECT_EQ(str(t().font_patterns[2].begin_string), "a");
  EXPECT_EQ(str(t().font_patterns[2].end_string), "b");
}

// The second FT 4 line replaces both strings, but its p is ORed onto the earlier t: 0x80 | 0x40 =
// 0xC0. FT 4 x lacks its end string and FT 60 names no pattern, so both are refused without
// touching pattern 4.
TEST_F(FontsTest, SecondFontLineReplacesStringsAndAddsFlags) {
  read("FT 4 \\bf \\rm t\nFT 4 \\sl \\it p\nFT 4 x\nFT 60 a b\n");
  EXPECT_EQ(printed_, generic("FT 4 x\n") + generic("FT 60 a b\n"));
  EXPECT_EQ(str(t().font_patterns[4].begin_string), "\\sl");
  EXPECT_EQ(str(t().font_patterns[4].end_string), "\\it");
  EXPECT_EQ(t().font_patterns[4].pattern_flags, 0xC0);
}

// The third line gives no option, yet the N bit set by the second stays, while each translation
// replaces the one before.
TEST_F(FontsTest, TranslationsReplaceButBitsAccumulate) {
  read("CH 1 a \\alpha\nCH 1 a \\beta N\nCH 1 a \\gamma\n");
  EXPECT_EQ(printed_, "");
  const FontPattern& fp = t().font_patterns[1];
  EXPECT_EQ(str((*fp.translations)['a']), "\\gamma");
  EXPECT_EQ((*fp.char_class_bits)['a'], kClassN);
}

// In the pool each string is NUL-ended: the translation, then the B pair, then the P pair,
// although P comes first on the line. The bits 0x60 are B's 0x40 and P's 0x20.
TEST_F(FontsTest, AccentPairsFollowTheTranslationBBeforeP) {
  read("CH 3 + + P p q B r s\n");
  const std::uint16_t tr = (*t().font_patterns[3].translations)['+'];
  const char* pool = reinterpret_cast<const char*>(t().string_pool.data());
  EXPECT_EQ(std::string(pool + tr, 10), std::string("+\0r\0s\0p\0q\0", 10));
  EXPECT_EQ((*t().font_patterns[3].char_class_bits)['+'], 0x60);
  EXPECT_EQ(t().accent_pairs_defined, 1);
}

// C takes a number, or a word such as ( or L that gives a kind. A bare or unknown C word is
// refused and makes no kind table. An unknown option Q is reported, yet the b after it still sets
// 0x01. The letters b a c M m N together give 0x9F.
TEST_F(FontsTest, OptionWords) {
  struct Case {
    const char* text;
    int messages;        // generic messages for the line
    std::uint8_t bits;   // class bits of 'x' (table absent: 0)
    int kind;            // kind of 'x', -1: no kind table
    const char* pooled;  // the translation and the pairs, '|' between
  };
  const Case cases[] = {
      {"CH 3 x \\left( C ( B x y\n", 0, 0x40, 10, "\\left(|x|y"},
      {"CH 3 x x C 25\n", 0, 0, 25, "x"},
      {"CH 3 x x C\n", 1, 0, -1, "x"},
      {"CH 3 x x C ~\n", 1, 0, -1, "x"},
      {"CH 3 x x b a c M m N\n", 0, 0x9F, -1, "x"},
      {"CH 3 x x Q b\n", 1, 0x01, -1, "x"},
      // A single word after B is the next option word, not a string.
      {"CH 3 x x B N\n", 1, 0xC0, -1, "x"},
      {"CH 3 x x P\n", 1, 0x20, -1, "x"},
      // The last pair of a repeated option counts.
      {"CH 3 x x B 1 2 B 3 4\n", 0, 0x40, -1, "x|3|4"},
      {"CH 3 x x C p\n", kEarlierLevel ? 1 : 0, 0, kEarlierLevel ? -1 : 11,
       "x"},
      {"CH 3 x x C L C n\n", 0, 0, 6, "x"},
  };
  for (const Case& c : cases) {
    reset();
    read(c.text);
    std::string want;
    for (int i = 0; i < c.messages; ++i) want += generic(c.text);
    EXPECT_EQ(printed_, want) << c.text;
    const FontPattern& fp = t().font_patterns[3];
    EXPECT_EQ(fp.char_class_bits ? (*fp.char_class_bits)['x'] : 0, c.bits)
        << c.text;
    EXPECT_EQ(fp.char_kinds ? (*fp.char_kinds)['x'] : -1, c.kind) << c.text;
    std::string pooled;
    // The translation and every pair after it are collected up to pool_next, with each NUL shown
    // as '|', so the expected text ends with one.
    for (int i = (*fp.translations)['x']; i < t().pool_next; ++i) {
      const char b = static_cast<char>(t().string_pool[i]);
      pooled += b == '\0' ? '|' : b;
    }
    EXPECT_EQ(pooled, std::string(c.pooled) + "|") << c.text;
  }
}

TEST_F(FontsTest, CharacterLinesThatAreRefused) {
  for (const char* text :
       {"CH 3 x\n", "CH x x x\n", "CH 50 x x\n", "CH -1 x x\n", "CH\n"}) {
    reset();
    read(text);
    EXPECT_EQ(printed_, generic(text)) << text;
    // pool_next left at 1 shows that a refused line stores no string.
    EXPECT_EQ(t().pool_next, 1) << text;
  }
}

// The character word is taken as its byte, so a digit or a byte above 127 is a character, not a
// number.
TEST_F(FontsTest, CharacterMayBeAnyByte) {
  read("CH 3 7 seven\nCH 3 \xE1 \\beta\n");
  EXPECT_EQ(str((*t().font_patterns[3].translations)['7']), "seven");
  EXPECT_EQ(str((*t().font_patterns[3].translations)[0xE1]), "\\beta");
}

TEST_F(FontsTest, DefaultKinds) {
  // Pattern 1 gets its table before its t flag, pattern 2 after it.
  read("CH 1 x x C 25\nFT 1 a b t\nFT 2 a b t\nCH 2 x x C 25\n");
  // This table was made before the t flag, so every byte except x has kind 3.
  const ByteTable& plain = *t().font_patterns[1].char_kinds;
  for (int c = 0; c < 256; ++c) {
    if (c != 'x') {
      ASSERT_EQ(plain[c], 3) << c;
    }
  }
  const ByteTable& text = *t().font_patterns[2].char_kinds;
  struct Expect {
    int c;
    int kind;
  };
  // Letters get kind 0 and punctuation its own kinds; other bytes get 2. At the later level bytes
  // 130, 154, 160 and 165 also get 0, while their neighbours 129, 155 and 166 stay 2.
  const Expect expects[] = {{'A', 0},
                            {'Z', 0},
                            {'a', 0},
                            {'z', 0},
                            {',', 1},
                            {';', 1},
                            {':', 1},
                            {'+', 3},
                            {'<', 3},
                            {'=', 3},
                            {'>', 3},
                            {'.', 4},
                            {')', 5},
                            {'\'', 8},
                            {'-', 9},
                            {'(', 10},
                            {'0', 2},
                            {'!', 2},
                            {'[', 2},
                            {129, 2},
                            {130, kEarlierLevel ? 2 : 0},
                            {154, kEarlierLevel ? 2 : 0},
                            {155, 2},
                            {160, kEarlierLevel ? 2 : 0},
                            {165, kEarlierLevel ? 2 : 0},
                            {166, 2},
                            {0, 2},
                            {255, 2}};
  for (const Expect& e : expects) EXPECT_EQ(text[e.c], e.kind) << e.c;
}

TEST_F(FontsTest, OnStrings) {
  // A begin string and an end string turn on_enabled to 1. A single word is refused below and
  // leaves it at 0.
  read("ON \\hbox{ }\n");
  EXPECT_EQ(t().on_enabled, 1);
  EXPECT_EQ(str(t().on_begin), "\\hbox{");
  EXPECT_EQ(str(t().on_end), "}");
  reset();
  read("ON x\n");
  EXPECT_EQ(printed_, generic("ON x\n"));
  EXPECT_EQ(t().on_enabled, 0);
}

}  // namespace
}  // namespace quorvel
