// The Windows floor for the latency bench: a bare waveOut program that
// answers a press in its window procedure. A left press starts a tone (its
// feeding thread plays it from the next block it fills) and paints the
// top-left corner white at once; a release stops the tone and blacks the
// corner out. The same window as the game's: the screen's width less 20
// by 100, with a caption.
//
//   latency_floor_waveout.exe BLOCKS BLOCK_FRAMES [tone]
//
// BLOCKS blocks of BLOCK_FRAMES frames stay queued. `tone` plays the tone
// from the start without a break: a dropout shows as silence in it.
#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr RECT kCorner{0, 0, 200, 22};  // where the game's figure stands
// A square wave never sits at zero: any run of zero samples is a dropout.
constexpr std::int16_t kLevel = 6000;
constexpr int kHalfPeriodFrames = 50;  // 441 Hz

std::atomic<bool> sounding{false};
bool tone = false;

struct Output {
  HWAVEOUT device = nullptr;
  HANDLE blockDone = nullptr;
  std::vector<WAVEHDR> headers;
  std::vector<std::vector<std::int16_t>> blocks;
  int phase = 0;
};

void Fill(Output& out, std::vector<std::int16_t>& block) {
  const bool on = sounding.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < block.size(); i += kChannels) {
    const std::int16_t value = !on ? 0 : (out.phase < kHalfPeriodFrames ? kLevel : -kLevel);
    block[i] = value;
    block[i + 1] = value;
    out.phase = (out.phase + 1) % (2 * kHalfPeriodFrames);
  }
}

// Refills each block the device hands back, as soon as it does.
DWORD WINAPI Feed(void* parameter) {
  Output& out = *static_cast<Output*>(parameter);
  for (;;) {
    for (std::size_t i = 0; i < out.headers.size(); ++i) {
      WAVEHDR& header = out.headers[i];
      if ((header.dwFlags & WHDR_DONE) == 0) continue;
      Fill(out, out.blocks[i]);
      header.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
      waveOutWrite(out.device, &header, sizeof header);
    }
    WaitForSingleObject(out.blockDone, INFINITE);
  }
}

bool OpenOutput(Output& out, int blockCount, int blockFrames) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = kChannels;
  format.nSamplesPerSec = kRate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = kChannels * 2;
  format.nAvgBytesPerSec = kRate * format.nBlockAlign;
  out.blockDone = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (waveOutOpen(&out.device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(out.blockDone), 0,
                  CALLBACK_EVENT) != MMSYSERR_NOERROR) {
    return false;
  }
  out.blocks.assign(static_cast<std::size_t>(blockCount),
                    std::vector<std::int16_t>(static_cast<std::size_t>(blockFrames) * kChannels));
  out.headers.resize(out.blocks.size());
  for (std::size_t i = 0; i < out.blocks.size(); ++i) {
    WAVEHDR& header = out.headers[i];
    header.lpData = reinterpret_cast<LPSTR>(out.blocks[i].data());
    header.dwBufferLength = static_cast<DWORD>(out.blocks[i].size() * sizeof(std::int16_t));
    waveOutPrepareHeader(out.device, &header, sizeof header);
    header.dwFlags |= WHDR_DONE;  // free for the first pass
  }
  const HANDLE feeder = CreateThread(nullptr, 0, Feed, &out, 0, nullptr);
  if (feeder == nullptr) return false;
  SetThreadPriority(feeder, THREAD_PRIORITY_TIME_CRITICAL);
  return true;
}

void Show(HWND window, bool pressed) {
  RECT client{};
  GetClientRect(window, &client);
  const HDC context = GetDC(window);
  FillRect(context, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  if (pressed) FillRect(context, &kCorner, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(window, context);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      sounding = message == WM_LBUTTONDOWN || tone;
      Show(window, message == WM_LBUTTONDOWN);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      Show(window, false);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

HWND OpenWindow() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = L"LatencyFloor";
  if (RegisterClassExW(&windowClass) == 0) return nullptr;
  RECT rect{0, 0, GetSystemMetrics(SM_CXSCREEN) - 20, 100};
  AdjustWindowRectEx(&rect, kWindowStyle, FALSE, 0);
  const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Floor", kWindowStyle, 0, 0,
                                      rect.right - rect.left, rect.bottom - rect.top, nullptr,
                                      nullptr, windowClass.hInstance, nullptr);
  if (window != nullptr) ShowWindow(window, SW_SHOW);
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  const int blockCount = argc > 2 ? std::atoi(argv[1]) : 0;
  const int blockFrames = argc > 2 ? std::atoi(argv[2]) : 0;
  if (blockCount < 2 || blockCount > 64 || blockFrames < 32 || blockFrames > 65536) return 2;
  tone = argc > 3 && std::strcmp(argv[3], "tone") == 0;
  sounding = tone;
  Output out;
  const HWND window = OpenWindow();
  if (window == nullptr || !OpenOutput(out, blockCount, blockFrames)) return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
