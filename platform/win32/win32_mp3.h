// MP3 files decoded whole by Windows' Audio Compression Manager, which has
// an MPEG Layer-3 decoder on every Windows since XP.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct DecodedSound {
  std::vector<std::int16_t> samples;  // interleaved
  int channels = 0;
  int framesPerSecond = 0;
};

// The sound alone, without the encoder's gap around it that a LAME header
// gives. False for anything that is not MPEG audio Layer III, or that the
// decoder refuses.
bool DecodeMp3(std::span<const std::uint8_t> file, DecodedSound& sound);
