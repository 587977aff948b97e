// Sound through SDL's disk audio driver, which writes what is mixed to a file
// as it plays, in real time: each test that listens waits, reading the file,
// until what it listens for has been mixed. The mixing thread keeps no time
// with the test's: on a busy machine it falls behind by tenths of a second.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/mp3_header.h"
#include "tests/kit/kit_test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int16_t kLevel = 4000;
constexpr int kClipMilliseconds = 150;

// Sample frames in `milliseconds` at `frequency`.
int FramesIn(int milliseconds, int frequency) {
  return frequency * milliseconds / 1000;
}

class Sound : public StartedKit {
 protected:
  void SetUp() override {
    StartedKit::SetUp();
    format_ = ProbeAudio();
  }

  // A clip of one constant level, in the device's own format so that no
  // conversion blurs the level.
  fs::path Clip(const fs::path& path, int milliseconds = kClipMilliseconds,
                std::int16_t level = kLevel) const {
    fs::create_directories(path.parent_path());
    WriteConstantWav(path, Frequency(), Channels(), Frequency() * milliseconds / 1000, level);
    return path;
  }

  // What has been mixed so far, each sample as a whole number of clip levels
  // (so 3 means three plays sounding at once).
  std::vector<int> LevelsSoFar() const {
    std::vector<int> levels;
    for (std::int16_t sample : ReadFirstChannel(audioFile_, Channels())) {
      levels.push_back(static_cast<int>(std::lround(static_cast<double>(sample) / kLevel)));
    }
    return levels;
  }

  // Waits until what has been mixed so far passes `played`; false if it has
  // not within ten seconds.
  template <typename Condition>
  bool WaitUntilMixed(Condition played) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!played(LevelsSoFar())) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Everything played has ended: sound at or after sample frame `from`,
  // then 20 ms of silence (longer than a tone's crossing of zero).
  bool EndedAfterSounding(const std::vector<int>& levels, std::size_t from) const {
    const auto lastSound =
        std::find_if(levels.rbegin(), levels.rend(), [](int level) { return level != 0; });
    const auto silence = lastSound - levels.rbegin();
    return lastSound != levels.rend() &&
           levels.rend() - lastSound > static_cast<std::ptrdiff_t>(from) &&
           silence >= FramesIn(20, Frequency());
  }

  // What has been played, once all of it has ended, and with sound at or
  // after `from` (frames mixed before the last play began). Ends the kit.
  std::vector<int> PlayedLevels(std::size_t from = 0) {
    EXPECT_TRUE(format_.signed16);
    EXPECT_TRUE(WaitUntilMixed([this, from](const std::vector<int>& levels) {
      return EndedAfterSounding(levels, from);
    })) << "the sound played did not end within ten seconds";
    EndKit();
    return LevelsSoFar();
  }

  int Frequency() const { return format_.frequency > 0 ? format_.frequency : 44100; }
  int Channels() const { return format_.channels > 0 ? format_.channels : 2; }

  ProbeAudioFormat format_;
};

TEST_F(Sound, PlaysOfOneSoundMixUpToItsBuffersAndTheNextRestartsTheOldest) {
  const int handle = LoadSoundMem(Clip(folder_ / "level.wav").c_str(), 3, -1);
  ASSERT_GE(handle, 0);
  for (int play = 0; play < 3; ++play) ASSERT_EQ(PlaySoundMem(handle, kPlayBackground, 1), 0);
  // A third of the clip mixed, so that the restart below is heard apart.
  const int third = FramesIn(kClipMilliseconds / 3, Frequency());
  ASSERT_TRUE(WaitUntilMixed([third](const std::vector<int>& levels) {
    return std::count(levels.begin(), levels.end(), 3) >= third;
  })) << "three plays did not sound together";
  const std::size_t mixedBeforeRestart = LevelsSoFar().size();
  ASSERT_EQ(PlaySoundMem(handle, kPlayBackground, 1), 0);  // the first buffer again

  const std::vector<int> levels = PlayedLevels(mixedBeforeRestart);
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), 3) << "three plays sum; no fourth";
  // The restarted first buffer plays on alone once the other two have ended.
  const auto lastOfThree = std::find(levels.rbegin(), levels.rend(), 3);
  ASSERT_NE(lastOfThree, levels.rend());
  const auto framesAlone = std::count(levels.rbegin(), lastOfThree, 1);
  EXPECT_GT(framesAlone, FramesIn(20, Frequency())) << "the fourth play did not restart the first";
}

