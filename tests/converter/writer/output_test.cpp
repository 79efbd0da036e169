// The output stream: the space between a control word and a letter, and the
// report of a failing write.

#include "converter/writer/output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "converter/converter.h"

namespace quorvel {
namespace {

std::string contents(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string s;
  for (int c; (c = std::getc(file)) != EOF;) s.push_back(static_cast<char>(c));
  return s;
}

// What the stream has written, its gathered bytes handed to the file first.
std::string written_by(Converter& cv) {
  flush_output(cv);
  return contents(cv.output);
}

struct Step {
  char op;  // 's': emit_string, 'c': emit_char of each byte
  std::string text;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::string written;
};

std::string run_steps(const std::vector<Step>& steps, std::uint8_t es,
                      EscapeState* final_state = nullptr) {
  auto cv = std::make_unique<Converter>();
  cv->tables.es_character = es;
  cv->output = std::tmpfile();
  for (const Step& s : steps) {
    if (s.op == 's') {
      emit_string(*cv, s.text.c_str());
    } else {
      for (unsigned char c : s.text) emit_char(*cv, c);
    }
  }
  if (final_state != nullptr) *final_state = cv->out.escape_state;
  std::string written = written_by(*cv);
  std::fclose(cv->output);
  return written;
}

TEST(OutputTest, SpaceBetweenControlWordAndLetter) {
  const Case cases[] = {
      {"string then string", {{'s', "\\alpha"}, {'s', "beta"}}, "\\alpha beta"},
      {"string then char", {{'s', "\\alpha"}, {'c', "x"}}, "\\alpha x"},
      {"digit and brace",
       {{'s', "\\alpha"}, {'s', "2"}, {'s', "{}"}},
       "\\alpha2{}"},
      {"built by chars", {{'c', "\\ab"}}, "\\ab"},
      {"chars then letter", {{'c', "\\a"}, {'c', "b"}}, "\\ab"},
      {"lone backslash", {{'s', "\\"}, {'s', "x"}}, "\\ x"},
      {"empty string sets the flag",
       {{'c', "\\a"}, {'s', ""}, {'c', "b"}},
       "\\a b"},
      {"only the next char", {{'s', "\\a"}, {'c', "1"}, {'c', "b"}}, "\\a1b"},
      {"after digit", {{'s', "\\a2"}, {'c', "b"}}, "\\a2b"},
      {"after brace", {{'s', "\\a{"}, {'c', "b"}}, "\\a{b"},
      {"after space", {{'s', "\\a "}, {'c', "b"}}, "\\a b"},
      {"high bytes are no letters", {{'s', "\\a"}, {'c', "\xE1"}}, "\\a\xE1"},
      {"state carries over strings",
       {{'s', "\\a"}, {'s', "\\b"}, {'c', "c"}},
       "\\a\\b c"},
      // Backslash, ES, letters, bar: no space in states 2 to 4.
      {"ES word",
       {{'s',
         "\\\x02"
         "ab"},
        {'c', "x"}},
       "\\\x02"
       "abx"},
      {"ES bar",
       {{'s',
         "\\\x02"
         "ab|"},
        {'c', "x"}},
       "\\\x02"
       "ab|x"},
      {"ES bar ES",
       {{'s',
         "\\\x02"
         "ab|\x02"
         "cd"},
        {'c', "x"}},
       "\\\x02"
       "ab|\x02"
       "cdx"},
      // ... and a second bar: state 5, which acts as after a backslash.
      {"ES bar ES bar",
       {{'s',
         "\\\x02"
         "ab|\x02"
         "cd|"},
        {'c', "x"}},
       "\\\x02"
       "ab|\x02"
       "cd| x"},
      {"state 5 letters",
       {{'s',
         "\\\x02"
         "a|\x02"
         "b|cd"},
        {'s', "e"}},
       "\\\x02"
       "a|\x02"
       "b|cd e"},
      {"bar breaks state 3", {{'s', "\\\x02|x"}, {'c', "y"}}, "\\\x02|xy"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_steps(c.steps, 2), c.written) << c.name;
  }
}

TEST(OutputTest, EsCharacterIsConfigurable) {
  EXPECT_EQ(run_steps({{'s', "\\a!b|!c|"}, {'c', "x"}}, '!'), "\\a!b|!c| x");
  // With the default ES the '!' simply ends the control word.
  EXPECT_EQ(run_steps({{'s', "\\a!b|!c|"}, {'c', "x"}}, 2), "\\a!b|!c|x");
  // A blank as ES: the inserted space itself leaves state 2.
  EscapeState state = EscapeState::kOutside;
  EXPECT_EQ(run_steps({{'s', "\\a"}, {'c', "b"}}, ' ', &state), "\\a b");
  EXPECT_EQ(state, EscapeState::kEscaped);
}

TEST(OutputTest, IsAsciiLetter) {
  for (int c = 0; c < 65536; c += (c < 300 ? 1 : 97)) {
    const bool want = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    EXPECT_EQ(is_ascii_letter(static_cast<std::uint16_t>(c)), want) << c;
  }
}

TEST(OutputTest, DiskFullIsReportedOnce) {
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  auto cv = std::make_unique<Converter>();
  cv->output = full;
  cv->messages = std::tmpfile();
  for (int i = 0; i < 20000; ++i) emit_char(*cv, 'a' + i % 26);
  EXPECT_TRUE(cv->out.output_failed);
  // The state machine still runs after the failure.
  emit_string(*cv, "\\x");
  EXPECT_EQ(cv->out.escape_state, EscapeState::kControlWord);
  EXPECT_TRUE(cv->out.string_just_ended);
  EXPECT_EQ(contents(cv->messages), "*** ERROR *** Disk full.\n");
  std::fclose(cv->messages);
  std::fclose(full);
}

// A full disk that shows only when the buffered bytes are flushed at the
// close is reported as any failed write: once, and the output counts as
// incomplete.  Nothing written, nothing lost.
TEST(OutputTest, FailureAtTheFinalFlushIsReportedOnce) {
  struct Case {
    int bytes;
    bool complete;
    const char* printed;
  };
  const Case cases[] = {{0, true, ""},
                        {10, false, "*** ERROR *** Disk full.\n"},
                        {20000, false, "*** ERROR *** Disk full.\n"}};
  for (const Case& c : cases) {
    std::FILE* full = std::fopen("/dev/full", "w");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full";
    auto cv = std::make_unique<Converter>();
    cv->output = full;
    cv->messages = std::tmpfile();
    for (int i = 0; i < c.bytes; ++i) emit_char(*cv, 'a' + i % 26);
    EXPECT_EQ(close_output(*cv), c.complete) << c.bytes;
    EXPECT_EQ(cv->output, nullptr);
    EXPECT_EQ(contents(cv->messages), c.printed) << c.bytes;
    std::fclose(cv->messages);
  }
}

TEST(OutputTest, NothingIsWrittenAfterAFailure) {
  auto cv = std::make_unique<Converter>();
  cv->output = std::tmpfile();
  emit_string(*cv, "ab");
  cv->out.output_failed = true;
  emit_string(*cv, "cd");
  EXPECT_EQ(written_by(*cv), "ab");
  std::fclose(cv->output);
}

// Runs handed over together (emit_chars, emit_spaces) leave the same bytes
// and the same state as the bytes handed over one by one, whatever state the
// stream is in when the run starts; so do runs whose caller says whether they
// hold a backslash.
TEST(OutputTest, RunsWriteWhatSingleBytesWrite) {
  const std::string before[] = {"",
                                "\\a",
                                "\\\x02"
                                "ab",
                                "\\\x02"
                                "a|\x02",
                                "\\\x02"
                                "a|\x02"
                                "b|",
                                "x"};
  const std::string runs[] = {"b",
                              "bc",
                              " x",
                              "\\",
                              "a\\b",
                              "|\x02"
                              "c|d",
                              "12\\ab{",
                              "\xE1"
                              "z"};
  for (const std::string& b : before) {
    for (bool after_string : {false, true}) {
      for (const std::string& r : runs) {
        std::string written[3];
        EscapeState state[3];
        for (int way = 0; way < 3; ++way) {
          auto cv = std::make_unique<Converter>();
          cv->output = std::tmpfile();
          if (after_string) {
            emit_string(*cv, b.c_str());
          } else {
            for (unsigned char c : b) emit_char(*cv, c);
          }
          if (way == 0) {
            for (unsigned char c : r) emit_char(*cv, c);
          } else if (way == 1) {
            emit_chars(*cv, r.data(), r.size());
          } else {
            emit_chars(*cv, r.data(), r.size(),
                       r.find('\\') != std::string::npos ? Backslashes::kMaybe
                                                         : Backslashes::kNone);
          }
          EXPECT_FALSE(cv->out.string_just_ended);
          state[way] = cv->out.escape_state;
          written[way] = written_by(*cv);
          std::fclose(cv->output);
        }
        for (int way = 1; way < 3; ++way) {
          EXPECT_EQ(written[way], written[0]) << b << " then " << r << way;
          EXPECT_EQ(state[way], state[0]) << b << " then " << r << way;
        }
      }
    }
  }
  auto cv = std::make_unique<Converter>();
  cv->output = std::tmpfile();
  emit_string(*cv, "\\a");
  emit_spaces(*cv, 70);
  emit_char(*cv, 'b');
  EXPECT_EQ(written_by(*cv), "\\a" + std::string(70, ' ') + "b");
  std::fclose(cv->output);
}

// The bytes reach the file in blocks of 4096, as the C library's buffering
// hands them over: a full disk shows at byte 4097, and a shorter output
// shows its failure only when the file is closed.
TEST(OutputTest, AFullDiskShowsWhenTheFirstBlockIsWritten) {
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  auto cv = std::make_unique<Converter>();
  cv->output = full;
  cv->messages = std::tmpfile();
  for (int i = 0; i < 4096; ++i) emit_char(*cv, 'a');
  EXPECT_FALSE(cv->out.output_failed);
  EXPECT_EQ(contents(cv->messages), "");
  emit_char(*cv, 'b');
  EXPECT_TRUE(cv->out.output_failed);
  EXPECT_EQ(contents(cv->messages), "*** ERROR *** Disk full.\n");
  EXPECT_FALSE(close_output(*cv));
  EXPECT_EQ(contents(cv->messages), "*** ERROR *** Disk full.\n");
  std::fclose(cv->messages);
}

// A failing file is noticed by the run that first finds the file's buffer
// full, as it would be by the single byte that does: the bytes before the
// failure count, none after it, and the message comes once.
TEST(OutputTest, RunsFailAtTheSameByteAsSingleBytes) {
  for (std::size_t run : {1, 7, 33, 4096, 5000}) {
    long failed_after[2];
    for (int way = 0; way < 2; ++way) {
      std::FILE* full = std::fopen("/dev/full", "w");
      if (full == nullptr) GTEST_SKIP() << "no /dev/full";
      auto cv = std::make_unique<Converter>();
      cv->output = full;
      cv->messages = std::tmpfile();
      const std::string text(run, 'q');
      long written = 0;
      while (!cv->out.output_failed && written < 100000) {
        if (way == 0) {
          for (unsigned char c : text) emit_char(*cv, c);
        } else {
          emit_chars(*cv, text.data(), text.size());
        }
        written += static_cast<long>(run);
      }
      failed_after[way] = written;
      EXPECT_EQ(contents(cv->messages), "*** ERROR *** Disk full.\n");
      std::fclose(cv->messages);
      std::fclose(full);
    }
    EXPECT_EQ(failed_after[1], failed_after[0]) << "runs of " << run;
  }
}

}  // namespace
}  // namespace quorvel
