/*
 * Implements drawing on a Windows device context through a canvas that owns a font, a pen and a
 * brush, plus a memory DC wrapper and a masked blit. Drawing methods announce the change, have
 * RequiredState create the DC and select the missing objects, make the GDI call and report the
 * change. state_ records what is currently selected, and the DC's original objects are kept so
 * they can be put back. When a font, pen or brush changes, its handler takes it out of the DC at
 * once, and the next method that needs it selects it again.
 */
#include "platform/gui/Graphics.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/GraphicsInternal.h"

#include <vector>

IMPLEMENT_CLASS(TCanvas, TPersistent, ConstructPlain<TCanvas>)

namespace {
const TCanvasState kAllValid{csHandleValid, csFontValid, csPenValid, csBrushValid};

// Reinterprets the points without copying them. The assertion checks the size alone; TPoint must
// also keep X before Y, in the order of POINT.
const POINT* AsPoints(std::span<const TPoint> points) {
  static_assert(sizeof(TPoint) == sizeof(POINT));
  return reinterpret_cast<const POINT*>(points.data());
}

// A work bitmap deleted when the scope ends, also when a step after it raises.
struct TBitmapOfScope {
  HBITMAP Bitmap;
  ~TBitmapOfScope() { GdiDeleteObject(Bitmap); }
};
}  // namespace

// If no DC can be made the constructor throws and the destructor does not run, so there is nothing
// to release. A null bitmap leaves the DC with its own default bitmap.
TMemoryDC::TMemoryDC(HBITMAP bitmap, HDC compatible) : dc_(GdiCreateCompatibleDC(compatible)) {
  if (!dc_) throw EOutOfResources(L"Out of system resources");
  if (bitmap) old_ = SelectObject(dc_, bitmap);
}

TMemoryDC::~TMemoryDC() {
  // The caller's bitmap is taken out first but not deleted; it remains the caller's to free.
  if (old_) SelectObject(dc_, old_);
  GdiDeleteDC(dc_);
}

// The mask is white where the image is transparent. For such a pixel work holds S & ~white = 0,
// and the destination becomes (D & white) ^ 0 = D. For an opaque pixel work holds S, and the
// destination becomes (D & 0) ^ S = S.
void TransparentStretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy,
                           int sw, int sh, HDC maskDC, int mx, int my) {
  // The source with its transparent pixels made black...
  HBITMAP work = GdiCreateCompatibleBitmap(src, sw, sh);
  if (!work) throw EOutOfResources(L"Out of system resources");
  const TBitmapOfScope deleteWork{work};
  {
    // Declared after deleteWork and so destroyed before it, also when an exception leaves the
    // block. The bitmap is thus out of the DC by the time it is deleted.
    TMemoryDC mem(work);
    SetTextColor(mem.Handle(), RGB(0, 0, 0));
    SetBkColor(mem.Handle(), RGB(255, 255, 255));
    BitBlt(mem.Handle(), 0, 0, sw, sh, maskDC, mx, my, SRCCOPY);
    BitBlt(mem.Handle(), 0, 0, sw, sh, src, sx, sy, SRCERASE);   // src & ~mask
    // ...then the destination cleared where the image is opaque, and the two combined.
    const COLORREF oldText = SetTextColor(dst, RGB(0, 0, 0));
    const COLORREF oldBack = SetBkColor(dst, RGB(255, 255, 255));
    StretchBlt(dst, x, y, w, h, maskDC, mx, my, sw, sh, SRCAND);
    StretchBlt(dst, x, y, w, h, mem.Handle(), 0, 0, sw, sh, SRCINVERT);
    SetTextColor(dst, oldText);
    SetBkColor(dst, oldBack);
  }
}

