// The rotary speaker's life cycle and block processing: set-up of the objects and the data
// references, and the signal flow through the fourteen sections.
#include "vornmatic.hpp"

#include <array>
#include <cmath>

namespace VORN {

using Top = vornmatic<EXTERNALENGINE>;

void Top::bindDataViews() {
  rotationLow.bindTable(VORNDefaultSinus);
  rotationHigh.bindTable(VORNDefaultSinus);
}

// The top's boxes, then every section's objects in member order, each with "setup" 1.
void Top::initializeObjects() {
  announceNumberBoxes({sdbm("number_obj-141"), sdbm("number_obj-152"), sdbm("number_obj-44"),
                       sdbm("number_obj-182"), sdbm("number_obj-41"), sdbm("number_obj-177"),
                       sdbm("number_obj-31"), sdbm("number_obj-16"), sdbm("number_obj-53"),
                       sdbm("number_obj-47"), sdbm("number_obj-61"), sdbm("number_obj-102"),
                       sdbm("number_obj-35")});
  forEachSection([](auto& section, const char*) { section.initializeObjects(); });
  for (ops::SharedPeaks** shared :
       {&lfo.sharedPeaks, &phasingLow.sharedPeaks, &flangingLow.sharedPeaks,
        &rotationLow.sharedPeaks, &phasingHigh.sharedPeaks, &flangingHigh.sharedPeaks,
        &rotationHigh.sharedPeaks})
    *shared = &phasePeaks;
}

// The flangers' lines (references 1 and 2 of each), the rotors' views of the cosine table
// (at least 16384 values, one channel), then the table itself (reference 0).
void Top::allocateDataRefs() {
  auto allocateTable = [](auto& rotation) {
    for (SampleBufferRef* view : rotation.tableViews()) {
      (*view)->requestSize(16384, 1);
      (*view)->setSampleRate(rotation.getSampleRate());
      (*view)->allocateIfNeeded();
    }
  };
  flangingLow.allocateDataRefs();
  allocateTable(rotationLow);
  flangingHigh.allocateDataRefs();
  allocateTable(rotationHigh);
  fillCosineTable();
}

// One period of the cosine over the table's frames, written when the table is new.
void Top::fillCosineTable() {
  if (VORNDefaultSinus.requestedSize == 0) return;
  if (VORNDefaultSinus.fresh) {
    SampleBufferRef view;
    view = new SampleBuffer(VORNDefaultSinus);
    const std::size_t frames = view->frames;
    for (std::size_t i = 0; i < frames; ++i) {
      const double x = double(i);
      view->data[i * view->channels] = std::cos((x * M_PI + x * M_PI) / double(frames));
    }
  }
  getEngine()->sendDataRefUpdated(0);
}

// LFO~'s start-up message, at its own time.
void Top::scheduleStartupEvents() {
  lfo.updateTime(getEngine()->getCurrentTime());
  lfo.getEngine()->scheduleClockEvent(&lfo, VORNSubpatcher_1067::CLOCK_STARTUP,
                                      lfo.getPatcherTime());
}

void Top::prepareToProcess(number rate, Index maxBlock, bool force) {
  if (maxBlock > maxBlockSize || !didAllocateSignals) {
    for (SignalBuffer& s : signals) s.resize(maxBlock);
  }
  const bool changed = prepareBlockState(rate, maxBlock, zeroBuffer, dummyBuffer);
  globaltransport.reserve(int64_t(maxBlockSize));
  globaltransport.set_block(int64_t(vectorSize), sampleRate);
  if (changed || force || !transportSetUp) {
    globaltransport.fill();
    transportSetUp = true;
  }
  prepareSections(rate, maxBlock, force);
}

void Top::processTempoEvent(MillisecondTime time, number tempo) {
  updateTime(time);
  if (std::isfinite(tempo))
    globaltransport.tempo_event(currentTime, getEngine()->getCurrentTime(), tempo);
}
void Top::processTransportEvent(MillisecondTime time, TransportState state) {
  updateTime(time);
  globaltransport.state_event(currentTime, getEngine()->getCurrentTime(), double(state));
}
void Top::processBeatTimeEvent(MillisecondTime time, number beatTime) {
  updateTime(time);
  if (!std::isfinite(beatTime)) return;
  const double before = globaltransport.beat_time(currentTime, getEngine()->getCurrentTime());
  globaltransport.beat_time_event(currentTime, beatTime);
  if (std::fabs(beatTime - before) > 0.001) lfo.processBeatTimeEvent(time, beatTime);
}
void Top::processTimeSignatureEvent(MillisecondTime time, Int numerator, Int denominator) {
  updateTime(time);
  globaltransport.time_signature_event(currentTime, getEngine()->getCurrentTime(),
                                       double(numerator), double(denominator));
}
void Top::processBBUEvent(MillisecondTime time, number bars, number beats, number units) {
  updateTime(time);
  if (std::isfinite(bars) && std::isfinite(beats) && std::isfinite(units))
    globaltransport.bbu_event(currentTime, getEngine()->getCurrentTime(), bars, beats, units);
}

void Top::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                  Index numOutputs, Index n) {
  if (splitOversizedBlock<3>(inputs, numInputs, outputs, numOutputs, n, maxBlockSize,
                             [this](auto ins, Index ni, auto outs, Index no, Index len) {
                               process(ins, ni, outs, no, len);
                             }))
    return;
  vectorSize = n;
  updateTime(getEngine()->getCurrentTime());
  globaltransport.set_block(int64_t(n), sampleRate);
  const auto [in1, in2, out1, out2] =
      stereoChannels(inputs, numInputs, outputs, numOutputs, zeroBuffer, dummyBuffer);
  const SampleValue* in3 = inputOrZero(inputs, numInputs, 2, zeroBuffer);
  double* s[SIGNALS];
  for (int k = 0; k < SIGNALS; ++k) s[k] = signals[k].data();
  phasePeaks.clear();

  // Crossover into low (S0, S1) and high (S2, S3); the rotor phases into S4 (low), S5 (high).
  {
    const SampleValue* ins[] = {in1, in2};
    SampleValue* outs[] = {s[0], s[1], s[2], s[3]};
    xover.process(ins, 2, outs, 4, n);
  }
  tapTempo.process(nullptr, 0, nullptr, 0, n);
  {
    const SampleValue* ins[] = {in3};
    SampleValue* outs[] = {s[4], s[5]};
    lfo.process(ins, 1, outs, 2, n);
  }
  // Each band: phaser, flanger, rotor, drive, left first on every section. Both bands run side
  // by side, section by section: low from S0, S1 into S6, S7, back to S1, S0, into S7, S6 and
  // back to S0, S1; high alike through S2, S3 and S8, S9. The flangers' controls are made in
  // the phasers' loop. Then each band's sections send their messages in the band's order, the
  // low band's first.
  // Twin phases are equal sample for sample: both bands read the high one, whose scopes' peaks
  // are then found once.
  const double* phase[] = {lfo.twinPhases() ? s[5] : s[4], s[5]};
  auto ins = [&](int band, double* left, double* right) {
    return std::array<const SampleValue*, 3>{left, right, phase[band]};
  };
  auto begin = [&](auto& low, auto& high, std::array<const SampleValue*, 3> low_in,
                   std::array<SampleValue*, 2> low_out, std::array<const SampleValue*, 3> high_in,
                   std::array<SampleValue*, 2> high_out) {
    low.begin(low_in.data(), 3, low_out.data(), 2, n);
    high.begin(high_in.data(), 3, high_out.data(), 2, n);
  };
  begin(phasingLow, phasingHigh, ins(0, s[0], s[1]), {s[6], s[7]}, ins(1, s[2], s[3]),
        {s[8], s[9]});
  begin(flangingLow, flangingHigh, ins(0, s[6], s[7]), {s[1], s[0]}, ins(1, s[8], s[9]),
        {s[3], s[2]});
  phasingLow.renderWith(phasingHigh, flangingLow, flangingHigh, n);
  flangingLow.renderLinesWith(flangingHigh, n);
  begin(rotationLow, rotationHigh, ins(0, s[1], s[0]), {s[7], s[6]}, ins(1, s[3], s[2]),
        {s[9], s[8]});
  rotationLow.renderWith(rotationHigh, n);
  begin(driveLow, driveHigh, ins(0, s[7], s[6]), {s[0], s[1]}, ins(1, s[9], s[8]), {s[2], s[3]});
  driveLow.renderDrivesWith(driveHigh, n);
  phasingLow.report(n);
  flangingLow.report(n);
  rotationLow.report(n);
  driveLow.report(n);
  phasingHigh.report(n);
  flangingHigh.report(n);
  rotationHigh.report(n);
  driveHigh.report(n);
  // The drives' tone stages in place; low/high balance into S6, S7; colour into S3, S2. While
  // the tone stages, the balance and the colour rest, all in one loop into S6, S7.
  const SampleValue* wet[2] = {s[6], s[7]};
  if (!renderRestingTail(n, s[6], s[7])) {
    driveLow.renderTonesWith(driveHigh, n);
    {
      const SampleValue* ins[] = {s[0], s[1], s[2], s[3]};
      SampleValue* outs[] = {s[6], s[7]};
      balance.process(ins, 4, outs, 2, n);
    }
    const SampleValue* ins[] = {s[6], s[7]};
    SampleValue* outs[] = {s[3], s[2]};
    color.process(ins, 2, outs, 2, n);
    wet[0] = s[3], wet[1] = s[2];
  }
  // Dry/wet mix to the outputs.
  {
    const SampleValue* ins[] = {in1, in2, wet[0], wet[1]};
    SampleValue* outs[] = {out1, out2};
    mix.process(ins, 4, outs, 2, n);
  }
  globaltransport.advance();
  sampleCount += n;
}

// The tone stages of both drives (begun), the balance and the colour over n samples in one
// loop into left, right (the drives' outputs left as they are), when the balance rests at its
// fade and the tone stages and the colour rest (rotary::restingTailBlock). False otherwise,
// with no section's state changed (left and right may be written).
bool Top::renderRestingTail(Index n, double* left, double* right) {
  if (!balance.restsAtTheFade(n)) return false;
  const ops::EqualPowerGains gains = balance.gains();
  const bool done = color.renderAtRest(n, [&](const rotary::ColourAtRest& colour) {
    return driveLow.renderTonesWith(driveHigh, [&](const rotary::LowTone& low,
                                                   const rotary::HighTone& high) {
      return rotary::restingTailBlock(low, high, gains, colour, left, right, n, sampleRate);
    });
  });
  if (done) balance.passBlock(n);
  return done;
}

PatcherInterface* createvornmatic() {
  return new vornmatic<EXTERNALENGINE>();
}

}  // namespace VORN
