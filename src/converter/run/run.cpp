#include "converter/run/run.h"

namespace quorvel {

// Placeholder until the run is written.
int converter_main(int, char**) { return 1; }

}  // namespace quorvel
