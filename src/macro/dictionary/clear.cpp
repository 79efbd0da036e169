#include "macro/dictionary/clear.h"

#include "macro/vq.h"

namespace vq {

// Placeholder until this routine is written; its owner replaces it.
void CLEAR(Vq&) {}

}  // namespace vq
