/*
 * Lays out, measures and paints a check mark with an optional caption. The view data computes
 * rectangles, colours and states into a view info, and the view info later paints from those
 * stored results alone. The steps build on each other: the check rectangle comes first, then the
 * text area beside it, then the focus rectangle around the text. Free functions size and draw a
 * single check as a glyph image, through a skin painter, with the system theme or by classic
 * drawing. The ultra-flat and Office 11 styles draw their mark through one shared monochrome mask,
 * which must have been built beforehand or the box shows no mark.
 */
#include "editors/family/cxCheckBoxViewInfo.h"

#include "editors/core/cxEditPaintUtils.h"
#include "editors/family/cxCheckBox.h"
#include "foundation/cxContainerRoutines.h"
#include "foundation/cxControlsRoutines.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxLookAndFeelPaintersNative.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxTheme.h"
#include "platform/gui/GdiAccounting.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// The check-mark mask
// ---------------------------------------------------------------------------

namespace {

// Rectangle arithmetic of this file: grow (negative shrinks) and move.
TRect CheckBoxGrown(const TRect& R, int DX, int DY) { return TRect(R.Left - DX, R.Top - DY, R.Right + DX, R.Bottom + DY); }
TRect CheckBoxShifted(const TRect& R, int DX, int DY) { return TRect(R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY); }

// The static is returned by reference so that building, drawing and freeing share one handle. Null
// means there is no mask.
HBITMAP& CheckBoxMaskSlot() {
  static HBITMAP mask = nullptr;
  return mask;
}

TSize& CheckBoxMaskSizeSlot() {
  static TSize size;
  return size;
}

}  // namespace

// Finds the mark by comparing the first two images of the system check box strip: where they
// differ, there is the mark. A mask that already exists is kept. Any early return leaves the slot
// null, and cxDrawCheckBoxMark then draws nothing.
void cxCheckBoxMaskInitialize() {
  if (CheckBoxMaskSlot()) return;
  const TSize size = TcxCustomLookAndFeelPainter::Instance()->CheckButtonSize();
  if (size.cx <= 0 || size.cy <= 0) return;
  HBITMAP system = GdiLoadBitmap(nullptr, MAKEINTRESOURCEW(32759 /* OBM_CHECKBOXES */));
  if (!system) return;
  HDC dc = GdiCreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, system);
  // One bit per pixel, rows padded to 16 bits: 1 (white) where the checked
  // and the unchecked images agree, 0 (black) where the mark is.
  const int stride = ((size.cx + 15) / 16) * 2;
  // All bits start at 0, the mark, and the loop sets only the pixels that agree. A width of 13
  // gives a stride of 2 bytes and a width of 17 gives 4; pixel x = 10 is bit 0x20 of the second
  // byte in its row.
  std::vector<BYTE> bits(static_cast<size_t>(stride) * size.cy, 0);
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x)
      if (GetPixel(dc, x + size.cx, y) == GetPixel(dc, x, y))
        bits[static_cast<size_t>(y) * stride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
  // The bitmap has to leave the device context before either of them is deleted.
  SelectObject(dc, old);
  GdiDeleteDC(dc);
  GdiDeleteObject(system);
  CheckBoxMaskSlot() = GdiCreateBitmap(size.cx, size.cy, 1, 1, bits.data());
  // The size is stored with the mask because drawing must copy exactly the area the bits were
  // built for, whatever size the painter reports later.
  CheckBoxMaskSizeSlot() = size;
}

// Clearing both slots makes a second call harmless and lets a later initialization build the mask
// again.
void cxCheckBoxMaskFinalize() {
  if (CheckBoxMaskSlot()) GdiDeleteObject(CheckBoxMaskSlot());
  CheckBoxMaskSlot() = nullptr;
  CheckBoxMaskSizeSlot() = TSize();
}

HBITMAP cxCheckBoxMask() { return CheckBoxMaskSlot(); }

// Paints the mark in AColor and leaves the other pixels as they are. ARect is the inside of the
// check, already shrunk by 2 on each side, while the mask covers the whole check. The copy
// therefore starts 2 pixels up and to the left: with the check at 10 the area starts at 12 and the
// copy at 10. The clip keeps the border untouched.
void cxDrawCheckBoxMark(TcxCanvas* ACanvas, const TRect& ARect, TColor AColor) {
  HBITMAP mask = CheckBoxMaskSlot();
  if (!mask) return;
  const TSize size = CheckBoxMaskSizeSlot();
  ACanvas->SaveDC();
  TFinally restore{[&] { ACanvas->RestoreDC(); }};
  ACanvas->IntersectClipRect(ARect);
  HDC dc = ACanvas->Handle();
  HDC maskDC = GdiCreateCompatibleDC(dc);
  HGDIOBJ oldMask = SelectObject(maskDC, mask);
  LOGBRUSH logBrush{BS_SOLID, static_cast<COLORREF>(ColorToRGB(AColor)), 0};
  HBRUSH brush = GdiCreateBrush(logBrush);
  // The raster operation takes its colour from the brush of the destination, so the brush is
  // selected there and not into the mask's context.
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  // A monochrome source reads as the text colour (0) and background colour (1).
  const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
  const COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
  // PSDPxax: the brush where the mask is black, the destination where it is white.
  BitBlt(dc, ARect.Left - 2, ARect.Top - 2, size.cx, size.cy, maskDC, 0, 0, 0x00B8074A);
  SetBkColor(dc, oldBk);
  SetTextColor(dc, oldText);
  SelectObject(dc, oldBrush);
  GdiDeleteObject(brush);
  SelectObject(maskDC, oldMask);
  GdiDeleteDC(maskDC);
}

