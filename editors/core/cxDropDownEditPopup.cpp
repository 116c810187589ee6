#include "editors/core/cxDropDownEditPopup.h"

#include "editors/core/cxDropDownEdit.h"
#include "foundation/cxControlsRoutines.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/gui/Forms.h"

#include <algorithm>

namespace {

constexpr int kEditPopupShadowSize = 3;

// Sizing is shared by all edit popups: only one is sized at a time.
struct TEditPopupSizingState {
  bool Sizing = false;
  TPoint Direction;
  TPoint GrabOffset;
};

TEditPopupSizingState& EditPopupSizing() {
  static TEditPopupSizingState state;
  return state;
}

TCursor EditPopupSizingCursor(const TPoint& ADirection) {
  if (ADirection.X != 0 && ADirection.Y != 0) return ADirection.X == ADirection.Y ? crSizeNWSE : crSizeNESW;
  if (ADirection.X != 0) return crSizeWE;
  if (ADirection.Y != 0) return crSizeNS;
  return crDefault;
}

void EditPopupInflate(TRect& R, int D) {
  R.Left -= D;
  R.Top -= D;
  R.Right += D;
  R.Bottom += D;
}

RECT EditPopupRECT(const TRect& R) { return RECT{R.Left, R.Top, R.Right, R.Bottom}; }

TPoint EditPopupGripDirection(TcxEditCorner ACorner) {
  switch (ACorner) {
    case ecoTopLeft: return TPoint(-1, -1);
    case ecoTopRight: return TPoint(1, -1);
    case ecoBottomLeft: return TPoint(-1, 1);
    default: return TPoint(1, 1);
  }
}

}  // namespace

int cxEditPopupBorderWidth(TcxEditPopupBorderStyle AStyle, bool ANativeOrSkinned) {
  if (ANativeOrSkinned) return 1;
  static const int widths[] = {0, 1, 4, 2};
  return widths[AStyle];
}

int cxEditPopupClientEdgeWidth(TcxEditPopupBorderStyle AStyle, bool ANativeOrSkinned) {
  if (ANativeOrSkinned) return 2;
  static const int widths[] = {0, 2, 2, 1};
  return widths[AStyle];
}

TcxEditCorner cxEditPopupGripCorner(const TRect& APopup, const TRect& AOwner, const TRect& AWorkArea,
                                    TcxPopupAlignHorz AHorz, TcxPopupAlignVert AVert) {
  const bool rightAnchored = (AHorz == pahRight && APopup.Right == AOwner.Right && APopup.Left > AWorkArea.Left) ||
                             APopup.Right == AOwner.Left ||
                             (APopup.Right == AWorkArea.Right && APopup.Left < AOwner.Right);
  const bool bottomAnchored = (AVert == pavTop && APopup.Bottom == AOwner.Bottom && APopup.Top > AWorkArea.Top) ||
                              APopup.Bottom == AOwner.Top ||
                              (APopup.Bottom == AWorkArea.Bottom && APopup.Top < AOwner.Bottom);
  if (rightAnchored && bottomAnchored) return ecoTopLeft;
  if (rightAnchored) return ecoBottomLeft;
  if (bottomAnchored) return ecoTopRight;
  return ecoBottomRight;
}

// ---------------------------------------------------------------------------
// TcxCustomEditPopupWindowViewInfo
// ---------------------------------------------------------------------------

int TcxCustomEditPopupWindowViewInfo::GetBorderExtent() {
  bool handled = false;
  int width = 0;
  if (OnCustomDrawBorder) OnCustomDrawBorder(this, nullptr, Bounds, handled, width);
  return handled ? width : cxEditPopupBorderWidth(PopupBorderStyle, NativeStyle || Painter);
}

TRect TcxCustomEditPopupWindowViewInfo::GetClientExtent() { return FExtent; }

