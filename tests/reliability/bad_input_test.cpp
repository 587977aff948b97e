// The real program against what a machine can get wrong: voice files missing
// or damaged, no sound device, no display.
// Each case prepares a working folder and an environment of its own and starts
// the game there. It must then either run, and end with status 0 when asked to
// quit the way a desktop asks (SIGTERM, which SDL turns into a quit event), or,
// where it cannot start, end by itself with status 255 and one line on stderr.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/socket_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kRunFor = 1s;      // after SDL has started: well into play
constexpr auto kEndWithin = 10s;  // generous for the sanitizer build; a hang takes forever
constexpr uid_t kNobody = 65534;

// Where and how one run of the game happens.
struct Launch {
  fs::path folder;  // the working folder, holding voice/
  fs::path game = QUIMBLEROO_GAME;
  std::map<std::string, std::string> environment;
  bool unprivileged = false;  // run as nobody when the tests run as root, so permissions bite
  std::vector<fs::path> leftBehind;  // outside the folder, removed after the run

  fs::path Voice(const char* name) const { return folder / "voice" / name; }
  void Unset(const std::string& name) { environment.erase(name); }
};

struct Ended {
  bool byItself = false;  // it ended before being asked to quit
  bool hung = false;      // still running at the deadline, then killed
  int status = -1;        // exit status, or 128 + the signal that ended it
  std::string standardError;
};

std::map<std::string, std::string> CurrentEnvironment() {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::size_t equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  return variables;
}

// The environment of a desktop session whose game sees only SDL's headless
// drivers: dummy video, sound written to a file in the folder.
Launch FreshLaunch(const fs::path& folder) {
  Launch launch;
  launch.folder = folder;
  launch.environment = CurrentEnvironment();
  fs::create_directories(folder / "voice");
  for (const char* voice : {"heya.mp3", "hoouuuuuuuu.mp3"}) {
    fs::copy_file(fs::path(QUIMBLEROO_SOURCE_DIR) / "voice" / voice, launch.Voice(voice));
  }
  // A session has its runtime folder; without one the Wayland library prints
  // a complaint of its own when SDL tries it, as it does for one whose path
  // is too long for a socket's: it is kept short, whatever TMPDIR is.
  const fs::path runtime = MakeSocketFolder();
  launch.leftBehind.push_back(runtime);
  launch.environment["XDG_RUNTIME_DIR"] = runtime.string();
  launch.environment["SDL_VIDEODRIVER"] = "dummy";
  launch.environment["SDL_AUDIODRIVER"] = "disk";
  launch.environment["SDL_DISKAUDIOFILE"] = (folder / "played.pcm").string();
  launch.Unset("DISPLAY");
  launch.Unset("WAYLAND_DISPLAY");
  return launch;
}

[[noreturn]] void BecomeTheGame(const Launch& launch, int standardError) {
  dup2(standardError, STDERR_FILENO);
  const int nothing = open("/dev/null", O_RDWR);
  dup2(nothing, STDIN_FILENO);
  dup2(nothing, STDOUT_FILENO);
  if (launch.unprivileged && geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
    _exit(125);
  }
  if (chdir(launch.folder.c_str()) != 0) _exit(126);
  std::vector<std::string> entries;
  for (const auto& [name, value] : launch.environment) entries.push_back(name + "=" + value);
  std::vector<char*> environment;
  for (std::string& entry : entries) environment.push_back(entry.data());
  environment.push_back(nullptr);
  char* const arguments[] = {const_cast<char*>(launch.game.c_str()), nullptr};
  execve(launch.game.c_str(), arguments, environment.data());
  _exit(127);
}

using Clock = std::chrono::steady_clock;

// Polls until `pid` has ended, giving its exit status, or until `ready()` holds
// or `deadline` passes, giving -1.
template <typename Condition>
int WaitUntil(pid_t pid, Clock::time_point deadline, Condition ready) {
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (ready() || Clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(20ms);
  }
}

int WaitForExit(pid_t pid, Clock::time_point deadline) {
  return WaitUntil(pid, deadline, [] { return false; });
}

// SDL turns SIGTERM into its quit event once it has started; before that the
// signal would simply kill the process, so the test waits for SDL's handler.
bool CatchesSigterm(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("SigCgt:")) {
      return ((std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1) != 0;
    }
  }
  return false;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Starts the game; once it has run for kRunFor past its start, asks it to
