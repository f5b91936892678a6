// "Reverb~": children set-up and the per-block wiring of the plate.
#include "plate.hpp"

namespace VORN {

void VORNSubpatcher_1125::assignDefaults() {
  sampleRate = 44100;
  invSampleRate = 1 / sampleRate;
}

void VORNSubpatcher_1125::initializeObjects(double seedA, double seedB) {
  roomA.seedNoise(seedA);
  roomB.seedNoise(seedB);
  mapParams.initializeObjects();
}

void VORNSubpatcher_1125::prepareToProcess(number rate, Index maxBlock, bool force) {
  prepareBlockState(rate, maxBlock, force, cutoff, decay, jitter, size, spread, dampL, dampR,
                    diffL, diffR, zeroBuffer, dummyBuffer);
  if (roomOut[0].size() < maxBlock)
    for (SignalBuffer& b : roomOut) b.resize(maxBlock);
  twins.part();
  blur.prepareToProcess(rate, maxBlock, force);
  roomA.prepareToProcess(rate, maxBlock, force);
  damp.prepareToProcess(rate, maxBlock, force);
  shuffle.prepareToProcess(rate, maxBlock, force);
  combL.prepareToProcess(rate, maxBlock, force);
  roomB.prepareToProcess(rate, maxBlock, force);
  mapParams.prepareToProcess(rate, maxBlock, force);
  combR.prepareToProcess(rate, maxBlock, force);
  twins.compare();
}

void VORNSubpatcher_1125::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                                  Index numOutputs, Index n) {
  beginBlock(n);
  const auto [inL, inR, outL, outR] =
      stereoChannels(inputs, numInputs, outputs, numOutputs, zeroBuffer, dummyBuffer);

  SampleValue* controls[5] = {cutoff.data(), decay.data(), jitter.data(), size.data(),
                              spread.data()};
  mapParams.process(nullptr, 0, controls, 5, n);

  // Size and spread mostly rest: the sections reading them then take their one values without
  // looking at every frame.
  const bool sizeRests = mapParams.rests(3, size.data(), n);
  const bool controlsRest = sizeRests && mapParams.rests(4, spread.data(), n);

  const SampleValue* dampIn[3] = {inL, inR, cutoff.data()};
  SampleValue* dampOut[2] = {dampL.data(), dampR.data()};
  // The tank's jitter noise is drawn beside Damp~'s one-poles: independent chains that overlap.
  if (!reverb::TankHalf::drawNoise(roomA, roomB, n, [&](const reverb::NoiseBlocks& noise) {
        damp.processDrawing(dampIn, dampOut, n, noise);
      }))
    damp.process(dampIn, 3, dampOut, 2, n);

  const SampleValue* blurIn[2] = {dampL.data(), dampR.data()};
  SampleValue* blurOut[2] = {diffL.data(), diffR.data()};
  blur.process(blurIn, 2, blurOut, 2, n);

  // The tank's outputs, and the taps' inputs: the tank signals where the tank writes them, as
  // Shuffle~ routes them.
  SampleValue* tankOut[8];
  for (int k = 0; k < 8; ++k) tankOut[k] = roomOut[k].data();
  const SampleValue* tapIn[14];
  shuffle.route(tankOut, tapIn, n);
  const SampleValue* combLIn[9];
  const SampleValue* combRIn[9];
  for (int k = 0; k < 7; ++k) {
    combLIn[k] = tapIn[k];
    combRIn[k] = tapIn[7 + k];
  }
  combLIn[7] = combRIn[7] = size.data();
  combLIn[8] = combRIn[8] = spread.data();
  twins.settle(tankOut, combLIn, combRIn, n, controlsRest);

  const SampleValue* roomAIn[5] = {diffL.data(), cutoff.data(), decay.data(), jitter.data(),
                                   size.data()};
  const SampleValue* roomBIn[5] = {diffR.data(), cutoff.data(), decay.data(), jitter.data(),
                                   size.data()};
  reverb::TankHalf::processPair(roomA, roomAIn, tankOut, roomB, roomBIn, tankOut + 4, n,
                                sizeRests);

  if (controlsRest) {
    combL.processSteady(combLIn, 9, &outL, 1, n);
    combR.processSteady(combRIn, 9, &outR, 1, n);
  } else {
    combL.process(combLIn, 9, &outL, 1, n);
    combR.process(combRIn, 9, &outR, 1, n);
  }
  sampleCount += n;
}

}  // namespace VORN
