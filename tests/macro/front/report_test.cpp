// REPORT: the diagnostic line with its innermost range and context, the
// thresholds, the exit value and the marker in the output file.

#include "macro/base/report.h"

#include <new>
#include <string>
#include <vector>

#include "macro/base/memory.h"
#include "macro/dictionary/records.h"
#include "macro/dictionary/skips.h"
#include "macro/engine/scanner.h"
#include "vq_fixture.h"

namespace vq {
namespace {

using testing::VqFixture;

// A definition made in the test: its four strings in storage of its own.
struct TestDef {
  // Packs keyword, two empty strings and closer as length-prefixed bytes, with one length byte
  // before each string's text.
  explicit TestDef(const std::string& keyword, const std::string& closer = "")
      : strings() {
    for (const std::string& s :
         {keyword, std::string(), std::string(), closer}) {
      strings.push_back(static_cast<uint8_t>(s.size()));
      strings.insert(strings.end(), s.begin(), s.end());
    }
    // Both pointers aim into the vector, so they hold only while this TestDef lives and the vector
    // is left unchanged.
    def.strings = strings.data();
    def.nparams = 1;
    // Skips the keyword's length byte and text, then the two empty strings' length bytes. For
    // ".MCNOTE." that is 1+8+1+1 = 11, the length byte of ".MCEND.", the same form as the {1, ','}
    // delimiters below.
    closer_text = strings.data() + 1 + keyword.size() + 1 + 1;
  }
  std::vector<uint8_t> strings;
  Definition def;
  const uint8_t* closer_text;
};

// Uses a 64-byte buffer, so SCANPTR starts at offset 32 and the processed text of each test must
// stay below it.
class ReportTest : public VqFixture {
 protected:
  void SetUp() override { set_up(64); }
  // Purging at the oldest frame removes it and every newer one. With no frame pushed, the mark
  // stays null and nothing is purged.
  void TearDown() override { PURGE(vq(), first_frame_); }

  // Puts processed text at the bottom of the buffer and unscanned text at
  // SCANPTR.
  void text(const std::string& processed, const std::string& unscanned) {
    TextBuffer& b = vq().buf;
    std::copy(processed.begin(), processed.end(), b.BUFBASE);
    // Both pointers at the end of the processed text make the context range empty unless a test
    // moves VIEWPTR back.
    b.OUTPTR = b.VIEWPTR = b.BUFBASE + processed.size();
    std::copy(unscanned.begin(), unscanned.end(), b.SCANPTR);
    b.TEXTEND = b.SCANPTR + unscanned.size();
  }
  uint8_t* at(int offset) { return vq().buf.BUFBASE + offset; }

  void remember(uint8_t* frame) {
    // Keeps only the first frame, so TearDown's single PURGE releases all frames a test pushed.
    if (first_frame_ == nullptr) first_frame_ = frame;
  }
  void push_mode(uint8_t mode) {
    uint8_t* p = PUSH(vq(), kScanningModes, 1);
    *p = mode;
    remember(p);
  }
  void push_found(Found record, int offset) {
    uint8_t* p = PUSH(vq(), kFoundKeywords, sizeof(FoundFrame));
    // Constructs the record in the stack frame's payload, which the stack tests show is
    // pointer-aligned.
    auto* f = new (p) FoundFrame();
    f->record = record;
    f->pos = at(offset);
    remember(p);
  }
  SecondaryFrame* push_secondary(TestDef& owner, uint8_t bits,
                                 const uint8_t* keyword) {
    uint8_t* p = PUSH(vq(), kActiveSecondaryKeywords, sizeof(SecondaryFrame));
    auto* f = new (p) SecondaryFrame();
    // In these tests 0xC0 is added for a closer frame and 0x80 for a delimiter frame, on top of
    // the owner's own flags.
    f->flags = static_cast<uint8_t>(owner.def.flags | bits);
    f->owner = &owner.def;
    f->keyword = keyword;
    remember(p);
    return f;
  }
  // A Found names either a definition (primary keyword) or a secondary frame.
  static Found primary(TestDef& d) {
    Found f;
    f.def = &d.def;
    return f;
  }
  static Found secondary(SecondaryFrame* s) {
    Found f;
    f.sec = s;
    return f;
  }

