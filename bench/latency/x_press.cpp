// The latency bench's hand and eye on an X server: presses the left button
// through XTest, stamped on CLOCK_MONOTONIC, and watches a rectangle of a
// window until what it shows changes. It takes commands on stdin, one a line,
// and answers each on stdout:
//
//   window ID                 the window that coordinates are in   -> ok
//   move X Y                  the pointer to (X, Y) in it           -> ok
//   press X Y W H TIMEOUT_MS  left button down; then waits until the
//                             rectangle (X, Y, W, H) differs from before
//                             -> press SENT_NS PICTURE_NS (-1 if it did not)
//   release                   left button up                        -> release SENT_NS
//   look X Y W H              what the rectangle shows              -> look HASH
//
// A change is seen from the X server's damage reports on the root window,
// which name every rectangle drawn on the screen, and checked against the pixels
// themselves; the rectangle is also looked at every few milliseconds, in case
// a drawing path reports no damage.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kLookEveryMs = 4;

std::int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

struct Rectangle {
  int x = 0, y = 0, width = 0, height = 0;
};

struct Eye {
  Display* display = nullptr;
  Window window = 0;
  int damageEvent = 0;
  Damage damage = 0;
};

// What the rectangle shows, as bytes; empty if it cannot be read.
std::vector<char> Look(const Eye& eye, const Rectangle& area) {
  XImage* image =
      XGetImage(eye.display, eye.window, area.x, area.y, static_cast<unsigned>(area.width),
                static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  std::vector<char> pixels(
      image->data,
      image->data + static_cast<std::ptrdiff_t>(image->bytes_per_line) * image->height);
  XDestroyImage(image);
  return pixels;
}

// The rectangle in root coordinates, as damage reports name it.
Rectangle OnRoot(const Eye& eye, const Rectangle& area) {
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(eye.display, eye.window, DefaultRootWindow(eye.display), area.x, area.y, &x,
                        &y, &child);
  return {x, y, area.width, area.height};
}

bool Overlaps(const Rectangle& a, const XRectangle& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Waits until the rectangle differs from `before`; the time it was seen, or -1.
std::int64_t WaitForChange(Eye& eye, const Rectangle& area, const std::vector<char>& before,
                           std::int64_t deadline) {
  const Rectangle onRoot = OnRoot(eye, area);
  pollfd connection{ConnectionNumber(eye.display), POLLIN, 0};
  for (;;) {
    bool look = false;
    std::int64_t seen = NowNs();
    while (XPending(eye.display) > 0) {
      XEvent event;
      XNextEvent(eye.display, &event);
      if (event.type != eye.damageEvent + XDamageNotify) continue;
      const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
      if (Overlaps(onRoot, notify.area)) look = true;
    }
    if (seen >= deadline) return -1;
    if (look || poll(&connection, 1, kLookEveryMs) == 0) {
      if (!look) seen = NowNs();
      if (Look(eye, area) != before) return seen;
    }
  }
}

void Button(Display* display, bool down) {
  XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
  XSync(display, False);
}

bool Run(Eye& eye) {
  for (std::string line; std::getline(std::cin, line);) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "window") {
      words >> eye.window;
      std::puts("ok");
    } else if (command == "move") {
      int x = 0, y = 0;
      words >> x >> y;
      const Rectangle at = OnRoot(eye, {x, y, 1, 1});
      XTestFakeMotionEvent(eye.display, -1, at.x, at.y, CurrentTime);
      XSync(eye.display, False);
      std::puts("ok");
    } else if (command == "press") {
      Rectangle area;
      int timeoutMs = 0;
      words >> area.x >> area.y >> area.width >> area.height >> timeoutMs;
      const std::vector<char> before = Look(eye, area);
      const std::int64_t sent = NowNs();
      Button(eye.display, true);
      const std::int64_t picture =
          before.empty()
              ? -1
              : WaitForChange(eye, area, before, sent + std::int64_t{timeoutMs} * 1'000'000);
      std::printf("press %lld %lld\n", static_cast<long long>(sent),
                  static_cast<long long>(picture));
    } else if (command == "look") {
      Rectangle area;
      words >> area.x >> area.y >> area.width >> area.height;
      // FNV-1a: enough to tell two pictures apart.
      std::uint64_t hash = 14695981039346656037u;
      for (const char byte : Look(eye, area))
        hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211u;
      std::printf("look %016llx\n", static_cast<unsigned long long>(hash));
    } else if (command == "release") {
      const std::int64_t sent = NowNs();
      Button(eye.display, false);
      std::printf("release %lld\n", static_cast<long long>(sent));
    } else {
      std::fprintf(stderr, "x_press: unknown command: %s\n", line.c_str());
      return false;
    }
    std::fflush(stdout);
  }
  return true;
}

}  // namespace

int main() {
  Eye eye;
  eye.display = XOpenDisplay(nullptr);
  if (eye.display == nullptr) {
    std::fprintf(stderr, "x_press: cannot open the display\n");
    return 1;
  }
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (XTestQueryExtension(eye.display, &eventBase, &errorBase, &major, &minor) == 0 ||
      XDamageQueryExtension(eye.display, &eye.damageEvent, &errorBase) == 0) {
    std::fprintf(stderr, "x_press: the X server lacks XTest or DAMAGE\n");
    return 1;
  }
  eye.window = DefaultRootWindow(eye.display);
  eye.damage =
      XDamageCreate(eye.display, DefaultRootWindow(eye.display), XDamageReportRawRectangles);
  const bool ran = Run(eye);
  XCloseDisplay(eye.display);
  return ran ? 0 : 1;
}