TEST_F(Sound, SoundsPlayOnChannelsOfTheirOwn) {
  const int first = LoadSoundMem(Clip(folder_ / "first.wav").c_str(), 1, -1);
  const int second = LoadSoundMem(Clip(folder_ / "second.wav").c_str(), 1, -1);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  EXPECT_NE(first, second);
  PlaySoundMem(first, kPlayBackground, 1);
  PlaySoundMem(second, kPlayBackground, 1);
  const std::vector<int> levels = PlayedLevels();
  EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), 2);
}

// M mutes: a voice playing falls silent (it plays on unheard), and so does
// the next one, until M is pressed again.
TEST_F(Sound, MMutesAVoicePlayingAndTheNextUntilPressedAgain) {
  const int handle = LoadSoundMem(Clip(folder_ / "long.wav", 1500).c_str(), 3, -1);
  ASSERT_GE(handle, 0);
  const auto pressM = [] {
    ProbePush(ProbeEvent::kMDown);
    ProbePush(ProbeEvent::kMUp);
    ProcessMessage();
  };
  const auto mixedPast = [this](std::size_t frames) {
    return WaitUntilMixed(
        [frames](const std::vector<int>& levels) { return levels.size() >= frames; });
  };
  const auto tenth = static_cast<std::size_t>(FramesIn(100, Frequency()));
  ASSERT_EQ(PlaySoundMem(handle, kPlayBackground, 1), 0);
  ASSERT_TRUE(WaitUntilMixed([tenth](const std::vector<int>& levels) {
    return static_cast<std::size_t>(std::count(levels.begin(), levels.end(), 1)) >= tenth;
  })) << "the voice was not heard";
  pressM();
  const std::size_t mutedAt = LevelsSoFar().size();
  ASSERT_TRUE(mixedPast(mutedAt + 3 * tenth));
  ASSERT_EQ(PlaySoundMem(handle, kPlayBackground, 1), 0);
  ASSERT_TRUE(mixedPast(LevelsSoFar().size() + 3 * tenth));
  std::vector<int> levels = LevelsSoFar();
  // What was mixed as M came may still sound: a mixing block, far less than 50 ms.
  const std::size_t silentFrom = mutedAt + static_cast<std::size_t>(FramesIn(50, Frequency()));
  EXPECT_EQ(std::count(levels.begin() + static_cast<std::ptrdiff_t>(silentFrom), levels.end(), 0),
            static_cast<std::ptrdiff_t>(levels.size() - silentFrom))
      << "sound after M, before the first voice's end and through the next";

  pressM();
  const std::size_t unmutedAt = LevelsSoFar().size();
  ASSERT_EQ(PlaySoundMem(handle, kPlayBackground, 1), 0);
  EXPECT_TRUE(WaitUntilMixed([unmutedAt, tenth](const std::vector<int>& mixed) {
    return mixed.size() > unmutedAt &&
           static_cast<std::size_t>(
               std::count_if(mixed.begin() + static_cast<std::ptrdiff_t>(unmutedAt), mixed.end(),
                             [](int level) { return level > 0; })) >= tenth;
  })) << "nothing heard after M was pressed again";
}

// The game names its voices Windows-style, relative to where it runs.
class SoundPaths : public Sound, public ::testing::WithParamInterface<const char*> {};

TEST_P(SoundPaths, AcceptEitherSeparator) {
  Clip(folder_ / "voice" / "level.wav");
  const fs::path before = fs::current_path();
  fs::current_path(folder_);
  const int handle = LoadSoundMem(GetParam(), 1, -1);
  fs::current_path(before);
  EXPECT_GE(handle, 0);
}

INSTANTIATE_TEST_SUITE_P(Separators, SoundPaths,
                         ::testing::Values("./voice/level.wav", ".\\voice\\level.wav",
                                           "voice\\level.wav"));

// Where a voice is found: the game's installed data folder first, and the
// working directory's voice/ when the installed folder holds none.
enum class Held { kNone, kEmptyFile, kClip };
struct VoiceFolders {
  const char* name;
  Held inWorkingFolder;
  Held inInstalledFolder;
  int playedLevel;  // 1: the working folder's clip, 2: the installed one, 0: none loads
};

