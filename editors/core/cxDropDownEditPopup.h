// The popup window of the drop-down editors: a border in one of four
// styles, an optional client edge and shadow, an optional system panel along
// the edge away from the editor with a close button and a size grip, size
// limits and placement that keeps the grip in the corner away from the
// editor.
#pragma once

#include "editors/core/cxEditStyles.h"
#include "foundation/cxContainerPopup.h"

class TcxCustomDropDownEdit;
class TcxCustomEditPopupWindowViewInfo;
class TcxSizeFrame;

DECLARE_ENUM(TcxEditCorner, ecoTopLeft, ecoTopRight, ecoBottomLeft, ecoBottomRight)

// Asked without a canvas for the width only.
using TcxCustomDrawBorderEvent = TClosure<void(TcxCustomEditPopupWindowViewInfo* AViewInfo, TcxCanvas* ACanvas,
                                                const TRect& R, bool& AHandled, int& ABorderWidth)>;

// Border width and client-edge width by border style (classic look).
int cxEditPopupBorderWidth(TcxEditPopupBorderStyle AStyle, bool ANativeOrSkinned);
int cxEditPopupClientEdgeWidth(TcxEditPopupBorderStyle AStyle, bool ANativeOrSkinned);
// The grip corner of a popup placed at APopup next to AOwner inside AWorkArea.
// The most content a popup beside AOwner can show: the larger free space
// beside the owner in the direction, the whole work area across it, less
// the shadow and the client extent sums.
TSize cxEditPopupMaxContentSize(const TRect& AOwner, const TRect& AWorkArea, TcxPopupDirection ADirection,
                                bool AShadow, const TSize& AExtent);
TcxEditCorner cxEditPopupGripCorner(const TRect& APopup, const TRect& AOwner, const TRect& AWorkArea,
                                    TcxPopupAlignHorz AHorz, TcxPopupAlignVert AVert);

class TcxCustomEditPopupWindowViewInfo : public TcxContainerViewInfo {
  DECLARE_CLASS(TcxCustomEditPopupWindowViewInfo, TcxContainerViewInfo)
  TcxCustomEditPopupWindowViewInfo() = default;

  // ---- introduced, in slot order
  virtual void Calculate();
  virtual void DrawBorder(TcxCanvas* ACanvas, TRect& R);
  virtual int GetBorderExtent();
  // Left, top, right and bottom widths around the client rectangle.
  virtual TRect GetClientExtent();
  virtual int GetSysPanelHeight();
  virtual bool IsSizingPlace(int X, int Y);

  void PaintContent(TcxCanvas* ACanvas) override;
  // The sizing direction at a point (-1, 0 or 1 each way; (0, 0) no sizing place).
  TPoint EditPopupSizingDirection(int X, int Y) const;
  bool PanelAtTop() const { return SizeGripCorner == ecoTopLeft || SizeGripCorner == ecoTopRight; }
  bool GripAtLeft() const { return SizeGripCorner == ecoTopLeft || SizeGripCorner == ecoBottomLeft; }

  TcxCustomDrawBorderEvent OnCustomDrawBorder;
  TcxEditPopupBorderStyle PopupBorderStyle = epbsDefault;
  bool ClientEdge = false;
  bool CloseButton = false;
  TRect CloseButtonRect;
  TcxLookAndFeelKind CloseButtonStyle = lfStandard;
  int CloseButtonNativeState = 0;
  TcxButtonState CloseButtonState = cxbsNormal;
  int MinSysPanelHeight = 0;
  bool Sizeable = false;
  TcxEditCorner SizeGripCorner = ecoBottomRight;
  TRect SizeGripRect;
  TRect SizeGripSizingRect;
  TRect SizingRegionBounds;
  int SizingOffset = 0;
  int SysPanelHeight = 0;
  bool SysPanelStyle = false;

 protected:
  int FBorderWidth = 0;
  TRect FExtent;
  void DrawSizeGrip(TcxCanvas* ACanvas);
  void DrawCloseButton(TcxCanvas* ACanvas);
  // The window's visual style draws the panel.
  bool UsesWindowTheme() const;
  TColor PanelLineColor() const;
};

class TcxCustomEditPopupWindow : public TcxCustomPopupWindow {
  DECLARE_CLASS(TcxCustomEditPopupWindow, TcxCustomPopupWindow)
  explicit TcxCustomEditPopupWindow(TWinControl* AOwnerControl);
  ~TcxCustomEditPopupWindow() override;

  // ---- introduced, in slot order
  virtual void CalculateViewInfo();
  // Hands a typed character to the focused window of the popup.
  virtual void ForwardChar(Char AChar);
  virtual TSize MinSize();

