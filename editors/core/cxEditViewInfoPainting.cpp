// Painting of an editor's view info: the background by its kind, the frame
// and shadow, each button (border by style, face, content by kind), the
// custom-draw hooks, and the button hints.
#include "editors/core/cxEditViewData.h"

#include "editors/core/cxEdit.h"
#include "editors/core/cxEditPaintUtils.h"
#include "foundation/cxContainerRoutines.h"
#include "foundation/cxGeometry.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxGraphicsRoutines.h"
#include "foundation/cxLookAndFeelPaintersOffice11.h"
#include "foundation/cxLookAndFeelPaintersStandard.h"
#include "foundation/dxCore.h"
#include "foundation/dxOffice11.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxTheme.h"
#include "platform/gui/Forms.h"
#include "platform/gui/GdiAccounting.h"

#include <algorithm>

namespace {

// Edges may coincide, so a rectangle holds itself. DrawButton relies on this to skip clipping when
// a button exactly fills the border area.
bool EditPaintRectHolds(const TRect& AOuter, const TRect& AInner) {
  return AInner.Left >= AOuter.Left && AInner.Top >= AOuter.Top && AInner.Right <= AOuter.Right &&
         AInner.Bottom <= AOuter.Bottom;
}

// There is no lower bound: a rectangle one pixel wide comes out with Right below Left.
// PaintEditButton tests the results with IsEmpty before it paints into them.
void EditPaintShrink(TRect& R, int N = 1) {
  R.Left += N;
  R.Top += N;
  R.Right -= N;
  R.Bottom -= N;
}

// The theme state of an edit button state (push button and combo box alike).
int EditButtonThemeState(TcxEditButtonState AState) {
  switch (AState) {
    case ebsDisabled: return 4;
    case ebsPressed: return 3;
    case ebsSelected: return 2;
    // The normal state and anything not listed above share state 1.
    default: return 1;
  }
}

// The canvas's window origin moved by an offset for a scope.
class TEditPaintOriginShift {
 public:
  // Raising the window origin by (dx, dy) makes a logical point (x, y) land dx further left and dy
  // further up on the device. The previous origin goes into FOld for the destructor.
  TEditPaintOriginShift(HDC ADC, const TPoint& AOffset) : FDC(ADC) {
    OffsetWindowOrgEx(FDC, AOffset.X, AOffset.Y, &FOld);
  }
  // The saved origin is set back as an absolute value, not by subtracting the offset, so origin
  // changes made inside the scope and left standing are undone as well.
  ~TEditPaintOriginShift() { SetWindowOrgEx(FDC, FOld.x, FOld.y, nullptr); }
  // A copy would set the origin back a second time, possibly after other code had moved it.
  TEditPaintOriginShift(const TEditPaintOriginShift&) = delete;
  TEditPaintOriginShift& operator=(const TEditPaintOriginShift&) = delete;

 private:
  HDC FDC;
  POINT FOld{};
};

}  // namespace

// cxDrawEditBackgroundAndButtons uses this width to find the outer frame from BorderRect, and
// skips the frame when it is zero.
int cxEditBorderWidth(TcxEditBorderStyle ABorderStyle, TcxCustomLookAndFeelPainterClass APainter) {
  return cxGetPainterBorderWidth(ABorderStyle, APainter);
}

// ---------------------------------------------------------------------------
// Whole view info
// ---------------------------------------------------------------------------

TcxEditButtonViewInfoClass TcxCustomEditViewInfo::GetButtonViewInfoClass() {
  return TcxEditButtonViewInfoClass::Of<TcxEditButtonViewInfo>();
}

// clDefault means that no colour is proposed. DrawButtonBorder replaces each clDefault it gets
// back with its own choice, so an override may set just one of the two.
void TcxCustomEditViewInfo::GetCustomButtonColors(TColor& ABrushColor, TColor& ATextColor) {
  ABrushColor = clDefault;
  ATextColor = clDefault;
}

void TcxCustomEditViewInfo::Paint(TcxCanvas* ACanvas) {
  // The handler may free the editor, and this view info with it.
  if (OnPaint && !CallUserCode({this}, [&] { OnPaint(this, ACanvas); })) return;
  KeepWhileDrawing([&] { inherited::Paint(ACanvas); });
}

// OnPaint is left out here; it is called from Paint, ahead of the drawing itself.
bool TcxCustomEditViewInfo::HasDrawingHooks() const {
  return OnDrawBackground || OnDrawButton || OnDrawButtonBackground || OnDrawButtonBorder;
}

// Collects the objects that drawing depends on: this view info, the object passed in, the editor
// with its chain of parents, and its chain of owners. AAlso is added without a null test, and a
// control that is both parent and owner appears twice.
std::vector<TObject*> TcxCustomEditViewInfo::DrawingKept(TObject* AAlso) {
  std::vector<TObject*> kept{this, AAlso};
  if (Edit) {
    for (TControl* control = Edit; control; control = control->Parent()) kept.push_back(control);
    for (TComponent* owner = Edit->Owner(); owner; owner = owner->Owner()) kept.push_back(owner);
  }
  return kept;
}

// Bounds and the other rectangles are relative to the view info's own corner. With Left = 10 the
// origin moves by -10, so logical x = 0 is drawn 10 pixels further right. The shift ends when the
// method returns.
void TcxCustomEditViewInfo::PaintEx(TcxCanvas* ACanvas) {
  TEditPaintOriginShift shift(ACanvas->Handle(), TPoint(-Left, -Top));
  Paint(ACanvas);
}

// The order of the tests decides. In place, a handler that claims the background wins over
// transparency; a standalone editor never gets ebkCustom. The in-place path runs the user's
// OnDrawBackground through IsCustomBackground, so asking for the kind is not free of user code.
TcxEditBackgroundKind TcxCustomEditViewInfo::GetBackgroundKind() {
  const bool transparent = Transparent || (Edit && Edit->Transparent());
  if (IsInplace) {
    if (IsCustomBackground()) return ebkCustom;
    return transparent ? ebkNone : ebkSolid;
  }
  if (transparent) return ebkParentControls;
  if (Edit && Edit->UsesParentBackground()) return ebkParentTheme;
  return NativeStyle ? ebkSolid : ebkPlain;
}

// The last argument of the shared routine says whether the interior is filled. It is true just for
// the default branch, which serves ebkSolid and ebkPlain; in the others the interior comes from
// the handler, from the parent, or stays as it is.
void TcxCustomEditViewInfo::PaintContent(TcxCanvas* ACanvas) {
  switch (GetBackgroundKind()) {
    case ebkCustom:
      // The handler stands in for the frame as well, so only the buttons are added after it.
      DrawBackground(ACanvas);
      DrawButtons(ACanvas);
      break;
    case ebkNone:
      cxDrawEditBackgroundAndButtons(ACanvas, this, false);
      break;
    case ebkParentControls:
    case ebkParentTheme:
      // What shows through is painted first; the frame and buttons go over it.
      DrawEditBackground(ACanvas, Bounds, TRect(), false);
      cxDrawEditBackgroundAndButtons(ACanvas, this, false);
      break;
    default:
      cxDrawEditBackgroundAndButtons(ACanvas, this, true);
      break;
  }
}

