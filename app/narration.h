// The page's live region in words (platform/web/web_kit.h): what a sighted
// player sees change, the Ready scene, a jump, the landing with its distance
// as the canvas shows it, and the return to Ready, told from the game's own
// texts (game/game_texts.h) among those drawn in a frame. It lives here, in
// the program, because it knows both: the kit knows no game, and the game
// draws and says nothing beyond its frame.
#pragma once

#include <span>
#include <string_view>

// The frame's texts are shown: the line to say, or nullptr when nothing worth
// saying changed. Keeps the scene last seen between calls.
const char* DescribeFrame(std::span<const std::string_view> textsDrawn);

// Forgets the scene last seen, as at the program's start.
void ForgetDescribedFrames();
