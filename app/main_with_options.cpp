// The desktop program's entry: --help and --version answer before anything
// opens; with no option the game starts. The game itself reads no argument.
#include <cstdio>
#include <span>

#include "app/command_line.h"
#include "app/win_main.h"

int main(int argc, char** argv) {
  const std::span<const char* const> arguments(argv + 1, static_cast<std::size_t>(argc - 1));
  const CommandLineAnswer answer = ReadCommandLine(arguments);
  if (answer.startsTheGame) return WinMain(nullptr, nullptr, nullptr, 0);
  std::fwrite(answer.standardOutput.data(), 1, answer.standardOutput.size(), stdout);
  std::fwrite(answer.standardError.data(), 1, answer.standardError.size(), stderr);
  return answer.exitStatus;
}