  void Popup(TWinControl* AFocusedControl) override;
  using TcxCustomPopupWindow::Popup;
  void CalculateSize() override;
  void CalculatePosition(TPoint& APosition) override;
  void CorrectBoundsWithDesktopWorkArea(TPoint& APosition) override;
  bool CanResize(int& NewWidth, int& NewHeight) override;
  // A press on the editor that closes the popup is noted there, so that it
  // does not open the popup again.
  bool ConsumeClosingClick(HWND AWnd, UINT AMsg, const TPoint& APoint, TShiftState AShift) override;

  TcxCustomDropDownEdit* Edit() const;
  TcxCustomEditPopupWindowViewInfo* ViewInfo() const {
    return static_cast<TcxCustomEditPopupWindowViewInfo*>(TcxCustomPopupWindow::ViewInfo());
  }
  TcxEditPopupBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TcxEditPopupBorderStyle Value);
  bool ClientEdge() const { return FClientEdge; }
  void SetClientEdge(bool Value);
  bool CloseButton() const { return FCloseButton; }
  void SetCloseButton(bool Value);
  int MinHeight() const { return FMinHeight; }
  void SetMinHeight(int Value) { FMinHeight = Value; }
  int MinWidth() const { return FMinWidth; }
  void SetMinWidth(int Value) { FMinWidth = Value; }
  int MinSysPanelHeight() const { return ViewInfo()->MinSysPanelHeight; }
  void SetMinSysPanelHeight(int Value) { ViewInfo()->MinSysPanelHeight = Value; }
  bool NativeStyle() const { return FNativeStyle; }
  void SetNativeStyle(bool Value);
  bool PopupAutoSize() const { return FPopupAutoSize; }
  void SetPopupAutoSize(bool Value) { FPopupAutoSize = Value; }
  int PopupHeight() const { return FPopupHeight; }
  void SetPopupHeight(int Value) { FPopupHeight = Value; }
  int PopupWidth() const { return FPopupWidth; }
  void SetPopupWidth(int Value) { FPopupWidth = Value; }
  bool Shadow() const { return FShadow; }
  void SetShadow(bool Value);
  bool ShowContentWhileResize() const { return FShowContentWhileResize; }
  void SetShowContentWhileResize(bool Value) { FShowContentWhileResize = Value; }
  bool Sizeable() const { return FSizeable; }
  void SetSizeable(bool Value);
  bool SysPanelStyle() const { return FSysPanelStyle; }
  void SetSysPanelStyle(bool Value);
  TcxSizeFrame* SizeFrame() const { return FSizeFrame; }
  // The control the posted show request focuses.
  void SetShowFocusedControl(TWinControl* AControl) { FShowFocusedControl = AControl; }
  // Size checks are off while the editor places the popup.
  void LockCheckSize(bool ALock) { FLockCheckSize = ALock; }

 protected:
  TcxContainerViewInfoClass GetViewInfoClass() override;
  bool ShouldFitToWorkArea() override;
  void CloseOnModalResult() override;
  void NotifyClosing() override;
  void NotifyClosed() override;
  void CreateParams(TCreateParams& Params) override;
  void AdjustClientRect(TRect& Rect) override;
  void Resize() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseLeft(TControl* AControl) override;
  void DXMForwardChar(TMessage& Message);
  void DXMShowEditPopup(TMessage& Message);
  void WMCancelMode(TMessage& Message);
  void WMCaptureChanged(TMessage& Message);

 private:
  // The press on the grip, the frame or the close button ends without a release.
  void CancelMouseTracking();
  void SetCloseButtonState(TcxButtonState AState);
  TPoint SizingDirection(int X, int Y);
  void SetSizingCursor(int X, int Y);
  // The screen rectangle a sizing drag to (X, Y) gives; false when nothing changes.
  bool SizingRect(int X, int Y, TRect& ARect);
  bool ApplySizedBounds(const TRect& ARect);

  bool FLockCheckSize = false;
  bool FPopupAutoSize = false;
  TcxEditPopupBorderStyle FBorderStyle = epbsDefault;
  bool FClientEdge = false;
  bool FCloseButton = false;
  int FMinHeight = 0;
  int FMinWidth = 0;
  bool FNativeStyle = false;
  int FPopupHeight = 0;
  int FPopupWidth = 0;
  bool FShadow = false;
  bool FShowContentWhileResize = false;
  bool FSizeable = false;
  TcxSizeFrame* FSizeFrame = nullptr;  // shown while sizing without live content
  bool FSysPanelStyle = false;
  TWinControl* FShowFocusedControl = nullptr;
};

// The private message that hands a typed character to an open popup.
inline constexpr UINT DXM_POPUPFORWARDCHAR = 0x8096;
