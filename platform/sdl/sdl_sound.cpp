// Sound: whole files decoded at load, each sound played on mixer channels of
// its own so that its plays can overlap.
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/sdl/sdl_kit_state.h"

namespace {

constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
// The mixer mixes blocks of 256 frames, 5.8 ms: a play starts in the next
// block mixed, 2.9 ms later on average.
constexpr int kMixFrames = 256;
// What the sound server holds ahead of the speaker, in ms: the 1,024 frames
// that a bare SDL program needs on a busy machine to play without a break,
// rounded up. SDL would ask PulseAudio to hold one mixing block, and a block
// that small breaks up; libpulse takes the amount from PULSE_LATENCY_MSEC
// instead, so the kit sets that before audio opens (unless the player has):
// a play waits for a small block, and still goes to the speaker behind as
// much sound as the bare program keeps there.
constexpr const char* kServerBufferMs = "24";
constexpr std::size_t kLongestPath = 4096;
// A voice is a second or two, tens of KiB. SDL_mixer reads and decodes a file
// whole, in the game's first frame: a file of gigabytes would hold that frame
// (and the window) for minutes, or exhaust memory. 4 MiB is minutes of MP3.
constexpr off_t kLargestSoundFile = off_t{4} << 20;

// The game names files Windows-style (".\\voice\\heya.mp3"); either separator works.
std::string ToLocalPath(const char* path) {
  std::string local(path);
  std::replace(local.begin(), local.end(), '\\', '/');
  return local;
}

// A directory or an empty file can be opened, but is no sound.
bool IsFileOfSoundSize(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
         info.st_size <= kLargestSoundFile;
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

// Where the sound file named `path` is. The working directory comes first; a
// game started from elsewhere (a terminal in the player's home) finds the
// copy installed with it. Empty when neither holds a file of sound size.
std::string FindSoundFile(const KitSound& sound, const char* path) {
  std::string local = ToLocalPath(path);
  if (local.empty() || local.size() >= kLongestPath) return {};
  if (IsFileOfSoundSize(local.c_str())) return local;
  if (local.front() == '/' || sound.installedDataFolder.empty()) return {};
  std::string_view relative = local;
  while (relative.starts_with("./")) relative.remove_prefix(2);
  std::string installed = sound.installedDataFolder + "/" + std::string(relative);
  if (installed.size() >= kLongestPath || !IsFileOfSoundSize(installed.c_str())) return {};
  return installed;
}

SoundSlot* LoadedSlot(KitState& kit, int handle) {
  if (handle < 0 || handle >= kit.sound.loadedCount) return nullptr;
  return &kit.sound.slots[static_cast<std::size_t>(handle)];
}

}  // namespace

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
  // Channels are handed out per sound at load; none are spare.
  Mix_AllocateChannels(0);
}

void SoundClose(KitState& kit) {
  if (kit.sound.audioOpen) Mix_HaltChannel(-1);
  for (SoundSlot& slot : kit.sound.slots) {
    if (slot.chunk != nullptr) Mix_FreeChunk(slot.chunk);
  }
  if (kit.sound.audioOpen) Mix_CloseAudio();
  if (kit.sound.mixerStarted) Mix_Quit();
  kit.sound = KitSound{};
}

int LoadSoundMem(const char* path, int bufferCount, int /*unused*/) {
  KitState& kit = Kit();
  if (!kit.sound.audioOpen || kit.sound.loadedCount == kMostSounds || path == nullptr) return -1;
  const std::string file = FindSoundFile(kit.sound, path);
  if (file.empty()) return -1;
  Mix_Chunk* chunk = Decode(file.c_str());
  if (chunk == nullptr) return -1;

  const int buffers = std::clamp(bufferCount, 1, kMostBuffersPerSound);
  const int firstChannel = kit.sound.channelsInUse;
  if (Mix_AllocateChannels(firstChannel + buffers) != firstChannel + buffers) {
    Mix_FreeChunk(chunk);
    return -1;
  }
  kit.sound.channelsInUse = firstChannel + buffers;
  const int handle = kit.sound.loadedCount++;
  kit.sound.slots[static_cast<std::size_t>(handle)] = SoundSlot{chunk, firstChannel, buffers, 0};
  return handle;
}

int PlaySoundMem(int handle, int /*playType*/, int /*fromStart*/) {
  SoundSlot* slot = LoadedSlot(Kit(), handle);
  if (slot == nullptr) return -1;
  // Playing on a channel that is still busy restarts it, so the play after
  // the last buffer cuts the oldest one short instead of being dropped.
  const int channel = slot->firstChannel + slot->nextBuffer;
  slot->nextBuffer = (slot->nextBuffer + 1) % slot->bufferCount;
  return Mix_PlayChannel(channel, slot->chunk, 0) == channel ? 0 : -1;
}
