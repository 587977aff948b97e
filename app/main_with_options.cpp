// The desktop program's entry: --help and --version answer before anything
// opens; with no option the game starts. The game itself reads no argument.
#include <cstdio>
#include <span>
#include <string_view>

#include "app/command_line.h"
#include "app/win_main.h"

namespace {

// An empty text has no bytes to point at: fwrite is not to be given it.
void Print(std::string_view text, std::FILE* stream) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace

int main(int argc, char** argv) {
  const std::span<const char* const> arguments(argv + 1, static_cast<std::size_t>(argc - 1));
  const CommandLineAnswer answer = ReadCommandLine(arguments);
  if (answer.startsTheGame) return WinMain(nullptr, nullptr, nullptr, 0);
  Print(answer.standardOutput, stdout);
  Print(answer.standardError, stderr);
  return answer.exitStatus;
}
