#pragma once

namespace quorvel {

/// The ChiWriter reader's state: the current document line, the line grid of the current line group.
struct Document {};

}  // namespace quorvel