int TcxCustomEditPopupWindowViewInfo::GetSysPanelHeight() {
  int height = std::max(GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CYSIZE));
  if (MinSysPanelHeight > 0) height = std::max(height, MinSysPanelHeight);
  return height;
}

void TcxCustomEditPopupWindowViewInfo::Calculate() {
  FBorderWidth = GetBorderExtent();
  int w = FBorderWidth;
  if (ClientEdge) w += cxEditPopupClientEdgeWidth(PopupBorderStyle, NativeStyle || Painter);
  FExtent = TRect(w, w, w, w);
  if (Shadow) {
    FExtent.Right += kEditPopupShadowSize;
    FExtent.Bottom += kEditPopupShadowSize;
  }
  if (SysPanelStyle) {
    SysPanelHeight = GetSysPanelHeight();
    const int grow = SysPanelHeight + ((NativeStyle || PopupBorderStyle == epbsSingle || Painter) ? 1 : 0);
    (PanelAtTop() ? FExtent.Top : FExtent.Bottom) += grow;
  } else {
    SysPanelHeight = 0;
  }
  SizingOffset = std::max(GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CYSIZE));
  const TRect whole(0, 0, Bounds.Width(), Bounds.Height());
  ClientRect = TRect(whole.Left + FExtent.Left, whole.Top + FExtent.Top, whole.Right - FExtent.Right,
                     whole.Bottom - FExtent.Bottom);
  int inset = FBorderWidth;
  if (!SysPanelStyle && ClientEdge) inset += cxEditPopupClientEdgeWidth(PopupBorderStyle, NativeStyle || Painter);
  SizingRegionBounds = TRect(whole.Left + inset, whole.Top + inset, whole.Right - inset, whole.Bottom - inset);
  if (Shadow) {
    SizingRegionBounds.Right -= kEditPopupShadowSize;
    SizingRegionBounds.Bottom -= kEditPopupShadowSize;
  }
  CloseButtonNativeState = 0;
  SizeGripRect = SizeGripSizingRect = CloseButtonRect = TRect();
  if (!SysPanelStyle) return;
  const int metric = GetSysPanelHeight();
  const TRect& s = SizingRegionBounds;
  if (Sizeable) {
    const int size = metric - 2;
    const int left = GripAtLeft() ? s.Left : s.Right - size;
    const int top = PanelAtTop() ? s.Top : s.Bottom - size;
    SizeGripSizingRect = TRect(left, top, left + size, top + size);
    SizeGripRect = SizeGripSizingRect;
    if (GripAtLeft()) SizeGripRect.Left += 2; else SizeGripRect.Right -= 2;
    if (PanelAtTop()) SizeGripRect.Top += 2; else SizeGripRect.Bottom -= 2;
  }
  if (CloseButton) {
    const int size = metric - 4;
    const int left = GripAtLeft() ? s.Right - 1 - size : s.Left + 1;
    const int top = PanelAtTop() ? s.Top + 2 : s.Bottom - 2 - size;
    CloseButtonRect = TRect(left, top, left + size, top + size);
  }
}

bool TcxCustomEditPopupWindowViewInfo::IsSizingPlace(int X, int Y) {
  const TPoint p(X, Y);
  const TRect whole(0, 0, Bounds.Width(), Bounds.Height());
  if (!Sizeable || !whole.Contains(p)) return false;
  if (SizeGripSizingRect.Contains(p)) return true;
  if (SizingRegionBounds.Contains(p)) return false;
  const TPoint grip = EditPopupGripDirection(SizeGripCorner);
  return (grip.X < 0 && X < whole.Left + SizingOffset) || (grip.X > 0 && X >= whole.Right - SizingOffset) ||
         (grip.Y < 0 && Y < whole.Top + SizingOffset) || (grip.Y > 0 && Y >= whole.Bottom - SizingOffset);
}