// Only an in-place editor's background is its host's to draw.
bool TcxCustomEditViewInfo::DrawBackground(TcxCanvas* ACanvas) {
  // The result is false without a handler or for a standalone editor, and the caller then paints
  // the background itself.
  bool handled = false;
  if (IsInplace && OnDrawBackground) OnDrawBackground(this, ACanvas, handled);
  return handled;
}

// APos is the logical point that ends up where the origin was. The offset is applied with its sign
// unchanged, unlike in PaintEx, which negates Left and Top.
bool TcxCustomEditViewInfo::DrawBackground(TcxCanvas* ACanvas, const TPoint& APos) {
  TEditPaintOriginShift shift(ACanvas->Handle(), APos);
  return DrawBackground(ACanvas);
}

void TcxCustomEditViewInfo::DrawEditBackground(TcxCanvas* ACanvas, const TRect& ARect, const TRect& AContentRect,
                                               bool AExcludeContent) {
  // The clip changes below must not outlive this call. The restore sits in TFinally so that it
  // also runs when a handler throws.
  ACanvas->SaveDC();
  TFinally restore{[&] { ACanvas->RestoreDC(); }};
  // An empty content rectangle excludes nothing, so callers without content may pass TRect().
  if (AExcludeContent && !AContentRect.IsEmpty()) ACanvas->ExcludeClipRect(AContentRect);
  switch (GetBackgroundKind()) {
    case ebkCustom:
      ACanvas->IntersectClipRect(ARect);
      DrawBackground(ACanvas);
      break;
    // This kind takes the full route: frame, interior and buttons are painted from the view info's
    // own rectangles and ARect is not used. If the buttons are already being painted, the
    // evsPaintButtons guard in DrawButtons stops a second round.
    case ebkPlain:
      cxDrawEditBackgroundAndButtons(ACanvas, this, true);
      break;
    case ebkNone:
      break;
    case ebkSolid:
      cxFillRectWithColor(ACanvas, ARect, BackgroundColor());
      break;
    case ebkParentControls:
      // Without an editor control there is no parent to show through, and nothing is drawn.
      if (Edit) {
        ACanvas->IntersectClipRect(ARect);
        cxPaintParentControlsUnder(Edit, ACanvas, ARect);
      }
      break;
    case ebkParentTheme:
      if (Edit) cxDrawParentThemeBackground(Edit, ACanvas, ARect);
      break;
  }
}

void TcxCustomEditViewInfo::DrawNativeStyleEditBackground(TcxCanvas* ACanvas, bool ADrawBackground,
                                                          HBRUSH ABackgroundBrush,
                                                          TcxEditBackgroundPaintingStyle ABackgroundStyle) {
  // From here on, area is the interior that the brush fills at the end. The framed branch first
  // cuts it down to what the frame leaves free; without a frame it stays the whole of Bounds.
  TRect area = Bounds;
  const bool framed = !IsInplace && BorderStyle != ebsNone;
  if (framed) {
    const bool vista = dxIsWindowsVistaOrLater;
    const bool listEdit = ABackgroundStyle == bpsComboListEdit;
    // On Vista and later the list-style combo takes its look from the button theme; the other
    // styles, and older systems, use the edit theme.
    HTHEME theme = (vista && listEdit) ? dxAcquireThemeHandle(totButton) : dxAcquireThemeHandle(totEdit);
    const int part = (vista && !listEdit) ? 6 : 1;
    TRect frame = Bounds;
    if (vista && listEdit) frame = cxGrowRect(frame, 1, 1, 1, 1);
    switch (ABackgroundStyle) {
      case bpsSolid:
        if (vista) {
          area = cxGrowRect(Bounds, -2, -2, -2, -2);
        } else if (theme) {
          TRect content;
          // If the query fails, area stays equal to Bounds, so the whole frame rectangle is
          // excluded below and then filled by the brush.
          if (SUCCEEDED(dxUxGetThemeBackgroundContentRect(theme, ACanvas->Handle(), part, NativeState, Bounds,
                                                          content)))
            area = content;
        }
        break;
      case bpsComboEdit:
        area = cxGrowRect(Bounds, -3, -3, -4, -3);
        break;
      case bpsComboListEdit:
        // On Vista the interior is left empty: nothing is excluded from the clip, the theme paints
        // the whole face, and the brush fill at the end is skipped.
        area = vista ? TRect() : ClientRect;
        break;
    }
    if (theme) {
      // A theme part with see-through pixels needs the parent's background beneath it, so that is
      // painted first.
      if (Edit && dxUxIsThemeBackgroundPartiallyTransparent(theme, part, NativeState))
        cxDrawParentThemeBackground(Edit, ACanvas, Bounds);
      // The interior is cut out of the clip only while the theme draws, which avoids painting it
      // twice. The clip must be restored before the brush fill, which targets exactly the excluded
      // area.
      ACanvas->SaveClipRegion();
      if (!area.IsEmpty()) ACanvas->ExcludeClipRect(area);
      dxUxDrawThemeBackground(theme, ACanvas->Handle(), part, NativeState, frame, nullptr);
      ACanvas->RestoreClipRegion();
    } else {
      // No theme to draw with: the plain frame keeps the editor outlined.
      ACanvas->FrameRect(Bounds, clWindowFrame);
      // The substitute frame is one pixel thick, so the interior starts one pixel in. On Vista the
      // area was already reduced above.
      if (ABackgroundStyle == bpsSolid && !vista) area = cxGrowRect(Bounds, -1, -1, -1, -1);
    }
    // Here the fill is limited to the overlap of area and BorderRect: with area from 2 to 98 and
    // BorderRect from 3 to 97, columns 3 to 97 remain. If the two do not meet, area turns empty
    // and the test below returns.
    if (!ADrawBackground) {
      if (ABackgroundStyle == bpsComboListEdit) return;
      area = TRect(std::max(area.Left, BorderRect.Left), std::max(area.Top, BorderRect.Top),
                   std::min(area.Right, BorderRect.Right), std::min(area.Bottom, BorderRect.Bottom));
    }
  }
  if (Transparent || area.IsEmpty()) return;
  cxFillRectWithBrush(ACanvas->Handle(), area, ABackgroundBrush);
}

// Asks the handler without drawing: it is called with a null canvas and only its handled flag
// counts. A handler must therefore check the canvas before using it. The button queries below
// follow the same convention.
bool TcxCustomEditViewInfo::IsCustomBackground() {
  bool handled = false;
  if (OnDrawBackground) OnDrawBackground(this, nullptr, handled);
  return handled;
}

bool TcxCustomEditViewInfo::IsCustomButton(int AButtonVisibleIndex) {
  bool handled = false;
  if (OnDrawButton) OnDrawButton(this, nullptr, AButtonVisibleIndex, handled);
  return handled;
}

