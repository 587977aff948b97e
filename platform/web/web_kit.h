// What the browser kit offers the program beyond platform/kit.h: a polite
// live region below the canvas that says in words what a sighted player sees
// change. The kit knows nothing of the game; the program gives it a
// describer, which is handed the texts drawn in each frame as the frame is
// shown, and returns the line to say, or nullptr when nothing worth saying
// changed.
#pragma once

#include <span>
#include <string_view>

using FrameDescriber = const char* (*)(std::span<const std::string_view> textsDrawn);

void DescribeFramesWith(FrameDescriber describer);
