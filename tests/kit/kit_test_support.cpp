/*
 * Gives the kit's tests their surroundings and the means to check results. A StartedKit fixture
 * makes a folder, points SDL at its drivers through environment variables, then starts the kit;
 * teardown ends the kit before deleting the folder. The readers turn a screen into a bounding box,
 * UTF-8 into code points and raw PCM into samples. Starts that should be refused run in a forked
 * child, whose exit code and standard error are collected and then checked.
 */
#include "tests/kit/kit_test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <ios>

#include "game/game_texts.h"

namespace fs = std::filesystem;

fs::path FreshTestFolder() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  // Parameterised tests have slashes in their names, which would nest folders:
  // "Sizes/KitStartWithBadSize.Refuses/0" becomes "Sizes_KitStartWithBadSize.Refuses_0".
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  const fs::path folder =
      fs::path(::testing::TempDir()) / ("quimbleroo-kit-" + std::to_string(getpid()) + "-" + name);
  // Process ids get reused, so a folder left by an earlier run may bear this name.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

fs::path UseHeadlessDrivers(const fs::path& folder, const char* audioDriver) {
  const fs::path audioFile = folder / "played.pcm";
  // A run of these tests on another driver (see on_opengl.sh) names it here.
  const char* video = std::getenv("QUIMBLEROO_KIT_TEST_VIDEO");
  setenv("SDL_VIDEODRIVER", video != nullptr ? video : "dummy", 1);
  setenv("SDL_AUDIODRIVER", audioDriver, 1);
  setenv("SDL_DISKAUDIOFILE", audioFile.c_str(), 1);
  return audioFile;
}

void StartedKit::SetUp() {
  folder_ = FreshTestFolder();
  audioFile_ = UseHeadlessDrivers(folder_, audioDriver_);
  RestartKit();
}

void StartedKit::RestartKit() {
  // Does nothing on the call from SetUp, where started_ is still false.
  EndKit();
  SetGraphMode(kTestWidth, kTestHeight, 32, 60);
  ChangeWindowMode(1);
  SetMainWindowText("Quimbleroo");
  SetBackgroundColor(kBackgroundRed, kBackgroundGreen, kBackgroundBlue);
  // A failed assertion returns from here, so started_ stays false and TearDown won't end a kit
  // that never started.
  ASSERT_EQ(DxLib_Init(), 0);
  started_ = true;
}

void StartedKit::EndKit() {
  if (started_) DxLib_End();
  started_ = false;
}

void StartedKit::TearDown() {
  EndKit();
  fs::remove_all(folder_);
}

PixelBox BoxOfPixelsOtherThan(const ProbeScreen& screen, std::uint32_t background, int fromX,
                              int toX) {
  if (toX < 0) toX = screen.width;
  // Starts inside out, so the first differing pixel sets all four edges.
  PixelBox box{screen.width, screen.height, -1, -1};
  for (int y = 0; y < screen.height; ++y) {
    for (int x = fromX; x < toX; ++x) {
      if (screen.At(x, y) == background) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  }
  // Every empty result becomes the default box, so that empty boxes compare equal: a blank 200 by
  // 50 screen would otherwise give {200, 50, -1, -1}.
  return box.Empty() ? PixelBox{} : box;
}

const std::vector<std::string> kGameTexts = {
    kTitleText,    kClickStartText, kReadyFigure,         kChargeFigure, kFlyingFigure,
    kLandedFigure, "0cm",           kReadoutPastTheRuler, "1234cm",
};

std::vector<Utf8Character> DecodeUtf8(const std::string& text) {
  std::vector<Utf8Character> characters;
  for (std::size_t at = 0; at < text.size();) {
    const auto byteAt = [&](std::size_t i) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i]));
    };
    const std::uint32_t lead = byteAt(at);
    // The lead byte alone decides the length, so the text must be well-formed UTF-8.
    const std::size_t length = lead < 0x80u ? 1 : lead < 0xE0u ? 2 : lead < 0xF0u ? 3 : 4;
    // The mask strips the length bits, and each later byte adds six more. For E2 97 8B the length
    // is 3: E2 & 0F gives 2, then 97 makes it 0x97 and 8B makes it 0x25CB.
    std::uint32_t codepoint = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) codepoint = codepoint << 6 | (byteAt(at + i) & 0x3Fu);
    characters.push_back({codepoint, static_cast<int>(at), static_cast<int>(length)});
    at += length;
  }
  return characters;
}

