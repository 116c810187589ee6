/*
 * Loads UxTheme.dll at run time and forwards calls to it through the table dxUxThemeProcs, so a
 * program can run without the library or with some of its functions absent. The first
 * dxUxThemeInitialize binds the table and the last dxUxThemeFinalize empties it. Each wrapper
 * tests its pointer, itself or through the wrapper it forwards to, and a null pointer yields
 * kMissing, FALSE, null or zero according to the return type. The Get wrappers also reset their
 * output values in that case. The program's own rectangle, point and size types are turned into
 * the Win32 ones on the way.
 */
#include "foundation/dxUxTheme.h"
#include "foundation/dxCore.h"

TdxUxThemeProcs dxUxThemeProcs;

namespace {

HMODULE uxLibrary = nullptr;
int gDxUxThemeUsers = 0;

// The casts below reinterpret memory without converting it. Only the sizes are checked here, so
// the fields of TRect, TPoint and TSize must also keep the order and types of their Win32
// counterparts: left, top, right, bottom for RECT.
static_assert(sizeof(TRect) == sizeof(RECT) && sizeof(TPoint) == sizeof(POINT) &&
              sizeof(TSize) == sizeof(SIZE));

const RECT* AsRect(const TRect& r) { return reinterpret_cast<const RECT*>(&r); }
// A null pointer stays null through the cast, so optional rectangles such as clipRect can go
// straight on to the API.
const RECT* AsRect(const TRect* r) { return reinterpret_cast<const RECT*>(r); }
RECT* AsRect(TRect& r) { return reinterpret_cast<RECT*>(&r); }
RECT* AsRect(TRect* r) { return reinterpret_cast<RECT*>(r); }

// E_NOTIMPL is a failure code, so a caller that tests with FAILED treats an absent function like a
// failed call.
constexpr HRESULT kMissing = E_NOTIMPL;

// Writes just the terminator, which makes the buffer an empty string. A null buffer or a size of
// zero or less is left alone.
void ClearBuffer(Char* buffer, int chars) {
  if (buffer && chars > 0) buffer[0] = 0;
}


}  // namespace

// ---------------------------------------------------------------------------
// Binding
// ---------------------------------------------------------------------------

void dxUxUnbindLibrary() {
  // The table is reset before FreeLibrary so that no pointer into the unloaded module remains and
  // the wrappers take their fallback path.
  dxUxThemeProcs = TdxUxThemeProcs{};
  if (uxLibrary) FreeLibrary(uxLibrary);
  uxLibrary = nullptr;
}

bool dxUxBindLibrary() {
  // Dropping an earlier binding first keeps repeated calls from piling up module references, as
  // each successful LoadLibraryW needs its own FreeLibrary.
  dxUxUnbindLibrary();
  uxLibrary = LoadLibraryW(L"UxTheme.dll");
  if (!uxLibrary) return false;
// For OpenThemeData this gives dxBindProc(dxUxThemeProcs.OpenThemeData, uxLibrary,
// "OpenThemeData"), so a field of the table must be spelled exactly like the exported function.
// The true returned below means that the DLL was loaded, not that each function was found.
#define DX_UXTHEME_BIND(Name) dxBindProc(dxUxThemeProcs.Name, uxLibrary, #Name);
  DX_UXTHEME_ENTRY_POINTS(DX_UXTHEME_BIND)
#undef DX_UXTHEME_BIND
  return true;
}

bool dxUxLibraryLoaded() { return uxLibrary != nullptr; }

void dxUxThemeInitialize() {
  // The count rises even if the load fails, and nested calls return before the bind, so this
  // function does not retry a failed load until the count has gone back to zero.
  if (gDxUxThemeUsers++ > 0) return;
  InitCommonControls();
  dxUxBindLibrary();
}

void dxUxThemeFinalize() {
  // With two users the first call takes the count from 2 to 1 and keeps the library. A call at
  // zero leaves the count alone, so it cannot go negative.
  if (gDxUxThemeUsers == 0 || --gDxUxThemeUsers > 0) return;
  dxUxUnbindLibrary();
}

// ---------------------------------------------------------------------------
// Wrappers
// ---------------------------------------------------------------------------

BOOL dxUxIsThemeActive() {
  return dxUxThemeProcs.IsThemeActive ? dxUxThemeProcs.IsThemeActive() : FALSE;
}

