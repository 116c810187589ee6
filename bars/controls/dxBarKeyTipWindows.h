// The small windows that show key tips over the items of a bar, and the one
// process-wide manager that makes, places and deletes them.
#pragma once

#include "bars/controls/dxBarAccessibility.h"

#include <vector>

// Where a key-tip window of ASize goes: ABasePoint is its left, centre or
// right edge (AHorzAlign) and its top, centre or bottom edge (AVertAlign).
TRect dxBarKeyTipWindowBounds(const TPoint& ABasePoint, const TSize& ASize, TAlignment AHorzAlign,
                              TcxAlignmentVert AVertAlign);

class TdxBarKeyTipWindow;

class TdxBarKeyTipWindowsManager : public TObject, public IdxBarKeyTipWindowsManager {
  DECLARE_CLASS(TdxBarKeyTipWindowsManager, TObject)
  TdxBarKeyTipWindowsManager() = default;
  ~TdxBarKeyTipWindowsManager() override;

  void CreateKeyTipWindow(const String& AKeyTip, const TPoint& ABasePoint, TObject*& AWindow, bool AEnabled,
                          TcxAlignmentVert AVertAlign, TAlignment AHorzAlign) override;
  void DeleteKeyTipWindow(TObject* AWindow) override;
  // Paints the windows shown by the last pass at once.
  void KeyTipWindowsChanged() override;

  int WindowCount() const { return static_cast<int>(FWindows.size()); }
  HWND WindowHandleAt(int AIndex) const;
  String WindowTextAt(int AIndex) const;
  bool WindowEnabledAt(int AIndex) const;

 private:
  std::vector<TdxBarKeyTipWindow*> FWindows;
};

void dxBarKeyTipWindowsInitialize();
void dxBarKeyTipWindowsFinalize();
