// The rotary speaker's life cycle and block processing: set-up of the objects and the data
// references, and the signal flow through the fourteen sections.
#include "vornmatic.hpp"

#include <cmath>

#include "operators/x86_clones.hpp"

namespace VORN {

using Top = vornmatic<EXTERNALENGINE>;

void Top::bindDataViews() {
  rotation_low.bind_table(VORNDefaultSinus);
  rotation_high.bind_table(VORNDefaultSinus);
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
       {&lfo.shared_peaks, &phasing_low.shared_peaks, &flanging_low.shared_peaks,
        &rotation_low.shared_peaks, &phasing_high.shared_peaks, &flanging_high.shared_peaks,
        &rotation_high.shared_peaks})
    *shared = &phase_peaks;
}

// The flangers' lines (references 1 and 2 of each), the rotors' views of the cosine table
// (at least 16384 values, one channel), then the table itself (reference 0).
void Top::allocateDataRefs() {
  auto allocate_table = [](auto& rotation) {
    for (SampleBufferRef* view : rotation.table_views()) {
      (*view)->requestSize(16384, 1);
      (*view)->setSampleRate(rotation.getSampleRate());
      (*view)->allocateIfNeeded();
    }
  };
  flanging_low.allocateDataRefs();
  allocate_table(rotation_low);
  flanging_high.allocateDataRefs();
  allocate_table(rotation_high);
  fill_cosine_table();
}

// One period of the cosine over the table's frames, written when the table is new.
void Top::fill_cosine_table() {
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

// Every signal between the sections holds a block of maxBlock samples.
void Top::resize_signals(Index maxBlock) {
  for (StereoSignal* s :
       {&low.band, &low.phased, &low.flanged, &low.rotated, &low.driven, &high.band, &high.phased,
        &high.flanged, &high.rotated, &high.driven, &balanced, &coloured}) {
    s->left.resize(maxBlock);
    s->right.resize(maxBlock);
  }
  low.rotor_phase.resize(maxBlock);
  high.rotor_phase.resize(maxBlock);
}

void Top::prepareToProcess(number rate, Index maxBlock, bool force) {
  if (maxBlock > maxBlockSize || !didAllocateSignals) resize_signals(maxBlock);
  const bool changed = prepareBlockState(rate, maxBlock, zero_buffer, dummy_buffer);
  globaltransport.reserve(int64_t(maxBlockSize));
  globaltransport.set_block(int64_t(vectorSize), sampleRate);
  if (changed || force || !transport_set_up) {
    globaltransport.fill();
    transport_set_up = true;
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

namespace {

// One section's block on its input and output channels, in their order (a direct call, which
// processBlock's builds take in).
template <class Section, std::size_t In, std::size_t Out>
void run(Section& section, const SampleValue* const (&in)[In], SampleValue* const (&out)[Out],
         Index n) {
  section.Section::process(in, In, out, Out, n);
}

}  // namespace

// Built per x86-64 processor level with every section's block taken in (X86_CLONES_FLATTENED).
X86_CLONES_FLATTENED void Top::processBlock(ConstSampleArray inputs, Index numInputs,
                                            SampleArray outputs, Index numOutputs, Index n) {
  globaltransport.set_block(int64_t(n), sampleRate);
  const auto [in_left, in_right, out_left, out_right] =
      stereoChannels(inputs, numInputs, outputs, numOutputs, zero_buffer, dummy_buffer);
  const SampleValue* external_phase = inputOrZero(inputs, numInputs, 2, zero_buffer);
  phase_peaks.clear();

  run(xover, {in_left, in_right},
      {low.band.left.data(), low.band.right.data(), high.band.left.data(), high.band.right.data()},
      n);
  tap_tempo.VORNSubpatcher_1070::process(nullptr, 0, nullptr, 0, n);
  run(lfo, {external_phase}, {low.rotor_phase.data(), high.rotor_phase.data()}, n);
  process_band(phasing_low, flanging_low, rotation_low, drive_low, low, n);
  process_band(phasing_high, flanging_high, rotation_high, drive_high, high, n);
  run(balance,
      {low.driven.left.data(), low.driven.right.data(), high.driven.left.data(),
       high.driven.right.data()},
      {balanced.left.data(), balanced.right.data()}, n);
  run(color, {balanced.left.data(), balanced.right.data()},
      {coloured.left.data(), coloured.right.data()}, n);
  run(mix, {in_left, in_right, coloured.left.data(), coloured.right.data()}, {out_left, out_right},
      n);
  globaltransport.advance();
}

// A band's sections in series, each on the band's rotor phase: phaser, flanger, rotor, drive.
template <class Phasing, class Flanging, class Rotation, class Drive>
void Top::process_band(Phasing& phasing, Flanging& flanging, Rotation& rotation, Drive& drive,
                       BandSignals& band, Index n) {
  const SampleValue* phase = band.rotor_phase.data();
  run(phasing, {band.band.left.data(), band.band.right.data(), phase},
      {band.phased.left.data(), band.phased.right.data()}, n);
  run(flanging, {band.phased.left.data(), band.phased.right.data(), phase},
      {band.flanged.left.data(), band.flanged.right.data()}, n);
  run(rotation, {band.flanged.left.data(), band.flanged.right.data(), phase},
      {band.rotated.left.data(), band.rotated.right.data()}, n);
  run(drive, {band.rotated.left.data(), band.rotated.right.data()},
      {band.driven.left.data(), band.driven.right.data()}, n);
}

PatcherInterface* createvornmatic() {
  return new vornmatic<EXTERNALENGINE>();
}

}  // namespace VORN
