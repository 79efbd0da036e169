// The keyword tree built through ENTER and REMOVE with definitions made here.

#include "macro/dictionary/tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dict_support.h"
#include "macro/base/report.h"

namespace vq::testing {
namespace {

// Reinterprets the string's own storage as unsigned bytes without copying, so the pointer is valid
// only while `s` lives and is unchanged.
const uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

// The keyword LOOKUP matches in text ("" for none).
std::string Match(Vq& vq, const std::string& text) {
  // `lookup_match` returns the active definition whose keyword is the longest prefix of the first
  // `text.size()` bytes, or nullptr; the other tests below check exactly that.
  Definition* d = lookup_match(vq, Bytes(text), text.size());
  return d == nullptr ? "" : KeyText(d);
}

// One insertion scenario: the tree built from `keys`, the outcome and match length LOOKUP reports
// for `key` before it is entered, and the tree's printed shape afterwards.
struct OutcomeCase {
  std::vector<std::string> keys;  // entered first, in order
  std::string key;                // then looked up for insertion and entered
  LookupOutcome outcome;
  // How many leading bytes of `key` LOOKUP found already in the tree, e.g. 1 for "AXC" against
  // "ABC", which part after the 'A'.
  size_t matched;
  std::string shape;  // the tree after entering key
};

// Every outcome of the insertion lookup, and what ENTER builds from it.
TEST(TreeEnter, EveryLookupOutcomeBuildsTheRightTree) {
  using Out = LookupOutcome;
  // 'D' (0x44) and 'E' (0x45) share high nibble 4, so the two keys split on the low nibble of byte
  // 3.
  const std::vector<std::string> low = {"ABCD",
                                        "ABCE"};  // low-nibble node at 3
  // 'D' (0x44) and 'd' (0x64) differ already in the high nibble (4 against 6), so the split is on
  // the high nibble.
  const std::vector<std::string> high = {"ABCD",
                                         "ABCd"};  // high-nibble node at 3
  // In the shapes, children are labelled by a nibble of the branching byte: "ABC!" adds child 2
  // because '!' is 0x21, and "ABCF" adds low child 6 because 'F' is 0x46. "ABCd" cannot join the
  // low-nibble node, which holds only high nibble 4, so a high-nibble node is put above it.
  const OutcomeCase cases[] = {
      {{"AB"}, "X", Out::kNoFirstEntry, 0, "A:AB; X:X"},
      {{"ABC"}, "AB", Out::kKeyExtendsText, 2, "A:[2h2 =AB 4:ABC]"},
      {{"AB"}, "ABC", Out::kKeyIsPrefix, 2, "A:[2h2 =AB 4:ABC]"},
      {{"AB"}, "AB", Out::kKeyIsPrefix, 2, "A:AB(2*,0)"},
      {{"AB", "ABC"}, "AB", Out::kKeyIsPrefix, 2, "A:[2h3 =AB(2*,0) 4:ABC]"},
      {{"ABC"}, "AXC", Out::kDiffersAtKey, 1, "A:[1h2 r=AXC 4:ABC 5:AXC]"},
      {low, "AB", Out::kEndsBeforeBranch, 2,
       "A:[2h3 =AB 4:[3l2 r=ABCE 4:ABCD 5:ABCE]]"},
      {low, "ABC", Out::kEndsBeforeBranch, 3,
       "A:[3h3 =ABC 4:[3l2 r=ABCE 4:ABCD 5:ABCE]]"},
      {high, "ABC", Out::kEndsAtEmptyNode, 3, "A:[3h3 =ABC 4:ABCD 6:ABCd]"},
      {high, "AXCD", Out::kDiffersAtNode, 1,
       "A:[1h3 r=AXCD 4:[3h2 r=ABCd 4:ABCD 6:ABCd] 5:AXCD]"},
      {high, "ABC!", Out::kNoHighChild, 3,
       "A:[3h3 r=ABCd 2:ABC! 4:ABCD 6:ABCd]"},
      {low, "ABCF", Out::kNoLowChild, 3, "A:[3l3 r=ABCE 4:ABCD 5:ABCE 6:ABCF]"},
      {low, "ABCd", Out::kLowNibbleRejects, 3,
       "A:[3h3 r=ABCd 4:[3l2 r=ABCE 4:ABCD 5:ABCE] 6:ABCd]"},
  };
  for (const OutcomeCase& c : cases) {
    // Every case enters at least one key first, so `keys[0]` always exists.
    SCOPED_TRACE(c.key + " after " + c.keys[0]);
    // A fresh dictionary per case, so no tree or node pool carries over between cases.
    DictTest t;
    for (size_t i = 0; i < c.keys.size(); ++i)
      t.Enter(c.keys[i], std::to_string(i));
    // Looked up before the key is entered, so the reported outcome describes the tree as the cases
    // above built it.
    const InsertPoint at =
        LOOKUP(t.vq(), Bytes(c.key), c.key.size(), Purpose::kInsert);
    EXPECT_EQ(at.outcome, c.outcome);
    EXPECT_EQ(at.matched, c.matched);
    Definition* d = t.Enter(c.key, "2");
    // The definition just entered must be the active one in its slot.
    EXPECT_EQ(d->active, 1);
    EXPECT_EQ(Shape(t.vq()), c.shape);
    // CheckTree returns an empty string when the tree is consistent.
    EXPECT_EQ(CheckTree(t.vq()), "");
  }
}

TEST(TreeLookup, LongestActivePrefixWins) {
  DictTest t;
  Definition* abc = t.Enter("ABC");
  t.Enter("AB");
  t.Enter("HI");
  t.Enter("HIGH");
  // "A" matches nothing because no keyword "A" exists, and "HIGS" falls back from HIGH to HI at
  // the byte that differs.
  const std::pair<std::string, std::string> cases[] = {
      {"ABCD", "ABC"},    {"ABX", "AB"},  {"AB", "AB"},  {"A", ""},
      {"HIGHER", "HIGH"}, {"HIGS", "HI"}, {"HIG", "HI"}, {"XYZ", ""},
  };
  for (const auto& [text, want] : cases)
    EXPECT_EQ(Match(t.vq(), text), want) << text;

  // A switched-off definition is passed over, so the next shorter active keyword matches instead.
  SwitchOff(t.vq(), abc);
  EXPECT_EQ(Match(t.vq(), "ABCD"), "AB");
  // The switched-off occupant is seen only when asked for.
  const Definition* off = lookup_match_switched_off(t.vq(), Bytes("ABCD"), 4);
  ASSERT_NE(off, nullptr);
  EXPECT_EQ(KeyText(off), "ABC");
  // Asking for the switched-off occupant changes nothing: the ordinary lookup still skips it.
  EXPECT_EQ(Match(t.vq(), "ABCD"), "AB");
}

TEST(TreeLookup, TextShorterThanTheKeywordMatchesNothing) {
  DictTest t;
  t.Enter("LONGKEY");
  const std::string text = "LONGKEY";
  // Each proper prefix, lengths 1 to 6, is too short to contain the whole keyword.
  for (size_t n = 1; n < text.size(); ++n) {
    EXPECT_EQ(lookup_match(t.vq(), Bytes(text), n), nullptr) << n;
  }
  EXPECT_NE(lookup_match(t.vq(), Bytes(text), text.size()), nullptr);
  EXPECT_EQ(lookup_match(t.vq(), Bytes(text), 0), nullptr);
}

TEST(TreeEnter, SameHighNibbleMakesALowNibbleNodeUnderAHighOne) {
  DictTest t;
  t.Enter("A1");
  t.Enter("A2");
  // '1' (0x31) and '2' (0x32) share high nibble 3, so one low-nibble node splits them at depth 1.
  EXPECT_EQ(Shape(t.vq()), "A:[1l2 r=A2 1:A1 2:A2]");
  t.Enter("AQ");
  // 'Q' is 0x51: high nibble 5 differs from 3, so a high-nibble node goes above the low one, which
  // becomes its child 3.
  EXPECT_EQ(Shape(t.vq()), "A:[1h3 r=AQ 3:[1l2 r=A2 1:A1 2:A2] 5:AQ]");
  // Counts grow along the whole path.
  t.Enter("A1x");
  // "A1x" branches off "A1" at depth 2 ('x' is 0x78, child 7), and every node on the path from the
  // root counts one more keyword.
  EXPECT_EQ(Shape(t.vq()),
            "A:[1h4 r=AQ 3:[1l3 r=A2 1:[2h2 =A1 7:A1x] 2:A2] 5:AQ]");
  EXPECT_EQ(CheckTree(t.vq()), "");
  for (const char* k : {"A1", "A2", "AQ", "A1x"})
    EXPECT_EQ(Match(t.vq(), k), k);
  EXPECT_EQ(Match(t.vq(), "A3"), "");
  // No keyword "A1y", so the longest active prefix, "A1", wins.
  EXPECT_EQ(Match(t.vq(), "A1y"), "A1");
}

TEST(TreeEnter, OneByteKeywordsAndHighBytes) {
  DictTest t;
  t.Enter("\xC1");
  EXPECT_EQ(Shape(t.vq()), "\\xC1:\\xC1");
  t.Enter("\xC1\x80");
  t.Enter("\xC1\xFF");
  t.Enter("\xC1\x7F");
  // Children are labelled by the high nibble of the second byte: 0x7F gives 7, 0x80 gives 8 and
  // 0xFF gives f, so bytes above 0x7F take their unsigned value.
  EXPECT_EQ(Shape(t.vq()),
            "\\xC1:[1h4 =\\xC1 7:\\xC1\\x7F 8:\\xC1\\x80 f:\\xC1\\xFF]");
  EXPECT_EQ(CheckTree(t.vq()), "");
  EXPECT_EQ(Match(t.vq(), "\xC1\xFF\xFF"), "\xC1\xFF");
  // 0x81 shares high nibble 8 with 0x80, but no keyword has it, so the one-byte keyword wins.
  EXPECT_EQ(Match(t.vq(), "\xC1\x81"), "\xC1");
  // No keyword starts with 0x41, so its first-byte entry is empty.
  EXPECT_EQ(Match(t.vq(), "\x41\x80"), "");
}

TEST(TreeChains, ShadowingRemovalAndSwitching) {
  DictTest t;
  Definition* first = t.Enter("KEY", "1");
  Definition* second = t.Enter("KEY", "2");
  t.Enter("KEYS");
  // Both definitions of KEY share one slot, newest first; the star marks the one lookups return.
  EXPECT_EQ(Shape(t.vq()), "K:[3h3 =KEY(2*,1) 5:KEYS]");
  EXPECT_EQ(lookup_match(t.vq(), Bytes("KEY!"), 4), second);

  SwitchOff(t.vq(), second);
  // Switching off the newest moves the star down to the older definition.
  EXPECT_EQ(Shape(t.vq()), "K:[3h3 =KEY(2-,1*) 5:KEYS]");
  EXPECT_EQ(lookup_match(t.vq(), Bytes("KEY!"), 4), first);
  SwitchOn(t.vq(), first, second);
  EXPECT_EQ(Shape(t.vq()), "K:[3h3 =KEY(2*,1) 5:KEYS]");
  EXPECT_EQ(lookup_match(t.vq(), Bytes("KEY!"), 4), second);

  // Dropping the newest leaves the older one alone in the slot, and the node's count drops from 3
  // to 2.
  t.Drop(second);
  EXPECT_EQ(Shape(t.vq()), "K:[3h2 =KEY 5:KEYS]");
  EXPECT_EQ(lookup_match(t.vq(), Bytes("KEY!"), 4), first);
  EXPECT_EQ(CheckTree(t.vq()), "");
}

TEST(TreeChains, NewDefinitionGoesBelowASwitchedOffOne) {
  DictTest t;
  Definition* old = t.Enter("X", "1");
  SwitchOff(t.vq(), old);
  // A single definition that is switched off is still the slot's occupant.
  EXPECT_EQ(Shape(t.vq()), "X:X(1-*)");
  EXPECT_EQ(Match(t.vq(), "X"), "");
  // The new definition goes below the switched-off one and is the one found.
  Definition* fresh = t.Enter("X", "2");
  EXPECT_EQ(Shape(t.vq()), "X:X(1-,2*)");
  EXPECT_EQ(lookup_match(t.vq(), Bytes("X"), 1), fresh);
  // Removing the current one leaves the switched-off one in the slot.
  t.Drop(fresh);
  EXPECT_EQ(Shape(t.vq()), "X:X(1-*)");
  EXPECT_EQ(CheckTree(t.vq()), "");
}

TEST(TreeChains, RemovingSwitchedOffDefinitionsAboveTheOccupant) {
  DictTest t;
  t.Enter("AC");
  t.Enter("AB", "1");
  Definition* mid = t.Enter("AB", "2");
  Definition* top = t.Enter("AB", "3");
  SwitchOff(t.vq(), top);
  SwitchOff(t.vq(), mid);
  // The node still names the switched-off top definition.
  EXPECT_EQ(t.vq().dict.first['A'] != nullptr &&
                static_cast<Node*>(t.vq().dict.first['A'])->rep == top,
            true);
  // The node counts every definition in its chain, switched off or not: AC plus three of AB makes
  // 4.
  EXPECT_EQ(Shape(t.vq()), "A:[1l4 r=AB 2:AB(3-,2-,1*) 3:AC]");
  t.Drop(top);
  EXPECT_EQ(Shape(t.vq()), "A:[1l3 r=AB 2:AB(2-,1*) 3:AC]");
  EXPECT_EQ(CheckTree(t.vq()), "");
  t.Drop(mid);
  EXPECT_EQ(Shape(t.vq()), "A:[1l2 r=AB 2:AB 3:AC]");
  EXPECT_EQ(CheckTree(t.vq()), "");
}

TEST(TreeRemove, EmptiedNodesGoBackToThePool) {
  DictTest t;
  Definition* a1x = t.Enter("A1x");
  t.Enter("A1");
  t.Enter("A2");
  t.Enter("AQ");
  EXPECT_EQ(Shape(t.vq()),
            "A:[1h4 r=AQ 3:[1l3 r=A2 1:[2h2 =A1 7:A1x] 2:A2] 5:AQ]");
  // Dropping A1x empties the depth-2 node above A1, so exactly one node should go back to the
  // pool.
  const int pool = PoolSize(t.vq());
  t.Drop(a1x);
  EXPECT_EQ(Shape(t.vq()), "A:[1h3 r=AQ 3:[1l2 r=A2 1:A1 2:A2] 5:AQ]");
  EXPECT_EQ(PoolSize(t.vq()), pool + 1);
  EXPECT_EQ(CheckTree(t.vq()), "");
}

TEST(TreeRemove, RepresentativesFollowTheRemovedDefinition) {
  DictTest t;
  Definition* abcd = t.Enter("ABCD");
  t.Enter("ABCE");
  t.Enter("ABCF");
  t.Enter("AB");
  EXPECT_EQ(Shape(t.vq()), "A:[2h4 =AB 4:[3l3 r=ABCE 4:ABCD 5:ABCE 6:ABCF]]");
  Definition* abce = lookup_match(t.vq(), Bytes("ABCE"), 4);
  // ABCE was the low-nibble node's representative, so the node must take another one.
  t.Drop(abce);
  // The low-nibble node named ABCE: it now names its first child.
  EXPECT_EQ(Shape(t.vq()), "A:[2h3 =AB 4:[3l2 r=ABCD 4:ABCD 6:ABCF]]");
  t.Drop(abcd);
  // With one child left, the low-nibble node is dissolved and ABCF hangs straight from the higher
  // node.
  EXPECT_EQ(Shape(t.vq()), "A:[2h2 =AB 4:ABCF]");
  t.Drop(lookup_match(t.vq(), Bytes("AB"), 2));
  // With AB gone only one keyword is left, so the last node goes too and ABCF hangs straight from
  // the first-byte table.
  EXPECT_EQ(Shape(t.vq()), "A:ABCF");
  EXPECT_EQ(CheckTree(t.vq()), "");
}

TEST(TreeRemove, RemovingEverythingEmptiesTheTable) {
  DictTest t;
  std::vector<Definition*> defs;
  // "AB" is entered twice so that removal of a chained definition is covered too; 0x90 and 0x91
  // share high nibble 9.
  for (const char* k : {"A", "AB", "ABC", "AX", "B\x90", "B\x91", "B", "AB"})
    defs.push_back(t.Enter(k));
  EXPECT_EQ(CheckTree(t.vq()), "");
  for (Definition* d : defs) {
    t.Drop(d);
    EXPECT_EQ(CheckTree(t.vq()), "");
  }
  EXPECT_EQ(Shape(t.vq()), "");
  // 25 is one whole carved block, the size the node test below shows, so every node has come back
  // to the pool.
  EXPECT_EQ(PoolSize(t.vq()), 25);
}

TEST(TreeRemove, ADefinitionNotInTheTreeChangesNothing) {
  DictTest t;
  t.Enter("A");
  Definition* removed = t.Enter("AB");
  t.Enter("AC");
  // REMOVE of AB leaves only A and AC, under a node whose count drops to 2.
  REMOVE(t.vq(), removed);
  const std::string shape = Shape(t.vq());
  EXPECT_EQ(shape, "A:[1h2 =A 4:AC]");
  // Removed twice, or never entered under a keyword whose slot is taken.
  REMOVE(t.vq(), removed);
  // `Make` builds definitions that were never entered; their keywords' slots are taken by others,
  // so REMOVE must match the definition itself, not its key.
  REMOVE(t.vq(), t.Make("A"));
  REMOVE(t.vq(), t.Make("AC"));
  EXPECT_EQ(Shape(t.vq()), shape);
  EXPECT_EQ(CheckTree(t.vq()), "");
}

TEST(TreeNodes, PoolIsCarvedTwentyFiveAtATimeInAddressOrder) {
  DictTest t;
  // The third argument is stored as the node's depth, and a new node starts with count 1.
  Node* a = GETNODE(t.vq(), nullptr, 1, nullptr);
  Node* b = GETNODE(t.vq(), nullptr, 2, nullptr);
  EXPECT_EQ(b, a + 1);
  // The first GETNODE carved a block of 25 nodes and two are taken, leaving 23.
  EXPECT_EQ(PoolSize(t.vq()), 23);
  EXPECT_EQ(t.vq().dict.node_blocks.size(), 1u);
  EXPECT_EQ(b->flags, kNodeFlags);
  EXPECT_EQ(b->depth, 2);
  EXPECT_EQ(b->count, 1u);
  PUTNODE(t.vq(), a);
  // A node handed back by PUTNODE is the next one GETNODE gives out.
  EXPECT_EQ(GETNODE(t.vq(), nullptr, 1, nullptr), a);
}

TEST(TreeNodes, RefusedHeapCarvesFewerNodesThenReportsTreeOverflow) {
  DictTest t;
  Definition* ab = t.Make("AB");
  Definition* ac = t.Make("AC");
  const long node = static_cast<long>(sizeof(Node));
  // The heap will give at most three nodes' worth of bytes in all.
  t.vq().mem.alloc_limit = 3 * node;
  // The carve asks for 25 nodes, then one fewer after each refusal, until 3 fit; one is taken and
  // 2 stay in the pool.
  ASSERT_NE(GETNODE(t.vq(), nullptr, 1, nullptr), nullptr);
  EXPECT_EQ(PoolSize(t.vq()), 2);
  std::string want;
  // One refusal message for each size from 25 nodes down to 4.
  for (long k = 25; k > 3; --k) {
    want += "VQ: CAN'T ALLOCATE " + std::to_string(k * node) + " BYTES\n";
  }
  EXPECT_EQ(t.StdErr(), want);

  // With the pool used up and no heap left, ENTER fails and changes nothing.
  GETNODE(t.vq(), nullptr, 1, nullptr);
  // These two calls use up the two nodes left in the pool.
  GETNODE(t.vq(), nullptr, 1, nullptr);
  // AB needs no node, since nothing else starts with 'A'.
  EXPECT_TRUE(ENTER(t.vq(), ab));
  const std::string before = Shape(t.vq());
  // AC must share a node with AB; with the pool empty and the heap spent, every carve from 25
  // nodes down to 1 is refused.
  EXPECT_FALSE(ENTER(t.vq(), ac));
  EXPECT_EQ(Shape(t.vq()), before);
  EXPECT_EQ(Match(t.vq(), "AC"), "");
  for (long k = 25; k > 0; --k) {
    want += "VQ: CAN'T ALLOCATE " + std::to_string(k * node) + " BYTES\n";
  }
  EXPECT_EQ(t.StdErr(), want);
  EXPECT_EQ(t.ErrorFile().rfind("TREE OVFL ", 0), 0u);
  // The TREE OVFL diagnostic also sets the run's exit value.
  EXPECT_EQ(t.vq().front.exit_value, code_of(Diagnostic::kTreeOvfl));
}

TEST(TreeWalk, VisitsNodesHangingChainsAndChildrenInOrder) {
  DictTest t;
  // "Ab" splits from the AB keywords on byte 1 ('B' 0x42, 'b' 0x62), "ABC" and "ABD" split on the
  // low nibble of byte 2, and "B" hangs from the table with no node.
  for (const char* k : {"B", "AB", "ABC", "ABD", "Ab"}) t.Enter(k);
  std::string trace;
  WalkActions act;
  act.on_node = [&](Node* n) { trace += "N" + std::to_string(n->depth) + " "; };
  act.on_hanging = [&](Definition* d) {
    trace += "H" + KeyText(d) + " ";
    return 0;
  };
  // Only the chain ABC reports something, so only the nodes above it take
  // the "if" branch.
  act.on_chain = [&](Definition* d) {
    trace += "C" + KeyText(d) + " ";
    return KeyText(d) == "ABC" ? 1 : 0;
  };
  act.after_node_if = [&](Node* n) {
    trace += "E+" + std::to_string(n->depth) + " ";
    return 1;
  };
  act.after_node_else = [&](Node* n) {
    trace += "E-" + std::to_string(n->depth) + " ";
    return 0;
  };
  WALK(t.vq(), act);
  EXPECT_EQ(Shape(t.vq()),
            "A:[1h4 r=Ab 4:[2h3 =AB 4:[2l2 r=ABD 3:ABC 4:ABD]] 6:Ab]; B:B");
  // The trace reads: depth-1 node, AB node with AB hanging on it, low node, its chains ABC and
  // ABD, the "if" ends of the low node and the AB node, chain Ab and the depth-1 node's end; B has
  // no node and gives only its chain.
  EXPECT_EQ(trace, "N1 N2 HAB N2 CABC CABD E+2 E+2 CAb E+1 CB ");
}

}  // namespace
}  // namespace vq::testing
