// A navigation controller for the tests of the accessibility helpers: it
// stands in the navigation seam for its lifetime and records what the
// helpers tell it.
#pragma once

#include "bars/model/dxBarHooks.h"

#include <string>
#include <vector>

// Swaps itself into the slot behind dxBarNavigation() and turns the calls it gets into plain data
// for a test to read. Some calls add text to Log or a pointer to Unassigned, in order; others
// overwrite a pointer field, so just the latest value is left. The fields are public, so a test
// can also preset Selected and NavigationMode to choose the answers given back.
class TBarNavigationRecorder : public IdxBarNavigation {
 public:
  // Previous is read before the body overwrites the slot. The destructor puts it back, so nested
  // recorders must go in reverse order.
  TBarNavigationRecorder() : Previous(dxBarNavigation()) { dxBarNavigation() = this; }
  ~TBarNavigationRecorder() { dxBarNavigation() = Previous; }
  TBarNavigationRecorder(const TBarNavigationRecorder&) = delete;
  TBarNavigationRecorder& operator=(const TBarNavigationRecorder&) = delete;

  bool NeedsKey(Word, TShiftState) override { return false; }
  void HandleKey(Word, LPARAM) override {}
  void StopKeyboardHandling() override { Log.push_back(L"stop"); }
  void SelectDefaultObject(TdxBarManager*) override {}
  void FocusLink(TdxBarItemLink*) override {}
  IdxBarAccessibilityHelper* SelectedObject() override { return Selected; }
  void AssignSelectedObject(IdxBarAccessibilityHelper* AObject, IdxBarAccessibilityHelper* AParent) override {
    Selected = AObject;
    SelectedParent = AParent;
  }
  // Selected stays as it is, even when it is the object that goes.
  void UnassignObject(IdxBarAccessibilityHelper* AObject) override { Unassigned.push_back(AObject); }
  void SetKeyTipsShowingState(IdxBarAccessibilityHelper* AContainer, const String& ATyped) override {
    ShownContainer = AContainer;
    Log.push_back(L"show '" + ATyped + L"'");
  }
  // Leaves SelectedParent alone; AssignSelectedObject sets that, without a log entry.
  void ChangeSelectedObject(bool ASetFocus, IdxBarAccessibilityHelper* ANew, IdxBarAccessibilityHelper*) override {
    Log.push_back(ASetFocus ? L"select with focus" : L"select");
    Selected = ANew;
  }
  bool IsNavigationMode() override { return NavigationMode; }
  void HandleKeyFor(Word AKey, TShiftState, IdxBarAccessibilityHelper* ASelected,
                    IdxBarAccessibilityHelper*) override {
    Log.push_back(L"key " + std::to_wstring(AKey));
    KeySelected = ASelected;
  }

  IdxBarNavigation* Previous;
  IdxBarAccessibilityHelper* Selected = nullptr;
  IdxBarAccessibilityHelper* SelectedParent = nullptr;
  IdxBarAccessibilityHelper* ShownContainer = nullptr;
  IdxBarAccessibilityHelper* KeySelected = nullptr;
  bool NavigationMode = false;
  std::vector<IdxBarAccessibilityHelper*> Unassigned;
  std::vector<String> Log;
};
