// Stand-in accessibility helpers for the tests of the bar helpers and of
// keyboard navigation: a small tree whose bounds, selectability, key tips
// and answers to keys the test chooses, and a key-tip windows manager that
// records what it is asked.
#pragma once

#include "bars/controls/dxBarAccessibility.h"
#include "bars/model/dxBarHooks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

inline int gBarAccTestLiveHelpers = 0;

class TBarAccTestHelper : public TdxBarAccessibilityHelper {
  DECLARE_CLASS(TBarAccTestHelper, TdxBarAccessibilityHelper)
  TBarAccTestHelper(TBarAccTestHelper* AParent, const TRect& ABounds, bool ASelectable)
      : TdxBarAccessibilityHelper(nullptr), ParentHelper(AParent), Bounds(ABounds), SelectableAnswer(ASelectable) {
    ++gBarAccTestLiveHelpers;
    if (AParent) AParent->Children.push_back(this);
  }
  ~TBarAccTestHelper() override { --gBarAccTestLiveHelpers; }

  TBarAccTestHelper* ParentHelper;
  TRect Bounds;
  bool SelectableAnswer;
  bool Hidden = false;
  String Assigned, Default = L"Y";
  std::vector<TBarAccTestHelper*> Children;
  int Executed = 0;

  int ChildCount() override { return static_cast<int>(Children.size()); }
  TcxAccessibilityHelper* ChildAt(int AIndex) override { return Children.at(AIndex); }
  int IndexOfChild(TcxAccessibilityHelper* AChild) override {
    for (size_t i = 0; i < Children.size(); ++i)
      if (Children[i] == AChild) return static_cast<int>(i);
    return -1;
  }
  TcxAccessibilityHelper* Parent() override { return ParentHelper; }
  TRect ScreenBounds(int) override { return Bounds; }
  int AccessibleState(int) override { return Hidden ? STATE_SYSTEM_INVISIBLE : 0; }
  bool Selectable() override { return SelectableAnswer && Visible(); }
  String AssignedKeyTip() override { return Assigned; }
  String DefaultKeyTip() override { return Default; }
  // Like a button: keyboard handling ends, then the "click".
  void ExecuteKeyTip(TObject*) override {
    if (!IsOwnerObjectLive()) return;  // as the item helpers: a gone item runs nothing
    if (IdxBarNavigation* navigation = dxBarNavigationControllerInstance()) navigation->StopKeyboardHandling();
    ++Executed;
  }

  // What keyboard navigation asks of a helper.
  TdxBarManager* Manager = nullptr;
  bool KnowsManager = true;  // false: the base's answer (an exception)
  IdxBarKeyTipWindowsManager* Windows = nullptr;  // a root's key-tip windows
  bool KeyTipEnabled = true;
  Word HandlesKey = 0;  // ProcessNavigationKey takes this key
  std::vector<Word> Offered;
  std::vector<Word> WantedKeys;
  int LockSeenWhenSelected = -1;
  bool LastSetFocus = false;
  bool ThrowOnSelect = false;

  TdxBarManager* BarManager() override { return KnowsManager ? Manager : TdxBarAccessibilityHelper::BarManager(); }
  bool KeyTipsAvailable(IdxBarKeyTipWindowsManager*& AWindowsManager) override {
    if (!Windows) return TdxBarAccessibilityHelper::KeyTipsAvailable(AWindowsManager);
    AWindowsManager = Windows;
    return true;
  }
  void FillKeyTipInfo(TdxBarKeyTipInfo& AKeyTipInfo) override {
    TdxBarAccessibilityHelper::FillKeyTipInfo(AKeyTipInfo);
    AKeyTipInfo.Enabled = KeyTipEnabled;
    AKeyTipInfo.BasePoint = TPoint((Bounds.Left + Bounds.Right) / 2, (Bounds.Top + Bounds.Bottom) / 2);
    AKeyTipInfo.HorzAlign = taCenter;
    AKeyTipInfo.VertAlign = vaCenter;
  }
  bool ProcessNavigationKey(Word& AKey) override {
    Offered.push_back(AKey);
    return HandlesKey != 0 && AKey == HandlesKey;
  }
  bool WantsNavigationKey(Word AKey) override {
    for (Word key : WantedKeys)
      if (key == AKey) return true;
    return false;
  }
  void MarkSelected(bool ASetFocus) override {
    if (Manager) LockSeenWhenSelected = Manager->ChangingFocusedItemControlLockCount();
    LastSetFocus = ASetFocus;
    if (ThrowOnSelect) throw EdxException(L"refused");
    TdxBarAccessibilityHelper::MarkSelected(ASetFocus);
  }
};

// The helpers of one tree, each kept by its "owner" (the test) with one reference.
class TBarAccTestTree {
 public:
  TBarAccTestHelper* Add(TBarAccTestHelper* AParent, const TRect& ABounds, bool ASelectable) {
    auto* helper = Make<TBarAccTestHelper>(AParent, ABounds, ASelectable);
    Kept.emplace_back(helper);
    return helper;
  }
  std::vector<TInterfacePtr<IdxBarAccessibilityHelper>> Kept;
};

class TBarAccTestWindows : public IdxBarKeyTipWindowsManager {
 public:
  void CreateKeyTipWindow(const String& AKeyTip, const TPoint& ABasePoint, TObject*& AWindow, bool AEnabled,
                          TcxAlignmentVert AVertAlign, TAlignment AHorzAlign) override {
    AWindow = Made.emplace_back(MakeOwned<TObject>()).get();
    Live.emplace_back(AWindow, AKeyTip);
    Log.push_back(AKeyTip + L" at " + std::to_wstring(ABasePoint.X) + L"," + std::to_wstring(ABasePoint.Y) +
                  (AEnabled ? L"" : L" disabled") + (AVertAlign == vaBottom ? L" bottom" : L"") +
                  (AHorzAlign == taRightJustify ? L" right" : L""));
  }
  void DeleteKeyTipWindow(TObject* AWindow) override {
    Log.push_back(L"delete");
    for (auto it = Live.begin(); it != Live.end(); ++it)
      if (it->first == AWindow) {
        Live.erase(it);
        return;
      }
    ADD_FAILURE() << "asked to delete a window it did not make, or twice";
  }
  void KeyTipWindowsChanged() override { ++Changes; }
  // The key tips whose windows are up, in the order they were made.
  std::vector<String> Shown() const {
    std::vector<String> r;
    for (const auto& [window, keyTip] : Live) r.push_back(keyTip);
    return r;
  }
  std::vector<Owned<TObject>> Made;
  std::vector<std::pair<TObject*, String>> Live;
  std::vector<String> Log;
  int Changes = 0;
};
