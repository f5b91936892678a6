// 2^x computed with plain double arithmetic only (no library call, and no fused multiply-add
// when built, as the libraries are, without contraction), so every target gives the same bits:
// the C libraries of x86-64 and aarch64 differ in the last bit of exp2 for about one argument
// in a thousand. Within one ulp of the exact value.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace ops {

namespace portable_exp2_detail {

// 2^(j/32) for j = 0..31 as an unevaluated sum hi + lo (lo holds the bits beyond hi's 53).
struct Split {
  double hi, lo;
};
inline constexpr Split POWERS[32] = {
    {0x1.0000000000000p+0, 0.0},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80d0p-59},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57},
    {0x1.9c49182a3f090p+0, 0x1.c7c46b071f2bep-56},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54},
    {0x1.f50765b6e4540p+0, 0x1.9d3e12dd8a18bp-54},
};

// ln(2)^n / n! for n = 1..6: 2^r - 1 on |r| <= 1/64 to far below an ulp.
inline constexpr double C1 = 0x1.62e42fefa39efp-1;
inline constexpr double C2 = 0x1.ebfbdff82c58fp-3;
inline constexpr double C3 = 0x1.c6b08d704a0c0p-5;
inline constexpr double C4 = 0x1.3b2ab6fba4e77p-7;
inline constexpr double C5 = 0x1.5d87fe78a6731p-10;
inline constexpr double C6 = 0x1.430912f86c787p-13;

// 2^k for k in [-1022, 1023], built from its exponent bits.
inline double power_of_two(int64_t k) {
  return std::bit_cast<double>(static_cast<uint64_t>(k + 1023) << 52);
}

}  // namespace portable_exp2_detail

// 2^x; NaN for NaN, +inf from 1024 up, +0 below -1075, and exactly 2^n for a whole number n.
inline double portable_exp2(double x) {
  using namespace portable_exp2_detail;
  if (!(x < 1024)) return x != x ? x : HUGE_VAL;  // NaN stays NaN; 2^1024 overflows
  if (!(x >= -1075)) return 0;                    // below half the least subnormal
  // x = (32 k + j) / 32 + r with r in [-1/64, 1/64]; every step of the split is exact.
  const double y = x * 32;
  const double n = std::floor(y + 0.5);
  const double r = (y - n) * (1.0 / 32);
  const int64_t whole = static_cast<int64_t>(n);
  const int64_t j = whole & 31;
  const int64_t k = (whole - j) / 32;
  const double p = r * (C1 + r * (C2 + r * (C3 + r * (C4 + r * (C5 + r * C6)))));
  const Split& t = POWERS[j];
  const double m = t.hi + (t.lo + t.hi * p);        // 2^(j/32 + r), in [0.98, 2.03)
  if (k > 1023) return m * power_of_two(1023) * 2;  // overflows to inf where it must
  // Below the normal range: scale exactly into it first, so the result is rounded once.
  if (k < -1022) return m * power_of_two(k + 1000) * power_of_two(-1000);
  return m * power_of_two(k);
}

}  // namespace ops
