/*
 * Turns the options into an exit status and two texts without printing them, so the caller chooses
 * between opening the game and writing them out.
 */
#include "app/command_line.h"

namespace {

// The texts are literals with static storage, so the views in an answer outlive the call.
constexpr std::string_view kVersion = "quimbleroo " QUIMBLEROO_VERSION "\n";
constexpr std::string_view kUsage =
    "Usage: quimbleroo [--help | --version]\n"
    "A one-screen distance-jump toy. With no option it opens the game's window:\n"
    "hold the left mouse button (or Space, Enter or a gamepad's bottom face\n"
    "button) to charge, let go to jump; the right button (or R, or the pad's\n"
    "right face button) brings the figure back, M mutes, and Escape quits.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n";

CommandLineAnswer Printing(int exitStatus, std::string_view standardOutput,
                           std::string_view standardError) {
  return {false, exitStatus, standardOutput, standardError};
}

}  // namespace

CommandLineAnswer ReadCommandLine(std::span<const char* const> arguments) {
  if (arguments.empty()) return {true, 0, {}, {}};
  bool help = false;
  // An answer of 0 waits until every word is read: --help wins over --version in either order, and
  // "--help x" still ends with 2.
  for (const std::string_view argument : arguments) {
    if (argument == "--help") {
      help = true;
    } else if (argument != "--version") {
      return Printing(2, {}, kUsage);
    }
  }
  return Printing(0, help ? kUsage : kVersion, {});
}