// The canvas owns these three objects for its whole life; the setters copy into them and do not
// replace them. Their OnChange handlers keep state_ true to what the DC really has selected.
TCanvas::TCanvas() {
  InitializeCriticalSection(&lock_);
  font_ = Make<TFont>();
  font_->OnChange = TNotifyEvent::Bind<&TCanvas::FontChanged>(this);
  pen_ = Make<TPen>();
  pen_->OnChange = TNotifyEvent::Bind<&TCanvas::PenChanged>(this);
  brush_ = Make<TBrush>();
  brush_->OnChange = TNotifyEvent::Bind<&TCanvas::BrushChanged>(this);
}

TCanvas::~TCanvas() {
  // Must come first: it selects the DC's original objects back, so the font, pen and brush are no
  // longer in use when they are freed.
  SetHandle(nullptr);
  TObject::Free(font_);
  TObject::Free(pen_);
  TObject::Free(brush_);
  DeleteCriticalSection(&lock_);
}

// ---- Handle and the selected objects ----------------------------------------

HDC TCanvas::Handle() {
  // Changing() runs here but Changed() does not, so code that draws through the raw handle gets no
  // OnChange from the canvas. All three objects are selected before the handle is given out.
  Changing();
  RequiredState(kAllValid);
  return handle_;
}

// Attaches a DC, or detaches the current one with null. The old DC gets its own objects back but
// is not deleted here. The pen position is read from it and moved into the next one, so a line can
// continue across a change of DC.
void TCanvas::SetHandle(HDC dc) {
  if (dc == handle_) return;
  if (handle_) {
    DeselectHandles();
    POINT p;
    if (GetCurrentPositionEx(handle_, &p)) penPos_ = {p.x, p.y};
    handle_ = nullptr;
    state_ -= csHandleValid;
  }
  if (dc) {
    handle_ = dc;
    // Assigned, not added: none of the canvas's objects is selected in the new DC yet.
    state_ = {csHandleValid};
    MoveToEx(dc, penPos_.X, penPos_.Y, nullptr);
  }
}

// Forgets the DC without a single GDI call. Unlike SetHandle(nullptr), it selects nothing back and
// does not read the pen position, so the DC need not be valid any more.
void TCanvas::AbandonHandle() {
  handle_ = nullptr;
  oldFont_ = oldPen_ = oldBrush_ = nullptr;
  state_ -= TCanvasState{csHandleValid, csFontValid, csPenValid, csBrushValid};
}

void TCanvas::RequiredState(TCanvasState required) {
  // Just the missing parts are worked on. If the handle and font are valid and a method asks for
  // handle, font and brush, the brush alone is selected.
  const TCanvasState needed = required - state_;
  if (needed.Empty()) return;
  // The handle comes first because the selections below use it. A canvas whose CreateHandle()
  // leaves no DC cannot be drawn on and raises here.
  if (needed.Contains(csHandleValid)) {
    CreateHandle();
    if (!handle_) throw EInvalidOperation(L"Canvas does not allow drawing");
    state_ += csHandleValid;
  }
  // Each object counts as selected as soon as it is: when making a later one
  // raises, a change to an earlier one must still take it out of the DC
  // before its handle goes.
  if (needed.Contains(csFontValid)) {
    SelectFont();
    state_ += csFontValid;
  }
  if (needed.Contains(csPenValid)) {
    SelectPen();
    state_ += csPenValid;
  }
  if (needed.Contains(csBrushValid)) {
    SelectBrush();
    state_ += csBrushValid;
  }
}

void TCanvas::SelectFont() {
  HGDIOBJ prev = SelectObject(handle_, font_->Handle());
  // Keeps the DC's original font from the first selection; a later one must not overwrite it, or
  // the canvas's own font would be put back in its place.
  if (!oldFont_) oldFont_ = prev;
  SetTextColor(handle_, static_cast<COLORREF>(ColorToRGB(font_->Color())));
}