HTHEME dxUxOpenThemeData(HWND wnd, const Char* classList) {
  // Null can mean an absent function or a class list without data in the current style;
  // dxAcquireThemeHandle treats both alike.
  return dxUxThemeProcs.OpenThemeData ? dxUxThemeProcs.OpenThemeData(wnd, classList) : nullptr;
}

HRESULT dxUxCloseThemeData(HTHEME theme) {
  // Once the library is unbound this closes nothing and returns kMissing, so handles have to be
  // closed before the last dxUxThemeFinalize.
  return dxUxThemeProcs.CloseThemeData ? dxUxThemeProcs.CloseThemeData(theme) : kMissing;
}

HRESULT dxUxDrawThemeBackground(HTHEME theme, HDC dc, int partId, int stateId, const TRect& r,
                                const TRect* clipRect) {
  if (!dxUxThemeProcs.DrawThemeBackground) return kMissing;
  return dxUxThemeProcs.DrawThemeBackground(theme, dc, partId, stateId, AsRect(r), AsRect(clipRect));
}

HRESULT dxUxPaintThemeBackground(HTHEME theme, HDC dc, int partId, int stateId, const TRect& r,
                                 const TRect& clipRect) {
  // The clip comes by reference and so is passed on as a real rectangle, while
  // dxUxDrawThemeBackground also takes null for no extra clipping.
  return dxUxDrawThemeBackground(theme, dc, partId, stateId, r, &clipRect);
}

HRESULT dxUxDrawThemeParentBackground(HWND wnd, HDC dc, const TRect* r) {
  if (!dxUxThemeProcs.DrawThemeParentBackground) return kMissing;
  // The parent paints into this same DC and may leave another font selected, so the current one is
  // noted here and selected again after the call. GetCurrentObject gives no ownership, so nothing
  // has to be deleted.
  HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
  RECT copy{};
  // The API gets a local copy, so the caller's rectangle cannot change. A null r is passed on as
  // null, not as the zeroed copy.
  if (r) copy = *AsRect(r);
  const HRESULT result = dxUxThemeProcs.DrawThemeParentBackground(wnd, dc, r ? &copy : nullptr);
  if (font) SelectObject(dc, font);
  return result;
}

HRESULT dxUxDrawThemeText(HTHEME theme, HDC dc, int partId, int stateId, const Char* text,
                          int charCount, DWORD textFlags, DWORD textFlags2, const TRect& r) {
  if (!dxUxThemeProcs.DrawThemeText) return kMissing;
  return dxUxThemeProcs.DrawThemeText(theme, dc, partId, stateId, text, charCount, textFlags,
                                      textFlags2, AsRect(r));
}

HRESULT dxUxDrawThemeText(HTHEME theme, HDC dc, int partId, int stateId, const String& text,
                          DWORD textFlags, DWORD textFlags2, const TRect& r) {
  return dxUxDrawThemeText(theme, dc, partId, stateId, text.c_str(), static_cast<int>(text.size()),
                           textFlags, textFlags2, r);
}

HRESULT dxUxDrawThemeTextEx(HTHEME theme, HDC dc, int partId, int stateId, const Char* text,
                            int charCount, DWORD flags, TRect& r, const DTTOPTS* options) {
  // The API can write a measured rectangle back into r, which is why r is not const. An absent
  // function leaves r as it was.
  if (!dxUxThemeProcs.DrawThemeTextEx) return kMissing;
  return dxUxThemeProcs.DrawThemeTextEx(theme, dc, partId, stateId, text, charCount, flags,
                                        AsRect(r), options);
}

HRESULT dxUxDrawThemeEdge(HTHEME theme, HDC dc, int partId, int stateId, const TRect& destRect,
                          UINT edge, UINT flags, TRect* contentRect) {
  if (!dxUxThemeProcs.DrawThemeEdge) return kMissing;
  return dxUxThemeProcs.DrawThemeEdge(theme, dc, partId, stateId, AsRect(destRect), edge, flags,
                                      AsRect(contentRect));
}

HRESULT dxUxDrawThemeIcon(HTHEME theme, HDC dc, int partId, int stateId, const TRect& r,
                          HIMAGELIST images, int imageIndex) {
  if (!dxUxThemeProcs.DrawThemeIcon) return kMissing;
  return dxUxThemeProcs.DrawThemeIcon(theme, dc, partId, stateId, AsRect(r), images, imageIndex);
}