bool TcxCustomEditViewInfo::IsCustomButtonBackground(int AButtonVisibleIndex) {
  bool handled = false;
  // The query passes an empty rectangle along with the null canvas, so the handler cannot rely on
  // the geometry here either.
  if (OnDrawButtonBackground) OnDrawButtonBackground(this, nullptr, TRect(), AButtonVisibleIndex, handled);
  return handled;
}

bool TcxCustomEditViewInfo::IsCustomButtonBorder(int AButtonVisibleIndex) {
  bool handled = false;
  // The rectangles a handler fills in during the query are dropped; DrawButtonBorder asks again
  // when it really draws.
  TRect background, content;
  if (OnDrawButtonBorder) OnDrawButtonBorder(this, nullptr, AButtonVisibleIndex, background, content, handled);
  return handled;
}

// The handlers are asked in this order and the first one to claim the button ends the search, so
// the later ones may not be called.
bool TcxCustomEditViewInfo::IsCustomDrawButton(int AButtonVisibleIndex) {
  return IsCustomButton(AButtonVisibleIndex) || IsCustomButtonBackground(AButtonVisibleIndex) ||
         IsCustomButtonBorder(AButtonVisibleIndex);
}

void TcxCustomEditViewInfo::DrawButtons(TcxCanvas* ACanvas) {
  // Button painting can come back here, for instance through a handler that paints the editor's
  // background with the ebkPlain kind. The flag makes the inner call return instead of recursing.
  if (State.Contains(evsPaintButtons)) return;
  // An editor whose buttons are windows of their own paints them there.
  if (Edit && Edit->IsOwnButtonWindow(WindowFromDC(ACanvas->Handle()))) return;
  State.Include(evsPaintButtons);
  // The flag is cleared on exceptions too; left set, it would suppress the buttons in later
  // paints.
  TFinally done{[&] { State.Exclude(evsPaintButtons); }};
  for (int i = 0; i < ButtonCount(); ++i) DrawButton(ACanvas, i);
}

void TcxCustomEditViewInfo::DrawButton(TcxCanvas* ACanvas, int AButtonVisibleIndex) {
  TcxEditButtonViewInfo* button = ButtonsInfo[AButtonVisibleIndex];
  // The colour is stored before the visibility test, so hidden buttons receive it too. The border
  // and face routines read it for transparent buttons.
  button->Data.BackgroundColor = BackgroundColor();
  if (button->VisibleBounds.IsEmpty()) return;
  // Clipping is needed only when part of the button is hidden or when it reaches beyond the border
  // area. A fully visible button inside BorderRect skips the cost.
  const bool clip = button->VisibleBounds != button->Bounds || !EditPaintRectHolds(BorderRect, button->Bounds);
  if (clip) {
    ACanvas->SaveClipRegion();
    ACanvas->IntersectClipRect(button->VisibleBounds);
  }
  TFinally restore{[&] {
    if (clip) ACanvas->RestoreClipRegion();
  }};
  bool handled = false;
  // This call passes the real canvas, and a handler that sets handled replaces the border, face
  // and content together.
  if (OnDrawButton) OnDrawButton(this, ACanvas, AButtonVisibleIndex, handled);
  if (!handled) PaintEditButton(ACanvas, AButtonVisibleIndex);
}

// ---------------------------------------------------------------------------
// One button
// ---------------------------------------------------------------------------

void TcxCustomEditViewInfo::PaintEditButton(TcxCanvas* ACanvas, int AButtonVisibleIndex) {
  // The steps run in a fixed order: the border comes first and returns the face rectangle, the
  // content rectangle and the two colours, which the face and the content then use.
  TcxEditButtonViewInfo* button = ButtonsInfo[AButtonVisibleIndex];
  const TRect bounds = button->Bounds;
  if (bounds.IsEmpty()) return;
  // Glyph buttons and skinned buttons are composed off screen so that the
  // window never shows a half-drawn face.
  const bool composed = (button->Data.Kind == bkGlyph && cxBitmapHasImage(button->Glyph)) || Painter != nullptr;
  TObjectPtr<TBitmap> bitmap;
  TObjectPtr<TcxCanvas> bitmapCanvas;
  TcxCanvas* canvas = ACanvas;
  // Only what the editor shows of the button is composed: a width stored as
  // large as the integers go would ask for a bitmap no system makes.
  TRect composedArea = bounds;
  // With Bounds from 0 to 2147483647 and VisibleBounds from 0 to 17, the bitmap is 17 pixels wide.
  // When VisibleBounds is empty, the whole button is taken.
  if (const TRect& visible = button->VisibleBounds; !visible.IsEmpty())
    composedArea = TRect(std::max(bounds.Left, visible.Left), std::max(bounds.Top, visible.Top),
                         std::min(bounds.Right, visible.Right), std::min(bounds.Bottom, visible.Bottom));
  if (composed) {
    // Visible bounds that lie outside the button give an empty overlap, and then there is nothing
    // to show.
    if (composedArea.IsEmpty()) return;
    bitmap.reset(Make<TBitmap>());
    bitmap->SetSize(composedArea.Width(), composedArea.Height());
    bitmapCanvas.reset(Make<TcxCanvas>(bitmap->Canvas()));
    canvas = bitmapCanvas.get();
    // The button keeps drawing in editor coordinates: with this origin, the corner of composedArea
    // falls on pixel (0, 0) of the bitmap.
    SetWindowOrgEx(canvas->Handle(), composedArea.Left, composedArea.Top, nullptr);
    // What the face leaves uncovered keeps the editor's background.
    cxFillRectWithColor(canvas, composedArea, BackgroundColor());
  }
  // r starts as the whole button and is cut down to the face by DrawButtonBorder. The preset
  // colours stay in force when a border handler takes over, since it has no way to return any.
  TRect r = bounds;
  TColor brush = clBtnFace, pen = clBtnText;
  TRect content = r;
  DrawButtonBorder(canvas, button, brush, pen, content, r);
  // A border may use up a small button entirely, and a themed combo button returns an empty
  // content rectangle on purpose; each part is skipped on its own.
  if (!r.IsEmpty()) DrawButtonBackground(canvas, button, r, brush);
  if (!content.IsEmpty())
    DrawButtonContent(canvas, button, content, pen, button->Data.State == ebsPressed && OffsetButtonContent);
  if (composed) {
    // The origin goes back to zero before the copy; reading from this device context would
    // otherwise be displaced by the corner of composedArea.
    SetWindowOrgEx(canvas->Handle(), 0, 0, nullptr);
    ACanvas->Draw(composedArea.Left, composedArea.Top, bitmap.get());
  }
}

