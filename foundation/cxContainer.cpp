/*
 * Wraps an inner window control in an outer one that supplies its border, shadow, colours, font,
 * focus handling and scroll bars. Mouse, size and property changes lead to RefreshContainer, which
 * has UpdateStateAt recompute FViewInfo from the style of the current state, lay out the inner
 * control, pass it colour and font and set the window region; Paint then draws from FViewInfo.
 * FRefreshLockCount stops that pass from entering itself, and FInternalSetting separates colours
 * and fonts coming from the style from those set from outside. Application handlers may free the
 * container on the way, hence the TObjectWatch checks between steps.
 */
#include "foundation/cxContainer.h"

#include "foundation/cxContainerInternal.h"

#include "foundation/cxDWMApi.h"
#include "foundation/dxOffice11.h"
#include "foundation/dxUxTheme.h"
#include "platform/core/Lists.h"
#include "platform/gui/Forms.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/ImgList.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using cxcontainer::TCounterScope;
using cxcontainer::TFlagOnExit;
using cxcontainer::TFlagScope;

constexpr int kTmtFillColor = 3802;
// Captions this long are set after the window exists: the window creation
// call takes at most 65,535 characters.
constexpr size_t kMaxCreationCaption = 65535;

// UpdateStateAt intersects the current shift state with this set: while one of these keys or
// buttons is held, the refresh computes no hot state.
const TShiftState kNoHotTrackShift{ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble};

// AExtents holds four border widths, not a rectangle. A 100 by 20 rectangle with extents 1, 1, 4,
// 4 becomes 1, 1, 96, 16.
TRect ShrinkRect(const TRect& R, const TRect& AExtents) {
  return TRect(R.Left + AExtents.Left, R.Top + AExtents.Top, R.Right - AExtents.Right, R.Bottom - AExtents.Bottom);
}

}  // namespace

// ---------------------------------------------------------------------------
// Routines that need the container
// ---------------------------------------------------------------------------

TcxContainer* cxContainerFromControl(TWinControl* AControl) {
  // Looks at the control itself and does not climb its parents: a container is returned as it is,
  // an inner control names its container, and anything else gives null.
  if (!AControl) return nullptr;
  if (auto* container = dynamic_cast<TcxContainer*>(AControl)) return container;
  if (auto* inner = dynamic_cast<IcxContainerInnerControl*>(AControl)) return inner->GetControlContainer();
  return nullptr;
}

// R is in the window coordinates of the inner control, border included, because the drawing goes
// through GetWindowDC. cxGetContainerSizeGripRect delivers the rectangle in that form.
void cxFillSizeGripCorner(TcxContainer* AContainer, const TRect& R) {
  if (R.IsEmpty() || !AContainer->InnerControl() || !AContainer->InnerControl()->HandleAllocated()) return;
  HWND wnd = AContainer->InnerControl()->WindowHandle();
  TcxCustomLookAndFeelPainterClass painter = AContainer->Style()->LookAndFeel()->Painter();
  LOGBRUSH lb{BS_SOLID, ColorToGDI(painter->DefaultSizeGripAreaColor()), 0};
  HBRUSH brush = GdiCreateBrush(lb);
  HDC dc = GetWindowDC(wnd);
  if (dc && brush) FillRect(dc, reinterpret_cast<const RECT*>(&R), brush);
  if (dc) ReleaseDC(wnd, dc);
  if (brush) GdiDeleteObject(brush);
}

// The corner lies where the left of the vertical bar meets the top of the horizontal one. With the
// container's client origin at screen 100, 100, the bars at left 180 and top 90 and the inner
// window at screen 102, 102, it is 280, 190 on the screen and 178, 88 in the inner window. The
// result stays empty unless both bars are visible.
void cxGetContainerSizeGripRect(TcxContainer* AContainer, TRect& ARect) {
  ARect = TRect();
  TcxControlScrollBar* h = AContainer->HScrollBar();
  TcxControlScrollBar* v = AContainer->VScrollBar();
  if (!h || !v || !h->Visible() || !v->Visible() || !AContainer->InnerControl()) return;
  TPoint corner = AContainer->ClientToScreen(TPoint(v->Left(), h->Top()));
  TRect inner;
  cxGetControlWindowRect(AContainer->InnerControl(), inner);
  corner = TPoint(corner.X - inner.Left, corner.Y - inner.Top);
  ARect = TRect(corner.X, corner.Y, corner.X + v->Width(), corner.Y + h->Height());
}

void cxGetInnerControlSizeGripRect(IcxContainerInnerControl* AInnerControl, TRect& ARect) {
  ARect = TRect();
  if (AInnerControl && AInnerControl->GetControlContainer())
    cxGetContainerSizeGripRect(AInnerControl->GetControlContainer(), ARect);
}

// ---------------------------------------------------------------------------
// TcxContainer
// ---------------------------------------------------------------------------

BEGIN_CLASS(TcxContainer, TcxControl, (ConstructWith<TcxContainer, TComponent>))
  DefaultValue(b.Prop(L"OnGlass", &TcxContainer::OnGlass, &TcxContainer::SetOnGlass), false);
  // A container takes the focus by tab unless told otherwise: descendants
  // that publish TabStop store only a False.
  DefaultValue(b.DeclareProp(L"TabStop", &TWinControl::TabStop, &TcxControl::SetTabStop), true);
  // The container passes the drag settings on to its inner control.
  DefaultValue(b.DeclareProp(L"DragKind", &TControl::DragKind, &TcxContainer::SetDragKind), dkDrag);
  DefaultValue(b.DeclareProp(L"DragMode", &TControl::DragMode, &TcxContainer::SetDragMode), dmManual);
  b.Message<&TcxContainer::WMPaint>(WM_PAINT);
  b.Message<&TcxContainer::WMNCPaint>(WM_NCPAINT);
  b.Message<&TcxContainer::WMNCCalcSize>(WM_NCCALCSIZE);
  b.Message<&TcxContainer::WMSetCursor>(WM_SETCURSOR);
  b.Message<&TcxContainer::WMSetFocus>(WM_SETFOCUS);
  b.Message<&TcxContainer::WMKillFocus>(WM_KILLFOCUS);
  b.Message<&TcxContainer::WMWindowPosChanged>(WM_WINDOWPOSCHANGED);
  b.Message<&TcxContainer::WMWindowPosChanging>(WM_WINDOWPOSCHANGING);
  b.Message<&TcxContainer::CMColorChanged>(CM_COLORCHANGED);
  b.Message<&TcxContainer::CMFontChanged>(CM_FONTCHANGED);
  b.Message<&TcxContainer::CMParentColorChanged>(CM_PARENTCOLORCHANGED);
  b.Message<&TcxContainer::CMParentFontChanged>(CM_PARENTFONTCHANGED);
  b.Message<&TcxContainer::CMCursorChanged>(CM_CURSORCHANGED);
  b.Message<&TcxContainer::CMEnabledChanged>(CM_ENABLEDCHANGED);
  b.Message<&TcxContainer::CMCtl3DChanged>(CM_CTL3DCHANGED);
  b.Message<&TcxContainer::CMSysColorChange>(CM_SYSCOLORCHANGE);
  // Windows sends the static message instead of the edit one for a read-only or disabled edit, so
  // both need the same handler.
  b.Message<&TcxContainer::CNCtlColor>(CN_CTLCOLOREDIT);
  b.Message<&TcxContainer::CNCtlColor>(CN_CTLCOLORSTATIC);
  b.Message<&TcxContainer::DXMContainerRefresh>(DXM_CONTAINERREFRESH);
  b.Message<&TcxContainer::DXMUpdateScrollBars>(DXM_UPDATESCROLLBARS);
  b.Message<&TcxContainer::DXMBufferedPaintOnGlass>(DXM_BUFFEREDPAINTONGLASS);
END_CLASS

TcxContainer::TcxContainer(TComponent* AOwner) : TcxControl(AOwner) {
  // Holds off refreshing and child alignment until AfterConstruction has made the styles and the
  // view info they read.
  FIsCreating = true;
  FSizeGripData.Visible = false;
}

