// Text in the kit's default font: drawing, formatting and measuring.
#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/sdl_font.h"
#include "platform/sdl_kit_state.h"

namespace {

constexpr int kFontPixelSize = 16;
constexpr std::size_t kFormattedTextBytes = 256;
constexpr std::size_t kMeasuredTextBytes = 512;

// An edge is the text in the edge colour drawn one pixel off in every direction.
constexpr std::array<SDL_Point, 8> kEdgeOffsets = {
    {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};

int CountMissingGlyphs(TTF_Font* font) {
  const auto characters = GameCharacters();
  return static_cast<int>(std::count_if(characters.begin(), characters.end(), [font](char32_t c) {
    return TTF_GlyphIsProvided32(font, c) == 0;
  }));
}

void WarnAboutMissingGlyphs(const FontChoice& choice, int missing) {
  std::array<char, 512> detail{};
  std::snprintf(detail.data(), detail.size(), "using %s (%s), which lacks %d of them",
                choice.family.c_str(), choice.file.c_str(), missing);
  KitReport("no installed font has every glyph the game draws", detail.data());
}

Uint32* PixelRow(SDL_Surface* pixels, int y) {
  return reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels->pixels) + y * pixels->pitch);
}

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

// The texture holds the ink box only, in the surface's own format (SDL
// converts on the way if the renderer lacks it), so that a repaint can upload
// the surface's pixels as they are.
bool Rasterise(KitState& kit, const char* text, KitColor color, TextTexture& rendered) {
  rendered.pixels = TTF_RenderUTF8_Blended(kit.text.font, text, ToSdlColor(color));
  if (rendered.pixels == nullptr) return false;
  ++kit.text.rasterisedCount;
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
  rendered.drawnInColor = false;
}

// Only SDL's software renderer blends pixel by pixel and copies an opaque
// texture row by row; OpenGL pays per draw call, and rounds a blend its own
// way. Scaled (full screen), a copy is no longer the blit a composite matches.
bool OpaqueSuits(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strcmp(info.name, "software") != 0) {
    return false;
  }
  int logicalWidth = 0;
  int logicalHeight = 0;
  SDL_RenderGetLogicalSize(renderer, &logicalWidth, &logicalHeight);
  return logicalWidth == 0;
}

// The format of the surface the software renderer draws on (its window's).
// Composited in it, a text is blended by the very blit the renderer would
// use, and the opaque copy is a plain copy of rows, with no conversion.
Uint32 ScreenFormat(SDL_Window* window) {
  const SDL_Surface* screen = SDL_GetWindowSurface(window);
  return screen != nullptr ? screen->format->format : Uint32{SDL_PIXELFORMAT_ARGB8888};
}

// Made once per text and kept: recompositing allocates nothing.
bool MakeOpaque(KitState& kit, TextTexture& rendered) {
  const SDL_Rect& ink = rendered.ink;
  const Uint32 format = kit.text.opaqueFormat;
  if (rendered.composite == nullptr) {
    rendered.composite = SDL_CreateRGBSurfaceWithFormat(0, ink.w, ink.h, 32, format);
  }
  if (rendered.composite == nullptr) return false;
  rendered.opaque = SDL_CreateTexture(kit.renderer, format, SDL_TEXTUREACCESS_STATIC, ink.w, ink.h);
  if (rendered.opaque == nullptr) return false;
  SDL_SetTextureBlendMode(rendered.opaque, SDL_BLENDMODE_NONE);
  return SDL_SetSurfaceBlendMode(rendered.pixels, SDL_BLENDMODE_BLEND) == 0;
}

// The ink box blended over the background by SDL's own software blitter, the
// one the software renderer blends a copy with: copied opaque, it gives the
// very pixels a blended copy onto that background would.
bool Composite(KitState& kit, TextTexture& rendered, KitColor background) {
  if (rendered.opaque == nullptr && !MakeOpaque(kit, rendered)) return false;
  rendered.opaqueBackground = 0;  // no colour of GetColor's: nothing held until this succeeds
  SDL_Surface* composite = rendered.composite;
  const SDL_Color under = ToSdlColor(background);
  SDL_FillRect(composite, nullptr, SDL_MapRGBA(composite->format, under.r, under.g, under.b, 255));
  SDL_Rect ink = rendered.ink;
  if (SDL_BlitSurface(rendered.pixels, &ink, composite, nullptr) != 0 ||
      SDL_UpdateTexture(rendered.opaque, nullptr, composite->pixels, composite->pitch) != 0) {
    return false;
  }
  rendered.opaqueColor = rendered.color;
  rendered.opaqueBackground = background;
  return true;
}

