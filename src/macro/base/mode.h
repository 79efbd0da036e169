#pragma once
// The mode byte: one per frame on SCANNING MODES (the base frame holds 0),
// saying what kind of construct is open and how scanned text is treated.

#include <cstdint>

namespace vq {

inline constexpr uint8_t kModeCall = 0x80;     ///< a call is being collected
inline constexpr uint8_t kModeComment = 0x40;  ///< scanned bytes are dropped
inline constexpr uint8_t kModeSkip = 0x20;     ///< inside a skip region
inline constexpr uint8_t kModeSet =
    0x10;  ///< inside .MCSET.: calls set defaults
inline constexpr uint8_t kModeAlt =
    0x08;  ///< inside .MCALT.: only its own keywords

}  // namespace vq
