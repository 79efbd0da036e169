#include <cctype>
#include <climits>
#include <string>
#include <vector>

#include "macro/base/front.h"
#include "macro/level.h"
#include "macro/run/run.h"
#include "macro/run/samefile.h"
#include "macro/vq.h"

namespace vq {

namespace {

const char kUsageFirst[] =
    "VQ [FILE1,FILE2,...] [-B999] [-EFILE] [-M11,22,33] [-TFILE]\n";
const char* const kUsageSecond =
    kEarlierLevel
        ? "\tOR\nVQ [-B999] [-EFILE] [-M11,22,33] [-TFILE]\n"
        : "\tOR\nVQ [-B999] [-EFILE] [-M11,22,33] [-TFILE] [-OFILE]\n";
const char kUsageThird[] =
    "[FILE1,FILE2,...] [<COMMAND_FILE] [>OUTPUT_FILE]\n\t.\t.\t.\t.\t.\n";

// Reads a decimal number as "%d" does: blanks first, a sign, digits.  The
// value is clamped to the range of int.  Result: the text after it, or none
// when no number is there.
const char* scan_number(const char* s, long* value) {
  while (std::isspace(static_cast<unsigned char>(*s))) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*s))) return nullptr;
  long v = 0;
  while (std::isdigit(static_cast<unsigned char>(*s))) {
    if (v <= INT_MAX) v = v * 10 + (*s - '0');
    ++s;
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  *value = v;
  return s;
}

// A threshold holds a signed 16-bit number; larger numbers are clamped so
// that -M99999 still means "never".
int16_t to_threshold(long v) {
  if (v > INT16_MAX) return INT16_MAX;
  if (v < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(v);
}

void read_thresholds(Front& front, const char* text) {
  int16_t* fields[3] = {&front.context_threshold, &front.marker_threshold,
                        &front.dump_threshold};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (*text != ',') return;
      ++text;
    }
    long v;
    text = scan_number(text, &v);
    if (text == nullptr) return;
    *fields[i] = to_threshold(v);
  }
}

}  // namespace

void read_message_name(Front& front, const char* text) {
  front.message_file_given = true;
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  const char* end = text;
  while (*end != '\0' && !std::isspace(static_cast<unsigned char>(*end))) ++end;
  if (end != text) front.message_file.assign(text, end);
}

void write_usage(Vq& vq) {
  vq_printf(vq.front.std_err, "USAGE:\n%s%s%s", kUsageFirst, kUsageSecond,
            kUsageThird);
}

void write_help(VqFile& f) {
  vq_printf(f, "USAGE:\n%s%s%s", kUsageFirst, kUsageSecond, kUsageThird);
  vq_puts(
      f,
      "A keyword-driven macro processor: reads the files of the list as\n"
      "one text (without a list, command lines from standard input),\n"
      "replaces every macro call by its expansion, and writes the text to\n");
  vq_puts(f, kEarlierLevel ? "standard output.\n"
                           : "standard output (or the -O file).\n");
  vq_puts(f,
          "The text defines its macros with .MCDEF. and the other built-in\n"
          "directives; diagnostics go to standard error (or the -E file).\n"
          "--help shows this text, --version the version line.\n"
          "The manual: man VQ.\n");
}

