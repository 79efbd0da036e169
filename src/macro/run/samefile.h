#pragma once
// The files a run reads, so that VQ never opens one of them for writing: a
// file opened for writing is emptied at once, and the input would be lost.
// A file is known by its device and inode, however it is named.

#include <string>
#include <vector>

namespace vq {

struct Vq;
struct Front;

/// Notes the files that a run of the program's command line reads: the
/// message file, the files of the file list and, in command-file mode, the
/// command file on standard input.
void note_read_files(Vq& vq, int argc, char** argv);

/// Notes the files that a command line of the command file brings: those of
/// its file list and of its "<" word, besides the message file and the
/// command file being read.
void note_read_files(Vq& vq, const std::vector<std::string>& words);

/// True when name is an existing regular file that the run reads.
bool reads_file(const Front& front, const std::string& name);

}  // namespace vq
