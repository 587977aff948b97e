#include "platform/win32/win32_sound_files.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/win32/win32_kit_state.h"

namespace {

// A voice is a second or two, tens of KiB; a file of gigabytes would hold the
// first frame for minutes, or exhaust memory. 4 MiB is minutes of MP3.
constexpr LONGLONG kLargestSoundFile = LONGLONG{4} << 20;
constexpr DWORD kLongestPath = 32768;  // UTF-16 units in a Windows path

// A path as Windows takes it; empty for one too long to open.
std::wstring WidePath(std::string_view utf8) {
  return utf8.size() < kLongestPath ? Utf16(utf8) : std::wstring{};
}

// The path relative to the working folder with "/" between its parts and no
// leading "./" ("voice/heya.mp3"), or empty for an absolute one: the name of
// the copy carried in the exe.
std::string RelativeName(std::string_view path) {
  std::string name(path);
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.starts_with('/') || (name.size() > 1 && name[1] == ':')) return {};
  std::string_view relative = name;
  while (relative.starts_with("./")) relative.remove_prefix(2);
  return std::string(relative);
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool ReadWholeFile(const std::wstring& path, std::vector<std::uint8_t>& bytes) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= kLargestSoundFile;
  if (ok) {
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
         read == bytes.size();
  }
  CloseHandle(file);
  return ok;
}

// The exe's own folder, ending in a separator; empty if it cannot be told.
std::wstring ExeFolder() {
  std::wstring path(kLongestPath, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), kLongestPath);
  if (length == 0 || length >= kLongestPath) return {};
  path.resize(length);
  const std::size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring{} : path.substr(0, separator + 1);
}

// The copy carried in the exe: an RCDATA resource named by the relative path
// (quimbleroo.rc.in), in capitals, as the resource compiler keeps names.
bool ReadCarried(const std::string& name, std::vector<std::uint8_t>& bytes) {
  std::string capitals = name;
  std::transform(capitals.begin(), capitals.end(), capitals.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  const std::wstring resourceName = WidePath(capitals);
  if (resourceName.empty()) return false;
  const std::span<const std::uint8_t> carried = LinkedData(resourceName.c_str());
  if (carried.empty()) return false;
  bytes.assign(carried.begin(), carried.end());
  return true;
}

}  // namespace

bool ReadSoundFile(const char* path, std::vector<std::uint8_t>& bytes) {
  if (path == nullptr) return false;
  const std::wstring asNamed = WidePath(path);
  if (asNamed.empty()) return false;
  if (IsFile(asNamed)) return ReadWholeFile(asNamed, bytes);
  const std::string relative = RelativeName(path);
  if (relative.empty()) return false;  // an absolute path is read where it points only
  std::wstring besideTheExe = ExeFolder();
  if (!besideTheExe.empty()) {
    besideTheExe += WidePath(relative);
    if (IsFile(besideTheExe)) return ReadWholeFile(besideTheExe, bytes);
  }
  return ReadCarried(relative, bytes);
}
