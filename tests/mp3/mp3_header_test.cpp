// The MP3 header reading every kit's decoding builds on, on files made here
// byte by byte: a first frame holding an Info or Xing tag with LAME's
// extension, as LAME writes it, and that frame changed in each way a file
// from anywhere may have it: other layouts, other versions, broken,
// truncated or cut short.
#include "platform/mp3_header.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Names parameterised cases by their `name` field.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& testCase) const {
    return testCase.param.name;
  }
};

struct HeaderLayout {
  std::uint8_t version = 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
  bool stereo = false;
  bool frameCrc = false;
  const char* tagName = "Info";
  unsigned flags = 0x0F;  // frames, bytes, table of contents, quality
  std::uint32_t soundFrames = 21;
  int delay = 576;
  int padding = 886;
  std::size_t id3Bytes = 0;   // an ID3v2 tag of this many bytes in front
  std::size_t junkBytes = 0;  // bytes that are no frame between it and the frame
};

void PutBigEndian32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  }
}

// The LAME header's checksum, made here bit by bit as the encoder does.
std::uint16_t LameCrc(const Bytes& bytes, std::size_t from, std::size_t to) {
  unsigned crc = 0;
  for (std::size_t i = from; i < to; ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      const bool feedback = ((crc ^ (unsigned{bytes[i]} >> bit)) & 1u) != 0;
      crc >>= 1;
      if (feedback) crc ^= 0xA001u;
    }
  }
  return static_cast<std::uint16_t>(crc);
}