// The style classes are virtual: they are asked once the object is whole.
void TcxContainer::AfterConstruction() {
  TcxControl::AfterConstruction();
  FStyles = ContainerStylesClass().Create(this, ContainerStyleClass());
  FStyles->SetOnChanged(TNotifyEvent::Bind<&TcxContainer::TakeColorAndFontFromStyle>(this));
  // Primes the cache of CurrentStateStyle, which picks a style again only when the state in the
  // view info differs from the one stored here.
  FActiveStyleData.ContainerState = TcxContainerState{csNormal};
  FActiveStyleData.ActiveStyle = Style();
  FViewInfo = ContainerViewInfoClass().Create();
  LookAndFeel()->SetMasterLookAndFeel(Style()->LookAndFeel());
  controlStyle_ += csCaptureMouse;
  controlStyle_ += csSetCaption;
  SetTabStop(true);
  // The parent's colour is followed only by a container that prefers it, is not in place and has
  // no colour assigned in its style.
  const bool parentColor = PrefersParentColor() && !IsInplace() && !Style()->IsValueAssigned(csvColor);
  SetParentColor(parentColor);
  if (!ParentColor()) {
    // Without the flag CMColorChanged would write this default into the style as if it had been
    // set from outside.
    TFlagScope internal(FInternalSetting, true, this);
    SetColor(clWindow);
  }
  ClearSavedChildControlRegions();
  FIsCreating = false;
}

TcxContainer::~TcxContainer() {
  // The tracking service was given this container as its target and must forget it before the
  // members go.
  cxStopMouseTracking(this);
  FreeAndNil(FViewInfo);
  // Detached before the styles are freed, so that no change notice reaches a container whose view
  // info is already gone.
  if (FStyles) FStyles->SetOnChanged(nullptr);
  FreeAndNil(FStyles);
}

bool TcxContainer::IsDestroying() const { return ComponentState().Contains(csDestroying); }

// Until AfterConstruction has made the styles, the container's own look and feel stands in.
TcxLookAndFeel* TcxContainer::EffectiveLookAndFeel() { return FStyles ? Style()->LookAndFeel() : LookAndFeel(); }

TcxContainerStyleClass TcxContainer::ContainerStyleClass() { return TcxContainerStyleClass::Of<TcxContainerStyle>(); }

TcxContainerStylesClass TcxContainer::ContainerStylesClass() {
  return TcxContainerStylesClass::Of<TcxContainerStyles>();
}

TcxContainerViewInfoClass TcxContainer::ContainerViewInfoClass() {
  return TcxContainerViewInfoClass::Of<TcxContainerViewInfo>();
}

// ---- state and styles

TcxContainerStyle* TcxContainer::PickStyleForState(TcxContainerState AState) {
  // The first match wins: a focused container under the mouse takes the focused style, not the hot
  // one. Whether the hot style applies at all is decided by the base style.
  if (AState.Contains(csDisabled)) return StyleDisabled();
  if (AState.Contains(csActive)) return StyleFocused();
  if (Style()->HotTrack() && AState.Contains(csHotTrack)) return StyleHot();
  return Style();
}

TcxContainerStyle* TcxContainer::CurrentStateStyle() {
  if (FViewInfo->ContainerState != FActiveStyleData.ContainerState) {
    FActiveStyleData.ContainerState = FViewInfo->ContainerState;
    FActiveStyleData.ActiveStyle = PickStyleForState(FViewInfo->ContainerState);
  }
  return FActiveStyleData.ActiveStyle;
}

// Disabled and design time exclude all else. Otherwise focus chooses between active and normal,
// and hot tracking is added on top, so a focused container under the mouse has both csActive and
// csHotTrack.
TcxContainerState TcxContainer::CalculateContainerState(const TPoint& AMousePos, bool AHotTrack) {
  if (!Enabled()) return TcxContainerState{csDisabled};
  if (IsDesigning()) return TcxContainerState{csNormal};
  TcxContainerState state{Focused() ? csActive : csNormal};
  if (AHotTrack && GetVisibleBounds().Contains(AMousePos)) state.Include(csHotTrack);
  return state;
}

TcxContainerHotState TcxContainer::ComputeHotState() {
  if (!CurrentStateStyle()->HotTrack()) return chsNoHotTrack;
  const TcxContainerState state = FViewInfo->ContainerState;
  return state.Contains(csActive) || state.Contains(csHotTrack) ? chsSelected : chsNormal;
}

TcxContainerBorderStyle TcxContainer::ComputeBorderStyle() {
  // Themed drawing takes the border of the base style, so there the border does not change with
  // the state.
  if (FViewInfo->NativeStyle) return Style()->BorderStyle();
  const TcxContainerBorderStyle style = CurrentStateStyle()->BorderStyle();
  // Their look comes from the border colour only.
  return style == cbsUltraFlat || style == cbsOffice11 ? cbsSingle : style;
}

void TcxContainer::RecalcViewInfo(const TPoint& AMousePos, bool AHotTrack) {
  TcxContainerViewInfo* vi = FViewInfo;
  // The order matters: the state, border and colour computations below read NativeStyle and
  // Painter from the view info rather than working them out again.
  vi->NativeStyle = IsNativeStyleActive();
  vi->Painter = Style()->LookAndFeel()->SkinPainter();
  // Kept to notice a border that got thinner. With a transparent border, GetVisibleBounds changes
  // by the width less 2: going from 2 to 1 pulls the bounds in by one pixel, and a mouse counted
  // as inside by the first pass may now be outside.
  const int previousWidth = cxGetContainerBorderWidth(vi->BorderStyle);
  auto compute = [&] {
    vi->ContainerState = CalculateContainerState(AMousePos, AHotTrack);
    vi->HotState = ComputeHotState();
    vi->BorderStyle = ComputeBorderStyle();
  };
  compute();
  // The visible bounds that decide hot tracking depend on the border style.
  if (!vi->NativeStyle && cxGetContainerBorderWidth(vi->BorderStyle) < previousWidth) compute();
  // Follows the computation of the state, because NativeThemeState reads the hot flag from it.
  if (vi->NativeStyle) {
    vi->ThemedObjectType = NativeThemedObjectType();
    vi->NativePart = NativeThemePart();
    vi->NativeState = NativeThemeState();
  }
  vi->Bounds = TRect(0, 0, Width(), Height());
  TRect extents;
  CalcBorderExtents(extents);
  vi->BorderRect = ShrinkRect(vi->Bounds, extents);
  vi->ClientRect = vi->BorderRect;
  vi->BorderWidth = cxGetPainterBorderWidth(vi->BorderStyle, vi->Painter);
  vi->Edges = CurrentStateStyle()->Edges();
  vi->Shadow = IsShadowDrawn();
  vi->BorderColor = ResolveBorderColor();
  // Comes after the theme fields are filled in: for a disabled themed control the colour is looked
  // up by object type, part and state.
  vi->SetBackgroundColor(ResolveBackgroundColor());
}

bool TcxContainer::IsShadowDrawn() { return CurrentStateStyle()->Shadow() && !IsNativeStyleActive(); }

// Asks the base style, not that of the current state. CurrentStateStyle therefore need not be
// settled when RecalcViewInfo begins with this question.
bool TcxContainer::IsNativeStyleActive() {
  return cxShouldPaintThemed(Style()->LookAndFeel()->NativeStyle(), NativeThemedObjectType());
}

// A themed border may leave parts of the frame uncovered. In the other cases BuildWindowRegion
// adds the whole frame rectangle to the region.
bool TcxContainer::IsRegionRectangular() { return !(FViewInfo->NativeStyle && FViewInfo->BorderStyle != cbsNone); }

int TcxContainer::NativeThemePart() { return dxIsWindowsVistaOrLater ? 3 : 1; }

// The order of the tests is the precedence: a disabled read-only control yields 4, and a focused
// one under the mouse yields 5 rather than 2.
int TcxContainer::NativeThemeState() {
  if (!Enabled()) return 4;
  if (IsReadOnlyState()) return 6;
  if (Focused()) return 5;
  return FViewInfo->ContainerState.Contains(csHotTrack) ? 2 : 1;
}

// A transparent border reserves 2 pixels on each side even where the style has no border.
// Otherwise a missing border takes none, a themed one 2, and a plain one its width on the drawn
// edges. The shadow adds 3 at the right and bottom: width 1 on all edges with a shadow gives 1, 1,
// 4, 4. The result tells whether a shadow was counted.
bool TcxContainer::CalcBorderExtents(TRect& AExtents) {
  TcxContainerStyle* style = CurrentStateStyle();
  const bool native = IsNativeStyleActive();
  if (style->TransparentBorder()) {
    AExtents = TRect(2, 2, 2, 2);
  } else if (!style->HasBorder() || (native && Style()->BorderStyle() == cbsNone)) {
    AExtents = TRect();
  } else if (native) {
    AExtents = TRect(2, 2, 2, 2);
  } else {
    const int w = cxGetContainerBorderWidth(FViewInfo->BorderStyle);
    const TcxBorders edges = style->Edges();
    AExtents = TRect(edges.Contains(bLeft) ? w : 0, edges.Contains(bTop) ? w : 0, edges.Contains(bRight) ? w : 0,
                     edges.Contains(bBottom) ? w : 0);
  }
  const bool shadow = IsShadowDrawn();
  if (shadow) {
    AExtents.Right += 3;
    AExtents.Bottom += 3;
  }
  return shadow;
}

