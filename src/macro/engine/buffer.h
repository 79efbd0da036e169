#pragma once

namespace vq {

/// The text buffer and its positions, the input files, line counting.
struct TextBuffer {};

}  // namespace vq
