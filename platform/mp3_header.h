// What an MP3 file says of itself in its first frame, read from its bytes in
// memory: where the sound starts and in what format, and the encoder's delay
// and padding that a LAME header there gives. The kits' MP3 decoding builds
// on it. The files come from anywhere: any bytes, truncated or malformed, are
// safe to hand it, and what it cannot read whole it does not report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The first frame header of MPEG audio Layer III.
struct Mp3Format {
  std::size_t firstFrame = 0;  // byte offset of the frame in the file
  std::size_t frameBytes = 0;  // the frame's length, header included
  int framesPerSecond = 0;     // sample frames, per channel
  int channels = 0;
  int bitsPerSecond = 0;
  int samplesPerFrame = 0;  // 1152 for MPEG-1, 576 for MPEG-2 and 2.5
};

// The first Layer III frame header after any ID3v2 tag and any junk before
// it; none in a file that is not MP3.
std::optional<Mp3Format> FindMp3Format(std::span<const std::uint8_t> file);

// The encoder's gap around the sound, as a LAME header gives it. The header
// fills the first frame (a Xing or Info tag), which holds no sound of its
// own; the sound is in the `soundFrames` frames after it, behind `delay`
// samples that the encoder put in front and followed by `padding` samples
// that fill its last frame.
struct Mp3EncoderGap {
  int delay = 0;
  int padding = 0;
  std::size_t soundFrames = 0;
  int samplesPerFrame = 0;
};

// The gap, when the first frame holds a LAME header whose checksum holds and
// whose numbers fit the frames it counts.
std::optional<Mp3EncoderGap> ReadMp3EncoderGap(std::span<const std::uint8_t> file);

// Samples (per channel, at the file's rate) to cut from a decoding's front
// and end so that the sound alone is left.
struct DecodedGap {
  std::size_t front = 0;
  std::size_t end = 0;
  bool operator==(const DecodedGap&) const = default;
};

// A decoder that does not skip the gap also delays the sound by what its
// synthesis filter bank holds back, the 529 samples of the standard's
// (mpg123, libmad, Windows' MP3 codec under wine).
constexpr int kMp3DecoderDelay = 529;

// What of the gap a decoder left, told from how many samples it gave
// (`decoded`, per channel, at the file's rate): nothing when they are the
// sound's own number; when they are every frame's, with or without the
// header's frame, the decoder kept the gap, behind its own delay (which takes
// as many samples off the end). Any other number is a decoder of a kind not
// known here, whose samples are left whole, as is a decoding the cut would
// leave empty.
DecodedGap DecodedGapOf(const Mp3EncoderGap& gap, std::size_t decoded);