// A file whose first frame is the header, at 80 kbit/s and 44.1 kHz (22.05
// and 11.025 for MPEG-2 and 2.5), followed by one frame of no tag.
Bytes MakeFile(const HeaderLayout& layout) {
  Bytes file;
  if (layout.id3Bytes > 0) {
    const std::size_t body = layout.id3Bytes - 10;
    file = {'I', 'D', '3', 4, 0, 0};
    for (int shift = 21; shift >= 0; shift -= 7) {
      file.push_back(static_cast<std::uint8_t>((body >> shift) & 0x7F));
    }
    file.resize(layout.id3Bytes, 0);
  }
  file.resize(file.size() + layout.junkBytes, 0x55);
  const std::size_t frameAt = file.size();
  const bool mpeg1 = layout.version == 3;
  const std::size_t frameBytes = mpeg1 ? 261 : (layout.version == 2 ? 261 : 522);
  const std::uint8_t bitrateIndex = mpeg1 ? 6 : 9;  // 80 kbit/s in either table
  const std::uint8_t header[4] = {
      0xFF,
      static_cast<std::uint8_t>(0xE0 | layout.version << 3 | 1 << 1 | (layout.frameCrc ? 0 : 1)),
      static_cast<std::uint8_t>(bitrateIndex << 4),
      layout.stereo ? std::uint8_t{0x00} : std::uint8_t{0xC0}};
  file.insert(file.end(), header, header + 4);
  file.resize(frameAt + frameBytes, 0);
  const std::size_t sideInfo = mpeg1 ? (layout.stereo ? 32 : 17) : (layout.stereo ? 17 : 9);
  std::size_t at = frameAt + 4 + (layout.frameCrc ? 2 : 0) + sideInfo;
  for (std::size_t i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(layout.tagName[i]);
  PutBigEndian32(file, at + 4, layout.flags);
  at += 8;
  // The fields the flags name, in their order: frames, bytes, the table, quality.
  const std::uint32_t fields[4] = {layout.soundFrames, 5747, 0, 57};
  const std::size_t fieldBytes[4] = {4, 4, 100, 4};
  for (std::size_t field = 0; field < 4; ++field) {
    if ((layout.flags & (1u << field)) == 0) continue;
    if (fieldBytes[field] == 4) PutBigEndian32(file, at, fields[field]);
    at += fieldBytes[field];
  }
  const std::string encoder = "LAME3.100";
  std::copy(encoder.begin(), encoder.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
  file[at + 21] = static_cast<std::uint8_t>(layout.delay >> 4);
  file[at + 22] = static_cast<std::uint8_t>((layout.delay & 0xF) << 4 | layout.padding >> 8);
  file[at + 23] = static_cast<std::uint8_t>(layout.padding & 0xFF);
  const std::uint16_t crc = LameCrc(file, frameAt, at + 34);
  file[at + 34] = static_cast<std::uint8_t>(crc >> 8);
  file[at + 35] = static_cast<std::uint8_t>(crc & 0xFF);
  // A frame of sound after it.
  file.insert(file.end(), header, header + 4);
  file.resize(file.size() + frameBytes - 4, 0x11);
  return file;
}

struct ReadCase {
  const char* name;
  std::function<Bytes()> make;
  std::optional<Mp3EncoderGap> gap;  // none: the file gives none
};

class ReadingTheGap : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadingTheGap, GivesTheHeadersNumbersOrNone) {
  const Bytes file = GetParam().make();
  const std::optional<Mp3EncoderGap> read = ReadMp3EncoderGap(file);
  ASSERT_EQ(read.has_value(), GetParam().gap.has_value());
  if (!read) return;
  EXPECT_EQ(read->delay, GetParam().gap->delay);
  EXPECT_EQ(read->padding, GetParam().gap->padding);
  EXPECT_EQ(read->soundFrames, GetParam().gap->soundFrames);
  EXPECT_EQ(read->samplesPerFrame, GetParam().gap->samplesPerFrame);
}

Bytes Made(HeaderLayout layout) {
  return MakeFile(layout);
}

Bytes Changed(HeaderLayout layout, std::size_t at, std::uint8_t value) {
  Bytes file = MakeFile(layout);
  file[at] = value;
  return file;
}

const Mp3EncoderGap kVoiceGap{576, 886, 21, 1152};

INSTANTIATE_TEST_SUITE_P(
    Files, ReadingTheGap,
    ::testing::Values(
        ReadCase{"AsLameWritesIt", [] { return Made({}); }, kVoiceGap},
        ReadCase{"InAXingTag", [] { return Made({.tagName = "Xing"}); }, kVoiceGap},
        ReadCase{"Stereo", [] { return Made({.stereo = true}); }, kVoiceGap},
        ReadCase{"BehindTheFramesCrc", [] { return Made({.frameCrc = true}); }, kVoiceGap},
        ReadCase{"Mpeg2", [] { return Made({.version = 2}); }, Mp3EncoderGap{576, 886, 21, 576}},
        ReadCase{"Mpeg25Stereo", [] { return Made({.version = 0, .stereo = true}); },
                 Mp3EncoderGap{576, 886, 21, 576}},
        ReadCase{"BehindAnId3Tag", [] { return Made({.id3Bytes = 300}); }, kVoiceGap},
        ReadCase{"BehindJunk", [] { return Made({.junkBytes = 7}); }, kVoiceGap},
        ReadCase{"WithoutTableOfContents", [] { return Made({.flags = 0x0B}); }, kVoiceGap},
        ReadCase{"WithTheFramesAlone", [] { return Made({.flags = 0x01}); }, kVoiceGap},
        ReadCase{"OfTheLargestNumbers",
                 [] { return Made({.soundFrames = 0xFFFFFFFF, .delay = 4095, .padding = 4095}); },
                 Mp3EncoderGap{4095, 4095, 0xFFFFFFFF, 1152}},
        ReadCase{"WithoutACountOfFrames", [] { return Made({.flags = 0x0E}); }, std::nullopt},
        ReadCase{"OfNoFrames", [] { return Made({.soundFrames = 0}); }, std::nullopt},
        ReadCase{"WithAGapAsLongAsTheFrames",
                 [] { return Made({.soundFrames = 1, .delay = 576, .padding = 576}); },
                 std::nullopt},
        ReadCase{"OfAnotherTag", [] { return Made({.tagName = "VBRI"}); }, std::nullopt},
        // LAME's extension begins at 21 + 8 + 4 + 4 + 100 + 4 = 141: the
        // delay's first byte is changed after the checksum was made, or the
        // checksum itself.
        ReadCase{"WhoseChecksumFails", [] { return Changed({}, 141 + 21, 0x30); }, std::nullopt},
        ReadCase{"WhoseChecksumIsChanged", [] { return Changed({}, 141 + 34, 0x00); },
                 std::nullopt},
        ReadCase{"InAFrameOfLayerII", [] { return Changed({}, 1, 0xFD); }, std::nullopt},
        ReadCase{"OfABadBitrate", [] { return Changed({}, 2, 0xF0); }, std::nullopt},
        ReadCase{"OfABadRate", [] { return Changed({}, 2, 0x6C); }, std::nullopt},
        ReadCase{"WithAnId3TagLongerThanTheFile",
                 [] {
                   Bytes file = Made({.id3Bytes = 300});
                   file[6] = 0x7F;  // 256 MiB
                   return file;
                 },
                 std::nullopt},
        ReadCase{"InAFileOfText",
                 [] {
                   const std::string text = "heya! This is no MP3, only text.\n";
                   return Bytes(text.begin(), text.end());
                 },
                 std::nullopt},
        ReadCase{"InAnEmptyFile", [] { return Bytes{}; }, std::nullopt}),
    CaseName());

// However short a file is cut, nothing is read past its end, and a header
// cut short gives no gap.
TEST(ReadingTheGap, OfAFileCutShortAnywhereInTheHeadersFrame) {
  const Bytes whole = MakeFile({.id3Bytes = 20});
  const std::size_t headerFrameEnd = 20 + 261;
  for (std::size_t length = 0; length < headerFrameEnd; ++length) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_FALSE(ReadMp3EncoderGap(cut).has_value()) << length << " bytes";
  }
  EXPECT_TRUE(ReadMp3EncoderGap(std::span(whole).first(headerFrameEnd)).has_value());
}