void TcxCustomEditViewInfo::DrawButtonBorder(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton,
                                             TColor& ABrushColor, TColor& APenColor, TRect& AContentRect,
                                             TRect& ARect) {
  // A button that is not in ButtonsInfo gives an index equal to the list's size, so handlers get a
  // valid index only for buttons of this view info.
  const int index = static_cast<int>(std::find(ButtonsInfo.begin(), ButtonsInfo.end(), AButton) - ButtonsInfo.begin());
  if (OnDrawButtonBorder) {
    bool handled = false;
    // The handler works on copies. Unless it sets handled, its changes are discarded and the
    // built-in border starts from the full rectangle.
    TRect background = ARect, content = ARect;
    OnDrawButtonBorder(this, ACanvas, index, background, content, handled);
    if (handled) {
      ARect = background;
      AContentRect = content;
      return;
    }
  }
  const TcxEditButtonViewInfoData& d = AButton->Data;
  APenColor = clBtnText;
  // The native style is tested before the skin painter, so a button marked native gets its border
  // from the theme even when a painter is set.
  if (d.NativeStyle) {
    PaintThemedButtonBorder(ACanvas, AButton, ABrushColor, APenColor, AContentRect, ARect);
    return;
  }
  if (Painter) {
    // A skin draws the whole face; the colours are what the editor proposes.
    AContentRect = ARect;
    // Colours that GetCustomButtonColors leaves at clDefault are filled in here: the face takes
    // the editor's background, or, without an editor, clWindow for an enabled button and clBtnFace
    // for a disabled one.
    TColor brush, pen;
    GetCustomButtonColors(brush, pen);
    if (brush == clDefault) brush = Edit ? BackgroundColor() : (d.State != ebsDisabled ? clWindow : clBtnFace);
    if (pen == clDefault) pen = clBtnText;
    ABrushColor = brush;
    APenColor = pen;
    return;
  }
  TcxEditButtonStyle style = d.Style;
  // A simple button shows its hot and pressed states with the flat border. Only the local copy
  // changes; the button's stored style stays btsSimple.
  if (style == btsSimple && (d.State == ebsPressed || d.State == ebsSelected)) style = btsFlat;
  switch (style) {
    case bts3D: Paint3DButtonBorder(ACanvas, AButton, ABrushColor, APenColor, AContentRect, ARect); break;
    case btsFlat: PaintFlatButtonBorder(ACanvas, AButton, ABrushColor, APenColor, AContentRect, ARect); break;
    case btsHotFlat: PaintHotFlatButtonBorder(ACanvas, AButton, ABrushColor, APenColor, AContentRect, ARect); break;
    case btsSimple: PaintSimpleButtonBorder(ACanvas, AButton, ABrushColor, APenColor, AContentRect, ARect); break;
    case btsUltraFlat:
    case btsOffice11:
      PaintUltraFlatButtonBorder(ACanvas, AButton, ABrushColor, APenColor, AContentRect, ARect,
                                 style == btsOffice11);
      break;
    default:  // btsDefault draws no border
      ABrushColor = d.Transparent ? d.BackgroundColor : clBtnFace;
      AContentRect = ARect;
      break;
  }
}

void TcxCustomEditViewInfo::Paint3DButtonBorder(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton,
                                                TColor& ABrushColor, TColor& APenColor, TRect& AContentRect,
                                                TRect& ARect) {
  const TcxEditButtonViewInfoData& d = AButton->Data;
  ABrushColor = d.Transparent ? d.BackgroundColor : clBtnFace;
  APenColor = clBtnText;
  // Both branches use up two rings of one pixel, so the content keeps its place when the button is
  // pressed. A face of 17 by 17 shrinks to 13 by 13, which agrees with the offset of 4 that
  // cxEditButtonsContentVerticalOffset returns for bts3D.
  if (d.State == ebsPressed) {
    ACanvas->FrameRect(ARect, clBtnShadow);
    EditPaintShrink(ARect);
    ACanvas->FrameRect(ARect, ABrushColor);
  } else {
    ACanvas->DrawComplexFrame(ARect, cl3DLight, cl3DDkShadow);
    EditPaintShrink(ARect);
    ACanvas->DrawComplexFrame(ARect, clBtnHighlight, clBtnShadow);
  }
  EditPaintShrink(ARect);
  AContentRect = ARect;
}

void TcxCustomEditViewInfo::PaintFlatButtonBorder(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton,
                                                  TColor& ABrushColor, TColor& APenColor, TRect& AContentRect,
                                                  TRect& ARect) {
  const TcxEditButtonViewInfoData& d = AButton->Data;
  const bool pressed = d.State == ebsPressed;
  ABrushColor = d.Transparent ? d.BackgroundColor : clBtnFace;
  APenColor = clBtnText;
  cxDrawEditButtonFrameSides(ACanvas, ARect, 1, ABrushColor);
  // Pressing swaps the light and the dark side, which makes the raised edge look sunken. The
  // thickness of one pixel is the same in both states.
  ACanvas->DrawComplexFrame(ARect, pressed ? clBtnShadow : clBtnHighlight, pressed ? clBtnHighlight : clBtnShadow);
  EditPaintShrink(ARect);
  cxDrawEditButtonFrameSides(ACanvas, ARect, 4, ABrushColor);
  AContentRect = ARect;
}

void TcxCustomEditViewInfo::PaintHotFlatButtonBorder(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton,
                                                     TColor& ABrushColor, TColor& APenColor, TRect& AContentRect,
                                                     TRect& ARect) {
  const TcxEditButtonViewInfoData& d = AButton->Data;
  const bool pressed = d.State == ebsPressed;
  const bool hot = d.State == ebsSelected;
  // Transparency outranks the state: a transparent button keeps the editor's background even when
  // hot or pressed, and shows the change through the pen colour instead.
  ABrushColor = d.Transparent ? d.BackgroundColor : pressed ? clBtnText : hot ? clBtnShadow : clBtnFace;
  // True for the button next to the editor's text: the rightmost of those aligned left, or the
  // leftmost of those aligned right.
  const bool outer = (d.LeftAlignment && d.Rightmost) || (!d.LeftAlignment && d.Leftmost);
  if (outer) {
    ACanvas->FrameRect(ARect, clBtnShadow);
  } else {
    // The other buttons draw the side towards the text in the face colour. The neighbour's own
    // frame supplies the line there, so adjoining buttons are parted by one shadow line rather
    // than two.
    TcxBorders outerSides = cxBordersAll;
    outerSides.Exclude(d.LeftAlignment ? bRight : bLeft);
    ACanvas->FrameRect(ARect, clBtnShadow, 1, outerSides);
    ACanvas->FrameRect(ARect, ABrushColor, 1, TcxBorders{d.LeftAlignment ? bRight : bLeft});
  }
  EditPaintShrink(ARect);
  // An idle button uses clBtnText. A hot transparent one uses clBtnShadow, as it has no dark face
  // to stand out from; the remaining hot and pressed cases use clWindow. DrawButtonContent also
  // uses this colour for the caption of a hot or pressed btsHotFlat button.
  APenColor = !(pressed || hot) ? clBtnText : (d.Transparent && hot) ? clBtnShadow : clWindow;
  cxDrawEditButtonFrameSides(ACanvas, ARect, 1 | 4, ABrushColor);
  AContentRect = ARect;
}

void TcxCustomEditViewInfo::PaintSimpleButtonBorder(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton,
                                                    TColor& ABrushColor, TColor& APenColor, TRect& AContentRect,
                                                    TRect& ARect) {
  const TcxEditButtonViewInfoData& d = AButton->Data;
  ABrushColor = d.Transparent ? d.BackgroundColor : clBtnFace;
  APenColor = clBtnText;
  // This tests the editor's own transparency, not the button's. A transparent editor gets no ring
  // in the background colour, and the face then keeps that pixel on each side.
  if (!Transparent) {
    ACanvas->FrameRect(ARect, d.BackgroundColor);
    EditPaintShrink(ARect);
  }
  cxDrawEditButtonFrameSides(ACanvas, ARect, 1 | 4, ABrushColor);
  AContentRect = ARect;
}

