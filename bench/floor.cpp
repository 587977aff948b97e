// The floor: what SDL2 itself costs to clear and present the game's window,
// with nothing drawn. The same window as the game's (the primary screen's
// width less 20 pixels, 100 high) on whichever renderer SDL picks, so that
// SDL_RENDER_DRIVER chooses it for a run.
//
//   quimbleroo_bench_floor [frames [paced]]
//
// measures that many frames after a warm-up; `paced` sleeps to the next 60 Hz
// tick after each present, as the kit's frame clock does, and reports how
// steadily the frames came: what this machine's timers allow a paced loop.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/allocation_count.h"
#include "bench/bench_support.h"

namespace {

constexpr int kWindowMarginX = 20;
constexpr int kWindowHeight = 100;
constexpr long kWarmUpFrames = 10;
constexpr long kDefaultFrames = 60;

bool PumpEvents() {
  SDL_Event event;
  bool quit = false;
  while (SDL_PollEvent(&event) != 0) quit = quit || event.type == SDL_QUIT;
  return !quit;
}

int Run(long frames, bool paced) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return 1;
  SDL_Window* window =
      SDL_CreateWindow("Quimbleroo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       desktop.w - kWindowMarginX, kWindowHeight, SDL_WINDOW_SHOWN);
  SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  if (renderer == nullptr) return 1;

  SteadyWindow steady(kWarmUpFrames, frames);
  std::vector<std::int64_t> presentNanos;
  presentNanos.reserve(static_cast<std::size_t>(frames));
  const std::int64_t origin = MonotonicNanos();
  for (long frame = 0; !steady.Ended() && PumpEvents(); ++frame) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer);
    if (steady.Measuring()) presentNanos.push_back(MonotonicNanos());
    SDL_RenderPresent(renderer);
    if (frame == 0) MarkForProfile("first frame shown");
    if (paced) SleepUntilTick(origin, frame + 1);
    const SteadyWindow::Event event = steady.FrameShown(true);
    if (event == SteadyWindow::Event::kStarted) CountAllocations(true);
    if (event == SteadyWindow::Event::kEnded) CountAllocations(false);
  }
  Report("window_frames", steady.frames());
  Report("cpu_ns_per_frame", steady.CpuNanos() / steady.frames());
  Report("allocations_per_frame",
         static_cast<double>(AllocationsCounted()) / static_cast<double>(steady.frames()));
  if (paced) ReportPacing(presentNanos);

  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  Report("peak_rss_kib", static_cast<std::int64_t>(PeakResidentKiB()));
  return steady.Ended() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : kDefaultFrames;
  const bool paced = argc > 2 && std::strcmp(argv[2], "paced") == 0;
  return Run(frames > 0 ? frames : kDefaultFrames, paced);
}
