// Silence after a sound: the filters and all-passes that decay toward 0 reach exactly 0 and never
// run on subnormal numbers, in each section on its own and in the whole speaker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "color_section.hpp"
#include "drive_section.hpp"
#include "host/engine.hpp"
#include "phasing_section.hpp"
#include "section_rig.hpp"
#include "vornmatic.hpp"
#include "xover_section.hpp"

namespace rotary_test {
namespace {

constexpr std::size_t SOUND = 48000;         // 1 s of noise
constexpr std::size_t SILENCE = 48000 * 10;  // then 10 s of silence

// The subnormal samples among outputs.
std::size_t subnormals(const std::vector<std::vector<double>>& outputs) {
  std::size_t count = 0;
  for (const auto& y : outputs)
    count += std::count_if(y.begin(), y.end(),
                           [](double v) { return std::fpclassify(v) == FP_SUBNORMAL; });
  return count;
}

// A section set up by set_up, on `inputs` inputs (the last the rotor phase for a phaser), after
// SOUND samples of noise: the subnormal outputs in SILENCE samples of silence. Each output is a
// filter's state or follows one.
template <class S>
std::size_t section_subnormals(std::size_t inputs, std::size_t outputs,
                               std::function<void(S&)> set_up) {
  SectionRig<S> rig;
  set_up(rig.section);
  std::vector<std::vector<double>> sound, silence(inputs, constant(SILENCE, 0));
  for (std::size_t k = 0; k < inputs; ++k) sound.push_back(noise(SOUND, unsigned(k + 1)));
  rig.run(sound, outputs);
  return subnormals(rig.run(silence, outputs));
}

// The whole speaker with every stage at work, likewise on both channels.
std::size_t speaker_subnormals() {
  using Top = VORN::vornmatic<VORN::EXTERNALENGINE>;
  vornhost::HostEngine engine;
  std::unique_ptr<Top> top{static_cast<Top*>(VORN::createvornmatic())};
  top->engine = &engine;
  top->initialize();
  top->prepareToProcess(48000, 128, false);
  // rate, panhigh, panlow, drivehigh, drivelow, flanging, phasing, balance, xover, color, mix
  for (auto [index, value] : {std::pair{0, 60.0},
                              {3, 100.0},
                              {4, 100.0},
                              {5, 100.0},
                              {6, 100.0},
                              {7, 100.0},
                              {8, 100.0},
                              {9, 0.0},
                              {10, 50.0},
                              {11, 100.0},
                              {12, 100.0}})
    top->setParameterValue(VORN::ParameterIndex(index), value, 0);
  const std::vector<double> sound = noise(SOUND, 7);
  const std::vector<double> silence(128, 0.0);
  std::vector<std::vector<double>> out(2, std::vector<double>(128));
  std::size_t count = 0;
  for (std::size_t done = 0; done < SOUND + SILENCE; done += 128) {
    const double* in = done < SOUND ? sound.data() + done : silence.data();
    const double* ins[] = {in, in, silence.data()};
    double* outs[] = {out[0].data(), out[1].data()};
    top->process(ins, 3, outs, 2, 128);
    engine.set_time(engine.current_time() + 128 * 1000 / 48000.0);
    if (done >= SOUND) count += subnormals(out);
  }
  return count;
}

TEST(RotaryTinyStates, SilenceAfterASoundRunsOnNoSubnormalNumber) {
  struct Case {
    const char* name;
    std::function<std::size_t()> subnormals;
  };
  using namespace VORN::rotary;
  const Case cases[] = {
      {"Xover~", [] { return section_subnormals<VORNSubpatcher_1068>(2, 4, [](auto&) {}); }},
      {"PhasingLow~",
       [] {
         return section_subnormals<VORNSubpatcher_1073>(
             3, 2, [](VORNSubpatcher_1073& s) { s.percent_value_set(100); });
       }},
      {"Color~",
       [] {
         return section_subnormals<VORNSubpatcher_1065>(
             2, 2, [](VORNSubpatcher_1065& s) { s.numberobj_04_value_set(100); });
       }},
      {"DriveLow~",
       [] {
         return section_subnormals<VORNSubpatcher_1066>(
             2, 2, [](VORNSubpatcher_1066& s) { s.percent_value_set(100); });
       }},
      {"DriveHigh~",
       [] {
         return section_subnormals<VORNSubpatcher_1074>(
             2, 2, [](VORNSubpatcher_1074& s) { s.percent_value_set(100); });
       }},
      {"the speaker", speaker_subnormals},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.subnormals(), 0u);
  }
}

}  // namespace
}  // namespace rotary_test
