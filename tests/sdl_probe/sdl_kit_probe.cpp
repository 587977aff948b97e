/*
 * Lets tests drive the SDL kit and look inside it, through the state that Kit() returns. A
 * ProbeEvent is built into an SDL_Event and pushed on SDL's queue, where it waits its turn like a
 * real one. Pads are virtual joysticks instead: ProbeAttachPad returns an id, which
 * ProbeSetPadButton and ProbeDetachPad then take. The readers give an empty or zero result when
 * the window, renderer, font or audio they need is not there. Switches and paths are plain writes
 * to the kit's state, and nothing here puts them back.
 */
#include "tests/sdl_probe/sdl_kit_probe.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/sdl_kit_state.h"

namespace {

SDL_Event WindowEvent(SDL_WindowEventID id) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = static_cast<Uint8>(id);
  // SDL numbers its windows from 1, so the 0 used when the kit has no window matches none.
  event.window.windowID = Kit().window != nullptr ? SDL_GetWindowID(Kit().window) : 0;
  return event;
}

SDL_Event MouseEvent(Uint32 type, Uint8 button) {
  SDL_Event event{};
  event.type = type;
  event.button.button = button;
  // State is derived from the type so that the two cannot disagree; the position and click count
  // stay 0.
  event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  return event;
}

// The scancode is looked up from the keycode in the current layout, so both describe one key.
// Modifiers travel in the event alone: pushing it does not change what SDL_GetModState reports.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, Uint8 repeat = 0, Uint16 modifiers = KMOD_NONE) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  event.key.keysym.sym = key;
  event.key.keysym.mod = modifiers;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat;
  return event;
}

// There is no default case, so a compiler that checks enum switches can point out a ProbeEvent
// left unhandled.
SDL_Event EventFor(ProbeEvent event) {
  switch (event) {
    case ProbeEvent::kFocusLost:
      return WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    case ProbeEvent::kFocusGained:
      return WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    case ProbeEvent::kHidden:
      return WindowEvent(SDL_WINDOWEVENT_HIDDEN);
    case ProbeEvent::kShown:
      return WindowEvent(SDL_WINDOWEVENT_SHOWN);
    // Only the window event is pushed. SDL follows a real close of the last window with SDL_QUIT,
    // but not one pushed by hand; a test that wants both must push kQuit too.
    case ProbeEvent::kWindowClose:
      return WindowEvent(SDL_WINDOWEVENT_CLOSE);
    case ProbeEvent::kQuit: {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      return quit;
    }
    case ProbeEvent::kLeftDown:
      return MouseEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    case ProbeEvent::kLeftUp:
      return MouseEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    case ProbeEvent::kRightDown:
      return MouseEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    case ProbeEvent::kRightUp:
      return MouseEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
    case ProbeEvent::kEscapeDown:
      return KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE);
    case ProbeEvent::kEscapeUp:
      return KeyEvent(SDL_KEYUP, SDLK_ESCAPE);
    case ProbeEvent::kSpaceDown:
      return KeyEvent(SDL_KEYDOWN, SDLK_SPACE);
    case ProbeEvent::kSpaceRepeat:
      return KeyEvent(SDL_KEYDOWN, SDLK_SPACE, 1);
    case ProbeEvent::kSpaceUp:
      return KeyEvent(SDL_KEYUP, SDLK_SPACE);
    case ProbeEvent::kEnterDown:
      return KeyEvent(SDL_KEYDOWN, SDLK_RETURN);
    case ProbeEvent::kEnterUp:
      return KeyEvent(SDL_KEYUP, SDLK_RETURN);
    case ProbeEvent::kKeypadEnterDown:
      return KeyEvent(SDL_KEYDOWN, SDLK_KP_ENTER);
    case ProbeEvent::kRDown:
      return KeyEvent(SDL_KEYDOWN, SDLK_r);
    case ProbeEvent::kRUp:
      return KeyEvent(SDL_KEYUP, SDLK_r);
    case ProbeEvent::kOtherKeyDown:
      return KeyEvent(SDL_KEYDOWN, SDLK_a);
    case ProbeEvent::kRDownWithCtrl:
      return KeyEvent(SDL_KEYDOWN, SDLK_r, 0, KMOD_LCTRL);
    case ProbeEvent::kSpaceDownWithAlt:
      return KeyEvent(SDL_KEYDOWN, SDLK_SPACE, 0, KMOD_LALT);
    case ProbeEvent::kEnterDownWithMeta:
      return KeyEvent(SDL_KEYDOWN, SDLK_RETURN, 0, KMOD_LGUI);
    case ProbeEvent::kEscapeDownWithCtrl:
      return KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE, 0, KMOD_RCTRL);
    case ProbeEvent::kSpaceDownWithShift:
      return KeyEvent(SDL_KEYDOWN, SDLK_SPACE, 0, KMOD_LSHIFT);
    case ProbeEvent::kMDown:
      return KeyEvent(SDL_KEYDOWN, SDLK_m);
    case ProbeEvent::kMUp:
      return KeyEvent(SDL_KEYUP, SDLK_m);
  }
  return SDL_Event{};
}

