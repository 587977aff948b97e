// On the software renderer a text over nothing but the background is copied
// opaque, from its ink box already blended over that colour. It must look
// exactly as the blended copy would, and only where nothing else lies beneath:
// a text over a line or over another text must still show them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "tests/kit/kit_test_support.h"

namespace {

const KitColor kWhite = GetColor(255, 255, 255);
const KitColor kGreen = GetColor(0, 200, 0);
const KitColor kRed = GetColor(255, 0, 0);

constexpr int kTextX = 20;
constexpr int kTextY = 10;
constexpr const char kText[] = "Quimbleroo";

struct CopyCase {
  const char* name;
  std::function<void()> drawBeneath;  // drawn after the clear, before the text
  // Whether the text is copied opaque: it must be over a bare background, or
  // the exactness check would only ever see blended copies.
  bool copiedOpaque;
};

// Failures name the case rather than print its bytes.
void PrintTo(const CopyCase& copyCase, std::ostream* out) {
  *out << copyCase.name;
}

long DifferingPixels(const ProbeScreen& a, const ProbeScreen& b) {
  if (a.pixels.size() != b.pixels.size()) return -1;
  long differing = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) differing += a.pixels[i] != b.pixels[i];
  return differing;
}

void Nothing() {}

// Through the middle of the text's line box, left in the kit's line batch.
void ALineInTheBatch() {
  DrawLine(0, kTextY + 8, kTestWidth - 1, kTextY + 8, kGreen, 1);
}

// A diagonal line is drawn at once, not batched.
void ADiagonalLine() {
  DrawLine(kTextX, kTextY, kTextX + 60, kTextY + 15, kGreen, 1);
}

void AnotherText() {
  DrawString(kTextX + 3, kTextY + 4, "Zorbifly", kRed, 0);
}

// More than the kit follows, all away from the text; the one beneath comes last.
void ManyLinesThenOneBeneath() {
  for (int x = 400; x < 480; x += 2) DrawLine(x, 60, x, 90, kGreen, 1);
  ALineInTheBatch();
}

// The screen still holds the colour of the clear, whatever the setting is now:
// the text must be blended over the colour cleared with.
void ANewBackgroundColour() {
  SetBackgroundColor(200, 100, 50);
}

// Drawn twice in a frame, the second copy must not wipe out the first.
void TheSameTextJustBeside() {
  DrawString(kTextX + 1, kTextY + 1, kText, kWhite, 0);
}

// Lines drawn elsewhere leave the text's box bare.
void ALineElsewhere() {
  DrawLine(0, 80, kTestWidth - 1, 80, kGreen, 1);
}

class TextCopies : public StartedKit, public ::testing::WithParamInterface<CopyCase> {
 protected:
  struct Drawn {
    ProbeScreen screen;
    bool copiedOpaque = false;  // the last text drawn
  };

  // A few frames, as a game draws them: a text is copied opaque only once it
  // has been drawn before in the same colour.
  Drawn DrawFrames(bool opaqueAllowed) {
    ProbeAllowOpaqueText(opaqueAllowed);
    ProbeAllowGlyphRuns(false);  // whole texts here; glyph runs have tests of their own
    Drawn drawn;
    for (int frame = 0; frame < 3; ++frame) {
      SetBackgroundColor(kBackgroundRed, kBackgroundGreen, kBackgroundBlue);
      ClearDrawScreen(nullptr);
      GetParam().drawBeneath();
      const std::uint64_t before = ProbeOpaqueTextCopies();
      DrawString(kTextX, kTextY, kText, kWhite, 0);
      drawn.copiedOpaque = ProbeOpaqueTextCopies() > before;
    }
    drawn.screen = ProbeReadScreen();
    return drawn;
  }
};

TEST_P(TextCopies, LookExactlyAsBlendedOnes) {
  const Drawn fast = DrawFrames(true);
  const Drawn blended = DrawFrames(false);
  ASSERT_FALSE(blended.screen.pixels.empty());
  EXPECT_FALSE(blended.copiedOpaque);
  EXPECT_EQ(DifferingPixels(fast.screen, blended.screen), 0);
  EXPECT_EQ(fast.copiedOpaque, GetParam().copiedOpaque);
}

// The charging figure reddens by one step a frame, in a colour it was never
// drawn in before. What the kit saves there must not show: on the software
// renderer each frame's copy is composited anew and copied opaque; on a GPU
// one the text is held in white and tinted (kit/on_opengl runs that case on
// OpenGL). Either way the pixels are those of the text blended in its colour.
struct Saving {
  const char* name;
  void (*allow)(bool allowed);
  std::uint64_t (*uses)();  // how often the kit saved so since it started; nullptr: not told
};

class ReddeningText : public StartedKit, public ::testing::WithParamInterface<Saving> {};

TEST_P(ReddeningText, LooksExactlyAsWithoutTheSavingInEveryFrame) {
  const auto frames = [this](bool allowed) {
    RestartKit();  // a text is held as its first draw makes it
    GetParam().allow(allowed);
    std::vector<ProbeScreen> screens;
    for (int charge = 0; charge < 300; charge += 3) {
      const int fade = 255 - std::min(charge, 255);
      ClearDrawScreen(nullptr);
      DrawString(0, 0, "_|＼○_ ﾋｬｯ", GetColor(255, fade, fade), 0);
      DrawString(charge + 1, 50, "＿＿○_", GetColor(fade, 255, fade), 0);        // odd places too
      DrawString(0, 75, "0cm", GetColor(fade, 255, 255), GetColor(0, 0, fade));  // and an edge
      screens.push_back(ProbeReadScreen());
    }
    return screens;
  };
  const std::vector<ProbeScreen> saving = frames(true);
  if (GetParam().uses != nullptr) {
    EXPECT_GT(GetParam().uses(), saving.size());
  }
  const std::vector<ProbeScreen> plain = frames(false);
  ASSERT_EQ(saving.size(), plain.size());
  for (std::size_t frame = 0; frame < saving.size(); ++frame) {
    ASSERT_FALSE(saving[frame].pixels.empty());
    EXPECT_EQ(DifferingPixels(saving[frame], plain[frame]), 0) << "frame " << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(Savings, ReddeningText,
                         ::testing::Values(Saving{"OpaqueCopies", ProbeAllowOpaqueText,
                                                  ProbeOpaqueTextCopies},
                                           Saving{"Tints", ProbeAllowTintedText, nullptr}),
                         CaseName());

INSTANTIATE_TEST_SUITE_P(
    WhatLiesBeneath, TextCopies,
    ::testing::Values(CopyCase{"OnlyTheBackground", Nothing, true},
                      CopyCase{"ALineElsewhere", ALineElsewhere, true},
                      CopyCase{"ALineInTheBatch", ALineInTheBatch, false},
                      CopyCase{"ADiagonalLine", ADiagonalLine, false},
                      CopyCase{"AnotherText", AnotherText, false},
                      CopyCase{"TheSameTextJustBeside", TheSameTextJustBeside, false},
                      CopyCase{"ManyLinesThenOneBeneath", ManyLinesThenOneBeneath, false},
                      CopyCase{"ANewBackgroundColour", ANewBackgroundColour, true}),
    CaseName());

}  // namespace