void TCanvas::SelectPen() {
  // Indexed by TPenMode, so the rows must keep the order of that enum from pmBlack to pmNotXor. A
  // value outside that range draws as a plain copy.
  static const int kRop2[] = {R2_BLACK, R2_WHITE, R2_NOP, R2_NOT, R2_COPYPEN, R2_NOTCOPYPEN,
                              R2_MERGEPENNOT, R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN,
                              R2_MERGEPEN, R2_NOTMERGEPEN, R2_MASKPEN, R2_NOTMASKPEN,
                              R2_XORPEN, R2_NOTXORPEN};
  HGDIOBJ prev = SelectObject(handle_, pen_->Handle());
  if (!oldPen_) oldPen_ = prev;
  const TPenMode mode = pen_->Mode();
  SetROP2(handle_, mode >= pmBlack && mode <= pmNotXor ? kRop2[mode] : R2_COPYPEN);
}

void TCanvas::SelectBrush() {
  HBRUSH brush = brush_->Handle();
  UnrealizeObject(brush);
  HGDIOBJ prev = SelectObject(handle_, brush);
  if (!oldBrush_) oldBrush_ = prev;
  // The background colour and mode follow the brush. A solid brush fills behind text and in the
  // gaps of broken lines; with the other styles the surface shows through. Methods that write text
  // or draw lines require the brush for this reason.
  SetBkColor(handle_, static_cast<COLORREF>(ColorToRGB(brush_->Color())));
  SetBkMode(handle_, brush_->Style() == bsSolid ? OPAQUE : TRANSPARENT);
}

// Returns the DC to the objects it came with and clears the saved ones, so the next selection
// records them afresh. The handle itself stays valid.
void TCanvas::DeselectHandles() {
  if (!handle_) return;
  if (oldFont_) SelectObject(handle_, oldFont_);
  if (oldPen_) SelectObject(handle_, oldPen_);
  if (oldBrush_) SelectObject(handle_, oldBrush_);
  oldFont_ = oldPen_ = oldBrush_ = nullptr;
  state_ -= TCanvasState{csFontValid, csPenValid, csBrushValid};
}

void TCanvas::FontChanged(TObject*) {
  // If the font is not selected there is nothing to undo, and oldFont_ holds nothing to select
  // back.
  if (!state_.Contains(csFontValid)) return;
  // Put the DC's own font back now: the old handle may be deleted right after.
  state_ -= csFontValid;
  SelectObject(handle_, oldFont_);
  oldFont_ = nullptr;
}

// As for the font. The pen mode needs no handling here, because the next SelectPen() sets it again
// along with the pen.
void TCanvas::PenChanged(TObject*) {
  if (!state_.Contains(csPenValid)) return;
  state_ -= csPenValid;
  SelectObject(handle_, oldPen_);
  oldPen_ = nullptr;
}

void TCanvas::BrushChanged(TObject*) {
  if (!state_.Contains(csBrushValid)) return;
  state_ -= csBrushValid;
  SelectObject(handle_, oldBrush_);
  oldBrush_ = nullptr;
}

// Useful after other code has altered the DC: the next drawing call selects the objects again and
// with them sets the colours, pen mode and background mode anew.
void TCanvas::Refresh() { DeselectHandles(); }

void TCanvas::SetFont(TFont* value) { font_->Assign(value); }
void TCanvas::SetPen(TPen* value) { pen_->Assign(value); }
void TCanvas::SetBrush(TBrush* value) { brush_->Assign(value); }

void TCanvas::Changed() {
  if (OnChange.Assigned()) OnChange(this);
}

void TCanvas::Changing() {
  if (OnChanging.Assigned()) OnChanging(this);
}

// ---- Locking ------------------------------------------------------------------

void TCanvas::Lock() {
  // The count changes while the section is held, here and in Unlock(), so two threads cannot
  // update it together. One thread may lock several times, and needs as many unlocks.
  EnterCriticalSection(&lock_);
  ++lockCount_;
}