// ---------------------------------------------------------------------------
// Drawing one check
// ---------------------------------------------------------------------------

TcxEditBorderStyle cxCheckBoxCheckBorderStyle(TcxEditBorderStyle AEditBorderStyle, TcxContainerHotState AHotState) {
  // Only a selected container gets a heavier border, one step up from its normal one. Styles with
  // no heavier partner come back unchanged.
  if (AHotState != chsSelected) return AEditBorderStyle;
  switch (AEditBorderStyle) {
    case ebsNone: return ebsFlat;
    case ebsSingle: return ebsThick;
    case ebsFlat: return ebs3D;
    default: return AEditBorderStyle;
  }
}

// The theme numbers its states from 1 in groups of four, one group per check state. Check state 1
// with interaction state 2 gives 4 * 1 + 2 + 1 = 7. Both enumerations must keep their order, or
// the theme draws a different image.
int cxCheckBoxThemeState(TcxCheckBoxState AState, TcxEditCheckState ACheckState) {
  return 4 * static_cast<int>(AState) + static_cast<int>(ACheckState) + 1;
}

// Sources are tried in the same order as in cxDrawCheckBoxCheck: glyph, painter, theme, standard.
// A glyph bitmap is one row of equally wide images, so a strip 78 wide with 6 images gives a width
// of 13.
TSize cxGetCheckBoxCheckSize(TcxCanvas*, bool ANativeStyle, TBitmap* AGlyph, int AGlyphCount,
                             TcxCustomLookAndFeelPainterClass APainter) {
  if (AGlyph && AGlyphCount > 0 && !AGlyph->Empty()) return TSize(AGlyph->Width() / AGlyphCount, AGlyph->Height());
  if (APainter) return APainter->CheckButtonSize();
  if (cxShouldPaintThemed(ANativeStyle, totButton)) return TcxWinXPLookAndFeelPainter::Instance()->CheckButtonSize();
  return TcxCustomLookAndFeelPainter::Instance()->CheckButtonSize();
}

// Picks an image from a strip that holds the check states for normal display, followed by the same
// states for pressed. Hot and disabled use the normal group. AGlyphCount must be above zero
// because it is used as a divisor.
int cxGetCheckBoxGlyphIndex(TcxCheckBoxState AState, TcxEditCheckState ACheckState, bool ASupportGrayed,
                            int AGlyphCount) {
  // A group has two images only when gray is not supported and the count is even but not a
  // multiple of 3. With 4 images and no gray, checked and pressed is 1 + 2 = 3; with 6 images,
  // grayed and pressed is 2 + 3 = 5.
  const int perGroup = (ASupportGrayed || AGlyphCount % 3 == 0 || AGlyphCount % 2 == 1) ? 3 : 2;
  int index = static_cast<int>(AState);
  if (ACheckState == ecsPressed) index += perGroup;
  // A strip without pressed images falls back to the normal one: with 3 images, checked and
  // pressed is 1 + 3 = 4, which wraps to 1.
  if (index >= AGlyphCount && index > perGroup - 1) index %= perGroup;
  // A strip shorter than one group (one or two images) has no image for the
  // later states: they wrap onto the strip instead of being cut from past its end.
  if (index >= AGlyphCount) index %= AGlyphCount;
  return index;
}

