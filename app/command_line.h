// The desktop program's command line. The game itself reads no argument:
// the options only answer what a user of a Linux program types first.
#pragma once

#include <span>
#include <string_view>

// What the program does for a command line: start the game, or print and end.
struct CommandLineAnswer {
  bool startsTheGame = false;
  int exitStatus = 0;  // when the game does not start
  std::string_view standardOutput;
  std::string_view standardError;
};

// `arguments` are those after the program's name. None starts the game;
// --help and --version print and end with 0; anything else prints the usage
// on stderr and ends with 2, as a mistyped command does.
CommandLineAnswer ReadCommandLine(std::span<const char* const> arguments);
