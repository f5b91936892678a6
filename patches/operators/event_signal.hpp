// Event-to-signal writer: a value that events set between blocks, turned into a signal exact
// to the sample. Each write fills the coming block up to the event's sample offset with the
// state in force before it; the reader takes the rest of the block from the last state.
#pragma once

#include <cstdint>
#include <vector>

namespace ops {

struct EventSignal {
  std::vector<double> buffer;  // one block, sized by the owner's prepare
  int64_t position = 0;        // entries [0, position) of the coming block are written
  double hold = 0;             // value after the written part
  int64_t pending = 0;         // trigger samples (1.0) still owed before the hold value

  // Grows the block buffer to max_block entries (the owner's prepare; never in a block).
  void resize(int64_t max_block) {
    if (max_block > static_cast<int64_t>(buffer.size())) buffer.resize(max_block, 0.0);
  }

  // Takes a new state from sample offset k of the coming block: the entries from the write
  // position up to k - 1 get the old state first. Before the buffer exists only the state
  // changes. k beyond the buffer is taken as its last entry.
  void write(int64_t k, double new_hold, int64_t new_pending) {
    if (!buffer.empty()) {
      const auto last = static_cast<int64_t>(buffer.size()) - 1;
      if (k > last) k = last;
      for (int64_t p = position; p < k; ++p) buffer[p] = take();
      if (k > position) position = k;
    }
    hold = new_hold;
    pending = new_pending;
  }

  // Sample i of the block being processed; call for i = 0, 1, ... in order, then end_block.
  double read(int64_t i) { return i < position ? buffer[i] : take(); }

  void end_block() { position = 0; }

  // True when every read of the coming block gives the hold value.
  bool holds() const { return position == 0 && pending <= 0; }

 private:
  double take() {
    if (pending > 0) {
      --pending;
      return 1.0;
    }
    return hold;
  }
};

}  // namespace ops
