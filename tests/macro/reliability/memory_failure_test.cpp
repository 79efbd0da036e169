// What VQ does when the heap refuses a block: ALLOC reports every refusal on
// standard error, the operation that needed the block reports its
// diagnostic, and the run goes on without what could not be had.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "../front/vq_fixture.h"
#include "macro/base/front.h"
#include "macro/base/memory.h"
#include "macro/base/report.h"
#include "macro/dictionary/records.h"
#include "macro/dictionary/skips.h"
#include "macro/dictionary/tree.h"
#include "macro/engine/process.h"
#include "macro/engine/scanner.h"
#include "macro/vq.h"

namespace vq {
namespace {

using testing::contents;
using testing::ScratchDir;

// A macro A(x) that writes [x]; its expansion is scanned again.
constexpr char kBracketMacro[] =
    ".MCDEF.A(#X).MCEQU.[#X].MCEQU.BEG=(.MCEQU.END=).MCEND.";

std::string refused(long bytes) {
  return "VQ: CAN'T ALLOCATE " + std::to_string(bytes) + " BYTES\n";
}

// True when text is count allocation reports, of any sizes.
bool only_refusals(const std::string& text, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += "VQ: CAN'T ALLOCATE [0-9]+ BYTES\n";
  return std::regex_match(text, std::regex(all));
}

// What one whole run wrote, and its result.
struct RunOutcome {
  int exit_value;
  std::string out, err, con;
  long live_blocks;
};

// A whole run of VQ with the given arguments after the program's name, the
// heap limited to limit bytes from the start.
RunOutcome run_limited(long limit, std::vector<std::string> args) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  std::FILE* con = std::tmpfile();
  auto v = std::make_unique<Vq>();
  v->front.output_file = vq_standard(out);
  v->front.error_file = vq_standard(err);
  v->front.std_err = vq_standard(con);
  v->mem.alloc_limit = limit;
  args.insert(args.begin(), "VQ");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  RunOutcome r;
  r.exit_value = run(*v, static_cast<int>(argv.size()), argv.data());
  r.out = contents(out);
  r.err = contents(err);
  r.con = contents(con);
  r.live_blocks = v->mem.live_blocks;
  std::fclose(out);
  std::fclose(err);
  std::fclose(con);
  return r;
}

// Set-up refused at each of its steps: the allocation reports, then NO
// ENOUGH MEMORY FOR BUFFERS; the input is not processed, the exit value is
// -1, and whatever set-up had obtained is given back.
TEST(MemoryFailure, SetUpRefusedSkipsProcessingWithExitValueMinusOne) {
  ScratchDir dir;
  const std::string input = dir.write("in.txt", "text\n");
  const std::string no_messages = "-T" + dir.path("NONE.MSG");
  const std::string cant_read =
      "VQ: CAN'T READ MESSAGE FILE " + dir.path("NONE.MSG") + "\n";
  const long node = static_cast<long>(sizeof(Node));
  const long table = 256 * static_cast<long>(sizeof(void*));
  std::string carving;
  for (long k = 25; k >= 1; --k) carving += refused(k * node);
  struct Case {
    const char* step;
    long limit;
    std::string reports;
    std::string error_file;
  } cases[] = {
      {"text buffer", 0, refused(1024), ""},
      {"stack chunk", 1024, refused(2040), "STACK OVFL \n"},
      {"first-character table", 1024 + 2040, refused(table), ""},
      // No node for the second system definition (.MCDEF. needs none).
      {"tree nodes", 1024 + 2040 + table, carving, "TREE OVFL \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    const RunOutcome r =
        run_limited(c.limit, {no_messages, "-M99,99,99", input});
    EXPECT_EQ(r.exit_value, -1);
    EXPECT_EQ(r.con,
              cant_read + c.reports + "VQ: NO ENOUGH MEMORY FOR BUFFERS\n");
    EXPECT_EQ(r.err, c.error_file);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.live_blocks, 0);
  }
  // With enough for the set-up the same run processes its input.
  const RunOutcome ok = run_limited(1L << 20, {no_messages, input});
  EXPECT_EQ(ok.exit_value, 0);
  EXPECT_EQ(ok.out, "text\n");
}

// A message file that cannot be held: the built-in texts stay, the run goes
// on and its diagnostics use them.
TEST(MemoryFailure, MessageBlockRefusedKeepsTheBuiltInTexts) {
  ScratchDir dir;
  // 70000 bytes of "X\n": more than one block can hold.
  std::string messages;
  while (messages.size() < 70000) messages += "X\n";
  const std::string file = dir.write("BIG.MSG", messages);
  const std::string input = dir.write("in.txt", ".MCNOTE.hi.MCEND.ok");
  const RunOutcome r = run_limited(-1, {"-T" + file, input});
  EXPECT_EQ(r.con,
            refused(70000) + "VQ: CAN'T READ MESSAGE FILE " + file + "\n");
  EXPECT_EQ(r.err, "NOTE <==<.MCNOTE.hi.MCEND.>==>\n");
  EXPECT_EQ(r.out, "ok");
  EXPECT_EQ(r.exit_value, 0);
  EXPECT_EQ(r.live_blocks, 0);
}

class MemoryFailureTest : public testing::VqFixture {
 protected:
  void SetUp() override {
    vq().front.context_threshold = 99;
    vq().front.marker_threshold = 99;
    vq().front.dump_threshold = 99;
    set_up();
  }
  // Processes text as one file list, as a command line naming it would.
  void process(const std::string& text) {
    vq().buf.cursor = -1;
    handle_positional(vq(), dir_.write("in.txt", text));
    PROCESS(vq());
  }
  // Heap bytes that processing text takes from a state of its own that has
  // first processed before.
  long bytes_taken(const std::string& before, const std::string& text) {
    Vq probe;
    probe.front.error_file = vq().front.error_file;
    probe.front.output_file = vq().front.output_file;
    probe.front.std_err = vq().front.std_err;
    EXPECT_TRUE(setup_buffers(probe));
    auto run_text = [&](const std::string& t) {
      probe.buf.cursor = -1;
      handle_positional(probe, dir_.write("probe.txt", t));
      PROCESS(probe);
    };
    run_text(before);
    const long budget = 1L << 30;
    probe.mem.alloc_limit = budget;
    run_text(text);
    const long taken = budget - probe.mem.alloc_limit;
    release_buffers(probe);
    EXPECT_EQ(probe.mem.live_blocks, 0);
    return taken;
  }
  // What went to the three streams since the last call.
  void take(std::string& o, std::string& e, std::string& c) {
    const std::string all_o = out(), all_e = err(), all_c = con();
    o = all_o.substr(seen_out_);
    e = all_e.substr(seen_err_);
    c = all_c.substr(seen_con_);
    seen_out_ = all_o.size();
    seen_err_ = all_e.size();
    seen_con_ = all_c.size();
  }
  ScratchDir dir_;
  size_t seen_out_ = 0, seen_err_ = 0, seen_con_ = 0;
};

// Leaves exactly room bytes of the current stack chunk free, by one MARKERS
// frame holding an empty marker.
void leave_stack_room(Vq& v, long room) {
  const long free_now = v.mem.top - v.mem.chunk;
  ASSERT_GE(free_now - room, kFrameHeaderSize + 8);
  uint8_t* marker = PUSH(
      v, kMarkers, static_cast<unsigned>(free_now - room - kFrameHeaderSize));
  ASSERT_NE(marker, nullptr);
  marker[0] = 0;
  ASSERT_EQ(v.mem.top - v.mem.chunk, room);
}

// Every push of a call (its mode byte, closer and found-keyword frames, its
// argument text, its argument table) may be the one that needs a new chunk.
// Whichever it is, ALLOC reports the refused chunk, STACK OVFL follows, and
// the call is left as plain text: when the call is begun, its keyword and
// opener; when it ends, its whole text (a refused argument text is dropped,
// then the table is refused too).  The frame that took up the room stays
// open to the end of the input: NOT ENDED.
TEST_F(MemoryFailureTest, RefusedStackChunkLeavesTheCallAsPlainText) {
  process(kBracketMacro);
  std::string o, e, c;
  take(o, e, c);
  ASSERT_EQ(e, "");
  vq().mem.alloc_limit = 0;
  const std::string at_eof = "NOT ENDED AT EOF \n";
  const std::string at_begin = "STACK OVFL <==<A>==>\n";
  const std::string at_end = "STACK OVFL <==<A(z)>==>\n";
  struct Shape {
    const char* outcome;
    std::string error_file;
    int refusals;
  } shapes[] = {
      {"begin refused", at_begin + at_eof, 1},
      {"argument and table refused", at_end + at_end + at_eof, 2},
      {"table refused", at_end + at_eof, 1},
  };
  std::string outcomes;
  for (long room = 16; room <= 400; room += 8) {
    SCOPED_TRACE(room);
    leave_stack_room(vq(), room);
    vq().front.exit_value = 0;
    process("A(z)");
    take(o, e, c);
    std::string outcome = "?";
    if (o == "[z]") {
      outcome = "carried out";
      EXPECT_EQ(e, at_eof);
      EXPECT_EQ(c, "");
      EXPECT_EQ(vq().front.exit_value, code_of(Diagnostic::kNotEnded));
    } else {
      EXPECT_EQ(o, "A(z)");
      for (const Shape& shape : shapes) {
        if (e != shape.error_file) continue;
        outcome = shape.outcome;
        std::string reports;
        for (int i = 0; i < shape.refusals; ++i) reports += refused(kChunkSize);
        EXPECT_EQ(c, reports);
      }
      EXPECT_NE(outcome, "?") << e;
      EXPECT_EQ(vq().front.exit_value, code_of(Diagnostic::kStackOvfl));
    }
    if (outcomes.find(outcome) == std::string::npos) outcomes += outcome + "|";
    EXPECT_EQ(vq().mem.top, vq().mem.base);
  }
  // From too little room to enough: refusals at the beginning, then at the
  // end of the call (which of its two pushes depends on the frame sizes),
  // then none.
  EXPECT_EQ(outcomes.rfind("begin refused|", 0), 0u) << outcomes;
  EXPECT_NE(outcomes.find("table refused|carried out|"), std::string::npos)
      << outcomes;
}

// No node for a new keyword: ALLOC reports each size tried while carving, 25
// nodes down to 1, then TREE OVFL; the definition is dropped and the longest
// keyword length stays as it was.
TEST_F(MemoryFailureTest, TreeOverflowDropsTheDefinition) {
  const std::string key = "ALONGKEYWORDOF21BYTES";
  const std::string define = ".MCDEF." + key + ".MCEQU.y.MCEND.";
  // Alone under its first letter, the keyword needs no node: the probe
  // measures the definition's own blocks.
  const long definition_bytes = bytes_taken("", define);
  process(".MCDEF.AB.MCEQU.x.MCEND.");
  while (vq().dict.pool != nullptr) GETNODE(vq(), nullptr, 1, nullptr);
  const int longest = vq().dict.MAXCALLLTH;
  std::string o, e, c;
  take(o, e, c);

  vq().mem.alloc_limit = definition_bytes;
  process(define);
  take(o, e, c);
  std::string carving;
  for (long k = 25; k >= 1; --k) carving += refused(k * sizeof(Node));
  EXPECT_EQ(c, carving);
  EXPECT_EQ(e, "TREE OVFL <==<" + define + ">==>\n");
  EXPECT_EQ(vq().front.exit_value, code_of(Diagnostic::kTreeOvfl));
  EXPECT_EQ(vq().dict.MAXCALLLTH, longest);

  process("AB " + key);
  take(o, e, c);
  EXPECT_EQ(o, "x " + key);
  EXPECT_EQ(e, "");
}

// No memory for a definition (its scratch table of parameter names, or its
// own block) or for a skip record: ALLOC's report, DEF OVFL, nothing defined.
TEST_F(MemoryFailureTest, DefinitionOverflowDefinesNothing) {
  const std::string macro = ".MCDEF.ALONGKEYWORDOF21BYTES.MCEQU.y.MCEND.";
  const std::string skip = ".MCLIT.BEG=<<.MCEQU.END=>>.MCEND.";
  const std::string use = "ALONGKEYWORDOF21BYTES <<z>>";
  const int longest = vq().dict.MAXCALLLTH;
  const long live = vq().mem.live_blocks;
  for (const std::string& define : {macro, skip}) {
    const long taken = bytes_taken("", define);
    // Refused at the first block, then at the last one.
    for (long limit : {0L, taken - 1}) {
      SCOPED_TRACE(define + " " + std::to_string(limit));
      vq().mem.alloc_limit = limit;
      vq().front.exit_value = 0;
      std::string o, e, c;
      take(o, e, c);
      process(define);
      take(o, e, c);
      EXPECT_TRUE(only_refusals(c, 1)) << c;
      EXPECT_EQ(e, "DEF OVFL <==<" + define + ">==>\n");
      EXPECT_EQ(vq().front.exit_value, code_of(Diagnostic::kDefOvfl));
      EXPECT_EQ(vq().dict.MAXCALLLTH, longest);
      vq().mem.alloc_limit = -1;
      process(use);
      take(o, e, c);
      EXPECT_EQ(o, use);
    }
  }
  EXPECT_EQ(vq().mem.live_blocks, live);
  // The skip record comes last: its size is the one refused, and the
  // definition block taken before it is given back.
  vq().mem.alloc_limit = bytes_taken("", skip) - 1;
  std::string o, e, c;
  take(o, e, c);
  process(skip);
  take(o, e, c);
  EXPECT_EQ(c, refused(sizeof(SkipRecord)));
  EXPECT_EQ(vq().mem.live_blocks, live);
}

// No memory for a default value: DEF OVFL, and the parameter is left
// without a default; the other parameters keep theirs.
TEST_F(MemoryFailureTest, DefaultValueRefusedLeavesTheParameterWithout) {
  process(
      ".MCDEF.EXT=(#A+#B).MCEQU.SUM(#A,#B).MCEQU.BEG=(.MCEQU.DLM=,"
      ".MCEQU.END=).MCEND.");
  std::string o, e, c;
  take(o, e, c);
  // Room for the first value (2 bytes of text and its 16-bit length) only.
  vq().mem.alloc_limit = 4;
  process(".MCSET.SUM(55,77).MCEND.SUM");
  take(o, e, c);
  EXPECT_EQ(c, refused(4));
  // The innermost open call is SUM, closed by its ')'.
  EXPECT_EQ(e, "DEF OVFL <==<SUM(55,77)>==>\n");
  EXPECT_EQ(o, "(55+)");
  EXPECT_EQ(vq().front.exit_value, code_of(Diagnostic::kDefOvfl));
}

}  // namespace
}  // namespace vq
