#pragma once
// Line composition: turns a rectangle of the line grid into TeX, deciding
// text or mathematics run by run and writing scripts above and below the row
// it walks.

namespace quorvel {

struct Converter;

/// Composes columns `start` to `end` of rows `top` to `bottom`, walking row
/// `base`.  `nested` is false for the top-level call of a line group and true
/// inside scripts, stacks and bracket groups; it reaches the font layer as its
/// in-script argument.
void compose_region(Converter &cv, int start, int end, int top, int bottom,
                    int base, bool nested);

/// Finds where to cut a script region (`region_start` .. `last`, rows
/// `first_row` .. `last_row`) that runs on past column `last`: the last blank
/// column, or `last` itself when the script does not run on.  Sets
/// `cut_row`, `cut_multi` and `cut_closed`.
int find_script_cut(Converter &cv, int region_start, int last, int first_row,
                    int last_row);

}  // namespace quorvel
