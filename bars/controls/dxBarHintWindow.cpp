/*
 * Lays out, draws and places the popup hints and screen tips of bars. ActivateHintEx takes a view
 * from the hint source, from the bar's painter or from a default, lets it prepare the window, has
 * it calculated and shows the window at the resulting size. The later Paint draws from the stored
 * layout, so PrepareWindow and Calculate must have run before it. The window owns its view and
 * frees it when it hides. Plain views hold one text with a frame; a screen tip stacks bands, whose
 * width the header may still enlarge.
 */
#include "bars/controls/dxBarHintWindow.h"

#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarPainter.h"
#include "bars/model/dxBarDrawing.h"
#include "bars/model/dxBarManager.h"
#include "foundation/cxContainerRoutines.h"
#include "foundation/cxControlsRoutines.h"
#include "foundation/cxDrawTextUtils.h"
#include "platform/core/SysUtils.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/gui/GdiAccounting.h"

#include <algorithm>
#include <cmath>

namespace {

TPoint MouseCursorPos() {
  // The zeroed point makes the origin the answer when GetCursorPos fails.
  POINT p{};
  GetCursorPos(&p);
  return TPoint(p.x, p.y);
}

// A hint shows by the cursor and is kept inside this work area: it is never wider.
int WorkAreaWidthAtCursor() {
  TRect workArea;
  cxWorkAreaFromPoint(MouseCursorPos(), workArea);
  // At least 1, so the widths derived from it stay positive even if no work area was found.
  return std::max(workArea.Width(), 1);
}

// The system's DrawText breaks a word too long for its line (DT_EDITCONTROL)
// between any two code units: a character of two code units falls apart
// into two boxes on two lines. Such a text is laid out by the library's text
// layout, which breaks between whole characters only.
bool BreaksByLayout(const String& AText, UINT AFlags) {
  // Both flags have to be set, so a text without DT_EDITCONTROL goes to DrawText whatever
  // characters it has. One high surrogate is enough to switch to the layout.
  return (AFlags & DT_WORDBREAK) && (AFlags & DT_EDITCONTROL) &&
         std::any_of(AText.begin(), AText.end(), [](Char c) { return IsHighSurrogate(c); });
}

int LayoutFormat(UINT AFlags) {
  // Only DT_NOCLIP is carried over from the flags; word and character breaking are what brought
  // the text here. The measuring caller adds CalcRect itself.
  int format = cxTextFormat::WordBreak | cxTextFormat::CharBreak;
  if (AFlags & DT_NOCLIP) format |= cxTextFormat::NoClip;
  return format;
}

// Measures AText in a rectangle AWidth wide: the size it needs.
TSize MeasureText(TCanvas* ACanvas, const String& AText, int AWidth, UINT AFlags) {
  if (BreaksByLayout(AText, AFlags)) {
    TRect r(0, 0, AWidth, 0);
    // A result of 0 from the layout gives an empty size.
    if (cxRenderTextBlock(ACanvas->Handle(), AText, r, LayoutFormat(AFlags) | cxTextFormat::CalcRect) == 0)
      return TSize();
    return TSize(r.Width(), r.Height());
  }
  RECT r{0, 0, AWidth, 0};
  // DT_CALCRECT widens the rectangle when a single word is longer than the line. The result can
  // therefore be wider than AWidth, which TdxBarHintViewInfo::Calculate uses to notice such words.
  DrawTextW(ACanvas->Handle(), AText.c_str(), static_cast<int>(AText.size()), &r, AFlags | DT_CALCRECT);
  return TSize(r.right - r.left, r.bottom - r.top);
}

void DrawTextIn(TCanvas* ACanvas, const String& AText, const TRect& ARect, UINT AFlags) {
  HDC dc = ACanvas->Handle();
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  // The colour comes from the canvas font at this moment, so callers set it there before drawing.
  // Mode and colour of the DC are put back at the end.
  const COLORREF oldColor = SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(ACanvas->Font()->Color())));
  if (BreaksByLayout(AText, AFlags)) {
    TRect r = ARect;
    cxRenderTextBlock(dc, AText, r, LayoutFormat(AFlags));
  } else {
    RECT r{ARect.Left, ARect.Top, ARect.Right, ARect.Bottom};
    DrawTextW(dc, AText.c_str(), static_cast<int>(AText.size()), &r, AFlags);
  }
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
}