constexpr std::uint8_t kByteValues[] = {0x00, 0x01, 0x7F, 0x80, 0xFF};

// Whatever one byte of the header's frame is changed to, the reading ends
// safely, and a gap it still gives fits the frames it counts.
TEST(ReadingTheGap, OfAFrameWithAnyByteChanged) {
  const Bytes whole = MakeFile({});
  for (std::size_t at = 0; at < 261; ++at) {
    for (const std::uint8_t value : kByteValues) {
      Bytes changed = whole;
      changed[at] = value;
      if (const std::optional<Mp3EncoderGap> gap = ReadMp3EncoderGap(changed)) {
        EXPECT_LT(std::uint64_t(gap->delay) + std::uint64_t(gap->padding),
                  std::uint64_t{gap->soundFrames} * std::uint64_t(gap->samplesPerFrame))
            << "byte " << at << " as " << int{value};
      }
    }
  }
}

TEST(FindingTheFormat, ReadsTheFirstFramesHeader) {
  const Bytes file = MakeFile({.stereo = true, .id3Bytes = 40, .junkBytes = 3});
  const std::optional<Mp3Format> format = FindMp3Format(file);
  ASSERT_TRUE(format.has_value());
  EXPECT_EQ(format->firstFrame, 43u);
  EXPECT_EQ(format->frameBytes, 261u);
  EXPECT_EQ(format->framesPerSecond, 44100);
  EXPECT_EQ(format->channels, 2);
  EXPECT_EQ(format->bitsPerSecond, 80000);
  EXPECT_EQ(format->samplesPerFrame, 1152);
}

// What a decoder left of the voice's gap (21 frames of 1152 samples: 576 in
// front, the 22730 of the sound, 886 after), told from how many samples it gave.
struct DecodedCase {
  const char* name;
  Mp3EncoderGap gap;
  std::size_t decoded;
  DecodedGap left;
};

class WhatADecoderLeft : public ::testing::TestWithParam<DecodedCase> {};

TEST_P(WhatADecoderLeft, IsToldFromItsLength) {
  EXPECT_EQ(DecodedGapOf(GetParam().gap, GetParam().decoded), GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(
    Decoders, WhatADecoderLeft,
    ::testing::Values(
        // mpg123 with its gapless decoding, and the browsers.
        DecodedCase{"NothingOfIt", kVoiceGap, 22730, {0, 0}},
        // Windows' MP3 codec (as wine has it) and libmad: the header's frame
        // as silence, the delay, the decoder's own 529; as many fewer after.
        DecodedCase{"EveryFrameAndTheHeaders", kVoiceGap, 22 * 1152, {1152 + 576 + 529, 886 - 529}},
        DecodedCase{"EveryFrameButTheHeaders", kVoiceGap, 21 * 1152, {576 + 529, 886 - 529}},
        // The decoder's delay took more than the padding off the end: that
        // much of the sound is lost to it, and nothing is cut there.
        DecodedCase{"PaddingShorterThanTheDecodersDelay",
                    Mp3EncoderGap{576, 100, 21, 1152},
                    22 * 1152,
                    {1152 + 576 + 529, 0}},
        DecodedCase{
            "Mpeg2Frames", Mp3EncoderGap{576, 886, 40, 576}, 41 * 576, {576 + 576 + 529, 357}},
        DecodedCase{"AnotherNumber", kVoiceGap, 22 * 1152 - 31, {0, 0}},
        DecodedCase{"None", kVoiceGap, 0, {0, 0}},
        DecodedCase{"ACutLeavingNothing", Mp3EncoderGap{2000, 1000, 1, 1152}, 1152, {0, 0}},
        DecodedCase{"OfTheLargestNumbers",
                    Mp3EncoderGap{4095, 4095, 0xFFFFFFFF, 1152},
                    std::size_t{0xFFFFFFFF} * 1152 + 5,
                    {0, 0}}),
    CaseName());

}  // namespace
