#pragma once

namespace quorvel {

/// Font switching state of the writer: current font, last written column, script depth.
struct FontState {};

}  // namespace quorvel
