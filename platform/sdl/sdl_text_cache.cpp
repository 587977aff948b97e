/*
 * Finds a text by comparing strings entry by entry, and replaces the entry with the oldest use
 * stamp. Store does not look for a copy already held, so callers try Find first. The pointers both
 * return lead into the fixed array and show another text once their entry is replaced.
 */
#include "platform/sdl/sdl_text_cache.h"

#include <algorithm>
#include <cstring>

void TextTexture::Destroy() {
  delete coverage;
  if (opaque != nullptr) SDL_DestroyTexture(opaque);
  if (composite != nullptr) SDL_FreeSurface(composite);
  if (texture != nullptr) SDL_DestroyTexture(texture);
  if (pixels != nullptr) SDL_FreeSurface(pixels);
  *this = TextTexture{};
}

bool TextTextureCache::CanHold(const char* text) {
  return std::strlen(text) <= kLongestText;
}

TextTexture* TextTextureCache::Find(const char* text) {
  for (Entry& entry : entries_) {
    // An empty entry holds "", which would match an empty text without the lastUse test.
    if (entry.lastUse != 0 && std::strcmp(entry.text.data(), text) == 0) {
      entry.lastUse = ++useClock_;
      return &entry.rendered;
    }
  }
  return nullptr;
}

// Leaves lastUse alone, so measuring a text does not delay its eviction.
int TextTextureCache::FindWidth(const char* text) const {
  for (const Entry& entry : entries_) {
    if (entry.lastUse != 0 && std::strcmp(entry.text.data(), text) == 0) {
      return entry.rendered.width;
    }
  }
  return -1;
}

TextTexture* TextTextureCache::Store(const char* text, TextTexture rendered) {
  Entry& entry = EntryToReplace();
  entry.rendered.Destroy();
  // At most 127 bytes are copied, so the terminator fits at index 127.
  const std::size_t length = std::min(std::strlen(text), kLongestText);
  std::memcpy(entry.text.data(), text, length);
  entry.text[length] = '\0';
  entry.rendered = rendered;
  entry.lastUse = ++useClock_;
  return &entry.rendered;
}

TextTextureCache::Footprint TextTextureCache::Held() const {
  Footprint held;
  for (const Entry& entry : entries_) {
    if (entry.rendered.pixels == nullptr) continue;
    ++held.entries;
    // Widened before multiplying, so the product is formed in 64 bits.
    held.pixels += static_cast<std::int64_t>(entry.rendered.width) * entry.rendered.height;
  }
  return held;
}

void TextTextureCache::Clear() {
  for (Entry& entry : entries_) {
    entry.rendered.Destroy();
    // Resets lastUse to 0, so Find skips the entry.
    entry = Entry{};
  }
}

// An empty entry if there is one (lastUse 0 sorts first), else the one unused longest.
TextTextureCache::Entry& TextTextureCache::EntryToReplace() {
  return *std::min_element(entries_.begin(), entries_.end(),
                           [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
}
