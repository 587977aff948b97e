// What each kit gives the text operations that every kit shares
// (kit_shared.cpp): DrawString, with its edge, and GetDrawStringWidth, with
// its checks, are written once on top of these two.
#pragma once

#include <cstddef>

#include "platform/kit.h"

// Draws UTF-8 text in one colour with its top-left at (x, y); -1 when it cannot.
int KitDrawText(int x, int y, const char* text, KitColor color);
// The width in the default font of the first `bytes` bytes of text (none of
// them the terminating zero); -1 when the kit cannot measure.
int KitTextWidth(const char* text, std::size_t bytes);
