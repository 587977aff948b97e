#include "platform/mp3_header.h"

#include <array>
#include <string_view>

namespace {

constexpr std::size_t kId3HeaderBytes = 10;
constexpr std::size_t kFrameHeaderBytes = 4;
constexpr std::size_t kFrameCrcBytes = 2;
// The Xing or Info tag: its name, its flags, then the fields the flags name.
constexpr std::size_t kTagNameBytes = 4;
constexpr std::size_t kTagFlagsBytes = 4;
constexpr unsigned kTagHasFrames = 1;
constexpr unsigned kTagHasBytes = 2;
constexpr unsigned kTagHasToc = 4;
constexpr unsigned kTagHasQuality = 8;
constexpr std::size_t kTagFieldBytes = 4;
constexpr std::size_t kTagTocBytes = 100;
// LAME's extension after those fields: the delay and padding are 12 bits
// each in three bytes at kLameGapAt, and its last two bytes are a CRC-16 of
// the frame up to them.
constexpr std::size_t kLameExtensionBytes = 36;
constexpr std::size_t kLameGapAt = 21;
constexpr std::size_t kLameCrcAt = 34;

std::uint32_t BigEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
         std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// An ID3v2 tag in front of the audio: its length is four 7-bit bytes.
std::size_t Id3TagBytes(std::span<const std::uint8_t> file) {
  if (file.size() < kId3HeaderBytes || file[0] != 'I' || file[1] != 'D' || file[2] != '3') {
    return 0;
  }
  std::size_t length = 0;
  for (std::size_t i = 6; i < kId3HeaderBytes; ++i) length = length << 7 | (file[i] & 0x7Fu);
  return kId3HeaderBytes + length;
}

// A Layer III frame header at `at`; none if there is none there.
std::optional<Mp3Format> FrameHeaderAt(std::span<const std::uint8_t> file, std::size_t at) {
  if (file.size() - at < kFrameHeaderBytes || file[at] != 0xFF || (file[at + 1] & 0xE0) != 0xE0) {
    return std::nullopt;
  }
  const unsigned version = (file[at + 1] >> 3) & 3u;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
  const unsigned layer = (file[at + 1] >> 1) & 3u;    // 1: Layer III
  const unsigned bitrateIndex = file[at + 2] >> 4;
  const unsigned rateIndex = (file[at + 2] >> 2) & 3u;
  if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
    return std::nullopt;
  }
  constexpr std::array<int, 15> kMpeg1Kbps = {0,   32,  40,  48,  56,  64,  80, 96,
                                              112, 128, 160, 192, 224, 256, 320};
  constexpr std::array<int, 15> kMpeg2Kbps = {0,  8,  16, 24,  32,  40,  48, 56,
                                              64, 80, 96, 112, 128, 144, 160};
  constexpr std::array<int, 3> kMpeg1Rates = {44100, 48000, 32000};
  const bool mpeg1 = version == 3;
  const int divisor = mpeg1 ? 1 : (version == 2 ? 2 : 4);
  Mp3Format format;
  format.firstFrame = at;
  format.framesPerSecond = kMpeg1Rates[rateIndex] / divisor;
  format.bitsPerSecond = (mpeg1 ? kMpeg1Kbps : kMpeg2Kbps)[bitrateIndex] * 1000;
  format.channels = (file[at + 3] >> 6) == 3 ? 1 : 2;
  format.samplesPerFrame = mpeg1 ? 1152 : 576;
  const std::size_t paddingSlot = (file[at + 2] >> 1) & 1u;
  const int slotBytes = format.samplesPerFrame / 8 * format.bitsPerSecond / format.framesPerSecond;
  format.frameBytes = static_cast<std::size_t>(slotBytes) + paddingSlot;
  return format;
}

// Where the Xing or Info tag would be in the frame: after the header, its
// CRC if it has one, and the side information, whose length depends on the
// version and the channels.
std::size_t TagOffset(std::span<const std::uint8_t> frame, const Mp3Format& format) {
  const bool crcProtected = (frame[1] & 1u) == 0;
  const bool mono = format.channels == 1;
  const std::size_t sideInfo = format.samplesPerFrame == 1152 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  return kFrameHeaderBytes + (crcProtected ? kFrameCrcBytes : 0) + sideInfo;
}

