#include "macro/engine/process.h"

#include "macro/vq.h"

namespace vq {

// Placeholder until this routine is written; its owner replaces it.
void PROCESS(Vq&) {}

}  // namespace vq
