// Everything the SDL kit holds between calls, in one place. Each kit source
// file works on the single KitState that Kit() returns; DxLib_End puts it back
// to its starting value, so the kit can be started again in the same process.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/kit.h"
#include "platform/kit_input.h"
#include "platform/sdl/sdl_text_cache.h"

// What the settings calls asked for; DxLib_Init opens the window from it.
struct KitSettings {
  int width = 640;
  int height = 480;
  std::string caption = "quimbleroo";
  KitColor background = 0xFF000000;
};

// A gamepad the kit has open (one of SDL's game controllers), and which of
// the fold's pad controls (kPadControls) it holds down.
struct KitPad {
  SDL_GameController* controller = nullptr;  // nullptr: a free slot
  SDL_JoystickID id = -1;
  ControlSet down = 0;
};

constexpr int kMostPads = 8;

struct KitInput {
  // The buttons and keys, folded as in every kit (platform/kit_input.h).
  InputFold fold;
  // Every pad connected, each as SDL last said; the fold holds what any of
  // them holds.
  std::array<KitPad, kMostPads> pads{};
  bool padsOpened = false;  // SDL's game controllers started (see PadsOpen)
  // A window that has never been told about focus (SDL's dummy driver never
  // says) counts as focused.
  bool hasFocus = true;
  bool visible = true;
  // For the kit's tests: the mouse's buttons and the keys the display
  // server and SDL say are down (a ControlSet), in place of asking them; -1
  // asks them. The pads are always asked.
  long long controlsDownForTests = -1;
  bool closed = false;  // sticky: once closed, ProcessMessage keeps saying so
};

// Texts drawn a glyph at a time use these characters (printable ASCII).
constexpr char kFirstRunCharacter = ' ';
constexpr int kRunCharacterCount = 95;

struct KitText {
  // The font file to open: empty for the game's own (GameFontFile()); the
  // kit's tests name others before the start.
  std::string fontFile;
  TTF_Font* font = nullptr;
  TextTextureCache cache;
  std::uint64_t rasterisedCount = 0;  // whole texts turned into textures, for the kit's tests
  // Characters rasterised one by one, for texts drawn a glyph at a time (see
  // sdl_text_glyphs.cpp), and the texts drawn lately without being held
  // whole: one drawn often enough is rasterised whole after all.
  std::array<TextTexture, kRunCharacterCount> glyphs{};
  struct RecentText {
    std::uint64_t hash = 0;
    int sightings = 0;  // 0: an empty slot
  };
  std::array<RecentText, 8> recentTexts{};
  std::size_t nextRecentText = 0;
  // On a GPU renderer the glyphs also sit in one texture, so that a text of
  // them is one draw call.
  bool glyphAtlasSuits = false;
  // On a GPU renderer a text is held in white and tinted as it is copied
  // (see sdl_text.cpp); the kit's tests can switch that off, to see the
  // repainted pixels it must match.
  bool tintSuitsRenderer = false;
  bool tintSwitchedOff = false;
  SDL_Texture* glyphAtlas = nullptr;
  Uint32 glyphAtlasFormat = 0;
  std::array<bool, kRunCharacterCount> inAtlas{};
  bool glyphRunsSwitchedOff = false;  // by the kit's tests, to see whole texts
  std::uint64_t glyphRuns = 0;        // texts drawn a glyph at a time, for the kit's tests
  std::uint64_t glyphsRasterised = 0;
  // A text over nothing but the background may be copied opaque (see
  // sdl_text.cpp): decided once the renderer is open; the kit's tests can
  // switch it off to see the blended pixels it must match.
  bool opaqueSuitsRenderer = false;
  bool opaqueSwitchedOff = false;
  Uint32 opaqueFormat = SDL_PIXELFORMAT_ARGB8888;  // of the composites
  // A text's coverage levels in one colour, blended over one background: the
  // table a composite is made from (see sdl_text_opaque.cpp).
  SDL_Surface* rampLevels = nullptr;   // the colour at each level
  SDL_Surface* rampBlended = nullptr;  // the same, blended over the background
  std::uint64_t opaqueCopies = 0;      // for the kit's tests
};

