#include "game/game.h"

#include <cstring>

#include "game/game_internal.h"
#include "game/game_texts.h"
#include "platform/kit.h"

GameState gameState;

namespace {

// The kit accepts "\" as a separator, so the voice paths stand as written.
constexpr const char kChargeVoicePath[] = ".\\voice\\heya.mp3";
constexpr const char kFlightVoicePath[] = ".\\voice\\hoouuuuuuuu.mp3";
constexpr int kVoiceBuffers = 3;  // up to three plays of one voice overlap

constexpr int kMarqueeStep = 4;  // pixels the title moves each frame
constexpr int kCmPerChargeFrame = 3;
constexpr int kChargeOffset =
    86;  // a hold of 29 frames is the shortest that flies: 3 * 29 - 86 = 1
constexpr int kFullRed = 255;

// Folds this frame's left-button reading into the edge state.
int NextClickState(int previous, bool leftDown) {
  const bool wasDown = previous == ClickPressed || previous == ClickHeld;
  if (leftDown) return wasDown ? ClickHeld : ClickPressed;
  return wasDown ? ClickReleased : ClickNone;
}

void RunLoadScene() {
  gameState.voiceCharge = LoadSoundMem(kChargeVoicePath, kVoiceBuffers, -1);
  gameState.voiceFlight = LoadSoundMem(kFlightVoicePath, kVoiceBuffers, -1);
  gameState.white = GetColor(255, 255, 255);
  gameState.titleWidth =
      GetDrawStringWidth(kTitleText, static_cast<int>(std::strlen(kTitleText)), 0);
  gameState.tickCount = gameState.screenWidth / 100;
  gameState.scene = SceneTitle;
}

// The title scrolls right 4 pixels a frame; as it leaves the right edge a copy
// enters from the left, and the title jumps to that copy's place one step on.
void RunTitleScene() {
  DrawString(gameState.marqueeX, kTopLineY, kTitleText, gameState.white, 0);
  DrawString(0, kSecondLineY, kClickStartText, gameState.white, 0);
  gameState.marqueeX += kMarqueeStep;
  if (gameState.marqueeX >= gameState.screenWidth - gameState.titleWidth) {
    DrawString(gameState.marqueeX - gameState.screenWidth, kTopLineY, kTitleText, gameState.white,
               0);
    if (gameState.marqueeX >= gameState.screenWidth) {
      gameState.marqueeX = gameState.marqueeX - gameState.screenWidth + kMarqueeStep;
    }
  }
  if (gameState.clickState == ClickPressed) gameState.scene = SceneReady;
}

void RunReadyScene() {
  DrawString(0, kTopLineY, kReadyFigure, gameState.white, 0);
  if (gameState.clickState == ClickPressed) {
    PlaySoundMem(gameState.voiceCharge, kPlayBackground, 1);
    gameState.scene = SceneCharge;
  }
  DrawDistanceReadout();
}

// White on the first charge frame, one step redder each frame, pure red from 255 on.
KitColor ChargeColor(int charge) {
  const int fade = charge <= kFullRed ? kFullRed - charge : 0;
  return GetColor(255, fade, fade);
}

void RunChargeScene() {
  DrawString(0, kTopLineY, kChargeFigure, ChargeColor(gameState.charge), 0);
  gameState.charge += 1;
  if (gameState.clickState == ClickReleased) {
    PlaySoundMem(gameState.voiceFlight, kPlayBackground, 1);
    gameState.charge = kCmPerChargeFrame * gameState.charge - kChargeOffset;
    if (gameState.charge < 0) {
      gameState.charge = 0;  // too short a hold: back to Ready
      gameState.scene = SceneReady;
    } else {
      gameState.scene = SceneFlight;  // charge now holds the flight target
    }
  }
  DrawDistanceReadout();
}

}  // namespace

void DrawDistanceReadout() {
  DrawFormatString(0, kReadoutY, gameState.white, kReadoutFormat, gameState.distance);
}

int GameStep() {
  gameState.clickState = NextClickState(gameState.clickState, (GetMouseInput() & kMouseLeft) != 0);
  switch (gameState.scene) {
    case SceneLoad:
      RunLoadScene();
      return 0;
    case SceneTitle:
      RunTitleScene();
      return 0;
    case SceneReady:
      RunReadyScene();
      break;
    case SceneCharge:
      RunChargeScene();
      break;
    case SceneFlight:
      RunFlightScene();
      break;
    default:
      return 0;
  }
  DrawRuler();
  return 0;
}
