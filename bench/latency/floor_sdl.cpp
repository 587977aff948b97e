// The desktop's floor for the latency bench: a bare SDL2 program that answers
// a press as soon as SDL hands it over. It waits for events, and in the
// handler of a left press starts a tone (its audio callback plays it from
// the next buffer) and draws the top-left corner white, presented at once; a
// release stops the tone and blacks the corner out again. The same window as
// the game's (the screen's width less 20, 100 high), on SDL's own renderer.
//
//   latency_floor_sdl BUFFER_FRAMES [tone]
//
// BUFFER_FRAMES is the audio device's buffer. `tone` plays the tone from the
// start without a break: a dropout shows as silence in it.
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kWindowMarginX = 20;
constexpr int kWindowHeight = 100;
constexpr SDL_Rect kCorner{0, 0, 200, 22};  // where the game's figure stands
// A square wave never sits at zero: any run of zero samples is a dropout.
constexpr std::int16_t kLevel = 6000;
constexpr int kHalfPeriodFrames = 50;  // 441 Hz at 44.1 kHz

std::atomic<bool> sounding{false};

void PlayTone(void* /*userdata*/, Uint8* stream, int bytes) {
  static int phase = 0;

  auto* samples = reinterpret_cast<std::int16_t*>(stream);
  const int frames = bytes / static_cast<int>(2 * sizeof(std::int16_t));
  const bool on = sounding.load(std::memory_order_relaxed);
  for (int frame = 0; frame < frames; ++frame) {
    const std::int16_t value = !on ? 0 : (phase < kHalfPeriodFrames ? kLevel : -kLevel);
    samples[2 * frame] = value;
    samples[2 * frame + 1] = value;
    phase = (phase + 1) % (2 * kHalfPeriodFrames);
  }
}

bool OpenAudio(int bufferFrames) {
  SDL_AudioSpec wanted{};
  wanted.freq = 44100;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = static_cast<Uint16>(bufferFrames);
  wanted.callback = PlayTone;
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device == 0) {
    SDL_Log("latency_floor_sdl: no audio: %s", SDL_GetError());
    return false;
  }
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void Show(SDL_Renderer* renderer, bool pressed) {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(renderer);
  if (pressed) {
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, SDL_ALPHA_OPAQUE);
    SDL_RenderFillRect(renderer, &kCorner);
  }
  SDL_RenderPresent(renderer);
}

}  // namespace

int main(int argc, char** argv) {
  const int bufferFrames = argc > 1 ? std::atoi(argv[1]) : 0;
  if (bufferFrames <= 0 || bufferFrames > 65535) {
    SDL_Log("usage: latency_floor_sdl BUFFER_FRAMES [tone]");
    return 2;
  }
  const bool tone = argc > 2 && std::strcmp(argv[2], "tone") == 0;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) return 1;
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return 1;
  SDL_Window* window =
      SDL_CreateWindow("Floor", 0, 0, desktop.w - kWindowMarginX, kWindowHeight, SDL_WINDOW_SHOWN);
  SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  if (renderer == nullptr || !OpenAudio(bufferFrames)) return 1;
  sounding = tone;
  bool pressed = false;
  Show(renderer, pressed);
  for (SDL_Event event; SDL_WaitEvent(&event) != 0 && event.type != SDL_QUIT;) {
    const bool left = event.button.button == SDL_BUTTON_LEFT;
    if ((event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) && left) {
      pressed = event.type == SDL_MOUSEBUTTONDOWN;
      sounding = pressed || tone;
      Show(renderer, pressed);
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
      Show(renderer, pressed);
    }
  }
  SDL_Quit();
  return 0;
}
