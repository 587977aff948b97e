/*
 * Decodes the built-in PNG, wraps the pixels in an SDL surface and gives that to the window; a
 * failed decode or surface ends it early.
 */
#include "platform/sdl/sdl_icon.h"

#include <stb_image.h>

#include <memory>

#include "platform/sdl/sdl_kit_state.h"

namespace {

constexpr int kRgbaBytes = 4;

struct FreeDecoded {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

void SetGameWindowIcon(SDL_Window* window) {
  int width = 0;
  int height = 0;
  int channelsInFile = 0;
  // Asking for 4 channels yields RGBA whatever the file holds, so a 64-pixel row is 256 bytes.
  const std::unique_ptr<stbi_uc, FreeDecoded> pixels(
      stbi_load_from_memory(kWindowIconPng.data(), static_cast<int>(kWindowIconPng.size()), &width,
                            &height, &channelsInFile, kRgbaBytes));
  if (pixels == nullptr) {
    KitReport("no window icon", stbi_failure_reason());
    return;
  }
  // The surface only borrows the pixels; SDL copies them into the window's icon.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      pixels.get(), width, height, kRgbaBytes * 8, width * kRgbaBytes, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) {
    KitReport("no window icon", SDL_GetError());
    return;
  }
  SDL_SetWindowIcon(window, icon);
  // This frees the surface alone; the pixels go when the unique_ptr does.
  SDL_FreeSurface(icon);
}
