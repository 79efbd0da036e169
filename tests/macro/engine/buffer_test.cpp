// The text buffer: reading input across a file list, FLUSH's compaction and
// progress, MOVTXT, and text passing through the buffer unchanged.

#include "macro/engine/buffer.h"

#include <string>
#include <vector>

#include "../front/vq_fixture.h"
#include "macro/base/memory.h"
#include "macro/base/report.h"

namespace vq {
namespace {

using testing::ScratchDir;
using testing::VqFixture;

class BufferTest : public VqFixture {
 protected:
  // Makes the files and opens the list as a positional word does.
  void open_list(const std::vector<std::pair<std::string, std::string>>& files,
                 const std::string& list) {
    for (const auto& [name, bytes] : files) dir_.write(name, bytes);
    std::string full;
    // Names in the list are full paths: prefix each one.
    std::string::size_type from = 0;
    while (true) {
      std::string::size_type comma = list.find(',', from);
      std::string name = list.substr(
          from, comma == std::string::npos ? std::string::npos : comma - from);
      full += name.empty() ? "" : dir_.path(name);
      if (comma == std::string::npos) break;
      full += ",";
      from = comma + 1;
    }
    vq().buf.file_list = full;
    vq().buf.cursor = 0;
    vq().buf.EOTEXT = !NEXTFILE(vq());
  }
  std::string dir(const std::string& name) { return dir_.path(name); }
  ~BufferTest() override { vq_close(vq().buf.input); }