void handle_argument(Vq& vq, const char* arg) {
  Front& front = vq.front;
  const char* program = front.program.c_str();
  if (arg[0] != '-') {
    front.command_mode = false;
    handle_positional(vq, arg);
    return;
  }
  char letter = static_cast<char>(arg[1] | 0x20);
  const char* text = arg + 2;  // valid whenever letter matched below
  if (letter == 'b') {
    long v;
    if (scan_number(text, &v) != nullptr)
      front.buffer_size = static_cast<int>(v);
  } else if (letter == 'e') {
    // A file the run reads is never opened for writing: it would be lost.
    VqFile file;
    if (!reads_file(front, text) && vq_open(file, text, "w")) {
      vq_close(front.error_file);
      front.error_file = file;
      watch_writes(vq, front.error_file, WrittenFile::kError, text);
    } else {
      vq_printf(front.std_err, "%s: CAN'T OPEN ERROR FILE\n", program);
    }
  } else if (letter == 'm') {
    read_thresholds(front, text);
  } else if (letter == 'o' && !kEarlierLevel) {
    VqFile file;
    if (!reads_file(front, text) && vq_open(file, text, front.write_mode)) {
      vq_close(front.output_file);
      front.output_file = file;
      watch_writes(vq, front.output_file, WrittenFile::kOutput, text);
    } else {
      vq_printf(front.std_err, "%s: CAN'T OPEN OUTPUT FILE\n", program);
    }
  } else if (letter == 't') {
    read_message_name(front, text);
  } else {
    vq_printf(front.std_err, "%s: UNKNOWN OPTION %s\n", program, arg);
    write_usage(vq);
  }
}

void read_arguments(Vq& vq, int argc, char** argv) {
  Front& front = vq.front;
  // The file modes hold for every file, whatever the position of -O.
  if (!kEarlierLevel) {
    for (int i = 1; i < argc; ++i) {
      if (argv[i][0] == '-' && (argv[i][1] | 0x20) == 'o') {
        front.write_mode = "wb";
        front.read_mode = "rb";
      }
    }
  }
  note_read_files(vq, argc, argv);
  for (int i = 1; i < argc; ++i) handle_argument(vq, argv[i]);
}

void handle_positional(Vq& vq, const std::string& word) {
  Front& front = vq.front;
  TextBuffer& buf = vq.buf;
  if (word[0] == '<') {
    vq_reopen(front.std_in, word.substr(1), front.read_mode);
    return;
  }
  if (word[0] == '>') {
    // A file the run reads is not reopened as the output: the output stays
    // where it was.
    if (reads_file(front, word.substr(1))) return;
    bool output_is_stdout =
        front.output_file.fp == front.std_out.fp && !front.output_file.owned;
    // What the old stream still holds goes out, checked, before it closes.
    if (output_is_stdout) vq_flush(front.output_file);
    vq_reopen(front.std_out, word.substr(1), front.write_mode);
    if (output_is_stdout) {
      front.output_file = front.std_out;
      watch_writes(vq, front.output_file, WrittenFile::kOutput, word.substr(1));
    }
    return;
  }
  if (buf.cursor >= 0) {
    vq_printf(front.std_err, "%s: ARGUMENT IGNORED %s\n", front.program.c_str(),
              word.c_str());
    write_usage(vq);
    return;
  }
  buf.file_list = word;
  buf.cursor = 0;
  buf.current_name = -1;
  buf.EOTEXT = !NEXTFILE(vq);
}

bool read_command_line(Vq& vq) {
  Front& front = vq.front;
  vq.buf.cursor = -1;
  if (!vq_eof(front.std_in)) {
    vq_printf(front.std_err, "%s> ", front.program.c_str());
  }
  // A longer line arrives in pieces of 160 characters.
  char line[160];
  int n = 0;
  while (n < static_cast<int>(sizeof line)) {
    int c = vq_getc(front.std_in);
    if (c == EOF) break;
    line[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  if (n == 0) return false;

  // Blanks and control characters separate words; at the earlier level,
  // bytes compared as signed values, so 128 and above separate too.
  auto is_separator = [](char c) {
    return kEarlierLevel ? static_cast<signed char>(c) <= 32
                         : static_cast<unsigned char>(c) <= 32;
  };
  std::vector<std::string> words;
  int i = 0;
  while (i < n) {
    while (i < n && is_separator(line[i])) ++i;
    int start = i;
    while (i < n && !is_separator(line[i])) ++i;
    if (i > start) words.emplace_back(line + start, line + i);
  }
  note_read_files(vq, words);
  for (const std::string& word : words) handle_positional(vq, word);
  return true;
}

}  // namespace vq