class VoiceLookup : public Sound, public ::testing::WithParamInterface<VoiceFolders> {
 protected:
  // voice/level.wav under `folder` as `held` says: the clip at `level` times
  // the clip level, so that a play tells which copy was loaded.
  void Place(const fs::path& folder, Held held, int level) const {
    const fs::path path = folder / "voice" / "level.wav";
    fs::create_directories(path.parent_path());
    if (held == Held::kEmptyFile) std::ofstream{path};
    if (held == Held::kClip)
      Clip(path, kClipMilliseconds, static_cast<std::int16_t>(kLevel * level));
  }
};

TEST_P(VoiceLookup, TheInstalledFolderComesFirstAndTheWorkingFolderServesWhenItHasNone) {
  const fs::path working = folder_ / "working";
  const fs::path installed = folder_ / "installed";
  Place(working, GetParam().inWorkingFolder, 1);
  Place(installed, GetParam().inInstalledFolder, 2);
  ProbeUseInstalledDataFolder(installed.string());
  const fs::path before = fs::current_path();
  fs::current_path(working);
  const int handle = LoadSoundMem(".\\voice\\level.wav", 1, -1);
  fs::current_path(before);
  if (GetParam().playedLevel == 0) {
    EXPECT_EQ(handle, -1);
    return;
  }
  ASSERT_GE(handle, 0);
  ASSERT_EQ(PlaySoundMem(handle, kPlayBackground, 1), 0);
  const std::vector<int> levels = PlayedLevels();
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), GetParam().playedLevel);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, VoiceLookup,
    ::testing::Values(VoiceFolders{"OnlyWorking", Held::kClip, Held::kNone, 1},
                      VoiceFolders{"OnlyInstalled", Held::kNone, Held::kClip, 2},
                      VoiceFolders{"BothTheInstalledOne", Held::kClip, Held::kClip, 2},
                      VoiceFolders{"WorkingHasAnEmptyFile", Held::kEmptyFile, Held::kClip, 2},
                      VoiceFolders{"Neither", Held::kNone, Held::kNone, 0},
                      VoiceFolders{"InstalledHasAnEmptyFile", Held::kClip, Held::kEmptyFile, 1},
                      VoiceFolders{"BothHaveEmptyFiles", Held::kEmptyFile, Held::kEmptyFile, 0}),
    CaseName());

TEST_F(Sound, AnAbsolutePathIsNotLookedForInTheInstalledFolder) {
  const fs::path installed = folder_ / "installed";
  Clip(installed / folder_.relative_path() / "level.wav");
  ProbeUseInstalledDataFolder(installed.string());
  EXPECT_EQ(LoadSoundMem((folder_ / "level.wav").c_str(), 1, -1), -1);
}

struct BadFile {
  const char* name;
  void (*make)(const fs::path&);
  // No file of sound size is there: -1 at once. Else the handle comes before
  // the decode finds the file bad, and plays as -1 does.
  bool givesHandle;
};

class UnloadableSound : public Sound, public ::testing::WithParamInterface<BadFile> {};

TEST_P(UnloadableSound, PlaysAsNothingAndTheKitLoadsOn) {
  const fs::path path = folder_ / "voice.mp3";
  GetParam().make(path);
  const int handle = LoadSoundMem(path.c_str(), 3, -1);
  if (GetParam().givesHandle) {
    EXPECT_GE(handle, 0);
  } else {
    EXPECT_EQ(handle, -1);
  }
  EXPECT_EQ(PlaySoundMem(handle, kPlayBackground, 1), -1);
  EXPECT_TRUE(ProbeSoundSamples(handle).empty());
  const int good = LoadSoundMem(Clip(folder_ / "good.wav").c_str(), 1, -1);
  ASSERT_GE(good, 0) << "the kit still loads";
  ASSERT_EQ(PlaySoundMem(good, kPlayBackground, 1), 0);
  const std::vector<int> levels = PlayedLevels();
  EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), 1) << "the good clip alone sounds";
}