namespace {

TcxButtonState CheckStateToButtonState(TcxEditCheckState AState) {
  switch (AState) {
    case ecsHot: return cxbsHot;
    case ecsPressed: return cxbsPressed;
    case ecsDisabled: return cxbsDisabled;
    default: return cxbsNormal;
  }
}

// Cuts the chosen image out of the strip into a temporary bitmap of the rectangle's size and draws
// that. A rectangle narrower than the image shows its left part.
void DrawCheckBoxGlyphImage(TcxCanvas* ACanvas, const TRect& ARect, TcxCheckBoxState AState,
                            TcxEditCheckState ACheckState, TBitmap* AGlyph, int AGlyphCount, TColor ABackground,
                            bool ASupportGrayed) {
  const int index = cxGetCheckBoxGlyphIndex(AState, ACheckState, ASupportGrayed, AGlyphCount);
  const int imageWidth = AGlyph->Width() / AGlyphCount;
  // Takes the middle rows when the rectangle is lower than the strip: a strip 16 high in a
  // rectangle 12 high is read from row 2.
  const int top = (AGlyph->Height() - ARect.Height()) / 2;
  TObjectPtr<TBitmap> image(Make<TBitmap>());
  image->SetPixelFormat(AGlyph->PixelFormat());
  image->SetSize(ARect.Width(), ARect.Height());
  image->Canvas()->CopyRect(TRect(0, 0, ARect.Width(), ARect.Height()), AGlyph->Canvas(),
                            TRect(index * imageWidth, top, index * imageWidth + ARect.Width(), top + ARect.Height()));
  image->SetTransparent(AGlyph->Transparent());
  // A background of clNone means that none is to be painted; cxDrawCheckBoxCheck passes it when
  // ADrawBackground is false.
  cxDrawGlyphToCanvas(ACanvas, ARect.Left, ARect.Top, ABackground == clNone ? clNone : ColorToRGB(ABackground),
                      ACheckState != ecsDisabled, image.get());
}

// Frame colour of the ultra-flat and Office 11 styles. A disabled check gets the shadow colour
// even at design time or with focus.
TColor CheckFrameColor(TcxEditBorderStyle AStyle, TcxEditCheckState ACheckState, bool AIsDesigning, bool AFocused) {
  const bool office11 = AStyle == ebsOffice11;
  // This case must come first: a resting Office 11 check has a text-coloured frame, where the
  // ultra-flat one falls through to the shadow colour.
  if (office11 && ACheckState == ecsNormal && !AIsDesigning && !AFocused) return clBtnText;
  if (ACheckState == ecsHot || ACheckState == ecsPressed || (AIsDesigning && ACheckState != ecsDisabled) ||
      (ACheckState == ecsNormal && AFocused))
    return cxHighlightBorderColor(office11);
  return clBtnShadow;
}

// Draws the frame and shrinks R by its thickness: 2 pixels for thick, flat and 3D, 1 for single,
// ultra-flat and Office 11. Other styles draw nothing and leave R alone.
void DrawCheckFrame(TcxCanvas* ACanvas, TRect& R, TcxEditBorderStyle AStyle, TColor ABorderColor,
                    TcxEditCheckState ACheckState, bool AIsDesigning, bool AFocused) {
  switch (AStyle) {
    case ebsSingle:
      ACanvas->FrameRect(R, ABorderColor);
      R = CheckBoxGrown(R, -1, -1);
      break;
    case ebsThick:
      ACanvas->FrameRect(R, ABorderColor, 2);
      R = CheckBoxGrown(R, -2, -2);
      break;
    case ebsFlat:
      ACanvas->DrawEdge(R, true, true);
      R = CheckBoxGrown(R, -1, -1);
      // The flat style fills its second pixel with the button face, where the 3D style draws an
      // inner edge.
      ACanvas->FrameRect(R, clBtnFace);
      R = CheckBoxGrown(R, -1, -1);
      break;
    case ebs3D:
      ACanvas->DrawEdge(R, true, true);
      R = CheckBoxGrown(R, -1, -1);
      ACanvas->DrawComplexFrame(R, cl3DDkShadow, cl3DLight);
      R = CheckBoxGrown(R, -1, -1);
      break;
    case ebsUltraFlat:
    case ebsOffice11:
      ACanvas->FrameRect(R, CheckFrameColor(AStyle, ACheckState, AIsDesigning, AFocused));
      R = CheckBoxGrown(R, -1, -1);
      break;
    default:
      break;
  }
}

TColor ClassicContentColor(TcxEditCheckState ACheckState) {
  return (ACheckState == ecsPressed || ACheckState == ecsDisabled) ? clBtnFace : clWindow;
}

// Fills the inside of the check and draws the mark, by mask for the ultra-flat and Office 11
// styles and by the system's frame control for the others.
void DrawCheckContent(TcxCanvas* ACanvas, const TRect& ACheckRect, TcxEditBorderStyle AStyle,
                      TcxCheckBoxState AState, TcxEditCheckState ACheckState, TcxCheckBoxNullValueShowingStyle ANull) {
  // The outer 2 pixels belong to the background ring and the frame together, so the inside does
  // not depend on the border style. A check 13 wide leaves 9.
  const TRect area = CheckBoxGrown(ACheckRect, -2, -2);
  // Grayed shows as a dull field without a mark, or as a marked box, depending on the null style.
  // The unchecked null style does not reach this point, since cxDrawCheckBoxCheck has already
  // turned the state into unchecked.
  const bool inactiveGray = AState == cbsGrayed && ANull == nssInactive;
  const bool marked = AState == cbsChecked || (AState == cbsGrayed && ANull == nssGrayedChecked);
  if (AStyle == ebsUltraFlat || AStyle == ebsOffice11) {
    const bool office11 = AStyle == ebsOffice11;
    TColor content;
    switch (ACheckState) {
      case ecsHot:
      case ecsPressed: content = cxHotButtonColor(ACheckState == ecsPressed, office11); break;
      case ecsDisabled: content = clBtnFace; break;
      default: content = inactiveGray ? clBtnFace : clWindow; break;
    }
    ACanvas->FillRect(area, content);
    if (marked)
      cxDrawCheckBoxMark(ACanvas, area,
                         (AState == cbsGrayed || ACheckState == ecsDisabled) ? clBtnShadow : clBtnText);
    return;
  }
  const TColor content = inactiveGray ? clBtnFace : ClassicContentColor(ACheckState);
  ACanvas->FillRect(area, content);
  UINT flags = DFCS_BUTTONCHECK;
  // A disabled check uses the pushed three-state look for every state, so checked and marked gray
  // look the same.
  if (ACheckState == ecsDisabled) {
    flags |= DFCS_BUTTON3STATE | DFCS_PUSHED | (marked ? DFCS_CHECKED : DFCS_INACTIVE);
  } else {
    if (AState == cbsChecked) flags |= DFCS_CHECKED;
    if (AState == cbsGrayed) flags |= DFCS_BUTTON3STATE | (ANull == nssGrayedChecked ? DFCS_CHECKED : DFCS_INACTIVE);
    if (ACheckState == ecsPressed) flags |= DFCS_PUSHED;
  }
  if (AStyle != ebs3D) flags |= DFCS_FLAT;
  ACanvas->SaveDC();
  TFinally restore{[&] { ACanvas->RestoreDC(); }};
  ACanvas->IntersectClipRect(area);
  // The system control draws its own border too. Growing the area back to the full check puts that
  // border outside the clip, so only the inside appears and the frame drawn earlier survives.
  const TRect grown = CheckBoxGrown(area, 2, 2);
  RECT frame{grown.Left, grown.Top, grown.Right, grown.Bottom};
  DrawFrameControl(ACanvas->Handle(), &frame, DFC_BUTTON, flags);
}

}  // namespace

