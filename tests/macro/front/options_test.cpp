// Reading the command line: options, their numbers and names, the -O
// pre-scan, and the positional words of a command-file line.

#include <string>
#include <vector>

#include "macro/base/front.h"
#include "macro/level.h"
#include "vq_fixture.h"

namespace vq {
namespace {

using testing::ScratchDir;
using testing::VqFixture;

// Reads command lines through read_arguments: read puts the program name "VQ" first and passes the
// words as argv, and the scratch directory holds the files the tests name.
class OptionsTest : public VqFixture {
 protected:
  // args is taken by value so that a.data() gives writable pointers, which stay valid for the
  // whole read_arguments call.
  void read(std::vector<std::string> args) {
    args.insert(args.begin(), "VQ");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    read_arguments(vq(), static_cast<int>(argv.size()), argv.data());
  }
  // Gives the context, marker and dump thresholds as "c,m,d", the form the -M cases compare
  // against.
  std::string thresholds() {
    const Front& f = vq().front;
    return std::to_string(f.context_threshold) + "," +
           std::to_string(f.marker_threshold) + "," +
           std::to_string(f.dump_threshold);
  }
  // read_arguments may open the input and output files, so both are closed here.
  ~OptionsTest() override {
    vq_close(vq().buf.input);
    vq_close(vq().front.output_file);
  }
  ScratchDir dir_;
};

TEST_F(OptionsTest, ThresholdsTakeUpToThreeNumbersEachFollowedByAComma) {
  // Each pair is an -M argument and the thresholds it should give; the unchanged ones stay at
  // 1,2,14. An empty or unreadable number ends the reading ("-M5,,7" gives 5,2,14), and
  // out-of-range numbers are held to 32767 and -32768.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"-M5", "5,2,14"},
      {"-M5,6", "5,6,14"},
      {"-m5,6,7", "5,6,7"},
      {"-M5,6,7,8", "5,6,7"},
      {"-M5,,7", "5,2,14"},
      {"-M,6", "1,2,14"},
      {"-M5 ,6", "5,2,14"},
      {"-M 5, 6", "5,6,14"},
      {"-M-1,+3", "-1,3,14"},
      {"-Mx", "1,2,14"},
      {"-M99999,-99999", "32767,-32768,14"},
  };
  for (const auto& [arg, want] : cases) {
    // A fresh state per case, so one case's thresholds cannot carry into the next.
    auto fresh = std::make_unique<Vq>();
    std::vector<char*> argv = {const_cast<char*>("VQ"),
                               const_cast<char*>(arg.c_str())};
    read_arguments(*fresh, 2, argv.data());
    const Front& f = fresh->front;
    EXPECT_EQ(std::to_string(f.context_threshold) + "," +
                  std::to_string(f.marker_threshold) + "," +
                  std::to_string(f.dump_threshold),
              want)
        << arg;
  }
}

TEST_F(OptionsTest, LaterOptionsWinAndUnreadableNumbersChangeNothing) {
  // "-B" and "-Bx" have no readable number and leave 2000 in place; "-b300" wins later. "-M,4"
  // fails at its first number, so 3 stays. With no file list, command mode is on.
  read({"-B2000", "-B", "-Bx", "-b300", "-M3", "-M,4"});
  EXPECT_EQ(vq().front.buffer_size, 300);
  EXPECT_EQ(thresholds(), "3,2,14");
  EXPECT_TRUE(vq().front.command_mode);
  EXPECT_EQ(con(), "");
}

TEST_F(OptionsTest, MessageFileNameEndsAtABlankAndTAloneSetsTheFlag) {
  // -T with no name keeps the default VQ.MSG but marks the file as given; the second read shows
  // the name ends at the blank.
  read({"-T"});
  EXPECT_EQ(vq().front.message_file, "VQ.MSG");
  EXPECT_TRUE(vq().front.message_file_given);
  read({"-tMY.MSG OTHER"});
  EXPECT_EQ(vq().front.message_file, "MY.MSG");
}

TEST_F(OptionsTest, UnknownOptionsPrintTheUsageAndGoOn) {
  // A lone "-" is unknown too. Each unknown option prints its report and the whole usage, and
  // reading goes on, so -B77 still applies.
  read({"-Q", "-", "-B77"});
  std::string usage_second =
      kEarlierLevel
          ? "\tOR\nVQ [-B999] [-EFILE] [-M11,22,33] [-TFILE]\n"
          : "\tOR\nVQ [-B999] [-EFILE] [-M11,22,33] [-TFILE] [-OFILE]\n";
  std::string usage =
      "USAGE:\nVQ [FILE1,FILE2,...] [-B999] [-EFILE] [-M11,22,33] [-TFILE]\n" +
      usage_second +
      "[FILE1,FILE2,...] [<COMMAND_FILE] [>OUTPUT_FILE]\n\t.\t.\t.\t.\t.\n";
  EXPECT_EQ(con(), "VQ: UNKNOWN OPTION -Q\n" + usage +
                       "VQ: UNKNOWN OPTION -\n" + usage);
  EXPECT_EQ(vq().front.buffer_size, 77);
}

// Any argument -O or -o, wherever it stands, makes every file binary: the
// input files of a list named before it too.
TEST_F(OptionsTest, OutputOptionMakesEveryFileBinary) {
  // The input holds a CR LF line end, so reading it back shows whether it was opened binary.
  std::string in = dir_.write("IN", "a\r\n");
  std::string out = dir_.path("OUT");
  read({in, "-o" + out});
  // At the earlier level -o is an unknown option, so the input stays in text mode.
  if (kEarlierLevel) {
    EXPECT_EQ(std::string(vq().front.read_mode), "r");
    EXPECT_FALSE(vq().buf.input.binary);
    EXPECT_NE(con().find("UNKNOWN OPTION -o"), std::string::npos);
    return;
  }
  EXPECT_EQ(std::string(vq().front.read_mode), "rb");
  EXPECT_EQ(std::string(vq().front.write_mode), "wb");
  EXPECT_TRUE(vq().buf.input.binary);
  EXPECT_TRUE(vq().front.output_file.binary);
  // In binary mode the '\r' arrives unchanged.
  EXPECT_EQ(vq_getc(vq().buf.input), 'a');
  EXPECT_EQ(vq_getc(vq().buf.input), '\r');
  EXPECT_FALSE(vq().front.command_mode);
  EXPECT_EQ(con(), "");
}

TEST_F(OptionsTest, SecondFileListOnTheCommandLineIsIgnored) {
  std::string a = dir_.write("A", "");
  // The first list is kept and opened, so EOTEXT stays false; the later list is reported as
  // ignored, followed by the usage.
  read({a, "-B10", a + ",X"});
  EXPECT_EQ(vq().buf.file_list, a);
  EXPECT_NE(con().find("VQ: ARGUMENT IGNORED " + a + ",X\nUSAGE:\n"),
            std::string::npos);
  EXPECT_FALSE(vq().buf.EOTEXT);
}

TEST_F(OptionsTest, ListOfWhichNothingOpensSetsEotext) {
  // Each name that fails to open is reported in turn; with none open there is no input and EOTEXT
  // is set.
  read({dir_.path("NO1") + "," + dir_.path("NO2")});
  EXPECT_TRUE(vq().buf.EOTEXT);
  EXPECT_EQ(vq().buf.input.fp, nullptr);
  EXPECT_EQ(con(), "VQ: CAN'T OPEN " + dir_.path("NO1") + "\nVQ: CAN'T OPEN " +
                       dir_.path("NO2") + "\n");
}

class CommandLineTest : public OptionsTest {
 protected:
  // Feeds standard input and reads command lines until it ends; returns the
  // file list of each line ("-" when none) joined with '|'.
  std::string lines(const std::string& input) {
    // The text goes into a temporary file, rewound to its start and set as standard input.
    std::FILE* in = std::tmpfile();
    std::fputs(input.c_str(), in);
    std::rewind(in);
    vq().front.std_in = vq_standard(in);
    std::string lists;
    // read_command_line returns false once input has ended; a negative cursor marks a line that
    // had no file list.
    while (read_command_line(vq())) {
      lists += (vq().buf.cursor < 0 ? "-" : vq().buf.file_list) + "|";
    }
    std::fclose(in);
    return lists;
  }
};

TEST_F(CommandLineTest, WordsAreSeparatedByBlanksAndControlCharacters) {
  std::string a = dir_.write("A", "");
  std::string c = dir_.write("C", "");
  // Blank, tab, line end and \x01 all end a word: the first line keeps a and ignores c, and the
  // empty line gives "-".
  EXPECT_EQ(lines(" " + a + "\t" + c + "\n\n" + a + "\x01" + c),
            a + "|-|" + a + "|");
  EXPECT_EQ(con(), "VQ> VQ: ARGUMENT IGNORED " + c + "\nUSAGE:\n" +
                       con().substr(con().find("VQ [FILE1")));
}

TEST_F(CommandLineTest, LongLinesArriveInPiecesOf160) {
  std::string name = dir_.path("") + std::string(200, 'x');
  std::string line = name + "\n";
  // Each piece is a line of its own with its own prompt; the line end did
  // not yet meet the end of input, so one more prompt follows.
  std::string first = line.substr(0, 160);
  // The second piece is the rest of the line without its line end: 160 bytes in, one byte short of
  // the end.
  std::string second = line.substr(160, line.size() - 161);
  EXPECT_EQ(lines(line), first + "|" + second + "|");
  EXPECT_EQ(con(), "VQ> VQ: CAN'T OPEN " + first + "\nVQ> VQ: CAN'T OPEN " +
                       second + "\nVQ> ");
}

TEST_F(CommandLineTest, BytesAbove127SeparateOnlyAtTheEarlierLevel) {
  dir_.write("A", "");
  std::string a = dir_.path("A");
  std::string word = a + "\xE9" + "B";
  std::string got = lines(word + "\n");
  // At the earlier level \xE9 ends the word, leaving only a; otherwise it is part of the word.
  if (kEarlierLevel) {
    EXPECT_EQ(got, a + "|");
  } else {
    EXPECT_EQ(got, word + "|");
  }
}

TEST_F(CommandLineTest, PromptIsLeftOutOnceInputHasEnded) {
  // A last word with no line end still forms a line.
  EXPECT_EQ(lines("lastword"), "lastword|");
  // One prompt for the line, none after the end was met.
  EXPECT_EQ(con().substr(0, 4), "VQ> ");
  EXPECT_EQ(con().find("VQ> ", 4), std::string::npos);
}

}  // namespace
}  // namespace vq
