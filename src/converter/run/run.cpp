#include "converter/run/run.h"

#include <cstdio>
#include <memory>
#include <string>

#include "converter/converter.h"
#include "converter/directives/directives.h"
#include "converter/document/reader.h"
#include "converter/level.h"

namespace quorvel {

namespace {

/// Longest input or output name (the extension included).
constexpr size_t kFileNameMax = 79;
/// Longest directive file name (the extension included).
constexpr size_t kDirectiveNameMax = 78;

constexpr const char* kBanner =
    kEarlierLevel ? "ChiWriter -> TeX Conversion. Version A3.00\n"
                  : "ChiWriter -> TeX Conversion. Version A3.14\n";
constexpr const char* kNotice =
    "Converts ChiWriter documents into TeX source, as a directive file says.\n";
constexpr const char* kUsage =
    kEarlierLevel ? "USAGE: quorvel2 <input file> <output file> "
                    "[-C<conversion directive file>]\n"
                  : "USAGE: quorvel? <input file> <output file> "
                    "[-C<conversion directive file>]\n";

int usage() {
  std::fputs(kUsage, stdout);
  return 1;
}

int cannot_open(const std::string& name) {
  std::printf("%s %s %s\n", "*** ERROR ***", "Can't open file:", name.c_str());
  return 2;
}

// Opens `name` unless it is longer than its buffer allows; such a name is
// treated as a file that cannot be opened (cutting it could name another
// file, and for the output file truncate it).
std::FILE* open_named(const std::string& name, size_t max, const char* mode) {
  if (name.size() > max) return nullptr;
  return std::fopen(name.c_str(), mode);
}

int run(Converter& cv, int argc, char** argv) {
  std::fputs(kBanner, stderr);
  std::fputs(kNotice, stderr);
  if (argc < 3) return usage();

  std::string directive_file_name = "QUORVEL.CNV";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg[0] == '-') {
      if (arg.size() < 2 || (arg[1] != 'C' && arg[1] != 'c')) return usage();
      directive_file_name = add_default_extension(arg.substr(2), ".CNV");
    } else if (cv.input == nullptr) {
      const std::string name = add_default_extension(arg, ".CHI");
      cv.input = open_named(name, kFileNameMax, "r");
      if (cv.input == nullptr) return cannot_open(name);
    } else if (cv.output == nullptr) {
      const std::string name = add_default_extension(arg, ".TEX");
      cv.output = open_named(name, kFileNameMax, "w");
      if (cv.output == nullptr) return cannot_open(name);
    } else {
      return usage();
    }
  }
  if (cv.input == nullptr || cv.output == nullptr) return usage();

  std::FILE* directives =
      open_named(directive_file_name, kDirectiveNameMax, "r");
  if (directives == nullptr) return cannot_open(directive_file_name);
  const int complete = read_directives(cv, directives);
  std::fclose(directives);
  if (!complete) {
    std::printf("%s %s\n", "*** ERROR ***", "Memory overflow.");
    return 3;
  }

  convert_document(cv);
  std::fclose(cv.input);
  cv.input = nullptr;
  std::fclose(cv.output);
  cv.output = nullptr;
  return 0;
}

}  // namespace

std::string add_default_extension(const std::string& name,
                                  const char* extension) {
  if (name.find('.') != std::string::npos) return name;
  return name + extension;
}

int converter_main(int argc, char** argv) {
  auto cv = std::make_unique<Converter>();
  const int result = run(*cv, argc, argv);
  // A run that ended early leaves its files to be closed here, as the
  // process exit would.
  if (cv->input != nullptr) std::fclose(cv->input);
  if (cv->output != nullptr) std::fclose(cv->output);
  return result;
}

}  // namespace quorvel
