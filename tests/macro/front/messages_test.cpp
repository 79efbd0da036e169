// Loading the message file: which entries a file replaces, and where the
// file is looked for.

#include <string>

#include "macro/base/front.h"
#include "macro/base/report.h"
#include "macro/level.h"
#include "vq_fixture.h"

namespace vq {
namespace {

using testing::ScratchDir;
using testing::VqFixture;

std::string numbered_lines(int from, int to, const char* end = "\n") {
  std::string text;
  for (int i = from; i <= to; ++i) text += "M" + std::to_string(i) + end;
  return text;
}

class MessagesTest : public VqFixture {
 protected:
  // Loads a message file with the given bytes; returns the 30 entries joined
  // with '|'.
  std::string load(const std::string& bytes) {
    vq().front.message_file = dir_.write("VQ.MSG", bytes);
    vq().front.message_file_given = true;
    loaded_ = load_messages(vq());
    return table();
  }
  std::string table() {
    std::string joined;
    for (const char* text : vq().front.messages)
      joined += std::string(text) + "|";
    return joined;
  }
  ~MessagesTest() override { release_buffers(vq()); }

  ScratchDir dir_;
  bool loaded_ = false;
};

std::string builtin_from(int entry) {
  std::string joined;
  for (int i = entry; i < kMessageCount; ++i) {
    joined += std::string(kBuiltinMessages[i]) + "|";
  }
  return joined;
}

TEST_F(MessagesTest, ElevenLinesReplaceTheWordsKindsAndNote) {
  EXPECT_EQ(load(numbered_lines(0, 10)),
            "M0|M1|M2|M3|M4|M5|M6|M7|M8|M9|M10|" + builtin_from(11));
  EXPECT_TRUE(loaded_);
}

TEST_F(MessagesTest, LinesAfterTheThirtiethAreIgnored) {
  EXPECT_EQ(load(numbered_lines(0, 39)), numbered_lines(0, 29, "|"));
}

TEST_F(MessagesTest, LastLineWithoutLineEndStillCounts) {
  EXPECT_EQ(load("A\nB\r\nC"), "A|B|C|" + builtin_from(3));
  // A line end in DOS form reads as one.
  EXPECT_EQ(std::string(vq().front.messages[1]), "B");
}

TEST_F(MessagesTest, EmptyLinesGiveEmptyTexts) {
  EXPECT_EQ(load("\n\nX\n"), "||X|" + builtin_from(3));
}

TEST_F(MessagesTest, EmptyFileKeepsBuiltInTextsAndReportsTheAllocation) {
  EXPECT_EQ(load(""), builtin_from(0));
  EXPECT_FALSE(loaded_);
  EXPECT_EQ(con(), "VQ: CAN'T ALLOCATE 0 BYTES\n");
}

// The text block is exactly as large as the file: a file of 65535 bytes
// (the largest block) loads, with or without a line end after its thirtieth
// line; one byte more is refused, naming the file's own size.
TEST_F(MessagesTest, FileOfTheLargestBlockLoadsAndOneByteMoreIsRefused) {
  struct Size {
    std::size_t bytes;
    bool line_end;
  };
  for (const Size& size :
       {Size{65535, true}, Size{65535, false}, Size{65536, true}}) {
    SCOPED_TRACE(std::to_string(size.bytes) +
                 (size.line_end ? " with line end" : " without"));
    const std::size_t line = size.bytes / 30;
    std::string bytes;
    for (int i = 0; i < 29; ++i) bytes += std::string(line - 1, 'a') + "\n";
    const std::size_t rest = size.bytes - bytes.size();
    const std::string last(size.line_end ? rest - 1 : rest, 'z');
    bytes += last + (size.line_end ? "\n" : "");
    ASSERT_EQ(bytes.size(), size.bytes);
    const bool fits = size.bytes <= 65535;
    load(bytes);
    EXPECT_EQ(loaded_, fits);
    EXPECT_EQ(std::string(vq().front.messages[29]),
              fits ? last : kBuiltinMessages[29]);
    EXPECT_EQ(std::string(vq().front.messages[28]),
              fits ? std::string(line - 1, 'a') : kBuiltinMessages[28]);
    release_buffers(vq());
    EXPECT_EQ(vq().mem.live_blocks, 0);
  }
  EXPECT_EQ(con(), "VQ: CAN'T ALLOCATE 65536 BYTES\n");
}

TEST_F(MessagesTest, MissingFileFails) {
  vq().front.message_file = dir_.path("NONE.MSG");
  EXPECT_FALSE(load_messages(vq()));
  EXPECT_EQ(table(), builtin_from(0));
  EXPECT_EQ(con(), "");
}

// Without -T the file is looked for next to the program too (the earlier
// level looks only under its name); with -T it never is.
TEST_F(MessagesTest, ProgramDirectoryIsSearchedOnlyWithoutT) {
  dir_.write("QVTEST.MSG", "HERE\n");
  for (const char* separator : {"/", "\\"}) {
    for (bool given : {false, true}) {
      SCOPED_TRACE(std::string(separator) + (given ? " -T" : ""));
      auto fresh = std::make_unique<Vq>();
      fresh->front.program = dir_.path() + separator + "VQ";
      if (std::string(separator) == "\\") {
        // A DOS-style path: only the part after the last backslash is the
        // program's name.
        fresh->front.program = dir_.path() + "/sub\\VQ.EXE";
        dir_.write("sub\\QVTEST.MSG", "HERE\n");
      }
      fresh->front.message_file = "QVTEST.MSG";
      fresh->front.message_file_given = given;
      bool found = !given && !kEarlierLevel;
      EXPECT_EQ(load_messages(*fresh), found);
      EXPECT_EQ(std::string(fresh->front.messages[0]),
                found ? "HERE" : "AT EOF");
      release_buffers(*fresh);
      EXPECT_EQ(fresh->mem.live_blocks, 0);
    }
  }
}

}  // namespace
}  // namespace vq
