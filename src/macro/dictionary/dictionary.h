#pragma once

namespace vq {

/// Keyword tree, node pool, first-character table, skip lists, system definitions.
struct Dictionary {};

}  // namespace vq