namespace {

template <typename T>
void WriteLittleEndian(std::ofstream& out, T value) {
  // Shifting puts the low byte first whatever the host's byte order; T may be at most four bytes
  // wide.
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    out.put(static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF));
  }
}

}  // namespace

void WriteConstantWav(const fs::path& path, int frequency, int channels, int frames,
                      std::int16_t level) {
  const auto bytesPerFrame = static_cast<std::uint32_t>(channels * 2);
  const auto dataBytes = static_cast<std::uint32_t>(frames) * bytesPerFrame;
  std::ofstream out(path, std::ios::binary);
  out.write("RIFF", 4);
  // The 36 bytes are "WAVE" (4), the format block with its header (24) and the data header (8).
  // For 100 stereo frames, dataBytes is 400 and this size 436.
  WriteLittleEndian<std::uint32_t>(out, 36 + dataBytes);
  out.write("WAVEfmt ", 8);
  WriteLittleEndian<std::uint32_t>(out, 16);  // size of the format block
  WriteLittleEndian<std::uint16_t>(out, 1);   // integer PCM
  WriteLittleEndian<std::uint16_t>(out, static_cast<std::uint16_t>(channels));
  WriteLittleEndian<std::uint32_t>(out, static_cast<std::uint32_t>(frequency));
  WriteLittleEndian<std::uint32_t>(out, static_cast<std::uint32_t>(frequency) * bytesPerFrame);
  WriteLittleEndian<std::uint16_t>(out, static_cast<std::uint16_t>(bytesPerFrame));
  WriteLittleEndian<std::uint16_t>(out, 16);  // bits per sample
  out.write("data", 4);
  WriteLittleEndian<std::uint32_t>(out, dataBytes);
  for (int sample = 0; sample < frames * channels; ++sample) {
    WriteLittleEndian<std::uint16_t>(out, static_cast<std::uint16_t>(level));
  }
}

std::vector<std::int16_t> ReadFirstChannel(const fs::path& path, int channels) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::int16_t> samples;
  std::vector<char> frame(static_cast<std::size_t>(channels) * 2);
  // An incomplete last frame ends the loop and is dropped; a file that can't be opened gives no
  // samples.
  while (in.read(frame.data(), static_cast<std::streamsize>(frame.size()))) {
    const auto low = static_cast<std::uint8_t>(frame[0]);
    const auto high = static_cast<std::uint8_t>(frame[1]);
    // Bytes FE FF combine to 0xFFFE, which the cast turns into -2.
    samples.push_back(static_cast<std::int16_t>(high << 8 | low));
  }
  return samples;
}

ChildOutcome RunInChild(const std::function<int()>& body) {
  std::array<int, 2> pipeEnds{};
  if (pipe(pipeEnds.data()) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    dup2(pipeEnds[1], STDERR_FILENO);
    _exit(body());  // no exit handlers: the child leaves the parent's state alone
  }
  // While the parent holds a write end open, read never reports the end and the loop below would
  // hang.
  close(pipeEnds[1]);
  ChildOutcome outcome;
  std::array<char, 256> buffer{};
  ssize_t got = 0;
  // Drained before waitpid, since a child that fills the pipe would block and never exit.
  while ((got = read(pipeEnds[0], buffer.data(), buffer.size())) > 0) {
    outcome.standardError.append(buffer.data(), static_cast<std::size_t>(got));
  }
  close(pipeEnds[0]);
  int status = 0;
  // A child killed by a signal keeps exitCode at -1, so a crash can't pass for a returned 0.
  if (waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    outcome.exitCode = WEXITSTATUS(status);
  }
  return outcome;
}

int CountLines(const std::string& text) {
  // A last line without a newline isn't counted.
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

void ExpectOneLineRefusal(const ChildOutcome& outcome, const std::string& cause) {
  EXPECT_EQ(outcome.exitCode, 0) << "DxLib_Init did not return -1";
  EXPECT_EQ(CountLines(outcome.standardError), 1) << outcome.standardError;
  // Searching backwards from position 0 matches only at the very start.
  EXPECT_EQ(outcome.standardError.rfind("quimbleroo: ", 0), 0u) << outcome.standardError;
  EXPECT_NE(outcome.standardError.find(cause), std::string::npos) << outcome.standardError;
}