void TCanvas::Unlock() {
  --lockCount_;
  LeaveCriticalSection(&lock_);
}

bool TCanvas::TryLock() {
  // Gives up at once if another thread holds the lock. After a true result the caller owes an
  // Unlock().
  if (!TryEnterCriticalSection(&lock_)) return false;
  ++lockCount_;
  return true;
}

// ---- Queries ------------------------------------------------------------------

TRect TCanvas::ClipRect() {
  RequiredState({csHandleValid});
  RECT r{};
  GetClipBox(handle_, &r);
  return {r.left, r.top, r.right, r.bottom};
}

TPoint TCanvas::PenPos() {
  // Without a DC the remembered position answers, and no DC is created just for the question.
  if (!handle_) return penPos_;
  POINT p{};
  GetCurrentPositionEx(handle_, &p);
  return {p.x, p.y};
}

TColor TCanvas::GetPixel(int x, int y) {
  RequiredState({csHandleValid});
  // Outside the clipping region GDI answers CLR_INVALID, which is passed on as it is.
  return static_cast<TColor>(::GetPixel(handle_, x, y));
}

TSize TCanvas::TextExtent(const String& text) {
  // The font has to be selected, as the measurement is made with the DC's current font. An &
  // counts as an ordinary character here, unlike in DrawTextW.
  RequiredState({csHandleValid, csFontValid});
  SIZE s{};
  GetTextExtentPoint32W(handle_, text.c_str(), static_cast<int>(text.size()), &s);
  return {s.cx, s.cy};
}

// ---- Drawing ------------------------------------------------------------------

void TCanvas::SetPixel(int x, int y, TColor color) {
  Changing();
  RequiredState({csHandleValid, csPenValid});
  ::SetPixel(handle_, x, y, static_cast<COLORREF>(ColorToRGB(color)));
  Changed();
}

// The first four numbers bound the ellipse; the last two points give the directions from its
// centre where the arc starts and ends. The brush is not needed, since an arc has no inside to
// fill.
void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  Changing();
  RequiredState({csHandleValid, csPenValid});
  ::Arc(handle_, x1, y1, x2, y2, x3, y3, x4, y4);
  Changed();
}

void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Pie(handle_, x1, y1, x2, y2, x3, y3, x4, y4);
  Changed();
}

// Outlined with the pen and filled with the brush; a clear brush leaves the inside as it was. The
// right and bottom edges of the bounds are not part of the figure.
void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Ellipse(handle_, x1, y1, x2, y2);
  Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Rectangle(handle_, x1, y1, x2, y2);
  Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::RoundRect(handle_, x1, y1, x2, y2, x3, y3);
  Changed();
}

// Takes no part of the pen: GDI fills up to, but not including, the right and bottom edges, with
// no outline.
void TCanvas::FillRect(const TRect& rect) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  const RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  ::FillRect(handle_, &r, brush_->Handle());
  Changed();
}

// The border is drawn with the brush, one unit wide, and the inside is left alone.
void TCanvas::FrameRect(const TRect& rect) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  const RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  ::FrameRect(handle_, &r, brush_->Handle());
  Changed();
}

// GDI draws this frame by XOR, so a second call with the same rectangle removes it.
void TCanvas::DrawFocusRect(const TRect& rect) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  const RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  ::DrawFocusRect(handle_, &r);
  Changed();
}

