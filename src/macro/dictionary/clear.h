#pragma once

namespace vq {

struct Vq;

/// Removes every definition but the system directives.
void CLEAR(Vq& vq);

}  // namespace vq
