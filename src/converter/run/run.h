#pragma once

namespace quorvel {

/// The converter's whole run: banner, command line, files, directive file,
/// conversion.  Returns the result code (0 to 3) that becomes the exit status.
int converter_main(int argc, char** argv);

}  // namespace quorvel