// Runs APaint on the shared paint canvas begun on ACanvas, ended also when
// APaint raises.
template <class F>
void WithPaintCanvas(TCanvas* ACanvas, F APaint) {
  TcxPaintCanvas* canvas = cxGetSharedPaintCanvas();
  // Without the shared canvas APaint is not run at all, and the caller goes on without that part
  // of the drawing.
  if (!canvas) return;
  canvas->BeginPaint(ACanvas);
  try {
    APaint(canvas);
  } catch (...) {
    canvas->EndPaint();
    throw;
  }
  canvas->EndPaint();
}

String WithShortCut(const String& AText, const String& AShortCut) {
  // "Open" with "Ctrl+O" becomes "Open (Ctrl+O)". An empty shortcut adds no brackets.
  return AShortCut.empty() ? AText : AText + L" (" + AShortCut + L")";
}

}  // namespace

IMPLEMENT_CLASS(TdxBarCustomHintViewInfo, TObject, nullptr)
IMPLEMENT_CLASS(TdxBarHintViewInfo, TdxBarCustomHintViewInfo, nullptr)
IMPLEMENT_CLASS(TdxBarLikeHintScreenTipViewInfo, TdxBarHintViewInfo, nullptr)
IMPLEMENT_CLASS(TdxBarScreenTipBandViewInfo, TObject, nullptr)
IMPLEMENT_CLASS(TdxBarScreenTipViewInfo, TdxBarCustomHintViewInfo, nullptr)

BEGIN_CLASS(TdxBarHintWindow, TcxBaseHintWindow, (ConstructWith<TdxBarHintWindow, TComponent>))
  b.Message<&TdxBarHintWindow::WMShowWindow>(WM_SHOWWINDOW);
  b.Message<&TdxBarHintWindow::WMSize>(WM_SIZE);
END_CLASS

// ---------------------------------------------------------------------------
// Views
// ---------------------------------------------------------------------------

void TdxBarCustomHintViewInfo::PrepareWindow(TdxBarHintWindow* AWindow) {
  // The mode comes first because changing it can recreate the window. Only then is a handle asked
  // for, so the one the view is measured on is the one that stays.
  AWindow->SetIsScreenTipWindow(IsScreenTipLike());
  AWindow->HandleNeeded();
}

// An empty hint stays empty even when there is a shortcut. Calculate then leaves empty bounds, and
// ActivateHintEx shows nothing.
TdxBarHintViewInfo::TdxBarHintViewInfo(TdxBarManager* AManager, const TPoint& APos, const String& AHint,
                                       const String& AShortCut)
    : TdxBarCustomHintViewInfo(AManager), FText(AHint.empty() ? String() : WithShortCut(AHint, AShortCut)),
      FPos(APos) {}

void TdxBarHintViewInfo::Calculate(TCanvas* ACanvas) {
  if (FText.empty()) {
    FBoundsRect = TRect();
    return;
  }
  // The text breaks where the hint with its frame would outgrow the work area.
  TSize frame;
  // Adding the extent to an empty size yields the frame alone, in the measure of the derived view.
  // In a work area 1920 wide, the plain hint's 6 pixels leave 1914 for the text, and the 11 of the
  // screen tip look leave 1909.
  AddFrameExtent(frame);
  const int available = std::max(WorkAreaWidthAtCursor() - frame.cx, 1);
  // The flags are kept in a field because DrawHintText must break the lines as they were measured
  // here.
  FTextFlags = DT_WORDBREAK | DT_NOPREFIX;
  TSize size = MeasureText(ACanvas, FText, available, FTextFlags);
  // A word longer than the line (ideographs of two code units give the line
  // breaking no place to break at) would run the hint off the screen, its
  // end unseen: such a text breaks inside its words.
  if (size.cx > available) {
    FTextFlags |= DT_EDITCONTROL;
    size = MeasureText(ACanvas, FText, available, FTextFlags);
  }
  AddFrameExtent(size);
  FBoundsRect = TRect(0, 0, size.cx, size.cy);
}