// Draws nothing, and so raises neither OnChanging nor OnChange.
void TCanvas::MoveTo(int x, int y) {
  RequiredState({csHandleValid});
  MoveToEx(handle_, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y) {
  // GDI leaves out the end point itself and makes it the new pen position. The brush is required
  // for the gaps of a broken line.
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::LineTo(handle_, x, y);
  Changed();
}

void TCanvas::Polygon(std::span<const TPoint> points) {
  Changing();
  // GDI joins the last point to the first and fills the shape, which Polyline does not do.
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Polygon(handle_, AsPoints(points), static_cast<int>(points.size()));
  Changed();
}

void TCanvas::Polyline(std::span<const TPoint> points) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Polyline(handle_, AsPoints(points), static_cast<int>(points.size()));
  Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source) {
  Changing();
  // The font and brush carry the text and background colours, which GDI uses when a monochrome
  // source meets a colour destination. The source canvas needs its brush for the opposite case,
  // where its background colour decides which pixels turn white.
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  canvas->RequiredState({csHandleValid, csBrushValid});
  StretchBlt(handle_, dest.Left, dest.Top, dest.Width(), dest.Height(), canvas->handle_,
             source.Left, source.Top, source.Width(), source.Height(), copyMode_);
  Changed();
}

void TCanvas::BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& source, TColor color) {
  // Returning before Changing() means that an empty request raises no events.
  if (!bitmap || bitmap->Empty() || dest.IsEmpty() || source.IsEmpty()) return;
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  TCanvas* from = bitmap->Canvas();
  from->RequiredState({csHandleValid});
  const int sw = source.Width(), sh = source.Height();
  const int dw = dest.Width(), dh = dest.Height();

  // Mask: white where the source has `color`.
  const TBitmapOfScope mask{GdiCreateBitmap(sw, sh, 1, 1, nullptr)};
  // The second bitmap is attempted just when the first exists, so one test below covers both
  // failures. Either way the scope objects release what was made.
  const TBitmapOfScope work{mask.Bitmap ? GdiCreateCompatibleBitmap(handle_, dw, dh) : nullptr};
  if (!work.Bitmap) throw EOutOfResources(L"Out of system resources");
  {
    HBRUSH brush = brush_->Handle();
    TMemoryDC maskDC(mask.Bitmap);
    // A blit from colour to monochrome turns pixels of the source's background colour white and
    // the rest black. The source's own setting is put back right after.
    const COLORREF oldBack = SetBkColor(from->handle_, static_cast<COLORREF>(ColorToRGB(color)));
    BitBlt(maskDC.Handle(), 0, 0, sw, sh, from->handle_, source.Left, source.Top, SRCCOPY);
    SetBkColor(from->handle_, oldBack);

    TMemoryDC workDC(work.Bitmap, handle_);
    // This mode drops surplus rows and columns when shrinking and does not combine them, so no
    // mixed colours arise along the edge of the mask.
    SetStretchBltMode(workDC.Handle(), COLORONCOLOR);
    StretchBlt(workDC.Handle(), 0, 0, dw, dh, from->handle_, source.Left, source.Top, sw, sh, SRCCOPY);
    SetTextColor(workDC.Handle(), RGB(0, 0, 0));
    SetBkColor(workDC.Handle(), RGB(255, 255, 255));
    // Clear the masked pixels (D & ~S), then paint the brush into them (D | (P & S)).
    StretchBlt(workDC.Handle(), 0, 0, dw, dh, maskDC.Handle(), 0, 0, sw, sh, 0x00220326);
    HGDIOBJ oldBrush = SelectObject(workDC.Handle(), brush);
    SetBrushOrgEx(workDC.Handle(), -dest.Left, -dest.Top, nullptr);
    // Where the mask is white the pixel was cleared before, so 0 | (P & white) gives the brush.
    // Where it is black, D | 0 keeps the image.
    StretchBlt(workDC.Handle(), 0, 0, dw, dh, maskDC.Handle(), 0, 0, sw, sh, 0x00EA02E9);
    // The brush belongs to brush_, so it leaves the work DC before that DC is deleted.
    SelectObject(workDC.Handle(), oldBrush);
    // The canvas is touched by this one blit, so the intermediate steps do not show on it.
    BitBlt(handle_, dest.Left, dest.Top, dw, dh, workDC.Handle(), 0, 0, SRCCOPY);
  }
  Changed();
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  Changing();
  RequiredState({csHandleValid});
  // A monochrome image takes the canvas colours.
  SetBkColor(handle_, static_cast<COLORREF>(ColorToRGB(brush_->Color())));
  SetTextColor(handle_, static_cast<COLORREF>(ColorToRGB(font_->Color())));
  // The graphic paints itself at its natural size; the canvas supplies the target and the events.
  graphic->Draw(this, Bounds(x, y, graphic->Width(), graphic->Height()));
  Changed();
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  Changing();
  // Selecting the font and brush also sets the text and background colours, which Draw() sets by
  // hand.
  RequiredState(kAllValid);
  graphic->Draw(this, rect);
  Changed();
}