HRESULT dxUxGetThemeBackgroundContentRect(HTHEME theme, HDC dc, int partId, int stateId,
                                          const TRect& boundingRect, TRect& contentRect) {
  // The output is emptied just on this path. When the function exists, a failed call leaves in
  // contentRect whatever the API put there, so check the result before using it.
  if (!dxUxThemeProcs.GetThemeBackgroundContentRect) {
    contentRect = TRect();
    return kMissing;
  }
  return dxUxThemeProcs.GetThemeBackgroundContentRect(theme, dc, partId, stateId,
                                                      AsRect(boundingRect), AsRect(contentRect));
}

HRESULT dxUxGetThemeBackgroundExtent(HTHEME theme, HDC dc, int partId, int stateId,
                                     const TRect& contentRect, TRect& extentRect) {
  if (!dxUxThemeProcs.GetThemeBackgroundExtent) {
    extentRect = TRect();
    return kMissing;
  }
  return dxUxThemeProcs.GetThemeBackgroundExtent(theme, dc, partId, stateId, AsRect(contentRect),
                                                 AsRect(extentRect));
}

HRESULT dxUxGetThemeBackgroundRegion(HTHEME theme, HDC dc, int partId, int stateId, const TRect& r,
                                     HRGN& region) {
  // Cleared ahead of the test so that no old handle survives when the function is absent. On
  // success the region belongs to the caller, who frees it with DeleteObject.
  region = nullptr;
  if (!dxUxThemeProcs.GetThemeBackgroundRegion) return kMissing;
  return dxUxThemeProcs.GetThemeBackgroundRegion(theme, dc, partId, stateId, AsRect(r), &region);
}

HRESULT dxUxGetThemePartSize(HTHEME theme, HDC dc, int partId, int stateId, THEMESIZE sizeKind,
                             TSize& size) {
  size = TSize();
  if (!dxUxThemeProcs.GetThemePartSize) return kMissing;
  // The null rectangle asks for a size without reference to a destination; dxUxGetThemePartSizeIn
  // supplies one for parts that are scaled to fit.
  return dxUxThemeProcs.GetThemePartSize(theme, dc, partId, stateId, nullptr, sizeKind,
                                         reinterpret_cast<SIZE*>(&size));
}

HRESULT dxUxGetThemePartSizeIn(HTHEME theme, HDC dc, int partId, int stateId, const TRect& r,
                               THEMESIZE sizeKind, TSize& size) {
  size = TSize();
  if (!dxUxThemeProcs.GetThemePartSize) return kMissing;
  RECT bounds = *AsRect(r);
  return dxUxThemeProcs.GetThemePartSize(theme, dc, partId, stateId, &bounds, sizeKind,
                                         reinterpret_cast<SIZE*>(&size));
}

HRESULT dxUxGetThemeTextExtent(HTHEME theme, HDC dc, int partId, int stateId, const Char* text,
                               int charCount, DWORD textFlags, const TRect* boundingRect,
                               TRect& extentRect) {
  if (!dxUxThemeProcs.GetThemeTextExtent) {
    extentRect = TRect();
    return kMissing;
  }
  return dxUxThemeProcs.GetThemeTextExtent(theme, dc, partId, stateId, text, charCount, textFlags,
                                           AsRect(boundingRect), AsRect(extentRect));
}

HRESULT dxUxGetThemeTextMetrics(HTHEME theme, HDC dc, int partId, int stateId, TEXTMETRICW& metrics) {
  if (!dxUxThemeProcs.GetThemeTextMetrics) {
    metrics = TEXTMETRICW{};
    return kMissing;
  }
  return dxUxThemeProcs.GetThemeTextMetrics(theme, dc, partId, stateId, &metrics);
}

HRESULT dxUxHitTestThemeBackground(HTHEME theme, HDC dc, int partId, int stateId, DWORD options,
                                   const TRect& r, HRGN region, TPoint point, WORD& hitTestCode) {
  // Preset so that an absent function reads as a miss even to a caller that looks at the code
  // alone.
  hitTestCode = HTNOWHERE;
  if (!dxUxThemeProcs.HitTestThemeBackground) return kMissing;
  return dxUxThemeProcs.HitTestThemeBackground(theme, dc, partId, stateId, options, AsRect(r), region,
                                               POINT{point.X, point.Y}, &hitTestCode);
}

