// The Windows program's entry: it reads no argument or setting (a file
// dropped on the exe starts the game as ever). MinGW's start-up calls main
// in a Windows GUI program (-mwindows) too, so the Windows build has no entry
// of its own.
#include "app/win_main.h"

int main() {
  return WinMain(nullptr, nullptr, nullptr, 0);
}
