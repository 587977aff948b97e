// Read-outs and event injection for the kit's own tests, so that they can see
// what the SDL kit drew, chose and played without including SDL themselves.
// Nothing in the game calls these; the static library leaves them out of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The back screen as 0xAARRGGBB pixels, row by row (what the next ScreenFlip
// would show). Empty when the kit is not started.
struct ProbeScreen {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};
ProbeScreen ProbeReadScreen();

// The window's caption; empty when the kit is not started.
std::string ProbeWindowTitle();
// Whether the window covers the screen rather than being one of its own.
bool ProbeWindowIsFullScreen();

// The font file the next DxLib_Init opens in place of the game's own; empty
// for the game's own. Reset when the kit ends.
void ProbeUseFontFile(const std::string& file);
// The default font, as opened.
std::string ProbeFontFamily();
bool ProbeFontHasGlyph(char32_t codepoint);
int ProbeFontLineHeight();

// How many texts have been turned into textures since the kit started.
std::uint64_t ProbeTextRasterisedCount();

// On (the kit's own choice) or off: whether a text over nothing but the
// background may be copied opaque rather than blended.
void ProbeAllowOpaqueText(bool allowed);
// How many texts have been copied opaque since the kit started.
std::uint64_t ProbeOpaqueTextCopies();

// On (the kit's own choice) or off: whether a text on a GPU renderer is held
// in white and tinted as it is copied, rather than repainted in its colour.
// Set before a text is first drawn.
void ProbeAllowTintedText(bool allowed);

// On (the kit's own choice) or off: whether a text seen for the first time
// may be drawn a glyph at a time rather than rasterised whole.
void ProbeAllowGlyphRuns(bool allowed);
// Texts drawn a glyph at a time, and characters rasterised for them, since
// the kit started.
std::uint64_t ProbeGlyphRunsDrawn();
std::uint64_t ProbeGlyphsRasterised();

// What the text cache holds now: entries with a texture, and their pixels.
struct ProbeTextCacheSize {
  int entries = 0;
  std::int64_t pixels = 0;
};
ProbeTextCacheSize ProbeTextCache();

// The format the audio device plays (and SDL's disk driver writes); zeros
// when audio is not open.
struct ProbeAudioFormat {
  int frequency = 0;
  int channels = 0;
  bool signed16 = false;
};
ProbeAudioFormat ProbeAudio();

// The decoded samples of a loaded sound, in the device's format (16-bit,
// interleaved), once its decode is done (waiting for it); empty for a sound
// that did not decode or a handle never loaded.
std::vector<std::int16_t> ProbeSoundSamples(int handle);

// The folder the started kit takes as the game's installed data folder, in
// place of the one beside the program; empty for none.
void ProbeUseInstalledDataFolder(const std::string& folder);

// Events queued as if the window system had sent them; ProcessMessage sees them.
enum class ProbeEvent {
  kFocusLost,
  kFocusGained,
  kHidden,
  kShown,
  kWindowClose,
  kQuit,
  kLeftDown,
  kLeftUp,
  kRightDown,
  kRightUp,
  kEscapeDown,
  kEscapeUp,
  kSpaceDown,
  kSpaceRepeat,  // the key's auto-repeat
  kSpaceUp,
  kEnterDown,
  kEnterUp,
  kKeypadEnterDown,
  kRDown,
  kRUp,
  kOtherKeyDown,  // a key the game has no use for
  // Pressed with a modifier held: Ctrl, Alt and Meta (the Windows key) make
  // a key the system's; Shift does not.
  kRDownWithCtrl,
  kSpaceDownWithAlt,
  kEnterDownWithMeta,
  kEscapeDownWithCtrl,
  kSpaceDownWithShift,
  kMDown,  // M mutes and unmutes
  kMUp,
};
void ProbePush(ProbeEvent event);

// Gamepads with no device (SDL's virtual game controllers), attached while
// the kit runs as if plugged in: an id, or -1 if SDL refuses. A button set
// is seen by the kit's next ProcessMessage. Detached, a pad is as if pulled
// out; every pad is to be detached before the kit ends. Each change is
// queued as it is made, behind the events pushed before it.
enum class ProbePadButton { kSouth, kEast, kNorth };
int ProbeAttachPad();
void ProbeSetPadButton(int pad, ProbePadButton button, bool down);
void ProbeDetachPad(int pad);

// The controls (a ControlSet of platform/kit_input.h: buttons and keys) the
// display server and SDL are to report as down when the kit asks them, as it
// does when its window is back in use; -1 lets the kit ask them itself.
// Reset when the kit ends.
void ProbeReportControlsDown(long long controls);
