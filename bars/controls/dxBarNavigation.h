// The keyboard through toolbars and menus: one process-wide controller that
// moves the selection among the accessibility helpers of the bar objects
// (arrows, Tab) and shows key tips, the short letter codes that appear over
// the items after the menu key and run an item when typed.
#pragma once

#include "bars/model/dxBarAccessibilityIntf.h"
#include "bars/model/dxBarHooks.h"

class TcxTimer;
class TCustomdxBarControl;
class TObjectList;

// The key tips on screen: the helper whose children's key tips are shown
// (nil when none), their data (owned) and the upper-case text typed so far.
struct TdxBarKeyTipsShowingState {
  TInterfacePtr<IdxBarAccessibilityHelper> ActiveContainer;
  TObjectList* KeyTipsData = nullptr;
  String TypingString;
};

class TdxBarNavigationController : public TObject, public IdxBarNavigation {
  DECLARE_CLASS(TdxBarNavigationController, TObject)
  TdxBarNavigationController() = default;
  ~TdxBarNavigationController() override;

  // The active bar control when it is enabled and not being customized (nil
  // when it fails that); without one, the open quick-customization popup.
  TCustomdxBarControl* NavigationBarControl();
  bool IsNavigationBarControl(TCustomdxBarControl* ABar);
  IdxBarAccessibilityHelper* SelectedObject() override;
  IdxBarAccessibilityHelper* SelectedObjectParent();
  // Arrows, and Tab while Ctrl is up.
  bool IsNavigationKey(Word AKey);
  bool WantsKey(Word AKey);

  // IdxBarNavigation
  bool NeedsKey(Word AKey, TShiftState AShift) override;
  void HandleKey(Word AKey, LPARAM AKeyData) override;
  void StopKeyboardHandling() override;
  void LeaveNavigationMode() override { FNavigationMode = false; }
  void SelectDefaultObject(TdxBarManager* AManager) override;
  void FocusLink(TdxBarItemLink* ALink) override;
  TObject* KeyTipRootForWindow(HWND AWnd) override;
  bool RootHasKeyTips(TObject* ARoot) override;
  void BeginKeyTipsWaiting(TObject* ARoot) override;
  void EndKeyTipsWaiting(bool AShowKeyTips) override;
  bool IsKeyTipsWaiting() override { return static_cast<bool>(FKeyTipsWaitingRootObject); }
  bool KeyTipsHandlingMode() override { return static_cast<bool>(FKeyTipsShowingState.ActiveContainer); }
  bool HasSelectedObject() override { return SelectedObject() != nullptr; }
  void AssignSelectedObject(IdxBarAccessibilityHelper* AObject, IdxBarAccessibilityHelper* AParent) override;
  void UnassignObject(IdxBarAccessibilityHelper* AObject) override;
  void SetKeyTipsShowingState(IdxBarAccessibilityHelper* AContainer, const String& ATyped) override;
  void ChangeSelectedObject(bool ASetFocus, IdxBarAccessibilityHelper* ANew,
                            IdxBarAccessibilityHelper* APrevious) override;
  bool IsNavigationMode() override { return FNavigationMode; }
  void HandleKeyFor(Word AKey, TShiftState AShift, IdxBarAccessibilityHelper* ASelected,
                    IdxBarAccessibilityHelper* AParent) override {
    HandleKey(AKey, AShift, ASelected, AParent);
  }
  void ChangeSelectedObject(bool ASetFocus, IdxBarAccessibilityHelper* ANew) {
    ChangeSelectedObject(ASetFocus, ANew, SelectedObject());
  }

  // The key with its shift state, for the selected object and its parent.
  void HandleKey(Word AKey, TShiftState AShift, IdxBarAccessibilityHelper* ASelected,
                 IdxBarAccessibilityHelper* AParent);
  // Navigation mode on, with the root's default object selected (without focus).
  void SelectDefaultObject(IdxBarAccessibilityHelper* ARoot);
  void UnselectAssignedSelectedObject();
  void BeginKeyTipsWaiting(IdxBarAccessibilityHelper* ARoot);
  bool IsKeyTipsKey(Word AKey, TShiftState AShift);
  // Whether the key counts as a key-tip key; AMatched: a key tip begins with
  // the typed text and the key; AExecute: the action of the one it completes.
  bool FindKeyTip(Word AKey, TShiftState AShift, TNotifyEvent& AExecute, bool& AMatched);
  void ProcessKeyTipKey(Word AKey, TShiftState AShift);

  bool NavigationMode() const { return FNavigationMode; }
  IdxBarAccessibilityHelper* KeyTipsWaitingRootObject() const { return FKeyTipsWaitingRootObject.get(); }
  // The waiting timer, nil when none runs: tests fire it through the timer window.
  TcxTimer* KeyTipsWaitingTimer() const { return FKeyTipsWaitingTimer; }
  const TdxBarKeyTipsShowingState& KeyTipsShowingState() const { return FKeyTipsShowingState; }

 private:
  void KeyTipsWaitingTimerHandler(TObject* Sender);
  void FreeKeyTipsWaitingTimer();
  // Shows or hides each visible key tip by the typed text.
  void RefreshKeyTipWindows();
  void DropKeyTipsOf(IdxBarAccessibilityHelper* AObject);

  bool FHandleKey = false;
  TdxBarKeyTipsShowingState FKeyTipsShowingState;
  TInterfacePtr<IdxBarAccessibilityHelper> FKeyTipsWaitingRootObject;
  TcxTimer* FKeyTipsWaitingTimer = nullptr;
  bool FNavigationMode = false;
  TInterfacePtr<IdxBarAccessibilityHelper> FSelectedObject;
  TInterfacePtr<IdxBarAccessibilityHelper> FSelectedObjectParent;
};

// The controller the bar controls' start-up makes; nil outside.
TdxBarNavigationController* dxBarNavigationController();
void dxBarNavigationInitialize();
void dxBarNavigationFinalize();

// The beep of a typed key that fits no key tip; replaceable so that a test
// can count beeps. Returns the previous replacement (nil: the system's).
using TdxBarBeepProc = BOOL(WINAPI*)(UINT AType);
TdxBarBeepProc dxBarSetBeepProc(TdxBarBeepProc AProc);