// Has to leave at least the margins that GetTextRect takes off. These are 3 at the left and top
// and 1 at the right and bottom, so a text 100 wide gets bounds of 106 and a rectangle of 102.
void TdxBarHintViewInfo::AddFrameExtent(TSize& ASize) {
  ASize.cx += 6;
  ASize.cy += 6;
}

TRect TdxBarHintViewInfo::GetTextRect() {
  const TRect& b = FBoundsRect;
  return TRect(b.Left + 3, b.Top + 3, b.Right - 1, b.Bottom - 1);
}

void TdxBarHintViewInfo::Paint(TCanvas* ACanvas) {
  RECT r{FBoundsRect.Left, FBoundsRect.Top, FBoundsRect.Right, FBoundsRect.Bottom};
  DrawEdge(ACanvas->Handle(), &r, BDR_RAISEDOUTER, BF_RECT);
  DrawHintText(ACanvas);
}

void TdxBarHintViewInfo::DrawHintText(TCanvas* ACanvas) {
  DrawTextIn(ACanvas, FText, GetTextRect(), FTextFlags | DT_NOCLIP);
}

void TdxBarHintViewInfo::PrepareWindow(TdxBarHintWindow* AWindow) {
  // The inherited part runs first, so that font and colour go to a window already in its final
  // mode.
  TdxBarCustomHintViewInfo::PrepareWindow(AWindow);
  AWindow->SetCaption(FText);
  AssignHintFont(AWindow);
  if (Application) AWindow->SetColor(Application->HintColor());
}

void TdxBarHintViewInfo::AssignHintFont(TdxBarHintWindow* AWindow) {
  TFont* font = AWindow->Font();
  // The system's status font is used when the manager asks for it or when there is no manager. If
  // the system metrics cannot be read, the window keeps its font at size 8.
  if (!FBarManager || FBarManager->UseSystemFont()) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
      AssignLogFont(font, metrics.lfStatusFont);
    else
      font->SetSize(8);
  } else {
    font->Assign(FBarManager->Font());
  }
  // Set after the font is chosen, so the hint colour stands whichever font was taken above.
  if (Screen) font->SetColor(Screen->HintFont()->Color());
  AWindow->Canvas()->SetFont(font);
}

// FHad records whether a painter was given at all. Once the watch returns null, that alone tells a
// painter that has gone from one that never was.
TdxBarHintPainterWatch::TdxBarHintPainterWatch(const TdxBarPainter* APainter)
    : FWatch(const_cast<TdxBarPainter*>(APainter)), FHad(APainter != nullptr) {}

const TdxBarPainter* TdxBarHintPainterWatch::Get() const { return static_cast<const TdxBarPainter*>(FWatch.Get()); }

TdxBarLikeHintScreenTipViewInfo::TdxBarLikeHintScreenTipViewInfo(TdxBarManager* AManager, const TPoint& APos,
                                                                 const String& AHint, const String& AShortCut,
                                                                 const TdxBarPainter* APainter)
    : TdxBarHintViewInfo(AManager, APos, AHint, AShortCut), FPainter(APainter) {}

// The sum of the margins in GetTextRect, 5 and 6 in each direction, so the text rectangle is
// exactly the measured size. A text of 100 by 13 gives bounds of 111 by 24 and is drawn from (5,
// 6) to (105, 19).
void TdxBarLikeHintScreenTipViewInfo::AddFrameExtent(TSize& ASize) {
  ASize.cx += 11;
  ASize.cy += 11;
}

TRect TdxBarLikeHintScreenTipViewInfo::GetTextRect() {
  const TRect& b = FBoundsRect;
  return TRect(b.Left + 5, b.Top + 6, b.Right - 6, b.Bottom - 5);
}

void TdxBarLikeHintScreenTipViewInfo::Paint(TCanvas* ACanvas) {
  // The painter is asked for through the watch at each paint. If it no longer exists, the text is
  // drawn without the background.
  if (const TdxBarPainter* painter = FPainter.Get())
    WithPaintCanvas(ACanvas, [&](TcxCanvas* c) { painter->ScreenTipDrawBackground(c, FBoundsRect); });
  DrawHintText(ACanvas);
}

