// Text in the kit's default font: drawing and measuring (the edge, the
// checks and formatting are in platform/kit_shared.cpp).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

#include "platform/kit_text.h"
#include "platform/sdl/sdl_font.h"
#include "platform/sdl/sdl_text_draw.h"

namespace {

constexpr int kFontPixelSize = 16;
constexpr std::size_t kMeasuredTextBytes = 512;

// The smallest rectangle holding every pixel with any coverage (empty for a
// text of spaces). Blending the transparent rest would leave the screen as
// it is, at a cost per pixel: most of a line of text is transparent.
SDL_Rect InkBox(SDL_Surface* pixels) {
  const Uint32 alphaMask = pixels->format->Amask;
  SDL_Rect ink{pixels->w, pixels->h, 0, 0};
  int right = -1;
  int bottom = -1;
  for (int y = 0; y < pixels->h; ++y) {
    const Uint32* row = PixelRow(pixels, y);
    for (int x = 0; x < pixels->w; ++x) {
      if ((row[x] & alphaMask) == 0) continue;
      ink.x = std::min(ink.x, x);
      ink.y = std::min(ink.y, y);
      right = std::max(right, x);
      bottom = y;
    }
  }
  if (right < 0) return SDL_Rect{};
  ink.w = right - ink.x + 1;
  ink.h = bottom - ink.y + 1;
  return ink;
}

bool Upload(TextTexture& rendered) {
  SDL_Surface* pixels = rendered.pixels;
  const SDL_Rect& ink = rendered.ink;
  return SDL_UpdateTexture(rendered.texture, nullptr, PixelRow(pixels, ink.y) + ink.x,
                           pixels->pitch) == 0;
}

// A text is rasterised once and drawn in any colour after. On a GPU renderer
// it is held in white and tinted as it is copied: the GPU multiplies white by
// the colour exactly, so the pixels are those of the text rasterised in that
// colour, and a new colour every frame (the reddening charge figure) costs no
// repaint and no upload. SDL's software blitter rounds a tinted blend its own
// way; there the held pixels are repainted (Repaint, below).
bool Tints(const KitText& text) {
  return text.tintSuitsRenderer && !text.tintSwitchedOff;
}

}  // namespace

// The texture holds the ink box only, in the surface's own format (SDL
// converts on the way if the renderer lacks it), so that a repaint can upload
// the surface's pixels as they are.
bool RasteriseText(KitState& kit, const char* text, KitColor color, TextTexture& rendered) {
  if (Tints(kit.text)) color = kWhiteInk;
  rendered.pixels = TTF_RenderUTF8_Blended(kit.text.font, text, ToSdlColor(color));
  if (rendered.pixels == nullptr) return false;
  SDL_Surface* pixels = rendered.pixels;
  rendered.color = color;
  rendered.width = pixels->w;
  rendered.height = pixels->h;
  rendered.ink = InkBox(pixels);
  if (SDL_RectEmpty(&rendered.ink)) return true;  // nothing to draw
  rendered.texture = SDL_CreateTexture(kit.renderer, pixels->format->format,
                                       SDL_TEXTUREACCESS_STATIC, rendered.ink.w, rendered.ink.h);
  if (rendered.texture == nullptr) return false;
  SDL_SetTextureBlendMode(rendered.texture, SDL_BLENDMODE_BLEND);
  return Upload(rendered);
}

namespace {

// Every pixel of a blended text carries the text's colour, and its coverage
// in alpha. Putting another colour in place of the first, alpha kept, gives
// the pixels the text rasterised in that colour would have had. (A colour
// modulation of the texture would be cheaper, but SDL's software blitter
// rounds a modulated blend differently from a plain one.)
void Repaint(TextTexture& rendered, KitColor color) {
  SDL_Surface* pixels = rendered.pixels;
  const SDL_Rect& ink = rendered.ink;
  const Uint32 alphaMask = pixels->format->Amask;
  const SDL_Color paint = ToSdlColor(color);
  const Uint32 colour = SDL_MapRGBA(pixels->format, paint.r, paint.g, paint.b, 0) & ~alphaMask;
  for (int y = ink.y; y < ink.y + ink.h; ++y) {
    Uint32* row = PixelRow(pixels, y);
    for (int x = ink.x; x < ink.x + ink.w; ++x) row[x] = (row[x] & alphaMask) | colour;
  }
  Upload(rendered);
  rendered.color = color;
}

}  // namespace

