// Text in the kit's default font: the game's font, linked into the program as
// a resource and loaded from memory, so that nothing depends on the fonts a
// machine has. It is drawn at the display's scale.
#include <array>
#include <cstddef>
#include <string>

#include "platform/kit_text.h"
#include "platform/win32/win32_kit_state.h"
#include "platform/win32/win32_resources.h"

namespace {

constexpr int kFontPixelSize = 16;  // the em, in game pixels
// The linked font's own family name, apart from any font a machine has: a
// font asked for by a name Windows does not know falls back to another one.
constexpr wchar_t kFontFamily[] = L"Quimbleroo Cedar";
constexpr std::size_t kLongestText = 512;  // bytes of UTF-8 drawn or measured

HANDLE AddLinkedFont() {
  const std::span<const std::uint8_t> font = LinkedData(MAKEINTRESOURCEW(QUIMBLEROO_FONT_ID));
  if (font.empty()) return nullptr;
  DWORD fontsAdded = 0;
  // A resource stays mapped while the process runs; the call only takes it
  // through a pointer that is not const.
  return AddFontMemResourceEx(const_cast<std::uint8_t*>(font.data()),
                              static_cast<DWORD>(font.size()), nullptr, &fontsAdded);
}

bool UsesLinkedFont(HDC context) {
  std::array<wchar_t, LF_FACESIZE> face{};
  return GetTextFaceW(context, static_cast<int>(face.size()), face.data()) > 0 &&
         std::wstring_view(face.data()) == kFontFamily;
}

// The first `byteCount` bytes of UTF-8 (up to kLongestText) as UTF-16; a
// character cut off at the end is left out.
std::wstring Utf16Of(const char* text, std::size_t byteCount) {
  if (byteCount == 0) return {};
  const int bytes = static_cast<int>(std::min(byteCount, kLongestText));
  std::array<wchar_t, kLongestText> wide{};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text, bytes, wide.data(), static_cast<int>(wide.size()));
  return std::wstring(wide.data(), static_cast<std::size_t>(std::max(length, 0)));
}

void DrawAt(const KitScreen& screen, int x, int y, const std::wstring& text, KitColor color) {
  SetTextColor(screen.memory, ToColorRef(color));
  TextOutW(screen.memory, ScaledToScreen(screen, x), ScaledToScreen(screen, y), text.c_str(),
           static_cast<int>(text.size()));
}

}  // namespace

bool TextOpen(KitState& kit) {
  if (kit.text.fontResource == nullptr) kit.text.fontResource = AddLinkedFont();
  if (kit.text.fontResource == nullptr) {
    KitReportStartFailure("The game's font cannot be loaded.");
    return false;
  }
  LOGFONTW wanted{};
  wanted.lfHeight = -ScaledToScreen(kit.screen, kFontPixelSize);  // negative: the em's height
  wanted.lfWeight = FW_NORMAL;
  wanted.lfCharSet = DEFAULT_CHARSET;
  wanted.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  // Grey smoothing, not ClearType: a text keeps its one colour at the edges.
  wanted.lfQuality = ANTIALIASED_QUALITY;
  std::wstring_view(kFontFamily).copy(wanted.lfFaceName, LF_FACESIZE - 1);
  kit.text.font = CreateFontIndirectW(&wanted);
  if (kit.text.font == nullptr) {
    KitReportStartFailure("The game's font cannot be opened.");
    return false;
  }
  kit.text.fontBefore = SelectObject(kit.screen.memory, kit.text.font);
  if (!UsesLinkedFont(kit.screen.memory)) {
    KitReportStartFailure("Windows offers another font in place of the game's own.");
    return false;
  }
  return true;
}

void TextClose(KitState& kit) {
  if (kit.text.font != nullptr) {
    if (kit.screen.memory != nullptr) SelectObject(kit.screen.memory, kit.text.fontBefore);
    DeleteObject(kit.text.font);
    kit.text.font = nullptr;
  }
}

void TextRelease(KitState& kit) {
  TextClose(kit);
  if (kit.text.fontResource != nullptr) RemoveFontMemResourceEx(kit.text.fontResource);
  kit.text.fontResource = nullptr;
}

// In game pixels: the width at the screen's scale, scaled back.
int KitTextWidth(const char* text, std::size_t bytes) {
  const KitState& kit = Kit();
  if (kit.text.font == nullptr) return -1;
  const std::wstring wide = Utf16Of(text, bytes);
  SIZE size{};
  if (!GetTextExtentPoint32W(kit.screen.memory, wide.c_str(), static_cast<int>(wide.size()),
                             &size)) {
    return -1;
  }
  return ScaledToGame(kit.screen, size.cx);
}

int KitDrawText(int x, int y, const char* text, KitColor color) {
  const KitState& kit = Kit();
  if (kit.text.font == nullptr) return -1;
  DrawAt(kit.screen, x, y, Utf16Of(text, std::char_traits<char>::length(text)), color);
  return 0;
}
