// On SDL's software renderer a blended copy costs tens of instructions a
// pixel, and most frames show the same texts over the bare background. Such
// a text is copied opaque instead, from its ink box composited over that
// background, which gives the very pixels the blended copy would have.
//
// A blend depends on nothing but the two pixels. So the composite is made from
// a table: SDL's own blitter, the one the renderer blends a copy with, blends
// the text's colour once at each coverage level the text uses, over the
// background, and each inked pixel is then looked up by its level. The
// reddening charge figure, in a new colour every frame, pays for a blend of
// its few dozen levels and a lookup per inked pixel, not for a blend of its
// whole box.
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/sdl/sdl_text_draw.h"

namespace {

constexpr int kCoverageLevels = 256;

// Only SDL's software renderer blends pixel by pixel and copies an opaque
// texture row by row; OpenGL pays per draw call, and rounds a blend its own
// way. Scaled (full screen), a copy is no longer the blit a composite matches.
bool OpaqueSuits(SDL_Renderer* renderer) {
  if (!RendererIsSoftware(renderer)) return false;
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

void FreeSurface(SDL_Surface*& surface) {
  if (surface != nullptr) SDL_FreeSurface(surface);
  surface = nullptr;
}

// Made once, in the format of the texts' pixels, and kept.
bool MakeRamp(KitText& text, Uint32 levelsFormat) {
  if (text.rampLevels != nullptr && text.rampLevels->format->format != levelsFormat) {
    FreeSurface(text.rampLevels);
  }
  if (text.rampLevels == nullptr) {
    text.rampLevels = SDL_CreateRGBSurfaceWithFormat(0, kCoverageLevels, 1, 32, levelsFormat);
    if (text.rampLevels == nullptr) return false;
    SDL_SetSurfaceBlendMode(text.rampLevels, SDL_BLENDMODE_BLEND);
  }
  if (text.rampBlended == nullptr) {
    text.rampBlended = SDL_CreateRGBSurfaceWithFormat(0, kCoverageLevels, 1, 32, text.opaqueFormat);
  }
  return text.rampBlended != nullptr;
}

// The colour at each coverage level the text uses, blended over the background
// by SDL: entry i of the blended ramp is what level i of the text becomes.
bool BlendRamp(KitText& text, const TextTexture& rendered, KitColor color, KitColor background) {
  if (!MakeRamp(text, rendered.pixels->format->format)) return false;
  const SDL_PixelFormat* format = text.rampLevels->format;
  const SDL_Color paint = ToSdlColor(color);
  const Uint32 colour = SDL_MapRGBA(format, paint.r, paint.g, paint.b, 0) & ~format->Amask;
  Uint32* levels = PixelRow(text.rampLevels, 0);
  const TextCoverage& coverage = *rendered.coverage;
  for (int i = 0; i < coverage.levelCount; ++i) {
    levels[i] = colour | (Uint32{coverage.levels[static_cast<std::size_t>(i)]} << format->Ashift);
  }
  SDL_Surface* blended = text.rampBlended;
  SDL_Rect used{0, 0, coverage.levelCount, 1};
  const SDL_Color under = ToSdlColor(background);
  SDL_FillRect(blended, &used, SDL_MapRGBA(blended->format, under.r, under.g, under.b, 255));
  return SDL_BlitSurface(text.rampLevels, &used, blended, nullptr) == 0;
}

// Where the text has ink, and at which of its coverage levels: made once per
// text, so that a composite touches only inked pixels.
bool MakeCoverage(TextTexture& rendered) {
  SDL_Surface* pixels = rendered.pixels;
  const Uint32 alphaShift = pixels->format->Ashift;  // 8-bit alpha: the shift alone selects it
  const SDL_Rect ink = rendered.ink;
  if (ink.w * ink.h > TextCoverage::kMostPixels) return false;
  std::array<int, kCoverageLevels> levelIndex{};
  levelIndex.fill(-1);
  TextCoverage coverage;
  coverage.inked.reserve(static_cast<std::size_t>(ink.w * ink.h));  // one block, not a growing one
  for (int y = 0; y < ink.h; ++y) {
    const Uint32* source = PixelRow(pixels, ink.y + y) + ink.x;
    for (int x = 0; x < ink.w; ++x) {
      const Uint32 alpha = (source[x] >> alphaShift) & 0xFF;
      if (alpha == 0) continue;
      int& index = levelIndex[alpha];
      if (index < 0) {
        index = coverage.levelCount++;
        coverage.levels[static_cast<std::size_t>(index)] = static_cast<Uint8>(alpha);
      }
      coverage.inked.push_back(TextCoverage::Pixel{y * ink.w + x, index});
    }
  }
  rendered.coverage = new TextCoverage(std::move(coverage));
  return true;
}

// Made once per text and kept: recompositing allocates nothing.
bool MakeOpaque(KitState& kit, TextTexture& rendered) {
  const SDL_Rect& ink = rendered.ink;
  const Uint32 format = kit.text.opaqueFormat;
  if (rendered.coverage == nullptr && !MakeCoverage(rendered)) return false;
  if (rendered.composite == nullptr) {
    rendered.composite = SDL_CreateRGBSurfaceWithFormat(0, ink.w, ink.h, 32, format);
  }
  if (rendered.composite == nullptr) return false;
  rendered.opaque = SDL_CreateTexture(kit.renderer, format, SDL_TEXTUREACCESS_STATIC, ink.w, ink.h);
  if (rendered.opaque == nullptr) return false;
  return SDL_SetTextureBlendMode(rendered.opaque, SDL_BLENDMODE_NONE) == 0;
}

bool Composite(KitState& kit, TextTexture& rendered, KitColor color, KitColor background) {
  if (rendered.opaque == nullptr && !MakeOpaque(kit, rendered)) return false;
  SDL_Surface* composite = rendered.composite;
  // Pixels without ink stay as the last composite left them: the background.
  const bool sameBackground = rendered.opaqueColor != 0 && rendered.opaqueBackground == background;
  rendered.opaqueColor = 0;  // no colour of GetColor's: nothing held until this succeeds
  if (!BlendRamp(kit.text, rendered, color, background)) return false;
  if (!sameBackground) {
    const SDL_Color under = ToSdlColor(background);
    SDL_FillRect(composite, nullptr,
                 SDL_MapRGBA(composite->format, under.r, under.g, under.b, 255));
  }
  const Uint32* blended = PixelRow(kit.text.rampBlended, 0);
  Uint32* target = PixelRow(composite, 0);  // rows of 32-bit pixels lie end to end
  for (const TextCoverage::Pixel& pixel : rendered.coverage->inked) {
    target[pixel.offset] = blended[pixel.level];
  }
  if (SDL_UpdateTexture(rendered.opaque, nullptr, composite->pixels, composite->pitch) != 0) {
    return false;
  }
  rendered.opaqueColor = color;
  rendered.opaqueBackground = background;
  return true;
}

}  // namespace

bool RendererIsSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(renderer, &info) == 0 && std::strcmp(info.name, "software") == 0;
}

