// The base of item controls that place a real child window (the inner
// window) over their field on a bar: it subclasses that window, routes its
// focus, key and mouse messages between the window, the item's events and the
// bar system, keeps the window where the layout puts the field, and gives the
// keyboard focus back to where it came from when editing ends.
#pragma once

#include "bars/controls/dxBarItemControls.h"
#include "bars/model/dxBarEditItems.h"

#include <functional>

class TdxBarWinControl : public TdxBarItemControl, public IdxBarWindowItemControl {
  DECLARE_CLASS(TdxBarWinControl, TdxBarItemControl)
  using TdxBarItemControl::TdxBarItemControl;
  ~TdxBarWinControl() override;

  TdxBarWindowItem* WindowItem() const { return dynamic_cast<TdxBarWindowItem*>(Item()); }
  bool HasInnerWindow() { return Handle() != nullptr && IsWindow(Handle()); }
  // The bar is enabled, and so is the inner window when it exists.
  bool CanTakeFocus();
  TPoint WindowToParentPoint(TPoint APoint);
  TPoint ParentToWindowPoint(TPoint APoint);
  // Where the inner window stands in the bar's client area; empty while the
  // control is disabled or the item shows no field.
  TRect WindowRect();
  void SetWindowRect(const TRect& AValue);
  bool Focused() const { return FFocused; }
  bool Focusing() const { return FFocusing; }
  int KeyPressedInside() const { return FKeyPressedInside; }
  bool OnGlass() const { return FOnGlass; }
  // A buffered repaint of the inner window on glass is pending: the bar sets
  // it when it answers the window's colour message on glass.
  bool InnerControlBufferedPaint() const { return FInnerControlBufferedPaint; }
  void SetInnerControlBufferedPaint(bool AValue) { FInnerControlBufferedPaint = AValue; }

  virtual void HookWindowProc();
  virtual void UnhookWindowProc(bool ADestroy);
  // Runs ALeave (a step of the control's destruction that takes the focus from its window)
  // with the link, its item, the links' owner, the bar, the manager and the form kept: the
  // item's OnExit and its text's storing run there, and a handler that frees one of them
  // frees it once the control has gone, not under the rest of its teardown.
  void LeaveFocusAsItGoes(const std::function<void()>& ALeave);
  virtual void ForwardMousePress(bool AByMouse);
  virtual HWND Handle() = 0;
  virtual String Text();
  virtual void DeactivateWindow(bool ASave) = 0;
  virtual bool IsMenuKeyDown(Word AKey, TShiftState AShift);
  virtual bool IsMenuKeyUp(Word AKey, TShiftState AShift);
  virtual void AdjustTextRect() {}
  virtual void LoadTextFromItem();
  virtual void SetFocused(bool AValue);
  virtual void SetText(const String& AValue);
  virtual void RefreshWindowLook();
  virtual void StoreTextToItem();
  virtual void HandleMenuKeyDown(Word& AKey, TShiftState AShift);
  virtual void HandleMenuKeyUp(Word& AKey, TShiftState AShift);
  virtual void FilterWindowMessage(TMessage& AMessage);

  // The inner window's previous procedure handles the message.
  void DefaultHandler(void* AMessage) override;
  bool HasWindow() override { return true; }
  bool ClickExecutesItem() override;
  bool CanLeaveFor(TdxBarManager* AManager) override;
  bool IsSelectable() override;
  void BecomeInactive(bool AImmediately) override;
  void Press(bool AByMouse) override;
  void ReleasePress(bool AIsSelected, bool& AStop) override;
  void EnabledStateChanged() override;
  bool OwnsWindow(HWND AWnd) override;
  bool ClickClosesMenus() override { return false; }
  void HandleKeyDown(Word& AKey, TShiftState AShift) override;
  void HandleKeyUp(Word& AKey, TShiftState AShift) override;
  void HandleKeyPress(Char& AKey) override;

  // A mouse message of another window goes to the inner window at the same screen point.
  void PassMouseMessage(HWND ASource, const TMessage& AMessage);

  // IdxBarWindowItemControl
  bool IsWindowFocused() override { return FFocused; }
  String EditedText() override { return Text(); }
  void SetEditedText(const String& AValue) override { SetText(AValue); }
  bool BarWindowShown() override;
  void FocusFromItem() override;
  void PaintEditInterior(TCanvas* ACanvas, const TRect& ARect, const String& AText) override;
  void ApplyEditLook(TCustomListBox*) override {}
  TWinControl* BarWindowControl() override;
  TdxBarPainterClass ControlPainter() override { return Painter(); }

 protected:
  String AccessibilityHelperClass() override { return L"TdxBarWinControlAccessibilityHelper"; }
  // Editing ends: the text goes to the item, the bar leaves the selection.
  void TabOut(TShiftState AShift);
  void AcceptInput();
  void CancelInput();
  // The cursor in the bar's client coordinates.
  TPoint CursorInParent();

  bool FFocusing = false;
  bool FInnerControlBufferedPaint = false;

 private:
  void InstanceWndProc(TMessage& AMessage);
  void ReturnFocusAfterEditing();
  bool FilterMouseMessage(TMessage& AMessage);
  void FilterKillFocus(TMessage& AMessage);

  WNDPROC FDefWndProc = nullptr;
  HWND FHookedWindow = nullptr;
  bool FFocused = false;
  // Esc is ending the editing: the text is given up even after the key went up.
  bool FCancelling = false;
  int FKeyPressedInside = 0;
  bool FOnGlass = false;
  WNDPROC FPrevDefWndProc = nullptr;
  TRect FWindowRect;
};

// A window control whose in-place window has the focus: it keeps the
// selection, and its keys, while the mouse moves over other items. One the
// mouse only passes over is active (its field drawn hot) but not focused.
bool dxBarIsFocusedWinControl(TdxBarItemControlBase* AControl);
