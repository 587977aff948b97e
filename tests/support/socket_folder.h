// A folder of the tests' own for Unix sockets, such as a session's runtime
// folder (XDG_RUNTIME_DIR, where the Wayland library looks for its socket).
#pragma once

#include <filesystem>

// A new empty folder, open to its owner only, with a path short enough for
// a socket's name of up to 32 bytes inside it (a socket's path has at most
// 107): under TMPDIR when that is short, else under /tmp. The caller removes it.
std::filesystem::path MakeSocketFolder();
