#pragma once
// The converter is built at two levels from the same sources: the current
// level (quorvel) and the earlier level (quorvel2).  QV_EARLIER_LEVEL, set by
// the build, selects the earlier one.
namespace quorvel {
#ifdef QV_EARLIER_LEVEL
inline constexpr bool kEarlierLevel = true;
#else
inline constexpr bool kEarlierLevel = false;
#endif
}  // namespace quorvel