void TdxBarLikeHintScreenTipViewInfo::DrawHintText(TCanvas* ACanvas) {
  const TdxBarPainter* painter = FPainter.Get();
  const TColor color = painter ? painter->ScreenTipGetTitleTextColor() : clDefault;
  // DrawTextIn reads its colour from this font, so it has to change before the inherited drawing.
  // clDefault means the painter has no colour of its own, and the hint colour stays.
  if (color != clDefault) ACanvas->Font()->SetColor(color);
  TdxBarHintViewInfo::DrawHintText(ACanvas);
}

// ---- screen tip bands

TdxBarScreenTipBandViewInfo::TdxBarScreenTipBandViewInfo(TdxBarCustomScreenTipBand* ABand, const String& AShortCut,
                                                         const String& AHintText)
    : FBand(ABand), FHintText(AHintText), FShortCut(AShortCut) {}

int TdxBarScreenTipBandViewInfo::HorzMargin() const {
  return dxBarScaleToScreenDPI(FBand->BandType() == stbDescription ? 14 : 6);
}

// GetHeight counts this margin twice, so the room for the footer's line is added below the text as
// well as above it. Without a painter a line size of 3 is assumed.
int TdxBarScreenTipBandViewInfo::VertMargin(const TdxBarPainter* APainter) const {
  int margin = dxBarScaleToScreenDPI(6);
  if (FBand->BandType() == stbFooter)
    margin += dxBarScaleToScreenDPI(APainter ? APainter->ScreenTipGetFooterLineSize() : 3);
  return margin;
}

int TdxBarScreenTipBandViewInfo::GlyphAreaWidth() const {
  if (FBand->BandType() != stbDescription) return dxBarScaleToScreenDPI(16);
  // Area and one margin together make 108 before scaling: 14 for the margin and 94 for the glyph.
  // The other bands have 16 and 6.
  return dxBarScaleToScreenDPI(108) - HorzMargin();
}

String TdxBarScreenTipBandViewInfo::DisplayText() const {
  // The hint, with its shortcut, replaces the text of the header only. A header without a hint
  // shows its own text and no shortcut.
  if (FBand->BandType() == stbHeader && !FHintText.empty()) return WithShortCut(FHintText, FShortCut);
  return FBand->Text();
}

bool TdxBarScreenTipBandViewInfo::HasGlyph() const { return !FBand->Glyph()->Empty(); }

UINT TdxBarScreenTipBandViewInfo::TextFlags() const {
  // A description always breaks into lines, the other bands only once SetWrapped was called. Until
  // then their text is measured at its full width, whatever the band's width.
  return FBand->BandType() == stbDescription || FWrapped ? DT_NOPREFIX | DT_WORDBREAK | DT_EDITCONTROL : DT_NOPREFIX;
}

// Measures glyph and text and stores both sizes, which Calculate then reads, so it has to run
// first and again after each change of width or wrapping.
int TdxBarScreenTipBandViewInfo::GetHeight(TCanvas* ACanvas, int AWidth, const TdxBarPainter* APainter) {
  FGlyphSize = TSize();
  FTextSize = TSize();
  if (!IsVisible()) return 0;
  if (HasGlyph()) {
    TBitmap* glyph = FBand->Glyph();
    const int area = GlyphAreaWidth();
    // A glyph narrower than its area keeps its size; one as wide or wider is scaled to the area in
    // proportion. In an area of 94, a glyph of 188 by 100 becomes 94 by 50.
    if (glyph->Width() < area)
      FGlyphSize = TSize(glyph->Width(), glyph->Height());
    else
      FGlyphSize = TSize(area, static_cast<int>(std::nearbyint(static_cast<double>(area) * glyph->Height() /
                                                                glyph->Width())));
  }
  if (HasText()) {
    if (TFont* font = FBand->Font()) ACanvas->SetFont(font);
    int width = AWidth - 2 * HorzMargin();
    // At unscaled sizes, a description 300 wide has 300 - 28 = 272 for its text, and with a glyph
    // 272 - 108 = 164.
    if (HasGlyph()) width -= GlyphAreaWidth() + HorzMargin();
    FTextSize = MeasureText(ACanvas, DisplayText(), std::max(width, 0), TextFlags());
  }
  return std::max(FTextSize.cy, FGlyphSize.cy) + 2 * VertMargin(APainter);
}

