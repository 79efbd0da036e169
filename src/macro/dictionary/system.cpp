#include "macro/dictionary/system.h"

#include "macro/vq.h"

namespace vq {

// Placeholder until this routine is written; its owner replaces it.
void LOADSYSTEM(Vq&) {}

}  // namespace vq