// Finds the outer edge of the drawn border by growing the inner rectangle again by the painter's
// width. For bounds of 100 by 20, extents 1, 1, 4, 4 and a width of 1, the inner rectangle 1, 1,
// 96, 16 grows to 0, 0, 97, 17, which leaves 3 pixels for the shadow.
void TcxContainer::CalcBorderFrameRect(TRect& ARect) {
  TRect extents;
  CalcBorderExtents(extents);
  ARect = ShrinkRect(FViewInfo->Bounds, extents);
  const int w = cxGetPainterBorderWidth(FViewInfo->BorderStyle, FViewInfo->Painter);
  ARect = TRect(ARect.Left - w, ARect.Top - w, ARect.Right + w, ARect.Bottom + w);
  cxShrinkRectOnUndrawnEdges(ARect, w, CurrentStateStyle()->Edges());
}

// The area in which the mouse makes the container hot. The shadow is left out, and so is the room
// a transparent border reserves without drawing it: for a plain border of width 1 the bounds
// shrink by one pixel. Shadow and border width come from the view info, thus partly from the
// previous pass.
TRect TcxContainer::GetVisibleBounds() {
  TRect r(0, 0, Width(), Height());
  if (IsInplace()) return r;
  if (FViewInfo->Shadow) {
    r.Right -= 3;
    r.Bottom -= 3;
  }
  const bool transparent = Style()->TransparentBorder();
  auto inflate = [&](int d) { r = TRect(r.Left - d, r.Top - d, r.Right + d, r.Bottom + d); };
  if (!Style()->HasBorder()) {
    if (transparent) inflate(-2);
  } else if (FViewInfo->NativeStyle) {
    if (transparent && Style()->BorderStyle() == cbsNone) inflate(-2);
  } else if (transparent) {
    const int w = cxGetContainerBorderWidth(FViewInfo->BorderStyle);
    inflate(w - 2);
    cxShrinkRectOnUndrawnEdges(r, w, FViewInfo->Edges);
  }
  // A container lower than its shadow and border would give a negative height; it is reduced to an
  // empty strip at the top.
  if (r.Bottom < r.Top) r = TRect(r.Left, 0, r.Right, 0);
  return r;
}

TcxEditStateColorKind TcxContainer::GetPainterState() {
  if (!Enabled()) return esckDisabled;
  return Focused() ? esckNormal : esckInactive;
}

// clDefault in a result means that the painter has no say. A colour assigned in the base style or
// in that of the current state beats the painter's, and a background taken from the parent does so
// too.
void TcxContainer::GetPainterColors(TColor& ABackground, TColor& AText) {
  ABackground = clDefault;
  AText = clDefault;
  TcxCustomLookAndFeelPainterClass painter = FViewInfo->Painter;
  if (!painter) return;
  TcxContainerStyle* style = CurrentStateStyle();
  if (!Style()->AssignedValues().Contains(csvTextColor) && !style->AssignedValues().Contains(csvTextColor))
    AText = painter->DefaultEditorTextColorEx(GetPainterState());
  if (!ParentColor() && !Style()->AssignedValues().Contains(csvColor) && !style->AssignedValues().Contains(csvColor))
    ABackground = painter->DefaultEditorBackgroundColorEx(GetPainterState());
}

// The painter's colour comes first, then the style's. The theme's fill colour replaces the latter
// only for a disabled themed container whose current style has no colour assigned.
TColor TcxContainer::ResolveBackgroundColor() {
  TColor background, text;
  GetPainterColors(background, text);
  if (background != clDefault) return background;
  TcxContainerStyle* style = CurrentStateStyle();
  TColor result = style->Color();
  if (FViewInfo->NativeStyle && !Enabled() && !style->IsValueAssigned(csvColor)) {
    // Without a theme handle or a colour in the theme, the style's colour stays in force.
    if (HTHEME theme = dxAcquireThemeHandle(FViewInfo->ThemedObjectType)) {
      COLORREF color = 0;
      if (SUCCEEDED(dxUxGetThemeColor(theme, FViewInfo->NativePart, FViewInfo->NativeState, kTmtFillColor, color)))
        result = static_cast<TColor>(color);
    }
  }
  return result;
}

// A painter decides the colour alone. Without one, ordinary borders use the style's colour
// whatever the state, while the ultra flat and Office 11 ones switch between a shadow and a
// highlight colour. An enabled container at design time counts as highlighted.
TColor TcxContainer::ResolveBorderColor() {
  TcxContainerStyle* style = CurrentStateStyle();
  const TcxContainerState state = FViewInfo->ContainerState;
  const bool highlighted = state.Contains(csActive) || (state.Contains(csHotTrack) && style->HotTrack()) ||
                           (IsDesigning() && Enabled());
  if (FViewInfo->Painter) return FViewInfo->Painter->GetContainerBorderColor(highlighted);
  const TcxContainerBorderStyle border = style->BorderStyle();
  if (border != cbsUltraFlat && border != cbsOffice11) return style->BorderColor();
  if (!highlighted) return clBtnShadow;
  return border == cbsOffice11 ? dxOffice11Palette.SelectedFrame : clHighlight;
}

TFont* TcxContainer::StyledFont() {
  TFont* font = CurrentStateStyle()->GetVisibleFont();
  TColor background, text;
  GetPainterColors(background, text);
  // The painter's colour is written into the font object the style handed out, not into a copy
  // made here.
  if (text != clDefault) font->SetColor(text);
  return font;
}

// ---- refreshing

bool TcxContainer::CanRefreshNow() {
  // A refresh needs a window to work on and must not run inside another one, nor while the
  // container is being made or taken apart.
  return FRefreshLockCount == 0 && !FIsCreating && !IsDestroying() &&
         !ControlState().Contains(csDestroyingHandle) && HandleAllocated();
}

bool TcxContainer::RefreshContainer(const TPoint& AMousePos, TcxMouseButton AButton, TShiftState AShift,
                                    bool AIsMouseEvent) {
  // Set on entry and cleared only when the update really starts. A nested call refused by the lock
  // sets it again, so the outer call ends with FIsViewInfoCalculated false and the next Paint
  // computes the layout afresh.
  FHasChanges = true;
  bool result = false;
  // The state update runs the handlers of a pressed or released button (an
  // editor's spin button changes its value), which may free the container.
  TObjectWatch guard(this);
  if (CanRefreshNow()) {
    ++FRefreshLockCount;
    const bool mouseRefresh = FMouseRefresh;
    FMouseRefresh = AIsMouseEvent;
    // Runs on an exception as well, but the counters belong to the container and may be written
    // back only while it exists.
    TFinally restore{[&] {
      if (!guard.Alive()) return;
      --FRefreshLockCount;
      FMouseRefresh = mouseRefresh;
    }};
    FHasChanges = false;
    result = UpdateStateAt(AMousePos, AButton, AShift);
  }
  if (!guard.Alive()) return result;
  // Queued events are handled after the refresh lock is lifted, so their handlers can refresh the
  // container. The separate counter keeps such a nested mouse refresh from handling the queue
  // again.
  if (AIsMouseEvent && CanRefreshNow() && FProcessEventsLockCount == 0) {
    ++FProcessEventsLockCount;
    try {
      HandleQueuedEvents();
    } catch (...) {
      if (guard.Alive()) --FProcessEventsLockCount;
      throw;
    }
    if (!guard.Alive()) return result;
    --FProcessEventsLockCount;
  }
  FIsViewInfoCalculated = result && !FHasChanges;
  return result;
}