void TdxBarScreenTipBandViewInfo::Calculate(int AWidth, int ATop, const TdxBarPainter* APainter, int AHeight) {
  FWidth = AWidth;
  FTop = ATop;
  FBandBounds = TRect(0, ATop, AWidth, ATop + AHeight);
  const int hm = HorzMargin(), vm = VertMargin(APainter), area = GlyphAreaWidth();
  const bool right = FBand->TextAlign() == stbtaRight;
  FTextBounds.Top = ATop + vm;
  FTextBounds.Bottom = FTextBounds.Top + FTextSize.cy;
  FTextBounds.Left = hm;
  if (right) {
    // With the text at the right the glyph stands at the left, and the text starts after it: 6 +
    // 16 + 6 = 28 in an unscaled header. In the other case the text starts at the margin and the
    // glyph area ends at the right one.
    if (HasGlyph()) FTextBounds.Left += area + hm;
    FTextBounds.Right = AWidth - hm;
  } else {
    FTextBounds.Right = FTextBounds.Left + FTextSize.cx;
  }
  FGlyphBounds = TRect();
  if (!HasGlyph()) return;
  // A description's glyph lines up with the first line of the text. In the other bands it is
  // centred in the height.
  const int glyphTop =
      FBand->BandType() == stbDescription ? ATop + vm : ATop + (AHeight - FGlyphSize.cy) / 2;
  const int areaLeft = right ? hm : AWidth - hm - area;
  // The area keeps its full width for a narrow glyph, which is centred in it, so glyphs of
  // different widths share one axis.
  const int glyphLeft = areaLeft + (area - FGlyphSize.cx) / 2;
  FGlyphBounds = TRect(glyphLeft, glyphTop, glyphLeft + FGlyphSize.cx, glyphTop + FGlyphSize.cy);
}

