// The kit's start and end, its settings and the frame: window, renderer,
// clearing, presenting and lines. Text, sound and events have files of their own.
#include <strings.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/sdl/sdl_frame_clock.h"
#include "platform/sdl/sdl_icon.h"
#include "platform/sdl/sdl_kit_state.h"

namespace {

constexpr int kLargestWindowSide = 16384;

KitState kitState;

bool NamedInEnvironment(std::string_view driver) {
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  std::string_view names = requested != nullptr ? requested : "";
  while (!names.empty()) {
    const std::string_view name = names.substr(0, names.find(','));
    // SDL itself matches driver names without regard to case.
    if (name.size() == driver.size() &&
        strncasecmp(name.data(), driver.data(), driver.size()) == 0) {
      return true;
    }
    names.remove_prefix(std::min(names.size(), name.size() + 1));
  }
  return false;
}

// With no X11 or Wayland display SDL quietly picks a driver that shows nothing,
// and the game would run unseen. Only a caller who names such a driver in
// SDL_VIDEODRIVER (the kit's own tests do) gets one.
bool IsUnaskedInvisibleDriver(const char* driver) {
  const std::string_view name = driver != nullptr ? driver : "";
  return (name == "offscreen" || name == "dummy") && !NamedInEnvironment(name);
}

bool IsUnset(const char* variable) {
  const char* value = std::getenv(variable);
  return value == nullptr || *value == '\0';
}

// X11 needs DISPLAY, and Wayland WAYLAND_DISPLAY or the session's runtime
// folder. With none of them no display can answer, and saying so before SDL
// looks keeps the Wayland library from printing a complaint of its own.
bool NoDisplayCanAnswer() {
  return IsUnset("SDL_VIDEODRIVER") && IsUnset("DISPLAY") && IsUnset("WAYLAND_DISPLAY") &&
         IsUnset("XDG_RUNTIME_DIR");
}

constexpr const char kNoDisplay[] =
    "no X11 or Wayland display answers (is DISPLAY or WAYLAND_DISPLAY set?)";

// nullptr once a visible video driver runs; else why there is none.
const char* StartVideo() {
  if (NoDisplayCanAnswer()) return kNoDisplay;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return SDL_GetError();
  if (IsUnaskedInvisibleDriver(SDL_GetCurrentVideoDriver())) return kNoDisplay;
  return nullptr;
}

bool IsReasonableSize(int width, int height) {
  return width > 0 && height > 0 && width <= kLargestWindowSide && height <= kLargestWindowSide;
}

bool OpenWindow(KitState& kit) {
  const KitSettings& settings = kit.settings;
  if (!IsReasonableSize(settings.width, settings.height)) {
    std::array<char, 64> size{};
    std::snprintf(size.data(), size.size(), "bad size %dx%d", settings.width, settings.height);
    KitReport("cannot open the window", size.data());
    return false;
  }
  // Hidden until the renderer is made: a GPU renderer makes SDL destroy and
  // recreate the X window for its visual, which a shown window would flash.
  kit.window =
      SDL_CreateWindow(settings.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       settings.width, settings.height, SDL_WINDOW_HIDDEN);
  if (kit.window == nullptr) {
    KitReport("cannot open the window", SDL_GetError());
    return false;
  }
  // SDL picks the renderer (a GPU one where there is a GPU). No vsync: the
  // frame clock paces the game the same with or without a display that syncs.
  // SDL batches draws unless SDL_RENDER_DRIVER names a renderer, for programs
  // that mix its drawing with their own OpenGL calls. The kit makes none, so
  // a renderer named there batches too.
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  kit.renderer = SDL_CreateRenderer(kit.window, -1, 0);
  if (kit.renderer == nullptr) {
    KitReport("cannot open a renderer", SDL_GetError());
    return false;
  }
  // Set on the X window that stays, the one the renderer may have remade.
  SetGameWindowIcon(kit.window);
  SDL_ShowWindow(kit.window);
  return true;
}

void UseRenderColor(KitState& kit, KitColor color) {
  if (kit.renderColorKnown && kit.renderColor == color) return;
  const SDL_Color sdlColor = ToSdlColor(color);
  SDL_SetRenderDrawColor(kit.renderer, sdlColor.r, sdlColor.g, sdlColor.b, sdlColor.a);
  kit.renderColor = color;
  kit.renderColorKnown = true;
}

}  // namespace

KitState& Kit() {
  return kitState;
}

void KitReport(const char* what, const char* cause) {
  std::fprintf(stderr, "quimbleroo: %s: %s\n", what, cause);
}

int GetPrimaryScreenWidth() {
  if (StartVideo() != nullptr) return 0;
  SDL_DisplayMode mode{};
  return SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.w : 0;
}

int SetGraphMode(int width, int height, int /*colorBits*/, int /*refreshRate*/) {
  Kit().settings.width = width;
  Kit().settings.height = height;
  return 0;
}