  uint8_t* first_frame_ = nullptr;
};

// NOTE is code 0, so reporting it leaves exit_value at 0. Under the fixture's thresholds, neither
// context nor a marker is written.
TEST_F(ReportTest, NoteOfACompletedCallShowsTheCallOnly) {
  TestDef note(".MCNOTE.", ".MCEND.");
  text(".MCNOTE.hello", ".MCEND.rest");
  push_mode(0x80);
  SecondaryFrame* closer = push_secondary(note, 0xC0, note.closer_text);
  push_found(primary(note), 0);
  vq().scan.found = secondary(closer);
  REPORT(vq(), Diagnostic::kNote);
  EXPECT_EQ(err(), "NOTE <==<.MCNOTE.hello.MCEND.>==>\n");
  EXPECT_EQ(out(), "");
  EXPECT_EQ(vq().front.exit_value, 0);
}

// The call ranges run from each found position to the end of the found closer. B starts at offset
// 4 and gives "B(y)". A starts at 0 and gives "A(x,B(y)".
TEST_F(ReportTest, NestedCallsShowEachEnclosingCallUpToTheInnerOne) {
  TestDef a("A", ")"), b("B", ")");
  text("A(x,B(y", "),z)");
  push_mode(0x80);
  push_secondary(a, 0xC0, a.closer_text);
  push_found(primary(a), 0);
  uint8_t comma[] = {1, ','};
  SecondaryFrame* delimiter = push_secondary(a, 0x80, comma);
  // Offset 3 is the comma, recorded as A's found delimiter.
  push_found(secondary(delimiter), 3);
  push_mode(0x90);  // a call inside .MCSET.
  SecondaryFrame* closer = push_secondary(b, 0xC0, b.closer_text);
  push_found(primary(b), 4);
  vq().scan.found = secondary(closer);
  // The line number is printed as stored, sign included.
  vq().buf.NLINE = -3;
  REPORT(vq(), Diagnostic::kNoKey);
  // The closer passes over its own call's mode: A's kind is MCALL.
  EXPECT_EQ(err(),
            "NO KEY <==<B(y)>==>MCALL <==<A(x,B(y)>==>IN CONTEXT "
            "<==<>==><==<),z)>==>LINE # -3 FILE \n");
}

// The found delimiter ends the range at OUTPTR, so "," is not shown and no enclosing kind follows,
// although mode 0x88 is ALT.
TEST_F(ReportTest, FoundDelimiterHasNoTailAndKeepsTheModeCursorAtTheTop) {
  TestDef a("AB", ")");
  text("AB(x", ",y)");
  push_mode(0x88);  // ALT
  push_found(primary(a), 0);
  uint8_t comma[] = {1, ','};
  SecondaryFrame* delimiter = push_secondary(a, 0x80, comma);
  vq().scan.found = secondary(delimiter);
  REPORT(vq(), Diagnostic::kNoKey);
  EXPECT_EQ(
      err(),
      "NO KEY <==<AB(x>==>IN CONTEXT <==<>==><==<,y)>==>LINE # 0 FILE \n");
}

// Enclosing calls are listed innermost first: IN before OUT.
TEST_F(ReportTest, PrimaryKeywordStartsAtOutptrAndEnclosingCallsFollow) {
  TestDef outer("OUT", ")"), inner("IN", ")"), key(".MCUND.");
  text("OUT(IN(", ".MCUND.");
  push_mode(0x80);
  push_found(primary(outer), 0);
  push_mode(0x80);
  push_found(primary(inner), 4);
  vq().scan.found = primary(key);
  REPORT(vq(), Diagnostic::kSysKey);
  // An enclosing call with no delimiter recorded shows its keyword only.
  EXPECT_EQ(err(),
            "SYS KEY <==<.MCUND.>==>MCALL <==<IN>==>MCALL <==<OUT>==>"
            "IN CONTEXT <==<>==><==<.MCUND.>==>LINE # 0 FILE \n");
  // The marker is the diagnostic name between fifteen asterisks on each side, with no newline.
  EXPECT_EQ(out(), "***************SYS KEY***************");
}

// Skip regions are listed newest first: the COM frame pushed last precedes LIT.
TEST_F(ReportTest, SkipRegionsAreNamedByKindWithTheirOpeningKeyword) {
  TestDef lit("<<"), com("/*");
  lit.def.flags = 0x0C;
  com.def.flags = 0x08;
  text("x", "abc");
  push_mode(0x20);
  push_secondary(lit, 0xC0, lit.closer_text);
  push_mode(0x60);
  push_secondary(com, 0xC0, com.closer_text);
  // An empty Found means no keyword was found.
  vq().scan.found = Found();
  vq().buf.EOTEXT = true;
  vq().front.marker_threshold = 99;
  REPORT(vq(), Diagnostic::kNotEnded);
  EXPECT_EQ(err(),
            "NOT ENDED AT EOF COM <==</*>==>LIT <==<<<>==>"
            "IN CONTEXT <==<>==><==<abc>==>LINE # 0 FILE \n");
}

// With no found keyword, B's frames (the newest) are skipped and only A is listed.
TEST_F(ReportTest, WithoutFoundKeywordTheTopCallFrameIsLeftOut) {
  TestDef a("A", ")"), b("BB", ")");
  text("A(x BB(y", "");
  push_mode(0x80);
  push_found(primary(a), 0);
  push_mode(0x80);
  push_found(primary(b), 4);
  vq().scan.found = Found();
  // A view beyond OUTPTR shows as an empty range.
  vq().buf.VIEWPTR = vq().buf.OUTPTR + 2;
  vq().buf.file_list = "ONE,TWO,THREE";
  // Offset 4 is just past "ONE,", so the rest of the list, "TWO,THREE", is printed as the file.
  vq().buf.current_name = 4;
  REPORT(vq(), Diagnostic::kBadMcall);
  EXPECT_EQ(err(),
            "BAD MCALL MCALL <==<A>==>IN CONTEXT <==<>==><==<>==>LINE # 0 "
            "FILE TWO,THREE \n");
}

// PrintTo lets gtest name a failing case by its name instead of its bytes.
struct ThresholdCase {
  friend void PrintTo(const ThresholdCase& c, std::ostream* os) {
    *os << c.name;
  }
  const char* name;
  int16_t context, marker, dump;
  Diagnostic code;
  const char* line;
  const char* output;
};

class ThresholdTest : public ReportTest,
                      public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(ThresholdTest, DecideWhatIsWritten) {
  const ThresholdCase& c = GetParam();
  TestDef note(".MCNOTE.", ".MCEND.");
  text("ab.MCNOTE.hi", ".MCEND.");
  push_mode(0x80);
  SecondaryFrame* closer = push_secondary(note, 0xC0, note.closer_text);
  push_found(primary(note), 2);
  // The context range becomes offsets 2 to 12, ".MCNOTE.hi", which is visible in AllZero_Note.
  vq().buf.VIEWPTR = vq().buf.BUFBASE + 2;
  vq().scan.found = secondary(closer);
  vq().front.context_threshold = c.context;
  vq().front.marker_threshold = c.marker;
  vq().front.dump_threshold = c.dump;
  REPORT(vq(), c.code);
  // The dump, when due, follows the line.
  EXPECT_EQ(err().substr(0, std::string(c.line).size()), c.line);
  // Example: Defaults_Note has dump 14 against NOTE's code 0, so the error file holds exactly the
  // line.
  if (c.dump > code_of(c.code)) {
    EXPECT_EQ(err(), c.line);
  }
  EXPECT_EQ(out(), c.output);
}

// MarkerOnly shows the thresholds acting apart: context 20 keeps the context away, while marker 5
// still writes the LONG MARK marker.
INSTANTIATE_TEST_SUITE_P(
    Report, ThresholdTest,
    ::testing::Values(
        ThresholdCase{"Defaults_Note", 1, 2, 14, Diagnostic::kNote,
                      "NOTE <==<.MCNOTE.hi.MCEND.>==>\n", ""},
        ThresholdCase{"AllZero_Note", 0, 0, 0, Diagnostic::kNote,
                      "NOTE <==<.MCNOTE.hi.MCEND.>==>IN CONTEXT "
                      "<==<.MCNOTE.hi>==><==<.MCEND.>==>LINE # 0 FILE \n",
                      "***************NOTE***************"},
        ThresholdCase{"AllHigh_Internal", 99, 99, 99, Diagnostic::kInternal,
                      "INTERNAL <==<.MCNOTE.hi.MCEND.>==>\n", ""},
        ThresholdCase{"MarkerOnly", 20, 5, 99, Diagnostic::kLongMark,
                      "LONG MARK <==<.MCNOTE.hi.MCEND.>==>\n",
                      "***************LONG MARK***************"}),
    [](const auto& info) { return std::string(info.param.name); });

// A context threshold of 99 keeps each diagnostic to its name alone.
TEST_F(ReportTest, ExitValueOnlyGrowsAndMarkersUseTheMessageTable) {
  vq().front.context_threshold = 99;
  // The message table replaces both the asterisk marker and the diagnostic's printed name.
  vq().front.messages[kMsgMarker] = "#";
  vq().front.messages[kMsgFirstCode + code_of(Diagnostic::kCheckErr)] = "CHK";
  // Traced through: 5 raises exit_value to 5, 3 leaves it, 12 raises it to 12, and 0 leaves it at
  // 12. Only the first three write a marker.
  for (int code : {5, 3, 12, 0}) REPORT(vq(), static_cast<Diagnostic>(code));
  EXPECT_EQ(vq().front.exit_value, code_of(Diagnostic::kCheckErr));
  EXPECT_EQ(out(), "#EMPTY KEY##NO SYS KEY##CHK#");
  EXPECT_EQ(err(), "EMPTY KEY \nNO SYS KEY \nCHK \nNOTE \n");
}

TEST(ReportKind, FollowsTheModeBits) {
  // kind_name reads only the mode byte and the state, so a Vq with no buffers set up is enough.
  auto state = std::make_unique<Vq>();
  const std::vector<std::pair<int, std::string>> cases = {
      {0x00, "MCALL"}, {0x80, "MCALL"}, {0x20, "LIT"}, {0xA0, "LIT"},
      {0x60, "COM"},   {0x70, "COM"},   {0x90, "SET"}, {0x18, "SET"},
      {0x88, "ALT"},   {0x40, "MCALL"}};
  for (const auto& [mode, kind] : cases) {
    // Streaming the mode names the failing case in the message.
    EXPECT_EQ(kind_name(*state, static_cast<uint8_t>(mode)), kind) << mode;
  }
}

}  // namespace
}  // namespace vq