void OpaqueTextOpen(KitState& kit) {
  kit.text.opaqueSuitsRenderer = OpaqueSuits(kit.renderer);
  // Only the software renderer draws on the window surface; asked with another
  // renderer, SDL would make the window one besides.
  if (kit.text.opaqueSuitsRenderer) kit.text.opaqueFormat = ScreenFormat(kit.window);
}

void OpaqueTextClose(KitText& text) {
  FreeSurface(text.rampLevels);
  FreeSurface(text.rampBlended);
}

// Made only for a text drawn before: a text shown once (a glyph's first use)
// would pay for the composite as well as the copy.
SDL_Texture* OpaqueCopyFor(KitState& kit, TextTexture& rendered, const SDL_Rect& where,
                           KitColor color) {
  const KitText& text = kit.text;
  if (!text.opaqueSuitsRenderer || text.opaqueSwitchedOff || !ShowsOnlyBackground(kit, where)) {
    return nullptr;
  }
  const KitColor background = kit.inked.background;
  const bool current = rendered.opaque != nullptr && rendered.opaqueColor == color &&
                       rendered.opaqueBackground == background;
  if (!current && (!rendered.drawnBefore || !Composite(kit, rendered, color, background))) {
    return nullptr;
  }
  ++kit.text.opaqueCopies;
  return rendered.opaque;
}
