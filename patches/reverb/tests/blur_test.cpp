// "Blur~": the diffusion chains and their rings.
#include "blur.hpp"

#include <vector>

#include "section_fixture.hpp"

namespace reverb_test {
namespace {

TEST(Blur, ImpulseGivesTheProductOfTheDirectTermsOnTheSameSample) {
  Rig<VORN::VORNSubpatcher_1111> rig;
  std::vector<double> in(256, 0.0), outL(256), outR(256);
  in[0] = 1;
  rig.run({in.data(), in.data()}, {outL.data(), outR.data()}, 256);
  EXPECT_EQ(outL[0], 0.2197265625);
  EXPECT_EQ(outR[0], 0.2197265625);
}

TEST(Blur, AnnouncesSixteenRingsOfFullSizeAtAnyRate) {
  for (double rate : {22050.0, 44100.0, 96000.0}) {
    SCOPED_TRACE(rate);
    Rig<VORN::VORNSubpatcher_1111> rig(rate, 64);
    ASSERT_EQ(rig.engine.dataRefs.size(), 16u);
    for (VORN::DataRefIndex i = 4; i <= 19; ++i) {
      VORN::DataRef* ref = rig.section.getDataRef(i);
      ASSERT_NE(ref, nullptr);
      EXPECT_EQ(ref->size, 65536u * 8);
    }
    EXPECT_EQ(rig.section.getDataRef(20), nullptr);
  }
}

TEST(Blur, AReplacedSmallerRingIsMeasuredBeforeUse) {
  Rig<VORN::VORNSubpatcher_1111> rig;
  VORN::DataRef* ref = rig.section.getDataRef(4);
  std::vector<double> lent(100, 0.0);
  ref->freeMemory();
  ref->data = reinterpret_cast<char*>(lent.data());
  ref->size = ref->allocatedSize = lent.size() * sizeof(double);
  rig.section.processDataViewUpdate(4, 0);
  std::vector<double> in(256, 0.5), out(256);
  for (int b = 0; b < 4; ++b) rig.run({in.data(), in.data()}, {out.data(), out.data()}, 256);
  EXPECT_TRUE(std::isfinite(out[255]));
  ref->data = nullptr;  // the runner keeps its own memory
  ref->size = ref->allocatedSize = 0;
}

}  // namespace
}  // namespace reverb_test