// Draws one check inside ARect in the first way that applies: glyph, painter, theme, then classic
// frame and content. The first three return early, so the border style and border colour matter
// only to the classic way.
void cxDrawCheckBoxCheck(TcxCanvas* ACanvas, const TRect& ARect, TcxCheckBoxState AState,
                         TcxEditCheckState ACheckState, TBitmap* AGlyph, int AGlyphCount,
                         TcxEditBorderStyle ABorderStyle, bool ANativeStyle, TColor ABorderColor,
                         TColor ABackgroundColor, bool ADrawBackground, bool AIsDesigning, bool AFocused,
                         bool ASupportGrayed, TcxCustomLookAndFeelPainterClass APainter,
                         TcxCheckBoxNullValueShowingStyle ANullValueShowingStyle) {
  // A check given less room than its frame and mark (a narrow column) draws
  // what fits: the frame and content of a smaller rectangle turn inside out.
  if (ARect.IsEmpty()) return;
  ACanvas->SaveDC();
  TFinally restore{[&] { ACanvas->RestoreDC(); }};
  ACanvas->IntersectClipRect(ARect);
  const TColor background = ADrawBackground ? ABackgroundColor : clNone;
  // Replacing the state before a way is chosen makes this null style hold for all of them. The
  // other null styles are read only by the classic drawing.
  if (AState == cbsGrayed && ANullValueShowingStyle == nssUnchecked) AState = cbsUnchecked;
  if (AGlyph && AGlyphCount > 0 && !AGlyph->Empty()) {
    DrawCheckBoxGlyphImage(ACanvas, ARect, AState, ACheckState, AGlyph, AGlyphCount, background, ASupportGrayed);
    return;
  }
  if (APainter) {
    if (ADrawBackground) ACanvas->FillRect(ARect, ABackgroundColor);
    APainter->DrawCheckButton(ACanvas, ARect, CheckStateToButtonState(ACheckState), AState);
    return;
  }
  if (ANativeStyle) {
    if (HTHEME theme = dxAcquireThemeHandle(totButton))
      dxUxDrawThemeBackground(theme, ACanvas->Handle(), 3 /* BP_CHECKBOX */, cxCheckBoxThemeState(AState, ACheckState),
                              ARect);
    return;
  }
  TRect r = ARect;
  // The ring between the check rectangle and the frame shows the background.
  const int offset = 2 - cxGetContainerBorderWidth(ABorderStyle);
  // Ring and frame share 2 pixels: a border width of 1 leaves a ring of 1, and a width of 2 leaves
  // none.
  if (offset > 0) {
    if (ADrawBackground) ACanvas->FrameRect(r, ABackgroundColor, offset);
    r = CheckBoxGrown(r, -offset, -offset);
  }
  TRect inner = r;
  DrawCheckFrame(ACanvas, inner, ABorderStyle, ABorderColor, ACheckState, AIsDesigning, AFocused);
  // The content gets ARect and not the rectangle the frame has shrunk, because it takes off the 2
  // border pixels itself.
  DrawCheckContent(ACanvas, ARect, ABorderStyle, AState, ACheckState, ANullValueShowingStyle);
}

// ---------------------------------------------------------------------------
// TcxCustomCheckBoxViewInfo
// ---------------------------------------------------------------------------

TcxCustomCheckBox* TcxCustomCheckBoxViewInfo::CheckBox() const { return dynamic_cast<TcxCustomCheckBox*>(Edit); }

// Beyond the inherited part only the two states are copied. They are the fields
// CheckBoxCheckDiffers compares, so a copy serves as the earlier look to compare with.
void TcxCustomCheckBoxViewInfo::Assign(TObject* Source) {
  inherited::Assign(Source);
  if (auto* other = dynamic_cast<TcxCustomCheckBoxViewInfo*>(Source)) {
    CheckBoxState = other->CheckBoxState;
    State = other->State;
  }
}

void TcxCustomCheckBoxViewInfo::Offset(int DX, int DY) {
  inherited::Offset(DX, DY);
  CheckBoxRect = CheckBoxShifted(CheckBoxRect, DX, DY);
  if (!FocusRect.IsEmpty()) FocusRect = CheckBoxShifted(FocusRect, DX, DY);
}

