// Starting and ending the kit: the window it opens, and the starts it refuses.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/kit/kit_test_support.h"
#include "tests/support/socket_folder.h"

namespace {

using StartedKitWindow = StartedKit;

TEST_F(StartedKitWindow, IsExactlyTheSizeAskedForWithTheCaptionAskedFor) {
  const ProbeScreen screen = ProbeReadScreen();
  EXPECT_EQ(screen.width, kTestWidth);
  EXPECT_EQ(screen.height, kTestHeight);
  EXPECT_EQ(ProbeWindowTitle(), "Quimbleroo");
}

// Every kit runs in a window: full screen is refused, and the window opens as asked.
TEST(KitStart, AWindowEvenWhenFullScreenIsAskedFor) {
  const auto folder = FreshTestFolder();
  UseHeadlessDrivers(folder);
  EXPECT_EQ(ChangeWindowMode(0), -1);
  SetGraphMode(200, 50, 32, 60);
  ASSERT_EQ(DxLib_Init(), 0);
  EXPECT_FALSE(ProbeWindowIsFullScreen());
  EXPECT_EQ(ProbeReadScreen().width, 200);
  DxLib_End();
  EXPECT_EQ(ChangeWindowMode(1), 0);
  std::filesystem::remove_all(folder);
}

TEST(KitStart, PrimaryScreenWidthComesFromTheDisplay) {
  const auto folder = FreshTestFolder();
  UseHeadlessDrivers(folder);
  EXPECT_GT(GetPrimaryScreenWidth(), 0);
  DxLib_End();
  std::filesystem::remove_all(folder);
}

TEST(KitStart, StartsAgainAfterAnEnd) {
  const auto folder = FreshTestFolder();
  UseHeadlessDrivers(folder);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    SetGraphMode(200, 50, 32, 60);
    ASSERT_EQ(DxLib_Init(), 0);
    EXPECT_EQ(DrawString(0, 0, "Quimbleroo", GetColor(255, 255, 255), 0), 0);
    EXPECT_FALSE(BoxOfPixelsOtherThan(ProbeReadScreen(), GetColor(0, 0, 0)).Empty());
    DxLib_End();
  }
  std::filesystem::remove_all(folder);
}

TEST(KitStart, EndIsHarmlessWithoutAStart) {
  EXPECT_EQ(DxLib_End(), 0);
  EXPECT_EQ(DxLib_End(), 0);
}

TEST(KitStart, OperationsBeforeTheStartFailQuietly) {
  EXPECT_EQ(DrawString(0, 0, "0cm", GetColor(255, 255, 255), 0), -1);
  EXPECT_EQ(DrawLine(0, 0, 5, 5, GetColor(255, 255, 255), 1), -1);
  EXPECT_EQ(GetDrawStringWidth("0cm", 3, 0), -1);
  EXPECT_EQ(ClearDrawScreen(nullptr), -1);
  EXPECT_EQ(ScreenFlip(), -1);
  EXPECT_EQ(ProcessMessage(), -1);
  EXPECT_EQ(LoadSoundMem("voice/heya.mp3", 3, -1), -1);
  EXPECT_EQ(PlaySoundMem(0, kPlayBackground, 1), -1);
  EXPECT_EQ(GetMouseInput(), 0);
}

// Without a display the kit refuses with one line of its own, both in a
// desktop session without one (a login over ssh: the session's runtime folder
// exists) and with no session at all (cron, a bare sudo), where the Wayland
// library would otherwise print a complaint of its own. The session's folder
// is short whatever TMPDIR is: the Wayland library refuses a socket path
// too long for a socket, with a complaint of its own.
class KitStartWithoutADisplay : public ::testing::TestWithParam<bool> {};

TEST_P(KitStartWithoutADisplay, RefusesRatherThanRunningInvisibly) {
  const bool inASession = GetParam();
  const auto folder = MakeSocketFolder();
  const ChildOutcome outcome = RunInChild([&folder, inASession] {
    if (inASession) {
      setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (GetPrimaryScreenWidth() != 0) return 2;
    SetGraphMode(kTestWidth, kTestHeight, 32, 60);
    return DxLib_Init() == -1 ? 0 : 1;
  });
  ExpectOneLineRefusal(outcome, "no display");
  std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(, KitStartWithoutADisplay, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& session) {
                           return session.param ? "InASession" : "WithNoSession";
                         });

struct BadSize {
  int width;
  int height;
};

class KitStartWithBadSize : public ::testing::TestWithParam<BadSize> {};

TEST_P(KitStartWithBadSize, Refuses) {
  const auto folder = FreshTestFolder();
  const ChildOutcome outcome = RunInChild([&folder] {
    UseHeadlessDrivers(folder);
    SetGraphMode(GetParam().width, GetParam().height, 32, 60);
    return DxLib_Init() == -1 ? 0 : 1;
  });
  ExpectOneLineRefusal(outcome, "cannot open the window");
  std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Sizes, KitStartWithBadSize,
                         ::testing::Values(BadSize{0, 100}, BadSize{1346, -1},
                                           BadSize{100000, 100}));

}  // namespace
