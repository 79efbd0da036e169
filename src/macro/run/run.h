#pragma once
// The driver of VQ: the command line, the command file, the message file,
// the set-up and release of a run, and the run itself.

#include <string>
#include <vector>

#include "macro/base/front.h"

namespace vq {

struct Vq;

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

/// The names under which the message file is looked for, in order: the -T
/// name (or VQ.MSG), then, without -T at the current level, the same name in
/// the program's directory.
std::vector<std::string> message_file_names(const Front& front);

/// Loads the message file named by -T (or VQ.MSG), falling back to the
/// program's directory when -T was not given.  False when no file could be
/// read; the built-in texts then stay.
bool load_messages(Vq& vq);

/// Set-up of a run: the text buffer of the -B size, the base mode frame, the
/// first-character table and the system definitions.  False when any of them
/// failed (the caller reports NO ENOUGH MEMORY FOR BUFFERS).
bool setup_buffers(Vq& vq);

/// Release at the end of a run, in the reverse order of the set-up: buffer,
/// definitions, base mode frame, first-character table, message texts.
void release_buffers(Vq& vq);

}  // namespace vq
