// The gamepads a test plugs into the program under test, as it writes them
// into a file the program's stand-in pad reads (tests/e2e/virtual_pad_game.cpp
// for the desktop program, tests/windows/xinput/ for the Windows one): a line
// a pad, in the order plugged in, naming the face buttons it holds ("south",
// "east", "north") or "none". No file, or an empty one, is no pad at all.
// Once the kit has read a change, the stand-in writes what it read into the
// file's name with ".seen" after it, so that a test can wait for that.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

// The file's path, from QUIMBLEROO_TEST_PADS; empty if not set. A Unix path,
// as a test gives it to a Windows program under wine, is on wine's drive Z:,
// the Unix root.
inline std::string TestPadsFile() {
  const char* path = std::getenv("QUIMBLEROO_TEST_PADS");
  if (path == nullptr) return {};
#ifdef _WIN32
  if (path[0] == '/') return std::string("Z:") + path;
#endif
  return path;
}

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

// Says, once, what the kit has read of the file: `text`, as read.
inline void SayTestPadsSeen(const std::string& text) {
  static std::string said = "(nothing yet)";
  if (text == said) return;
  said = text;
  std::ofstream(TestPadsFile() + ".seen", std::ios::binary | std::ios::trunc) << text;
}
