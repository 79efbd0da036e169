#pragma once

namespace vq {

/// The allocator's bookkeeping and the stack of five frame lists.
struct Memory {};

}  // namespace vq
