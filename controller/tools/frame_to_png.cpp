// frame_to_png: turns a display frame file into a PNG picture.
//
//   frame_to_png [--scale N] <frame> <out.png>
//
// <frame> holds 1032 bytes ("RODERIZA" and the pixel bytes, as sent to the display port) or
// just the 1024 pixel bytes; "-" reads standard input. The default scale is 4.
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "frame_png.hpp"

int main(int argc, char** argv) {
  int scale = 4;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
      scale = std::atoi(argv[++i]);
    } else {
      args.emplace_back(argv[i]);
    }
  }
  if (args.size() != 2) {
    std::cerr << "usage: frame_to_png [--scale N] <frame|-> <out.png>\n";
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (args[0] == "-") {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), {});
  } else {
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
      std::cerr << "frame_to_png: cannot read " << args[0] << "\n";
      return 1;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::span<const uint8_t> pages(bytes);
  if (bytes.size() == 1032 && std::memcmp(bytes.data(), "RODERIZA", 8) == 0) {
    pages = pages.subspan(8);
  } else if (bytes.size() != 1024) {
    std::cerr << "frame_to_png: expected 1032 bytes starting with RODERIZA, or 1024 bytes; got "
              << bytes.size() << "\n";
    return 1;
  }
  if (std::string err = tools::write_frame_png(pages, args[1], scale); !err.empty()) {
    std::cerr << "frame_to_png: " << err << "\n";
    return 1;
  }
  return 0;
}