void TCanvas::TextOut(int x, int y, const String& text) {
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  ExtTextOutW(handle_, x, y, static_cast<UINT>(textFlags_), nullptr, text.c_str(),
              static_cast<UINT>(text.size()), nullptr);
  // Leaves the pen at the end of the text: 30 pixels of text written at x = 10 leave it at 40,
  // ready for more on the same line.
  MoveTo(x + TextWidth(text), y);
  Changed();
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const String& text) {
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  UINT options = ETO_CLIPPED | static_cast<UINT>(textFlags_);
  // ETO_OPAQUE fills the whole rectangle with the background colour, not just the part behind the
  // letters. With a clear brush the text is clipped but nothing is filled.
  if (brush_->Style() != bsClear) options |= ETO_OPAQUE;
  const RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  ExtTextOutW(handle_, x, y, options, &r, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  Changed();
}

void TCanvas::TextRect(TRect& rect, String& text, TTextFormat format) {
  // Runs parallel to TTextFormats from tfBottom to tfWordEllipsis; the loop uses the enum value as
  // the index, so both must change together.
  static const UINT kFlags[] = {
      DT_BOTTOM, DT_CALCRECT, DT_CENTER, DT_EDITCONTROL, DT_END_ELLIPSIS, DT_PATH_ELLIPSIS,
      DT_EXPANDTABS, DT_EXTERNALLEADING, DT_LEFT, DT_MODIFYSTRING, DT_NOCLIP, DT_NOPREFIX,
      DT_RIGHT, DT_RTLREADING, DT_SINGLELINE, DT_TOP, DT_VCENTER, DT_WORDBREAK,
      DT_HIDEPREFIX, DT_NOFULLWIDTHCHARBREAK, DT_PREFIXONLY, DT_TABSTOP, DT_WORD_ELLIPSIS};
  UINT flags = 0;
  for (int i = tfBottom; i <= tfWordEllipsis; ++i)
    if (format.Contains(static_cast<TTextFormats>(i))) flags |= kFlags[i];
  // With tfCalcRect the call measures and draws nothing. It therefore raises no events, and the
  // measured size goes back to the caller through rect.
  const bool calcOnly = format.Contains(tfCalcRect);
  if (!calcOnly) Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  // DT_MODIFYSTRING writes the ellipsis into the buffer: give it room for it.
  std::vector<Char> buffer(text.begin(), text.end());
  // Five zero characters follow the text, so "abc" gets a buffer of 8. That leaves room for a
  // longer result and its terminator, and gives an empty text a valid buffer.
  buffer.resize(text.size() + 5, 0);
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  const int oldMode = brush_->Style() == bsClear ? SetBkMode(handle_, TRANSPARENT) : 0;
  DrawTextExW(handle_, buffer.data(), static_cast<int>(text.size()), &r, flags, nullptr);
  // SetBkMode returns the previous mode, which is not zero on success; a zero here means that
  // there is nothing to put back.
  if (oldMode) SetBkMode(handle_, oldMode);
  // Copies up to the first zero character, so the caller receives the text as shortened by the
  // ellipsis.
  if (format.Contains(tfModifyString)) text = buffer.data();
  if (calcOnly) rect = {r.left, r.top, r.right, r.bottom};
  else Changed();
}
