// The distance ruler: a base line with a tick every 100 cm from x = 60.
#include "game/game.h"
#include "game/game_internal.h"
#include "platform/kit.h"

namespace {
constexpr int kRulerStartX = 60;
constexpr int kRulerY = 33;
constexpr int kTickTopY = 28;  // ticks rise 5 pixels from the base line
constexpr int kTickSpacing = 100;
}  // namespace

void DrawRulerTicks() {
  for (int i = 0; i < gameState.tickCount; ++i) {
    const int x = kRulerStartX + kTickSpacing * i;
    DrawLine(x, kTickTopY, x, kRulerY, gameState.white, 1);
  }
}

// The base line runs to the screen width, 20 pixels past the window's right edge.
void DrawRuler() {
  DrawLine(kRulerStartX, kRulerY, gameState.screenWidth, kRulerY, gameState.white, 1);
  DrawRulerTicks();
}
