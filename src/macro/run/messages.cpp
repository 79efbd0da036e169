#include <unistd.h>

#include <string>
#include <vector>

#include "macro/base/memory.h"
#include "macro/base/report.h"
#include "macro/level.h"
#include "macro/run/run.h"
#include "macro/vq.h"

namespace vq {

namespace {

// The message file next to the program: the program's path up to and
// including its last directory separator, then the message file name.  A
// program started through PATH is given by its bare name; its directory is
// then that of the running executable, as a path would have given it.
std::string beside_program(const std::string& program,
                           const std::string& name) {
  std::string path = program;
  if (path.find_last_of("/\\") == std::string::npos) {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) path.assign(exe, static_cast<size_t>(n));
  }
  std::string::size_type slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return name;
  return path.substr(0, slash + 1) + name;
}

}  // namespace

std::vector<std::string> message_file_names(const Front& front) {
  std::vector<std::string> names{front.message_file};
  if (!kEarlierLevel && !front.message_file_given) {
    names.push_back(beside_program(front.program, front.message_file));
  }
  return names;
}

bool load_messages(Vq& vq) {
  Front& front = vq.front;
  // A name that opens but cannot be read (a directory) counts as missing.
  VqFile file;
  std::string name;
  for (const std::string& tried : message_file_names(front)) {
    name = tried;
    if (vq_open_readable(file, name, "r")) break;
  }
  if (file.fp == nullptr) return false;

  // Count the characters as text mode reads them, then read them again.
  std::size_t count = 0;
  while (vq_getc(file) != EOF) ++count;
  vq_close(file);
  vq_open(file, name, "r");
  // A block of exactly the file's size: each line end gives its place to the
  // terminator.  An empty file asks for nothing, which ALLOC refuses.
  char* block = static_cast<char*>(ALLOC(vq, count));
  if (block == nullptr || file.fp == nullptr) {
    FREE(vq, block);
    vq_close(file);
    return false;
  }

  // Each line replaces one entry, its line end replaced by the terminator.
  // A last line without line end has no byte to give: its text is kept
  // apart.  The file is read no further than the first count told, whatever
  // it holds now.
  std::size_t at = 0;
  int entry = 0;
  int c;
  while (entry < kMessageCount && at < count && (c = vq_getc(file)) != EOF) {
    const std::size_t begin = at;
    while (c != EOF && c != '\n' && at < count) {
      block[at++] = static_cast<char>(c);
      c = vq_getc(file);
    }
    if (c == '\n' && at < count) {
      block[at++] = '\0';
      front.messages[entry++] = block + begin;
    } else {
      front.unended_message.assign(block + begin, block + at);
      front.messages[entry++] = front.unended_message.c_str();
      break;
    }
  }
  vq_close(file);
  front.message_block = block;
  return true;
}

}  // namespace vq