namespace {

// Whether the other view info draws another check: none, not a check box's,
// or one whose interaction state or check state differs.
bool CheckBoxCheckDiffers(const TcxCustomCheckBoxViewInfo* AViewInfo, const TcxContainerViewInfo* AOther) {
  auto* other = dynamic_cast<const TcxCustomCheckBoxViewInfo*>(AOther);
  return !other || other->CheckBoxState != AViewInfo->CheckBoxState || other->State != AViewInfo->State;
}

}  // namespace

// Adds the check's rectangle when its look differs from the other view info. Another kind of view
// info, or none, adds nothing here, whereas Repaint counts it as a difference.
TcxRegion* TcxCustomCheckBoxViewInfo::GetUpdateRegion(TcxContainerViewInfo* AViewInfo) {
  TcxRegion* region = inherited::GetUpdateRegion(AViewInfo);
  if (dynamic_cast<TcxCustomCheckBoxViewInfo*>(AViewInfo) && CheckBoxCheckDiffers(this, AViewInfo))
    region->Combine(Make<TcxRegion>(CheckBoxRect.Left, CheckBoxRect.Top, CheckBoxRect.Right, CheckBoxRect.Bottom),
                    roAdd);
  return region;
}

bool TcxCustomCheckBoxViewInfo::Repaint(HWND AWindow, const TRect& AInnerEditRect,
                                        const TcxCustomEditViewInfo* AOld) {
  if (!AWindow || !IsWindow(AWindow)) return false;
  bool result = inherited::Repaint(AWindow, AInnerEditRect, AOld);
  if (CheckBoxCheckDiffers(this, AOld)) {
    // CheckBoxRect is relative to the editor, so it is moved by the editor's position to give
    // window coordinates.
    const TRect r = CheckBoxShifted(CheckBoxRect, Left, Top);
    InvalidateRect(AWindow, reinterpret_cast<const RECT*>(&r), FALSE);
    result = true;
  }
  return result;
}

// The test for an enabled look is the reverse of DrawsCaptionDisabled. Change both together, since
// the layout gives a disabled caption extra room.
void TcxCustomCheckBoxViewInfo::DrawText(TcxCanvas* ACanvas) {
  if (Font) ACanvas->SetFont(Font);
  ACanvas->Font()->SetColor(TextColor);
  // A clear brush keeps the text from painting over the background; the solid style is put back
  // for later drawing.
  ACanvas->Brush()->SetStyle(bsClear);
  const bool enabled = IsContainerInnerControl || Enabled || IsTextColorAssigned || NativeStyle;
  TRect r = TextRect;
  ACanvas->DrawTexT(Text, r, static_cast<int>(DrawCaptionFlags), enabled);
  ACanvas->Brush()->SetStyle(bsSolid);
}

// Paints from back to front: background, check, caption, focus rectangle.
void TcxCustomCheckBoxViewInfo::PaintContent(TcxCanvas* ACanvas) {
  // The check's own background shows through where the check is not opaque.
  bool checkTransparent = Painter || HasGlyph;
  if (!checkTransparent && NativeStyle)
    if (HTHEME theme = dxAcquireThemeHandle(totButton))
      checkTransparent = dxUxIsThemeBackgroundPartiallyTransparent(theme, 3, cxCheckBoxThemeState(State, CheckBoxState));
  const bool transparent = IsBackgroundTransparent();
  if (transparent && checkTransparent)
    DrawEditBackground(ACanvas, Bounds, TRect(), false);
  else
    DrawEditBackground(ACanvas, Bounds, CheckBoxGrown(CheckBoxRect, -CheckBorderOffset, -CheckBorderOffset),
                       true);
  {
    // The check keeps its height in a lower editor (a low row of an in-place
    // host): only the part inside the editor is drawn, not over the next row.
    ACanvas->SaveDC();
    TFinally restore{[&] { ACanvas->RestoreDC(); }};
    ACanvas->IntersectClipRect(Bounds);
    cxDrawCheckBoxCheck(ACanvas, CheckBoxRect, State, CheckBoxState, CheckBoxGlyph, CheckBoxGlyphCount,
                        CheckBoxBorderStyle, NativeStyle, BorderColor, BackgroundColor(), !transparent, IsDesigning,
                        Focused, true, Painter, NullValueShowingStyle);
  }
  // A centred check fills the place of the caption, so no text is drawn.
  if (Alignment != taCenter) DrawText(ACanvas);
  if (!FocusRect.IsEmpty()) ACanvas->DrawFocusRect(FocusRect);
}

// ---------------------------------------------------------------------------
// TcxCustomCheckBoxViewData
// ---------------------------------------------------------------------------

TcxCustomCheckBoxProperties* TcxCustomCheckBoxViewData::CheckProperties() const {
  // The cast is unchecked, so this view data must be created with check box settings.
  return static_cast<TcxCustomCheckBoxProperties*>(Properties);
}

