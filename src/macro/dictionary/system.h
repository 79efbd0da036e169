#pragma once

namespace vq {

struct Vq;

/// Enters the fourteen system definitions into the keyword tree.
void LOADSYSTEM(Vq& vq);

}  // namespace vq
