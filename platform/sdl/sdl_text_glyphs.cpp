// A text that changes every frame (the distance read-out of a flight) would be
// rasterised, uploaded and freed again every frame, with a dozen heap blocks
// each time. So a text of printable ASCII is drawn a glyph at a time, from
// textures rasterised once per character, until it has been drawn in a few
// frames (a landed read-out, the title): then it earns a texture of its own in
// the text cache, which is one copy a frame. A read-out that stays a frame or
// two as the figure slows down is not worth the rasterising.
//
// Glyphs laid side by side give the very pixels of the whole text only where
// SDL_ttf lays them out the same way: no kerning between them, no glyph
// reaching left of its pen position, and no two glyphs inking one column.
// Any other text is drawn whole.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/sdl/sdl_text_draw.h"

namespace {

constexpr std::size_t kLongestRun = 32;
constexpr int kDrawingsBeforeWhole = 4;

struct PlacedGlyph {
  TextTexture* glyph = nullptr;
  std::size_t index = 0;  // in KitText::glyphs
  int penX = 0;
};
using GlyphRun = std::array<PlacedGlyph, kLongestRun>;

bool IsPrintableAscii(char c) {
  return c >= kFirstRunCharacter && c < kFirstRunCharacter + kRunCharacterCount;
}

// FNV-1a: recognising a text seen lately needs no copy of it.
std::uint64_t TextHash(const char* text) {
  std::uint64_t hash = 14695981039346656037u;
  for (const char* c = text; *c != '\0'; ++c) {
    hash = (hash ^ static_cast<unsigned char>(*c)) * 1099511628211u;
  }
  return hash;
}

std::size_t GlyphIndex(char c) {
  return static_cast<std::size_t>(c - kFirstRunCharacter);
}

// --- The glyph atlas. On a GPU renderer every copy is a draw call of its own,
// and a draw call costs more than rasterising a short text. There the glyphs
// sit side by side in one texture, in white, and a run is one piece of
// geometry tinted in its colour: a single draw.

constexpr int kAtlasColumns = 16;
constexpr int kAtlasRows = (kRunCharacterCount + kAtlasColumns - 1) / kAtlasColumns;

int AtlasSlotSide(const KitText& text) {
  return 2 * TTF_FontHeight(text.font);
}

SDL_Rect AtlasSlot(const KitText& text, std::size_t index, const SDL_Rect& ink) {
  const int side = AtlasSlotSide(text);
  return SDL_Rect{static_cast<int>(index % kAtlasColumns) * side,
                  static_cast<int>(index / kAtlasColumns) * side, ink.w, ink.h};
}

bool MakeAtlas(KitState& kit, Uint32 format) {
  KitText& text = kit.text;
  if (text.glyphAtlas != nullptr) return true;
  const int side = AtlasSlotSide(text);
  text.glyphAtlas = SDL_CreateTexture(kit.renderer, format, SDL_TEXTUREACCESS_STATIC,
                                      kAtlasColumns * side, kAtlasRows * side);
  if (text.glyphAtlas == nullptr) return false;
  text.glyphAtlasFormat = format;
  SDL_SetTextureBlendMode(text.glyphAtlas, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(text.glyphAtlas, SDL_ScaleModeNearest);  // text is never scaled
  return true;
}

// Puts the glyph's ink box in its slot, once; false if it cannot be there.
bool PlaceInAtlas(KitState& kit, std::size_t index, const TextTexture& glyph) {
  KitText& text = kit.text;
  if (text.inAtlas[index] || glyph.texture == nullptr) return true;
  const SDL_Rect& ink = glyph.ink;
  const int side = AtlasSlotSide(text);
  if (ink.w > side || ink.h > side || !MakeAtlas(kit, glyph.pixels->format->format)) return false;
  const SDL_Rect slot = AtlasSlot(text, index, ink);
  if (glyph.pixels->format->format != text.glyphAtlasFormat ||
      SDL_UpdateTexture(text.glyphAtlas, &slot, PixelRow(glyph.pixels, ink.y) + ink.x,
                        glyph.pixels->pitch) != 0) {
    return false;
  }
  text.inAtlas[index] = true;
  return true;
}

// The run as two triangles a glyph, all from the atlas.
int DrawFromAtlas(KitState& kit, int x, int y, const GlyphRun& run, std::size_t count,
                  KitColor color) {
  KitText& text = kit.text;
  int atlasWidth = 0;
  int atlasHeight = 0;
  SDL_QueryTexture(text.glyphAtlas, nullptr, nullptr, &atlasWidth, &atlasHeight);
  const auto across = static_cast<float>(atlasWidth);
  const auto down = static_cast<float>(atlasHeight);
  const SDL_Color tint = ToSdlColor(color);
  std::array<SDL_Vertex, 4 * kLongestRun> corners{};
  std::array<int, 6 * kLongestRun> triangles{};
  int quads = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const TextTexture& glyph = *run[i].glyph;
    if (glyph.texture == nullptr) continue;  // a space
    const SDL_Rect& ink = glyph.ink;
    const SDL_Rect where{x + run[i].penX + ink.x, y + ink.y, ink.w, ink.h};
    const SDL_Rect slot = AtlasSlot(text, run[i].index, ink);
    const auto at = static_cast<std::size_t>(4 * quads);
    for (std::size_t corner = 0; corner < 4; ++corner) {
      const int right = corner == 1 || corner == 2 ? 1 : 0;
      const int below = corner >= 2 ? 1 : 0;
      corners[at + corner] =
          SDL_Vertex{SDL_FPoint{static_cast<float>(where.x + right * where.w),
                                static_cast<float>(where.y + below * where.h)},
                     tint,
                     SDL_FPoint{static_cast<float>(slot.x + right * slot.w) / across,
                                static_cast<float>(slot.y + below * slot.h) / down}};
    }
    constexpr std::array<int, 6> kQuad = {0, 1, 2, 0, 2, 3};
    for (std::size_t k = 0; k < kQuad.size(); ++k) {
      triangles[static_cast<std::size_t>(6 * quads) + k] = 4 * quads + kQuad[k];
    }
    MarkInked(kit, where);
    ++quads;
  }
  if (quads == 0) return 0;
  DrawBatchedLines(kit);  // lines drawn before the text stay below it
  return SDL_RenderGeometry(kit.renderer, text.glyphAtlas, corners.data(), 4 * quads,
                            triangles.data(), 6 * quads) == 0
             ? 0
             : -1;
}

// The character rasterised on its own, once; nullptr if SDL_ttf cannot.
TextTexture* GlyphFor(KitState& kit, char c) {
  TextTexture& glyph = kit.text.glyphs[GlyphIndex(c)];
  if (glyph.pixels != nullptr) return &glyph;
  const char text[2] = {c, '\0'};
  if (!RasteriseText(kit, text, kWhiteInk, glyph)) {
    glyph.Destroy();
    return nullptr;
  }
  ++kit.text.glyphsRasterised;
  return &glyph;
}

bool KernsWithPrevious(TTF_Font* font, char previous, char c) {
  return previous != '\0' && TTF_GetFontKerningSizeGlyphs32(font, static_cast<Uint32>(previous),
                                                            static_cast<Uint32>(c)) != 0;
}

// Each glyph of the text at its pen position; 0 glyphs when the text cannot
// be laid out glyph by glyph (see above) or is not printable ASCII.
std::size_t LayOut(KitState& kit, const char* text, GlyphRun& run) {
  TTF_Font* font = kit.text.font;
  std::size_t count = 0;
  int pen = 0;
  int inkEnd = 0;  // just right of the last glyph's ink
  char previous = '\0';
  for (const char* c = text; *c != '\0'; previous = *c, ++c) {
    if (!IsPrintableAscii(*c) || count == run.size()) return 0;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, static_cast<Uint32>(*c), &minX, &maxX, &minY, &maxY, &advance) !=
            0 ||
        minX < 0 || KernsWithPrevious(font, previous, *c)) {
      return 0;
    }
    TextTexture* glyph = GlyphFor(kit, *c);
    if (glyph == nullptr) return 0;
    if (kit.text.glyphAtlasSuits && !PlaceInAtlas(kit, GlyphIndex(*c), *glyph)) return 0;
    if (glyph->texture != nullptr) {
      if (pen + glyph->ink.x < inkEnd) return 0;
      inkEnd = pen + glyph->ink.x + glyph->ink.w;
    }
    run[count++] = PlacedGlyph{glyph, GlyphIndex(*c), pen};
    pen += advance;
  }
  return count;
}

}  // namespace

