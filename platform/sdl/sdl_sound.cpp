// Sound: whole files decoded in the background from their load on, each
// sound played on mixer channels of its own so that its plays can overlap.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "platform/sdl/sdl_kit_state.h"

namespace {

constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
// The mixer mixes blocks of 256 frames, 5.8 ms: a play starts in the next
// block mixed, 2.9 ms later on average.
constexpr int kMixFrames = 256;
// What the sound server is asked to hold ahead of the speaker, in ms. SDL
// would ask PulseAudio to hold one mixing block, and a block that small
// breaks up; libpulse takes the amount from PULSE_LATENCY_MSEC instead, so
// the kit sets that before audio opens (unless the player has): a play waits
// for a small block, and the server still holds enough to play unbroken with
// every core busy. 18 ms played so in the latency bench (bench/latency) and
// sounds a press as soon as a bare program's 1,024-frame buffer does, the
// game's wait for its next frame included; 24 ms was 9 ms later.
constexpr const char* kServerBufferMs = "18";
constexpr std::size_t kLongestPath = 4096;
// A voice is a second or two, tens of KiB. SDL_mixer reads and decodes a file
// whole: a file of gigabytes would hold its first play (and the window) for
// minutes, or exhaust memory. 4 MiB is minutes of MP3.
constexpr off_t kLargestSoundFile = off_t{4} << 20;

// The game names files Windows-style (".\\voice\\heya.mp3"); either separator works.
std::string ToLocalPath(const char* path) {
  std::string local(path);
  std::replace(local.begin(), local.end(), '\\', '/');
  return local;
}

// A directory or an empty file can be opened, but is no sound; nor is a file
// the player may not read (told now, as the decode comes later).
bool IsFileOfSoundSize(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
         info.st_size <= kLargestSoundFile && access(path, R_OK) == 0;
}

// Decodes the whole file. The kit closes the file itself: SDL_mixer 2.6 leaves
// it open when it recognises no format in it (a text file, say).
Mix_Chunk* Decode(const char* path) {
  SDL_RWops* file = SDL_RWFromFile(path, "rb");
  if (file == nullptr) return nullptr;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(file, 0);
  SDL_RWclose(file);
  return chunk;
}

// The folder installed with the game that holds its voices: configured
// relative to the program's own folder (or absolute), so that it is found
// wherever the installed tree was put.
std::string InstalledDataFolder() {
  const std::string_view fromProgram = QUIMBLEROO_DATA_FROM_PROGRAM;
  if (fromProgram.empty() || fromProgram.front() == '/') return std::string(fromProgram);
  char* programFolder = SDL_GetBasePath();  // ends in a separator
  if (programFolder == nullptr) return {};
  std::string folder = programFolder + std::string(fromProgram);
  SDL_free(programFolder);
  return folder;
}

// Where the sound file named `path` is. The game's own copy, in the data
// folder installed with it, comes first: any MP3 a user keeps in a voice/
// folder of the directory the game starts in is left alone. The working
// directory serves where no data folder holds the file (a build run from its
// checkout). Empty when neither holds a file of sound size.
std::string FindSoundFile(const KitSound& sound, const char* path) {
  std::string local = ToLocalPath(path);
  if (local.empty() || local.size() >= kLongestPath) return {};
  if (local.front() != '/' && !sound.installedDataFolder.empty()) {
    std::string_view relative = local;
    while (relative.starts_with("./")) relative.remove_prefix(2);
    std::string installed = sound.installedDataFolder + "/" + std::string(relative);
    if (installed.size() < kLongestPath && IsFileOfSoundSize(installed.c_str())) return installed;
  }
  if (IsFileOfSoundSize(local.c_str())) return local;
  return {};
}

// The game loads its voices in its first frame and plays one at the player's
// first press: decoding them there would hold up the first frame by the time
// a decode takes. So each file is decoded on a thread of its own, and the
// first play of the sound waits for it if it has not finished by then. The
// decodes take turns: SDL_mixer sets up its decoders on their first use,
// which two at once would race on. The threads are SDL's, which frees what
// SDL keeps for a thread (its error text) when the thread ends.
int DecodeInTurn(void* slotToFill) {
  auto& slot = *static_cast<SoundSlot*>(slotToFill);
  SDL_mutex* turn = Kit().sound.decodeTurn;
  SDL_LockMutex(turn);
  slot.chunk = Decode(slot.file.c_str());
  SDL_UnlockMutex(turn);
  return 0;
}

void StartDecode(KitSound& sound, SoundSlot& slot) {
  if (sound.decodeTurn != nullptr) slot.decoding = SDL_CreateThread(DecodeInTurn, "decode", &slot);
  if (slot.decoding == nullptr) slot.chunk = Decode(slot.file.c_str());  // no thread: decode now
}

SoundSlot* LoadedSlot(KitState& kit, int handle) {
  if (handle < 0 || handle >= kit.sound.loadedCount) return nullptr;
  return &kit.sound.slots[static_cast<std::size_t>(handle)];
}

}  // namespace

