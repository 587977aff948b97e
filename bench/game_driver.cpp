// Runs the real program (start-up, game, SDL kit) with scripted mouse play and
// measures one stretch of steady frames of one scene. The shipped program has
// no hook for this: the driver is linked with -Wl,--wrap=_Z10ScreenFlipv, so
// the frame loop's every ScreenFlip comes here first, and with either an
// unpaced frame clock (quimbleroo_bench_game) or the kit's own 60 Hz one
// (quimbleroo_bench_game_paced).
//
//   quimbleroo_bench_game <title|ready|charge|flight|landed|play|press> [frames]
//
// `play` measures every frame from the first shown on (for pacing); `press`
// checks that a press shows in the very next frame presented. Results are
// "name=value" lines on stdout.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "app/win_main.h"
#include "bench/allocation_count.h"
#include "bench/bench_support.h"
#include "game/game.h"
#include "platform/kit.h"
#include "tests/sdl_probe/sdl_kit_probe.h"

// The linker's names for the kit's own ScreenFlip and for the wrapper it calls instead.
extern "C" int __real__Z10ScreenFlipv();
extern "C" int __wrap__Z10ScreenFlipv();

namespace {

constexpr long kWarmUpFrames = 10;
constexpr long kDefaultFrames = 60;
constexpr long kMostFrames = 4000;  // a run that gets lost in the script ends here

// One play through every scene, long enough in each for a warm-up and a
// 60-frame window: the title, a click to Ready, a 200-frame hold (a 514 cm
// jump of about 100 frames in the air), the landed figure, and back to Ready.
struct ScriptedEvent {
  long afterFrame;  // pushed once this frame is shown, so the next frame sees it
  ProbeEvent event;
};
constexpr ScriptedEvent kScript[] = {
    {100, ProbeEvent::kLeftDown},  {101, ProbeEvent::kLeftUp},   // leave the title
    {200, ProbeEvent::kLeftDown},  {400, ProbeEvent::kLeftUp},   // charge, then jump
    {700, ProbeEvent::kRightDown}, {702, ProbeEvent::kRightUp},  // back to Ready
};

enum class Measured { kTitle, kReady, kCharge, kFlight, kLanded, kPlay, kPress };
struct MeasuredName {
  const char* name;
  Measured measured;
};
constexpr MeasuredName kMeasuredNames[] = {
    {"title", Measured::kTitle},   {"ready", Measured::kReady},   {"charge", Measured::kCharge},
    {"flight", Measured::kFlight}, {"landed", Measured::kLanded}, {"play", Measured::kPlay},
    {"press", Measured::kPress},
};

bool IsLanded() {
  return gameState.scene == SceneFlight && gameState.distance == gameState.charge;
}

// Whether the frame just drawn belongs to what this run measures.
bool IsMeasuredKind(Measured measured) {
  switch (measured) {
    case Measured::kTitle:
      return gameState.scene == SceneTitle;
    case Measured::kReady:
      return gameState.scene == SceneReady;
    case Measured::kCharge:
      return gameState.scene == SceneCharge;
    case Measured::kFlight:
      return gameState.scene == SceneFlight && !IsLanded();
    case Measured::kLanded:
      return IsLanded();
    case Measured::kPlay:
    case Measured::kPress:
      return true;
  }
  return false;
}

// A press in a scene that is otherwise still, so that any change it makes
// shows: the left button in Ready, the right one on the landed figure.
struct CheckedPress {
  const char* name;
  long afterFrame;  // a scripted press, pushed once this frame is shown
};
constexpr CheckedPress kCheckedPresses[] = {{"left_press_in_ready", 200},
                                            {"right_press_on_landed_figure", 700}};
constexpr long kLastFrameChecked = 705;

struct Run {
  Measured measured = Measured::kPlay;
  SteadyWindow window{kWarmUpFrames, kDefaultFrames};
  long frameIndex = 0;  // of the frame about to be shown
  bool broken = false;
  std::array<std::int64_t, kMostFrames> presentNanos{};  // when each window frame was presented
  long presentsTimed = 0;
  std::array<std::uint64_t, kLastFrameChecked + 1> shownHash{};  // each frame's pixels, hashed
};
Run run;

void TimePresent() {
  if (run.window.Measuring() && run.presentsTimed < kMostFrames) {
    run.presentNanos[static_cast<std::size_t>(run.presentsTimed++)] = MonotonicNanos();
  }
}

// FNV-1a over the pixels; 0 when the screen could not be read.
std::uint64_t HashOf(const ProbeScreen& screen) {
  if (screen.pixels.empty()) return 0;
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (std::uint32_t pixel : screen.pixels) hash = (hash ^ pixel) * 0x100000001b3u;
  return hash;
}

// What the frame about to be presented shows, read back before the present.
void ReadBackForThePressCheck() {
  if (run.measured == Measured::kPress && run.frameIndex <= kLastFrameChecked) {
    run.shownHash[static_cast<std::size_t>(run.frameIndex)] = HashOf(ProbeReadScreen());
  }
}

void PushScriptedEvents(long shownFrame) {
  for (const ScriptedEvent& scripted : kScript) {
    if (scripted.afterFrame == shownFrame) ProbePush(scripted.event);
  }
}

void FrameShown() {
  const long shown = run.frameIndex++;
  if (shown == 0) MarkForProfile("first frame shown");
  const SteadyWindow::Event event = run.window.FrameShown(IsMeasuredKind(run.measured));
  if (event == SteadyWindow::Event::kStarted) CountAllocations(true);
  if (event == SteadyWindow::Event::kEnded) CountAllocations(false);
  if (event == SteadyWindow::Event::kBroken) run.broken = true;
  const bool pressChecked = run.measured == Measured::kPress && shown >= kLastFrameChecked;
  if (run.window.Ended() || run.broken || pressChecked || run.frameIndex >= kMostFrames) {
    ProbePush(ProbeEvent::kQuit);
    return;
  }
  PushScriptedEvents(shown);
}

// For each checked press: how many frames after it the first changed frame
// was presented (1: the very next frame), or -1 if none changed.
void ReportPresses() {
  const auto hash = [](long frame) { return run.shownHash[static_cast<std::size_t>(frame)]; };
  // One hash of every frame of the play, to compare builds by what they draw.
  std::uint64_t everyFrame = 0;
  for (std::uint64_t frame : run.shownHash) everyFrame = everyFrame * 31 + frame;
  std::printf("every_frame_hash=%016llx\n", static_cast<unsigned long long>(everyFrame));
  for (const CheckedPress& press : kCheckedPresses) {
    long firstChanged = -1;
    for (long frame = press.afterFrame + 1; frame <= kLastFrameChecked; ++frame) {
      if (hash(frame) != hash(press.afterFrame)) {
        firstChanged = frame - press.afterFrame;
        break;
      }
    }
    const bool stillBefore =
        hash(press.afterFrame) != 0 && hash(press.afterFrame - 1) == hash(press.afterFrame);
    std::printf("%s_still_before=%d\n%s_first_changed_frame_after=%ld\n", press.name,
                stillBefore ? 1 : 0, press.name, firstChanged);
  }
}

bool ParseArguments(int argc, char** argv) {
  if (argc < 2) return false;
  const auto named =
      std::find_if(std::begin(kMeasuredNames), std::end(kMeasuredNames),
                   [&](const MeasuredName& m) { return std::strcmp(m.name, argv[1]) == 0; });
  if (named == std::end(kMeasuredNames)) return false;
  run.measured = named->measured;
  const long frames = argc > 2 ? std::strtol(argv[2], nullptr, 10) : kDefaultFrames;
  if (frames <= 0 || frames + kWarmUpFrames >= kMostFrames) return false;
  const bool fromFirstFrame = run.measured == Measured::kPlay || run.measured == Measured::kPress;
  // The press check runs until just after the press, whatever frames says.
  const long windowFrames = run.measured == Measured::kPress ? kMostFrames - 2 : frames;
  run.window = SteadyWindow(fromFirstFrame ? 1 : kWarmUpFrames, windowFrames);
  return true;
}

}  // namespace

