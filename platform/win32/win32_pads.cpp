// Gamepads through XInput: xinput1_4.dll (Windows 8 and later), else
// xinput9_1_0.dll (Vista and later), loaded at the start from the exe's own
// folder or Windows' (never the working folder), so that the exe imports
// neither and plays on without a pad where neither loads. XInput is asked,
// not heard: each pump asks the slots that hold a pad for their buttons, and
// the empty ones once a second (asking an empty slot is slow: Microsoft
// advises against doing so every frame), or at the next pump once Windows
// says a device came or went. A press and a release within one frame are
// therefore not seen; a hold of a frame or more is. The buttons are by
// place, as on an Xbox pad: A is the South one.
#include <cstddef>

#include "platform/win32/win32_kit_state.h"
// After windows.h, which it needs.
#include <xinput.h>

namespace {

constexpr int kPumpsBetweenSearches = 60;
constexpr const wchar_t* kLibraries[] = {L"xinput1_4.dll", L"xinput9_1_0.dll"};

using GetState = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);

ControlSet ButtonsOf(const XINPUT_GAMEPAD& pad) {
  return ((pad.wButtons & XINPUT_GAMEPAD_A) != 0 ? ControlBit(Control::kPadSouth) : 0u) |
         ((pad.wButtons & XINPUT_GAMEPAD_B) != 0 ? ControlBit(Control::kPadEast) : 0u);
}

// What the pads hold: those known, or every slot's.
ControlSet Ask(KitPads& pads, bool everySlot) {
  if (pads.getState == nullptr) return 0;
  // Through the generic function type, which casts to any other.
  const auto getState = reinterpret_cast<GetState>(reinterpret_cast<void (*)()>(pads.getState));
  ControlSet down = 0;
  for (DWORD slot = 0; slot < XUSER_MAX_COUNT; ++slot) {
    bool& connected = pads.connected[slot];
    if (!everySlot && !connected) continue;
    XINPUT_STATE state{};
    connected = getState(slot, &state) == ERROR_SUCCESS;
    if (connected) down |= ButtonsOf(state.Gamepad);
  }
  return down;
}

}  // namespace

static_assert(sizeof(KitPads::connected) == XUSER_MAX_COUNT * sizeof(bool));

void PadsOpen(KitPads& pads) {
  for (const wchar_t* name : kLibraries) {
    const HMODULE library = LoadLibraryExW(
        name, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library == nullptr) continue;
    const FARPROC getState = GetProcAddress(library, "XInputGetState");
    if (getState == nullptr) {
      FreeLibrary(library);
      continue;
    }
    pads.library = library;
    pads.getState = getState;
    return;
  }
}

// XInput stays loaded until the process ends: it may run a thread of its own
// (wine's reads the pads on one), which unloading it under would leave
// running in freed code.
void PadsClose(KitPads& pads) {
  pads = KitPads{};
}

void PadsRead(KitInput& input) {
  KitPads& pads = input.pads;
  if (pads.getState == nullptr) return;
  const bool search = --pads.pumpsUntilSearch <= 0;
  if (search) pads.pumpsUntilSearch = kPumpsBetweenSearches;
  // A pad pulled out is no longer connected: what it held is let go.
  SetControls(input.fold, kPadControls, Ask(pads, search));
}

ControlSet PadsDownNow(KitPads& pads) {
  return Ask(pads, true);
}

void PadsSearchSoon(KitPads& pads) {
  pads.pumpsUntilSearch = 0;
}