void TcxCustomEditViewInfo::PaintUltraFlatButtonBorder(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton,
                                                       TColor& ABrushColor, TColor& APenColor,
                                                       TRect& AContentRect, TRect& ARect, bool AIsOffice11) {
  const TcxEditButtonViewInfoData& d = AButton->Data;
  const bool pressed = d.State == ebsPressed;
  const bool hot = d.State == ebsSelected;
  APenColor = clBtnText;
  // The first match wins: transparent, disabled, hot or pressed, idle. The look of Office 11
  // differs from the other only in the last two.
  if (d.Transparent)
    ABrushColor = d.BackgroundColor;
  else if (d.State == ebsDisabled)
    ABrushColor = clBtnFace;
  else if (pressed || hot)
    ABrushColor = cxHotButtonColor(pressed, AIsOffice11);
  else
    ABrushColor = AIsOffice11 ? TcxOffice11LookAndFeelPainter::Instance()->ButtonColor(cxbsNormal) : clBtnFace;
  const TColor frame = cxHighlightBorderColor(AIsOffice11);
  // An in-place editor has a border only if its host announces one through epoHasExternalBorder; a
  // standalone editor is judged by its own border style.
  const bool noEditorBorder =
      IsInplace ? !PaintOptions.Contains(epoHasExternalBorder) : BorderStyle == ebsNone;
  // Idle buttons, and buttons of an editor without a border, keep a complete ring of their own:
  // the highlight colour when active, the background colour when idle and opaque, nothing when
  // idle and transparent.
  if (!(pressed || hot) || noEditorBorder) {
    if (pressed || hot)
      ACanvas->FrameRect(ARect, frame);
    else if (!d.Transparent)
      ACanvas->FrameRect(ARect, d.BackgroundColor);
    EditPaintShrink(ARect);
    // The content loses one more pixel on the left and on the right: a button from 0 to 17 has its
    // face from 1 to 16 and its content from 2 to 15.
    AContentRect = TRect(ARect.Left + 1, ARect.Top, ARect.Right - 1, ARect.Bottom);
    return;
  }
  // Inside the editor's frame the outer sides are the frame itself: only the
  // sides towards the content are drawn.
  const bool touchesLeft = AButton->Bounds.Left <= BorderRect.Left;
  const bool touchesRight = AButton->Bounds.Right >= BorderRect.Right;
  // Sides that get no line are pushed out by one pixel first, so that the shrink below brings them
  // back. A button from 80 to 97 that touches only the right edge has its line at 80 and ends with
  // a face from 81 to 97 at full height.
  if (touchesLeft) --ARect.Left; else ACanvas->FrameRect(ARect, frame, 1, TcxBorders{bLeft});
  if (touchesRight) ++ARect.Right; else ACanvas->FrameRect(ARect, frame, 1, TcxBorders{bRight});
  --ARect.Top;
  ++ARect.Bottom;
  EditPaintShrink(ARect);
  AContentRect = ARect;
}

void TcxCustomEditViewInfo::PaintThemedButtonBorder(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton,
                                                    TColor& ABrushColor, TColor& APenColor, TRect& AContentRect,
                                                    TRect& ARect) {
  const TcxEditButtonViewInfoData& d = AButton->Data;
  // No border is drawn here: the theme paints edge and face together in
  // PaintThemedButtonBackground. This method only settles the colours and the content rectangle,
  // and leaves ARect whole.
  ABrushColor = d.Transparent ? d.BackgroundColor : clBtnFace;
  APenColor = clBtnText;
  const int index = static_cast<int>(std::find(ButtonsInfo.begin(), ButtonsInfo.end(), AButton) - ButtonsInfo.begin());
  // The query calls the drawing handlers with a null canvas. A button that any of them claims gets
  // the whole rectangle for its content.
  if (IsCustomDrawButton(index)) {
    AContentRect = ARect;
  } else if (d.ComboBoxStyle) {
    // The theme's drop-down part includes its own arrow. The empty rectangle makes PaintEditButton
    // skip DrawButtonContent, which would draw a second one.
    AContentRect = TRect();
  } else {
    AContentRect = ARect;
    if (HTHEME theme = dxAcquireThemeHandle(totButton)) {
      TRect content;
      // When there is no theme or the query fails, the content keeps the full rectangle set above.
      if (SUCCEEDED(dxUxGetThemeBackgroundContentRect(theme, ACanvas->Handle(), 1, d.NativeState, ARect, content)))
        AContentRect = content;
    }
  }
}

void TcxCustomEditViewInfo::DrawButtonBackground(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton,
                                                 const TRect& ARect, TColor ABrushColor) {
  // ARect is what the border left over, not the whole button. A handler that sets handled replaces
  // the face only; the border is already drawn and the content still follows.
  if (OnDrawButtonBackground) {
    bool handled = false;
    const int index =
        static_cast<int>(std::find(ButtonsInfo.begin(), ButtonsInfo.end(), AButton) - ButtonsInfo.begin());
    OnDrawButtonBackground(this, ACanvas, ARect, index, handled);
    if (handled) return;
  }
  if (AButton->Data.NativeStyle)
    PaintThemedButtonBackground(ACanvas, AButton, ARect);
  else
    PaintPlainButtonBackground(ACanvas, AButton, ARect, ABrushColor);
}

void TcxCustomEditViewInfo::PaintThemedButtonBackground(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton,
                                                        const TRect& ARect) {
  const TcxEditButtonViewInfoData& d = AButton->Data;
  HTHEME theme = dxAcquireThemeHandle(d.ComboBoxStyle ? totComboBox : totButton);
  // The theme may be unavailable although the button is marked native; a plain fill keeps its face
  // visible.
  if (!theme) {
    cxFillRectWithColor(ACanvas, ARect, clBtnFace);
    return;
  }
  int part = 1;
  // Separate parts for left and right buttons are used only for standalone combo buttons on Vista
  // and later; everything else takes part 1.
  if (d.ComboBoxStyle && !IsInplace && dxIsWindowsVistaOrLater) part = d.LeftAlignment ? 7 : 6;
  // A NativeState of zero counts as not set, and the state is then worked out from the button's
  // own: ebsPressed, for example, gives 3.
  const int state = d.NativeState ? d.NativeState : EditButtonThemeState(d.State);
  dxUxDrawThemeBackground(theme, ACanvas->Handle(), part, state, ARect, nullptr);
}