// One loaded sound: its decoded samples and the mixer channels that play it.
// The file is decoded on a thread of its own from the load on (see
// sdl_sound.cpp): `chunk` is the decode's to write until that thread has been
// waited for, and nullptr after it for a file that did not decode.
struct SoundSlot {
  std::string file;
  SDL_Thread* decoding = nullptr;  // until waited for
  Mix_Chunk* chunk = nullptr;
  int firstChannel = 0;
  int bufferCount = 0;
  int nextBuffer = 0;  // the buffer the next play starts
};

constexpr int kMostSounds = 16;
constexpr int kMostBuffersPerSound = 8;

struct KitSound {
  bool mixerStarted = false;  // Mix_Init was called
  bool audioOpen = false;     // a device is playing; without one every load fails
  std::array<SoundSlot, kMostSounds> slots{};
  int loadedCount = 0;
  SDL_mutex* decodeTurn = nullptr;  // held by the decode that runs
  int channelsInUse = 0;
  // Where sounds are looked for before the working directory: the game's
  // installed data folder, or empty for none.
  std::string installedDataFolder;
};

// Axis-aligned lines waiting to be drawn together, as one-pixel-wide
// rectangles in a single SDL_RenderFillRects: a renderer draws a batch of
// rectangles for about the cost of one line, and draws a line pixel by pixel.
// All are of one colour; any other drawing, a present or a read-back draws
// them first, so the order on screen stays the order of the calls.
struct KitLineBatch {
  static constexpr int kMostLines = 64;
  std::array<SDL_Rect, kMostLines> rects{};
  int count = 0;
  KitColor color = 0;
};

// The boxes of everything inked on the back screen since it was last cleared
// (texts and lines, batched ones included), so that a text can tell whether
// its box shows only the background colour. When more are inked than fit, or
// the screen has not been cleared since the last present, everywhere counts
// as inked.
struct KitInked {
  static constexpr int kMostBoxes = 32;
  std::array<SDL_Rect, kMostBoxes> boxes{};
  int count = 0;
  bool everywhere = true;   // nothing is known before the first clear
  KitColor background = 0;  // the colour of that clear
};

struct KitState {
  KitSettings settings;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  // The colour last handed to SDL_SetRenderDrawColor, so that a frame of the
  // same colours sets none again.
  KitColor renderColor = 0;
  bool renderColorKnown = false;
  KitLineBatch lines;
  KitInked inked;
  KitInput input;
  KitText text;
  KitSound sound;
};

KitState& Kit();

// Prints the kit's one line about a failure or a fallback on stderr.
void KitReport(const char* what, const char* cause);

// KitColor is 0xAARRGGBB as made by GetColor.
inline SDL_Color ToSdlColor(KitColor color) {
  return SDL_Color{static_cast<Uint8>(color >> 16), static_cast<Uint8>(color >> 8),
                   static_cast<Uint8>(color), static_cast<Uint8>(color >> 24)};
}

// Draws the batched lines now; anything that draws, presents or reads the
// back screen calls it first.
void DrawBatchedLines(KitState& kit);

// Notes a box about to be drawn on the back screen.
void MarkInked(KitState& kit, const SDL_Rect& box);
// Whether the box holds nothing but the colour of the last clear.
bool ShowsOnlyBackground(const KitState& kit, const SDL_Rect& box);

// Parts of start and end that live beside the operations they serve.
bool FontOpen(KitState& kit);  // the game's font; false (and one stderr line) if it will not do
void TextOpen(KitState& kit);  // what text drawing decides once the renderer is open
void TextClose(KitState& kit);
void SoundOpen(KitState& kit);  // never fails the start: without audio the kit stays silent
void SoundClose(KitState& kit);
void SoundMute(const KitState& kit, bool muted);  // every voice, those playing too
// The sound's samples, once its decode has finished (waiting for it); nullptr
// for a file that did not decode.
Mix_Chunk* SoundSamples(SoundSlot& slot);
void PadsClose(KitState& kit);
