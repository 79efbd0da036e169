#pragma once

namespace vq {

/// Scanner and call state: found keyword, scanning modes, comment position.
struct Scanner {};

}  // namespace vq