// The probe's own hold on each virtual pad, through which it sets its
// buttons: the kit opens the pad apart, as a game controller.
struct VirtualPad {
  // A null joystick marks a free slot. The id of -1 goes with it, as SDL never gives that to an
  // open joystick.
  SDL_Joystick* joystick = nullptr;
  SDL_JoystickID id = -1;
};
std::array<VirtualPad, 8> virtualPads;

// Takes SDL's instance id, not a place in the array. Free slots are skipped, so the -1 of a failed
// attach finds nothing.
SDL_Joystick* VirtualPadJoystick(int pad) {
  for (const VirtualPad& virtualPad : virtualPads) {
    if (virtualPad.joystick != nullptr && virtualPad.id == pad) return virtualPad.joystick;
  }
  return nullptr;
}

}  // namespace

ProbeScreen ProbeReadScreen() {
  ProbeScreen screen;
  SDL_Renderer* renderer = Kit().renderer;
  // Lines still waiting in the kit's batch have not reached the renderer; without this they would
  // be missing from the pixels.
  if (renderer != nullptr) DrawBatchedLines(Kit());
  if (renderer == nullptr ||
      SDL_GetRendererOutputSize(renderer, &screen.width, &screen.height) != 0) {
    // A fresh ProbeScreen, not the local one, so that a failure never hands out a half-filled
    // size.
    return ProbeScreen{};
  }
  screen.pixels.resize(static_cast<std::size_t>(screen.width) *
                       static_cast<std::size_t>(screen.height));
  // Bytes per row, at four to a pixel: a screen 640 wide has a pitch of 2560.
  const int pitch = screen.width * static_cast<int>(sizeof(std::uint32_t));
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, screen.pixels.data(),
                           pitch) != 0) {
    // The pixels are already sized and zeroed here; returning them would look like a black screen
    // rather than a failed read.
    return ProbeScreen{};
  }
  return screen;
}

std::string ProbeWindowTitle() {
  SDL_Window* window = Kit().window;
  return window != nullptr ? SDL_GetWindowTitle(window) : "";
}

