// Sound: whole files decoded at load, and every play mixed by the kit into
// one waveOut stream. Separate streams for overlapping plays arrive disturbed
// when the system's sound server rewinds them one by one; one stream that
// already holds the mix arrives as it was made.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/win32_kit_state.h"
// After windows.h, which it needs.
#include <mmsystem.h>

#include "platform/win32/win32_mp3.h"
#include "platform/win32/win32_sound_files.h"

namespace {

constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
// Three blocks of 512 frames, 11.6 ms each: a play starts in the next block
// mixed, which plays behind the two still queued, 29 ms after the play on
// average; the smallest queue that a bare waveOut program plays unbroken
// with under wine here. A deeper one would keep no break away there: wine's
// own stream to the sound server holds 30 ms, and breaks up on a busy
// machine whatever the program queues. On Windows the class scheduler
// (below) runs the mixer in time to refill a block while two still play.
constexpr std::size_t kBlockFrames = 512;
constexpr std::size_t kBlockCount = 3;
constexpr int kMostSounds = 16;
constexpr int kMostBuffersPerSound = 8;

// One loaded sound: its samples at the output's rate, interleaved stereo, and
// where each of its buffers is in them.
struct Sound {
  std::vector<std::int16_t> frames;
  std::array<std::size_t, kMostBuffersPerSound> playAt{};  // sample index; frames.size(): still
  int bufferCount = 0;
  int nextBuffer = 0;
};

struct Output {
  HWAVEOUT device = nullptr;
  HANDLE blockDone = nullptr;  // signalled by the device as each block is played
  HANDLE mixer = nullptr;      // the thread that mixes into the blocks
  bool stopping = false;       // under `lock`
  bool muted = false;          // under `lock`: every play goes on unheard
  CRITICAL_SECTION lock{};     // the sounds' play positions, shared with the mixer
  std::array<WAVEHDR, kBlockCount> headers{};
  std::array<std::array<std::int16_t, kBlockFrames * kOutputChannels>, kBlockCount> blocks{};
  std::array<Sound, kMostSounds> sounds{};
  int soundCount = 0;
};

Output* output = nullptr;  // only while a device is open

std::int16_t Clamped(int sum) {
  return static_cast<std::int16_t>(std::clamp(sum, -32768, 32767));
}

// Three plays of a loud voice at once sum past 16 bits: they are clamped.
void MixInto(Output& out, std::array<std::int16_t, kBlockFrames * kOutputChannels>& block) {
  std::array<int, kBlockFrames * kOutputChannels> sum{};
  EnterCriticalSection(&out.lock);
  for (int s = 0; s < out.soundCount; ++s) {
    Sound& sound = out.sounds[static_cast<std::size_t>(s)];
    for (int b = 0; b < sound.bufferCount; ++b) {
      std::size_t& at = sound.playAt[static_cast<std::size_t>(b)];
      const std::size_t count = std::min(sum.size(), sound.frames.size() - at);
      for (std::size_t i = 0; i < count; ++i) sum[i] += sound.frames[at + i];
      at += count;
    }
  }
  const bool muted = out.muted;
  LeaveCriticalSection(&out.lock);
  if (muted) sum.fill(0);
  std::transform(sum.begin(), sum.end(), block.begin(), Clamped);
}

bool Stopping(Output& out) {
  EnterCriticalSection(&out.lock);
  const bool stopping = out.stopping;
  LeaveCriticalSection(&out.lock);
  return stopping;
}

// Windows' multimedia class scheduler runs a thread that says it plays sound
// ahead of ordinary ones, for any user; a thread priority alone goes before
// the program's own threads only. Its avrt.dll is loaded from the system
// folder when the mixer starts, so that the exe imports nothing more and
// plays on where it is missing or refuses (wine's takes the call and
// changes nothing).
class MultimediaClass {
 public:
  MultimediaClass() {
    library_ = LoadLibraryExW(L"avrt.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library_ == nullptr) return;
    using Enter = HANDLE(WINAPI*)(LPCWSTR, LPDWORD);
    const auto enter = Function<Enter>("AvSetMmThreadCharacteristicsW");
    DWORD taskIndex = 0;
    if (enter != nullptr) task_ = enter(L"Pro Audio", &taskIndex);
  }
  ~MultimediaClass() {
    using Leave = BOOL(WINAPI*)(HANDLE);
    const auto leave = Function<Leave>("AvRevertMmThreadCharacteristics");
    if (task_ != nullptr && leave != nullptr) leave(task_);
    if (library_ != nullptr) FreeLibrary(library_);
  }
  MultimediaClass(const MultimediaClass&) = delete;
  MultimediaClass& operator=(const MultimediaClass&) = delete;

 private:
  template <typename Pointer>
  Pointer Function(const char* name) const {
    if (library_ == nullptr) return nullptr;
    // Through the generic function type, which casts to any other.
    return reinterpret_cast<Pointer>(reinterpret_cast<void (*)()>(GetProcAddress(library_, name)));
  }

  HMODULE library_ = nullptr;
  HANDLE task_ = nullptr;
};

// Keeps every block queued: each one the device hands back is mixed anew.
DWORD WINAPI RunMixer(void* parameter) {
  Output& out = *static_cast<Output*>(parameter);
  const MultimediaClass proAudio;
  while (!Stopping(out)) {
    for (std::size_t i = 0; i < kBlockCount; ++i) {
      WAVEHDR& header = out.headers[i];
      if ((header.dwFlags & WHDR_DONE) == 0 && (header.dwFlags & WHDR_INQUEUE) != 0) continue;
      MixInto(out, out.blocks[i]);
      header.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
      waveOutWrite(out.device, &header, sizeof header);
    }
    WaitForSingleObject(out.blockDone, 100);
  }
  return 0;
}

bool OpenDevice(Output& out) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = kOutputChannels;
  format.nSamplesPerSec = kFrequency;
  format.wBitsPerSample = 16;
  format.nBlockAlign = kOutputChannels * 2;
  format.nAvgBytesPerSec = kFrequency * format.nBlockAlign;
  out.blockDone = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (out.blockDone == nullptr) return false;
  if (waveOutOpen(&out.device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(out.blockDone), 0,
                  CALLBACK_EVENT) != MMSYSERR_NOERROR) {
    out.device = nullptr;
    return false;
  }
  for (std::size_t i = 0; i < kBlockCount; ++i) {
    WAVEHDR& header = out.headers[i];
    header.lpData = reinterpret_cast<LPSTR>(out.blocks[i].data());
    header.dwBufferLength = sizeof out.blocks[i];
    waveOutPrepareHeader(out.device, &header, sizeof header);
    header.dwFlags |= WHDR_DONE;  // free for the mixer's first pass
  }
  return true;
}

void CloseDevice(Output& out) {
  if (out.device != nullptr) {
    waveOutReset(out.device);
    for (WAVEHDR& header : out.headers) waveOutUnprepareHeader(out.device, &header, sizeof header);
    waveOutClose(out.device);
  }
  if (out.blockDone != nullptr) CloseHandle(out.blockDone);
}

// The decoded samples as interleaved stereo at the output's rate: mono is
// copied to both sides, another rate is resampled linearly.
std::vector<std::int16_t> ToOutputFormat(const DecodedSound& sound) {
  const std::size_t channels = static_cast<std::size_t>(sound.channels);
  const std::size_t inFrames = sound.samples.size() / channels;
  const std::size_t outFrames =
      inFrames * kFrequency / static_cast<std::size_t>(sound.framesPerSecond);
  std::vector<std::int16_t> out(outFrames * kOutputChannels);
  for (std::size_t f = 0; f < outFrames; ++f) {
    const double at = static_cast<double>(f) * sound.framesPerSecond / kFrequency;
    const std::size_t before = std::min(static_cast<std::size_t>(at), inFrames - 1);
    const std::size_t after = std::min(before + 1, inFrames - 1);
    const double weight = at - static_cast<double>(before);
    for (std::size_t c = 0; c < kOutputChannels; ++c) {
      const std::size_t from = std::min(c, channels - 1);
      const double value = sound.samples[before * channels + from] * (1 - weight) +
                           sound.samples[after * channels + from] * weight;
      out[f * kOutputChannels + c] = static_cast<std::int16_t>(value);
    }
  }
  return out;
}

}  // namespace

