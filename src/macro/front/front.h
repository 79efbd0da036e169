#pragma once

namespace vq {

/// The front end's state: options, thresholds, files, message texts, exit value.
struct Front {};

}  // namespace vq
