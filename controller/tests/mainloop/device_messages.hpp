// The stand-in device's control changes that the main-loop tests send (buttons pressed, the jog
// wheel and knob 1 turned a step up) and expect (the Back LED lit or off), on channel 16.
#pragma once

#include <cstdint>
#include <vector>

namespace device_messages {

inline const std::vector<uint8_t> SELECT{0xBF, 0x03, 0x7F};
inline const std::vector<uint8_t> BACK{0xBF, 0x33, 0x7F};
inline const std::vector<uint8_t> JOG_UP{0xBF, 0x0E, 0x01};
inline const std::vector<uint8_t> KNOB_0_UP{0xBF, 0x47, 0x01};
inline const std::vector<uint8_t> BACK_LIT{0xBF, 0x33, 0x7B};
inline const std::vector<uint8_t> BACK_OFF{0xBF, 0x33, 0x00};

}  // namespace device_messages
