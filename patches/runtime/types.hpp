// Scalar types shared by the patch runtime and the generated patcher classes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace VORN {

using Index = std::size_t;
using ParameterIndex = std::size_t;
using ParameterValue = double;
using MillisecondTime = double;
using SampleValue = double;
using number = double;
using Int = long;
using UInt = unsigned long;
using ClockId = long;       // opaque clock-event index chosen by the patch
using DataRefIndex = long;  // a data reference's number within its patcher
using OutletIndex = std::size_t;
using MessageTag = std::uint32_t;  // sdbm hash of a tag or object id text
using ConstCharPointer = const char*;
using ConstByteArray = const std::uint8_t*;
using ConstSampleArray = const SampleValue* const*;
using SampleArray = SampleValue* const*;
using SampleRate = double;

enum LogLevel : std::int32_t { Info = 0, Warning = 1, Error = 2 };

// The runner's transport states; the patches only store and compare the numeric value.
enum TransportState : std::uint32_t { STOPPED = 0, RUNNING = 1 };

}  // namespace VORN
