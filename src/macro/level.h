#pragma once
// The macro processor is built at two levels from the same sources: the
// current level (VQ) and the earlier level (VQ0, without -O). QV_EARLIER_LEVEL,
// set by the build, selects the earlier one.
namespace vq {
#ifdef QV_EARLIER_LEVEL
inline constexpr bool kEarlierLevel = true;
#else
inline constexpr bool kEarlierLevel = false;
#endif
}  // namespace vq
