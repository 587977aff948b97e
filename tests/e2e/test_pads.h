// The gamepads a test plugs into the program under test, as it writes them
// into a file the program's stand-in pad reads (tests/e2e/virtual_pad_game.cpp
// for the desktop program, tests/windows/xinput/ for the Windows one): a line
// a pad, in the order plugged in, naming the face buttons it holds ("south",
// "east", "north") or "none". No file, or an empty one, is no pad at all.
#pragma once

#include <string_view>
#include <vector>

struct TestPad {
  bool south = false;
  bool east = false;
  bool north = false;
  bool operator==(const TestPad&) const = default;
};

inline std::vector<TestPad> ParseTestPads(std::string_view text) {
  std::vector<TestPad> pads;
  while (!text.empty()) {
    const std::string_view line = text.substr(0, text.find('\n'));
    text.remove_prefix(line.size() < text.size() ? line.size() + 1 : line.size());
    if (line.find_first_not_of(" \r\t") == std::string_view::npos) continue;
    pads.push_back({line.find("south") != std::string_view::npos,
                    line.find("east") != std::string_view::npos,
                    line.find("north") != std::string_view::npos});
  }
  return pads;
}
