#pragma once

namespace quorvel {

struct Converter;

/// Converts the whole document: reads the input file, writes through the
/// output stream.
void convert_document(Converter& cv);

}  // namespace quorvel
