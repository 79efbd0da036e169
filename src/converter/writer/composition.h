#pragma once

namespace quorvel {

/// State of line composition and word analysis.
struct Composition {};

}  // namespace quorvel