bool TcxContainer::UpdateStateAt(const TPoint& AMousePos, TcxMouseButton, TShiftState AShift) {
  const bool hotTrack = (AShift * kNoHotTrackShift).Empty() && CurrentStateStyle()->HotTrack();
  // Taken before the view info is overwritten, so that a mouse move that changes nothing visible
  // causes no repaint.
  const TcxContainerLook before = CurrentLook();
  RecalcViewInfo(AMousePos, hotTrack);
  // The inner control's OnResize, as it is laid out or takes a font of another
  // height, may free the container.
  TObjectWatch alive(this);
  AlignInnerControl();
  // The view info may be gone here. The caller holds a watch of its own and checks it before using
  // its members again.
  if (!alive) return true;
  ApplyStyleToInnerControl();
  if (!alive) return true;
  ApplyWindowRegion();
  // Moving the mouse repaints only when the look has changed; any other refresh repaints
  // regardless, since its cause may be something CurrentLook does not cover.
  if (HandleAllocated() && (!FMouseRefresh || LookChangedByMouse(before))) {
    // The inner control paints its own area, so only the frame around BorderRect is invalidated;
    // without one the whole window is.
    if (FInnerControl)
      cxInvalidateRectExcluding(WindowHandle(), TRect(0, 0, Width(), Height()), FViewInfo->BorderRect, false);
    else
      ::InvalidateRect(WindowHandle(), nullptr, FALSE);
  }
  // Tracking is what reports the mouse leaving, and without that report the hot look would remain.
  if (FViewInfo->ContainerState.Contains(csHotTrack)) cxStartMouseTracking(this, TRect(0, 0, Width(), Height()), this);
  return true;
}

TcxContainerLook TcxContainer::CurrentLook() const {
  // Lists what a mouse refresh can change on screen. The theme state counts as 0 without themed
  // drawing, so a leftover value makes no difference, and being hot counts by itself only for a
  // skin painter with a border.
  const TcxContainerViewInfo* vi = FViewInfo;
  return {vi->ContainerState.Contains(csActive), vi->ContainerState.Contains(csDisabled), vi->BorderStyle,
          vi->NativeStyle, vi->NativeStyle ? vi->NativeState : 0, vi->BorderColor,
          vi->BackgroundColor(), vi->Shadow,
          vi->Painter && vi->BorderStyle != cbsNone && vi->ContainerState.Contains(csHotTrack)};
}

void TcxContainer::ShortRefreshContainer(bool AIsMouseEvent) {
  TPoint p;
  bool inside = false;
  // A window not shown is under no point, so the cursor (a round trip to the window server)
  // is read for a shown one only; and only a point on the window's rectangle can be over it
  // or its children: which window is under any other point is not asked of the server.
  RECT bounds;
  if (HandleAllocated() && IsWindowVisible(WindowHandle()) && cxReadCursorPos(p) &&
      GetWindowRect(WindowHandle(), &bounds) && PtInRect(&bounds, POINT{p.X, p.Y})) {
    // A window of another program lying over the container is found here instead, so the mouse
    // does not count as inside even though the point lies in the container's rectangle.
    HWND under = WindowFromPoint(POINT{p.X, p.Y});
    inside = under == WindowHandle() || IsChild(WindowHandle(), under);
  }
  // The point -1, -1 stands for a mouse that is not over the container.
  p = inside ? ScreenToClient(p) : TPoint(-1, -1);
  RefreshContainer(p, cxmbNone, cxGetCurrentShiftState(), AIsMouseEvent);
}

void TcxContainer::TranslationChanged() {
  TcxControl::TranslationChanged();
  ShortRefreshContainer(false);
}

bool TcxContainer::IsMouseTracked() { return cxIsMouseTracking(this); }

// ---- colour and font

void TcxContainer::TakeColorAndFontFromStyle(TObject*) {
  // Nothing is lost while loading: Loaded calls this method once the reading has ended.
  if (FIsCreating || ComponentState().Contains(csLoading)) return;
  // The refresh and the new colour and font lay the content out anew: an
  // OnResize (of the inner control, or of an editor that sizes itself) may
  // free the container.
  TObjectWatch alive(this);
  ShortRefreshContainer(false);
  if (!alive) return;
  // The colour and font set below send change messages to the container itself. The flag makes
  // their handlers apply the values instead of writing them back to the style.
  TFlagScope internal(FInternalSetting, true, this);
  // A container following its parent's colour keeps it unless the style itself has one assigned.
  if (!(ParentColor() && !Style()->AssignedValues().Contains(csvColor))) SetColor(Style()->ResolveColor());
  if (!alive) return;
  SetFont(Style()->Font());
  if (alive && Style()->IsValueAssigned(csvFont)) SetParentFont(false);
}

void TcxContainer::ChangeScale(int M, int D, bool AIncludesFont) {
  // Equal values mean no change, and a zero divisor has no meaning as a scale.
  if (M == D || D == 0) return;
  // The new bounds run OnResize, which may free the container.
  TObjectWatch alive(this);
  {
    // A font of the container's own is the style's: scaling it here must
    // not write back, the style's own scaling below does that.
    TFlagScope internal(FInternalSetting, !ParentFont(), this);
    TcxControl::ChangeScale(M, D, AIncludesFont);
  }
  if (!alive) return;
  const bool loading = ComponentState().Contains(csLoading);
  if (!Style()->IsValueAssigned(csvFont) || (loading && !AIncludesFont)) return;
  // A font marked in the style itself is scaled here: size 8 from 96 to 144 becomes 12. One that
  // counts as assigned without that mark is looked for in the style controller, and that is scaled
  // only during loading.
  if (Style()->AssignedValues().Contains(csvFont))
    Style()->Font()->SetSize(MulDiv(Style()->Font()->Size(), M, D));
  else if (loading)
    if (TcxStyleController* controller = Style()->ActiveStyleController()) controller->ScaleFont(M, D);
}

void TcxContainer::CMColorChanged(TMessage& Message) {
  // Messages can arrive before AfterConstruction has made the styles; they then get the inherited
  // handling alone.
  if (!FStyles) return DispatchInherited(TcxContainer::StaticClass(), &Message);
  // A colour set from outside goes to the style, whose change notice leads to
  // TakeColorAndFontFromStyle. That sets the colour again with the flag on and so arrives in this
  // first branch, where the round ends.
  if (FInternalSetting) {
    DispatchInherited(TcxContainer::StaticClass(), &Message);
    ShortRefreshContainer(false);
  } else {
    Style()->SetColor(Color());
  }
}

void TcxContainer::CMFontChanged(TMessage& Message) {
  if (!FStyles) return DispatchInherited(TcxContainer::StaticClass(), &Message);
  if (FInternalSetting) {
    TObjectWatch alive(this);
    DispatchInherited(TcxContainer::StaticClass(), &Message);
    if (!alive) return;
    // Another font may change the height of the content, so the inner control is laid out first
    // and the scroll bars are matched to it afterwards.
    AlignInnerControl();
    if (!alive) return;
    SetScrollBarsParameters(false);
    ShortRefreshContainer(false);
    return;
  }
  const bool wasAssigned = Style()->AssignedValues().Contains(csvFont);
  // The style's new font lays the container out anew: an OnResize may free it.
  TObjectWatch alive(this);
  Style()->SetFont(Font());
  if (!alive) return;
  // The mark is returned to what it was, so that a font arriving by this message does not count as
  // one assigned in the style.
  if (!wasAssigned) {
    Style()->ExcludeAssignedValue(csvFont);
  }
  DispatchInherited(TcxContainer::StaticClass(), &Message);
}

void TcxContainer::CMParentColorChanged(TMessage& Message) {
  if (!FStyles) return DispatchInherited(TcxContainer::StaticClass(), &Message);
  const bool wasAssigned = Style()->AssignedValues().Contains(csvColor);
  TObjectWatch alive(this);
  DispatchInherited(TcxContainer::StaticClass(), &Message);
  if (!alive) return;
  // The inherited handling may set the colour and thereby mark it in the style. The mark survives
  // only if it was there before and the container does not follow its parent.
  if (!wasAssigned || ParentColor()) {
    Style()->ExcludeAssignedValue(csvColor);
  }
  if (Style()->Color() != Color()) {
    TakeColorAndFontFromStyle(this);
    if (!alive) return;
  }
  // A transparent background shows the parent, whose new colour must appear even though the
  // container's own colour has not changed.
  if (IsTransparentBackground() && !ParentColor()) Invalidate();
}

void TcxContainer::CMParentFontChanged(TMessage& Message) {
  if (!FStyles) return DispatchInherited(TcxContainer::StaticClass(), &Message);
  const bool wasAssigned = Style()->AssignedValues().Contains(csvFont);
  // The parent's font taken lays the container out anew: an OnResize may free it.
  TObjectWatch alive(this);
  // A font read into the style is the container's own, though a container
  // that does not publish ParentFont read none of False with it: the parent's
  // font, told as the reading ends, neither replaces it nor clears its mark
  // (which would leave it out of the next store).
  if (wasAssigned && ParentFont() && ComponentState().Contains(csLoading)) {
    SetParentFont(false);
    if (!alive) return;
  }
  DispatchInherited(TcxContainer::StaticClass(), &Message);
  if (!alive) return;
  if (!ParentFont()) Style()->ParentFontChanged();
  if (!alive) return;
  // As with the colour, a font taken over from the parent must not stay marked as the style's own.
  if (!wasAssigned || ParentFont()) {
    Style()->ExcludeAssignedValue(csvFont);
  }
}