  ScratchDir dir_;
};

TEST_F(BufferTest, ReadlineCountsLinesPerFileAndRunsFilesTogether) {
  open_list({{"a", "x\ny"}, {"b", "1\n2\n"}}, "a,b");
  struct Step {
    std::string bytes;
    int nline;
    bool eotext;
  };
  // The first file's last line runs on into the second file's first line,
  // and NLINE starts again with the second file.
  const std::vector<Step> steps = {{"x\n", 1, false},
                                   {"y1\n", 1, false},
                                   {"2\n", 2, false},
                                   {"", 0, true},
                                   {"", 0, true}};
  for (const Step& step : steps) {
    uint8_t line[32];
    int n = READLINE(vq(), line, 32);
    EXPECT_EQ(std::string(line, line + n), step.bytes);
    EXPECT_EQ(vq().buf.NLINE, step.nline);
    EXPECT_EQ(vq().buf.EOTEXT, step.eotext);
  }
}

TEST_F(BufferTest, LongLineArrivesInPieces) {
  open_list({{"a", "abcdefghij\nk"}}, "a");
  std::string pieces;
  uint8_t part[4];
  while (int n = READLINE(vq(), part, 4)) {
    pieces += std::string(part, part + n) + "|" +
              std::to_string(vq().buf.NLINE) + " ";
  }
  EXPECT_EQ(pieces, "abcd|0 efgh|0 ij\n|1 k|0 ");
}

TEST_F(BufferTest, TextModeReadsDosLineEnds) {
  open_list({{"a", "one\r\ntwo\rthree\r\n"}}, "a");
  uint8_t line[32];
  int n = READLINE(vq(), line, 32);
  EXPECT_EQ(std::string(line, line + n), "one\n");
  n = READLINE(vq(), line, 32);
  EXPECT_EQ(std::string(line, line + n), "two\rthree\n");
  EXPECT_EQ(vq().buf.NLINE, 2);
}

TEST_F(BufferTest, BinaryModeReadsBytesAsTheyAre) {
  vq().front.read_mode = "rb";
  open_list({{"a", "one\r\n"}}, "a");
  uint8_t line[32];
  int n = READLINE(vq(), line, 32);
  EXPECT_EQ(std::string(line, line + n), "one\r\n");
}

TEST_F(BufferTest, NextfileSkipsNamesThatDoNotOpen) {
  struct Case {
    std::string list;
    std::string text;     // everything read
    std::string console;  // the names that could not be opened
  };
  const std::vector<Case> cases = {
      {"a,NOSUCH,b", "AB", "NOSUCH|"},
      {"a,", "A", ""},  // the trailing comma names nothing
      {"a,,b", "AB", "|"},
      {"NOSUCH", "", "NOSUCH|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    auto fresh = std::make_unique<Vq>();
    ScratchDir files;
    files.write("a", "A");
    files.write("b", "B");
    std::string list = c.list;
    std::string full;
    for (std::string::size_type i = 0; i < list.size(); ++i) {
      if (list[i] != ',' && (i == 0 || list[i - 1] == ',')) {
        full += files.path() + "/";
      }
      full += list[i];
    }
    std::FILE* console = std::tmpfile();
    fresh->front.std_err = vq_standard(console);
    fresh->buf.file_list = full;
    fresh->buf.cursor = 0;
    bool opened = NEXTFILE(*fresh);
    EXPECT_EQ(opened, !c.text.empty());
    std::string text;
    for (int byte; (byte = read_input_byte(*fresh)) >= 0;) text += char(byte);
    EXPECT_EQ(text, c.text);
    std::string names;
    std::string reported = testing::contents(console);
    std::string prefix = "VQ: CAN'T OPEN ";
    for (std::string::size_type at = 0;
         (at = reported.find(prefix, at)) != std::string::npos;) {
      at += prefix.size();
      std::string::size_type end = reported.find('\n', at);
      std::string name = reported.substr(at, end - at);
      if (name.rfind(files.path() + "/", 0) == 0) {
        name = name.substr(files.path().size() + 1);
      }
      names += name + "|";
    }
    EXPECT_EQ(names, c.console);
    std::fclose(console);
  }
}

TEST_F(BufferTest, FillReadsOneLineIntoTheFreeRoom) {
  set_up(16);  // input half: 8 bytes
  open_list({{"a", "abc\ndefghijklmn\n"}}, "a");
  TextBuffer& b = vq().buf;
  EXPECT_EQ(fill_buffer(vq()), 4);
  EXPECT_EQ(fill_buffer(vq()), 4);  // the room left
  EXPECT_EQ(b.TEXTEND, b.BUFEND);
  EXPECT_EQ(fill_buffer(vq()), 0);
  EXPECT_EQ(std::string(b.SCANPTR, b.TEXTEND), "abc\ndefg");
  EXPECT_EQ(b.NLINE, 1);
}

TEST_F(BufferTest, MovtxtCopiesAndRefusesNegativeCounts) {
  set_up(64);
  vq().front.context_threshold = 99;
  vq().front.dump_threshold = 99;
  uint8_t* p = vq().buf.BUFBASE;
  std::string text = "abcdefgh";
  std::copy(text.begin(), text.end(), p);
  MOVTXT(vq(), p + 2, p, 6);  // down, overlapping
  EXPECT_EQ(std::string(p, p + 8), "cdefghgh");
  MOVTXT(vq(), p, p + 4, 0);
  MOVTXT(vq(), p, p + 4, -1);
  EXPECT_EQ(std::string(p, p + 8), "cdefghgh");
  EXPECT_EQ(err(), "NEGATIVE LENGTH AT MOVTXT\nINTERNAL \n");
  EXPECT_EQ(vq().front.exit_value, code_of(Diagnostic::kInternal));
}

// FLUSH on a 64-byte buffer (mid_ptr 32, quarter_ptr 48), whose byte i is
// 'A' + i % 26 before the call.
struct FlushCase {
  friend void PrintTo(const FlushCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  uint8_t mode;
  int view, out, scan, end;
  bool eotext;
  const char* after;  // written|VIEW|SCAN|positions|result
};

class FlushTest : public VqFixture,
                  public ::testing::WithParamInterface<FlushCase> {};

TEST_P(FlushTest, CompactsAndReportsProgress) {
  const FlushCase& c = GetParam();
  set_up(64);
  TextBuffer& b = vq().buf;
  for (int i = 0; i < 64; ++i)
    b.BUFBASE[i] = static_cast<uint8_t>('A' + i % 26);
  *list_head(vq().mem, kScanningModes) = c.mode;
  b.VIEWPTR = b.BUFBASE + c.view;
  b.OUTPTR = b.BUFBASE + c.out;
  b.SCANPTR = b.BUFBASE + c.scan;
  b.TEXTEND = b.BUFBASE + c.end;
  b.EOTEXT = c.eotext;
  int result = FLUSH(vq());
  auto at = [&](const uint8_t* p) { return std::to_string(p - b.BUFBASE); };
  std::string state = out() + "|" + std::string(b.VIEWPTR, b.OUTPTR) + "|" +
                      std::string(b.SCANPTR, b.TEXTEND) + "|" + at(b.VIEWPTR) +
                      " " + at(b.OUTPTR) + " " + at(b.SCANPTR) + " " +
                      at(b.TEXTEND) + " " + at(b.COMMPTR) + "|" +
                      std::to_string(result) + (b.flush_changed ? "" : " idle");
  EXPECT_EQ(state, c.after);
  *list_head(vq().mem, kScanningModes) = 0;
}

INSTANTIATE_TEST_SUITE_P(
    Buffer, FlushTest,
    ::testing::Values(
        // Finished text goes out, the view moves to the bottom, and the scan
        // region past the three-quarter mark goes back to the middle.
        FlushCase{"WritesAndMovesBack", 0, 3, 5, 50, 54, false,
                  "ABC|DE|YZAB|0 2 32 36 32|18"},
        FlushCase{"AtTheEndOnlyWrittenBytesCount", 0, 3, 5, 50, 54, true,
                  "ABC|DE|YZAB|0 2 32 36 32|3"},
        // Below the mark nothing moves; while input remains that still
        // counts as progress.
        FlushCase{"NothingToDoWhileInputRemains", 0, 0, 0, 40, 44, false,
                  "||OPQR|0 0 40 44 32|1 idle"},
        FlushCase{"NothingToDoAtTheEnd", 0, 0, 0, 40, 44, true,
                  "||OPQR|0 0 40 44 32|0 idle"},
        FlushCase{"WrittenBytesBeatOne", 0, 4, 4, 40, 44, false,
                  "ABCD||OPQR|0 0 40 44 32|4"},
        // Output past the middle: the scan region follows the bottom by the
        // same distance, so the gap keeps its size.
        FlushCase{"ScanFollowsTheBottom", 0, 10, 50, 56, 60, false,
                  "ABCDEFGHIJ|KLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWX|EFGH|0 "
                  "40 46 50 46|10"},
        // A call is being collected: nothing is written; the scan region
        // goes to the middle, or to the middle of the gap.
        FlushCase{"CallMovesToTheMiddle", 0x80, 0, 10, 50, 54, false,
                  "|ABCDEFGHIJ|YZAB|0 10 32 36 32|18"},
        FlushCase{"CallMovesToTheMiddleOfTheGap", 0x80, 0, 40, 56, 64, false,
                  "|ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN|EFGHIJKL|0 40 48 "
                  "56 48|8"},
        FlushCase{"CallWithNothingToMove", 0x80, 0, 10, 40, 64, true,
                  "|ABCDEFGHIJ|OPQRSTUVWXYZABCDEFGHIJKL|0 10 40 64 32|0 idle"},
        // A view beyond OUTPTR (text taken back): only what lies below
        // OUTPTR is written.
        FlushCase{"ViewBeyondOutput", 0, 6, 4, 40, 44, true,
                  "ABCD||OPQR|0 0 40 44 32|4"}),
    [](const auto& info) { return std::string(info.param.name); });

// A scanner that finds no keyword anywhere, as the engine runs it: keep
// `lookahead` bytes ahead when input remains, pass one byte at a time, FLUSH
// when no more text can be brought in, and match with the bytes present when
// FLUSH changed nothing.
void pass_everything(Vq& vq, int lookahead) {
  TextBuffer& b = vq.buf;
  long steps = 0;
  auto pass = [&] {
    *b.OUTPTR++ = *b.SCANPTR++;
    b.VIEWPTR = b.OUTPTR;
  };
  while (!(b.EOTEXT && b.SCANPTR == b.TEXTEND)) {
    ASSERT_LT(++steps, 10000000) << "no progress";
    while (b.SCANPTR + lookahead > b.TEXTEND && fill_buffer(vq) > 0) {
    }
    if (b.SCANPTR + lookahead <= b.TEXTEND || fill_buffer(vq) > 0 ||
        (b.EOTEXT && b.SCANPTR < b.TEXTEND)) {
      pass();
      continue;
    }
    if (FLUSH(vq) == 0) break;
    if (!b.flush_changed && b.SCANPTR < b.TEXTEND) pass();
  }
  b.VIEWPTR = b.OUTPTR;
  FLUSH(vq);
}

TEST_F(BufferTest, TextManyTimesLongerThanTheBufferPassesUnchanged) {
  std::string first, second;
  for (int i = 0; i < 400; ++i) {
    first += std::string(static_cast<std::size_t>(i % 37), 'a' + i % 26) + "\n";
  }
  first += std::string(3000, 'L') + "\nno line end";
  for (int i = 0; i < 256; ++i) second += static_cast<char>(i);
  second += "\nlast\n";
  dir_.write("one", first);
  dir_.write("two", second);
  for (int size : {1, 2, 3, 7, 16, 33, 100, 257, 1024, 32767}) {
    for (int lookahead : {8, 127}) {
      SCOPED_TRACE(std::to_string(size) + " " + std::to_string(lookahead));
      auto fresh = std::make_unique<Vq>();
      std::FILE* output = std::tmpfile();
      fresh->front.output_file = vq_standard(output);
      fresh->front.read_mode = "rb";
      fresh->front.buffer_size = size;
      ASSERT_TRUE(setup_buffers(*fresh));
      fresh->buf.file_list = dir("one") + "," + dir("two");
      fresh->buf.cursor = 0;
      fresh->buf.EOTEXT = !NEXTFILE(*fresh);
      pass_everything(*fresh, lookahead);
      EXPECT_TRUE(testing::contents(output) == first + second);
      EXPECT_EQ(fresh->buf.OUTPTR, fresh->buf.BUFBASE);
      EXPECT_EQ(fresh->buf.SCANPTR, fresh->buf.TEXTEND);
      release_buffers(*fresh);
      EXPECT_EQ(fresh->mem.live_blocks, 0);
      std::fclose(output);
    }
  }
}

}  // namespace
}  // namespace vq
