// The allocator and the stack of five frame lists.

#include <cstring>
#include <vector>

#include "macro/base/memory.h"
#include "macro/base/report.h"
#include "vq_fixture.h"

namespace vq {
namespace {

using testing::VqFixture;

class StackTest : public VqFixture {
 protected:
  // Quiet diagnostics: only the name of each code.
  void SetUp() override {
    vq().front.context_threshold = 99;
    vq().front.marker_threshold = 99;
    vq().front.dump_threshold = 99;
  }
};

TEST_F(StackTest, AllocFillsWithLetterAAndRefusesNothing) {
  auto* block = static_cast<uint8_t*>(ALLOC(vq(), 5));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 5), "AAAAA");
  FREE(vq(), block);

  EXPECT_EQ(ALLOC(vq(), 0), nullptr);
  EXPECT_EQ(ALLOC(vq(), 65536), nullptr);
  vq().mem.alloc_limit = 10;
  EXPECT_EQ(ALLOC(vq(), 11), nullptr);
  void* fits = ALLOC(vq(), 10);
  EXPECT_NE(fits, nullptr);
  EXPECT_EQ(ALLOC(vq(), 1), nullptr);
  FREE(vq(), fits);
  EXPECT_EQ(con(),
            "VQ: CAN'T ALLOCATE 0 BYTES\n"
            "VQ: CAN'T ALLOCATE 65536 BYTES\n"
            "VQ: CAN'T ALLOCATE 11 BYTES\n"
            "VQ: CAN'T ALLOCATE 1 BYTES\n");
  EXPECT_EQ(vq().front.exit_value, 0);
}

TEST_F(StackTest, FramesRoundToEvenAndLinkWithinTheirList) {
  set_up();
  uint8_t* base = vq().mem.top;
  uint8_t* a = PUSH(vq(), kMarkers, 3);
  uint8_t* b = PUSH(vq(), kFoundKeywords, 16);
  uint8_t* c = PUSH(vq(), kMarkers, 1);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(frame_size(a), 4);
  EXPECT_EQ(frame_size(b), 16);
  EXPECT_EQ(frame_size(c), 2);
  EXPECT_EQ(frame_link(c), a);
  EXPECT_EQ(frame_link(a), nullptr);
  EXPECT_EQ(list_head(vq().mem, kMarkers), c);
  EXPECT_EQ(newest_frame(vq().mem), c);
  // Payloads are aligned for the pointers other parts keep in them.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % alignof(void*), 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % alignof(void*), 0u);
  EXPECT_TRUE(POP(vq(), kMarkers));
  EXPECT_TRUE(POP(vq(), kFoundKeywords));
  EXPECT_TRUE(POP(vq(), kMarkers));
  EXPECT_EQ(vq().mem.top, base);
  EXPECT_EQ(current_mode(vq()), 0);
}

TEST_F(StackTest, SecondChunkIsTakenAndReleased) {
  set_up();
  uint8_t* first_chunk = vq().mem.chunk;
  uint8_t* first_top = vq().mem.top;
  long blocks = vq().mem.live_blocks;
  std::vector<uint8_t*> frames;
  while (vq().mem.chunk == first_chunk) {
    uint8_t* f = PUSH(vq(), kActualArguments, 100);
    ASSERT_NE(f, nullptr);
    std::memset(f, static_cast<int>(frames.size()), 100);
    frames.push_back(f);
  }
  EXPECT_EQ(vq().mem.live_blocks, blocks + 1);
  // The frames of the first chunk are untouched by the second.
  for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
    EXPECT_EQ(frames[i][99], static_cast<uint8_t>(i));
  }
  while (!frames.empty()) {
    ASSERT_TRUE(POP(vq(), kActualArguments));
    frames.pop_back();
  }
  EXPECT_EQ(vq().mem.chunk, first_chunk);
  EXPECT_EQ(vq().mem.top, first_top);
  // The emptied chunk goes at the next push.
  uint8_t* again = PUSH(vq(), kMarkers, 2);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(vq().mem.live_blocks, blocks);
  EXPECT_TRUE(POP(vq(), kMarkers));
  EXPECT_EQ(err(), "");
}

// Two pops in a row may each empty a chunk; both frames stay readable until
// the next push (the sanitizer build catches a read of a released chunk).
TEST_F(StackTest, FramesJustPoppedStayReadableUntilTheNextPush) {
  set_up();
  long blocks = vq().mem.live_blocks;
  uint8_t* frames[3];
  for (int i = 0; i < 3; ++i) {
    frames[i] = PUSH(vq(), kMarkers, 1900);
    ASSERT_NE(frames[i], nullptr);
    std::memset(frames[i], 'a' + i, 1900);
  }
  EXPECT_EQ(vq().mem.live_blocks, blocks + 2);
  ASSERT_TRUE(POP(vq(), kMarkers));
  ASSERT_TRUE(POP(vq(), kMarkers));
  EXPECT_EQ(frames[2][1899], 'c');
  EXPECT_EQ(frames[1][1899], 'b');
  EXPECT_EQ(vq().mem.live_blocks, blocks + 2);
  uint8_t* next = PUSH(vq(), kMarkers, 2);
  EXPECT_EQ(vq().mem.live_blocks, blocks);
  EXPECT_EQ(frame_link(next), frames[0]);
  PURGE(vq(), frames[0]);
}