void TcxContainer::CMCursorChanged(TMessage& Message) {
  if (!FStyles) return DispatchInherited(TcxContainer::StaticClass(), &Message);
  DispatchInherited(TcxContainer::StaticClass(), &Message);
  if (FInnerControl) FInnerControl->SetCursor(Cursor());
}

void TcxContainer::CMEnabledChanged(TMessage& Message) {
  if (!FStyles) return DispatchInherited(TcxContainer::StaticClass(), &Message);
  // Disabled, the control loses the focus: its OnExit may free it.
  if (!CallUserCode({this}, [&] { DispatchInherited(TcxContainer::StaticClass(), &Message); })) return;
  // A bar disabled in the middle of a press ends it with a last scroll step,
  // whose handler may free a bar, the container or its form.
  std::vector<std::unique_ptr<TObjectWatch>> bars;
  // The bars are gathered before the first one changes, because a handler that frees one would
  // shift the positions Controls counts by.
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* bar = dynamic_cast<TcxScrollBar*>(Controls(i))) bars.push_back(std::make_unique<TObjectWatch>(bar));
  TObjectWatch alive(this);
  for (const auto& bar : bars) {
    if (!*bar) continue;
    static_cast<TcxScrollBar*>(bar->Get())->SetEnabled(Enabled());
    if (!alive) return;
  }
  ShortRefreshContainer(false);
}

void TcxContainer::CMCtl3DChanged(TMessage& Message) {
  DispatchInherited(TcxContainer::StaticClass(), &Message);
  ShortRefreshContainer(false);
}

void TcxContainer::CMSysColorChange(TMessage& Message) {
  DispatchInherited(TcxContainer::StaticClass(), &Message);
  ShortRefreshContainer(false);
}

// ---- properties and small operations

bool TcxContainer::IsStylePropertyPublished(const String& APropertyName, bool AExtendedStyle) {
  if (AExtendedStyle && !Style()->IsExtendedStylePropertyPublished(APropertyName)) return false;
  // A name that is no style value counts as published; a style value does so unless it is among
  // the hidden ones.
  TcxContainerStyleValue value = 0;
  if (Style()->GetStyleValue(APropertyName, value)) return !GetHiddenStyleValues().Contains(value);
  return true;
}

// Locks nest, and an unlock without a matching lock is ignored, so the count stays at zero or
// above. AlignControls does nothing while it is positive.
void TcxContainer::LockAlignControls(bool ALock) {
  if (ALock)
    ++FLockAlignControlsCount;
  else if (FLockAlignControlsCount > 0)
    --FLockAlignControlsCount;
}

void TcxContainer::LockPopupMenu(bool ALock) {
  if (ALock)
    ++FPopupMenuLockCount;
  else if (FPopupMenuLockCount > 0)
    --FPopupMenuLockCount;
}

void TcxContainer::RestoreStyles() { FStyles->RestoreDefaults(); }

void TcxContainer::SetDragMode(TDragMode AValue) {
  TcxControl::SetDragMode(AValue);
  if (FInnerControl) FInnerControl->SetDragMode(AValue);
}

void TcxContainer::SetDragKind(TDragKind AValue) {
  TcxControl::SetDragKind(AValue);
  if (FInnerControl) FInnerControl->SetDragKind(AValue);
}

void TcxContainer::DragCanceled() {
  TcxControl::DragCanceled();
  if (FInnerControl) FInnerControl->DragCanceled();
}

TDragImageList* TcxContainer::GetDragImages() {
  return FInnerControl ? FInnerControl->GetDragImages() : TcxControl::GetDragImages();
}

void TcxContainer::Invalidate() {
  TcxControl::Invalidate();
  if (FInnerControl) FInnerControl->Invalidate();
}

void TcxContainer::Update() {
  // The painting runs the application's drawing handlers, which may free the
  // container, the inner control with it.
  TObjectWatch alive(this);
  TcxControl::Update();
  if (alive && FInnerControl) FInnerControl->Update();
}

// The view info is missing before AfterConstruction and once the destructor has freed it; the
// inherited bounds serve then.
TRect TcxContainer::ClientBounds() { return FViewInfo ? FViewInfo->ClientRect : TcxControl::ClientBounds(); }

void TcxContainer::Resize() {
  // OnResize may free the container.
  if (!CallUserCode({this}, [&] { TcxControl::Resize(); })) return;
  ShortRefreshContainer(false);
}

void TcxContainer::Loaded() {
  // Each step lays the container out, which may run the application's code
  // (an editor's measure hook) that frees it.
  TObjectWatch alive(this);
  TcxControl::Loaded();
  if (!alive) return;
  AlignInnerControl();
  if (alive) TakeColorAndFontFromStyle(this);
}

void TcxContainer::CreateParams(TCreateParams& Params) {
  TcxControl::CreateParams(Params);
  // With these class styles each change of size would invalidate the whole window. Resize
  // refreshes the container instead, and that invalidates what is needed.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TcxContainer::CreateWindowHandle(const TCreateParams& Params) {
  if (!Params.Caption || wcslen(Params.Caption) <= kMaxCreationCaption) {
    TcxControl::CreateWindowHandle(Params);
    return;
  }
  TCreateParams params = Params;
  // The text is copied before the window is made, and the window is created with an empty caption
  // so that the length limit does not apply.
  const String caption = Params.Caption;
  params.Caption = L"";
  TcxControl::CreateWindowHandle(params);
  if (HandleAllocated()) {
    // The text goes straight to the window's default procedure and so passes by the container's
    // own message handling.
    if (WNDPROC proc = DefWndProc())
      CallWindowProcW(proc, WindowHandle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(caption.c_str()));
    else
      DefWindowProcW(WindowHandle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(caption.c_str()));
  }
}

void TcxContainer::CreateWnd() {
  TcxControl::CreateWnd();
  // The inner window needs its parent's window, so it is made after it. The refresh that follows
  // is the first that can take effect, since CanRefreshNow refuses to work without a handle.
  if (FInnerControl && !FInnerControl->HandleAllocated() && cxIsHandleObtainable(FInnerControl))
    FInnerControl->HandleNeeded();
  ShortRefreshContainer(false);
}

// ---- painting

void TcxContainer::Paint() {
  TcxCanvas* canvas = Canvas();
  if (!canvas->RectVisible(FViewInfo->Bounds)) return;
  // A copy is painted into a foreign device context that the window region does not clip, so the
  // same shape is applied to the canvas by hand.
  if (ControlState().Contains(csPaintCopy)) ClipCanvasToWindowRegion();
  // False after a refresh that was refused or overtaken by a change; drawing then would use old
  // measurements.
  if (!FIsViewInfoCalculated) {
    // The layout may run the application's code (an editor's measure hook,
    // an OnResize) that frees the container.
    TObjectWatch alive(this);
    ShortRefreshContainer(false);
    if (!alive) return;
  }
  FViewInfo->Paint(canvas);
}

void TcxContainer::WMPaint(TWMPaint& Message) {
  // On glass the whole client area is painted by the helper, and the inherited painting is left
  // out.
  if (FOnGlass && cxIsDwmCompositionOn()) {
    cxPaintClientOnGlass(WindowHandle());
    Message.Result = 0;
    return;
  }
  DispatchInherited(TcxContainer::StaticClass(), &Message);
}

// The border is drawn in the client area by Paint, so nothing is left to draw outside it.
void TcxContainer::WMNCPaint(TMessage& Message) { Message.Result = 0; }

void TcxContainer::WMNCCalcSize(TWMNCCalcSize& Message) {
  // Result 0 accepts the proposed rectangle as the client area. During a refresh the inherited
  // handling is left out.
  if (FRefreshLockCount > 0) {
    Message.Result = 0;
    return;
  }
  DispatchInherited(TcxContainer::StaticClass(), &Message);
}

void TcxContainer::CNCtlColor(TMessage& Message) {
  DispatchInherited(TcxContainer::StaticClass(), &Message);
  // A child asking for its colours is about to paint itself, which on glass has to be followed by
  // a buffered repaint. The message is posted so that it arrives after that painting, and the flag
  // keeps a second one from being queued.
  if (FOnGlass && cxIsDwmCompositionOn() && !FRepaintOnGlass && HandleAllocated()) {
    FRepaintOnGlass = true;
    PostMessageW(WindowHandle(), DXM_BUFFEREDPAINTONGLASS, 0, 0);
  }
}

