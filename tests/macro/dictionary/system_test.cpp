// The fourteen built-in directives and their loading into the tree.

#include "macro/dictionary/system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dict_support.h"

namespace vq::testing {
namespace {

// Reads a counted string, where the first byte is the length and the bytes follow it, so
// {3,'a','b','c'} gives "abc".
std::string Counted(const uint8_t* s) {
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// "keyword code|opener|delimiter|closer|parameter words" of a definition.
std::string Describe(const Definition* d) {
  // Builds the description: the keyword, then the directive code from the flags' code bits, then
  // def_string 1 to 3 joined by '|', then the parameter keywords joined by commas, with
  // "(default)" after each parameter that has a default value.
  std::string out = Counted(def_string(d, kKeyword)) + " " +
                    std::to_string(d->flags & kCodeMask);
  for (int i = 1; i < 4; ++i) out += "|" + Counted(def_string(d, i));
  out += "|";
  for (int p = 0; p < d->nparams; ++p) {
    out += (p > 0 ? "," : "") + Counted(d->params[p].keyword);
    if (d->params[p].defval != nullptr) out += "(default)";
  }
  // A definition with no parameters must also have no table; if it has one, "table!" is added and
  // the comparison with want fails.
  if (d->nparams == 0 && d->params != nullptr) out += "table!";
  return out;
}

TEST(SystemDefinitions, AllFourteenAreFoundWithTheirStrings) {
  DictTest t;
  ASSERT_TRUE(LOADSYSTEM(t.vq()));
  const char* want[] = {
      ".MCDEF. 1||.MCEQU.|.MCEND.|CALL=,EXT=,BEG=,DLM=,END=",
      ".MCDEFS. 2||.MCEQU.|.MCEND.|CALL=,EXT=,BEG=,DLM=,END=",
      ".MCBRK. 14||||",
      ".MCCLR. 13||||",
      ".MCNOTE. 5|||.MCEND.|",
      ".MCOFF. 6|||.MCEND.|",
      ".MCON. 7|||.MCEND.|",
      ".MCUND. 8|||.MCEND.|",
      ".MCALT. 9||.MCEQU.|.MCEND.|OLD=,NEW=",
      ".MCSET. 10|||.MCEND.|",
      ".MCMARK. 11|||.MCEND.|",
      ".MCCHK. 12|||.MCEND.|",
      ".MCLIT. 3||.MCEQU.|.MCEND.|BEG=,NEWBEG=,END=,NEWEND=,PRIO=",
      ".MCCOM. 4||.MCEQU.|.MCEND.|BEG=,NEWBEG=,END=,NEWEND=,PRIO=",
  };
  // Each entry of dict.sys must be found by its own keyword as that very object and must match
  // want at the same index, so want has to follow the order of dict.sys.
  for (int i = 0; i < kSystemCount; ++i) {
    const std::string key = Counted(t.vq().dict.sys[i].strings);
    Definition* found = lookup_match(
        t.vq(), reinterpret_cast<const uint8_t*>(key.data()), key.size());
    ASSERT_EQ(found, &t.vq().dict.sys[i]) << key;
    EXPECT_EQ(Describe(found), want[i]);
    EXPECT_EQ(found->active, 1);
    EXPECT_EQ(found->flags & ~kCodeMask, kSystemFlag);
    EXPECT_EQ(system_by_code(t.vq().dict, found->flags & kCodeMask), found);
  }
  // The one-parameter directives are filled by position only.
  EXPECT_EQ(t.vq().dict.sys[4].nparams, 1);
  // The single parameter of sys[4] has an empty keyword.
  EXPECT_EQ(t.vq().dict.sys[4].params[0].keyword[0], 0);
  EXPECT_EQ(t.vq().dict.MAXCALLLTH, 8);
  EXPECT_EQ(CheckTree(t.vq()), "");
  // They share ".MC": one high-nibble node of depth 3 under '.'.
  Node* top = static_cast<Node*>(t.vq().dict.first['.']);
  // All fourteen keywords begin ".MC", so first['.'] is one shared node of depth 3 that counts
  // fourteen definitions.
  ASSERT_TRUE(is_node(top));
  EXPECT_EQ(top->depth, 3);
  EXPECT_FALSE(top->low_nibble());
  EXPECT_EQ(top->count, 14u);
  // Prefixes and near misses find nothing.
  for (const char* text : {".MC", ".MCDE", ".MCDEF", ".MCEND.", "MCDEF."}) {
    EXPECT_EQ(lookup_match(t.vq(), reinterpret_cast<const uint8_t*>(text),
                           std::strlen(text)),
              nullptr)
        << text;
  }
}

TEST(SystemDefinitions, EndRecordIsTheWholeActiveSkipList) {
  DictTest t;
  LOADSYSTEM(t.vq());
  const SkipRecord& end = t.vq().dict.end_record;
  EXPECT_EQ(t.vq().dict.active_skips, &end);
  EXPECT_EQ(end.link, nullptr);
  EXPECT_EQ(end.flags, 0xAE);
  EXPECT_EQ(end.count, 255);
  EXPECT_EQ(end.owner, system_by_code(t.vq().dict, kCodeBrk));
  // The end record's keyword points into the .MCBRK. definition's own strings.
  EXPECT_EQ(end.keyword, end.owner->strings);
  // The start set holds only '.', the first byte of ".MCBRK.".
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(has_start(&end, static_cast<uint8_t>(c)), c == '.') << c;
  EXPECT_EQ(end.empties, 0);
}

TEST(SystemDefinitions, LoadingAgainAfterClearingReusesThePool) {
  DictTest t;
  LOADSYSTEM(t.vq());
  const std::string shape = Shape(t.vq());
  // Clear as .MCCLR. does: every node back to the pool, the table emptied.
  WalkActions back;
  // Every node visited goes back to the pool, whichever branch is taken.
  back.after_node_if = back.after_node_else = [&](Node* n) {
    PUTNODE(t.vq(), n);
    return 0;
  };
  WALK(t.vq(), back);
  // The first-byte table and the active skip list are emptied too, so LOADSYSTEM starts from an
  // empty dictionary.
  for (int c = 0; c < 256; ++c) t.vq().dict.first[c] = nullptr;
  t.vq().dict.active_skips = nullptr;
  // All 25 nodes of the single block are back in the pool.
  EXPECT_EQ(PoolSize(t.vq()), 25);

  ASSERT_TRUE(LOADSYSTEM(t.vq()));
  EXPECT_EQ(Shape(t.vq()), shape);
  // Reloading draws on the pool and allocates no second block.
  EXPECT_EQ(t.vq().dict.node_blocks.size(), 1u);
  EXPECT_EQ(t.vq().dict.active_skips, &t.vq().dict.end_record);
}

TEST(SystemDefinitions, LoadingStopsAtTheFirstFailedEnter) {
  DictTest t;
  // An allocation limit of zero refuses every new node block.
  t.vq().mem.alloc_limit = 0;
  EXPECT_EQ(LOADSYSTEM(t.vq()), 0);
  // .MCDEF. needed no node; .MCDEFS. did and could not have one.
  EXPECT_EQ(Shape(t.vq()), ".:.MCDEF.");
  // rfind with position 0 returns 0 only when the error file begins with "TREE OVFL ".
  EXPECT_EQ(t.ErrorFile().rfind("TREE OVFL ", 0), 0u);
}

}  // namespace
}  // namespace vq::testing