// CRC-16 (polynomial 0x8005, bits taken low first, starting from 0), as the
// LAME header's checksum is made.
std::uint16_t Crc16(std::span<const std::uint8_t> bytes) {
  unsigned crc = 0;
  for (const std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0xA001u : crc >> 1;
  }
  return static_cast<std::uint16_t>(crc);
}

// A count of samples or frames, as 64 bits, so that no sum of them overflows.
std::uint64_t Count(int value) {
  return value > 0 ? static_cast<std::uint64_t>(value) : 0;
}

std::uint64_t EveryFramesSamples(const Mp3EncoderGap& gap) {
  return std::uint64_t{gap.soundFrames} * Count(gap.samplesPerFrame);
}

}  // namespace

std::optional<Mp3Format> FindMp3Format(std::span<const std::uint8_t> file) {
  for (std::size_t at = Id3TagBytes(file); at < file.size(); ++at) {
    if (auto format = FrameHeaderAt(file, at)) return format;
  }
  return std::nullopt;
}

std::optional<Mp3EncoderGap> ReadMp3EncoderGap(std::span<const std::uint8_t> file) {
  const std::optional<Mp3Format> format = FindMp3Format(file);
  if (!format || format->frameBytes > file.size() - format->firstFrame) return std::nullopt;
  const std::span<const std::uint8_t> frame = file.subspan(format->firstFrame, format->frameBytes);
  std::size_t at = TagOffset(frame, *format);
  if (frame.size() < at + kTagNameBytes + kTagFlagsBytes) return std::nullopt;
  const std::string_view name(reinterpret_cast<const char*>(frame.data() + at), kTagNameBytes);
  if (name != "Xing" && name != "Info") return std::nullopt;
  const std::uint32_t flags = BigEndian32(frame, at + kTagNameBytes);
  at += kTagNameBytes + kTagFlagsBytes;
  // Without its count of frames the sound's length is not known.
  if ((flags & kTagHasFrames) == 0 || frame.size() < at + kTagFieldBytes) return std::nullopt;
  const std::uint32_t soundFrames = BigEndian32(frame, at);
  at += kTagFieldBytes;
  if ((flags & kTagHasBytes) != 0) at += kTagFieldBytes;
  if ((flags & kTagHasToc) != 0) at += kTagTocBytes;
  if ((flags & kTagHasQuality) != 0) at += kTagFieldBytes;
  if (frame.size() < at + kLameExtensionBytes) return std::nullopt;
  const std::uint16_t storedCrc =
      static_cast<std::uint16_t>(frame[at + kLameCrcAt] << 8 | frame[at + kLameCrcAt + 1]);
  if (Crc16(frame.first(at + kLameCrcAt)) != storedCrc) return std::nullopt;

  const std::span<const std::uint8_t> gapBytes = frame.subspan(at + kLameGapAt, 3);
  Mp3EncoderGap gap;
  gap.delay = gapBytes[0] << 4 | gapBytes[1] >> 4;
  gap.padding = (gapBytes[1] & 0x0F) << 8 | gapBytes[2];
  gap.soundFrames = soundFrames;
  gap.samplesPerFrame = format->samplesPerFrame;
  if (soundFrames == 0 || Count(gap.delay) + Count(gap.padding) >= EveryFramesSamples(gap)) {
    return std::nullopt;
  }
  return gap;
}

DecodedGap DecodedGapOf(const Mp3EncoderGap& gap, std::size_t decoded) {
  const std::uint64_t everyFrame = EveryFramesSamples(gap);
  if (Count(gap.delay) + Count(gap.padding) >= everyFrame) return {};
  const std::uint64_t sound = everyFrame - Count(gap.delay) - Count(gap.padding);
  const std::uint64_t given = decoded;
  const std::uint64_t withHeaderFrame = everyFrame + Count(gap.samplesPerFrame);
  if (given == sound || (given != everyFrame && given != withHeaderFrame)) return {};
  // The header's frame, decoded as a frame of silence, comes first.
  const std::uint64_t front = (given - everyFrame) + Count(gap.delay) + kMp3DecoderDelay;
  const std::uint64_t end =
      gap.padding > kMp3DecoderDelay ? Count(gap.padding - kMp3DecoderDelay) : 0;
  if (front + end >= given) return {};
  return {static_cast<std::size_t>(front), static_cast<std::size_t>(end)};
}