void WriteText(const fs::path& path, const char* text) {
  std::ofstream(path) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnloadableSound,
    ::testing::Values(
        BadFile{"Missing", [](const fs::path&) {}, false},
        BadFile{"Empty", [](const fs::path& path) { WriteText(path, ""); }, false},
        BadFile{"Corrupt", [](const fs::path& path) { WriteText(path, "RIFF\x10junkWAVEjunk"); },
                true},
        BadFile{"Text", [](const fs::path& path) { WriteText(path, "heya!\n"); }, true},
        BadFile{"Directory", [](const fs::path& path) { fs::create_directory(path); }, false},
        // 8 GiB, sparse: read whole, it would stall the load for minutes or run out of memory.
        BadFile{"Huge",
                [](const fs::path& path) {
                  WriteText(path, "");
                  fs::resize_file(path, std::uintmax_t{8} << 30);
                },
                false}),
    CaseName());

TEST_F(Sound, PlayingAHandleNeverLoadedDoesNothing) {
  const int loaded = LoadSoundMem(Clip(folder_ / "level.wav").c_str(), 2, -1);
  ASSERT_GE(loaded, 0);
  for (int handle : {-1, loaded + 1, 1000}) {
    EXPECT_EQ(PlaySoundMem(handle, kPlayBackground, 1), -1) << handle;
  }
}

TEST_F(Sound, TheGamesVoicesDecode) {
  for (const char* voice : {"voice/heya.mp3", "voice/hoouuuuuuuu.mp3"}) {
    const fs::path path = fs::path(QUIMBLEROO_SOURCE_DIR) / voice;
    const int handle = LoadSoundMem(path.c_str(), 3, -1);
    EXPECT_GE(handle, 0) << path;
    EXPECT_FALSE(ProbeSoundSamples(handle).empty()) << path;
  }
}

// The decode runs after the load returns: a play at once waits for it, and
// nothing of the sound is lost.
TEST_F(Sound, AClipPlayedTheMomentItIsLoadedSoundsWhole) {
  constexpr int kMilliseconds = 1500;  // long enough that its decode takes a while
  const int handle = LoadSoundMem(Clip(folder_ / "long.wav", kMilliseconds).c_str(), 1, -1);
  ASSERT_GE(handle, 0);
  ASSERT_EQ(PlaySoundMem(handle, kPlayBackground, 1), 0);
  const std::vector<int> levels = PlayedLevels();
  EXPECT_EQ(std::count(levels.begin(), levels.end(), 1), FramesIn(kMilliseconds, Frequency()));
  EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), 1);
}

// Ending the kit while its decodes run waits for them and frees what they made
// (the sanitizer builds see a leak or a race), and the kit starts again.
TEST_F(Sound, EndsCleanlyWhileItsSoundsDecode) {
  for (const char* voice : {"voice/heya.mp3", "voice/hoouuuuuuuu.mp3"}) {
    ASSERT_GE(LoadSoundMem((fs::path(QUIMBLEROO_SOURCE_DIR) / voice).c_str(), 3, -1), 0);
  }
  RestartKit();
  ASSERT_TRUE(started_);
  const int handle = LoadSoundMem(Clip(folder_ / "after.wav").c_str(), 1, -1);
  ASSERT_EQ(handle, 0) << "a fresh start hands out handles from 0";
  ASSERT_EQ(PlaySoundMem(handle, kPlayBackground, 1), 0);
  const std::vector<int> levels = PlayedLevels();
  EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), 1);
}