void TcxCustomEditViewInfo::PaintPlainButtonBackground(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton,
                                                       const TRect& ARect, TColor ABrushColor) {
  const TcxEditButtonViewInfoData& d = AButton->Data;
  // The gradient needs all of these conditions. If one fails, the face gets the single colour
  // chosen by the border routine.
  if (d.Style == btsOffice11 && d.Gradient && !d.Transparent && d.State != ebsDisabled && !Painter) {
    TColor first = dxOffice11Palette.ToolbarLight, last = dxOffice11Palette.ToolbarDark;
    // The gradient runs over the full height of the border area, not over the button's face, so
    // that buttons whose faces differ in height show the same shade on the same row.
    TRect band(ARect.Left, BorderRect.Top, ARect.Right, BorderRect.Bottom);
    if (d.State == ebsPressed) {
      first = dxOffice11Palette.PressedFirst;
      last = dxOffice11Palette.PressedSecond;
    } else if (d.State == ebsSelected) {
      first = dxOffice11Palette.HotFirst;
      last = dxOffice11Palette.HotSecond;
    } else {
      // An idle button's band reaches one pixel further at the top and at the bottom than that of
      // a hot or pressed one.
      band = cxGrowRect(band, 0, 1, 0, 1);
    }
    // The band is taller than the face, so it has to be clipped to ARect or it would spill over
    // the frame.
    ACanvas->SaveClipRegion();
    ACanvas->IntersectClipRect(ARect);
    dxFillGradientRect(ACanvas->Handle(), band, first, last, false);
    ACanvas->RestoreClipRegion();
    return;
  }
  cxFillRectWithColor(ACanvas, ARect, ABrushColor);
}

void TcxCustomEditViewInfo::DrawButtonContent(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton, TRect C,
                                              TColor APenColor, bool AOffset) {
  const TcxEditButtonViewInfoData& d = AButton->Data;
  const bool enabled = d.State != ebsDisabled;
  // Font, brush and clip changes below are local to this button; the restore also covers the early
  // return after the painter.
  ACanvas->SaveState();
  TFinally restore{[&] { ACanvas->RestoreState(); }};
  // The arrow and large glyphs may use rectangles bigger than C; this clip keeps them inside the
  // content area.
  ACanvas->IntersectClipRect(C);
  if (Painter) {
    // Only the ellipsis and the arrow have painter kinds of their own. Glyph and text buttons use
    // the general kind for the face and go on to the switch below, which draws their content over
    // it.
    const TcxEditBtnKind kind = d.Kind == bkEllipsis ? cxbkEllipsisBtn : d.Kind == bkDown ? cxbkComboBtn : cxbkEditorBtn;
    const TcxButtonState state = d.State == ebsDisabled ? cxbsDisabled
                                 : d.State == ebsPressed ? cxbsPressed
                                 : d.State == ebsSelected ? cxbsHot
                                                          : cxbsNormal;
    Painter->DrawEditorButton(ACanvas, C, kind, state);
    if (d.Kind == bkEllipsis || d.Kind == bkDown) return;
  }
  switch (d.Kind) {
    case bkEllipsis: {
      // Three dots with gaps of two pixels. At a content width of 13 the dots are 2 wide and the
      // row takes 10, starting one pixel in; at 11 they are 1 wide and the row takes 7, starting
      // two pixels in.
      const int dot = C.Width() > 11 ? 2 : 1;
      const int width = 3 * dot + 4;
      int x = C.Left + (C.Width() - width) / 2;
      int y = C.Top + (C.Height() - dot) / 2;
      // The pressed offset is applied only if the moved row still fits, as the clip would
      // otherwise cut the last dot.
      if (AOffset && x + width + 1 <= C.Right && y + dot + 1 <= C.Bottom) {
        ++x;
        ++y;
      }
      auto dots = [&](int X, int Y, TColor AColor) {
        for (int i = 0; i < 3; ++i) {
          const int left = X + i * (dot + 2);
          cxFillRectWithColor(ACanvas, TRect(left, Y, left + dot, Y + dot), AColor);
        }
      };
      if (enabled) {
        dots(x, y, APenColor);
      } else {
        // The light copy goes first, one pixel down and right, and the dark one over it. This
        // order gives the engraved look of a disabled button.
        dots(x + 1, y + 1, clBtnHighlight);
        dots(x, y, clBtnShadow);
      }
      break;
    }
    case bkDown: {
      // C widened to the whole button around the same centre: an odd
      // surplus pixel goes right (down) when pressed, left (up) otherwise.
      // An evenly widened rectangle moves one pixel right with offset content;
      // every arrow then moves one pixel down, once.
      auto widen = [&](int& ALow, int& AHigh, int AFullLow, int AFullHigh, bool AShiftEven) {
        // With C from 2 to 14 in a button from 0 to 17 the surplus is 5: the result is -1 to 16
        // when idle and 0 to 17 when pressed. With C from 2 to 15 the surplus is 4: 0 to 17 when
        // idle and 1 to 18 when pressed. Either way a press moves the arrow one pixel right.
        const int surplus = (AFullHigh - AFullLow) - (AHigh - ALow);
        if (surplus <= 0) return;
        const int low = AOffset ? surplus / 2 : surplus - surplus / 2;
        ALow -= low;
        AHigh += surplus - low;
        if (AShiftEven && AOffset && surplus % 2 == 0) {
          ++ALow;
          ++AHigh;
        }
      };
      TRect arrow = C;
      widen(arrow.Left, arrow.Right, AButton->Bounds.Left, AButton->Bounds.Right, true);
      // Only in-place editors widen the height too. The even case is not shifted here because the
      // next line moves each pressed arrow down.
      if (IsInplace) widen(arrow.Top, arrow.Bottom, AButton->Bounds.Top, AButton->Bounds.Bottom, false);
      if (AOffset) arrow = cxShiftRect(arrow, 0, 1);
      TcxCustomLookAndFeelPainterClass painter = TcxStandardLookAndFeelPainter::Instance();
      if (enabled) {
        painter->DrawArrow(ACanvas, arrow, adDown, APenColor);
      } else {
        painter->DrawArrow(ACanvas, cxShiftRect(arrow, 1, 1), adDown, clBtnHighlight);
        painter->DrawArrow(ACanvas, arrow, adDown, clBtnShadow);
      }
      break;
    }
    case bkGlyph:
      if (cxBitmapHasImage(AButton->Glyph)) {
        TBitmap* glyph = AButton->Glyph;
        // The size is capped for centring only: a glyph larger than C starts at the corner of C
        // and is trimmed by the clip, not scaled.
        const int w = std::min(glyph->Width(), C.Width());
        const int h = std::min(glyph->Height(), C.Height());
        int x = C.Left + (C.Width() - w) / 2;
        int y = C.Top + (C.Height() - h) / 2;
        if (AOffset && x + w + 1 <= C.Right && y + h + 1 <= C.Bottom) {
          ++x;
          ++y;
        }
        // Drawn as it is, without a transparent colour, also disabled.
        if (enabled) {
          ACanvas->Draw(x, y, glyph);
        } else {
          // A one-image list is built just to get its disabled drawing mode. Its size must match
          // the glyph before the glyph is added.
          TObjectPtr<TImageList> images(Make<TImageList>(nullptr));
          images->SetWidth(glyph->Width());
          images->SetHeight(glyph->Height());
          images->Add(glyph, nullptr);
          images->Draw(ACanvas->Canvas(), x, y, 0, false);
        }
      }
      break;
    case bkText: {
      // Without a Font of the view info, the font already selected in the canvas is used.
      if (Font) ACanvas->SetFont(Font);
      // The caption keeps one pixel free on the left and two on the right. Above and below it
      // gives up a pixel only when the button is not in place, where the height is often scarce.
      TRect r(C.Left + 1, C.Top + (d.IsInplace ? 0 : 1), C.Right - 2, C.Bottom - (d.IsInplace ? 0 : 1));
      const int horz = d.ContentAlignment == taLeftJustify    ? cxtfLeft
                       : d.ContentAlignment == taRightJustify ? cxtfRight
                                                              : cxtfCenterH;
      const int flags = horz | cxtfCenterV | cxtfSingleLine | cxtfShowPrefix | cxtfEndEllipsis;
      // A clear brush keeps the text output from filling the background behind the letters, so the
      // painted face stays visible.
      ACanvas->Brush()->SetStyle(bsClear);
      if (enabled) {
        // The button's own text colour comes first, a hot or pressed btsHotFlat button replaces it
        // with the pen from its border routine, and clDefault finally falls back to the editor's
        // text colour.
        TColor color = d.TextColor;
        if (d.Style == btsHotFlat && (d.State == ebsPressed || d.State == ebsSelected)) color = APenColor;
        if (color == clDefault) color = TextColor;
        if (AOffset) r = cxShiftRect(r, 1, 1);
        ACanvas->Font()->SetColor(color);
        ACanvas->DrawTexT(d.Caption, r, flags, true);
      } else {
        // AOffset plays no part here: PaintEditButton sets it only for the pressed state, which
        // excludes the disabled one. The light copy is again drawn before the dark one.
        ACanvas->Font()->SetColor(clBtnHighlight);
        TRect shadow = cxShiftRect(r, 1, 1);
        ACanvas->DrawTexT(d.Caption, shadow, flags, true);
        ACanvas->Font()->SetColor(clBtnShadow);
        ACanvas->DrawTexT(d.Caption, r, flags, true);
      }
      break;
    }
  }
}

