#pragma once
// The front end of VQ: the run state that the command line sets, the files it
// opens, the message table and the exit value.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "macro/front/textfile.h"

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
};

/// Which of the files VQ writes a stream is, for the message of a failed
/// write.
enum class WrittenFile { kOutput, kError };

/// Gives f the name that a failed write reports, and has its first failure
/// told on standard error ("CAN'T WRITE OUTPUT FILE name" or "CAN'T WRITE
/// ERROR FILE name") and make the run end with -1.
void watch_writes(Vq& vq, VqFile& f, WrittenFile which,
                  const std::string& name);

/// The program's entry: reads argv, loads messages, sets up, processes, and
/// releases.  Result: the exit value (-1 when the buffers could not be set up).
int run(Vq& vq, int argc, char** argv);

/// Reads the arguments after the program's name: the -O pre-scan that makes
/// every file binary, then each option and positional word in order.
void read_arguments(Vq& vq, int argc, char** argv);

/// Handles one argument of the command line (an option or a positional word).
void handle_argument(Vq& vq, const char* arg);

/// Handles one positional word: "<" and ">" reopen standard input and output,
/// anything else is a file list whose first file is opened at once.
void handle_positional(Vq& vq, const std::string& word);

/// Reads one command line (at most 160 characters) after the prompt and
/// handles its words.  False at the end of standard input.
bool read_command_line(Vq& vq);

/// Writes the usage text to standard error.
void write_usage(Vq& vq);

/// Writes the usage text and a few lines on what the program does and where
/// its manual is to f (the answer to --help).
void write_help(VqFile& f);

/// Reads the text of a -T option (after the letter): the message file name
/// up to the first blank; the option counts as given even with no name.
void read_message_name(Front& front, const char* text);

}  // namespace vq
