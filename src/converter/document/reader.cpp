#include "converter/document/reader.h"

#include "converter/converter.h"

namespace quorvel {

// Placeholder until the reader is written.
void convert_document(Converter&) {}

}  // namespace quorvel
