// Emptying the dictionary: .MCCLR. in the middle of a run and the clean-up at
// its end, with the blocks they free and the nodes they return to the pool.

#include "macro/dictionary/clear.h"

#include <gtest/gtest.h>

#include <string>

#include "macro/dictionary/system.h"
#include "macro/dictionary/tree.h"
#include "process_fixture.h"

namespace vq {
namespace {

using testing::ProcessFixture;

constexpr int kNodesPerBlock = 25;

// Macros (one with a 20-byte keyword, parameters and a default value), a
// keyword defined twice with the newer one switched off above the older, and
// skips on both skip lists; .MCSET. gives .MCDEF. a default value too.
const char kDefinitions[] =
    ".MCLIT.BEG=<<.MCEQU.NEWBEG=.MCEQU.END=>>.MCEQU.NEWEND=.MCEQU.PRIO=F"
    ".MCEND."
    ".MCCOM.BEG={.MCEQU.NEWBEG=.MCEQU.END=}.MCEQU.NEWEND=.MCEND."
    ".MCDEF.KEYWORD_OF_TWENTY_20(#A,#B).MCEQU.#B#A.MCEQU.BEG=(.MCEQU.DLM=,"
    ".MCEQU.END=).MCEND."
    ".MCSET.KEYWORD_OF_TWENTY_20(x,y).MCDEF.EXT=z.MCEND..MCEND."
    ".MCDEF.K.MCEQU.old.MCEND..MCDEF.<<K>>.MCEQU.new.MCEND."
    ".MCOFF.<<K>>.MCEND..MCOFF.<<{>>.MCEND.\n";

class ClearTest : public ProcessFixture {
 protected:
  int PoolSize() {
    int n = 0;
    for (Node* node = vq().dict.pool; node != nullptr; node = node->parent())
      ++n;
    return n;
  }
  // Blocks that stay allocated for the whole run: the buffer, the stack
  // chunk, the first-character table and the node blocks.
  long RunBlocks() {
    return base_blocks_ +
           static_cast<long>(vq().dict.node_blocks.size() - base_node_blocks_);
  }
  void SetUpRun() {
    set_up();
    base_blocks_ = vq().mem.live_blocks;
    base_node_blocks_ = vq().dict.node_blocks.size();
    system_nodes_ =
        kNodesPerBlock * static_cast<int>(base_node_blocks_) - PoolSize();
  }

  long base_blocks_ = 0;
  std::size_t base_node_blocks_ = 0;
  int system_nodes_ = 0;
};

TEST_F(ClearTest, LeavesTheSystemDirectivesAndKeepsTheLookahead) {
  SetUpRun();
  process(kDefinitions);
  ASSERT_EQ(vq().front.exit_value, 0) << err();
  EXPECT_EQ(vq().dict.MAXCALLLTH, 20);
  ASSERT_NE(vq().dict.off_skips, nullptr);
  ASSERT_NE(vq().dict.sys[0].params[1].defval, nullptr);

  process(".MCCLR.\n");
  EXPECT_EQ(vq().dict.MAXCALLLTH, 20);
  EXPECT_EQ(vq().mem.live_blocks, RunBlocks()) << "definitions left behind";
  EXPECT_EQ(PoolSize(),
            kNodesPerBlock * static_cast<int>(vq().dict.node_blocks.size()) -
                system_nodes_);
  EXPECT_EQ(vq().dict.active_skips, &vq().dict.end_record);
  EXPECT_EQ(vq().dict.end_record.link, nullptr);
  EXPECT_EQ(vq().dict.off_skips, nullptr);
  for (Definition& d : vq().dict.sys) {
    const uint8_t* key = def_string(&d, kKeyword);
    EXPECT_EQ(lookup_match(vq(), key + 1, key[0]), &d);
    for (int i = 0; i < d.nparams; ++i) EXPECT_EQ(d.params[i].defval, nullptr);
  }
  for (const char* gone : {"KEYWORD_OF_TWENTY_20", "K", "<<", "{"}) {
    EXPECT_EQ(lookup_match(vq(), reinterpret_cast<const uint8_t*>(gone),
                           std::string(gone).size()),
              nullptr)
        << gone;
  }
}

TEST_F(ClearTest, AtTheEndLeavesNothing) {
  SetUpRun();
  process(kDefinitions);
  CLEAR(vq(), true);
  EXPECT_EQ(vq().mem.live_blocks, RunBlocks());
  for (int c = 0; c < 256; ++c) EXPECT_EQ(vq().dict.first[c], nullptr);
  EXPECT_EQ(vq().dict.active_skips, nullptr);
  EXPECT_EQ(vq().dict.off_skips, nullptr);
  EXPECT_EQ(PoolSize(),
            kNodesPerBlock * static_cast<int>(vq().dict.node_blocks.size()));
}

// A call open while .MCCLR. runs still ends with its own definition, which is
// freed by the next .MCCLR. that finds nothing open.
TEST_F(ClearTest, DefinitionOfAnOpenCallOutlivesTheClear) {
  SetUpRun();
  process(
      ".MCDEF.F(#X).MCEQU.[#X].MCEQU.BEG=(.MCEQU.END=).MCEND."
      "F(a.MCCLR.b)F(c)\n");
  EXPECT_EQ(out(), "[ab]F(c)\n");
  EXPECT_EQ(vq().retired.definitions.size(), 1u);
  process(".MCCLR.\n");
  EXPECT_TRUE(vq().retired.definitions.empty());
  EXPECT_EQ(vq().mem.live_blocks, RunBlocks());
}

}  // namespace
}  // namespace vq
