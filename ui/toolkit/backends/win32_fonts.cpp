/*
 * Makes GDI fonts from font descriptions and measures text with them. Each thread keeps its own
 * cache of fonts by handle in a thread slot; the cache is made on first use and freed with the
 * thread by ReleaseThreadFonts. Each measurement creates a temporary memory DC and font, which
 * MeasuringContext releases when it goes out of scope.
 */
#include "ui/toolkit/backends/win32_fonts.h"

#include <algorithm>
#include <map>

#include "runtime/thread_slot.h"
#include "ui/toolkit/backends/font_kinds.h"

namespace {

// A memory DC with the font selected, for measuring on any thread.
class MeasuringContext {
 public:
  // Members are initialised in declaration order (dc_, font_, then old_), which SelectObject
  // needs, since it uses both of the others.
  explicit MeasuringContext(const FontDescription& font)
      : dc_(CreateCompatibleDC(nullptr)), font_(CreateGdiFont(font)), old_(SelectObject(dc_, font_)) {}
  // The original object goes back into the DC before the font is deleted, so the font is never
  // deleted while it is selected.
  ~MeasuringContext() {
    SelectObject(dc_, old_);
    DeleteObject(font_);
    DeleteDC(dc_);
  }
  MeasuringContext(const MeasuringContext&) = delete;
  MeasuringContext& operator=(const MeasuringContext&) = delete;
  HDC Dc() const { return dc_; }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_;
};

// The width in pixels of the text in the DC's current font; if the call fails, the width is 0.
int Width(HDC dc, const std::wstring& text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

using ThreadFonts = std::map<FontHandle, HFONT>;

// Runs when a thread ends, deleting every font that the thread cached.
void ReleaseThreadFonts(void* value) {
  auto* fonts = static_cast<ThreadFonts*>(value);
  for (auto& [handle, font] : *fonts) DeleteObject(font);
  delete fonts;
}

// Made on the heap and never destroyed, so the slot outlives every thread that uses it.
ThreadSlot& threadFonts = *new ThreadSlot(ReleaseThreadFonts);

}  // namespace

HFONT CreateGdiFont(const FontDescription& font) {
  FaceKind kind = KindOfFace(font.face);
  bool mono = kind == FaceKind::Monospace, serif = kind == FaceKind::Serif;
  // The family and pitch lead GDI to a face of the same kind where the named one is missing.
  DWORD family = mono ? FIXED_PITCH | FF_MODERN : serif ? VARIABLE_PITCH | FF_ROMAN : VARIABLE_PITCH | FF_SWISS;
  const wchar_t* windowsFace = mono ? L"Courier New" : serif ? L"Times New Roman" : L"Arial";
  // A negative height asks for the character height, as FLTK's font size is.
  return CreateFontW(-std::max(1, font.height), 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic, font.underline,
                     FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, family, windowsFace);
}

// The fonts are kept per thread and stay cached until the thread ends; each handle is made into a
// GDI font once per thread.
HFONT ThreadFont(FontHandle handle) {
  auto* fonts = static_cast<ThreadFonts*>(threadFonts.Get());
  if (fonts == nullptr) {
    fonts = new ThreadFonts;
    threadFonts.Set(fonts);
  }
  auto found = fonts->find(handle);
  if (found != fonts->end()) return found->second;
  HFONT font = CreateGdiFont(DescribeFont(handle));
  (*fonts)[handle] = font;
  return font;
}

FontMetrics MeasureGdiFont(const FontDescription& font) {
  MeasuringContext context(font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(context.Dc(), &metrics);
  // The width of "x" is reported as the font's character width.
  return FontMetrics{metrics.tmHeight, metrics.tmAscent, metrics.tmDescent, Width(context.Dc(), L"x")};
}

std::vector<int> MeasureGdiCharacters(const FontDescription& font, const std::vector<uint32_t>& codes) {
  MeasuringContext context(font);
  std::vector<int> widths;
  widths.reserve(codes.size());
  for (uint32_t code : codes) {
    std::wstring character;
    AppendUtf16(character, code);
    widths.push_back(Width(context.Dc(), character));
  }
  return widths;
}
