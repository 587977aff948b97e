// A small, fixed set of text textures, so that a text drawn every frame is
// rasterised once. Keys live in fixed arrays and the set never grows: looking
// up or replacing an entry allocates nothing, which keeps steady frames free of
// heap work even while one text (the distance read-out) changes every frame.
// A text is rasterised once whatever its colour: a draw in another colour
// repaints the held pixels (see TextTexture), so the reddening charge figure
// is laid out once, not once a frame.
#pragma once

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/kit.h"

// Where a text has ink: each inked pixel of its ink box, by its offset in the
// box and the index of its coverage level among the levels the text uses.
struct TextCoverage {
  static constexpr int kMostPixels = 1 << 20;  // a larger box is blended, not composited
  struct Pixel {
    int offset;
    int level;
  };
  std::vector<Pixel> inked;
  std::array<Uint8, 256> levels{};
  int levelCount = 0;
};

// A rasterised text: its pixels (kept, so that they can be repainted in
// another colour) and a texture of their ink box, in the colour last blended.
// A text drawn again over nothing but the background may also get the ink box
// as blended over that background, to copy opaque.
struct TextTexture {
  SDL_Surface* pixels = nullptr;
  SDL_Texture* texture = nullptr;  // nullptr for a text without ink
  KitColor color = 0;
  bool drawnBefore = false;  // drawn at least once since rasterised
  int width = 0;             // the laid-out text, as measured
  int height = 0;
  SDL_Rect ink{};                    // where the texture's pixels sit in the laid-out text
  SDL_Surface* composite = nullptr;  // the ink box blended over opaqueBackground
  SDL_Texture* opaque = nullptr;     // the composite, copied without blending
  TextCoverage* coverage = nullptr;  // made with the composite
  KitColor opaqueColor = 0;          // the text colour the composite was made in
  KitColor opaqueBackground = 0;

  void Destroy();  // frees all; safe on an empty one
};

class TextTextureCache {
 public:
  static constexpr int kCapacity = 32;
  static constexpr std::size_t kLongestText = 127;  // longer texts are drawn uncached

  static bool CanHold(const char* text);

  // The texture for this text, or nullptr; a hit counts as a use.
  TextTexture* Find(const char* text);
  // Width of this text if it is held, or -1.
  int FindWidth(const char* text) const;
  // Takes ownership of the texture, evicting the least recently used entry when
  // full. The text must pass CanHold.
  TextTexture* Store(const char* text, TextTexture rendered);
  // How many entries hold a rasterised text, and their pixels in all.
  struct Footprint {
    int entries = 0;
    std::int64_t pixels = 0;
  };
  Footprint Held() const;
  // Destroys every texture held. The cache has no destructor of its own: the
  // kit clears it while the renderer that made the textures still exists.
  void Clear();

 private:
  struct Entry {
    std::array<char, kLongestText + 1> text{};
    TextTexture rendered;
    std::uint64_t lastUse = 0;  // 0: empty
  };

  Entry& EntryToReplace();

  std::array<Entry, kCapacity> entries_{};
  std::uint64_t useClock_ = 0;
};