void TcxCustomEditPopupWindowViewInfo::DrawBorder(TcxCanvas* ACanvas, TRect& R) {
  bool handled = false;
  int width = 0;
  if (OnCustomDrawBorder) OnCustomDrawBorder(this, ACanvas, R, handled, width);
  if (handled) {
    EditPopupInflate(R, -width);
    return;
  }
  if (NativeStyle || Painter || PopupBorderStyle == epbsSingle) {
    ACanvas->FrameRect(R, clBtnText);
    EditPopupInflate(R, -1);
    return;
  }
  switch (PopupBorderStyle) {
    case epbsFlat:
      ACanvas->DrawEdge(R, false, true);
      EditPopupInflate(R, -1);
      ACanvas->DrawEdge(R, false, false);
      EditPopupInflate(R, -1);
      break;
    case epbsFrame3D:
      ACanvas->DrawEdge(R, false, true);
      EditPopupInflate(R, -1);
      ACanvas->DrawEdge(R, false, false);
      EditPopupInflate(R, -1);
      ACanvas->FrameRect(R, ClientEdge ? clInactiveBorder : clBtnFace);
      EditPopupInflate(R, -1);
      if (ClientEdge)
        ACanvas->FrameRect(R, clBtnFace);
      else
        ACanvas->DrawEdge(R, true, true);
      EditPopupInflate(R, -1);
      break;
    default:
      break;
  }
}

