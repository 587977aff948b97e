// The Windows kit's MP3 decoding of one file, as the kit decodes its voices:
//   decode_voice.exe VOICE.mp3 DECODED.raw
// writes the samples (s16le, interleaved) and prints "CHANNELS RATE" for
// tests/voice/decoded_voice.py to check.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/win32/win32_mp3.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: decode_voice VOICE.mp3 DECODED.raw\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  DecodedSound sound;
  if (!DecodeMp3(file, sound)) {
    std::fprintf(stderr, "decode_voice: %s does not decode\n", argv[1]);
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(sound.samples.data()),
            static_cast<std::streamsize>(sound.samples.size() * sizeof(std::int16_t)));
  std::printf("%d %d\n", sound.channels, sound.framesPerSecond);
  return out.good() ? 0 : 1;
}
