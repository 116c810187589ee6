// The flat look of edit fields, combo and spin buttons, label borders and date
// navigator buttons: one-pixel frames in the bar's colours, the selection
// frame when hot, hot tints on pressed buttons.
#include "bars/controls/dxBarFlatPainter.h"

#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarSystemPanel.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/dxOffice11.h"

namespace {

bool DrawsInMenu(const TdxBarItemControlDrawParams* AParams) { return AParams->PaintType == ptMenu; }

const TdxBarItemPaintValues& PaintValuesOf(const TdxBarItemControlDrawParams* AParams) { return AParams->PaintValues; }

// Paints a one-pixel frame from a colour, so that no brush has to be made for it. The top and
// bottom strips take the full width and the side strips only the rows between, so no pixel is
// painted twice once R is at least two pixels each way. An empty R is turned away first, because
// strips derived from it would be inverted or lie outside it.
void FrameWithColor(HDC DC, const TRect& R, TColor AColor) {
  if (R.IsEmpty()) return;
  dxFillSolidRect(DC, TRect(R.Left, R.Top, R.Right, R.Top + 1), AColor);
  dxFillSolidRect(DC, TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom), AColor);
  dxFillSolidRect(DC, TRect(R.Left, R.Top + 1, R.Left + 1, R.Bottom - 1), AColor);
  dxFillSolidRect(DC, TRect(R.Right - 1, R.Top + 1, R.Right, R.Bottom - 1), AColor);
}

}  // namespace

// The item text indent counts from the item's left edge, while this result counts from the end of
// the icon area, hence the subtraction. The flat look's 6 extra pixels come in through
// SubMenuControlGetItemTextIndent, so a change there moves edit captions along with item texts.
int TdxBarFlatPainter::EditControlCaptionRelativeLeftIndent(TdxBarEditLikeControlDrawParams* AParams) const {
  const TdxBarSubMenuFrame menu = SubMenuFrameOf(PaintValuesOf(AParams));
  return SubMenuControlGetItemTextIndent(menu) - menu.IconAreaSize;
}

// Goes together with EditControlGetRightCaptionIndentBrush: a selected menu item gets the hot
// brush there, a non-recent one the bar background.
bool TdxBarFlatPainter::EditControlCaptionRightIndentIsOpaque(TdxBarEditLikeControlDrawParams* AParams) const {
  return DrawsInMenu(AParams) && (AParams->DrawSelected || PaintValuesOf(AParams).NonRecent);
}

HBRUSH TdxBarFlatPainter::EditControlGetRightCaptionIndentBrush(TdxBarEditLikeControlDrawParams* AParams) const {
  return DrawsInMenu(AParams) && AParams->DrawSelected ? BarToolbarSelBrush(PaintValuesOf(AParams).Manager)
                                                  : PaintValuesOf(AParams).BarBkBrush;
}

// The order of the tests matters. Selection wins over everything, and the menu case comes before
// the Enabled test, so a disabled opaque field in a menu still gets the toolbar brush. Every
// branch draws one pixel, matching EditControlBorderOffsets, and ARect comes back as the area
// inside it.
void TdxBarFlatPainter::EditControlDrawBorder(TdxBarEditLikeControlDrawParams* AParams, TRect& ARect) const {
  const TdxBarItemPaintValues& values = PaintValuesOf(AParams);
  HDC DC = AParams->Canvas->Handle();
  if (AParams->DrawSelected) {
    OutlineSelection(DC, ARect);
  } else if (DrawsInMenu(AParams) && !AParams->IsTransparent) {
    dxBarFrameRect(DC, ARect, values.BarToolbarBrush ? values.BarToolbarBrush : BarToolbarBrush(values.Manager));
  } else if (AParams->Enabled || AParams->IsTransparent) {
    DrawBackgroundFrameRect(values, DC, ARect, values.BarBkBrush, AParams->IsTransparent && values.NonRecent);
  } else {
    // Reached only by a disabled, opaque field outside menus.
    dxBarFrameRect(DC, ARect, dxBarSysBrush(COLOR_BTNSHADOW));
  }
  ARect = dxBarShrunkRect(ARect, 1, 1);
}

