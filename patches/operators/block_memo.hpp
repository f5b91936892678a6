// A block's results remembered with what they were made from, bit for bit: a state and an
// input signal. Another user that would make them from the same bits (the second of two bands
// whose controls follow one rotor phase from one state) takes a copy instead of computing them.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

namespace ops {

// Size: the doubles of the state; Outputs: the signals made. The results must depend on
// nothing but the state and the input; the state after the block has the same layout.
template <std::size_t Size, std::size_t Outputs>
class BlockMemo {
 public:
  using State = std::array<double, Size>;

  // Room for blocks of up to max samples (allocates; not while audio runs). Forgets the block
  // it held.
  void reserve(std::size_t max) {
    input_.assign(max, 0.0);
    for (std::vector<double>& signal : outputs_) signal.assign(max, 0.0);
    length_ = NONE;
  }

  // True when the block remembered last was made from `from` and these n input samples.
  bool holds(const State& from, const double* input, std::size_t n) const {
    return n == length_ && std::memcmp(from.data(), from_.data(), sizeof(State)) == 0 &&
           (n == 0 || std::memcmp(input, input_.data(), n * sizeof(double)) == 0);
  }

  // Copies the remembered block's n samples of each output to out; returns the state it left.
  const State& recall(double* const (&out)[Outputs], std::size_t n) const {
    for (std::size_t k = 0; k < Outputs; ++k)
      if (n > 0) std::memcpy(out[k], outputs_[k].data(), n * sizeof(double));
    return after_;
  }

  // Remembers the n samples of each output made from `from` and input, and the state `after`
  // they left; a block longer than the room reserved is not remembered.
  void remember(const State& from, const double* input, const double* const (&out)[Outputs],
                std::size_t n, const State& after) {
    if (n > input_.size()) {
      length_ = NONE;
      return;
    }
    from_ = from;
    after_ = after;
    if (n > 0) {
      std::memcpy(input_.data(), input, n * sizeof(double));
      for (std::size_t k = 0; k < Outputs; ++k)
        std::memcpy(outputs_[k].data(), out[k], n * sizeof(double));
    }
    length_ = n;
  }

 private:
  static constexpr std::size_t NONE = ~std::size_t(0);
  State from_{}, after_{};
  std::vector<double> input_;
  std::array<std::vector<double>, Outputs> outputs_;
  std::size_t length_ = NONE;
};

}  // namespace ops