void TcxContainer::DXMBufferedPaintOnGlass(TMessage&) {
  if (!FRepaintOnGlass) return;
  // Cleared on leaving and not before: the redraw may make the child ask for its colours again,
  // which would otherwise post the next repaint, and so on without end.
  TFlagOnExit done(FRepaintOnGlass, false, this);
  if (HandleAllocated()) cxRedrawClientOnGlass(WindowHandle());
}

void TcxContainer::DXMContainerRefresh(TMessage&) { ShortRefreshContainer(false); }

void TcxContainer::ApplyWindowRegion() {
  if (HandleAllocated()) cxApplyWindowRegionIfChanged(WindowHandle(), BuildWindowRegion());
}

HRGN TcxContainer::BuildWindowRegion() {
  TRect frame, cutout;
  CalcBorderFrameRect(frame);
  CalcRegionCutoutRect(cutout);
  const bool nativeWithBorder = FViewInfo->NativeStyle && FViewInfo->BorderStyle != cbsNone;
  HRGN region = cxBuildShadowWindowRegion(WindowHandle(), frame, cutout, TRect(), FViewInfo->Shadow, nativeWithBorder);
  // Unless a themed border shapes the outline, the full frame rectangle is joined to the region.
  // If only the rectangle could be made, it becomes the result; otherwise it is deleted once it
  // has been combined.
  if (IsRegionRectangular()) {
    HRGN rect = GdiCreateRectRgn(frame.Left, frame.Top, frame.Right, frame.Bottom);
    if (region && rect) {
      CombineRgn(region, region, rect, RGN_OR);
      GdiDeleteObject(rect);
    } else if (rect) {
      region = rect;
    }
  }
  return region;
}

void TcxContainer::ClipCanvasToWindowRegion() {
  TRect frame, cutout;
  CalcBorderFrameRect(frame);
  CalcRegionCutoutRect(cutout);
  HRGN region =
      cxBuildShadowWindowRegion(WindowHandle(), frame, cutout, TRect(), FViewInfo->Shadow, !IsRegionRectangular());
  // Intersecting keeps whatever clipping the canvas already has.
  if (region) Canvas()->SetClipRegion(Make<TcxRegion>(region), roIntersect);
}

void TcxContainer::WMWindowPosChanged(TWMWindowPosMsg& Message) {
  // The size's OnResize (from WM_SIZE, sent within) may free the container.
  if (!CallUserCode({this}, [&] { DispatchInherited(TcxContainer::StaticClass(), &Message); })) return;
  // Moving a container with a transparent background changes which part of the parent shows
  // through, even when its size stays the same.
  if (IsTransparentBackground() && !IsDestroying()) ShortRefreshContainer(false);
}

// ---- mouse

void TcxContainer::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TObjectWatch guard(this);
  TcxControl::MouseDown(Button, Shift, X, Y);
  // A press refreshes only while the mouse is tracked, whereas moving and releasing refresh
  // without that test.
  if (guard.Alive() && IsMouseTracked()) RefreshContainer(TPoint(X, Y), cxConvertMouseButton(Button), Shift, true);
}

void TcxContainer::MouseMove(TShiftState Shift, int X, int Y) {
  // The pointer is over the container again: its next leaving is news, even
  // when the platform still counts it as the control under the mouse.
  FMouseLeaveNotified = false;
  TObjectWatch guard(this);
  TcxControl::MouseMove(Shift, X, Y);
  if (!guard.Alive()) return;
  RefreshContainer(TPoint(X, Y), cxmbNone, Shift, true);
  if (guard.Alive()) cxStartMouseTracking(this, TRect(0, 0, Width(), Height()), this);
}

void TcxContainer::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TObjectWatch guard(this);
  TcxControl::MouseUp(Button, Shift, X, Y);
  if (guard.Alive()) RefreshContainer(TPoint(X, Y), cxConvertMouseButton(Button), Shift, true);
}

void TcxContainer::MouseEntered(TControl* AControl) {
  if (AControl == this) FMouseLeaveNotified = false;
  TObjectWatch guard(this);
  TcxControl::MouseEntered(AControl);
  if (!guard.Alive()) return;
  // Entering may concern a child rather than the container, so the state is computed from the real
  // cursor position.
  ShortRefreshContainer(true);
  if (guard.Alive()) cxStartMouseTracking(this, TRect(0, 0, Width(), Height()), this);
}

void TcxContainer::MouseLeft(TControl* AControl) {
  // One leaving reaches the container up to three times: the tracking
  // timer's leave notice, the timer's own call and the platform's notice when
  // the window learns the mouse has gone. OnMouseLeave fires for the first.
  const bool repeated = AControl == this && FMouseLeaveNotified;
  if (AControl == this) FMouseLeaveNotified = true;
  TObjectWatch guard(this);
  if (!repeated) TcxControl::MouseLeft(AControl);
  if (!guard.Alive()) return;
  // Repeated notices still refresh; only the inherited handling, and with it the event, is held
  // back.
  ShortRefreshContainer(true);
  cxStopMouseTracking(this);
}

// The tracking service names no control: the container itself was left.
void TcxContainer::HandleMouseLeave(TControl* AControl) { MouseLeft(AControl ? AControl : this); }

void TcxContainer::DoContextPopup(TPoint MousePos, bool& Handled) {
  if (FPopupMenuLockCount > 0) {
    // Marking the request as handled suppresses the menu without showing anything.
    Handled = true;
    return;
  }
  // The position -1, -1 marks a menu called from the keyboard. It has no point to test and is let
  // through.
  if ((MousePos.X == -1 && MousePos.Y == -1) || AllowsContextPopupAt(MousePos))
    TcxControl::DoContextPopup(MousePos, Handled);
  else
    Handled = true;
}

void TcxContainer::WMSetCursor(TWMSetCursor& Message) {
  if (FInnerControl && Message.CursorWnd == WindowHandle() && Message.HitTest == HTCLIENT) {
    TPoint p;
    cxReadCursorPos(p);
    // The container's cursor is also the inner control's and belongs to the content. Over the
    // frame around it an arrow is shown, and result 1 ends the processing.
    if (!FViewInfo->ClientRect.Contains(ScreenToClient(p))) {
      ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      Message.Result = 1;
      return;
    }
  }
  DispatchInherited(TcxContainer::StaticClass(), &Message);
}

// ---------------------------------------------------------------------------
// The inner control
// ---------------------------------------------------------------------------

void TcxContainer::SetInnerControl(TWinControl* AValue) {
  // The free notification moves with the pointer. When the inner control is freed by someone else,
  // Notification comes back here with null and no dangling pointer remains.
  if (FInnerControl == AValue) return;
  if (FInnerControl) FInnerControl->RemoveFreeNotification(this);
  FInnerControl = AValue;
  if (FInnerControl) FInnerControl->FreeNotification(this);
}

void TcxContainer::Notification(TComponent* AComponent, TOperation Operation) {
  TcxControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FInnerControl) SetInnerControl(nullptr);
}

// The inner control is made by the container itself whenever it is made, so a
// stream never holds it: stored as the root of a stream (where the container
// owns it and would name it a child), it would be read back as a second one,
// of a class the stream cannot name.
void TcxContainer::GetChildren(TGetChildProc Proc, TComponent* Root) {
  TcxControl::GetChildren([&](TComponent* AChild) {
    if (AChild != FInnerControl) Proc(AChild);
  }, Root);
}

bool TcxContainer::InnerControlDefaultHandler(TMessage& Message) {
  if (!FInnerControl || IsDestroying()) return false;
  // The fallback may run user code (a repaint on glass draws the inner
  // control's items through its handlers), which may free the container and
  // the inner control whose message this is: the message then counts as
  // taken, so that the inner control's own default handling never runs.
  TObjectWatch inner(FInnerControl);
  return InnerControlFallbackHandler(Message) || !inner;
}

