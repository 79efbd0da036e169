#include "converter/writer/lines.h"

#include "converter/converter.h"

namespace quorvel {

// Placeholder until composition is written.
void write_grid_line(Converter&) {}

}  // namespace quorvel
