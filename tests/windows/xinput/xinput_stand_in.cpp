// A stand-in for XInput's XInputGetState, for the Windows kit's tests under
// wine: slot n holds a pad if the file QUIMBLEROO_TEST_PADS names has an
// n-th pad (tests/e2e/test_pads.h), with the buttons it says held. The file
// is read on every call, so that a test plugs pads in, presses their buttons
// and pulls them out by writing it.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <xinput.h>

#include <string>
#include <vector>

#include "tests/e2e/test_pads.h"

namespace {

std::string ReadPadsFile() {
  const std::string path = TestPadsFile();
  if (path.empty()) return {};
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string text(1024, '\0');
  DWORD read = 0;
  if (!ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr)) read = 0;
  CloseHandle(file);
  text.resize(read);
  return text;
}

}  // namespace

extern "C" DWORD WINAPI XInputGetState(DWORD slot, XINPUT_STATE* state) {
  const std::string text = ReadPadsFile();
  SayTestPadsSeen(text);
  const std::vector<TestPad> pads = ParseTestPads(text);
  if (state == nullptr || slot >= pads.size()) return ERROR_DEVICE_NOT_CONNECTED;
  const TestPad& pad = pads[slot];
  *state = XINPUT_STATE{};
  state->Gamepad.wButtons =
      static_cast<WORD>((pad.south ? XINPUT_GAMEPAD_A : 0) | (pad.east ? XINPUT_GAMEPAD_B : 0) |
                        (pad.north ? XINPUT_GAMEPAD_Y : 0));
  state->dwPacketNumber = state->Gamepad.wButtons;
  return ERROR_SUCCESS;
}