bool TcxContainer::InnerControlMenuHandler(TMessage& Message) {
  if (Message.Msg != CN_KEYDOWN && Message.Msg != CN_SYSKEYDOWN) return false;
  if (IsDesigning()) return false;
  // The shortcut's action update may free the container (and the inner control
  // whose message this is): the message then counts as taken, and the walk
  // and its caller stop.
  TObjectWatch self(this);
  // Menus are asked from the container outwards, so a shortcut in the container's own menu wins
  // over the same one in a parent's.
  for (TWinControl* control = this; control; control = control->Parent()) {
    auto* cxControl = dynamic_cast<TcxControl*>(control);
    if (!cxControl || !cxControl->PopupMenuComponent()) continue;
    // A parent holding the menu may be freed while the container survives; the walk could not go
    // on from it.
    TObjectWatch holder(cxControl);
    if (cxPopupMenuIsShortCut(cxControl->PopupMenuComponent(), reinterpret_cast<TWMKey&>(Message)) || !self ||
        !holder) {
      Message.Result = 1;
      return true;
    }
  }
  return false;
}

bool TcxContainer::InnerControlFallbackHandler(TMessage& Message) {
  if (!FInnerControl || !FInnerControl->HandleAllocated()) return false;
  if (Message.Msg == CN_CTLCOLOREDIT) {
    if (FOnGlass && cxIsDwmCompositionOn() && !FInnerControlBufferedPaint) {
      // Marks a repaint as pending, so that the further colour requests it brings about do not
      // post another one.
      FInnerControlBufferedPaint = true;
      PostMessageW(FInnerControl->WindowHandle(), DXM_BUFFEREDPAINTONGLASS, 0, 0);
    }
  } else if (Message.Msg == DXM_BUFFEREDPAINTONGLASS && FInnerControlBufferedPaint) {
    TFlagOnExit done(FInnerControlBufferedPaint, false, this);
    cxRedrawClientOnGlass(FInnerControl->WindowHandle());
  }
  // Claims nothing, so the inner control still runs its own default handling.
  return false;
}

void TcxContainer::AlignInnerControl() {
  if (!FInnerControl) return;
  const TRect& r = FViewInfo->ClientRect;
  // Setting equal bounds again would set off a needless round of layout.
  if (FInnerControl->BoundsRect() == r) return;
  // Moving the inner control can lead back into a refresh. Under the lock that attempt only
  // records a change and does not start a second pass.
  TCounterScope lock(FRefreshLockCount, this);
  FInnerControl->SetBoundsRect(r);
}

void TcxContainer::ApplyStyleToInnerControl() {
  if (!FInnerControl) return;
  TObjectWatch alive(this);
  FInnerControl->SetColor(FViewInfo->BackgroundColor());
  // Setting the colour may run code that frees or replaces the inner control, so both are checked
  // again.
  if (alive && FInnerControl) FInnerControl->Font()->Assign(StyledFont());
}

// Gives the part of the child inside the alignment area, in the child's own coordinates. A child
// from -5 to 110 in an area from 0 to 100 is 115 wide: its left becomes 5 and its right 105. A
// child that lies wholly inside gets the untouched default result.
TcxContainerInnerControlBounds TcxContainer::CalcChildVisiblePart(const TRect& AAlignRect, TWinControl* AChild) {
  TcxContainerInnerControlBounds result;
  const TRect b = AChild->BoundsRect();
  if (b.Left >= AAlignRect.Left && b.Top >= AAlignRect.Top && b.Right <= AAlignRect.Right &&
      b.Bottom <= AAlignRect.Bottom)
    return result;
  result.IsEmpty = false;
  result.Rect = TRect(0, 0, AChild->Width(), AChild->Height());
  if (b.Left < AAlignRect.Left) result.Rect.Left += AAlignRect.Left - b.Left;
  if (b.Top < AAlignRect.Top) result.Rect.Top += AAlignRect.Top - b.Top;
  if (b.Right > AAlignRect.Right) result.Rect.Right -= b.Right - AAlignRect.Right;
  if (b.Bottom > AAlignRect.Bottom) result.Rect.Bottom -= b.Bottom - AAlignRect.Bottom;
  return result;
}

void TcxContainer::AlignControls(TControl* AControl, TRect& Rect) {
  if (UsesPlainChildHandling()) {
    TcxControl::AlignControls(AControl, Rect);
    return;
  }
  if (FLockAlignControlsCount > 0 || (AControl && IsInternalControl(AControl))) return;
  // Only a request for all children gets the inherited alignment. For a single child the code goes
  // straight on to its region.
  if (!AControl) TcxControl::AlignControls(AControl, Rect);
  if (FIsCreating) return;
  auto* child = dynamic_cast<TWinControl*>(AControl);
  // A region can be set only on a window that exists.
  if (!child || !child->HandleAllocated()) return;
  const TcxContainerInnerControlBounds bounds = CalcChildVisiblePart(Rect, child);
  if (child == FInnerControl) {
    // Setting a window region causes repainting, so the same one is not set on the inner control
    // again.
    const bool changed = bounds.IsEmpty != FInnerControlBounds.IsEmpty ||
                         (!bounds.IsEmpty && bounds.Rect != FInnerControlBounds.Rect);
    if (!changed) return;
  }
  cxSetInnerControlRegion(child, bounds);
  FInnerControlBounds = bounds;
}

// ---- focus

bool TcxContainer::IsInnerControlFocused() {
  return FInnerControl && FInnerControl->HandleAllocated() && GetFocus() == FInnerControl->WindowHandle();
}

bool TcxContainer::Focused() {
  // While its window is being destroyed the container does not count as focused, whatever GetFocus
  // still reports.
  if (IsDesigning() || ControlState().Contains(csDestroyingHandle)) return false;
  HWND focus = GetFocus();
  if (!focus) return false;
  if (HandleAllocated() && focus == WindowHandle()) return true;
  return IsInnerControlFocused();
}

bool TcxContainer::CanFocusOnClick() {
  // A click that reached the inner control has already decided the focus; taking it to the
  // container first would move it away and back.
  return TcxControl::CanFocusOnClick() && !IsInnerControlFocused() && !FInnerControlMouseDown;
}

// An inner control must be present: the pointer is not tested here.
void TcxContainer::FocusInnerControl() { FInnerControl->SetFocus(); }

void TcxContainer::SetFocus() {
  if (IsDesigning() || IsContainerFocused()) return;
  TObjectWatch guard(this);
  TcxControl::SetFocus();
  if (!guard.Alive()) return;
  // The container only passes the focus on. Once its own window has received it, the inner control
  // gets it and the form is told which control is the active one.
  if (FInnerControl && FInnerControl->HandleAllocated() && HandleAllocated() && GetFocus() == WindowHandle()) {
    FocusInnerControl();
    if (!guard.Alive()) return;
    if (TCustomForm* form = GetParentForm(this)) form->FocusControl(FInnerControl);
  }
}

void TcxContainer::WMSetFocus(TWMSetFocus& Message) {
  // A hidden container lets the message drop, without even the inherited handling.
  if (!Visible()) return;
  if (IsDestroying() || !HandleAllocated() || !FInnerControl || !FInnerControl->HandleAllocated()) {
    DispatchInherited(TcxContainer::StaticClass(), &Message);
    return;
  }
  if (Message.FocusedWnd == FInnerControl->WindowHandle()) {
    // Focus handed back by our own inner window: no second round.
    Message.Msg = 0;
    Message.Result = 0;
    return;
  }
  TObjectWatch guard(this);
  DispatchInherited(TcxContainer::StaticClass(), &Message);
  if (guard.Alive() && FInnerControl && FInnerControl->CanFocus()) FInnerControl->SetFocus();
}

void TcxContainer::WMKillFocus(TWMKillFocus& Message) {
  // Focus moving to the inner window stays within the container, so the message is blanked and the
  // base class sees no loss of focus.
  if (FInnerControl && FInnerControl->HandleAllocated() && Message.FocusedWnd == FInnerControl->WindowHandle()) {
    Message.Msg = 0;
    Message.Result = 0;
    return;
  }
  DispatchInherited(TcxContainer::StaticClass(), &Message);
}

void TcxContainer::WMWindowPosChanging(TWMWindowPosMsg& Message) {
  if (IsDestroying()) {
    Message.Result = 0;
    return;
  }
  // A new size asks OnCanResize first, whose handler may free the container.
  if (!CallUserCode({this}, [&] { DispatchInherited(TcxContainer::StaticClass(), &Message); })) return;
  // If the container's own window still holds the focus while it is moved or shown, the form is
  // directed to the inner control. A focus change already under way is left alone.
  if (HandleAllocated() && GetFocus() == WindowHandle() && FInnerControl && FInnerControl->HandleAllocated() &&
      FInnerControl->CanFocus() && !ControlState().Contains(csFocusing))
    if (TCustomForm* form = GetParentForm(this)) form->FocusControl(FInnerControl);
}

