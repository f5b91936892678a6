// "MapParams": number-box chains, scales and the five 50 ms ramps.
#include "map_params.hpp"

#include <bit>

namespace VORN {

using namespace reverb;

using Self = VORNSubpatcher_1117;

namespace {

constexpr double RAMP_START[5] = {2700, 0.5, 20, 0.8, 0.5};
constexpr ClockId RAMP_CLOCK[5] = {CLOCK_RAMP_1, CLOCK_RAMP_2, CLOCK_RAMP_3, CLOCK_RAMP_4,
                                   CLOCK_RAMP_5};

}  // namespace

// Returns every box to its empty state and rests each ramp at its RAMP_START value with no segment
// pending, so the first block fills each output with that value; keep_time keeps the 50 ms RAMP_MS
// as the time of every later target.
void Self::assignDefaults() {
  numberobj_17 = numberobj_18 = numberobj_19 = numberobj_20 = numberobj_21 = {};
  numberobj_22 = numberobj_23 = numberobj_24 = numberobj_25 = numberobj_26 = {};
  divisor = 100;
  for (int r = 0; r < 5; ++r) {
    ramps[r] = {};
    ramps[r].value = RAMP_START[r];
    ramps[r].default_time_ms = RAMP_MS;
    ramps[r].keep_time = true;
  }
  sampleRate = 44100;
  // Derived from sampleRate, so it must be set after it.
  invSampleRate = 1 / sampleRate;
}

void Self::initializeObjects() {
  // Each row's member pointer reaches its box, so every box in NUMBER_BOXES shows its value as a
  // float.
  for (const auto& row : NUMBER_BOXES) (this->*row.box).format = ops::NumberBox::FLOAT_FORMAT;
  announceNumberBoxes({MAP_NUMBER_CUTOFF, MAP_NUMBER_DAMP, MAP_NUMBER_DECAY_GAIN, MAP_NUMBER_DECAY,
                       MAP_NUMBER_JITTER_MS, MAP_NUMBER_JITTER, MAP_NUMBER_SIZE_FACTOR,
                       MAP_NUMBER_SIZE, MAP_NUMBER_SPREAD, MAP_NUMBER_DIFF});
}

void Self::prepareToProcess(number rate, Index maxBlock, bool force) {
  prepareBlockState(rate, maxBlock, force, zeroBuffer, dummyBuffer);
  for (Kept& k : kept) k = {};  // the caller's buffers may be new
}

void Self::process(ConstSampleArray, Index, SampleArray outputs, Index numOutputs, Index n) {
  begin_block(n);
  for (Index r = 0; r < 5; ++r) {
    SampleValue* out = outputOrDummy(outputs, numOutputs, r, dummyBuffer);
    const bool resting = ramps[r].segments.empty();
    const uint64_t bits = std::bit_cast<uint64_t>(ramps[r].value);
    // The output is skipped only when its ramp rests, the buffer is the one written last block,
    // the block is no longer than that one, and the value has the same bits, so its first n
    // samples already hold the value. Example: 64 frames of 0.5 written to out, then a block of n
    // = 32 at out with the ramp still at 0.5 writes nothing. A bit compare also rewrites when only
    // the sign of a zero has changed.
    if (resting && out == kept[r].at && n <= kept[r].frames && bits == kept[r].bits) continue;
    perform_ramp(ramps[r], RAMP_CLOCK[r], out, n);
    // The record is taken from the state read before perform_ramp; a moving ramp leaves an empty
    // record, so the next block writes that output again.
    kept[r] = resting ? Kept{out, n, bits} : Kept{};
  }
  sampleCount += n;
}

// Damp percent goes through scale_01 (0..100 onto 12000..300) to the cutoff box, whose setter
// starts the cutoff ramp; the other three input setters follow the same chain with their own
// scales.
void Self::numberobj_18_value_set(number v) {
  numberobj_17_value_set(scale_01.map(showNumber(numberobj_18, MAP_NUMBER_DAMP, v)));
}
void Self::numberobj_20_value_set(number v) {
  numberobj_19_value_set(scale_02.map(showNumber(numberobj_20, MAP_NUMBER_DECAY, v)));
}
void Self::numberobj_22_value_set(number v) {
  numberobj_21_value_set(scale_03.map(showNumber(numberobj_22, MAP_NUMBER_JITTER, v)));
}
void Self::numberobj_24_value_set(number v) {
  numberobj_23_value_set(scale_04.map(showNumber(numberobj_24, MAP_NUMBER_SIZE, v)));
}
// Diff percent becomes the spread fraction by dividing by divisor, e.g. 40 to 0.4; a zero divisor
// gives 0 instead of a division.
void Self::diff_value_set(number v) {
  v = showNumber(numberobj_26, MAP_NUMBER_DIFF, v);
  numberobj_25_value_set(divisor == 0 ? 0 : v / divisor);
}

// Each output box shows its value, then ramp_to makes that value its ramp's new target, which the
// ramp reaches over its kept 50 ms.
void Self::numberobj_17_value_set(number v) {
  ramp_to(ramps[0], showNumber(numberobj_17, MAP_NUMBER_CUTOFF, v));
}
void Self::numberobj_19_value_set(number v) {
  ramp_to(ramps[1], showNumber(numberobj_19, MAP_NUMBER_DECAY_GAIN, v));
}
void Self::numberobj_21_value_set(number v) {
  ramp_to(ramps[2], showNumber(numberobj_21, MAP_NUMBER_JITTER_MS, v));
}
void Self::numberobj_23_value_set(number v) {
  ramp_to(ramps[3], showNumber(numberobj_23, MAP_NUMBER_SIZE_FACTOR, v));
}
void Self::numberobj_25_value_set(number v) {
  ramp_to(ramps[4], showNumber(numberobj_25, MAP_NUMBER_SPREAD, v));
}

}  // namespace VORN