TEST_F(StackTest, FrameLargerThanAChunkGetsAChunkOfItsOwn) {
  set_up();
  uint8_t* big = PUSH(vq(), kActualArguments, 3001);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(frame_size(big), 3002);
  std::memset(big, 'x', 3002);
  uint8_t* small = PUSH(vq(), kMarkers, 8);
  ASSERT_NE(small, nullptr);
  EXPECT_TRUE(POP(vq(), kMarkers));
  EXPECT_TRUE(POP(vq(), kActualArguments));
  EXPECT_EQ(vq().mem.top, vq().mem.base);
  // A frame beyond what one block can hold fails as a stack overflow.
  EXPECT_EQ(PUSH(vq(), kActualArguments, 70000), nullptr);
  EXPECT_EQ(err(), "STACK OVFL \n");
  EXPECT_EQ(vq().front.exit_value, code_of(Diagnostic::kStackOvfl));
}

// The largest frame is the one whose chunk (reserved start, header, payload
// room, tail record) still is a block ALLOC gives: its size fits the
// header's 16 bits; the next even size fails.
TEST_F(StackTest, TheLargestFrameKeepsItsSize) {
  set_up();
  const unsigned largest = 65535 - 16 - 16 - 24 - 7;  // 65472
  for (unsigned n : {largest - 2, largest}) {
    uint8_t* p = PUSH(vq(), kActualArguments, n);
    ASSERT_NE(p, nullptr) << n;
    EXPECT_EQ(frame_size(p), n);
    p[0] = 'a';
    p[n - 1] = 'z';
    EXPECT_TRUE(POP(vq(), kActualArguments));
  }
  EXPECT_EQ(err(), "");
  EXPECT_EQ(PUSH(vq(), kActualArguments, largest + 2), nullptr);
  EXPECT_EQ(err(), "STACK OVFL \n");
  EXPECT_EQ(vq().mem.top, vq().mem.base);
}

TEST_F(StackTest, RefusedChunkReportsStackOverflow) {
  set_up();
  vq().mem.alloc_limit = 0;
  while (PUSH(vq(), kMarkers, 200) != nullptr) {
  }
  EXPECT_EQ(err(), "STACK OVFL \n");
  EXPECT_EQ(con(), "VQ: CAN'T ALLOCATE 2040 BYTES\n");
  EXPECT_EQ(vq().front.exit_value, code_of(Diagnostic::kStackOvfl));
  uint8_t elsewhere = 0;
  PURGE(vq(), &elsewhere);  // not on the stack: down to the base
  EXPECT_EQ(vq().mem.top, vq().mem.base);
  EXPECT_EQ(list_head(vq().mem, kMarkers), nullptr);
}

TEST_F(StackTest, PopOfAnOlderListChangesNothing) {
  set_up();
  uint8_t* mode = PUSH(vq(), kScanningModes, 1);
  uint8_t* found = PUSH(vq(), kFoundKeywords, 16);
  uint8_t* top = vq().mem.top;
  EXPECT_FALSE(POP(vq(), kScanningModes));
  EXPECT_FALSE(POP(vq(), kMarkers));  // empty list
  EXPECT_EQ(vq().mem.top, top);
  EXPECT_EQ(list_head(vq().mem, kScanningModes), mode);
  EXPECT_EQ(list_head(vq().mem, kFoundKeywords), found);
  EXPECT_EQ(err(),
            "STACK ERROR AT POP\nINTERNAL \nSTACK ERROR AT POP\nINTERNAL \n");
  EXPECT_EQ(vq().front.exit_value, code_of(Diagnostic::kInternal));
  PURGE(vq(), mode);
}

TEST_F(StackTest, PurgeToADeepMarkRemovesItAndEverythingNewer) {
  set_up();
  uint8_t* keep = PUSH(vq(), kMarkers, 10);
  uint8_t* mark = PUSH(vq(), kScanningModes, 1);
  PUSH(vq(), kActiveSecondaryKeywords, 40);
  PUSH(vq(), kFoundKeywords, 16);
  PUSH(vq(), kActualArguments, 30);
  PUSH(vq(), kMarkers, 6);
  PUSH(vq(), kFoundKeywords, 16);
  PURGE(vq(), mark);
  EXPECT_EQ(newest_frame(vq().mem), keep);
  EXPECT_EQ(list_head(vq().mem, kMarkers), keep);
  EXPECT_EQ(list_head(vq().mem, kFoundKeywords), nullptr);
  EXPECT_EQ(list_head(vq().mem, kActiveSecondaryKeywords), nullptr);
  EXPECT_EQ(list_head(vq().mem, kActualArguments), nullptr);
  EXPECT_EQ(current_mode(vq()), 0);  // the base mode frame again
  PURGE(vq(), nullptr);              // no mark: nothing happens
  EXPECT_EQ(newest_frame(vq().mem), keep);
  EXPECT_EQ(err(), "");
  POP(vq(), kMarkers);
}