BOOL dxUxIsThemePartDefined(HTHEME theme, int partId, int stateId) {
  if (!dxUxThemeProcs.IsThemePartDefined) return FALSE;
  return dxUxThemeProcs.IsThemePartDefined(theme, partId, stateId);
}

BOOL dxUxIsThemeBackgroundPartiallyTransparent(HTHEME theme, int partId, int stateId) {
  // A caller that paints the parent's background just for transparent parts will skip that step
  // when the function is absent.
  if (!dxUxThemeProcs.IsThemeBackgroundPartiallyTransparent) return FALSE;
  return dxUxThemeProcs.IsThemeBackgroundPartiallyTransparent(theme, partId, stateId);
}

HRESULT dxUxGetThemeColor(HTHEME theme, int partId, int stateId, int propId, COLORREF& color) {
  if (!dxUxThemeProcs.GetThemeColor) {
    // Zero is also the valid colour black, so the returned code is what tells a missing colour
    // from a black one.
    color = 0;
    return kMissing;
  }
  return dxUxThemeProcs.GetThemeColor(theme, partId, stateId, propId, &color);
}

HRESULT dxUxGetThemeMetric(HTHEME theme, HDC dc, int partId, int stateId, int propId, int& value) {
  value = 0;
  if (!dxUxThemeProcs.GetThemeMetric) return kMissing;
  return dxUxThemeProcs.GetThemeMetric(theme, dc, partId, stateId, propId, &value);
}

HRESULT dxUxGetThemeString(HTHEME theme, int partId, int stateId, int propId, Char* buffer,
                           int bufferChars) {
  if (!dxUxThemeProcs.GetThemeString) {
    ClearBuffer(buffer, bufferChars);
    return kMissing;
  }
  return dxUxThemeProcs.GetThemeString(theme, partId, stateId, propId, buffer, bufferChars);
}

HRESULT dxUxGetThemeBool(HTHEME theme, int partId, int stateId, int propId, BOOL& value) {
  value = FALSE;
  if (!dxUxThemeProcs.GetThemeBool) return kMissing;
  return dxUxThemeProcs.GetThemeBool(theme, partId, stateId, propId, &value);
}

HRESULT dxUxGetThemeInt(HTHEME theme, int partId, int stateId, int propId, int& value) {
  value = 0;
  if (!dxUxThemeProcs.GetThemeInt) return kMissing;
  return dxUxThemeProcs.GetThemeInt(theme, partId, stateId, propId, &value);
}

HRESULT dxUxGetThemeEnumValue(HTHEME theme, int partId, int stateId, int propId, int& value) {
  value = 0;
  if (!dxUxThemeProcs.GetThemeEnumValue) return kMissing;
  return dxUxThemeProcs.GetThemeEnumValue(theme, partId, stateId, propId, &value);
}

HRESULT dxUxGetThemePosition(HTHEME theme, int partId, int stateId, int propId, TPoint& point) {
  point = TPoint();
  if (!dxUxThemeProcs.GetThemePosition) return kMissing;
  return dxUxThemeProcs.GetThemePosition(theme, partId, stateId, propId,
                                         reinterpret_cast<POINT*>(&point));
}

HRESULT dxUxGetThemeFont(HTHEME theme, HDC dc, int partId, int stateId, int propId, LOGFONTW& font) {
  if (!dxUxThemeProcs.GetThemeFont) {
    font = LOGFONTW{};
    return kMissing;
  }
  return dxUxThemeProcs.GetThemeFont(theme, dc, partId, stateId, propId, &font);
}

HRESULT dxUxGetThemeRect(HTHEME theme, int partId, int stateId, int propId, TRect& r) {
  if (!dxUxThemeProcs.GetThemeRect) {
    r = TRect();
    return kMissing;
  }
  return dxUxThemeProcs.GetThemeRect(theme, partId, stateId, propId, AsRect(r));
}

HRESULT dxUxGetThemeMargins(HTHEME theme, HDC dc, int partId, int stateId, int propId,
                            const TRect* r, MARGINS& margins) {
  margins = MARGINS{};
  if (!dxUxThemeProcs.GetThemeMargins) return kMissing;
  // As in dxUxDrawThemeParentBackground, the API sees a copy and a null r remains null.
  RECT copy{};
  if (r) copy = *AsRect(r);
  return dxUxThemeProcs.GetThemeMargins(theme, dc, partId, stateId, propId, r ? &copy : nullptr,
                                        &margins);
}

