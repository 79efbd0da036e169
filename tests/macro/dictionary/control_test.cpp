// What the control directives need from the stack: the frame below a given
// one, across the chunks of the stack.

#include "macro/dictionary/control.h"

#include <gtest/gtest.h>

#include <vector>

#include "macro/base/memory.h"
#include "macro/front/vq_fixture.h"

namespace vq {
namespace {

using testing::VqFixture;

class ControlTest : public VqFixture {};

TEST_F(ControlTest, FrameBelowFollowsTheStackAcrossChunks) {
  set_up();
  Memory& mem = vq().mem;
  std::vector<const uint8_t*> frames = {newest_frame(mem)};  // the base frame
  frames.push_back(PUSH(vq(), kMarkers, 3));
  uint8_t* first_chunk = mem.chunk;
  while (mem.chunk == first_chunk) {
    frames.push_back(PUSH(vq(), kActualArguments, 501));
  }
  frames.push_back(PUSH(vq(), kScanningModes, 1));
  ASSERT_GE(frames.size(), 5u);
  EXPECT_EQ(frame_below(mem, frames[0]), nullptr);
  for (std::size_t i = 1; i < frames.size(); ++i) {
    EXPECT_EQ(frame_below(mem, frames[i]), frames[i - 1]) << "frame " << i;
  }
  PURGE(vq(), frames[1]);
  EXPECT_EQ(newest_frame(mem), frames[0]);
}

}  // namespace
}  // namespace vq
