/*
 * Picks a base folder, then has mkdtemp create a uniquely named folder beneath it, throwing
 * std::system_error if that fails.
 */
#include "tests/support/socket_folder.h"

#include <stdlib.h>  // mkdtemp

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

constexpr std::size_t kLongestBase = 48;  // with "/quimbleroo-XXXXXX/" and 32 more: under 107

std::string Base() {
  const char* temporary = std::getenv("TMPDIR");
  if (temporary == nullptr || *temporary == '\0') return "/tmp";
  const std::string base = temporary;
  return base.size() <= kLongestBase ? base : "/tmp";
}

}  // namespace

std::filesystem::path MakeSocketFolder() {
  std::string pattern = Base() + "/quimbleroo-XXXXXX";
  // mkdtemp overwrites the six X's in place, so on success pattern itself holds the new folder's
  // path.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  }
  return pattern;
}
