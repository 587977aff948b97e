/*
 * Turns a whole MP3 file in memory into interleaved 16-bit samples through an ACM stream.
 * DecodeMp3 takes the format from the file, describes both sides of the conversion, lets
 * ConvertAll gather the PCM bytes and then trims the encoder's gap. The output sound is written
 * only once decoding has given at least one whole frame, so a false result leaves it as it was.
 */
#include "platform/win32/win32_mp3.h"

#include "platform/mp3_header.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// The order matters: msacm.h needs mmreg.h's formats, which need mmsystem.h.
#include <mmreg.h>
#include <mmsystem.h>
#include <msacm.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>

namespace {

constexpr std::size_t kInputChunkBytes = 16 * 1024;

// The block size is one MP3 frame in bytes without padding, rounded down: 1152 samples at 128000
// bits and 44100 Hz give 144 * 128000 / 44100 = 417.
MPEGLAYER3WAVEFORMAT CompressedFormat(const Mp3Format& stream) {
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

// Channels and rate match the compressed side, so the stream only has to decode, not resample or
// mix.
WAVEFORMATEX PcmFormat(const Mp3Format& stream) {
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
  // Asks how much output a full input chunk can give, which sizes the target buffer for every
  // pass.
  if (acmStreamSize(acm, kInputChunkBytes, &outputBytes, ACM_STREAMSIZEF_SOURCE) != 0) {
    return false;
  }
  // The header keeps pointers into both vectors, so neither may be resized while it is prepared.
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
    // Fills up behind the leftover bytes: with 100 pending, at most 16284 new ones are read.
    const std::size_t more = std::min(kInputChunkBytes - pending, input.size() - consumed);
    std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(consumed), more,
                source.begin() + static_cast<std::ptrdiff_t>(pending));
    consumed += more;
    const bool last = consumed == input.size();
    header.cbSrcLength = static_cast<DWORD>(pending + more);
    // Only whole blocks are converted, so a frame split between chunks stays pending until its
    // rest arrives.
    const DWORD flags = ACM_STREAMCONVERTF_BLOCKALIGN | (last ? ACM_STREAMCONVERTF_END : 0);
    if (acmStreamConvert(acm, &header, flags) != 0) {
      ok = false;
      break;
    }
    out.insert(out.end(), target.begin(), target.begin() + header.cbDstLengthUsed);
    pending = header.cbSrcLength - header.cbSrcLengthUsed;
    std::copy_n(source.begin() + header.cbSrcLengthUsed, pending, source.begin());
    // After the last input the loop goes on with the leftovers alone, until none remain or the
    // decoder takes no more.
    if (last && (pending == 0 || header.cbSrcLengthUsed == 0)) break;
  }
  // ACM wants the length the header was prepared with, and the passes have changed it.
  header.cbSrcLength = kInputChunkBytes;
  acmStreamUnprepareHeader(acm, &header, 0);
  return ok;
}

// Windows' MP3 codec keeps the encoder's gap around the sound (and decodes
// the LAME header's frame as silence): it is cut off here, so that a voice
// sounds from its first sample and ends with its last.
void CutEncoderGap(std::span<const std::uint8_t> file, DecodedSound& sound) {
  const std::optional<Mp3EncoderGap> gap = ReadMp3EncoderGap(file);
  if (!gap) return;
  const std::size_t channels = static_cast<std::size_t>(sound.channels);
  const DecodedGap cut = DecodedGapOf(*gap, sound.samples.size() / channels);
  // Gaps count frames, the vector single samples: in stereo, 1000 frames are 2000 elements.
  sound.samples.erase(sound.samples.end() - static_cast<std::ptrdiff_t>(cut.end * channels),
                      sound.samples.end());
  sound.samples.erase(sound.samples.begin(),
                      sound.samples.begin() + static_cast<std::ptrdiff_t>(cut.front * channels));
}

}  // namespace

bool DecodeMp3(std::span<const std::uint8_t> file, DecodedSound& sound) {
  const std::optional<Mp3Format> stream = FindMp3Format(file);
  if (!stream) return false;
  MPEGLAYER3WAVEFORMAT compressed = CompressedFormat(*stream);
  WAVEFORMATEX pcm = PcmFormat(*stream);
  HACMSTREAM acm = nullptr;
  // Non-real-time lets the decoder take longer than the sound would play.
  if (acmStreamOpen(&acm, nullptr, &compressed.wfx, &pcm, nullptr, 0, 0,
                    ACM_STREAMOPENF_NONREALTIME) != 0) {
    return false;
  }
  std::vector<std::uint8_t> bytes;
  const bool ok = ConvertAll(acm, file.subspan(stream->firstFrame), bytes);
  acmStreamClose(acm, 0);
  const std::size_t frameBytes = static_cast<std::size_t>(stream->channels) * sizeof(std::int16_t);
  if (!ok || bytes.size() < frameBytes) return false;
  sound.channels = stream->channels;
  sound.framesPerSecond = stream->framesPerSecond;
  // An incomplete last frame is dropped: 10 bytes of stereo make 2 frames, so 4 samples, and the
  // copy takes 8 bytes.
  sound.samples.resize(bytes.size() / frameBytes * static_cast<std::size_t>(stream->channels));
  std::memcpy(sound.samples.data(), bytes.data(), sound.samples.size() * sizeof(std::int16_t));
  // Needs the channels and samples set above.
  CutEncoderGap(file, sound);
  return true;
}