TEST_F(StackTest, PurgeNeverRemovesTheBaseModeFrame) {
  set_up();
  uint8_t* base_mode = list_head(vq().mem, kScanningModes);
  uint8_t elsewhere = 0;
  // The base frame itself as the mark, and a mark that is on no frame.
  for (const uint8_t* mark : {static_cast<const uint8_t*>(base_mode),
                              static_cast<const uint8_t*>(&elsewhere)}) {
    PUSH(vq(), kScanningModes, 1);
    PUSH(vq(), kMarkers, 4);
    PURGE(vq(), mark);
    EXPECT_EQ(vq().mem.top, vq().mem.base);
    EXPECT_EQ(list_head(vq().mem, kScanningModes), base_mode);
  }
  EXPECT_EQ(err(), "");
}

TEST_F(StackTest, PurgeStopsWhereNoListOwnsTheNewestFrame) {
  set_up();
  uint8_t* older = PUSH(vq(), kMarkers, 4);
  PUSH(vq(), kMarkers, 4);
  // Break the discipline: the list's head no longer names the newest frame.
  vq().mem.heads[kMarkers] = older;
  uint8_t elsewhere = 0;
  PURGE(vq(), &elsewhere);
  EXPECT_EQ(err(), "STACK ERROR AT PURGE\nINTERNAL \n");
  // Mend the stack so that the run can be released.
  vq().mem.heads[kMarkers] = newest_frame(vq().mem);
  PURGE(vq(), older);
  EXPECT_EQ(vq().mem.top, vq().mem.base);
}

TEST_F(StackTest, SetUpSplitsTheBufferAndReleaseFreesEverything) {
  set_up(1001);
  const TextBuffer& b = vq().buf;
  EXPECT_EQ(b.VIEWPTR, b.BUFBASE);
  EXPECT_EQ(b.OUTPTR, b.BUFBASE);
  EXPECT_EQ(b.BUFEND - b.BUFBASE, 1001);
  EXPECT_EQ(b.mid_ptr - b.BUFBASE, 500);
  EXPECT_EQ(b.SCANPTR, b.mid_ptr);
  EXPECT_EQ(b.TEXTEND, b.mid_ptr);
  EXPECT_EQ(b.quarter_ptr - b.BUFBASE, 750);
  EXPECT_EQ(vq().mem.top, vq().mem.base);
  ASSERT_NE(list_head(vq().mem, kScanningModes), nullptr);
  EXPECT_EQ(*list_head(vq().mem, kScanningModes), 0);
  // The buffer starts as ALLOC left it.
  EXPECT_EQ(b.BUFBASE[0], 'A');
}

// Set-up fails wherever the heap gives out, and whatever it had obtained is
// released again (the fixture checks that no block is left).
TEST_F(StackTest, SetUpFailsCleanlyAtEveryStep) {
  for (long limit : {0L, 1024L, 1024L + 2040L}) {
    SCOPED_TRACE(limit);
    auto fresh = std::make_unique<Vq>();
    fresh->front.std_err = vq().front.std_err;
    fresh->front.error_file = vq().front.error_file;
    fresh->front.output_file = vq().front.output_file;
    fresh->front.dump_threshold = 99;
    fresh->mem.alloc_limit = limit;
    EXPECT_FALSE(setup_buffers(*fresh));
    release_buffers(*fresh);
    EXPECT_EQ(fresh->mem.live_blocks, 0);
  }
  EXPECT_EQ(con(),
            "VQ: CAN'T ALLOCATE 1024 BYTES\n"
            "VQ: CAN'T ALLOCATE 2040 BYTES\n"
            "VQ: CAN'T ALLOCATE 2048 BYTES\n");
}

TEST_F(StackTest, SetUpFailsWhenTheSystemDefinitionsFindNoNodes) {
  auto fresh = std::make_unique<Vq>();
  fresh->front.std_err = vq().front.std_err;
  fresh->front.error_file = vq().front.error_file;
  fresh->front.output_file = vq().front.output_file;
  fresh->front.dump_threshold = 99;
  fresh->mem.alloc_limit = 1024 + 2040 + 256 * sizeof(void*);
  EXPECT_FALSE(setup_buffers(*fresh));
  release_buffers(*fresh);
  EXPECT_EQ(fresh->mem.live_blocks, 0);
  EXPECT_EQ(err().substr(0, 10), "TREE OVFL ");
}

TEST_F(StackTest, BufferSizesBeyondSixteenBitsAreRefused) {
  for (int size : {-1, 32768, 100000}) {
    auto fresh = std::make_unique<Vq>();
    fresh->front.buffer_size = size;
    EXPECT_FALSE(setup_buffers(*fresh)) << size;
    release_buffers(*fresh);
    EXPECT_EQ(fresh->mem.live_blocks, 0);
  }
}

}  // namespace
}  // namespace vq
