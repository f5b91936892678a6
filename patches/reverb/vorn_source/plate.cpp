// "Reverb~": children set-up and the per-block wiring of the plate.
#include "plate.hpp"

namespace VORN {

// These defaults are replaced by the rate given at prepareToProcess. invSampleRate is derived from
// the same value, so the two stay consistent.
void VORNSubpatcher_1125::assignDefaults() {
  sampleRate = 44100;
  invSampleRate = 1 / sampleRate;
}

// Each room gets its own noise seed, and after that MapParams runs its own object set-up.
void VORNSubpatcher_1125::initializeObjects(double seedA, double seedB) {
  roomA.seed_noise(seedA);
  roomB.seed_noise(seedB);
  map_params.initializeObjects();
}

// Only five of the eight children take part here: Blur~, RoomA~, CombL~, RoomB~ and CombR~.
void VORNSubpatcher_1125::allocateDataRefs() {
  blur.allocateDataRefs();
  roomA.allocateDataRefs();
  combL.allocateDataRefs();
  roomB.allocateDataRefs();
  combR.allocateDataRefs();
}

void VORNSubpatcher_1125::prepareToProcess(number rate, Index maxBlock, bool force) {
  // The parent's buffers are prepared first, before the children that write and read them.
  prepareBlockState(rate, maxBlock, force, cutoff, decay, jitter, size, spread, dampL, dampR, diffL,
                    diffR, roomA1, roomAComb, roomA2, roomADelay, roomB1, roomBComb, roomB2,
                    roomBDelay, zeroBuffer, dummyBuffer);
  // The children are prepared in child order, which is not the order in which process runs them.
  blur.prepareToProcess(rate, maxBlock, force);
  roomA.prepareToProcess(rate, maxBlock, force);
  damp.prepareToProcess(rate, maxBlock, force);
  shuffle.prepareToProcess(rate, maxBlock, force);
  combL.prepareToProcess(rate, maxBlock, force);
  roomB.prepareToProcess(rate, maxBlock, force);
  map_params.prepareToProcess(rate, maxBlock, force);
  combR.prepareToProcess(rate, maxBlock, force);
}

void VORNSubpatcher_1125::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                                  Index numOutputs, Index n) {
  // stereoChannels puts zeroBuffer in place of a missing input and dummyBuffer in place of a
  // missing output.
  begin_block(n);
  const auto [inL, inR, outL, outR] =
      stereoChannels(inputs, numInputs, outputs, numOutputs, zeroBuffer, dummyBuffer);
  // run passes the pointer lists to a section's process as arrays, together with their counts, for
  // this block's n frames.
  auto run = [n](auto& section, std::initializer_list<const SampleValue*> ins,
                 std::initializer_list<SampleValue*> outs) {
    section.process(ins.begin(), Index(ins.size()), outs.begin(), Index(outs.size()), n);
  };

  // MapParams runs first, because every later section reads its cutoff, decay, jitter, size or
  // spread buffers. Damp~ then feeds Blur~, and Blur~ feeds the rooms.
  run(map_params, {}, {cutoff.data(), decay.data(), jitter.data(), size.data(), spread.data()});
  run(damp, {inL, inR, cutoff.data()}, {dampL.data(), dampR.data()});
  run(blur, {dampL.data(), dampR.data()}, {diffL.data(), diffR.data()});
  // Shuffle~ hands the tank signals on as they are: the taps read the rooms' buffers.
  const SampleValue* tankOut[8] = {roomA1.data(),     roomAComb.data(), roomA2.data(),
                                   roomADelay.data(), roomB1.data(),    roomBComb.data(),
                                   roomB2.data(),     roomBDelay.data()};
  const SampleValue* tapIn[14];
  // Routing only picks buffer pointers. It runs before the rooms, but the combs run after them, so
  // the taps read this block's room outputs.
  shuffle.route(tankOut, tapIn, n);
  // Taps 0 to 6 go to CombL~ and taps 7 to 13 to CombR~. Each comb also takes size and spread as
  // its eighth and ninth inputs.
  const SampleValue* const combLIn[9] = {tapIn[0], tapIn[1], tapIn[2],    tapIn[3],     tapIn[4],
                                         tapIn[5], tapIn[6], size.data(), spread.data()};
  const SampleValue* const combRIn[9] = {tapIn[7],  tapIn[8],  tapIn[9],    tapIn[10],    tapIn[11],
                                         tapIn[12], tapIn[13], size.data(), spread.data()};
  // RoomA~ takes the left diffused signal and RoomB~ the right one. Each writes its four tank
  // stages into its own buffers.
  run(roomA, {diffL.data(), cutoff.data(), decay.data(), jitter.data(), size.data()},
      {roomA1.data(), roomAComb.data(), roomA2.data(), roomADelay.data()});
  run(roomB, {diffR.data(), cutoff.data(), decay.data(), jitter.data(), size.data()},
      {roomB1.data(), roomBComb.data(), roomB2.data(), roomBDelay.data()});
  // Each comb section writes a single channel, straight into the plate's left or right output.
  combL.process(combLIn, 9, &outL, 1, n);
  combR.process(combRIn, 9, &outR, 1, n);
  sampleCount += n;
}

}  // namespace VORN