void TdxBarFlatPainter::EditControlDrawSelectionFrame(TdxBarEditLikeControlDrawParams* AParams,
                                                      const TRect& ARect) const {
  TdxBarPainter::EditControlDrawSelectionFrame(AParams, ARect);
  // The frame is kept out of the clip region, so that the field drawn next
  // cannot cover it.
  TcxCanvas* canvas = AParams->Canvas;
  const TRect inner = dxBarShrunkRect(ARect, 1, 1);
  // Four strips that meet without overlapping leave just the inner area open to drawing. The
  // exclusion stays on the canvas after this method returns.
  canvas->ExcludeClipRect(TRect(ARect.Left, ARect.Top, ARect.Right, inner.Top));
  canvas->ExcludeClipRect(TRect(ARect.Left, inner.Bottom, ARect.Right, ARect.Bottom));
  canvas->ExcludeClipRect(TRect(ARect.Left, inner.Top, inner.Left, inner.Bottom));
  canvas->ExcludeClipRect(TRect(inner.Right, inner.Top, ARect.Right, inner.Bottom));
}

void TdxBarFlatPainter::CustomComboDrawItem(TcxCanvas* ACanvas, const String& AText, TStrings* AItems, int AIndex,
                                            const TRect& ARect, bool AInteriorIsDrawing) const {
  PaintComboItem(ACanvas, AText, AItems, AIndex, ARect, AInteriorIsDrawing ? 2 : 0);
}

TColor TdxBarFlatPainter::ComboControlArrowColor(TdxBarEditLikeControlDrawParams* AParams) const {
  // Same condition as the one HotArrowBrush uses for its pressed-hot fill, so the arrow contrasts
  // with that darker tint. A selected but disabled combo passes the next test too and takes the
  // inherited colour.
  if (AParams->DrawSelected && (AParams->DroppedDown || dxIsButtonFaceWhite())) return clHighlightText;
  if (!AParams->DrawSelected && !AParams->Enabled) return clBtnShadow;
  return TdxBarPainter::ComboControlArrowColor(AParams);
}

HBRUSH TdxBarFlatPainter::ComboControlButtonBrush(TdxBarEditLikeControlDrawParams* AParams) const {
  if (!AParams->DrawSelected) {
    if (DrawsInMenu(AParams) && PaintValuesOf(AParams).BarToolbarBrush) return PaintValuesOf(AParams).BarToolbarBrush;
    return TdxBarPainter::ComboControlButtonBrush(AParams);
  }
  return HotArrowBrush(AParams);
}

void TdxBarFlatPainter::ComboControlDrawSimpleButton(TdxBarEditLikeControlDrawParams* AParams, TRect& ARect,
                                                     HBRUSH ABrush) const {
  HDC DC = AParams->Canvas->Handle();
  if (AParams->DrawSelected) {
    // The hot outline lies one pixel outside the button, over the field's own frame. A button of
    // (80,2,92,18) is outlined at (79,1,93,19), and the shrink at the end restores (80,2,92,18)
    // for the fill. Unselected, the frame lies inside the button and the fill is (81,3,91,17).
    ARect = dxBarShrunkRect(ARect, -1, -1);
    OutlineSelection(DC, ARect);
  } else {
    // The column just left of the button, which the hot outline covers. The unselected look has to
    // paint it as well, or part of that outline could remain.
    const TRect column(ARect.Left - 1, ARect.Top, ARect.Left, ARect.Bottom);
    if (AParams->Enabled) {
      const TColor color = EditGetBkColor(AParams);
      FrameWithColor(DC, ARect, color);
      dxFillSolidRect(DC, column, color);
    } else {
      HBRUSH brush = PaintValuesOf(AParams).BarBkBrush;
      dxBarFrameRect(DC, ARect, brush);
      dxBarFillRect(DC, column, brush);
    }
  }
  ARect = dxBarShrunkRect(ARect, 1, 1);
  dxBarFillRect(DC, ARect, ABrush);
}

// The enabled flag is ignored, and APressed counts only while ASelected is set. R is returned
// without its frame, so callers that still need the outer rectangle must pass a copy.
void TdxBarFlatPainter::FrameAndFillRect(const TdxBarItemPaintValues& AValues, HDC DC, TRect& R, bool,
                                         bool ASelected, bool APressed) const {
  HBRUSH brush;
  if (ASelected) {
    OutlineSelection(DC, R);
    brush = APressed ? BarToolbarDownedSelBrush(AValues.Manager) : BarToolbarSelBrush(AValues.Manager);
  } else {
    brush = AValues.BarBkBrush ? AValues.BarBkBrush : BarToolbarBrush(AValues.Manager);
    dxBarFrameRect(DC, R, brush);
  }
  R = dxBarShrunkRect(R, 1, 1);
  dxBarFillRect(DC, R, brush);
}

