#pragma once

namespace quorvel {

/// The converter tables that the directive file fills: string pool, font patterns, word lists, options.
struct Tables {};

}  // namespace quorvel