// ---------------------------------------------------------------------------
// Hints
// ---------------------------------------------------------------------------

bool TcxCustomEditViewInfo::IsHotTrack(const TPoint& P) const {
  // P is given in the coordinates in which Left and Top are measured, while button bounds are
  // local. With Left = 10 and a button from 80 to 97, the columns 90 to 106 hit; the right and
  // bottom edges do not count.
  const TPoint p(P.X - Left, P.Y - Top);
  return std::any_of(ButtonsInfo.begin(), ButtonsInfo.end(), [&](const TcxEditButtonViewInfo* b) {
    return p.X >= b->Bounds.Left && p.X < b->Bounds.Right && p.Y >= b->Bounds.Top && p.Y < b->Bounds.Bottom;
  });
}

String TcxCustomEditViewInfo::GetButtonHintText(int AIndex) const {
  // An index out of range, such as the negative one a missed hit test gives, yields an empty
  // string instead of reading past the list.
  if (AIndex < 0 || AIndex >= ButtonCount()) return String();
  return GetShortHint(ButtonsInfo[AIndex]->Data.Hint);
}

bool TcxCustomEditViewInfo::NeedShowHint(TcxCanvas* ACanvas, const TPoint& P, TRect& ATextRect, bool& AIsMultiLine,
                                         String& AText) {
  // For callers that do not need the button's visible bounds; they are computed and dropped.
  TRect visible;
  return NeedShowHint(ACanvas, P, ATextRect, AIsMultiLine, AText, visible);
}

bool TcxCustomEditViewInfo::NeedShowHint(TcxCanvas*, const TPoint& P, TRect& ATextRect, bool& AIsMultiLine,
                                         String& AText, TRect& AVisibleBounds) {
  // All outputs are reset first, so a false result does not leave values of an earlier call
  // behind. AIsMultiLine stays false for button hints.
  AIsMultiLine = false;
  AText.clear();
  ATextRect = TRect();
  AVisibleBounds = TRect();
  const int index = HitTestButton(P);
  if (index < 0) return false;
  AText = GetButtonHintText(index);
  if (AText.empty()) return false;
  AVisibleBounds = ButtonsInfo[index]->VisibleBounds;
  // Only the width matters: it is the limit within which the hint window may lay out its text.
  TRect r(0, 0, GetSystemMetrics(SM_CXSCREEN), 0);
  TObjectPtr<THintWindow> hint(Make<THintWindow>(nullptr));
  r = hint->CalcHintRect(r.Right, AText, nullptr);
  const int cursorHeight = GetSystemMetrics(SM_CYCURSOR);
  // The hint is placed below the pointer. For P = (50, 20) and a cursor 32 pixels high, the
  // measured rectangle moves by 50 to the right and 52 down.
  ATextRect = cxShiftRect(r, P.X, P.Y + cursorHeight);
  return true;
}

// ---------------------------------------------------------------------------
// Shared drawing routines
// ---------------------------------------------------------------------------

int cxEditButtonsContentVerticalOffset(TcxEditButtonStyle AButtonsStyle, bool ANativeStyle) {
  // Returns the height that the border takes from the content at top and bottom together. The
  // theme is measured on a sample of 100 by 100: a content from 3 to 97 gives 3 + 3 = 6. Without a
  // theme, or if the query fails, the table below applies.
  if (ANativeStyle) {
    if (HTHEME theme = dxAcquireThemeHandle(totButton)) {
      TRect content;
      const TRect r(0, 0, 100, 100);
      if (SUCCEEDED(dxUxGetThemeBackgroundContentRect(theme, nullptr, 1, 1, r, content)))
        return content.Top + (r.Bottom - content.Bottom);
    }
  }
  switch (AButtonsStyle) {
    case btsDefault: return 0;
    case bts3D: return 4;
    default: return 2;
  }
}

