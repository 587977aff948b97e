// The Flight scene: fast at first and ever slower, the figure covers the
// distance the charge earned and lands exactly on it.
#include "game/game.h"
#include "game/game_internal.h"
#include "game/game_texts.h"
#include "platform/kit.h"

namespace {

// While distance is below `fortieths` fortieths of the target (counted in whole
// fortieths, so small targets skip rows), the figure moves `step` cm a frame.
struct SlowDownRow {
  int fortieths;
  int step;
};
constexpr SlowDownRow kSlowDown[] = {
    {4, 20}, {7, 19}, {10, 17}, {14, 15}, {19, 13}, {23, 11},
    {27, 9}, {30, 7}, {34, 5},  {36, 4},  {38, 3},  {39, 2},
};
constexpr int kFirstTwentiethStep = 21;  // the launch: below one twentieth of the target

}  // namespace

int FlightStep(int distance, int target) {
  const int fortieth = target / 40;
  if (distance < target / 20) return kFirstTwentiethStep;
  for (const SlowDownRow& row : kSlowDown) {
    if (distance < row.fortieths * fortieth) return row.step;
  }
  return distance < target ? 1 : 0;
}

void RunFlightScene() {
  const int target = gameState.charge;
  gameState.distance += FlightStep(gameState.distance, target);
  if (gameState.distance == target) {
    DrawString(target, kTopLineY, kLandedFigure, gameState.white, 0);
  } else {
    DrawString(gameState.distance, kTopLineY, kFlyingFigure, gameState.white, 0);
  }
  // Holding the right button brings the figure back, in the air or landed.
  if ((GetMouseInput() & kMouseRight) != 0) {
    gameState.scene = SceneReady;
    gameState.distance = 0;
    gameState.charge = 0;
  }
  if (gameState.distance >= gameState.screenWidth) {
    DrawString(0, kReadoutY, kReadoutPastTheRuler, gameState.white, 0);
  } else {
    DrawDistanceReadout();
  }
}
