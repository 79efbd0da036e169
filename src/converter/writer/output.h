#pragma once

namespace quorvel {

/// State of the output stream to the .TEX file.
struct Output {};

}  // namespace quorvel
