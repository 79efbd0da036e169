#pragma once

#include <string>

namespace quorvel {

/// The converter's whole run: banner, command line, files, directive file,
/// conversion.  Returns the result code (0 to 4) that becomes the exit status.
int converter_main(int argc, char** argv);

/// `name` with `extension` appended when the name holds no '.' anywhere
/// (directory parts included); an extension already present is kept.
std::string add_default_extension(const std::string& name,
                                  const char* extension);

}  // namespace quorvel