// The kit never writes a log file, so there is nothing to switch off.
int SetOutApplicationLogValidFlag(int /*enabled*/) {
  return 0;
}

int SetMainWindowText(const char* caption) {
  Kit().settings.caption = caption != nullptr ? caption : "";
  return 0;
}

int SetBackgroundColor(int red, int green, int blue) {
  Kit().settings.background = GetColor(red, green, blue);
  return 0;
}

int DxLib_Init() {
  KitState& kit = Kit();
  if (const char* problem = StartVideo()) {
    KitReport("no display", problem);
    DxLib_End();
    return -1;
  }
  // The font before the window: a start it refuses shows no window at all.
  if (!FontOpen(kit) || !OpenWindow(kit)) {
    DxLib_End();
    return -1;
  }
  TextOpen(kit);
  SoundOpen(kit);
  FrameClockRestart();
  return 0;
}

int DxLib_End() {
  KitState& kit = Kit();
  PadsClose(kit);
  TextClose(kit);
  SoundClose(kit);
  if (kit.renderer != nullptr) SDL_DestroyRenderer(kit.renderer);
  if (kit.window != nullptr) SDL_DestroyWindow(kit.window);
  SDL_Quit();
  kit = KitState{};
  return 0;
}

int SetDrawScreen(int screen) {
  return screen == kBackScreen ? 0 : -1;
}

// Applies to textures made from now on; the kit's own text is never scaled.
int SetDrawMode(int mode) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, mode == 1 ? "linear" : "nearest");
  return 0;
}

// Only the whole screen is ever cleared; a clip rectangle is not supported.
int ClearDrawScreen(const void* clipRect) {
  KitState& kit = Kit();
  if (kit.renderer == nullptr || clipRect != nullptr) return -1;
  kit.lines.count = 0;  // the clear would cover them
  UseRenderColor(kit, kit.settings.background);
  const bool cleared = SDL_RenderClear(kit.renderer) == 0;
  kit.inked.count = 0;
  kit.inked.everywhere = !cleared;
  kit.inked.background = kit.settings.background;
  return cleared ? 0 : -1;
}

int ScreenFlip() {
  KitState& kit = Kit();
  if (kit.renderer == nullptr) return -1;
  DrawBatchedLines(kit);
  SDL_RenderPresent(kit.renderer);
  kit.inked.everywhere = true;  // SDL leaves the back screen undefined after a present
  FrameClockWaitForNextTick();
  return 0;
}

void DrawBatchedLines(KitState& kit) {
  KitLineBatch& lines = kit.lines;
  if (lines.count == 0) return;
  UseRenderColor(kit, lines.color);
  // SDL copies the rectangles it is given into a scratch array, on the stack
  // only when smaller than 128 bytes; larger, that is a heap allocation.
  constexpr int kRectsOnSdlStack = 7;
  for (int first = 0; first < lines.count; first += kRectsOnSdlStack) {
    SDL_RenderFillRects(kit.renderer, &lines.rects[static_cast<std::size_t>(first)],
                        std::min(kRectsOnSdlStack, lines.count - first));
  }
  lines.count = 0;
}

// Lines are always one pixel wide; the game asks for no other thickness.
// Horizontal and vertical ones (all the game draws) join the batch.
int DrawLine(int x1, int y1, int x2, int y2, KitColor color, int /*thickness*/) {
  KitState& kit = Kit();
  if (kit.renderer == nullptr) return -1;
  KitLineBatch& lines = kit.lines;
  // Both end points are drawn: the box spans them inclusively.
  const SDL_Rect box{std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1,
                     std::abs(y2 - y1) + 1};
  MarkInked(kit, box);
  if (x1 != x2 && y1 != y2) {
    DrawBatchedLines(kit);
    UseRenderColor(kit, color);
    return SDL_RenderDrawLine(kit.renderer, x1, y1, x2, y2) == 0 ? 0 : -1;
  }
  if (lines.count == KitLineBatch::kMostLines || (lines.count > 0 && lines.color != color)) {
    DrawBatchedLines(kit);
  }
  lines.color = color;
  lines.rects[static_cast<std::size_t>(lines.count++)] = box;
  return 0;
}

void MarkInked(KitState& kit, const SDL_Rect& box) {
  KitInked& inked = kit.inked;
  if (inked.everywhere) return;
  if (inked.count == KitInked::kMostBoxes) {
    inked.everywhere = true;  // too many to follow: nothing is known to be bare
    return;
  }
  inked.boxes[static_cast<std::size_t>(inked.count++)] = box;
}

bool ShowsOnlyBackground(const KitState& kit, const SDL_Rect& box) {
  const KitInked& inked = kit.inked;
  if (inked.everywhere) return false;
  const auto end = inked.boxes.begin() + inked.count;
  return std::none_of(inked.boxes.begin(), end, [&box](const SDL_Rect& drawn) {
    return SDL_HasIntersection(&drawn, &box) == SDL_TRUE;
  });
}
