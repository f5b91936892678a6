// The mark of a block form's step: inlined into its caller, so that each build of the caller
// (one per processor level on x86-64) builds its steps too.
#pragma once

#define OPS_INLINE [[gnu::always_inline]] inline