bool DrawnOftenLately(KitText& text, const char* string) {
  const std::uint64_t hash = TextHash(string);
  for (KitText::RecentText& recent : text.recentTexts) {
    if (recent.sightings > 0 && recent.hash == hash) {
      return ++recent.sightings >= kDrawingsBeforeWhole;
    }
  }
  text.recentTexts[text.nextRecentText] = KitText::RecentText{hash, 1};
  text.nextRecentText = (text.nextRecentText + 1) % text.recentTexts.size();
  return false;
}

std::optional<int> DrawAsGlyphRun(KitState& kit, int x, int y, const char* text, KitColor color) {
  if (kit.text.glyphRunsSwitchedOff) return std::nullopt;
  GlyphRun run;
  const std::size_t count = LayOut(kit, text, run);
  if (count == 0) return std::nullopt;
  ++kit.text.glyphRuns;
  if (kit.text.glyphAtlasSuits) return DrawFromAtlas(kit, x, y, run, count, color);
  int result = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (ShowText(kit, *run[i].glyph, x + run[i].penX, y, color) != 0) result = -1;
  }
  return result;
}

void GlyphsClear(KitText& text) {
  for (TextTexture& glyph : text.glyphs) glyph.Destroy();
  if (text.glyphAtlas != nullptr) SDL_DestroyTexture(text.glyphAtlas);
  text.glyphAtlas = nullptr;
  text.inAtlas.fill(false);
}