// quit. One that is to refuse to start is given kEndWithin to end by itself:
// after SDL has started, a refusal in the sanitizer build on a loaded machine
// (the leak check at the exit) can take more than kRunFor.
Ended RunGame(const Launch& launch, bool refuses) {
  const fs::path errorFile = launch.folder / "stderr.txt";
  const int standardError = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const pid_t pid = fork();
  if (pid == 0) BecomeTheGame(launch, standardError);
  close(standardError);

  Ended ended;
  // Start-up, until SDL catches SIGTERM, then play; a refusal ends in either.
  ended.status = WaitUntil(pid, Clock::now() + kEndWithin, [pid] { return CatchesSigterm(pid); });
  if (ended.status == -1)
    ended.status = WaitForExit(pid, Clock::now() + (refuses ? kEndWithin : kRunFor));
  ended.byItself = ended.status != -1;
  if (!ended.byItself) {
    kill(pid, SIGTERM);
    ended.status = WaitForExit(pid, Clock::now() + kEndWithin);
  }
  if (ended.status == -1) {
    ended.hung = true;
    kill(pid, SIGKILL);
    ended.status = WaitForExit(pid, Clock::time_point::max());
  }
  ended.standardError = ReadAll(errorFile);
  return ended;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The kit's own lines: everything else on stderr is SDL's or a library's.
std::vector<std::string> KitLines(const std::string& text) {
  std::vector<std::string> kitLines;
  for (const std::string& line : Lines(text)) {
    if (line.starts_with("quimbleroo: ")) kitLines.push_back(line);
  }
  return kitLines;
}

// --- Ways to spoil the voices: each is done to both files ---

template <typename Spoil>
void SpoilVoices(const Launch& launch, Spoil spoil) {
  for (const char* voice : {"heya.mp3", "hoouuuuuuuu.mp3"}) spoil(launch.Voice(voice));
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The same bytes on every run: a failure replays.
void WriteRandomBytes(const fs::path& path) {
  std::mt19937 random(0x5eed);
  std::string bytes(64 * 1024, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  WriteText(path, bytes);
}

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Half a second of a 440 Hz square wave, 16-bit mono 22 050 Hz: a good sound
// in a WAV file, whatever its name says.
void WriteWav(const fs::path& path) {
  constexpr std::uint32_t kRate = 22050;
  constexpr std::uint32_t kSamples = kRate / 2;
  std::string wav = "RIFF";
  PutLittleEndian(wav, 36 + 2 * kSamples, 4);
  wav += "WAVEfmt ";
  PutLittleEndian(wav, 16, 4);
  PutLittleEndian(wav, 1, 2);  // PCM
  PutLittleEndian(wav, 1, 2);  // mono
  PutLittleEndian(wav, kRate, 4);
  PutLittleEndian(wav, 2 * kRate, 4);
  PutLittleEndian(wav, 2, 2);
  PutLittleEndian(wav, 16, 2);
  wav += "data";
  PutLittleEndian(wav, 2 * kSamples, 4);
  for (std::uint32_t i = 0; i < kSamples; ++i) {
    PutLittleEndian(wav, (i * 880 / kRate) % 2 == 0 ? 0x2000 : 0xE000, 2);
  }
  WriteText(path, wav);
}

// --- Other things to take away ---

// A fontconfig configuration that sees the fonts in `fontFolder` only.
void UseOnlyFontsIn(Launch& launch, const fs::path& fontFolder) {
  const fs::path config = launch.folder / "fonts.conf";
  WriteText(config,
            "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
            "<fontconfig>\n  <dir>" +
                fontFolder.string() + "</dir>\n  <cachedir>" +
                (launch.folder / "font-cache").string() + "</cachedir>\n</fontconfig>\n");
  launch.environment["FONTCONFIG_FILE"] = config.string();
}

// A sanitizer's options (NAME=VALUE, separated by colons), with the
// suppressions file they name copied into `folder` and named there instead.
std::string WithSuppressionsCopiedTo(std::string options, const fs::path& folder,
                                     const std::string& copyName) {
  const std::string key = "suppressions=";
  const std::size_t start = options.starts_with(key) ? 0 : options.find(":" + key);
  if (start == std::string::npos) return options;
  const std::size_t valueStart = options.find('=', start) + 1;
  const std::size_t valueLength = options.find(':', valueStart) - valueStart;  // npos: to the end
  const fs::path copy = folder / copyName;
  fs::copy_file(options.substr(valueStart, valueLength), copy);
  return options.replace(valueStart, valueLength, copy.string());
}

// Runs the game as nobody (when the tests run as root), so that file modes
// bite. The user nobody cannot enter a folder open to its owner only, as a
// checkout under /root or in a mktemp -d folder is: the game, and any
// sanitizer suppressions file the environment names, run from copies in the
// test's own folder.
void RunAsNobody(Launch& launch) {
  launch.unprivileged = true;
  const fs::path copies = launch.folder / "for-nobody";
  fs::create_directory(copies);
  launch.game = copies / fs::path(QUIMBLEROO_GAME).filename();
  fs::copy_file(QUIMBLEROO_GAME, launch.game);
  for (const char* variable : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    const auto options = launch.environment.find(variable);
    if (options == launch.environment.end()) continue;
    options->second =
        WithSuppressionsCopiedTo(options->second, copies, std::string(variable) + ".supp");
  }
}

// Every folder above `path` lets others through: nobody can reach it.
bool OthersCanReach(const fs::path& path) {
  for (fs::path folder = path.parent_path(); folder != folder.parent_path();
       folder = folder.parent_path()) {
    if ((fs::status(folder).permissions() & fs::perms::others_exec) == fs::perms::none) {
      return false;
    }
  }
  return true;
}

void LeaveSdlToFindADisplay(Launch& launch) {
  launch.Unset("SDL_VIDEODRIVER");
  launch.Unset("SDL_AUDIODRIVER");
}

// Whether an X server, live or dead, holds display number `display`: its lock
// file or socket file, or its abstract socket, which /proc/net/unix lists for
// every server sharing this network namespace (those in other chroots too).
bool DisplayClaimed(const std::string& display) {
  if (fs::exists("/tmp/.X" + display + "-lock") || fs::exists("/tmp/.X11-unix/X" + display)) {
    return true;
  }
  const std::string abstractSocket = " @/tmp/.X11-unix/X" + display;
  std::ifstream sockets("/proc/net/unix");
  for (std::string line; std::getline(sockets, line);) {
    if (line.ends_with(abstractSocket)) return true;
  }
  return false;
}

// An X server that has crashed: its socket is still there, and nothing answers
// on it. Its display number is one no server claims (a killed run may have
// left a socket or lock file behind), from a range far above those -displayfd
// hands out (the lowest free one), so no other test's server comes up on it.
void PointAtACrashedXServer(Launch& launch) {
  constexpr int kFirstDisplay = 600;
  constexpr int kDisplays = 300;
  for (int tried = 0; tried < kDisplays; ++tried) {
    const std::string display = std::to_string(kFirstDisplay + (getpid() + tried) % kDisplays);
    if (DisplayClaimed(display)) continue;
    const std::string socket = "/tmp/.X11-unix/X" + display;
    // Start it, wait up to 10 s for its socket, then kill it as a crash would.
    // Exit status 3: the server ended by itself before its socket was there.
    const std::string waitForSocket = "for _ in $(seq 200); do [ -S " + socket +
                                      " ] && break; kill -0 $server 2>/dev/null || exit 3; "
                                      "sleep 0.05; done; ";
    const std::string command =
        "Xvfb :" + display + " -nolisten tcp >/dev/null 2>&1 & server=$!; " + waitForSocket +
        "kill -KILL $server; wait $server 2>/dev/null; [ -S " + socket + " ]";
    const int status = std::system(command.c_str());
    // Another server took the number first: try the next.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3 && DisplayClaimed(display)) continue;
    launch.leftBehind.insert(launch.leftBehind.end(), {socket, "/tmp/.X" + display + "-lock"});
    ASSERT_EQ(status, 0) << "could not start and crash Xvfb on :" << display;
    launch.environment["DISPLAY"] = ":" + display;
    return;
  }
  FAIL() << "every display from :" << kFirstDisplay << " to :" << kFirstDisplay + kDisplays - 1
         << " is taken";
}

struct BadInput {
  const char* name;
  void (*prepare)(Launch&);
  bool refusesToStart;  // else: runs, and quits with status 0 when asked
  const char* kitSays;  // what the kit's one line on stderr is about; nullptr: it says nothing
};

const BadInput kBadInputs[] = {
    {"VoicesMissing", [](Launch& l) { SpoilVoices(l, [](const fs::path& p) { fs::remove(p); }); },
     false, nullptr},
    {"VoicesEmpty", [](Launch& l) { SpoilVoices(l, [](const fs::path& p) { WriteText(p, ""); }); },
     false, nullptr},
    {"VoicesTruncated",
     [](Launch& l) {
       SpoilVoices(l, [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 3); });
     },
     false, nullptr},
    {"VoicesOfRandomBytes", [](Launch& l) { SpoilVoices(l, WriteRandomBytes); }, false, nullptr},
    {"VoicesAreWavFilesNamedMp3", [](Launch& l) { SpoilVoices(l, WriteWav); }, false, nullptr},
    {"VoicesAreTextFilesNamedMp3",
     [](Launch& l) { SpoilVoices(l, [](const fs::path& p) { WriteText(p, "heya!\n"); }); }, false,
     nullptr},
    {"VoicesOfEightGigabytes",
     [](Launch& l) {
       SpoilVoices(l, [](const fs::path& p) {
         WriteText(p, "");  // all zeros, and sparse: it takes no room on the disk
         fs::resize_file(p, std::uintmax_t{8} << 30);
       });
     },
     false, nullptr},
    {"VoicesUnreadable",
     [](Launch& l) {
       SpoilVoices(l, [](const fs::path& p) { fs::permissions(p, fs::perms::none); });
       RunAsNobody(l);
     },
     false, nullptr},
    {"DirectoriesInPlaceOfTheVoices",
     [](Launch& l) {
       SpoilVoices(l, [](const fs::path& p) {
         fs::remove(p);
         fs::create_directory(p);
       });
     },
     false, nullptr},
    {"NamedPipesInPlaceOfTheVoices",  // opening one would wait for a writer forever
     [](Launch& l) {
       SpoilVoices(l, [](const fs::path& p) {
         fs::remove(p);
         mkfifo(p.c_str(), 0644);
       });
     },
     false, nullptr},
    {"NoVoiceFolder", [](Launch& l) { fs::remove_all(l.folder / "voice"); }, false, nullptr},
    {"NoSuchAudioDriver", [](Launch& l) { l.environment["SDL_AUDIODRIVER"] = "nonexistent"; },
     false, "no sound"},
    {"AudioDeviceFailsToOpen",
     [](Launch& l) {
       l.environment["SDL_DISKAUDIOFILE"] = (l.folder / "no-such-folder" / "played.pcm").string();
     },
     false, "no sound"},
    // The game opens its own font by its path: what fontconfig would offer is
    // nothing to it.
    {"FontconfigOffersNoFonts",
     [](Launch& l) {
       fs::create_directory(l.folder / "no-fonts");
       UseOnlyFontsIn(l, l.folder / "no-fonts");
     },
     false, nullptr},
    {"NoDisplay", LeaveSdlToFindADisplay, true, "no display"},
    {"DisplayServerGone",
     [](Launch& l) {
       LeaveSdlToFindADisplay(l);
       PointAtACrashedXServer(l);
     },
     true, "no display"},
};

void PrintTo(const BadInput& input, std::ostream* out) {
  *out << input.name;
}

class BadInputs : public testing::TestWithParam<BadInput> {
 protected:
  void SetUp() override {
    folder_ = fs::path(testing::TempDir()) /
              ("quimbleroo-bad-input-" + std::to_string(getpid()) + "-" + GetParam().name);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // Open to all: an unprivileged run still writes its sound file here.
    fs::permissions(folder_, fs::perms::all);
  }
  void TearDown() override {
    for (const fs::path& path : launch_.leftBehind) fs::remove_all(path);
    fs::remove_all(folder_);
  }

  fs::path folder_;
  Launch launch_;
};

TEST_P(BadInputs, TheGameRunsAndQuitsCleanlyOrRefusesToStartInOneLine) {
  const BadInput& input = GetParam();
  launch_ = FreshLaunch(folder_);
  input.prepare(launch_);
  if (HasFatalFailure()) return;
  if (launch_.unprivileged) {
    ASSERT_TRUE(OthersCanReach(folder_))
        << folder_ << " is out of nobody's reach: point TEST_TMPDIR at a folder others may enter";
    launch_.environment["HOME"] = folder_.string();
  }

  const Ended ended = RunGame(launch_, input.refusesToStart);
  std::cout << input.name << ": " << (ended.byItself ? "ended by itself" : "asked to quit")
            << ", status " << ended.status << "\n"
            << ended.standardError;
  ASSERT_FALSE(ended.hung) << "still running " << kEndWithin.count() << " s after the quit";
  const std::vector<std::string> kitLines = KitLines(ended.standardError);
  if (input.refusesToStart) {
    EXPECT_TRUE(ended.byItself);
    EXPECT_EQ(ended.status, 255);
    EXPECT_EQ(Lines(ended.standardError).size(), 1u);
  } else {
    EXPECT_FALSE(ended.byItself) << "the game ended before it was asked to";
    EXPECT_EQ(ended.status, 0);
  }
  ASSERT_EQ(kitLines.size(), input.kitSays != nullptr ? 1u : 0u);
  if (input.kitSays != nullptr) {
    EXPECT_NE(kitLines[0].find(input.kitSays), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(, BadInputs, testing::ValuesIn(kBadInputs),
                         [](const testing::TestParamInfo<BadInput>& testCase) {
                           return std::string(testCase.param.name);
                         });

}  // namespace
