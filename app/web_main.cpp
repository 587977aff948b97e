// The browser program's entry: the frame loop as on every platform, with the
// page's live region told what the player sees (app/narration.h).
#include "app/narration.h"
#include "app/win_main.h"
#include "platform/web/web_kit.h"

int main() {
  DescribeFramesWith(DescribeFrame);
  return WinMain(nullptr, nullptr, nullptr, 0);
}