void TcxCustomEditPopupWindowViewInfo::DrawSizeGrip(TcxCanvas* ACanvas) {
  ACanvas->FillRect(SizeGripRect, clBtnFace);
  // The classic grip points at the bottom right; a mirrored copy serves the other corners.
  const int w = SizeGripRect.Width(), h = SizeGripRect.Height();
  HDC dc = CreateCompatibleDC(ACanvas->Handle());
  HBITMAP bitmap = CreateCompatibleBitmap(ACanvas->Handle(), w, h);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT r{0, 0, w, h};
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawFrameControl(dc, &r, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  const int x = GripAtLeft() ? SizeGripRect.Left + w - 1 : SizeGripRect.Left;
  const int y = PanelAtTop() ? SizeGripRect.Top + h - 1 : SizeGripRect.Top;
  StretchBlt(ACanvas->Handle(), x, y, GripAtLeft() ? -w : w, PanelAtTop() ? -h : h, dc, 0, 0, w, h, SRCCOPY);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

void TcxCustomEditPopupWindowViewInfo::DrawCloseButton(TcxCanvas* ACanvas) {
  RECT r = EditPopupRECT(CloseButtonRect);
  UINT state = DFCS_CAPTIONCLOSE;
  if (CloseButtonState == cxbsPressed) state |= DFCS_PUSHED;
  if (CloseButtonState == cxbsHot) state |= DFCS_HOT;
  DrawFrameControl(ACanvas->Handle(), &r, DFC_CAPTION, state);
}

void TcxCustomEditPopupWindowViewInfo::Paint(TcxCanvas* ACanvas) {
  TRect r(0, 0, Bounds.Width(), Bounds.Height());
  if (Shadow) {
    r.Right -= kEditPopupShadowSize;
    r.Bottom -= kEditPopupShadowSize;
    ACanvas->FillRect(TRect(r.Right, r.Top + kEditPopupShadowSize, r.Right + kEditPopupShadowSize, r.Bottom + kEditPopupShadowSize), clBtnShadow);
    ACanvas->FillRect(TRect(r.Left + kEditPopupShadowSize, r.Bottom, r.Right, r.Bottom + kEditPopupShadowSize), clBtnShadow);
  }
  DrawBorder(ACanvas, r);
  if (SysPanelStyle) {
    if (PopupBorderStyle == epbsSingle)
      ACanvas->FillRect(PanelAtTop() ? TRect(r.Left, ClientRect.Top - 1, r.Right, ClientRect.Top)
                                     : TRect(r.Left, ClientRect.Bottom, r.Right, ClientRect.Bottom + 1),
                        clBtnText);
  }
  if (ClientEdge) {
    TRect edge = ClientRect;
    const int w = cxEditPopupClientEdgeWidth(PopupBorderStyle, NativeStyle || Painter);
    EditPopupInflate(edge, w);
    ACanvas->DrawEdge(edge, true, true);
    if (!(PopupBorderStyle == epbsFlat && !NativeStyle) && w > 1) {
      EditPopupInflate(edge, -1);
      ACanvas->DrawEdge(edge, true, false);
    }
  }
  if (SysPanelStyle) {
    if (Sizeable) {
      DrawSizeGrip(ACanvas);
      ACanvas->ExcludeClipRect(SizeGripRect);
    }
    if (!CloseButtonRect.IsEmpty()) {
      DrawCloseButton(ACanvas);
      ACanvas->ExcludeClipRect(CloseButtonRect);
    }
  }
  ACanvas->FillRect(ClientRect, clBtnFace);
  if (SysPanelStyle) ACanvas->FillRect(PanelAtTop() ? TRect(r.Left, r.Top, r.Right, ClientRect.Top - (PopupBorderStyle == epbsSingle ? 1 : 0))
                                                    : TRect(r.Left, ClientRect.Bottom + (PopupBorderStyle == epbsSingle ? 1 : 0), r.Right, r.Bottom),
                                       clBtnFace);
}

// ---------------------------------------------------------------------------
// TcxCustomEditPopupWindow
// ---------------------------------------------------------------------------

TcxCustomEditPopupWindow::TcxCustomEditPopupWindow(TWinControl* AOwnerControl)
    : TcxCustomPopupWindow(AOwnerControl) {}

TcxCustomEditPopupWindow::~TcxCustomEditPopupWindow() {
  if (EditPopupSizing().Sizing && HasCapture()) EditPopupSizing().Sizing = false;
}

TcxContainerViewInfoClass TcxCustomEditPopupWindow::GetViewInfoClass() {
  return TcxContainerViewInfoClass::Of<TcxCustomEditPopupWindowViewInfo>();
}

TcxCustomDropDownEdit* TcxCustomEditPopupWindow::Edit() const {
  return dynamic_cast<TcxCustomDropDownEdit*>(OwnerControl());
}

void TcxCustomEditPopupWindow::SetBorderStyle(TcxEditPopupBorderStyle Value) {
  FBorderStyle = Value;
  ViewInfo()->PopupBorderStyle = Value;
}
void TcxCustomEditPopupWindow::SetClientEdge(bool Value) {
  FClientEdge = Value;
  ViewInfo()->ClientEdge = Value;
}
void TcxCustomEditPopupWindow::SetCloseButton(bool Value) {
  FCloseButton = Value;
  ViewInfo()->CloseButton = Value;
}
void TcxCustomEditPopupWindow::SetNativeStyle(bool Value) {
  FNativeStyle = Value;
  ViewInfo()->NativeStyle = Value;
}
void TcxCustomEditPopupWindow::SetShadow(bool Value) {
  FShadow = Value;
  ViewInfo()->Shadow = Value;
}
void TcxCustomEditPopupWindow::SetSizeable(bool Value) {
  FSizeable = Value;
  ViewInfo()->Sizeable = Value;
}
void TcxCustomEditPopupWindow::SetSysPanelStyle(bool Value) {
  FSysPanelStyle = Value;
  ViewInfo()->SysPanelStyle = Value;
}

void TcxCustomEditPopupWindow::Popup(TWinControl* AFocusedControl) {
  TcxCustomDropDownEdit* edit = Edit();
  if (edit && !cxIsControlShowing(edit)) {
    edit->FinalizePopup();
    return;
  }
  TcxCustomPopupWindow::Popup(AFocusedControl);
}

bool TcxCustomEditPopupWindow::ShouldFitToWorkArea() {
  TcxCustomDropDownEdit* edit = Edit();
  return edit ? edit->ActiveProperties()->PopupFitsIntoWorkArea() : true;
}

void TcxCustomEditPopupWindow::CloseOnModalResult() {
  TcxCustomDropDownEdit* edit = Edit();
  if (!edit) {
    CloseUp();
    return;
  }
  edit->ClosePopupWithReason(ModalResult() == mrOk ? crEnter : ModalResult() == mrCancel ? crCancel : crUnknown);
}

void TcxCustomEditPopupWindow::NotifyClosing() { TcxCustomPopupWindow::NotifyClosing(); }

void TcxCustomEditPopupWindow::NotifyClosed() {
  if (EditPopupSizing().Sizing && HasCapture()) EditPopupSizing().Sizing = false;
  SetCursor(crDefault);
  TcxCustomPopupWindow::NotifyClosed();
}

void TcxCustomEditPopupWindow::CreateParams(TCreateParams& Params) {
  TcxCustomPopupWindow::CreateParams(Params);
  if (FNativeStyle) Params.WindowClass.style |= CS_DROPSHADOW;
}

void TcxCustomEditPopupWindow::AdjustClientRect(TRect& Rect) {
  const TRect extent = ViewInfo()->GetClientExtent();
  Rect = TRect(Rect.Left + extent.Left, Rect.Top + extent.Top, Rect.Right - extent.Right, Rect.Bottom - extent.Bottom);
}

void TcxCustomEditPopupWindow::CalculateViewInfo() {
  ViewInfo()->Bounds = TRect(0, 0, Width(), Height());
  ViewInfo()->Calculate();
}

void TcxCustomEditPopupWindow::ForwardChar(Char AChar) {
  if (HWND focus = GetFocus()) SendMessageW(focus, WM_CHAR, static_cast<WPARAM>(AChar), 0);
}

void TcxCustomEditPopupWindow::DXMForwardChar(TMessage& Message) {
  if (IsVisible()) ForwardChar(static_cast<Char>(Message.WParam));
}

void TcxCustomEditPopupWindow::DXMShowEditPopup(TMessage&) {
  TWinControl* focused = FShowFocusedControl;
  FShowFocusedControl = nullptr;
  Popup(focused);
}

TSize TcxCustomEditPopupWindow::MinSize() {
  CalculateViewInfo();
  const TRect extent = ViewInfo()->GetClientExtent();
  TSize result(extent.Left + extent.Right, extent.Top + extent.Bottom);
  if (FSizeable && FSysPanelStyle)
    result.cx += ViewInfo()->CloseButtonRect.Width() + ViewInfo()->SizeGripSizingRect.Width() + 10;
  return result;
}

void TcxCustomEditPopupWindow::CalculateSize() {
  ViewInfo()->SizeGripCorner = ecoBottomRight;
  TcxCustomDropDownEdit* edit = Edit();
  if (!edit) return;
  SetOwnerBounds(edit->PopupOwnerBounds());
  CalculateViewInfo();
  const TRect extent = ViewInfo()->GetClientExtent();
  TSize content;
  if (FPopupAutoSize) edit->GetPopupContentSize(content);
  int width = FPopupAutoSize ? extent.Left + extent.Right + content.cx : (FPopupWidth != 0 ? FPopupWidth : edit->Width());
  if (FSizeable && FMinWidth > 0) width = std::max(width, FMinWidth);
  const TSize minSize = MinSize();
  int height = FPopupAutoSize ? extent.Top + extent.Bottom + content.cy
                              : (FPopupHeight > 0 ? FPopupHeight : std::max(FMinHeight, minSize.cy));
  if (FSizeable && FMinHeight > 0) height = std::max(height, FMinHeight);
  FLockCheckSize = true;
  SetBounds(Left(), Top(), std::max(width, minSize.cx), std::max(height, minSize.cy));
  FLockCheckSize = false;
}

void TcxCustomEditPopupWindow::CalculatePosition(TPoint& APosition) {
  TcxCustomPopupWindow::CalculatePosition(APosition);
  TRect workArea;
  cxWorkAreaFromPoint(APosition, workArea);
  const TRect popup(APosition.X, APosition.Y, APosition.X + Width(), APosition.Y + Height());
  ViewInfo()->SizeGripCorner = cxEditPopupGripCorner(popup, OwnerScreenBounds(), workArea, GetAlignHorz(), GetAlignVert());
  if (ViewInfo()->PanelAtTop() && FShadow) APosition.Y += kEditPopupShadowSize;
  CalculateViewInfo();
}

bool TcxCustomEditPopupWindow::CanResize(int& NewWidth, int& NewHeight) {
  if (FSizeable && !FLockCheckSize && (NewWidth != Width() || NewHeight != Height())) {
    const TSize minSize = MinSize();
    NewWidth = std::max({NewWidth, FMinWidth, static_cast<int>(minSize.cx)});
    NewHeight = std::max({NewHeight, FMinHeight, static_cast<int>(minSize.cy)});
  }
  TcxCustomPopupWindow::CanResize(NewWidth, NewHeight);
  return true;
}

void TcxCustomEditPopupWindow::Resize() {
  TcxCustomPopupWindow::Resize();
  if (!HandleAllocated()) return;
  CalculateViewInfo();
  if (FShadow) {
    // The shadow's outer corners are cut away.
    const int w = Width(), h = Height(), s = kEditPopupShadowSize;
    const POINT points[] = {{0, 0}, {w - s, 0}, {w - s, s}, {w, s}, {w, h}, {s, h}, {s, h - s}, {0, h - s}};
    SetWindowRgn(WindowHandle(), CreatePolygonRgn(points, 8, WINDING), TRUE);
  } else {
    SetWindowRgn(WindowHandle(), nullptr, TRUE);
  }
}

void TcxCustomEditPopupWindow::SetCloseButtonState(TcxButtonState AState) {
  if (ViewInfo()->CloseButtonState == AState) return;
  ViewInfo()->CloseButtonState = AState;
  if (HandleAllocated()) {
    RECT r = EditPopupRECT(ViewInfo()->CloseButtonRect);
    InvalidateRect(WindowHandle(), &r, FALSE);
  }
}

TPoint TcxCustomEditPopupWindow::SizingDirection(int X, int Y) {
  TcxCustomEditPopupWindowViewInfo* info = ViewInfo();
  if (!info->IsSizingPlace(X, Y)) return TPoint();
  const TPoint grip = EditPopupGripDirection(info->SizeGripCorner);
  if (info->SizeGripSizingRect.Contains(TPoint(X, Y))) return grip;
  TPoint d;
  if (grip.X < 0 && X < info->SizingOffset) d.X = -1;
  if (grip.X > 0 && X >= Width() - info->SizingOffset) d.X = 1;
  if (grip.Y < 0 && Y < info->SizingOffset) d.Y = -1;
  if (grip.Y > 0 && Y >= Height() - info->SizingOffset) d.Y = 1;
  return d;
}

void TcxCustomEditPopupWindow::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxCustomPopupWindow::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  if (!ViewInfo()->CloseButtonRect.IsEmpty() && ViewInfo()->CloseButtonRect.Contains(TPoint(X, Y))) {
    SetCloseButtonState(cxbsPressed);
    ::SetCapture(WindowHandle());
    return;
  }
  const TPoint d = SizingDirection(X, Y);
  if (d.X == 0 && d.Y == 0) return;
  TEditPopupSizingState& s = EditPopupSizing();
  s.Sizing = true;
  s.Direction = d;
  s.GrabOffset = TPoint(d.X < 0 ? X : Width() - X, d.Y < 0 ? Y : Height() - Y);
  ::SetCapture(WindowHandle());
  SetCursor(EditPopupSizingCursor(d));
}

void TcxCustomEditPopupWindow::ApplySizing(int X, int Y) {
  TEditPopupSizingState& s = EditPopupSizing();
  TRect r = BoundsRect();
  int width = s.Direction.X < 0 ? Width() - (X - s.GrabOffset.X) : s.Direction.X > 0 ? X + s.GrabOffset.X : Width();
  int height = s.Direction.Y < 0 ? Height() - (Y - s.GrabOffset.Y) : s.Direction.Y > 0 ? Y + s.GrabOffset.Y : Height();
  if (!CanResize(width, height) || (width == Width() && height == Height())) return;
  // The edges on the owner's side stay put.
  if (s.Direction.X < 0) r.Left = r.Right - width; else r.Right = r.Left + width;
  if (s.Direction.Y < 0) r.Top = r.Bottom - height; else r.Bottom = r.Top + height;
  TRect workArea;
  POINT cursor;
  GetCursorPos(&cursor);
  cxWorkAreaFromPoint(TPoint(cursor.x, cursor.y), workArea);
  r.Left = std::max(r.Left, workArea.Left);
  r.Top = std::max(r.Top, workArea.Top);
  r.Right = std::min(r.Right, workArea.Right);
  r.Bottom = std::min(r.Bottom, workArea.Bottom);
  FLockCheckSize = true;
  SetBoundsRect(r);
  FLockCheckSize = false;
  if (TcxCustomDropDownEdit* edit = Edit()) {
    edit->NotePopupSizeChanged();
    CalculateViewInfo();
    edit->PlacePopupContent(ViewInfo()->ClientRect);
    Invalidate();
    edit->StorePopupSize();
  }
}

void TcxCustomEditPopupWindow::MouseMove(TShiftState Shift, int X, int Y) {
  TcxCustomPopupWindow::MouseMove(Shift, X, Y);
  if (EditPopupSizing().Sizing && HasCapture()) {
    ApplySizing(X, Y);
    return;
  }
  const bool overClose = !ViewInfo()->CloseButtonRect.IsEmpty() && ViewInfo()->CloseButtonRect.Contains(TPoint(X, Y));
  if (ViewInfo()->CloseButtonState != cxbsPressed) SetCloseButtonState(overClose ? cxbsHot : cxbsNormal);
  SetCursor(EditPopupSizingCursor(SizingDirection(X, Y)));
}

void TcxCustomEditPopupWindow::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxCustomPopupWindow::MouseUp(Button, Shift, X, Y);
  if (EditPopupSizing().Sizing) {
    EditPopupSizing().Sizing = false;
    if (HasCapture()) ReleaseCapture();
    SetCursor(EditPopupSizingCursor(SizingDirection(X, Y)));
    return;
  }
  if (ViewInfo()->CloseButtonState != cxbsPressed) return;
  if (HasCapture()) ReleaseCapture();
  if (ViewInfo()->CloseButtonRect.Contains(TPoint(X, Y))) {
    TcxObjectLinkScope link(this);
    if (CloseQuery() && link.Alive())
      if (TcxCustomDropDownEdit* edit = Edit()) edit->ClosePopupWithReason(crUnknown);
    if (!link.Alive()) return;
    if (IsVisible()) SetCloseButtonState(cxbsHot);
  } else {
    SetCloseButtonState(cxbsNormal);
  }
}

void TcxCustomEditPopupWindow::MouseLeft(TControl*) {
  if (ViewInfo()->CloseButtonState == cxbsHot) SetCloseButtonState(cxbsNormal);
  if (!EditPopupSizing().Sizing) SetCursor(crDefault);
}

BEGIN_CLASS(TcxCustomEditPopupWindowViewInfo, TcxContainerViewInfo, nullptr)
END_CLASS

BEGIN_CLASS(TcxCustomEditPopupWindow, TcxCustomPopupWindow, nullptr)
  b.Message<&TcxCustomEditPopupWindow::DXMForwardChar>(DXM_POPUPFORWARDCHAR);
  b.Message<&TcxCustomEditPopupWindow::DXMShowEditPopup>(DXM_SHOWPOPUPWINDOW);
END_CLASS