bool ProbeWindowIsFullScreen() {
  SDL_Window* window = Kit().window;
  // SDL's desktop full-screen flag includes this bit, so both kinds of full screen count.
  return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void ProbeUseFontFile(const std::string& file) {
  // Records the path and no more: a font that is already open stays open.
  Kit().text.fontFile = file;
}

std::string ProbeFontFamily() {
  TTF_Font* font = Kit().text.font;
  // SDL_ttf may give null for a font without a family name, and a std::string must not be built
  // from null.
  const char* family = font != nullptr ? TTF_FontFaceFamilyName(font) : nullptr;
  return family != nullptr ? family : "";
}

bool ProbeFontHasGlyph(char32_t codepoint) {
  TTF_Font* font = Kit().text.font;
  // The 32-bit call covers code points above U+FFFF, such as U+1F600, which the 16-bit one cannot
  // express.
  return font != nullptr && TTF_GlyphIsProvided32(font, codepoint) != 0;
}

int ProbeFontLineHeight() {
  TTF_Font* font = Kit().text.font;
  return font != nullptr ? TTF_FontHeight(font) : 0;
}

std::uint64_t ProbeTextRasterisedCount() {
  // Read without being reset, as the other counters here are, so a test measures work as the
  // difference between two readings.
  return Kit().text.rasterisedCount;
}

void ProbeAllowOpaqueText(bool allowed) {
  // The flag is the reverse of the argument: allowed = false stores true.
  Kit().text.opaqueSwitchedOff = !allowed;
}

std::uint64_t ProbeOpaqueTextCopies() {
  return Kit().text.opaqueCopies;
}

void ProbeAllowTintedText(bool allowed) {
  Kit().text.tintSwitchedOff = !allowed;
}

void ProbeAllowGlyphRuns(bool allowed) {
  Kit().text.glyphRunsSwitchedOff = !allowed;
}

std::uint64_t ProbeGlyphRunsDrawn() {
  return Kit().text.glyphRuns;
}

std::uint64_t ProbeGlyphsRasterised() {
  return Kit().text.glyphsRasterised;
}

ProbeTextCacheSize ProbeTextCache() {
  const TextTextureCache::Footprint held = Kit().text.cache.Held();
  return ProbeTextCacheSize{held.entries, held.pixels};
}

ProbeAudioFormat ProbeAudio() {
  ProbeAudioFormat format;
  Uint16 sampleFormat = 0;
  // Mix_QuerySpec returns how many times the device was opened, so 0 means there is no format to
  // report.
  if (!Kit().sound.audioOpen ||
      Mix_QuerySpec(&format.frequency, &sampleFormat, &format.channels) == 0) {
    return ProbeAudioFormat{};
  }
  // True only for 16-bit samples in the machine's own byte order, the form ProbeSoundSamples
  // reads.
  format.signed16 = sampleFormat == AUDIO_S16SYS;
  return format;
}

std::vector<std::int16_t> ProbeSoundSamples(int handle) {
  KitSound& sound = Kit().sound;
  // Handles count from 0 up to loadedCount - 1. An empty result can mean a handle out of range or
  // a sound without samples.
  if (handle < 0 || handle >= sound.loadedCount) return {};
  const Mix_Chunk* chunk = SoundSamples(sound.slots[static_cast<std::size_t>(handle)]);
  if (chunk == nullptr) return {};
  const auto* samples = reinterpret_cast<const std::int16_t*>(chunk->abuf);
  // alen is in bytes: 44100 of them make 22050 values, or 11025 stereo frames, with the channels
  // interleaved. The copy stays valid if the chunk is freed.
  return std::vector<std::int16_t>(samples, samples + chunk->alen / sizeof(std::int16_t));
}

void ProbeUseInstalledDataFolder(const std::string& folder) {
  Kit().sound.installedDataFolder = folder;
}

void ProbePush(ProbeEvent event) {
  SDL_Event sdlEvent = EventFor(event);
  // SDL copies the event into its queue, so the local may go. Its own record of held keys and
  // buttons is not touched by a pushed event.
  SDL_PushEvent(&sdlEvent);
}

void ProbeReportControlsDown(long long controls) {
  Kit().input.controlsDownForTests = controls;
}

int ProbeAttachPad() {
  auto slot = std::find_if(virtualPads.begin(), virtualPads.end(),
                           [](const VirtualPad& pad) { return pad.joystick == nullptr; });
  // Checked before attaching, so a ninth pad is refused without leaving a device nobody holds.
  if (slot == virtualPads.end()) return -1;
  SDL_VirtualJoystickDesc pad{};
  pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  pad.naxes = SDL_CONTROLLER_AXIS_MAX;
  pad.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  pad.name = "Quimbleroo's test pad";
  // This index is only a place in SDL's current list and shifts as devices come and go, so the
  // lasting instance id is what callers get.
  const int deviceIndex = SDL_JoystickAttachVirtualEx(&pad);
  if (deviceIndex < 0) return -1;
  slot->joystick = SDL_JoystickOpen(deviceIndex);
  if (slot->joystick == nullptr) return -1;
  slot->id = SDL_JoystickInstanceID(slot->joystick);
  return slot->id;
}

void ProbeSetPadButton(int pad, ProbePadButton button, bool down) {
  SDL_Joystick* joystick = VirtualPadJoystick(pad);
  // Indexed by the enum's value, so the order here must follow that of ProbePadButton.
  const SDL_GameControllerButton buttons[] = {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B,
                                              SDL_CONTROLLER_BUTTON_Y};
  if (joystick == nullptr) return;
  SDL_JoystickSetVirtualButton(joystick, buttons[static_cast<int>(button)], down ? 1 : 0);
  // SDL reads its devices as it gathers events: the button's event is
  // queued now, behind those pushed before it.
  SDL_PumpEvents();
}

void ProbeDetachPad(int pad) {
  for (VirtualPad& virtualPad : virtualPads) {
    if (virtualPad.joystick == nullptr || virtualPad.id != pad) continue;
    SDL_JoystickClose(virtualPad.joystick);
    // Empties the slot so that a later ProbeAttachPad can use it again.
    virtualPad = VirtualPad{};
    // Detaching needs the device's present index, so the list is searched for the one whose
    // instance id is the pad's.
    for (int device = 0; device < SDL_NumJoysticks(); ++device) {
      if (SDL_JoystickGetDeviceInstanceID(device) == pad) SDL_JoystickDetachVirtual(device);
    }
  }
}
