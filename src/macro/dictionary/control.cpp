#include "macro/dictionary/control.h"

#include "macro/vq.h"

namespace vq {

// Placeholders until these directives are written; their owner replaces them.
void SWITCHOFF(Vq&) {}
void SWITCHON(Vq&) {}
void UNDEFINE(Vq&) {}
void MARK(Vq&) {}
void CHECK(Vq&) {}

}  // namespace vq