// Each of the game's voices as the kit decodes and plays it: heard from its
// first sample to its last, without the MP3 encoder's gap around it that the
// file's LAME header gives (SDL_mixer's mpg123 skips it itself). What was
// mixed is compared with the file by tests/voice/voice_in_recording.py.
class GameVoice : public Sound, public ::testing::WithParamInterface<const char*> {
 protected:
  // Waits until `frames` have been mixed after the first sound.
  bool WaitUntilMixedAfterTheFirstSound(std::size_t frames) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      const std::vector<std::int16_t> mixed = ReadFirstChannel(audioFile_, Channels());
      const auto first = std::find_if(mixed.begin(), mixed.end(), [](auto v) { return v != 0; });
      if (first != mixed.end() && static_cast<std::size_t>(mixed.end() - first) >= frames) {
        return true;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
};

TEST_P(GameVoice, SoundsFromItsFirstSampleToItsLast) {
  const fs::path voice = fs::path(QUIMBLEROO_SOURCE_DIR) / "voice" / GetParam();
  std::ifstream in(voice, std::ios::binary);
  const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  const std::optional<Mp3EncoderGap> gap = ReadMp3EncoderGap(file);
  ASSERT_TRUE(gap.has_value()) << voice << " has no LAME header";
  // The recording is compared as 44.1 kHz stereo, the voices' rate.
  ASSERT_EQ(Frequency(), 44100);
  ASSERT_EQ(Channels(), 2);
  const int handle = LoadSoundMem(voice.c_str(), 1, -1);
  ASSERT_GE(handle, 0);
  ASSERT_EQ(PlaySoundMem(handle, kPlayBackground, 1), 0);
  const std::size_t sound = gap->soundFrames * static_cast<std::size_t>(gap->samplesPerFrame) -
                            static_cast<std::size_t>(gap->delay + gap->padding);
  // The sound, and a tenth of a second of the silence after it.
  const auto tenth = static_cast<std::size_t>(FramesIn(100, Frequency()));
  ASSERT_TRUE(WaitUntilMixedAfterTheFirstSound(sound + tenth))
      << "the voice was not mixed within 20 seconds";
  EndKit();
  const std::string check = "python3 " QUIMBLEROO_SOURCE_DIR
                            "/tests/voice/voice_in_recording.py '" +
                            audioFile_.string() + "' '" + voice.string() + "'";
  EXPECT_EQ(std::system(check.c_str()), 0) << check;
}

INSTANTIATE_TEST_SUITE_P(
    Voices, GameVoice, ::testing::Values("heya.mp3", "hoouuuuuuuu.mp3"),
    [](const ::testing::TestParamInfo<const char*>& voice) {
      return std::string(voice.param).substr(0, std::string(voice.param).find('.'));
    });

TEST_F(Sound, AnMp3ClipPlaysAsSound) {
  const int handle = LoadSoundMem(QUIMBLEROO_TEST_TONE_MP3, 1, -1);
  ASSERT_GE(handle, 0) << QUIMBLEROO_TEST_TONE_MP3;
  PlaySoundMem(handle, kPlayBackground, 1);
  const std::vector<int> levels = PlayedLevels();
  // The tone peaks at half of full scale, about four clip levels.
  EXPECT_GE(*std::max_element(levels.begin(), levels.end()), 3);
}

// SDL asks PulseAudio to hold one mixing block ahead of the speaker, which
// breaks up on a busy machine; the kit asks for more through libpulse's
// PULSE_LATENCY_MSEC, and leaves a player's own choice alone.
struct ServerBuffer {
  const char* name;
  const char* playersChoice;  // nullptr: none
  const char* asked;
};

class SoundServerBuffer : public StartedKit, public ::testing::WithParamInterface<ServerBuffer> {
 protected:
  void SetUp() override {
    if (GetParam().playersChoice != nullptr) {
      setenv("PULSE_LATENCY_MSEC", GetParam().playersChoice, 1);
    } else {
      unsetenv("PULSE_LATENCY_MSEC");
    }
    StartedKit::SetUp();
  }
  void TearDown() override {
    StartedKit::TearDown();
    unsetenv("PULSE_LATENCY_MSEC");
  }
};

TEST_P(SoundServerBuffer, IsAskedForUnlessThePlayerHasChosen) {
  const char* asked = std::getenv("PULSE_LATENCY_MSEC");
  ASSERT_NE(asked, nullptr);
  EXPECT_STREQ(asked, GetParam().asked);
}

INSTANTIATE_TEST_SUITE_P(Choices, SoundServerBuffer,
                         ::testing::Values(ServerBuffer{"NoneOfThePlayers", nullptr, "18"},
                                           ServerBuffer{"ThePlayersOwn", "80", "80"}),
                         CaseName());

class WithoutAudio : public Sound {
 protected:
  WithoutAudio() { audioDriver_ = "nonexistent"; }
};

TEST_F(WithoutAudio, TheKitStartsSilentlyAndStillDraws) {
  EXPECT_EQ(LoadSoundMem(Clip(folder_ / "level.wav").c_str(), 3, -1), -1);
  EXPECT_EQ(PlaySoundMem(0, kPlayBackground, 1), -1);
  ClearDrawScreen(nullptr);
  EXPECT_EQ(DrawString(0, 0, "Click Start", GetColor(255, 255, 255), 0), 0);
  EXPECT_FALSE(BoxOfPixelsOtherThan(ProbeReadScreen(), Background()).Empty());
  EXPECT_EQ(ScreenFlip(), 0);
}

}  // namespace
