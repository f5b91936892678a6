// What a layer's shared-memory object holds, told by its name: "NAME-f32-COUNT-SECOND" and
// "NAME-f64-COUNT-SECOND" are waveforms of 32- or 64-bit floats, anything else an image.
#pragma once

#include <cstdint>
#include <string_view>

namespace userview {

enum class LayerKind : uint8_t { Image = 0, F32 = 1, F64 = 2 };

struct LayerType {
  uint64_t sample_count = 0;
  uint64_t second_number = 0;
  LayerKind kind = LayerKind::Image;
  friend bool operator==(const LayerType&, const LayerType&) = default;
};

// Split at every "-": four parts or more with "f32" or "f64" second give a waveform whose
// count and second number are the third and fourth parts read as unsigned decimals (a leading
// "+" allowed; anything else, empty or too large gives 0).
LayerType get_layer_type(std::string_view shm_name);

}  // namespace userview