// These flags serve both drawing and measuring, so that the measured caption breaks and fits as
// the drawn one does.
unsigned TcxCustomCheckBoxViewData::GetCaptionDrawFlags() {
  TcxCustomCheckBoxProperties* properties = CheckProperties();
  unsigned flags = 0;
  switch (properties->Alignment()) {
    case taCenter: flags = cxtfCenterH; break;
    // Right alignment also ends here: it puts the check on the right, while the caption stays
    // left-aligned within its own area.
    default: flags = cxtfLeft; break;
  }
  flags |= cxtfSingleLine | cxtfShowPrefix;
  if (properties->MultiLine()) {
    flags &= ~static_cast<unsigned>(cxtfSingleLine);
    flags |= cxtfWordBreak | cxtfNoClip;
  }
  // Only a standalone multi-line caption starts at the top; in-place ones are centred vertically
  // even when they wrap.
  if (IsInplace || !properties->MultiLine())
    flags |= cxtfCenterV;
  else
    flags |= cxtfTop;
  return flags;
}

// Places the check in ClientRect, centred vertically. In a standalone client of 100 by 20 a check
// of 13 by 13 lands at (2, 3, 15, 16) when left-aligned, and its left edge is 85 when
// right-aligned.
void TcxCustomCheckBoxViewData::CalculateCheckBoxRect(TcxCustomCheckBoxViewInfo* AViewInfo, const TSize& ACheckSize) {
  TRect r = AViewInfo->ClientRect;
  if (IsInplace) {
    if (AViewInfo->Alignment == taLeftJustify) r.Left += 2;
    if (AViewInfo->Alignment == taRightJustify) r.Right -= 2;
  } else {
    r = CheckBoxGrown(r, -2, -2);
  }
  // The width gives way in a narrow editor but the height does not. In an in-place row 9 high a
  // check 13 high starts at -2, and PaintContent clips what sticks out.
  const int width = std::min(ACheckSize.cx, r.Width());
  const int height = ACheckSize.cy;
  int left = r.Left + (r.Width() - width) / 2;
  const int top = r.Top + (r.Height() - height) / 2;
  if (width < r.Width()) {
    if (AViewInfo->Alignment == taLeftJustify) left = r.Left;
    if (AViewInfo->Alignment == taRightJustify) left = r.Right - width;
  }
  AViewInfo->CheckBoxRect = TRect(left, top, left + width, top + height);
}

bool TcxCustomCheckBoxViewData::DrawsCaptionDisabled(TcxCustomCheckBoxViewInfo* AViewInfo) const {
  return !(AViewInfo->IsContainerInnerControl || AViewInfo->Enabled || AViewInfo->IsTextColorAssigned ||
           AViewInfo->NativeStyle);
}

// Gives the caption what the check leaves, so CheckBoxRect must be set first. With a standalone
// client of 100 by 20 and the check ending at 15, the text area is (18, 1, 98, 18).
void TcxCustomCheckBoxViewData::CalculateTextRect(TcxCustomCheckBoxViewInfo* AViewInfo) {
  const TRect client = AViewInfo->ClientRect;
  TRect r = client;
  if (IsInplace) {
    if (AViewInfo->Alignment == taLeftJustify) r.Right -= 2;
    if (AViewInfo->Alignment == taRightJustify) r.Left += 2;
    r.Top += ContentOffset.Top;
    r.Bottom -= ContentOffset.Bottom;
  } else {
    r = CheckBoxGrown(r, -2, -2);
    r.Top -= 1;
  }
  const TRect& check = AViewInfo->CheckBoxRect;
  // A check that takes the full client width leaves no caption area. A centred check matches
  // neither alignment below and keeps the whole area.
  if (check.Width() >= client.Width()) {
    r.Right = r.Left;
  } else if (AViewInfo->Alignment == taLeftJustify) {
    r.Left = check.Right + 3;
  } else if (AViewInfo->Alignment == taRightJustify) {
    r.Right = check.Left - 3;
  }
  // A check that leaves no room for the caption leaves an empty (not a
  // negative) text area: sizing reads its width.
  if (r.Right < r.Left) r.Right = r.Left;
  // A caption drawn disabled needs one more pixel to the right and below; MeasureConstantPart
  // takes the extra width off again.
  if (DrawsCaptionDisabled(AViewInfo) && !AViewInfo->Painter) {
    r.Right += 1;
    r.Bottom += 1;
  }
  AViewInfo->TextRect = r;
}

// Returns the shared screen canvas with the caption's font set. Callers must test for null and
// hold a TcxScreenCanvasUse while they measure.
TcxCanvas* TcxCustomCheckBoxViewData::MeasureCanvas(TcxCustomCheckBoxViewInfo* AViewInfo) {
  TcxCanvas* canvas = cxGetSharedScreenCanvas();
  if (canvas) canvas->SetFont(AViewInfo->Font ? AViewInfo->Font : Style->GetVisibleFont());
  return canvas;   // none once the graphics module has shut down
}

