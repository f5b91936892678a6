// The device's fixed paths, each overridable through one environment variable so that tests
// can point the program at their own temporary folders. Unset or empty means the device path.
#pragma once

#include <cstdint>
#include <string>

namespace util::paths {

// The syslog datagram socket: VORNZORP_SYSLOG_SOCKET, default "/dev/log".
std::string syslog_socket();

// The user's data folder, ending in "/": VORNZORP_USERDATA_DIR, default "/data/UserData/".
// HOME becomes this folder when unset.
std::string userdata_dir();

// The scratch folder every process gets as TMPDIR: userdata_dir() + "Scratch/".
std::string scratch_dir();

// Run-time libraries searched before the system's, ending in "/": VORNZORP_LIB_DIR,
// default "/data/UserData/vorn/lib/".
std::string lib_dir();

// The installed package's version text: VORNZORP_PACKAGE_VERSION_FILE,
// default "/data/UserData/vorn/share/zorududariroruz/package-version.txt".
std::string package_version_file();

// Data files offered for loading into patch buffers: VORNZORP_DATAFILES_DIR,
// default "/data/UserData/Documents/vorn/datafiles".
std::string datafiles_dir();

// The runner's OSCQuery and WebSocket port on the loopback interface: VORNZORP_RUNNER_PORT,
// default 5678 (also when the value is not a port number from 1 to 65535).
uint16_t runner_port();

}  // namespace util::paths
