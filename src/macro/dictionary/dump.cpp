#include "macro/dictionary/dump.h"

#include "macro/vq.h"

namespace vq {

// Placeholder until this routine is written; its owner replaces it.
void DUMP(Vq&) {}

}  // namespace vq
