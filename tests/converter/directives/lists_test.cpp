// Word lists (NM, MW, EN, NW, RN), the ties list, options and strings.

#include <string>

#include "converter/directives/directive_fixture.h"
#include "converter/level.h"

namespace quorvel {
namespace {

const char kOrder[] = "Non-alphabetical order of NM list";

class ListsTest : public DirectiveTest {
 protected:
  // The groups of a word list as "a0:t b0:ey i1:nst" (letter, flag, string).
  static std::string list_text(const std::shared_ptr<WordList>& list) {
    // "none" stands for a list that was never made, so it differs from a list with no groups,
    // which gives the empty string.
    if (!list) return "none";
    std::string s;
    for (int c = 0; c < 256; ++c) {
      const auto& group = (*list)[c];
      if (!group) continue;
      if (!s.empty()) s += " ";
      // Groups are keyed by first byte; byte 0 is shown as '@' so that it stays visible.
      s += c == 0 ? '@' : static_cast<char>(c);
      s += std::to_string(group->flag) + ":" + group->rest;
    }
    return s;
  }
};

// Each group keeps the letters after the first of each of its words, in order: be and by give ey.
// The one-letter word i sets the i group's flag to 1 and adds nothing. RN stores its number ORed
// with 0xC0, so 2 gives 0xC2 and 63 (in the next test) gives 0xFF.
TEST_F(ListsTest, NameListGroupsByFirstLetter) {
  read("NM at\nNM be\nNM by\nNM i\nNM in\nNM is\nNM it\nEN\nRN 4 2\n");
  EXPECT_EQ(printed_, "");
  const FontPattern& fp = t().font_patterns[4];
  EXPECT_EQ(list_text(fp.name_list), "a0:t b0:ey i1:nst");
  EXPECT_EQ(fp.pattern_flags, 0xC2);
  ASSERT_NE(fp.char_kinds, nullptr);
  // The kind table is made after the t flag was set.
  EXPECT_EQ(kind_of_byte((*fp.char_kinds)['a']), Kind::kLetter);
}

// A group reaches the list only when it is closed, by a word of another first letter or by EN, so
// the still-open b group never appears under pattern 4.
TEST_F(ListsTest, WithoutEnTheLastGroupIsLost) {
  read("NM at\nNM be\nRN 4 2\n");
  EXPECT_EQ(list_text(t().font_patterns[4].name_list), "a0:t");
  // A list attached before any group was closed is no list at all.
  reset();
  read("NM at\nRN 4 63\nEN\n");
  EXPECT_EQ(t().font_patterns[4].name_list, nullptr);
  EXPECT_EQ(t().font_patterns[4].pattern_flags, 0xFF);
}

// An out-of-order word is reported yet still taken. Its letters after the first land in a group,
// as the lists show: at after be ends in the b group as b0:et.
TEST_F(ListsTest, OutOfOrderWordsAreReportedAndTaken) {
  struct Case {
    const char* text;
    const char* bad_line;
    const char* list;
  };
  const Case cases[] = {
      {"NM be\nNM at\nEN\n", "NM at\n", "b0:et"},
      {"NM ab\nNM aa\nEN\n", "NM aa\n", "a0:ba"},
      // After EN a further word of the same first letter is out of order.
      {"NM ab\nEN\nNM ac\nEN\n", "NM ac\n", "a0:bc"},
  };
  for (const Case& c : cases) {
    reset();
    read(c.text);
    EXPECT_EQ(printed_, reason(kOrder, c.bad_line)) << c.text;
    // No RN attached these lists, so they are read from the list being built.
    EXPECT_EQ(list_text(t().word_state.current_list), c.list) << c.text;
  }
}

// NW starts a new list. The one RN 5 attached stays with pattern 5, and RN 6 gets only the new
// one.
TEST_F(ListsTest, NewListKeepsTheAttachedOne) {
  read("NM ab\nEN\nRN 5 0\nNW\nNM cd\nEN\nRN 6 0\n");
  EXPECT_EQ(printed_, "");
  EXPECT_EQ(list_text(t().font_patterns[5].name_list), "a0:b");
  EXPECT_EQ(list_text(t().font_patterns[6].name_list), "c0:d");
}

TEST_F(ListsTest, AttachedListSeesGroupsClosedLater) {
  read("NM ab\nNM cd\nRN 5 0\nNM ef\nEN\n");
  EXPECT_EQ(list_text(t().font_patterns[5].name_list), "a0:b c0:d e0:f");
}

// For these three-letter words the bucket is (5 * first + second + third) mod 256. For sin that is
// 5*115 + 105 + 110 = 790, bucket 22; for cos it is 721, bucket 209. Shorter words become
// short_word_list groups, and x alone sets the x flag.
TEST_F(ListsTest, MathWords) {
  read("MW sin\nMW cos\nMW ab\nMW x\nMW xy\nEN\n");
  EXPECT_EQ(printed_, "");
  EXPECT_EQ(t().long_word_buckets[22], std::vector<std::string>{"sin"});
  EXPECT_EQ(t().long_word_buckets[209], std::vector<std::string>{"cos"});
  EXPECT_EQ(list_text(t().short_word_list), "a0:b x1:y");
  // Bytes above 127 count unsigned: (5*200 + 201 + 202) mod 256 = 123.
  read("MW \xC8\xC9\xCA\n");
  EXPECT_EQ(t().long_word_buckets[123].front(), "\xC8\xC9\xCA");
}

TEST_F(ListsTest, ShortWordListIsDiscardedWhenMathWordsStartAgain) {
  struct Case {
    const char* text;
    const char* short_list;
    const char* name_list;
  };
  const Case cases[] = {
      // The NM word closes the open MW group, into the NM list.
      {"MW ab\nNM cd\nMW ef\nEN\n", "e0:f", "a0:b"},
      // 'a' was closed into the short list, which MW ef discards; the open
      // 'c' group is dropped.
      {"MW ab\nMW cd\nNM cd\nMW ef\nEN\n", "e0:f", "none"},
  };
  for (const Case& c : cases) {
    reset();
    read(c.text);
    EXPECT_EQ(printed_, "") << c.text;
    EXPECT_EQ(list_text(t().short_word_list), c.short_list) << c.text;
    EXPECT_EQ(list_text(t().word_state.current_list), c.name_list) << c.text;
  }
}

// Each word brings 70 letters to the a group. Only one generic message appears, and the stored
// string is cut to exactly kGroupStringMax.
TEST_F(ListsTest, LongGroupStringIsCut) {
  std::string text;
  for (int i = 0; i < 4; ++i) text += "NM a" + std::string(70, 'b') + "\n";
  text += "EN\n";
  read(text);
  EXPECT_EQ(printed_, generic("NM a" + std::string(70, 'b') + "\n"));
  EXPECT_EQ((*t().word_state.current_list)['a']->rest.size(),
            static_cast<size_t>(kGroupStringMax));
}

TEST_F(ListsTest, TiesList) {
  // Each tie is stored as its number byte followed by its character. A second TI line is refused
  // with its own message and adds nothing.
  read("TI 3 a 3 b\nTI 4 c\n");
  EXPECT_EQ(printed_, "*** ERROR *** Second occurence of ties list\n TI 4 c\n");
  EXPECT_EQ(t().ties_count, 2);
  const auto* p = &t().string_pool[t().ties_start];
  EXPECT_EQ(std::string(p, p + 4), std::string("\x03"
                                               "a"
                                               "\x03"
                                               "b"));

  reset();
  // A number with no character after it is refused, but the tie read before it is kept, so
  // ties_count is 1.
  read("TI 3 a 4\n");
  EXPECT_EQ(printed_, generic("TI 3 a 4\n"));
  EXPECT_EQ(t().ties_count, 1);

  // A bare TI and a TI whose number fails do not count as the ties list, so TI 5 e is still taken
  // without the second-occurrence message.
  reset();
  read("TI\nTI x 3\nTI 5 e\n");
  EXPECT_EQ(printed_, generic("TI x 3\n"));
  EXPECT_EQ(t().ties_count, 1);
  EXPECT_EQ(t().string_pool[t().ties_start], 5);
}

TEST_F(ListsTest, TiesNeedRoomInThePool) {
  // Two bytes left below pool_limit are not enough for the tie 3 a, and read_directives returns 0.
  t().pool_next = t().pool_limit - 2;
  EXPECT_EQ(read("TI 3 a\n"), 0);
}

// LL stores its number plus 5, so 80 becomes 85. MC takes the negative -2 as it stands.
TEST_F(ListsTest, NumberOptions) {
  read("OR 7\nMA 8\nMC -2\nLL 80\nES |\n");
  EXPECT_EQ(printed_, "");
  EXPECT_EQ(t().ordinary_font, 7);
  EXPECT_EQ(t().math_font, 8);
  EXPECT_EQ(t().max_block_count, -2);
  EXPECT_EQ(t().line_limit, 85);
  EXPECT_EQ(t().es_character, '|');
}

TEST_F(ListsTest, OptionLinesThatChangeNothing) {
  const std::string ll_message =
      " N Too big length of line. Maximal length is  255";
  struct Case {
    const char* text;
    std::string printed;
  };
  const Case cases[] = {
      {"LL 256\n", generic("LL 256\n") + ll_message},
      {"LL -1\n", generic("LL -1\n") + ll_message},
      {"LL\n", generic("LL\n")},
      {"OR x\n", generic("OR x\n")},
      {"OR 50\n", generic("OR 50\n")},
      {"MA -1\n", generic("MA -1\n")},
      {"MC\n", generic("MC\n")},
      {"ES\n", generic("ES\n")},
      {"TA XX 7 x\n", generic("TA XX 7 x\n")},
      {"TA CH 7\n", generic("TA CH 7\n")},
      {"TA CH 50 x\n", generic("TA CH 50 x\n")},
      {"RT CH 99 x\n", generic("RT CH 99 x\n")},
      {"CT CH 50 x\n", generic("CT CH 50 x\n")},
      {"CE CH -1 x\n", generic("CE CH -1 x\n")},
      {"CT CHX 7 x\n", generic("CT CHX 7 x\n")},
      {"CE C 7 x\n", generic("CE C 7 x\n")},
      {"AS 3\n", generic("AS 3\n")},
      {"AS 3 50\n", generic("AS 3 50\n")},
      {"AS 50 3\n", generic("AS 50 3\n")},
      {"RN 4\n", generic("RN 4\n")},
      {"RN 50 1\n", generic("RN 50 1\n")},
      {"SE a\n", generic("SE a\n")},
      {"FN a b c\n", generic("FN a b c\n")},
      {"FN a b c 77\n", generic("FN a b c 77\n")},
      {"MU a b\n", generic("MU a b\n")},
      {"NM\n", generic("NM\n")},
      {"MW\n", generic("MW\n")},
  };
  for (const Case& c : cases) {
    reset();
    read(c.text);
    EXPECT_EQ(printed_, c.printed) << c.text;
    // A default-constructed Tables supplies the untouched values. The TA and RT cells start with
    // characters 9 and 10, and pool_next 1 shows that nothing was pooled.
    const Tables fresh;
    EXPECT_EQ(t().line_limit, fresh.line_limit) << c.text;
    EXPECT_EQ(t().ordinary_font, fresh.ordinary_font) << c.text;
    EXPECT_EQ(t().math_font, fresh.math_font) << c.text;
    EXPECT_EQ(t().ta_cell.ch, 9) << c.text;
    EXPECT_EQ(t().rt_cell.ch, 10) << c.text;
    EXPECT_EQ(t().ce_cell.given + t().ct_cell.given, 0) << c.text;
    // Indices 3 and 49 cover both AS cases, whichever of their numbers would have been the alias
    // slot.
    EXPECT_EQ(t().pattern_alias[3] + t().pattern_alias[50 - 1], 0) << c.text;
    EXPECT_EQ(t().font_patterns[4].pattern_flags, 0) << c.text;
    EXPECT_EQ(t().pool_next, 1) << c.text;
  }
}

TEST_F(ListsTest, Cells) {
  // CHAR is accepted like CH. Only the CT and CE cells record given as 1; TA and RT leave it 0.
  read("TA CH 7 x\nRT CHAR 8 y\nCT CH 9 z\nCE CH 10 w\n");
  EXPECT_EQ(printed_, "");
  const OptionCell* cells[] = {&t().ta_cell, &t().rt_cell, &t().ct_cell,
                               &t().ce_cell};
  const char want[][8] = {"x 7 0", "y 8 0", "z 9 1", "w 10 1"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(std::string(1, static_cast<char>(cells[i]->ch)) + " " +
                  std::to_string(cells[i]->font) + " " +
                  std::to_string(cells[i]->given),
              want[i]);
  }
}

TEST_F(ListsTest, StringGroups) {
  // A second SE replaces the first one's strings. The two-string groups print an empty third
  // string, TX leaves given at 0 unlike the rest, and FN's trailing number goes to f_cell_font.
  read(
      "SE s1 s2\nTX t1 t2\nHE h1 h2 h3\nFR f1 f2 f3\nFN n1 n2 n3 6\n"
      "MU u1 u2 u3\nMB b1 b2 b3\nMP p1 p2 p3\nSE s3 s4\n");
  EXPECT_EQ(printed_, "");
  struct Group {
    const StringGroup* group;
    const char* text;
  };
  const Group groups[] = {{&t().se, "1 s3 s4 "},   {&t().tx, "0 t1 t2 "},
                          {&t().he, "1 h1 h2 h3"}, {&t().fr, "1 f1 f2 f3"},
                          {&t().fn, "1 n1 n2 n3"}, {&t().mu, "1 u1 u2 u3"},
                          {&t().mb, "1 b1 b2 b3"}, {&t().mp, "1 p1 p2 p3"}};
  for (const Group& g : groups) {
    EXPECT_EQ(std::to_string(g.group->given) + " " + str(g.group->strings[0]) +
                  " " + str(g.group->strings[1]) + " " +
                  str(g.group->strings[2]),
              g.text);
  }
  EXPECT_EQ(t().f_cell_font, 6);
}

TEST_F(ListsTest, VersionLineAndBw) {
  // VE prints the rest of its line followed by a blank line, even with no space after VE. BW is
  // taken only at the later level.
  read("VE test 2\nVEx\nBW\n");
  EXPECT_EQ(printed_, std::string(" test 2\n\nx\n\n") +
                          (kEarlierLevel ? generic("BW\n") : ""));
  EXPECT_EQ(t().bw_flag, kEarlierLevel ? 0 : 1);
}

}  // namespace
}  // namespace quorvel
