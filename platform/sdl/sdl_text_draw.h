// Text drawing inside the kit: whole texts (sdl_text.cpp) and texts laid out a
// glyph at a time from textures kept per character (sdl_text_glyphs.cpp).
#pragma once

#include <optional>

#include "platform/sdl/sdl_kit_state.h"

// A row of a 32-bit surface.
inline Uint32* PixelRow(SDL_Surface* pixels, int y) {
  return reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels->pixels) + y * pixels->pitch);
}

// White, in which glyphs (and on a GPU renderer every text) are rasterised.
constexpr KitColor kWhiteInk = 0xFFFFFFFF;

// Lays the text out and rasterises it in the colour; false if SDL_ttf cannot.
bool RasteriseText(KitState& kit, const char* text, KitColor color, TextTexture& rendered);
// Copies a rasterised text to the back screen with its top-left at (x, y).
int ShowText(KitState& kit, TextTexture& rendered, int x, int y, KitColor color);

// SDL's software renderer, which blends pixel by pixel.
bool RendererIsSoftware(SDL_Renderer* renderer);

// On the software renderer, a text over nothing but the background can be
// copied opaque instead of blended (sdl_text_opaque.cpp).
void OpaqueTextOpen(KitState& kit);  // decides whether the renderer suits it
void OpaqueTextClose(KitText& text);
// The opaque copy of the text in this colour for the box it is about to fill,
// or nullptr: then it is blended.
SDL_Texture* OpaqueCopyFor(KitState& kit, TextTexture& rendered, const SDL_Rect& where,
                           KitColor color);

// Counts one more drawing of a text the cache does not hold; true once it has
// been drawn often enough lately to be worth rasterising whole.
bool DrawnOftenLately(KitText& text, const char* string);
// Draws the text a glyph at a time when that gives exactly the pixels of the
// whole text; nothing (and no value) when it would not.
std::optional<int> DrawAsGlyphRun(KitState& kit, int x, int y, const char* text, KitColor color);
void GlyphsClear(KitText& text);