// An empty result means that no focus is drawn. A standalone editor frames its caption, and an
// in-place one frames the client area only when centred and when the paint options ask for it.
void TcxCustomCheckBoxViewData::CalculateFocusRect(TcxCustomCheckBoxViewInfo* AViewInfo) {
  TRect focus;
  if (Focused) {
    if (!IsInplace && AViewInfo->Alignment != taCenter) {
      if (!AViewInfo->Text.empty()) {
        focus = AViewInfo->TextRect;
        if (!CheckProperties()->FullFocusRect()) {
          TRect extent = focus;
          const TcxScreenCanvasUse measuring;   // gives the screen DC back when done
          if (TcxCanvas* measure = MeasureCanvas(AViewInfo))
            measure->TextExtent(AViewInfo->Text, extent, static_cast<int>(AViewInfo->DrawCaptionFlags));
          // Without a canvas the extent is still the whole text area, so the focus frame falls
          // back to the full size.
          focus = extent;
        }
        focus = CheckBoxGrown(focus, 1, 1);
        focus.Bottom += 1;
      }
    } else if (IsInplace && AViewInfo->Alignment == taCenter &&
               AViewInfo->PaintOptions.Contains(epoShowFocusRectWhenInplace)) {
      focus = CheckBoxGrown(AViewInfo->ClientRect, -1, -1);
    }
  }
  if (!focus.IsEmpty()) {
    if (AViewInfo->Alignment == taCenter) {
      focus.Top = std::max(focus.Top, AViewInfo->ClientRect.Top);
      focus.Bottom = std::min(focus.Bottom, AViewInfo->ClientRect.Bottom);
    } else {
      // The frame may leave the text area by one pixel only. With a text area ending at 18, a full
      // frame reaches 20 and is cut to 19, while a text ending at 15 keeps its 17.
      TRect limit = CheckBoxGrown(AViewInfo->TextRect, 1, 1);
      limit.Right = std::min(limit.Right, AViewInfo->BorderRect.Right - 1);
      focus = TRect(std::max(focus.Left, limit.Left), std::max(focus.Top, limit.Top),
                    std::min(focus.Right, limit.Right), std::min(focus.Bottom, limit.Bottom));
      // Parts that do not overlap give a rectangle with crossed edges, which is reset to a plain
      // empty one.
      if (focus.IsEmpty()) focus = TRect();
    }
  }
  AViewInfo->FocusRect = focus;
}

// The first rule that applies wins: disabled, then a press held by the control, then the mouse.
// The whole border rectangle reacts to the mouse, not just the check.
TcxEditCheckState TcxCustomCheckBoxViewData::CalculateCheckState(TcxCustomCheckBoxViewInfo* AViewInfo,
                                                                  const TPoint& P, TcxMouseButton AButton,
                                                                  TShiftState AShift) {
  if (!Enabled) return ecsDisabled;
  auto* checkBox = dynamic_cast<TcxCustomCheckBox*>(Edit);
  if (checkBox && checkBox->IsCheckPressed()) return ecsPressed;
  if (!IsDesigning && AViewInfo->BorderRect.Contains(P)) {
    const bool anyButton = AShift.Contains(ssLeft) || AShift.Contains(ssRight) || AShift.Contains(ssMiddle);
    if (!anyButton) return ecsHot;
    // CheckBoxState still holds the previous result here. A left button already down when the
    // mouse comes in from elsewhere does not press the check, while a press that began here goes
    // on.
    if (AShift.Contains(ssLeft) && (AButton == cxmbLeft || AViewInfo->CheckBoxState == ecsPressed)) return ecsPressed;
    return ecsNormal;
  }
  return ecsNormal;
}