// Through SDL_mixer's master volume, which it applies as it mixes every
// channel: a voice playing falls silent at once and plays on unheard.
void SoundMute(const KitState& kit, bool muted) {
  if (!kit.sound.audioOpen) return;
  const int volume = muted ? 0 : MIX_MAX_VOLUME;
  if (Mix_MasterVolume(-1) != volume) Mix_MasterVolume(volume);
}

void SoundOpen(KitState& kit) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    KitReport("no sound", SDL_GetError());
    return;
  }
  // MP3 support is loaded on demand; without it MP3 loads fail one by one.
  Mix_Init(MIX_INIT_MP3);
  kit.sound.mixerStarted = true;
  SDL_setenv("PULSE_LATENCY_MSEC", kServerBufferMs, 0);
  if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kOutputChannels, kMixFrames) != 0) {
    KitReport("no sound", Mix_GetError());
    return;
  }
  kit.sound.audioOpen = true;
  kit.sound.installedDataFolder = InstalledDataFolder();
  kit.sound.decodeTurn = SDL_CreateMutex();
  // Channels are handed out per sound at load; none are spare.
  Mix_AllocateChannels(0);
}

void SoundClose(KitState& kit) {
  if (kit.sound.audioOpen) Mix_HaltChannel(-1);
  // Decodes still running are waited for: they use the mixer closed below.
  for (SoundSlot& slot : kit.sound.slots) {
    if (Mix_Chunk* samples = SoundSamples(slot)) Mix_FreeChunk(samples);
  }
  if (kit.sound.decodeTurn != nullptr) SDL_DestroyMutex(kit.sound.decodeTurn);
  if (kit.sound.audioOpen) Mix_CloseAudio();
  if (kit.sound.mixerStarted) Mix_Quit();
  kit.sound = KitSound{};
}

// A file that is there gets its handle at once, before it is decoded; one
// that does not decode plays as nothing, as a handle of -1 does.
int LoadSoundMem(const char* path, int bufferCount, int /*unused*/) {
  KitState& kit = Kit();
  if (!kit.sound.audioOpen || kit.sound.loadedCount == kMostSounds || path == nullptr) return -1;
  std::string file = FindSoundFile(kit.sound, path);
  if (file.empty()) return -1;
  // The decode opens it later, when the working directory may be another.
  std::error_code noPath;
  if (const auto absolute = std::filesystem::absolute(file, noPath); !noPath) file = absolute;

  const int buffers = std::clamp(bufferCount, 1, kMostBuffersPerSound);
  const int firstChannel = kit.sound.channelsInUse;
  if (Mix_AllocateChannels(firstChannel + buffers) != firstChannel + buffers) return -1;
  kit.sound.channelsInUse = firstChannel + buffers;
  const int handle = kit.sound.loadedCount++;
  SoundSlot& slot = kit.sound.slots[static_cast<std::size_t>(handle)];
  slot = SoundSlot{std::move(file), nullptr, nullptr, firstChannel, buffers, 0};
  StartDecode(kit.sound, slot);
  return handle;
}

Mix_Chunk* SoundSamples(SoundSlot& slot) {
  if (slot.decoding != nullptr) SDL_WaitThread(slot.decoding, nullptr);
  slot.decoding = nullptr;
  return slot.chunk;
}

int PlaySoundMem(int handle, int /*playType*/, int /*fromStart*/) {
  SoundSlot* slot = LoadedSlot(Kit(), handle);
  if (slot == nullptr) return -1;
  Mix_Chunk* samples = SoundSamples(*slot);
  if (samples == nullptr) return -1;
  // Playing on a channel that is still busy restarts it, so the play after
  // the last buffer cuts the oldest one short instead of being dropped.
  const int channel = slot->firstChannel + slot->nextBuffer;
  slot->nextBuffer = (slot->nextBuffer + 1) % slot->bufferCount;
  return Mix_PlayChannel(channel, samples, 0) == channel ? 0 : -1;
}