void cxDrawEditBackgroundAndButtons(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, bool AFillInterior,
                                    TcxEditBackgroundPaintingStyle ANativeFlag) {
  // The saved state covers the background only. It has to be restored before DrawButtons at the
  // end, because the button areas are excluded from the clip in between.
  ACanvas->SaveState();
  {
    TFinally restore{[&] { ACanvas->RestoreState(); }};
    // Opaque buttons are cut out so that the background is not painted under them, which would
    // flicker. The flag of the first button decides for the whole row; if it is partially
    // transparent, the background is painted beneath all of them.
    if (AViewInfo->ButtonCount() > 0 && !AViewInfo->ButtonsInfo[0]->Data.BackgroundPartiallyTransparent)
      for (const TcxEditButtonViewInfo* button : AViewInfo->ButtonsInfo)
        if (!button->VisibleBounds.IsEmpty()) ACanvas->ExcludeClipRect(button->VisibleBounds);
    HBRUSH brush = cxGetCachedBrush(AViewInfo->BackgroundColor());
    // Returns false for standalone editors and for handlers that decline, and painting then goes
    // on with the native or the plain style.
    if (AViewInfo->DrawBackground(ACanvas)) {
      // the handler drew it
    } else if (AViewInfo->NativeStyle) {
      AViewInfo->DrawNativeStyleEditBackground(ACanvas, AFillInterior, brush, ANativeFlag);
    } else {
      const TcxEditBorderStyle style = AViewInfo->BorderStyle;
      const int w = cxEditBorderWidth(style, AViewInfo->Painter);
      const TcxBorders edges = AViewInfo->Edges;
      TRect r = AViewInfo->BorderRect;
      // r becomes the outer rectangle in two steps. With w = 2, BorderRect from 2 to 98 and no
      // right edge, the shadow is drawn for 0 to 98 and the frame afterwards uses 0 to 100.
      r.Left -= w;
      r.Top -= w;
      if (edges.Contains(bRight)) r.Right += w;
      if (edges.Contains(bBottom)) r.Bottom += w;
      if (AViewInfo->Shadow) cxPaintDropShadow(ACanvas, r);
      if (!edges.Contains(bRight)) r.Right += w;
      if (!edges.Contains(bBottom)) r.Bottom += w;
      if (w > 0) {
        if (AViewInfo->Painter || style == ebsSingle || style == ebsThick) {
          ACanvas->FrameRect(r, AViewInfo->BorderColor, w);
        } else if (style == ebsFlat) {
          ACanvas->DrawEdge(r, true, true, edges);
          // The second ring lies one pixel further in than the edge drawn before it.
          ACanvas->FrameRect(cxGrowRect(r, -1, -1, -1, -1), clBtnFace);
        } else if (style == ebs3D) {
          ACanvas->DrawEdge(r, true, true, edges);
          ACanvas->DrawComplexFrame(cxGrowRect(r, -1, -1, -1, -1), cl3DDkShadow, cl3DLight, edges);
        }
      }
      if (AViewInfo->IsInplace) {
        if (!AViewInfo->Transparent) {
          // In place, the fill covers all of Bounds. Without a fill, only the margin between
          // Bounds and BorderRect is painted, and only if the content is offset, so that the
          // margin does not show stale pixels.
          if (AFillInterior)
            cxFillRectWithBrush(ACanvas->Handle(), AViewInfo->Bounds, brush);
          else if (AViewInfo->HasContentOffsets)
            cxFillRectExcept(ACanvas, AViewInfo->Bounds, AViewInfo->BorderRect, brush);
        }
      } else if (AFillInterior && !AViewInfo->Transparent) {
        cxFillRectWithBrush(ACanvas->Handle(), AViewInfo->BorderRect, brush);
      }
    }
  }
  // Buttons come last, over the finished background and with the clip restored. DrawButtons itself
  // returns at once if it is already running.
  AViewInfo->DrawButtons(ACanvas);
}

// Accepts null. Callers use it before they size bitmaps or image lists from a glyph.
bool cxBitmapHasImage(TBitmap* ABitmap) {
  return ABitmap && !ABitmap->Empty() && ABitmap->Width() > 0 && ABitmap->Height() > 0;
}

void cxDrawGlyphFromBitmap(TCanvas* ACanvas, int X, int Y, TBitmap* ABackgroundBitmap, TColor ABackgroundColor,
                           bool AEnabled, TBitmap* AGlyph) {
  if (!cxBitmapHasImage(AGlyph)) return;
  const TRect source(0, 0, AGlyph->Width(), AGlyph->Height());
  // The quick way needs an enabled glyph, no background bitmap and a real colour. Disabled glyphs
  // go through the image list below, which can draw them greyed.
  if (AEnabled && !ABackgroundBitmap && ABackgroundColor != clNone) {
    // The glyph's transparent colour is replaced by the background colour.
    TBrush* brush = ACanvas->Brush();
    const TBrushStyle style = brush->Style();
    const TColor color = brush->Color();
    brush->SetColor(ABackgroundColor);
    ACanvas->BrushCopy(TRect(X, Y, X + AGlyph->Width(), Y + AGlyph->Height()), AGlyph, source,
                       AGlyph->TransparentColor());
    // The caller's brush is put back, with the style last so that setting the colour cannot leave
    // a different style behind.
    brush->SetColor(color);
    brush->SetStyle(style);
    return;
  }
  // Otherwise the glyph goes on masked, so that what lies under its
  // transparent colour stays.
  TObjectPtr<TImageList> images(Make<TImageList>(nullptr));
  images->SetWidth(AGlyph->Width());
  images->SetHeight(AGlyph->Height());
  images->AddMasked(AGlyph, AGlyph->TransparentColor());
  // The glyph is drawn into the passed bitmap itself, so the caller's background bitmap is changed
  // by this call.
  if (ABackgroundBitmap) {
    images->Draw(ABackgroundBitmap->Canvas(), 0, 0, 0, AEnabled);
    ACanvas->Draw(X, Y, ABackgroundBitmap);
  } else if (ABackgroundColor != clNone) {
    // Reached for a disabled glyph on a plain colour: colour and glyph are joined off screen and
    // appear in a single step.
    TObjectPtr<TBitmap> bitmap(Make<TBitmap>());
    bitmap->SetSize(AGlyph->Width(), AGlyph->Height());
    cxFillRectWithBrush(bitmap->Canvas()->Handle(), source, cxGetCachedBrush(ABackgroundColor));
    images->Draw(bitmap->Canvas(), 0, 0, 0, AEnabled);
    ACanvas->Draw(X, Y, bitmap.get());
  } else {
    // With clNone and no bitmap nothing is filled, and what is on the canvas stays visible around
    // the glyph.
    images->Draw(ACanvas, X, Y, 0, AEnabled);
  }
}

void cxDrawGlyphToCanvas(TcxCanvas* ACanvas, int X, int Y, TColor ABackgroundColor, bool AEnabled,
                         TBitmap* AGlyph) {
  // No background bitmap is passed, so ABackgroundColor alone decides: clNone keeps the canvas
  // showing through, any other colour fills the glyph's rectangle.
  cxDrawGlyphFromBitmap(ACanvas->Canvas(), X, Y, nullptr, ABackgroundColor, AEnabled, AGlyph);
}

void cxDrawImageListItemOpaque(TcxCanvas* ACanvas, TCustomImageList* AImages, int AImageIndex,
                               TColor ABackgroundColor, const TRect& ARect, bool AEnabled) {
  // A missing list or an index outside it draws nothing, not even the background.
  if (!AImages || AImageIndex < 0 || AImageIndex >= AImages->Count()) return;
  TObjectPtr<TBitmap> bitmap(Make<TBitmap>());
  // The bitmap has the size of one image. ARect gives only the position of its top left corner;
  // its width and height neither stretch nor clip the result.
  bitmap->SetSize(AImages->Width(), AImages->Height());
  cxFillRectWithBrush(bitmap->Canvas()->Handle(), TRect(0, 0, AImages->Width(), AImages->Height()),
                      cxGetCachedBrush(ABackgroundColor));
  AImages->Draw(bitmap->Canvas(), 0, 0, AImageIndex, AEnabled);
  ACanvas->Draw(ARect.Left, ARect.Top, bitmap.get());
}
