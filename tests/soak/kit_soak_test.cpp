// The whole program on the real SDL kit, with SDL's dummy video and disk audio
// drivers and an unpaced frame clock: a hundred thousand frames (about half an
// hour of play) of scripted jumps, during which resident memory and the text
// cache must stay flat once every kind of jump has been made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>
#include <string>

#include "app/win_main.h"
#include "game/game.h"
#include "tests/sdl_probe/sdl_kit_probe.h"
#include "tests/soak/soak_frame_clock.h"

namespace {

namespace fs = std::filesystem;

constexpr long kFramesToPlay = 100'000;
// One jump every 1000 frames: press, hold, release, and well after the
// landing, a tap of the right button to come back. The first press leaves
// the title screen.
constexpr long kJumpFrames = 1000;
constexpr std::array<long, 5> kHolds = {5, 30, 90, 300, 600};  // too short, then ever farther
constexpr long kRightButtonAt = 950;
constexpr long kRightTapFrames = 2;
constexpr long kWarmUpFrames = 10 * kJumpFrames;  // every hold twice
constexpr long kSampleEvery = 1000;
// Heap arenas and SDL's pools settle in steps; more than this is growth.
constexpr long kMostRssGrowthKiB = 1024;

long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long totalPages = 0;
  long residentPages = 0;
  statm >> totalPages >> residentPages;
  return residentPages * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Sample {
  long frame = 0;
  long residentKiB = 0;
  ProbeTextCacheSize textCache;
};

struct SoakRecord {
  long frame = 0;  // frames shown so far
  long landings = 0;
  bool wasLanded = false;
  Sample atStart;  // after the first frame
  Sample afterWarmUp;
  Sample largest;  // the largest resident memory seen after warm-up
  Sample last;
};
SoakRecord record;

Sample TakeSample() {
  return Sample{record.frame, ResidentKiB(), ProbeTextCache()};
}

void PlayScript(long frame) {
  const long at = frame % kJumpFrames;
  const long hold = kHolds[static_cast<std::size_t>(frame / kJumpFrames) % kHolds.size()];
  if (at == 0) ProbePush(ProbeEvent::kLeftDown);
  if (at == hold) ProbePush(ProbeEvent::kLeftUp);
  if (at == kRightButtonAt) ProbePush(ProbeEvent::kRightDown);
  if (at == kRightButtonAt + kRightTapFrames) ProbePush(ProbeEvent::kRightUp);
}

void CountLanding() {
  const bool landed = gameState.scene == SceneFlight && gameState.distance == gameState.charge;
  if (landed && !record.wasLanded) ++record.landings;
  record.wasLanded = landed;
}

// Runs in every ScreenFlip: the events pushed here are the ones the frame's
// ProcessMessage then reads.
void OnFrameShown() {
  CountLanding();
  if (record.frame == 0) record.atStart = TakeSample();
  if (record.frame == kWarmUpFrames) record.afterWarmUp = record.largest = TakeSample();
  if (record.frame > kWarmUpFrames && record.frame % kSampleEvery == 0) {
    const Sample now = TakeSample();
    if (now.residentKiB > record.largest.residentKiB) record.largest = now;
  }
  ++record.frame;
  if (record.frame == kFramesToPlay) {
    record.last = TakeSample();
    ProbePush(ProbeEvent::kQuit);
    return;
  }
  PlayScript(record.frame - 1);
}

long FlyingJumps() {
  long flying = 0;
  for (long jump = 1; jump < kFramesToPlay / kJumpFrames; ++jump) {
    if (kHolds[static_cast<std::size_t>(jump) % kHolds.size()] >= 29) ++flying;
  }
  return flying;
}

std::ostream& operator<<(std::ostream& out, const Sample& sample) {
  return out << "frame " << sample.frame << ": resident " << sample.residentKiB
             << " KiB, text cache " << sample.textCache.entries << " entries, "
             << sample.textCache.pixels << " pixels";
}

// A working folder of its own holding the voices, and the headless drivers.
class KitSoak : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(testing::TempDir()) / ("quimbleroo-kit-soak-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::create_directory_symlink(fs::path(QUIMBLEROO_SOURCE_DIR) / "voice", folder_ / "voice");
    previous_ = fs::current_path();
    fs::current_path(folder_);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (folder_ / "played.pcm").c_str(), 1);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }

 private:
  fs::path folder_;
  fs::path previous_;
};

TEST_F(KitSoak, AHundredThousandFramesOfJumpsKeepMemoryAndTheTextCacheFlat) {
  SetFrameTickHandler(OnFrameShown);
  gameState = GameState{};
  ASSERT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
  SetFrameTickHandler(nullptr);

  std::cout << "at the start, " << record.atStart << "\nafter warm-up, " << record.afterWarmUp
            << "\nlargest, " << record.largest << "\nat the end, " << record.last << "\n"
            << record.landings << " landings in " << record.frame << " frames\n";
  EXPECT_EQ(record.frame, kFramesToPlay);
  EXPECT_EQ(record.landings, FlyingJumps());
  EXPECT_EQ(record.last.textCache.entries, record.afterWarmUp.textCache.entries);
  EXPECT_LE(record.last.textCache.pixels, record.afterWarmUp.textCache.pixels * 11 / 10);
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps freed blocks in quarantine, which fills for a long
  // while: resident memory says nothing here. Leaks are LeakSanitizer's part.
#else
  EXPECT_LE(record.largest.residentKiB - record.afterWarmUp.residentKiB, kMostRssGrowthKiB);
#endif
}

}  // namespace