int ShowText(KitState& kit, TextTexture& rendered, int x, int y, KitColor color) {
  if (rendered.texture == nullptr) return 0;  // no ink
  DrawBatchedLines(kit);                      // lines drawn before the text stay below it
  const SDL_Rect& ink = rendered.ink;
  const SDL_Rect where{x + ink.x, y + ink.y, ink.w, ink.h};
  SDL_Texture* source = OpaqueCopyFor(kit, rendered, where, color);
  if (source == nullptr) {
    source = rendered.texture;
    if (Tints(kit.text)) {
      const SDL_Color tint = ToSdlColor(color);
      SDL_SetTextureColorMod(source, tint.r, tint.g, tint.b);
    } else if (rendered.color != color) {
      // GetColor's colours are all opaque: only red, green and blue can differ.
      Repaint(rendered, color);
    }
  }
  rendered.drawnBefore = true;
  MarkInked(kit, where);
  return SDL_RenderCopy(kit.renderer, source, nullptr, &where) == 0 ? 0 : -1;
}

namespace {

int DrawInOneColour(KitState& kit, int x, int y, const char* text, KitColor color) {
  if (TextTexture* cached = kit.text.cache.Find(text)) return ShowText(kit, *cached, x, y, color);
  if (!DrawnOftenLately(kit.text, text)) {
    if (const std::optional<int> drawn = DrawAsGlyphRun(kit, x, y, text, color)) return *drawn;
  }
  TextTexture rendered;
  if (!RasteriseText(kit, text, color, rendered)) {
    rendered.Destroy();
    return -1;
  }
  ++kit.text.rasterisedCount;
  if (TextTextureCache::CanHold(text)) {
    return ShowText(kit, *kit.text.cache.Store(text, rendered), x, y, color);
  }
  const int result = ShowText(kit, rendered, x, y, color);
  rendered.Destroy();
  return result;
}

}  // namespace

bool FontOpen(KitState& kit) {
  if (TTF_WasInit() == 0 && TTF_Init() != 0) {
    KitReport("cannot start the text renderer", TTF_GetError());
    return false;
  }
  const std::string file = kit.text.fontFile.empty() ? GameFontFile() : kit.text.fontFile;
  kit.text.font = OpenGameFont(file, kFontPixelSize);
  return kit.text.font != nullptr;
}

void TextOpen(KitState& kit) {
  OpaqueTextOpen(kit);
  kit.text.glyphAtlasSuits = !RendererIsSoftware(kit.renderer);
  kit.text.tintSuitsRenderer = !RendererIsSoftware(kit.renderer);
}

void TextClose(KitState& kit) {
  kit.text.cache.Clear();
  GlyphsClear(kit.text);
  OpaqueTextClose(kit.text);
  if (kit.text.font != nullptr) TTF_CloseFont(kit.text.font);
  kit.text.font = nullptr;
  if (TTF_WasInit() != 0) TTF_Quit();
}

int KitDrawText(int x, int y, const char* text, KitColor color) {
  KitState& kit = Kit();
  if (kit.renderer == nullptr || kit.text.font == nullptr) return -1;
  if (*text == '\0') return 0;
  return DrawInOneColour(kit, x, y, text, color);
}

int KitTextWidth(const char* text, std::size_t bytes) {
  KitState& kit = Kit();
  if (kit.text.font == nullptr) return -1;
  std::array<char, kMeasuredTextBytes> prefix{};
  std::memcpy(prefix.data(), text, std::min(bytes, prefix.size() - 1));
  // A text already drawn has its width at hand, without laying it out again.
  const int cachedWidth = kit.text.cache.FindWidth(prefix.data());
  if (cachedWidth >= 0) return cachedWidth;
  int width = 0;
  int height = 0;
  return TTF_SizeUTF8(kit.text.font, prefix.data(), &width, &height) == 0 ? width : -1;
}
