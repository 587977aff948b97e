#include "platform/win32/win32_mp3.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// The order matters: msacm.h needs mmreg.h's formats, which need mmsystem.h.
#include <mmreg.h>
#include <mmsystem.h>
#include <msacm.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace {

constexpr std::size_t kId3HeaderBytes = 10;
constexpr std::size_t kInputChunkBytes = 16 * 1024;

// What the first frame header says about the stream.
struct Mp3Stream {
  std::size_t firstFrame = 0;  // byte offset of the first frame
  int framesPerSecond = 0;
  int channels = 0;
  int bitsPerSecond = 0;
  int samplesPerFrame = 0;
};

// An ID3v2 tag in front of the audio: its length is four 7-bit bytes.
std::size_t SkipId3Tag(std::span<const std::uint8_t> file) {
  if (file.size() < kId3HeaderBytes || file[0] != 'I' || file[1] != 'D' || file[2] != '3') {
    return 0;
  }
  std::size_t length = 0;
  for (std::size_t i = 6; i < kId3HeaderBytes; ++i) length = length << 7 | (file[i] & 0x7Fu);
  return kId3HeaderBytes + length;
}

// Reads a Layer III frame header at `at`; false if there is none there.
bool ReadFrameHeader(std::span<const std::uint8_t> file, std::size_t at, Mp3Stream& stream) {
  if (at + 4 > file.size() || file[at] != 0xFF || (file[at + 1] & 0xE0) != 0xE0) return false;
  const unsigned version = (file[at + 1] >> 3) & 3u;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
  const unsigned layer = (file[at + 1] >> 1) & 3u;    // 1: Layer III
  const unsigned bitrateIndex = file[at + 2] >> 4;
  const unsigned rateIndex = (file[at + 2] >> 2) & 3u;
  if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
    return false;
  }
  constexpr std::array<int, 15> kMpeg1Kbps = {0,   32,  40,  48,  56,  64,  80, 96,
                                              112, 128, 160, 192, 224, 256, 320};
  constexpr std::array<int, 15> kMpeg2Kbps = {0,  8,  16, 24,  32,  40,  48, 56,
                                              64, 80, 96, 112, 128, 144, 160};
  constexpr std::array<int, 3> kMpeg1Rates = {44100, 48000, 32000};
  const bool mpeg1 = version == 3;
  const int divisor = mpeg1 ? 1 : (version == 2 ? 2 : 4);
  stream.firstFrame = at;
  stream.framesPerSecond = kMpeg1Rates[rateIndex] / divisor;
  stream.bitsPerSecond = (mpeg1 ? kMpeg1Kbps : kMpeg2Kbps)[bitrateIndex] * 1000;
  stream.channels = (file[at + 3] >> 6) == 3 ? 1 : 2;
  stream.samplesPerFrame = mpeg1 ? 1152 : 576;
  return true;
}

// The first frame header, after any ID3v2 tag and any junk before it.
bool FindStream(std::span<const std::uint8_t> file, Mp3Stream& stream) {
  for (std::size_t at = SkipId3Tag(file); at + 4 <= file.size(); ++at) {
    if (ReadFrameHeader(file, at, stream)) return true;
  }
  return false;
}

MPEGLAYER3WAVEFORMAT CompressedFormat(const Mp3Stream& stream) {
  MPEGLAYER3WAVEFORMAT format{};
  format.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
  format.wfx.nChannels = static_cast<WORD>(stream.channels);
  format.wfx.nSamplesPerSec = static_cast<DWORD>(stream.framesPerSecond);
  format.wfx.nAvgBytesPerSec = static_cast<DWORD>(stream.bitsPerSecond / 8);
  format.wfx.nBlockAlign = 1;
  format.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
  format.wID = MPEGLAYER3_ID_MPEG;
  format.fdwFlags = MPEGLAYER3_FLAG_PADDING_ISO;
  format.nBlockSize =
      static_cast<WORD>(stream.samplesPerFrame / 8 * stream.bitsPerSecond / stream.framesPerSecond);
  format.nFramesPerBlock = 1;
  format.nCodecDelay = 0;
  return format;
}

WAVEFORMATEX PcmFormat(const Mp3Stream& stream) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(stream.channels);
  format.nSamplesPerSec = static_cast<DWORD>(stream.framesPerSecond);
  format.wBitsPerSample = 16;
  format.nBlockAlign = static_cast<WORD>(stream.channels * 2);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  return format;
}

// Runs the stream over the whole input, a chunk at a time, appending what it
// gives to `out`.
bool ConvertAll(HACMSTREAM acm, std::span<const std::uint8_t> input,
                std::vector<std::uint8_t>& out) {
  DWORD outputBytes = 0;
  if (acmStreamSize(acm, kInputChunkBytes, &outputBytes, ACM_STREAMSIZEF_SOURCE) != 0) {
    return false;
  }
  std::vector<std::uint8_t> source(kInputChunkBytes);
  std::vector<std::uint8_t> target(outputBytes);
  ACMSTREAMHEADER header{};
  header.cbStruct = sizeof header;
  header.pbSrc = source.data();
  header.cbSrcLength = kInputChunkBytes;
  header.pbDst = target.data();
  header.cbDstLength = outputBytes;
  if (acmStreamPrepareHeader(acm, &header, 0) != 0) return false;
  std::size_t consumed = 0;
  std::size_t pending = 0;  // bytes at the front of `source` the decoder left over
  bool ok = true;
  for (;;) {
    const std::size_t more = std::min(kInputChunkBytes - pending, input.size() - consumed);
    std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(consumed), more,
                source.begin() + static_cast<std::ptrdiff_t>(pending));
    consumed += more;
    const bool last = consumed == input.size();
    header.cbSrcLength = static_cast<DWORD>(pending + more);
    const DWORD flags = ACM_STREAMCONVERTF_BLOCKALIGN | (last ? ACM_STREAMCONVERTF_END : 0);
    if (acmStreamConvert(acm, &header, flags) != 0) {
      ok = false;
      break;
    }
    out.insert(out.end(), target.begin(), target.begin() + header.cbDstLengthUsed);
    pending = header.cbSrcLength - header.cbSrcLengthUsed;
    std::copy_n(source.begin() + header.cbSrcLengthUsed, pending, source.begin());
    if (last && (pending == 0 || header.cbSrcLengthUsed == 0)) break;
  }
  header.cbSrcLength = kInputChunkBytes;
  acmStreamUnprepareHeader(acm, &header, 0);
  return ok;
}

}  // namespace

bool DecodeMp3(std::span<const std::uint8_t> file, DecodedSound& sound) {
  Mp3Stream stream;
  if (!FindStream(file, stream)) return false;
  MPEGLAYER3WAVEFORMAT compressed = CompressedFormat(stream);
  WAVEFORMATEX pcm = PcmFormat(stream);
  HACMSTREAM acm = nullptr;
  if (acmStreamOpen(&acm, nullptr, &compressed.wfx, &pcm, nullptr, 0, 0,
                    ACM_STREAMOPENF_NONREALTIME) != 0) {
    return false;
  }
  std::vector<std::uint8_t> bytes;
  const bool ok = ConvertAll(acm, file.subspan(stream.firstFrame), bytes);
  acmStreamClose(acm, 0);
  if (!ok || bytes.size() < sizeof(std::int16_t)) return false;
  sound.channels = stream.channels;
  sound.framesPerSecond = stream.framesPerSecond;
  sound.samples.resize(bytes.size() / sizeof(std::int16_t));
  std::memcpy(sound.samples.data(), bytes.data(), sound.samples.size() * sizeof(std::int16_t));
  return true;
}