// The opaque copy where the box holds only the background; made only for a
// text drawn before in this colour, since a text shown once (a read-out that
// changes every frame) would pay for the composite as well as the copy.
SDL_Texture* TextureToCopy(KitState& kit, TextTexture& rendered, const SDL_Rect& where) {
  const bool steady = rendered.drawnInColor;
  rendered.drawnInColor = true;
  const KitText& text = kit.text;
  if (!text.opaqueSuitsRenderer || text.opaqueSwitchedOff || !ShowsOnlyBackground(kit, where)) {
    return rendered.texture;
  }
  const KitColor background = kit.inked.background;
  const bool current = rendered.opaque != nullptr && rendered.opaqueColor == rendered.color &&
                       rendered.opaqueBackground == background;
  if (!current && (!steady || !Composite(kit, rendered, background))) return rendered.texture;
  ++kit.text.opaqueCopies;
  return rendered.opaque;
}

int Show(KitState& kit, TextTexture& rendered, int x, int y, KitColor color) {
  if (rendered.texture == nullptr) return 0;  // no ink
  DrawBatchedLines(kit);                      // lines drawn before the text stay below it
  // GetColor's colours are all opaque: only red, green and blue can differ.
  if (rendered.color != color) Repaint(rendered, color);
  const SDL_Rect& ink = rendered.ink;
  const SDL_Rect where{x + ink.x, y + ink.y, ink.w, ink.h};
  SDL_Texture* source = TextureToCopy(kit, rendered, where);
  MarkInked(kit, where);
  return SDL_RenderCopy(kit.renderer, source, nullptr, &where) == 0 ? 0 : -1;
}

int DrawInOneColour(KitState& kit, int x, int y, const char* text, KitColor color) {
  if (TextTexture* cached = kit.text.cache.Find(text)) return Show(kit, *cached, x, y, color);
  TextTexture rendered;
  if (!Rasterise(kit, text, color, rendered)) {
    rendered.Destroy();
    return -1;
  }
  if (TextTextureCache::CanHold(text)) {
    return Show(kit, *kit.text.cache.Store(text, rendered), x, y, color);
  }
  const int result = Show(kit, rendered, x, y, color);
  rendered.Destroy();
  return result;
}

}  // namespace

bool TextOpen(KitState& kit) {
  if (TTF_WasInit() == 0 && TTF_Init() != 0) {
    KitReport("cannot start the text renderer", TTF_GetError());
    return false;
  }
  FontChoice choice;
  if (!FindFontCovering(GameCharacters(), choice)) {
    KitReport("cannot load a font", "fontconfig offers no scalable font");
    return false;
  }
  kit.text.font = TTF_OpenFontIndex(choice.file.c_str(), kFontPixelSize, choice.faceIndex);
  if (kit.text.font == nullptr) {
    KitReport("cannot load a font", TTF_GetError());
    return false;
  }
  // Checked on the opened face too: it is what actually draws the glyphs.
  const int missing = CountMissingGlyphs(kit.text.font);
  if (missing > 0) WarnAboutMissingGlyphs(choice, missing);
  kit.text.opaqueSuitsRenderer = OpaqueSuits(kit.renderer);
  // Only the software renderer draws on the window surface; asked with another
  // renderer, SDL would make the window one besides.
  if (kit.text.opaqueSuitsRenderer) kit.text.opaqueFormat = ScreenFormat(kit.window);
  return true;
}

void TextClose(KitState& kit) {
  kit.text.cache.Clear();
  if (kit.text.font != nullptr) TTF_CloseFont(kit.text.font);
  kit.text.font = nullptr;
  if (TTF_WasInit() != 0) TTF_Quit();
}

int DrawString(int x, int y, const char* text, KitColor color, KitColor edgeColor) {
  KitState& kit = Kit();
  if (kit.renderer == nullptr || kit.text.font == nullptr || text == nullptr) return -1;
  if (*text == '\0') return 0;
  if (edgeColor != 0) {
    for (const SDL_Point& offset : kEdgeOffsets) {
      DrawInOneColour(kit, x + offset.x, y + offset.y, text, edgeColor);
    }
  }
  return DrawInOneColour(kit, x, y, text, color);
}

int DrawFormatString(int x, int y, KitColor color, const char* format, ...) {
  if (format == nullptr) return -1;
  std::array<char, kFormattedTextBytes> text{};
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text.data(), text.size(), format, arguments);
  va_end(arguments);
  return DrawString(x, y, text.data(), color, 0);
}

int GetDrawStringWidth(const char* text, int byteLength, int /*vertical*/) {
  KitState& kit = Kit();
  if (kit.text.font == nullptr || text == nullptr || byteLength < 0) return -1;
  std::array<char, kMeasuredTextBytes> prefix{};
  const std::size_t length =
      strnlen(text, std::min(static_cast<std::size_t>(byteLength), prefix.size() - 1));
  std::memcpy(prefix.data(), text, length);
  // A text already drawn has its width at hand, without laying it out again.
  const int cachedWidth = kit.text.cache.FindWidth(prefix.data());
  if (cachedWidth >= 0) return cachedWidth;
  int width = 0;
  int height = 0;
  return TTF_SizeUTF8(kit.text.font, prefix.data(), &width, &height) == 0 ? width : -1;
}