// Every frame the game shows passes through here.
extern "C" int __wrap__Z10ScreenFlipv() {
  ReadBackForThePressCheck();
  TimePresent();
  const int result = __real__Z10ScreenFlipv();
  FrameShown();
  return result;
}

int main(int argc, char** argv) {
  if (!ParseArguments(argc, argv)) {
    std::fprintf(stderr, "usage: %s <title|ready|charge|flight|landed|play|press> [frames]\n",
                 argv[0]);
    return 2;
  }
  gameState = GameState{};
  const int started = WinMain(nullptr, nullptr, nullptr, 0);
  Report("frames_shown", static_cast<std::int64_t>(run.frameIndex));
  if (run.measured == Measured::kPress) {
    ReportPresses();
  } else {
    Report("window_frames", static_cast<std::int64_t>(run.window.frames()));
    Report("cpu_ns_per_frame", run.window.CpuNanos() / run.window.frames());
    Report("allocations_per_frame",
           static_cast<double>(AllocationsCounted()) / static_cast<double>(run.window.frames()));
    ReportPacing(std::span<const std::int64_t>(run.presentNanos.data(),
                                               static_cast<std::size_t>(run.presentsTimed)));
  }
  Report("peak_rss_kib", static_cast<std::int64_t>(PeakResidentKiB()));
  const bool complete = run.measured == Measured::kPress || run.window.Ended();
  if (started != 0 || run.broken || !complete) {
    std::fprintf(stderr, "bench: the run did not reach its window of steady frames\n");
    return 1;
  }
  return 0;
}
