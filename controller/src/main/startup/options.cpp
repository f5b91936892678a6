// Command-line options with CLI11.
#include "main/startup/options.hpp"

#include <CLI/CLI.hpp>

namespace app {

std::variant<Args, int> parse_args(int argc, const char* const* argv) {
  Args args;
  // Parsed into a plain string seeded with the default, then copied back into the optional.
  std::string startup = *args.startup;
  CLI::App cli(PROGRAM_NAME, PROGRAM_NAME);
  cli.set_version_flag("-V,--version", std::string(PROGRAM_NAME) + " " + PROGRAM_VERSION);
  cli.add_option("-c,--config", args.config, "path to configuration json")
      ->type_name("CONFIG")
      ->capture_default_str();
  cli.add_option("-s,--startup", startup, "path to startup config json")
      ->type_name("STARTUP")
      ->capture_default_str();
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Prints help, the version or the usage error and returns the exit status for the caller.
    return cli.exit(e);
  }
  // After a successful parse, startup always holds a value.
  args.startup = startup;
  return args;
}

}  // namespace app