HRESULT dxUxGetThemeIntList(HTHEME theme, int partId, int stateId, int propId, INTLIST& list) {
  if (!dxUxThemeProcs.GetThemeIntList) {
    // Just the count is reset. The values in the list stay as they were, so readers must go by
    // iValueCount.
    list.iValueCount = 0;
    return kMissing;
  }
  return dxUxThemeProcs.GetThemeIntList(theme, partId, stateId, propId, &list);
}

HRESULT dxUxGetThemePropertyOrigin(HTHEME theme, int partId, int stateId, int propId,
                                   PROPERTYORIGIN& origin) {
  // The API uses the same value for a property it finds nowhere, so the result code is needed to
  // recognise an absent function.
  origin = PO_NOTFOUND;
  if (!dxUxThemeProcs.GetThemePropertyOrigin) return kMissing;
  return dxUxThemeProcs.GetThemePropertyOrigin(theme, partId, stateId, propId, &origin);
}

HRESULT dxUxGetThemeFilename(HTHEME theme, int partId, int stateId, int propId, Char* buffer,
                             int bufferChars) {
  if (!dxUxThemeProcs.GetThemeFilename) {
    ClearBuffer(buffer, bufferChars);
    return kMissing;
  }
  return dxUxThemeProcs.GetThemeFilename(theme, partId, stateId, propId, buffer, bufferChars);
}

HRESULT dxUxGetThemeDocumentationProperty(const Char* themeName, const Char* propertyName,
                                          Char* buffer, int bufferChars) {
  if (!dxUxThemeProcs.GetThemeDocumentationProperty) {
    ClearBuffer(buffer, bufferChars);
    return kMissing;
  }
  return dxUxThemeProcs.GetThemeDocumentationProperty(themeName, propertyName, buffer, bufferChars);
}

COLORREF dxUxGetThemeSysColor(HTHEME theme, int colorId) {
  // No result code is returned here, so the 0 for an absent function cannot be told from black.
  return dxUxThemeProcs.GetThemeSysColor ? dxUxThemeProcs.GetThemeSysColor(theme, colorId) : 0;
}

HBRUSH dxUxGetThemeSysColorBrush(HTHEME theme, int colorId) {
  return dxUxThemeProcs.GetThemeSysColorBrush ? dxUxThemeProcs.GetThemeSysColorBrush(theme, colorId)
                                              : nullptr;
}

BOOL dxUxGetThemeSysBool(HTHEME theme, int boolId) {
  return dxUxThemeProcs.GetThemeSysBool ? dxUxThemeProcs.GetThemeSysBool(theme, boolId) : FALSE;
}

int dxUxGetThemeSysSize(HTHEME theme, int sizeId) {
  return dxUxThemeProcs.GetThemeSysSize ? dxUxThemeProcs.GetThemeSysSize(theme, sizeId) : 0;
}

HRESULT dxUxGetThemeSysFont(HTHEME theme, int fontId, LOGFONTW& font) {
  if (!dxUxThemeProcs.GetThemeSysFont) {
    font = LOGFONTW{};
    return kMissing;
  }
  return dxUxThemeProcs.GetThemeSysFont(theme, fontId, &font);
}

HRESULT dxUxGetThemeSysString(HTHEME theme, int stringId, Char* buffer, int bufferChars) {
  if (!dxUxThemeProcs.GetThemeSysString) {
    ClearBuffer(buffer, bufferChars);
    return kMissing;
  }
  return dxUxThemeProcs.GetThemeSysString(theme, stringId, buffer, bufferChars);
}

HRESULT dxUxGetThemeSysInt(HTHEME theme, int intId, int& value) {
  value = 0;
  if (!dxUxThemeProcs.GetThemeSysInt) return kMissing;
  return dxUxThemeProcs.GetThemeSysInt(theme, intId, &value);
}

BOOL dxUxIsAppThemed() {
  return dxUxThemeProcs.IsAppThemed ? dxUxThemeProcs.IsAppThemed() : FALSE;
}

