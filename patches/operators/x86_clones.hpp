// The libraries' one x86-only part: their block loops built once per x86-64 processor level.
#pragma once

// X86_CLONES marks a function to be built twice on x86-64: for processors with AVX2 and FMA
// (x86-64-v3) and for any; the loader picks one. The baseline x86-64 build has no FMA
// instruction, so every std::fma there is a library call and the loops are not vectorised:
// without these builds of its operators' block forms the reverb takes 1.9x as long (plate; every
// layer 1.5x; 10 pairs, 1.87-2.07x and 1.46-1.62x). A third build for AVX-512 (x86-64-v4) saved
// the reverb about 3 % (12 pairs, within the spread), so it has none; the rotary speaker's block
// keeps one (below): without it the library takes 1.11x as long (32 pairs, quartiles
// 1.09-1.13). A marked function must give at least 10 % on its whole library. Every build gives the
// same bits (a fused multiply-add is exact either way; -ffp-contract=off keeps every other
// operation as written). aarch64, the device, always has FMA and builds each function once.
// X86_CLONES_FLATTENED marks one that, in each of those builds, also takes in every function it
// calls (flatten), so that they run with that build's instructions too: the rotary speaker's
// block, whose sections' loops all sit in the functions it calls.
// VORN_SINGLE_BUILD leaves only the portable build (the sanitizer build, which checks the code
// and not its speed).
#if defined(__x86_64__) && !defined(VORN_SINGLE_BUILD)
#define X86_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#define X86_CLONES_FLATTENED \
  __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"), flatten))
#else
#define X86_CLONES
#define X86_CLONES_FLATTENED
#endif