void TcxContainer::KeyDown(Word& Key, TShiftState Shift) {
  TObjectWatch guard(this);
  TcxControl::KeyDown(Key, Shift);
  if (!guard.Alive() || Key != VK_TAB || !Focused() || Shift.Contains(ssAlt) || Shift.Contains(ssCtrl) ||
      !CanMoveFocusOnTab())
    return;
  // Consumed here, so that the tab is not also treated as input.
  Key = 0;
  if (TCustomForm* form = GetParentForm(this)) {
    form->SelectNext(form->ActiveControl(), !Shift.Contains(ssShift), true);
    if (!guard.Alive()) return;
  }
  // If the focus has not left the container, for instance because the form has no other tab stop,
  // it returns to the inner control.
  if (HandleAllocated() && FInnerControl && Focused() && FInnerControl->CanFocus()) FInnerControl->SetFocus();
}

void TcxContainer::GetTabOrderList(TList* List) {
  if (UsesPlainChildHandling()) {
    TcxControl::GetTabOrderList(List);
    return;
  }
  // The container stands for its children in the form's tab order.
  TCustomForm* form = GetParentForm(this);
  // The form looks for its active control in this list to find the next one. While that is the
  // inner control, it takes the container's place, so that tabbing goes on from the right
  // position.
  if (form && FInnerControl && form->ActiveControl() == FInnerControl && CanFocus()) {
    const int index = List->IndexOf(this);
    if (index >= 0)
      List->Put(index, FInnerControl);
    else
      List->Add(FInnerControl);
  }
}

// ---- keys

void TcxContainer::WndProc(TMessage& Message) {
  if (FInnerControl && FInnerControl->HandleAllocated()) {
    // Keys addressed to the container are meant for its content. They go to the inner window,
    // whose answer is returned, and the container's own key handling does not see them.
    switch (Message.Msg) {
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_CHAR:
      case CN_KEYDOWN:
      case CN_KEYUP:
      case CN_CHAR:
        Message.Result = SendMessageW(FInnerControl->WindowHandle(), Message.Msg, Message.WParam, Message.LParam);
        return;
    }
  }
  if ((Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) && DragMode() == dmAutomatic &&
      !IsDesigning()) {
    // The platform's automatic drag: at once or after the threshold, as the
    // application's mouse settings say.
    BeginDrag(ControlsHooks().DragImmediate, ControlsHooks().DragThreshold);
    return;
  }
  TcxControl::WndProc(Message);
}

// ---- mirrored scroll bars

void TcxContainer::RecalcScrollBars() {
  TcxControl::RecalcScrollBars();
  SetScrollBarsParameters(false);
}

bool TcxContainer::ReadInnerScrollBarInfo(TScrollBarKind AKind, SCROLLBARINFO& AInfo) {
  if (IsDestroying() || !Parent() || !HandleAllocated() || !FInnerControl || !FInnerControl->HandleAllocated())
    return false;
  return cxQueryScrollBarInfo(FInnerControl->WindowHandle(), AKind == sbHorizontal ? OBJID_HSCROLL : OBJID_VSCROLL,
                              AInfo);
}

bool TcxContainer::IsScrollBarInfoVisible(const SCROLLBARINFO& AInfo) {
  // The first state entry describes the bar as a whole; the ones after it describe its parts.
  return (AInfo.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) == 0;
}

bool TcxContainer::IsScrollBarUsable(TcxControlScrollBar* ABar, const SCROLLBARINFO& AInfo) {
  return ABar->Parent() && ABar->Parent()->Enabled() && (AInfo.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) == 0;
}

TRect TcxContainer::ScreenRectToClientBounds(const TRect& AScreenRect) {
  const TPoint topLeft = ScreenToClient(AScreenRect.TopLeft());
  const int w = AScreenRect.Width(), h = AScreenRect.Height();
  // A bar that starts left of or above the container, or is larger than it, gives an empty
  // rectangle, and SyncScrollBarWithInner then hides its counterpart. A vertical bar 17 wide at
  // 183 in a container 200 wide passes, while one at -2 does not.
  if (topLeft.X < 0 || topLeft.Y < 0 || w > Width() || h > Height()) return TRect();
  return TRect(topLeft.X, topLeft.Y, topLeft.X + w, topLeft.Y + h);
}

void TcxContainer::ShowScrollBarControl(TcxControlScrollBar* ABar, bool AShow) {
  ABar->SetVisible(AShow);
  if (AShow) {
    ABar->SetCtl3D(false);
    ABar->BringToFront();
  }
}

// Lays the container's bar exactly over the inner window's native one and copies whether it is
// usable. If that bar cannot be read or is not showing, the container's is hidden.
void TcxContainer::SyncScrollBarWithInner(TcxControlScrollBar* ABar) {
  SCROLLBARINFO info{};
  if (ReadInnerScrollBarInfo(ABar->Kind(), info) && IsScrollBarInfoVisible(info)) {
    ABar->SetEnabled(IsScrollBarUsable(ABar, info));
    const TRect r = ScreenRectToClientBounds(
        TRect(info.rcScrollBar.left, info.rcScrollBar.top, info.rcScrollBar.right, info.rcScrollBar.bottom));
    ABar->SetBoundsRect(r);
    ShowScrollBarControl(ABar, r.Width() > 0 && r.Height() > 0);
  } else {
    ShowScrollBarControl(ABar, false);
  }
}

void TcxContainer::SetScrollBarsParameters(bool AIsScrolling) {
  // A run started while the bars move would report a grip between half
  // moved bars.
  if (FScrollBarsCalculating || !HasOwnScrollBars() || !FInnerControl || IsDestroying() ||
      !cxCanQueryScrollBarInfo() || !HScrollBar() || !VScrollBar())
    return;
  TFlagScope calculating(FScrollBarsCalculating, true, this);
  for (TcxControlScrollBar* bar : {HScrollBar(), VScrollBar()}) {
    // Scrolling changes the position and range but not the place of the bars, so the layout query
    // is saved then.
    if (!AIsScrolling) SyncScrollBarWithInner(bar);
    if (!bar->Visible() || !FInnerControl->HandleAllocated()) continue;
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    if (!GetScrollInfo(FInnerControl->WindowHandle(), bar->Kind() == sbHorizontal ? SB_HORZ : SB_VERT, &si)) continue;
    // The page is kept between 0 and the maximum: a page of 50 with a maximum of 30 becomes 30,
    // and a maximum of -1 leads to 0.
    const int page = std::min(static_cast<int>(si.nPage), si.nMax);
    // The bar's own order: minimum, maximum, position, page.
    bar->SetScrollParams(si.nMin, si.nMax, si.nPos, std::max(page, 0), true);
  }
  TcxContainerSizeGripData grip;
  grip.Visible = HScrollBar()->Visible() && VScrollBar()->Visible() && FInnerControl->HandleAllocated() &&
                 dynamic_cast<IcxContainerInnerControl*>(FInnerControl) != nullptr;
  if (grip.Visible) cxGetInnerControlSizeGripRect(dynamic_cast<IcxContainerInnerControl*>(FInnerControl), grip.Bounds);
  // The corner is repainted only when it has just appeared or has moved; otherwise each scroll
  // step would draw it again.
  if (grip.Visible && (!FSizeGripData.Visible || grip.Bounds != FSizeGripData.Bounds)) {
    // The update region of WM_NCPAINT is in screen coordinates.
    RECT window{};
    GetWindowRect(FInnerControl->WindowHandle(), &window);
    // The grip is relative to the inner window, so the window's screen position is added: a left
    // of 178 in a window at 102 becomes 280.
    HRGN region = GdiCreateRectRgn(grip.Bounds.Left + window.left, grip.Bounds.Top + window.top,
                                   grip.Bounds.Right + window.left, grip.Bounds.Bottom + window.top);
    SendMessageW(FInnerControl->WindowHandle(), WM_NCPAINT, reinterpret_cast<WPARAM>(region), 0);
    // SendMessage returns only after the painting is done, so the region is no longer needed here.
    if (region) GdiDeleteObject(region);
  }
  FSizeGripData = grip;
}

void TcxContainer::UpdateScrollBarsParameters() {
  // Posted rather than sent, so the bars are read after the inner control has finished what it is
  // doing.
  if (!IsDestroying() && HandleAllocated() && FInnerControl)
    PostMessageW(WindowHandle(), DXM_UPDATESCROLLBARS, 0, 0);
}

void TcxContainer::DXMUpdateScrollBars(TMessage&) { SetScrollBarsParameters(false); }