HTHEME dxUxGetWindowTheme(HWND wnd) {
  return dxUxThemeProcs.GetWindowTheme ? dxUxThemeProcs.GetWindowTheme(wnd) : nullptr;
}

HRESULT dxUxSetWindowTheme(HWND wnd, const Char* subAppName, const Char* subIdList) {
  if (!dxUxThemeProcs.SetWindowTheme) return kMissing;
  return dxUxThemeProcs.SetWindowTheme(wnd, subAppName, subIdList);
}

HRESULT dxUxEnableThemeDialogTexture(HWND wnd, DWORD flags) {
  if (!dxUxThemeProcs.EnableThemeDialogTexture) return kMissing;
  return dxUxThemeProcs.EnableThemeDialogTexture(wnd, flags);
}

BOOL dxUxIsThemeDialogTextureEnabled(HWND wnd) {
  return dxUxThemeProcs.IsThemeDialogTextureEnabled ? dxUxThemeProcs.IsThemeDialogTextureEnabled(wnd)
                                                    : FALSE;
}

DWORD dxUxGetThemeAppProperties() {
  return dxUxThemeProcs.GetThemeAppProperties ? dxUxThemeProcs.GetThemeAppProperties() : 0;
}

void dxUxSetThemeAppProperties(DWORD flags) {
  // With no result to return, an absent function makes this call do nothing, unnoticed by the
  // caller.
  if (dxUxThemeProcs.SetThemeAppProperties) dxUxThemeProcs.SetThemeAppProperties(flags);
}

HRESULT dxUxGetCurrentThemeName(Char* fileName, int fileNameChars, Char* colorName,
                                int colorNameChars, Char* sizeName, int sizeNameChars) {
  // The names are emptied before the call, so an absent function leaves empty strings instead of
  // old text. A caller that wants the file name alone can pass null and 0 for the other two:
  // ClearBuffer skips them and they reach the API unchanged.
  ClearBuffer(fileName, fileNameChars);
  ClearBuffer(colorName, colorNameChars);
  ClearBuffer(sizeName, sizeNameChars);
  if (!dxUxThemeProcs.GetCurrentThemeName) return kMissing;
  return dxUxThemeProcs.GetCurrentThemeName(fileName, fileNameChars, colorName, colorNameChars,
                                            sizeName, sizeNameChars);
}

HRESULT dxUxBufferedPaintInit() {
  return dxUxThemeProcs.BufferedPaintInit ? dxUxThemeProcs.BufferedPaintInit() : kMissing;
}

HRESULT dxUxBufferedPaintUnInit() {
  // Each successful dxUxBufferedPaintInit needs one matching call here on the same thread.
  return dxUxThemeProcs.BufferedPaintUnInit ? dxUxThemeProcs.BufferedPaintUnInit() : kMissing;
}

HPAINTBUFFER dxUxBeginBufferedPaint(HDC targetDC, const TRect& targetRect, BP_BUFFERFORMAT format,
                                    BP_PAINTPARAMS* paintParams, HDC& paintDC) {
  // Null for both the buffer and paintDC means that there is nothing to draw into, so the caller
  // has to paint on targetDC directly and must not go on to dxUxEndBufferedPaint.
  paintDC = nullptr;
  if (!dxUxThemeProcs.BeginBufferedPaint) return nullptr;
  return dxUxThemeProcs.BeginBufferedPaint(targetDC, AsRect(targetRect), format, paintParams, &paintDC);
}

HRESULT dxUxEndBufferedPaint(HPAINTBUFFER buffer, BOOL updateTarget) {
  if (!dxUxThemeProcs.EndBufferedPaint) return kMissing;
  // A TRUE updateTarget copies the buffer to the target DC before it is released, while FALSE
  // discards the drawing. The paintDC from dxUxBeginBufferedPaint is not valid afterwards.
  return dxUxThemeProcs.EndBufferedPaint(buffer, updateTarget);
}

HRESULT dxUxBufferedPaintSetAlpha(HPAINTBUFFER buffer, const TRect* r, BYTE alpha) {
  if (!dxUxThemeProcs.BufferedPaintSetAlpha) return kMissing;
  // A null r sets the alpha of the whole buffer. The call belongs between dxUxBeginBufferedPaint
  // and dxUxEndBufferedPaint, while the buffer handle is still valid.
  return dxUxThemeProcs.BufferedPaintSetAlpha(buffer, AsRect(r), alpha);
}
