// A small, fixed set of text textures, so that a text drawn every frame is
// rasterised once. Keys live in fixed arrays and the set never grows: looking
// up or replacing an entry allocates nothing, which keeps steady frames free of
// heap work even while one text (the distance read-out) changes every frame.
#pragma once

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/kit.h"

struct TextTexture {
  SDL_Texture* texture = nullptr;
  int width = 0;
  int height = 0;
};

class TextTextureCache {
 public:
  static constexpr int kCapacity = 32;
  static constexpr std::size_t kLongestText = 127;  // longer texts are drawn uncached

  static bool CanHold(const char* text);

  // The texture for this text in this colour, or nullptr; a hit counts as a use.
  const TextTexture* Find(const char* text, KitColor color);
  // Width of this text in any colour already held, or -1.
  int FindWidth(const char* text) const;
  // Takes ownership of the texture, evicting the least recently used entry when
  // full. The text must pass CanHold.
  const TextTexture* Store(const char* text, KitColor color, TextTexture rendered);
  // How many entries hold a texture, and their pixels in all.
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
    KitColor color = 0;
    TextTexture rendered;
    std::uint64_t lastUse = 0;  // 0: empty
  };

  Entry& EntryToReplace();

  std::array<Entry, kCapacity> entries_{};
  std::uint64_t useClock_ = 0;
};