void SoundOpen() {
  auto* out = new Output;
  InitializeCriticalSection(&out->lock);
  if (!OpenDevice(*out)) {
    std::fprintf(stderr, "quimbleroo: no sound: no audio device opens\n");
    CloseDevice(*out);
    DeleteCriticalSection(&out->lock);
    delete out;
    return;
  }
  out->mixer = CreateThread(nullptr, 0, RunMixer, out, 0, nullptr);
  // It does little, and late is a gap in the sound: it goes before the game.
  if (out->mixer != nullptr) SetThreadPriority(out->mixer, THREAD_PRIORITY_TIME_CRITICAL);
  output = out;
}

void SoundClose() {
  if (output == nullptr) return;
  EnterCriticalSection(&output->lock);
  output->stopping = true;
  LeaveCriticalSection(&output->lock);
  SetEvent(output->blockDone);
  if (output->mixer != nullptr) {
    WaitForSingleObject(output->mixer, INFINITE);
    CloseHandle(output->mixer);
  }
  CloseDevice(*output);
  DeleteCriticalSection(&output->lock);
  delete output;
  output = nullptr;
}

// The blocks mixed from now on are silent; those queued already, up to
// eight, are played out.
void SoundMute(bool muted) {
  if (output == nullptr) return;
  EnterCriticalSection(&output->lock);
  output->muted = muted;
  LeaveCriticalSection(&output->lock);
}

// MP3 only, the form of the game's voices: anything else loads as -1.
int LoadSoundMem(const char* path, int bufferCount, int /*unused*/) {
  if (output == nullptr || path == nullptr || output->soundCount == kMostSounds) return -1;
  std::vector<std::uint8_t> file;
  DecodedSound decoded;
  if (!ReadSoundFile(path, file) || !DecodeMp3(file, decoded)) return -1;
  Sound sound;
  sound.frames = ToOutputFormat(decoded);
  sound.bufferCount = std::clamp(bufferCount, 1, kMostBuffersPerSound);
  sound.playAt.fill(sound.frames.size());
  EnterCriticalSection(&output->lock);
  const int handle = output->soundCount++;
  output->sounds[static_cast<std::size_t>(handle)] = std::move(sound);
  LeaveCriticalSection(&output->lock);
  return handle;
}

// Starts the handle's next buffer from the top; once every buffer is playing,
// the oldest starts over.
int PlaySoundMem(int handle, int /*playType*/, int /*fromStart*/) {
  if (output == nullptr || handle < 0 || handle >= output->soundCount) return -1;
  EnterCriticalSection(&output->lock);
  Sound& sound = output->sounds[static_cast<std::size_t>(handle)];
  sound.playAt[static_cast<std::size_t>(sound.nextBuffer)] = 0;
  sound.nextBuffer = (sound.nextBuffer + 1) % sound.bufferCount;
  LeaveCriticalSection(&output->lock);
  return 0;
}
