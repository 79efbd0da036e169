#include "macro/run/samefile.h"

#include <sys/stat.h>

#include <cstdio>

#include "macro/base/front.h"
#include "macro/base/report.h"
#include "macro/run/run.h"
#include "macro/vq.h"

namespace vq {

namespace {

// Only regular files are compared: writing to a device or a pipe that is
// also read (/dev/null, a terminal) destroys nothing.
bool regular_file(const struct stat& st, FileId& id) {
  if (!S_ISREG(st.st_mode)) return false;
  id = FileId{st.st_dev, st.st_ino};
  return true;
}

void add_name(std::vector<FileId>& files, const std::string& name) {
  struct stat st;
  FileId id;
  if (name.find('\0') == std::string::npos && stat(name.c_str(), &st) == 0 &&
      regular_file(st, id)) {
    files.push_back(id);
  }
}

// The files of a file-list word, split at its commas as NEXTFILE splits it.
void add_file_list(std::vector<FileId>& files, const std::string& word) {
  std::string::size_type from = 0;
  for (;;) {
    const std::string::size_type comma = word.find(',', from);
    add_name(files, word.substr(from, comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
}

void add_stream(std::vector<FileId>& files, const VqFile& f) {
  struct stat st;
  FileId id;
  if (f.fp != nullptr && fstat(fileno(f.fp), &st) == 0 &&
      regular_file(st, id)) {
    files.push_back(id);
  }
}

// The message file as loading will find it: the first of its names that is
// a regular file.
void add_message_file(std::vector<FileId>& files, const Front& front) {
  for (const std::string& name : message_file_names(front)) {
    const std::size_t before = files.size();
    add_name(files, name);
    if (files.size() != before) return;
  }
}

bool is_file_list(const std::string& word) {
  return !word.empty() && word[0] != '<' && word[0] != '>';
}

}  // namespace

void note_read_files(Vq& vq, int argc, char** argv) {
  Front& front = vq.front;
  // The -T options, wherever they stand, as the arguments will leave them.
  Front names;
  names.program = front.program;
  bool positional = false;
  const char* list = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] == '-') {
      if ((arg[1] | 0x20) == 't') read_message_name(names, arg + 2);
      continue;
    }
    positional = true;
    if (list == nullptr && is_file_list(arg)) list = arg;
  }
  front.read_files.clear();
  add_message_file(front.read_files, names);
  if (list != nullptr) add_file_list(front.read_files, list);
  if (!positional) add_stream(front.read_files, front.std_in);
}

void note_read_files(Vq& vq, const std::vector<std::string>& words) {
  Front& front = vq.front;
  front.read_files.clear();
  add_message_file(front.read_files, front);
  add_stream(front.read_files, front.std_in);
  bool list_seen = false;
  for (const std::string& word : words) {
    if (word[0] == '<') {
      add_name(front.read_files, word.substr(1));
    } else if (is_file_list(word) && !list_seen) {
      add_file_list(front.read_files, word);
      list_seen = true;
    }
  }
}

bool reads_file(const Front& front, const std::string& name) {
  std::vector<FileId> found;
  add_name(found, name);
  if (found.empty()) return false;
  for (const FileId& id : front.read_files) {
    if (id.dev == found[0].dev && id.ino == found[0].ino) return true;
  }
  return false;
}

}  // namespace vq
