#pragma once
// The run state of VQ that the command line sets: the files it opens, the
// thresholds, the message table and the exit value.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "macro/base/textfile.h"

namespace vq {

struct Vq;

/// Number of entries of the message table: five words, five kind names and
/// the names of the twenty diagnostic codes.
inline constexpr int kMessageCount = 30;

/// The built-in message texts, used where the message file gives none.
inline constexpr std::array<const char*, kMessageCount> kBuiltinMessages = {
    "AT EOF",    "IN CONTEXT", "LINE #",    "FILE",       "***************",
    "MCALL",     "LIT",        "COM",       "SET",        "ALT",
    "NOTE",      "NO KEY",     "SYS KEY",   "NO SYS KEY", "LONG KEY",
    "EMPTY KEY", "LONG MARK",  "LONG NAME", "EMPTY NAME", "NAMELESS ARG",
    "MANY ARGS", "BAD MCALL",  "CHECK ERR", "NOT ENDED",  "TREE OVFL",
    "DEF OVFL",  "BUF OVFL",   "LONG CALL", "STACK OVFL", "INTERNAL"};

/// A file on disk, known by its device and inode however it is named.
struct FileId {
  unsigned long long dev = 0;
  unsigned long long ino = 0;
};

/// What a diagnostic line shows besides the code's name, and the dump: both
/// read the whole processor, so the state object supplies them.
struct ReportWriters {
  /// Writes where the processor stands (the innermost construct, and with
  /// context the enclosing ones, the buffer text, the line and the file).
  void (*where)(Vq& vq, bool with_context) = nullptr;
  /// Writes the dump.
  void (*dump)(Vq& vq) = nullptr;
};

/// The front end's state: options, thresholds, files, message texts, exit
/// value.  A default-made Front is ready for a run: standard streams, the
/// default options and the built-in texts.
struct Front {
  std::string program = "VQ";  ///< the program's path as the system gave it
  VqFile std_in = vq_standard(stdin);        ///< command lines; "<" reopens it
  VqFile std_out = vq_standard(stdout);      ///< ">" reopens it
  VqFile std_err = vq_standard(stderr);      ///< prompts, front-end messages
  VqFile error_file = vq_standard(stderr);   ///< diagnostics (-E)
  VqFile output_file = vq_standard(stdout);  ///< processed text (-O)
  const char* write_mode = "w";   ///< "wb" when any argument is an -O option
  const char* read_mode = "r";    ///< "rb" when any argument is an -O option
  int buffer_size = 1024;         ///< -B; checked at set-up
  int16_t context_threshold = 1;  ///< -M first number
  int16_t marker_threshold = 2;   ///< -M second number
  int16_t dump_threshold = 14;    ///< -M third number
  std::string message_file = "VQ.MSG";  ///< -T
  bool message_file_given = false;      ///< -T seen, even with no name
  bool command_mode = true;  ///< no positional word on the command line
  int16_t exit_value = 0;    ///< highest code reported; -1 without buffers
  /// The regular files the run reads (message file, file list, command
  /// file): never opened for writing.
  std::vector<FileId> read_files;
  /// A write to the output file or the error file failed: the run ends
  /// with -1 whatever was reported.
  bool write_failed = false;
  /// The message table; entries point at built-in texts or into message_block.
  std::array<const char*, kMessageCount> messages = kBuiltinMessages;
  char* message_block = nullptr;  ///< texts read from the message file (ALLOC)
  /// The text of a last message line that has no line end, and so no byte
  /// of the block for its terminator.
  std::string unended_message;
  /// The writers REPORT calls.
  ReportWriters report_writers;
};

}  // namespace vq
