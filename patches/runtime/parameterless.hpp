// Base of a sub-patcher that has no parameters of its own: every parameter operation gives
// the neutral answer, and normalized values pass through clamped to [0, 1].
#pragma once

#include "runtime/interfaces.hpp"

namespace VORN {

class ParameterlessPatcher : public PatcherInterfaceImpl {
 public:
  Index getNumParameters() const override { return 0; }
  ConstCharPointer getParameterName(ParameterIndex) const override { return "bogus"; }
  ConstCharPointer getParameterId(ParameterIndex) const override { return "bogus"; }
  void getParameterInfo(ParameterIndex, ParameterInfo*) const override {}
  ParameterValue getParameterValue(ParameterIndex) override { return 0; }
  void setParameterValue(ParameterIndex, ParameterValue, MillisecondTime) override {}
  ParameterValue convertToNormalizedParameterValue(ParameterIndex,
                                                   ParameterValue value) const override {
    return value;
  }
  ParameterValue convertFromNormalizedParameterValue(ParameterIndex,
                                                     ParameterValue value) const override {
    return value < 0 ? 0 : (value > 1 ? 1 : value);
  }
  ParameterValue constrainParameterValue(ParameterIndex, ParameterValue value) const override {
    return value;
  }
};

}  // namespace VORN
