// The process entry on Linux: the program reads no argument or setting.
#include "app/win_main.h"

int main() {
  return WinMain(nullptr, nullptr, nullptr, 0);
}
