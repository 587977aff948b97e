// The texts the game draws, in one place: the game draws them, and what
// describes the game in words (the page's live region, app/narration.cpp)
// tells the scenes by them.
#pragma once

// The window caption and the scrolling title of the title scene.
inline constexpr const char kTitleText[] = "Quimbleroo";
inline constexpr const char kClickStartText[] = "Click Start";

// The figure of each scene after the title.
inline constexpr const char kReadyFigure[] = "＿＿○_";
inline constexpr const char kChargeFigure[] = "_|＼○_ ﾋｬｯ";
inline constexpr const char kFlyingFigure[] = "Zorbifly ﾎｰｳ!!";
inline constexpr const char kLandedFigure[] = "Zorbifly";

// The distance read-out, in cm, and what it says once the figure has flown
// past the right edge of the screen.
inline constexpr const char kReadoutFormat[] = "%dcm";
inline constexpr const char kReadoutPastTheRuler[] = "OVER!!cm";