void TdxBarFlatPainter::CalculateSpinEditParts(TdxBarSpinEditDrawParams* AParams, std::vector<TRect>& AParts,
                                               const TRect& AFieldRect) const {
  // The inherited calculation must run first, since it supplies the entry 3 that is extended
  // below.
  TdxBarPainter::CalculateSpinEditParts(AParams, AParts, AFieldRect);
  // The two buttons share their dividing line.
  ++AParts[3].Bottom;
}

void TdxBarFlatPainter::SpinEditControlDrawButton(TdxBarSpinEditDrawParams* AParams, const TRect& ARect,
                                                  int AButtonIndex) const {
  // FrameAndFillRect shrinks its rectangle, so it works on a copy and the arrow is placed from the
  // full ARect.
  TRect R = ARect;
  FrameAndFillRect(PaintValuesOf(AParams), AParams->Canvas->Handle(), R, AParams->Enabled, AParams->DrawSelected,
                   AButtonIndex == AParams->ActiveButtonIndex);
  PaintSpinArrow(AParams, GetSpinEditArrowPos(AParams, ARect, AButtonIndex), AButtonIndex);
}

void TdxBarFlatPainter::PaintSpinArrow(TdxBarSpinEditDrawParams* AParams, TPoint APos, int AButtonIndex) const {
  TColor color = clBtnText;
  if (!AParams->Enabled)
    color = clBtnShadow;
  else if (AParams->DrawSelected && dxIsButtonFaceWhite())
    color = clBtnFace;
  // Index 3 is the button whose bottom CalculateSpinEditParts extends; the flag tells its arrow
  // from the other button's.
  FillSpinArrow(AParams->Canvas->Handle(), APos, AParams->ArrowSize.cx, AButtonIndex == 3, color);
}

// Each side has its own thickness, and a zero offset yields an empty strip. With ARect
// (0,0,100,20) and offsets (0,0,0,1), only the row from 19 to 20 is painted and ARect becomes
// (0,0,100,19).
void TdxBarFlatPainter::DrawStaticBorder(TdxBarStaticLikeControlDrawParams* AParams, TRect& ARect) const {
  const TRect& o = AParams->BorderOffsets;
  const TRect inner(ARect.Left + o.Left, ARect.Top + o.Top, ARect.Right - o.Right, ARect.Bottom - o.Bottom);
  HDC DC = AParams->Canvas->Handle();
  HBRUSH brush = StaticBorderBrush(AParams->BarItemControl(), AParams->BorderStyle);
  dxBarFillRect(DC, TRect(ARect.Left, ARect.Top, ARect.Right, inner.Top), brush);
  dxBarFillRect(DC, TRect(ARect.Left, inner.Bottom, ARect.Right, ARect.Bottom), brush);
  dxBarFillRect(DC, TRect(ARect.Left, inner.Top, inner.Left, inner.Bottom), brush);
  dxBarFillRect(DC, TRect(inner.Right, inner.Top, ARect.Right, inner.Bottom), brush);
  ARect = inner;
}

// The pressed state is ignored, so the button looks the same when held down. Two nested one-pixel
// frames, shadow outside and face inside, leave (2,2,58,18) of a (0,0,60,20) button for the
// caption.
void TdxBarFlatPainter::DateNavigatorDrawButton(TdxBarItem*, HDC DC, const TRect& ARect, const String& ACaption,
                                                bool) const {
  TRect R = ARect;
  dxBarFrameRect(DC, R, dxBarSysBrush(COLOR_BTNSHADOW));
  R = dxBarShrunkRect(R, 1, 1);
  dxBarFrameRect(DC, R, dxBarSysBrush(COLOR_BTNFACE));
  R = dxBarShrunkRect(R, 1, 1);
  PaintButtonFaceText(DC, R, true, ACaption, 0);
}

bool TdxBarFlatPainter::InPlaceSubItemControlIsArrowSelected(TdxBarInPlaceSubItemControlDrawParams* AParams) const {
  return !AParams->DrawSelected || dxIsButtonFaceWhite();
}

void TdxBarFlatPainter::SysPanelDraw(HWND AWindow, bool ASizable, bool ACloseButtonHot, bool ACloseButtonPressed,
                                     TRect& ACloseButtonRect, TRect& AGripRect, TdxCorner AGripCorner) const {
  dxBarDrawSysPanel(AWindow, ASizable, true, ACloseButtonHot, ACloseButtonPressed, ACloseButtonRect, AGripRect,
                    AGripCorner);
}
