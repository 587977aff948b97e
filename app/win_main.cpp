#include "app/win_main.h"

#include "game/game.h"
#include "platform/kit.h"

namespace {

constexpr int kWindowMarginX = 20;  // the window is the screen width less 20 pixels
constexpr int kWindowHeight = 100;
constexpr int kColorBits = 16;
constexpr int kRefreshRate = 60;
constexpr int kBilinear = 1;

// Settings the kit keeps until it starts.
void ConfigureKit() {
  SetGraphMode(gameState.screenWidth - kWindowMarginX, kWindowHeight, kColorBits, kRefreshRate);
  ChangeWindowMode(1);
  SetOutApplicationLogValidFlag(0);
  SetMainWindowText(kTitleText);
  SetBackgroundColor(0, 0, 0);
}

}  // namespace

void RunFrameLoop(FrameStepFunction step) {
  for (;;) {
    ClearDrawScreen(nullptr);
    if (step() == 1) return;  // the frame just drawn is not shown
    ScreenFlip();
    if (CheckHitKey(kKeyEscape) != 0) return;
    if (ProcessMessage() == -1) return;
  }
}

int WinMain(void* /*instance*/, void* /*previousInstance*/, char* /*commandLine*/,
            int /*showCommand*/) {
  gameState.screenWidth = GetPrimaryScreenWidth();
  ConfigureKit();
  if (DxLib_Init() == -1) return -1;
  SetDrawScreen(kBackScreen);
  SetDrawMode(kBilinear);
  RunFrameLoop(GameStep);
  DxLib_End();
  return 0;
}
