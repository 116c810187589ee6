// A radio button that keeps the platform's radio button (checking, sibling
// grouping, keys) but draws itself through the library's look-and-feel: an
// owner-drawn button whose circle comes from the look-and-feel painter or
// the visual style, with the library's caption, focus rectangle, background,
// hot tracking and context menu.
#pragma once

#include "foundation/cxControls.h"
#include "foundation/cxControlsTracking.h"
#include "foundation/cxLookAndFeels.h"
#include "foundation/cxScrollBar.h"
#include "platform/gui/StdCtrls.h"

class TcxCanvas;
class TControlCanvas;

DECLARE_ENUM(TcxRadioButtonState, rbsDisabled, rbsHot, rbsNormal, rbsPressed)

// The painter's button state a radio button's glyph is drawn in.
TcxButtonState cxRadioButtonStateToButtonState(TcxRadioButtonState AState);

class TcxRadioButton : public TRadioButton,
                       public IcxMouseTrackingCaller,
                       public IcxLookAndFeelAccess,
                       public IcxLookAndFeelContainerMarker {
  DECLARE_CLASS(TcxRadioButton, TRadioButton)
  explicit TcxRadioButton(TComponent* AOwner);
  ~TcxRadioButton() override;

  bool Focused() override;
  // The whole client rectangle, without erasing.
  void Invalidate() override;

  TcxLookAndFeel* LookAndFeel() const { return FLookAndFeel; }
  void SetLookAndFeel(TcxLookAndFeel* Value) { FLookAndFeel->Assign(Value); }
  // A platform popup menu or a component that answers the library's popup
  // menu interface; anything else is taken as none.
  TComponent* PopupMenuComponent() const { return FPopupMenu; }
  void SetPopupMenuComponent(TComponent* Value);
  // The platform's setter fills the same slot.
  void SetPopupMenu(TPopupMenu* Value) override;
  TPopupMenu* PopupMenu() override;
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  TcxRadioButtonState State() const { return FState; }
  const TRect& ButtonRect() const { return FButtonRect; }
  int Column() const { return FColumn; }
  int Row() const { return FRow; }
  void SetColumnRow(int AColumn, int ARow) {
    FColumn = AColumn;
    FRow = ARow;
  }

  // IcxMouseTrackingCaller
  void TrackedMouseLeft() override;
  // IcxLookAndFeelAccess
  TcxLookAndFeel* GetLookAndFeel() override { return FLookAndFeel; }

  // Virtual operations, in their order.
  virtual void AdjustCaptionRect(TRect& ARect, bool AIsNative);
  virtual bool ShowPopupMenu(TComponent* APopupMenu, int X, int Y);
  virtual void FillBackground();
  virtual void DrawCaption(TcxCanvas* ACanvas, bool AIsNative);
  virtual bool IsInplaceButton() { return false; }
  virtual bool UsesParentBackground();
  virtual bool IsNativeStyle();
  virtual bool DrawsTransparent();
  virtual bool HasNonOpaqueBackground();
  virtual void LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues);
  virtual void Paint(bool AFocusOnly);
  virtual void UpdateState(TcxMouseButton AButton, TShiftState AShift, const TPoint& APoint);
  // A button of a group of buttons answers true with the group's caption font
  // and its painter's text colour (clDefault when the painter gives none).
  virtual bool GetGroupCaptionLook(TFont*& /*AFont*/, TColor& /*ATextColor*/) { return false; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateHandle() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DoEnter() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  void CNDrawItem(TWMDrawItem& Message);
  void CNMeasureItem(TWMMeasureItem& Message);
  void CNKeyDown(TWMKey& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMContextMenu(TWMContextMenu& Message);
  void BMSetCheck(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMSysColorChange(TMessage& Message);
  void WMWindowPosChanged(TMessage& Message);
  // The canvas the button paints on while it draws.
  TcxCanvas* PaintCanvas() const { return FCanvas; }

 private:
  TcxCustomLookAndFeelPainterClass ButtonPainter();
  void InvalidateButton();
  void SetState(TcxRadioButtonState AState);
  void UpdateStateAtCursor();

  TRect FButtonRect;
  TcxCanvas* FCanvas = nullptr;
  int FColumn = 0;
  int FRow = 0;
  TControlCanvas* FControlCanvas = nullptr;
  TcxLookAndFeel* FLookAndFeel = nullptr;
  TComponent* FPopupMenu = nullptr;
  TcxRadioButtonState FState = rbsNormal;
  bool FTransparent = false;
};
