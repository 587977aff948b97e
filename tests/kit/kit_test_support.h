// Shared pieces of the SDL kit's tests: a started kit on SDL's dummy video and
// disk audio, and small readers of what it drew and played.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "tests/sdl_probe/sdl_kit_probe.h"

// The game's window on a 1366-pixel-wide screen.
constexpr int kTestWidth = 1346;
constexpr int kTestHeight = 100;

// A folder of its own for each test, removed afterwards: tests run in parallel.
std::filesystem::path FreshTestFolder();

// Points SDL at its dummy video driver (or the one QUIMBLEROO_KIT_TEST_VIDEO
// names) and at the given audio driver; SDL's disk driver writes into
// `folder`. Returns the file the audio goes to.
std::filesystem::path UseHeadlessDrivers(const std::filesystem::path& folder,
                                         const char* audioDriver = "disk");

// A kit started at the game's size with a known background colour.
class StartedKit : public ::testing::Test {
 protected:
  static constexpr int kBackgroundRed = 12;
  static constexpr int kBackgroundGreen = 34;
  static constexpr int kBackgroundBlue = 56;

  void SetUp() override;
  void TearDown() override;
  // Ends the kit early (so that the disk audio file is complete).
  void EndKit();
  // Ends the kit and starts it again as SetUp did.
  void RestartKit();

  KitColor Background() const {
    return GetColor(kBackgroundRed, kBackgroundGreen, kBackgroundBlue);
  }

  const char* audioDriver_ = "disk";  // a fixture may name another before SetUp
  std::filesystem::path folder_;
  std::filesystem::path audioFile_;
  bool started_ = false;
};

// Names parameterised cases by their `name` field.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& testCase) const {
    return testCase.param.name;
  }
};

// --- The screen ---

struct PixelBox {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; empty when right < left
  bool Empty() const { return right < left; }
  bool operator==(const PixelBox&) const = default;
};

// Box around every pixel that differs from `background`, within the given columns.
PixelBox BoxOfPixelsOtherThan(const ProbeScreen& screen, std::uint32_t background, int fromX = 0,
                              int toX = -1);

// --- Text ---

// The texts the game draws (game/game_texts.h), read-outs formatted.
extern const std::vector<std::string> kGameTexts;

struct Utf8Character {
  char32_t codepoint;
  int byteOffset;
  int byteLength;
};
std::vector<Utf8Character> DecodeUtf8(const std::string& text);

// --- Sound ---

// A 16-bit PCM WAV file holding `frames` frames of the constant sample `level`
// on every channel: a level that plays in several voices at once adds up.
void WriteConstantWav(const std::filesystem::path& path, int frequency, int channels, int frames,
                      std::int16_t level);

// The first channel of 16-bit interleaved samples in a raw PCM file.
std::vector<std::int16_t> ReadFirstChannel(const std::filesystem::path& path, int channels);

// --- A separate process, for starts that must see a clean SDL ---

struct ChildOutcome {
  int exitCode = -1;
  std::string standardError;
};
// Runs `body` in a forked child, whose exit code is what body returns.
ChildOutcome RunInChild(const std::function<int()>& body);

int CountLines(const std::string& text);

// A start refused in a child whose exit code is 0 for DxLib_Init's -1: it said
// why in exactly one line of its own, which names `cause`.
void ExpectOneLineRefusal(const ChildOutcome& outcome, const std::string& cause);