void TdxBarScreenTipBandViewInfo::Paint(TCanvas* ACanvas, const TdxBarPainter* APainter) {
  if (HasText()) {
    // The bands are painted one after another on the same canvas, so each sets its own font, as it
    // did for measuring, and then the colour on it.
    if (TFont* font = FBand->Font()) ACanvas->SetFont(font);
    if (APainter) {
      const TColor color = FBand->BandType() == stbDescription ? APainter->ScreenTipGetDescriptionTextColor()
                                                                : APainter->ScreenTipGetTitleTextColor();
      if (color != clDefault) ACanvas->Font()->SetColor(color);
    }
    DrawTextIn(ACanvas, DisplayText(), FTextBounds, DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
  }
  // Through the image drawing of the glyphs: transparent, scaled to its
  // bounds, and with its own alpha where it has one.
  if (HasGlyph()) dxBarDrawStateBitmap(ACanvas->Handle(), FGlyphBounds, FBand->Glyph(), true);
  if (FBand->BandType() == stbFooter && APainter) {
    // The line lies at the very top of the band, in the room that VertMargin adds for it.
    const int line = dxBarScaleToScreenDPI(APainter->ScreenTipGetFooterLineSize());
    WithPaintCanvas(ACanvas, [&](TcxCanvas* c) {
      APainter->ScreenTipDrawFooterLine(c, TRect(5, FTop, FWidth - 5, FTop + line));
    });
  }
}

// ---- screen tip

TdxBarScreenTipViewInfo::TdxBarScreenTipViewInfo(TdxBarScreenTip* AScreenTip, const String& AShortCut,
                                                 const String& AHint, const TdxBarPainter* APainter)
    : TdxBarCustomHintViewInfo(nullptr), FPainter(APainter), FScreenTip(AScreenTip), FScreenTipWatch(AScreenTip),
      FHintText(AScreenTip->UseHintAsHeader() ? AHint : String()), FShortCut(AShortCut) {}

TdxBarScreenTipViewInfo::~TdxBarScreenTipViewInfo() { ClearBands(); }

void TdxBarScreenTipViewInfo::ClearBands() {
  for (TdxBarScreenTipBandViewInfo*& band : FBands) TObject::Free(band);
  FBands.clear();
}

TdxBarScreenTipBandViewInfo* TdxBarScreenTipViewInfo::CreateBandViewInfo(TdxBarCustomScreenTipBand* ABand) {
  return Make<TdxBarScreenTipBandViewInfo>(ABand, FShortCut, FHintText);
}

void TdxBarScreenTipViewInfo::Calculate(TCanvas* ACanvas) {
  // The bands belong to the view, so a repeated calculation frees the old ones before making new
  // ones.
  ClearBands();
  FBoundsRect = TRect();
  // With its sources gone the tip keeps empty bounds, and ActivateHintEx does not show it.
  if (IsStale()) return;
  const TdxBarPainter* painter = FPainter.Get();
  // Wider than the work area, the tip's right part (the ends of the
  // description's lines among it) would lie off the screen.
  const int maxWidth = WorkAreaWidthAtCursor();
  FWidth = std::min(FScreenTip->EffectiveWidth(), maxWidth);
  int top = 0;
  // The header has to come first: it alone can change FWidth, and the bands after it are laid out
  // in the final width.
  for (int t = stbHeader; t <= stbFooter; ++t) {
    TdxBarCustomScreenTipBand* band = FScreenTip->BandForType(static_cast<TdxBarScreenTipBandType>(t));
    if (!dxBarScreenTipBandShown(band, FHintText)) continue;
    // The pointer holds the band until it is in the list, so it is freed if measuring raises.
    TObjectPtr<TdxBarScreenTipBandViewInfo> info(CreateBandViewInfo(band));
    int height = info->GetHeight(ACanvas, FWidth, painter);
    if (t == stbHeader) {
      // The header keeps to one line where the screen allows: with a glyph,
      // its area stands beside the text too, else the text would break and
      // lose its end in the band.
      int needed = 0;
      if (info->HasText()) needed = 2 * info->HorzMargin() + info->TextSize().cx;
      // With unscaled margins, a header text 200 wide needs 12 + 200 = 212, and with a glyph 22
      // more, so 234.
      if (info->HasGlyph()) needed += info->GlyphAreaWidth() + info->HorzMargin();
      if (needed > maxWidth) {
        // Longer than the screen is wide: the header breaks into lines.
        FWidth = maxWidth;
        // The first measurement was for unbroken text, so the height has to be taken again with
        // wrapping on.
        info->SetWrapped(true);
        height = info->GetHeight(ACanvas, FWidth, painter);
      } else {
        // The height measured before stays valid, because unwrapped text does not depend on the
        // width.
        FWidth = std::max(FWidth, needed);
      }
    }
    info->Calculate(FWidth, top, painter, height);
    top += height;
    FBands.push_back(info.release());
  }
  FBoundsRect = TRect(0, 0, FWidth, top);
}

void TdxBarScreenTipViewInfo::Paint(TCanvas* ACanvas) {
  if (IsStale()) return;
  const TdxBarPainter* painter = FPainter.Get();
  if (painter) WithPaintCanvas(ACanvas, [&](TcxCanvas* c) { painter->ScreenTipDrawBackground(c, FBoundsRect); });
  for (TdxBarScreenTipBandViewInfo* band : FBands) band->Paint(ACanvas, painter);
}

TdxBarCustomHintViewInfo* dxBarCreateHintViewInfo(TdxBarManager* AManager, const String& AHint,
                                                  const String& AShortCut, const TdxBarPainter* APainter,
                                                  TdxBarScreenTip* AScreenTip) {
  TdxBarScreenTipRepository* repository = AScreenTip ? AScreenTip->Repository() : nullptr;
  // The full tip with its bands needs a repository that shows descriptions. Otherwise the tip
  // shrinks to a single text in the screen tip look.
  if (repository && repository->ShowDescription())
    return Make<TdxBarScreenTipViewInfo>(AScreenTip, AShortCut, AHint, APainter);
  String hint = AHint;
  // The header's text takes the place of the hint only when the tip does not use the hint as
  // header and the header has a text; otherwise the hint stays.
  if (AScreenTip && !AScreenTip->UseHintAsHeader() && !AScreenTip->Header()->Text().empty())
    hint = AScreenTip->Header()->Text();
  auto* view = Make<TdxBarLikeHintScreenTipViewInfo>(AManager, MouseCursorPos(), hint, AShortCut, APainter);
  view->SetScreenTip(AScreenTip);
  return view;
}

// ---------------------------------------------------------------------------
// The painter's part
// ---------------------------------------------------------------------------

TdxBarCustomHintViewInfo* TdxBarPainter::MakeHintViewInfo(TdxBarManager* AManager, const String& AHint,
                                                          const String& AShortCut) const {
  return Make<TdxBarHintViewInfo>(AManager, MouseCursorPos(), AHint, AShortCut);
}

void TdxBarPainter::ScreenTipDrawBackground(TcxCanvas* ACanvas, const TRect& ARect) const {
  // Draws the frame only; the inside keeps the window's erased background.
  ACanvas->FrameRect(ARect, clWindowFrame);
}

TPoint TdxBarPainter::CalcHintWindowRect(TCustomdxBarControl* ABarControl, const TRect& AItemRect, int AWindowHeight,
                                         const TPoint& ACursorPos) const {
  TPoint p = ACursorPos;
  if (!ABarControl) return p;
  // The hint stays by the item it tells of: the cursor's place when the
  // cursor is over the item, else the item's point nearest to it (an item
  // chosen from the keyboard while the mouse rests elsewhere).
  if (ABarControl->HandleAllocated() && !AItemRect.IsEmpty()) {
    const TPoint topLeft = ABarControl->ClientToScreen(AItemRect.TopLeft());
    const TPoint bottomRight = ABarControl->ClientToScreen(AItemRect.BottomRight());
    // An item from 100 to 180 with the cursor at 300 gives 180; a cursor at 150 stays there. The
    // limits are in order because the item's rectangle is not empty.
    p.X = std::clamp(p.X, topLeft.X, bottomRight.X);
    p.Y = std::clamp(p.Y, topLeft.Y, bottomRight.Y);
  }
  // Changes p in place, so the bar has the last word on the position.
  ABarControl->AdjustHintPosition(p, AWindowHeight);
  return p;
}

// ---------------------------------------------------------------------------
// Hint window
// ---------------------------------------------------------------------------

TdxBarHintWindow::TdxBarHintWindow(TComponent* AOwner) : TcxBaseHintWindow(AOwner) {
  SetColor(clInfoBk);
  SetNeedEraseBackground(true);
  SetAnimationStyle(cxhaNone);
}

TdxBarHintWindow::~TdxBarHintWindow() { FreeAndNil(FViewInfo); }

bool TdxBarHintWindow::IsVisible() { return dxBarControlWindowVisible(this); }

void TdxBarHintWindow::HideHint() {
  // Hiding sends WM_SHOWWINDOW, whose handler frees FViewInfo. After this call the view must not
  // be used any more.
  if (HandleAllocated()) ShowWindow(WindowHandle(), SW_HIDE);
}

IdxBarHintSource* TdxBarHintWindow::QueryHintSource() { return dynamic_cast<IdxBarHintSource*>(dxBarHintObject()); }

bool TdxBarHintWindow::ActivateHintEx(TdxBarManager* AManager, const String& AText, const String& AShortCut) {
  FreeAndNil(FViewInfo);
  IdxBarHintSource* source = QueryHintSource();
  // A hint source goes before a bar: the bar is looked up only when the object is no source, and
  // both placement and view then come from the same one.
  auto* bar = source ? nullptr : dynamic_cast<TCustomdxBarControl*>(dxBarHintObject());
  const TdxBarPainter* barPainter = bar ? bar->Painter() : nullptr;
  TObjectPtr<TdxBarCustomHintViewInfo> view;
  if (source)
    view.reset(source->MakeHintView(AText, AShortCut));
  else if (barPainter)
    view.reset(barPainter->MakeHintViewInfo(AManager, AText, AShortCut));
  // Covers an object that is neither source nor bar, a bar without a painter, and a maker that
  // returned no view.
  if (!view) view.reset(Make<TdxBarHintViewInfo>(AManager, MouseCursorPos(), AText, AShortCut));
  // A change of mode hides the window, and hiding frees the shown view: the
  // new one becomes the window's only once the window is in its mode.
  view->PrepareWindow(this);
  FreeAndNil(FViewInfo);
  FViewInfo = view.release();
  // Calculate measures on this canvas, so it must carry the font that PrepareWindow has just given
  // the window.
  Canvas()->SetFont(Font());
  FViewInfo->Calculate(Canvas());
  const TRect bounds = FViewInfo->BoundsRect();
  // The window stays unshown and the caller learns it from the result. The view is kept until the
  // next activation, a hide or the destructor.
  if (bounds.IsEmpty()) return false;

  const TPoint cursor = MouseCursorPos();
  TPoint at = cursor;
  if (source)
    at = source->CalcHintPlacement(cursor, bounds.Height());
  else if (barPainter)
    at = barPainter->CalcHintWindowRect(bar, bar->GetMarkRect(), bounds.Height(), cursor);
  // Raises the window above the others without moving it or taking the focus; place and size come
  // with ActivateHint.
  SetWindowPos(WindowHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  ActivateHint(TRect(at.X, at.Y, at.X + bounds.Width(), at.Y + bounds.Height()), AText);
  return true;
}

void TdxBarHintWindow::SetIsScreenTipWindow(bool AValue) {
  if (FIsScreenTipWindow == AValue) return;
  HideHint();
  // Set before the window is recreated, so that WMSize for the new handle already goes by the new
  // mode.
  FIsScreenTipWindow = AValue;
  SetDoubleBuffered(AValue);
  RecreateHintWindow();
}

void TdxBarHintWindow::RecreateHintWindow() {
  // The platform layer registers a window class per class style, so a new
  // handle needs no unregistering of the old class on any system.
  if (HandleAllocated()) RecreateWnd();
}

void TdxBarHintWindow::Paint() {
  if (!FViewInfo) return;
  // Nothing is left to draw the view with: it hides (which frees it).
  if (FViewInfo->IsStale()) {
    // FViewInfo is gone after this call, hence the return before its bounds are read.
    HideHint();
    return;
  }
  const TRect bounds = FViewInfo->BoundsRect();
  // The view was laid out for exactly these bounds, so a client area of another size is brought
  // back to them before drawing.
  if (ClientWidth() != bounds.Width() || ClientHeight() != bounds.Height())
    SetClientSize({bounds.Width(), bounds.Height()});
  FViewInfo->Paint(Canvas());
}

void TdxBarHintWindow::WMShowWindow(TMessage& Message) {
  // WParam is zero when the window is being hidden. The view goes before the inherited handling,
  // so whatever runs there finds none.
  if (!Message.WParam) FreeAndNil(FViewInfo);
  DispatchInherited(TdxBarHintWindow::StaticClass(), &Message);
}

void TdxBarHintWindow::WMSize(TMessage& Message) {
  DispatchInherited(TdxBarHintWindow::StaticClass(), &Message);
  // Only the screen tip mode has rounded corners; a plain hint keeps its rectangular shape.
  if (!FIsScreenTipWindow || !HandleAllocated()) return;
  const int w = LOWORD(Message.LParam), h = HIWORD(Message.LParam);
  // The right and bottom edges of such a region are not part of it, so one more pixel each way
  // keeps the last column and row visible.
  cxApplyWindowRegionIfChanged(WindowHandle(), GdiCreateRoundRectRgn(0, 0, w + 1, h + 1, 2, 2));
}

// Created without an owner component, so no owner will free it: that falls to whoever receives it.
IdxBarHintWindow* dxBarCreateBarHintWindow() { return Make<TdxBarHintWindow>(nullptr); }
