// The dump: its output forms, and the whole dump for the states the dump is
// usually read in (only the system directives; a note at -M0,0,0; long
// arguments and default values; bytes with the high bit set).

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "macro/base/report.h"
#include "macro/dictionary/dump_format.h"
#include "macro/dictionary/dump_records.h"
#include "process_fixture.h"

namespace vq {
namespace {

using testing::masked;
using testing::ProcessFixture;

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(QV_TEST_DATA) + "/unit/dump/" + name,
                   std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class DumpTest : public ProcessFixture {};

const uint8_t kHighBytes[] = {'A', 0xC1, 0x01, '~', 0x7F};

struct FormCase {
  const char* name;
  void (*write)(Vq&);
  std::string want;  // area dumps masked to AREA(words), text addresses to @
};

const FormCase kForms[] = {
    {"number_zero", [](Vq& vq) { dump_number(vq, 0); }, "00\t0\n"},
    {"number_byte", [](Vq& vq) { dump_number(vq, 255); }, "0377\t255\n"},
    {"number_negative", [](Vq& vq) { dump_number(vq, -1); }, "0177777\t-1\n"},
    {"number_wraps_to_16_bits", [](Vq& vq) { dump_number(vq, 0x18000); },
     "0100000\t-32768\n"},
    {"text_empty", [](Vq& vq) { dump_text(vq, kHighBytes, 0); },
     "@/000000/EMPTY TEXT\n"},
    {"text_high_bit_printable", [](Vq& vq) { dump_text(vq, kHighBytes, 5); },
     "@/000005/101 301 001 176 177 AA.~.\n"},
    {"item_parameter_reference",
     [](Vq& vq) {
       static const uint8_t ref[] = {0xFE};
       dump_item(vq, ref);
     },
     "0376\t254\n"},
    {"item_counted_string",
     [](Vq& vq) {
       static const uint8_t s[] = {3, 'a', 'b', 'c', 'z'};
       dump_item(vq, s);
     },
     "@/000003/141 142 143 abc\n"},
    {"area_null", [](Vq& vq) { dump_area(vq, nullptr, 8); }, "NULL\n"},
};

TEST_F(DumpTest, OutputForms) {
  set_up();
  for (const FormCase& c : kForms) {
    SCOPED_TRACE(c.name);
    const std::string before = err();
    c.write(vq());
    EXPECT_EQ(masked(err().substr(before.size())), c.want);
  }
}

TEST_F(DumpTest, AreaShowsLittleEndianWordsThenPrintableBytes) {
  set_up();
  const uint8_t bytes[] = {'A', 'B', 0x01, 0xFF};
  dump_area(vq(), bytes, 4);
  const std::string line = err();
  ASSERT_EQ(line.size(), std::string("000000/ 041101 177401 AB..\n").size());
  EXPECT_EQ(line.substr(6), "/ 041101 177401 AB..\n");
}

TEST_F(DumpTest, LongAreasAndTextsAreCut) {
  set_up();
  const std::string a(300, 'a');
  const auto* p = reinterpret_cast<const uint8_t*>(a.data());
  dump_area(vq(), p, 300);
  std::string words;
  for (int i = 0; i < 128; ++i) words += "060541 ";
  EXPECT_EQ(err().substr(0, 15), "TOO LONG AREA:\n");
  EXPECT_EQ(err().substr(21), "/ " + words + std::string(256, 'a') + "\n");

  const std::string before = err();
  dump_text(vq(), p, 256);
  std::string octal;
  for (int i = 0; i < 255; ++i) octal += "141 ";
  EXPECT_EQ(masked(err().substr(before.size())),
            "@/000400/TOO LONG TEXT:\n" + octal + std::string(255, 'a') + "\n");
}

// Only the system directives: the end record alone under ACTIVE SKIPS, the
// fourteen keywords under a node of depth 3 for ".MC", NULL for the
// parameter tables of .MCBRK. and .MCCLR., and the node pool.
TEST_F(DumpTest, SystemDirectivesOnly) {
  set_up();
  DUMP(vq());
  EXPECT_EQ(masked(err()), ReadFixture("system_only.txt"));
}

// With -M0,0,0 a note writes its context, the marker and the dump, which
// shows the note's call as it stands while the directive acts.
TEST_F(DumpTest, NoteAtZeroThresholds) {
  set_up(64);
  vq().front.context_threshold = 0;
  vq().front.marker_threshold = 0;
  vq().front.dump_threshold = 0;
  process(".MCNOTE.hi.MCEND.\n");
  EXPECT_EQ(out(), "***************NOTE***************\n");
  const std::string dump = masked(err());
  EXPECT_EQ(
      dump.substr(0, dump.find("LINE # 1 FILE ")),
      "NOTE <==<.MCNOTE.hi.MCEND.>==>IN CONTEXT <==<>==><==<.MCEND.\n>==>");
  const std::size_t start = dump.find("\nBUFFER:");
  ASSERT_NE(start, std::string::npos);
  EXPECT_EQ(dump.substr(start, dump.find(" NONACTIVE SKIPS:") - start),
            ReadFixture("note_head.txt"));
  EXPECT_NE(dump.find("NLINE 01\t1\nEOTEXT FALSE\n MAXCALLLTH 010\t8\n"),
            std::string::npos);
}

TEST_F(DumpTest, LongArgumentFrameIsCut) {
  set_up();
  vq().front.dump_threshold = 0;
  process(".MCNOTE." + std::string(300, 'x') + ".MCEND.\n");
  // The argument text frame: 2 length bytes and 300 bytes of text.
  EXPECT_NE(masked(err()).find("\n0456\t302\nTOO LONG AREA:\nAREA(128)\n"),
            std::string::npos);
  // The first word is the length 300; the printable form shows its bytes
  // 0x2C and 0x01, then the first 254 bytes of the text.
  EXPECT_NE(err().find("/ 000454 074170 "), std::string::npos);
  EXPECT_NE(err().find(",." + std::string(254, 'x') + "\n"), std::string::npos);
}

TEST_F(DumpTest, LongDefaultValueIsCut) {
  set_up();
  process(
      ".MCDEF.M(#X).MCEQU.#X.MCEQU.BEG=(.MCEQU.END=).MCEND."
      ".MCSET.M(" +
      std::string(300, 'y') + ").MCEND.\n");
  DUMP(vq());
  std::string octal;
  for (int i = 0; i < 255; ++i) octal += "171 ";
  EXPECT_NE(
      masked(err()).find("@/000002/043 130 #X\n@/000454/TOO LONG TEXT:\n" +
                         octal + std::string(255, 'y') + "\n"),
      std::string::npos);
}

// The nodes listed under FREE NODES: the text's definitions take two (a
// node for "A" and one for "AD"), .MCCLR. gives them back, and the system
// directives take back the six they need.
TEST_F(DumpTest, FreeNodesAfterClear) {
  set_up();
  auto free_nodes = [this] {
    const std::size_t before = err().size();
    DUMP(vq());
    const std::string dump = masked(err().substr(before));
    const std::size_t to = dump.find("SYSTEM:\n");
    int listed = 0;
    for (std::size_t at = dump.find("AREA(64)", dump.find("FREE NODES:\n"));
         at < to; at = dump.find("AREA(64)", at + 1)) {
      ++listed;
    }
    return listed;
  };
  EXPECT_EQ(free_nodes(), 19);
  process(
      ".MCDEF.AB.MCEQU.1.MCEND..MCDEF.AC.MCEQU.2.MCEND."
      ".MCDEF.AD1.MCEQU.3.MCEND..MCDEF.AD2.MCEQU.4.MCEND.\n");
  EXPECT_EQ(free_nodes(), 17);
  process(".MCCLR.\n");
  EXPECT_EQ(free_nodes(), 19);
}

TEST_F(DumpTest, HighBitKeywordBytesPrintAsTheirLowSevenBits) {
  set_up();
  process(".MCDEF.\xC1\xE2.MCEQU.x.MCEND.\n");
  DUMP(vq());
  EXPECT_NE(masked(err()).find("@/000002/301 342 Ab\n"), std::string::npos);
}

}  // namespace
}  // namespace vq