// Fills the view info for painting. The inherited step runs first because the code below reads the
// client rectangle, painter and hot state.
void TcxCustomCheckBoxViewData::Calculate(const TRect& ABounds, const TPoint& P, TcxMouseButton AButton,
                                          TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  inherited::Calculate(ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
  if (Abandoned()) return;
  auto* viewInfo = static_cast<TcxCustomCheckBoxViewInfo*>(AViewInfo);
  TcxCustomCheckBoxProperties* properties = CheckProperties();
  viewInfo->IsEditClass = true;
  viewInfo->DrawSelectionBar = false;
  viewInfo->HasPopupWindow = false;
  viewInfo->DrawCaptionFlags = GetCaptionDrawFlags();
  viewInfo->DrawTextFlags = viewInfo->DrawCaptionFlags;
  viewInfo->TextRect = viewInfo->ClientRect;
  if (Edit) viewInfo->Text = Edit->Caption();
  // An in-place check without a caption is centred unless the settings ask for their own alignment
  // there. The text must be set before this line.
  viewInfo->Alignment = (!IsInplace || properties->UseAlignmentWhenInplace() || !viewInfo->Text.empty())
                            ? properties->Alignment()
                            : taCenter;
  viewInfo->CheckBoxBorderStyle = cxCheckBoxCheckBorderStyle(Style->BorderStyle(), viewInfo->HotState);
  // HasGlyphBitmap is asked first because Glyph would create an empty bitmap in settings that have
  // none.
  viewInfo->CheckBoxGlyph = properties->HasGlyphBitmap() ? properties->Glyph() : nullptr;
  viewInfo->CheckBoxGlyphCount = properties->GlyphCount();
  viewInfo->NullValueShowingStyle = properties->NullStyle();
  viewInfo->HasGlyph =
      viewInfo->CheckBoxGlyphCount > 0 && viewInfo->CheckBoxGlyph && !viewInfo->CheckBoxGlyph->Empty();
  // Must match the ring width in cxDrawCheckBoxCheck. Glyph, painter and theme fill the whole
  // rectangle and have no ring.
  viewInfo->CheckBorderOffset = (viewInfo->NativeStyle || viewInfo->HasGlyph || viewInfo->Painter)
                                    ? 0
                                    : 2 - cxGetContainerBorderWidth(viewInfo->CheckBoxBorderStyle);
  viewInfo->IsTextColorAssigned = Style->IsValueAssigned(csvTextColor) ||
                                  (viewInfo->Painter && viewInfo->Painter->DefaultEditorTextColor(true) != clDefault);
  const TSize checkSize = cxGetCheckBoxCheckSize(nullptr, viewInfo->NativeStyle, viewInfo->CheckBoxGlyph,
                                                 viewInfo->CheckBoxGlyphCount, viewInfo->Painter);
  CalculateCheckBoxRect(viewInfo, checkSize);
  CalculateTextRect(viewInfo);
  // Assigned only after the call returns, since the calculation reads the previous value.
  viewInfo->CheckBoxState = CalculateCheckState(viewInfo, P, AButton, AShift);
  viewInfo->SetBackgroundColor(Style->Color());
  CalculateFocusRect(viewInfo);
  // Depends on the new CheckBoxState, so it has to follow the state calculation.
  if (IsInplace && viewInfo->CheckBoxBorderStyle == ebsSingle)
    viewInfo->BorderColor = (viewInfo->CheckBoxState == ecsHot || (IsDesigning && Enabled)) ? clHighlight : clBtnShadow;
}

void TcxCustomCheckBoxViewData::EditValueToDrawValue(TcxCanvas*, const Variant& AEditValue,
                                                     TcxCustomEditViewInfo* AViewInfo) {
  auto* viewInfo = static_cast<TcxCustomCheckBoxViewInfo*>(AViewInfo);
  // Preview shows a checked box whatever the value is.
  viewInfo->State = PreviewMode ? cbsChecked : CheckProperties()->GetState(AEditValue);
  // Drops the caption that Calculate may have copied from the editor; an in-place check drawn for
  // a value shows only the mark.
  if (IsInplace) viewInfo->Text.clear();
  viewInfo->SetBackgroundColor(Style->Color());
  CalculateFocusRect(viewInfo);
}

// Adds the size of check and caption to what the inherited step put in ASize. It reads rectangles
// left by Calculate, which must have run on this view info.
void TcxCustomCheckBoxViewData::MeasureConstantPart(TcxCanvas* ACanvas, bool AIsInplace, TSize& ASize,
                                                    TcxCustomEditViewInfo* AViewInfo, TSize& AMinContentSize,
                                                    const TcxEditSizeProperties& AEditSizeProperties) {
  inherited::MeasureConstantPart(ACanvas, AIsInplace, ASize, AViewInfo, AMinContentSize, AEditSizeProperties);
  auto* viewInfo = static_cast<TcxCustomCheckBoxViewInfo*>(AViewInfo);
  TcxCustomCheckBoxProperties* properties = CheckProperties();
  TSize size(viewInfo->CheckBoxRect.Width(), viewInfo->CheckBoxRect.Height());
  TFont* font = Style->GetVisibleFont();
  const TcxScreenCanvasUse measuring;   // gives the screen DC back when done
  TcxCanvas* canvas = ACanvas ? ACanvas : cxGetSharedScreenCanvas();
  if (!canvas) return;   // the graphics module has shut down
  canvas->SetFont(font);
  // Accelerator ampersands are not drawn as such, so they must not count towards the width.
  const String caption = Edit ? cxStripAccelAmpersands(Edit->Caption()) : String();
  if (IsInplace && viewInfo->Alignment != taCenter && !caption.empty()) {
    const TRect& text = viewInfo->TextRect;
    const TRect& bounds = viewInfo->Bounds;
    // Caption width plus all that is not text area: bounds of 100, a text area of 80 and a caption
    // of 50 give 70.
    size.cx = canvas->TextWidth(caption) + (bounds.Width() - text.Width());
  } else {
    size.cx += 4;
  }
  // In place, a check 13 high asks for 15 without a ring, 13 with a ring of 1 and 11 with a ring
  // of 2. A standalone one adds its margins of 2 above and below.
  size.cy += IsInplace ? 2 * (1 - viewInfo->CheckBorderOffset) : 4;
  // The caption's height, measured as it will be drawn.
  const String sample = (properties->Alignment() == taCenter || IsInplace) ? String(L"Gg") : caption;
  int width = std::max(viewInfo->TextRect.Width(), 1);
  // Takes back the pixel CalculateTextRect adds for a disabled caption, so that lines break at the
  // width of an enabled one.
  if (!Enabled && !IsNativeStyle(Style->LookAndFeel())) width = std::max(width - 1, 0);
  TRect r(0, 0, width, 0);
  canvas->TextExtent(sample.empty() ? String(L"Gg") : sample, r,
                     static_cast<int>(GetCaptionDrawFlags()) | cxtfCalcOnly);
  // The taller of check and text decides. A missing caption is measured as a sample line, so the
  // editor keeps at least one line's height.
  size.cy = std::max(size.cy, r.Height());
  ASize.cx += size.cx;
  ASize.cy += size.cy;
}

IMPLEMENT_CLASS(TcxCustomCheckBoxViewInfo, TcxCustomTextEditViewInfo, ConstructPlain<TcxCustomCheckBoxViewInfo>)

BEGIN_CLASS(TcxCustomCheckBoxViewData, TcxCustomEditViewData, nullptr)
  b.template Constructor<TcxCustomEditProperties*, TcxCustomEditStyle*, bool>();
END_CLASS
