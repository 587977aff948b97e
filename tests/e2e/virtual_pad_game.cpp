// The real program (start-up, game, SDL kit) with gamepads plugged into it
// that have no device: SDL's virtual game controllers, which the test sets
// through the file QUIMBLEROO_TEST_PADS names (tests/e2e/test_pads.h). A
// real pad cannot come through the X server the other end-to-end tests
// drive the program with. The shipped program has no hook for this: this one
// is linked with -Wl,--wrap=_Z14ProcessMessagev, so that each frame's pump
// first makes the pads as the file says, then pumps as ever, and then says
// what of the file the kit has read.
#include <cstdio>
#include <string>
#include <vector>

#include "app/win_main.h"
#include "tests/e2e/test_pads.h"
#include "tests/sdl_probe/sdl_kit_probe.h"

// The linker's names for the kit's own ProcessMessage and for the wrapper it calls instead.
extern "C" int __real__Z14ProcessMessagev();
extern "C" int __wrap__Z14ProcessMessagev();

namespace {

struct Plugged {
  int id;
  TestPad held;
};
std::vector<Plugged> plugged;
std::string lastRead;

std::string ReadPadsFile() {
  const std::string path = TestPadsFile();
  std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (file == nullptr) return {};
  std::string text(1024, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), file));
  std::fclose(file);
  return text;
}

void Hold(Plugged& pad, const TestPad& wanted) {
  const struct {
    bool TestPad::*button;
    ProbePadButton probe;
  } buttons[] = {{&TestPad::south, ProbePadButton::kSouth},
                 {&TestPad::east, ProbePadButton::kEast},
                 {&TestPad::north, ProbePadButton::kNorth}};
  for (const auto& button : buttons) {
    if (pad.held.*button.button != wanted.*button.button) {
      ProbeSetPadButton(pad.id, button.probe, wanted.*button.button);
    }
  }
  pad.held = wanted;
}

// The pads as the file says now: the last ones pulled out, new ones plugged in.
void MakePadsAsTheFileSays() {
  const std::string text = ReadPadsFile();
  if (text == lastRead) return;
  const std::vector<TestPad> wanted = ParseTestPads(text);
  while (plugged.size() > wanted.size()) {
    ProbeDetachPad(plugged.back().id);
    plugged.pop_back();
  }
  for (std::size_t pad = 0; pad < wanted.size(); ++pad) {
    if (pad == plugged.size()) {
      const int id = ProbeAttachPad();
      if (id < 0) return;  // SDL's pads not started yet: at the next pump
      plugged.push_back({id, TestPad{}});
    }
    Hold(plugged[pad], wanted[pad]);
  }
  lastRead = text;
}

}  // namespace

extern "C" int __wrap__Z14ProcessMessagev() {
  MakePadsAsTheFileSays();
  const int result = __real__Z14ProcessMessagev();
  SayTestPadsSeen(lastRead);  // the kit has pumped what it made of the file
  return result;
}

int main() {
  return WinMain(nullptr, nullptr, nullptr, 0);
}
