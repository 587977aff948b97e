// A small X client for the end-to-end tests: asks a window to close the way a
// window manager would, and reads back what the window shows.
//
//   x_probe close WINDOW             send WM_DELETE_WINDOW
//   x_probe region WINDOW X Y W H    print what the rectangle holds:
//       "lit N red N white N fade N left X right X top Y bottom Y"
//     lit: pixels that are not black; red: clearly red (the charging figure);
//     white: near white; fade: the most green among pixels at full red, which
//     for a text in (255, g, g) is its g: 255 white, 0 pure red (-1 when none);
//     left..bottom: the box around the lit pixels (-1 when none).
//   x_probe maps                     until killed, print "map WINDOW NAME" for each
//     top-level window mapped, the id in decimal as xdotool gives it; prints
//     "listening" first
//   x_probe wm_state                 until killed, keep each top-level window's
//     WM_STATE as a window manager does (NormalState while it is mapped,
//     WithdrawnState once unmapped); prints "listening" first
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Rgb {
  unsigned red, green, blue;
};

// Channels of a pixel under a TrueColor visual, scaled to 0..255.
unsigned Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const unsigned long maximum = mask >> shift;
  return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / maximum);
}

Rgb ColorAt(XImage* image, int x, int y) {
  const unsigned long pixel = XGetPixel(image, x, y);
  return {Channel(pixel, image->red_mask), Channel(pixel, image->green_mask),
          Channel(pixel, image->blue_mask)};
}

int CloseWindow(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return 0;
}

int DescribeRegion(Display* display, Window window, int x, int y, int width, int height) {
  XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    std::fprintf(stderr, "x_probe: cannot read the window\n");
    return 1;
  }
  int lit = 0, red = 0, white = 0, fade = -1;
  int left = -1, right = -1, top = -1, bottom = -1;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const Rgb color = ColorAt(image, column, row);
      if (color.red + color.green + color.blue < 60) continue;
      ++lit;
      if (color.red > 200 && color.green < 60 && color.blue < 60) ++red;
      if (color.red > 200 && color.green > 200 && color.blue > 200) ++white;
      // Only a pixel the text covers fully shows its colour unblended.
      if (color.red == 255 && static_cast<int>(color.green) > fade) {
        fade = static_cast<int>(color.green);
      }
      if (left < 0 || column < left) left = column;
      if (column > right) right = column;
      if (top < 0) top = row;
      bottom = row;
    }
  }
  XDestroyImage(image);
  const auto offset = [](int value, int origin) { return value < 0 ? -1 : value + origin; };
  std::printf("lit %d red %d white %d fade %d left %d right %d top %d bottom %d\n", lit, red, white,
              fade, offset(left, x), offset(right, x), offset(top, y), offset(bottom, y));
  return 0;
}

// A window may be gone by the time it is asked about; that is not an error here.
int IgnoreXError(Display* /*display*/, XErrorEvent* /*error*/) {
  return 0;
}

// Hands each top-level window's map and unmap to onEvent, until killed;
// prints "listening" once none can be missed.
template <typename OnEvent>
[[noreturn]] void FollowTopLevelWindows(Display* display, OnEvent onEvent) {
  XSetErrorHandler(IgnoreXError);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  std::printf("listening\n");
  std::fflush(stdout);
  for (;;) {
    XEvent event{};
    XNextEvent(display, &event);
    onEvent(event);
  }
}

[[noreturn]] void ReportMaps(Display* display) {
  FollowTopLevelWindows(display, [display](const XEvent& event) {
    if (event.type != MapNotify) return;
    char* name = nullptr;
    XFetchName(display, event.xmap.window, &name);
    std::printf("map %lu %s\n", event.xmap.window, name != nullptr ? name : "");
    std::fflush(stdout);
    if (name != nullptr) XFree(name);
  });
}

// The ICCCM's WM_STATE: the state, and no icon window.
void SetWmState(Display* display, Window window, long state) {
  const Atom wmState = XInternAtom(display, "WM_STATE", False);
  const long value[2] = {state, None};
  XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(value), 2);
  XFlush(display);
}

// Wine from version 10 on takes a mapped or unmapped window to be in a change
// of state until the window manager's WM_STATE says it is done, and ignores
// the window's focus changes until then. With no window manager in the tests,
// this stands in for that part of one.
[[noreturn]] void KeepWmState(Display* display) {
  FollowTopLevelWindows(display, [display](const XEvent& event) {
    if (event.type == MapNotify && !event.xmap.override_redirect) {
      SetWmState(display, event.xmap.window, NormalState);
    } else if (event.type == UnmapNotify) {
      SetWmState(display, event.xunmap.window, WithdrawnState);
    }
  });
}

int Usage() {
  std::fprintf(stderr,
               "usage: x_probe close WINDOW | x_probe region WINDOW X Y W H | x_probe maps | "
               "x_probe wm_state\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x_probe: cannot open the display\n");
    return 1;
  }
  if (std::strcmp(argv[1], "maps") == 0 && argc == 2) ReportMaps(display);
  if (std::strcmp(argv[1], "wm_state") == 0 && argc == 2) KeepWmState(display);
  if (argc < 3) return Usage();
  const Window window = std::strtoul(argv[2], nullptr, 0);
  int status = 0;
  if (std::strcmp(argv[1], "close") == 0 && argc == 3) {
    status = CloseWindow(display, window);
  } else if (std::strcmp(argv[1], "region") == 0 && argc == 7) {
    status = DescribeRegion(display, window, std::atoi(argv[3]), std::atoi(argv[4]),
                            std::atoi(argv[5]), std::atoi(argv[6]));
  } else {
    status = Usage();
  }
  XCloseDisplay(display);
  return status;
}
