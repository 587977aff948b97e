#include "app/narration.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <string>

#include "game/game_texts.h"

namespace {

enum class Scene { kNone, kTitle, kReady, kCharge, kFlight, kLanded };

struct Figure {
  std::string_view text;
  Scene scene;
};
constexpr Figure kFigures[] = {
    {kReadyFigure, Scene::kReady},
    {kChargeFigure, Scene::kCharge},
    {kFlyingFigure, Scene::kFlight},
    {kLandedFigure, Scene::kLanded},
};

// A read-out ends in its unit, which is said apart: "271cm" is "271 cm".
constexpr std::string_view kUnit = "cm";
static_assert(std::string_view(kReadoutFormat).ends_with(kUnit));
static_assert(std::string_view(kReadoutPastTheRuler).ends_with(kUnit));

Scene lastScene = Scene::kNone;
std::array<char, 96> line{};

// The scene by its figure; a frame with none is the title's (or the first,
// black one).
Scene SceneOf(std::span<const std::string_view> texts) {
  for (const std::string_view text : texts) {
    for (const Figure& figure : kFigures) {
      if (text == figure.text) return figure.scene;
    }
  }
  return Scene::kTitle;
}

// Whether the text is the read-out of a distance: a number as the game
// formats it.
bool IsDistanceReadout(std::string_view text) {
  int distance = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), distance);
  if (error != std::errc{} || end == text.data()) return false;
  std::array<char, 32> formatted{};
  std::snprintf(formatted.data(), formatted.size(), kReadoutFormat, distance);
  return text == formatted.data();
}

// The landing as a screen reader says it well: "Landed at 271 cm.", or past
// the end of the ruler; nullptr without a read-out in the frame.
const char* LandingLine(std::span<const std::string_view> texts) {
  const auto readout = std::find_if(texts.begin(), texts.end(), [](std::string_view text) {
    return text == kReadoutPastTheRuler || IsDistanceReadout(text);
  });
  if (readout == texts.end()) return nullptr;
  const std::string_view value = readout->substr(0, readout->size() - kUnit.size());
  const char* beyond = *readout == kReadoutPastTheRuler ? ", past the end of the ruler" : "";
  std::snprintf(line.data(), line.size(), "Landed at %.*s %.*s%s.", static_cast<int>(value.size()),
                value.data(), static_cast<int>(kUnit.size()), kUnit.data(), beyond);
  return line.data();
}

const char* LineFor(Scene before, Scene scene, std::span<const std::string_view> texts) {
  switch (scene) {
    case Scene::kReady:
      return before == Scene::kNone || before == Scene::kTitle ? "Ready to jump."
                                                               : "Back to Ready.";
    case Scene::kFlight:
      return before == Scene::kCharge ? "Jump!" : nullptr;
    case Scene::kLanded:
      return LandingLine(texts);
    default:
      return nullptr;
  }
}

}  // namespace

const char* DescribeFrame(std::span<const std::string_view> textsDrawn) {
  const Scene scene = SceneOf(textsDrawn);
  if (scene == lastScene) return nullptr;
  const Scene before = lastScene;
  lastScene = scene;
  return LineFor(before, scene, textsDrawn);
}

void ForgetDescribedFrames() {
  lastScene = Scene::kNone;
}
