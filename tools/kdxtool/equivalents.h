// The rule that chooses equivalent types for rows whose VV1 or VV2 is left empty in the
// source table (kdxtool build --equivalents).
#pragma once

#include "kdx.h"

#include <vector>

// For every row with an empty VV1 or VV2, fills it with the code of another row that
// qualifies: the same TYP and AANSL, a code of at most 8 characters, and VCE, ICM and
// PTOT each known and at least the row's own (a rating that is not a plain decimal
// number, such as "?", never qualifies, on either side). The closest ratings come first
// (the smallest sum of the three ratios candidate / original, then the smaller code in
// key order); VV1 and VV2 never name the same code. "*" when no further row qualifies.
// Filled values are written in upper case; values already present are kept.
void choose_equivalents(std::vector<source_row> &rows);
