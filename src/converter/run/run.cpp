#include "converter/run/run.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "converter/converter.h"
#include "converter/directives/directives.h"
#include "converter/level.h"
#include "converter/run/convert.h"
#include "converter/writer/output.h"

namespace quorvel {

namespace {

/// Longest input or output name (the extension included).
constexpr size_t kFileNameMax = 79;
/// Longest directive file name (the extension included).
constexpr size_t kDirectiveNameMax = 78;

/// The banner's first line, which is also the version line.
constexpr const char* kVersion =
    kEarlierLevel ? "ChiWriter -> TeX Conversion. Version A3.00\n"
                  : "ChiWriter -> TeX Conversion. Version A3.14\n";
constexpr const char* kNotice =
    "Converts ChiWriter documents into TeX source, as a directive file says.\n";
constexpr const char* kUsage =
    kEarlierLevel ? "USAGE: quorvel2 <input file> <output file> "
                    "[-C<conversion directive file>]\n"
                  : "USAGE: quorvel? <input file> <output file> "
                    "[-C<conversion directive file>]\n";
constexpr const char* kHelp =
    "Converts a ChiWriter document (.CHI) into TeX source (.TEX) as the\n"
    "conversion directive file says: QUORVEL.CNV, or the file -C names\n"
    "(.CNV is added to a name without a '.').\n"
    "  --help     print this text and end\n"
    "  --version  print the version line and end\n"
    "Results: 0 converted, 1 usage error, 2 a file cannot be opened,\n"
    "3 memory ran out while the directive file was read, 4 the output could\n"
    "not be written completely.\n"
    "The manual: man quorvel.\n";

/// How a run ends; the value is the process exit status.
enum class Result : int {
  kSuccess = 0,  ///< converted; or --help, --version done
  kUsage = 1,
  kCannotOpen = 2,
  kMemoryOverflow = 3,
  kOutputIncomplete = 4,
};

/// The two long options; either one anywhere on the command line replaces
/// the run.
enum class LongOption { kNone, kHelp, kVersion };

LongOption find_long_option(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return LongOption::kHelp;
    if (std::strcmp(argv[i], "--version") == 0) return LongOption::kVersion;
  }
  return LongOption::kNone;
}

Result usage(const Converter& cv) {
  std::fputs(kUsage, cv.messages);
  return Result::kUsage;
}

Result cannot_open(const Converter& cv, const std::string& name) {
  std::fprintf(cv.messages, "%s %s %s\n", "*** ERROR ***",
               "Can't open file:", name.c_str());
  return Result::kCannotOpen;
}

// Opens `name` unless it is longer than its buffer allows; such a name is
// treated as a file that cannot be opened (cutting it could name another
// file, and for the output file truncate it).
std::FILE* open_named(const std::string& name, size_t max, const char* mode) {
  if (name.size() > max) return nullptr;
  return std::fopen(name.c_str(), mode);
}

// Opens `name` for reading and reads its first byte back.  A name that
// opens but cannot be read (a directory) is a file that cannot be opened.
std::FILE* open_readable(const std::string& name, size_t max) {
  std::FILE* file = open_named(name, max, "r");
  if (file == nullptr) return nullptr;
  const int c = std::getc(file);
  if (c != EOF) {
    std::ungetc(c, file);
  } else if (std::ferror(file)) {
    std::fclose(file);
    return nullptr;
  } else {
    std::clearerr(file);  // an empty file: read on as if nothing happened
  }
  return file;
}

// The directive file the run will read: the last -C on the command line.
std::string directive_name(int argc, char** argv) {
  std::string name = "QUORVEL.CNV";
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-' && (argv[i][1] == 'C' || argv[i][1] == 'c')) {
      name = add_default_extension(argv[i] + 2, ".CNV");
    }
  }
  return name;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `output_name` names, however it is spelled, the document that
// `input` reads or the directive file `directives` that the run will read.
// A name that does not exist yet is never one of them.
bool is_read_by_run(const std::string& output_name, std::FILE* input,
                    const std::string& directives) {
  struct stat out;
  if (output_name.size() > kFileNameMax ||
      ::stat(output_name.c_str(), &out) != 0) {
    return false;
  }
  struct stat in;
  if (::fstat(fileno(input), &in) == 0 && same_file(out, in)) return true;
  struct stat cnv;
  return directives.size() <= kDirectiveNameMax &&
         ::stat(directives.c_str(), &cnv) == 0 && same_file(out, cnv);
}

Result run(Converter& cv, int argc, char** argv) {
  switch (find_long_option(argc, argv)) {
    case LongOption::kHelp:
      std::fputs(kUsage, cv.messages);
      std::fputs(kHelp, cv.messages);
      return Result::kSuccess;
    case LongOption::kVersion:
      std::fputs(kVersion, cv.messages);
      return Result::kSuccess;
    case LongOption::kNone:
      break;
  }
  std::fputs(kVersion, stderr);
  std::fputs(kNotice, stderr);
  if (argc < 3) return usage(cv);

  // The output file is opened during the scan, before the directive file,
  // and must not be the directive file: its name is taken first.
  const std::string directive_file_name = directive_name(argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg[0] == '-') {
      if (arg.size() < 2 || (arg[1] != 'C' && arg[1] != 'c')) return usage(cv);
    } else if (cv.input == nullptr) {
      const std::string name = add_default_extension(arg, ".CHI");
      cv.input = open_readable(name, kFileNameMax);
      if (cv.input == nullptr) return cannot_open(cv, name);
    } else if (cv.output == nullptr) {
      const std::string name = add_default_extension(arg, ".TEX");
      if (is_read_by_run(name, cv.input, directive_file_name)) {
        return cannot_open(cv, name);
      }
      cv.output = open_named(name, kFileNameMax, "w");
      if (cv.output == nullptr) return cannot_open(cv, name);
    } else {
      return usage(cv);
    }
  }
  if (cv.input == nullptr || cv.output == nullptr) return usage(cv);

  std::FILE* directives = open_readable(directive_file_name, kDirectiveNameMax);
  if (directives == nullptr) return cannot_open(cv, directive_file_name);
  const int complete = read_directives(cv, directives);
  std::fclose(directives);
  if (!complete) {
    std::fprintf(cv.messages, "%s %s\n", "*** ERROR ***", "Memory overflow.");
    return Result::kMemoryOverflow;
  }

  convert_document(cv);
  std::fclose(cv.input);
  cv.input = nullptr;
  return close_output(cv) ? Result::kSuccess : Result::kOutputIncomplete;
}

}  // namespace

std::string add_default_extension(const std::string& name,
                                  const char* extension) {
  if (name.find('.') != std::string::npos) return name;
  return name + extension;
}

int converter_main(int argc, char** argv) {
  auto cv = std::make_unique<Converter>();
  const int result = static_cast<int>(run(*cv, argc, argv));
  // A run that ended early leaves its files to be closed here, as the
  // process exit would.
  if (cv->input != nullptr) std::fclose(cv->input);
  if (cv->output != nullptr) std::fclose(cv->output);
  return result;
}

}  // namespace quorvel
