// The base of the accessibility helpers of the bar system and the key tips
// they show. A bar helper adds to the accessible object what keyboard
// navigation needs: arrow-key neighbours found by geometry, tab order through
// the tree of helpers, the selection the navigation controller holds, and key
// tips: short letter codes shown over the objects of one level, made unique
// within it.
#pragma once

#include "bars/controls/cxAccessibility.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/gui/StdCtrls.h"

#include <vector>

class TObjectList;

// Creates, deletes and shows the small windows of key tips; whatever object
// the root of a key-tip level hands out.
class IdxBarKeyTipWindowsManager {
 public:
  // Makes a window for the key tip at the base point and keeps it in AWindow.
  virtual void CreateKeyTipWindow(const String& AKeyTip, const TPoint& ABasePoint, TObject*& AWindow, bool AEnabled,
                                  TcxAlignmentVert AVertAlign, TAlignment AHorzAlign) = 0;
  virtual void DeleteKeyTipWindow(TObject* AWindow) = 0;
  // Called once after the windows of a level were shown or hidden.
  virtual void KeyTipWindowsChanged() = 0;

 protected:
  ~IdxBarKeyTipWindowsManager() = default;
};

// The process-wide manager of key-tip windows that the roots of the helper
// trees (docks, floating toolbars) hand out; nil before the bar controls
// layer has started.
IdxBarKeyTipWindowsManager* dxBarKeyTipWindowsManager();

struct TdxBarKeyTipInfo {
  String KeyTip;
  TPoint BasePoint;  // screen
  TAlignment HorzAlign = taLeftJustify;
  TcxAlignmentVert VertAlign = vaTop;
  bool Visible = false;
  bool Enabled = false;
  TNotifyEvent OnExecute;
};

// One key tip of a shown level, with its window while shown.
class TdxBarKeyTipData : public TObject {
  DECLARE_CLASS(TdxBarKeyTipData, TObject)
  explicit TdxBarKeyTipData(const TdxBarKeyTipInfo& AKeyTipInfo) : FKeyTipInfo(AKeyTipInfo) {}

  const String& KeyTip() const { return FKeyTipInfo.KeyTip; }
  // Made unique within its level by appending digits.
  void SetKeyTip(const String& AValue) { FKeyTipInfo.KeyTip = AValue; }
  const TPoint& BasePoint() const { return FKeyTipInfo.BasePoint; }
  TAlignment HorzAlign() const { return FKeyTipInfo.HorzAlign; }
  TcxAlignmentVert VertAlign() const { return FKeyTipInfo.VertAlign; }
  bool Visible() const { return FKeyTipInfo.Visible; }
  bool Enabled() const { return FKeyTipInfo.Enabled; }
  const TNotifyEvent& OnExecute() const { return FKeyTipInfo.OnExecute; }
  // The key tip as typed keys are compared with it: upper case, by the user's locale.
  String NormalizedKeyTip() const;
  TObject* KeyTipWindow() const { return FKeyTipWindow; }
  // The helper whose action the tip runs: kept while the tip is listed, so
  // that an item control rebuilt under the shown tips leaves a helper that
  // answers as gone rather than a freed one.
  void SetOwnerHelper(IdxBarAccessibilityHelper* AHelper) { FOwnerHelper = AHelper; }
  IdxBarAccessibilityHelper* OwnerHelper() const { return FOwnerHelper.get(); }

  // Unless shown, the manager makes the window; hiding has it deleted.
  void ShowKeyTipWindow(IdxBarKeyTipWindowsManager* AKeyTipWindowsManager);
  void HideKeyTipWindow(IdxBarKeyTipWindowsManager* AKeyTipWindowsManager);

 private:
  TdxBarKeyTipInfo FKeyTipInfo;
  TObject* FKeyTipWindow = nullptr;
  TInterfacePtr<IdxBarAccessibilityHelper> FOwnerHelper;
};

// Makes the key tips of a list of TdxBarKeyTipData unique (exact,
// case-sensitive comparison): entries that share a key tip are numbered in
// list order, padded to the digits of their count ("B01" .. "B12"); a key tip
// that begins another one gets "1" appended. Passes repeat until one changes nothing.
void dxBarMakeKeyTipsUnique(TObjectList* AKeyTips);

class TdxBarAccessibilityHelper : public TcxAccessibilityHelper, public IdxBarAccessibilityHelper {
  DECLARE_CLASS(TdxBarAccessibilityHelper, TcxAccessibilityHelper)
  explicit TdxBarAccessibilityHelper(TObject* AOwnerObject) : TcxAccessibilityHelper(AOwnerObject) {}

  // The one count, for the bar interface too.
  int _AddRef() override { return TcxAccessibilityHelper::_AddRef(); }
  int _Release() override { return TcxAccessibilityHelper::_Release(); }
  TcxAccessibilityHelper* GetHelper() override { return this; }
  void OwnerObjectDestroyed() override { DetachOwner(); }
  TdxBarAccessibilityHelper* GetBarHelper() override { return this; }
  IdxBarAccessibilityHelper* GetRootHelper() override;
  bool IsSelected() override;

  // The owner goes: the navigation controller forgets this helper wherever it holds it.
  void DetachOwner() override;

  // The helper of the parent, and of a child, as bar helpers (nil when none, or not one).
  TdxBarAccessibilityHelper* GetParent();
  TdxBarAccessibilityHelper* ChildByIndex(int AIndex);

  // 1. Asks the key-tip parent; false without one.
  bool KeyTipsAvailable(IdxBarKeyTipWindowsManager*& AWindowsManager) override;
  // 2. True.
  bool AllowsChildNavigation(Word AKey) override;
  // 3, 4. No answer in the base (EdxException): every concrete helper gives
  // its manager and the helper of the whole bar.
  TdxBarManager* BarManager() override;
  TdxBarAccessibilityHelper* BarLevelObject() override;
  // 5. The nearest of the selectable objects that lie that way from this one,
  // measured from the navigation controller's selected object.
  IdxBarAccessibilityHelper* FindNeighbourInDirection(int ADirection) override;
  // 6, 7. Not handled, not wanted.
  bool ProcessNavigationKey(Word& AKey) override;
  bool WantsNavigationKey(Word AKey) override;
  // 8. The parent's next child in tab order from this helper's place.
  IdxBarAccessibilityHelper* NextSiblingInTabOrder(TShiftState AShift) override;
  // 9, 10. This helper becomes the controller's selected object (its parent
  // the selected object's parent); unselected, both are cleared.
  void MarkSelected(bool ASetFocus) override;
  void MarkUnselected(IdxBarAccessibilityHelper* ASelectedObject) override;
  // 11, 12. The user's key tip and a generated one: no answer in the base
  // (EdxException); item and caption-button helpers give them.
  virtual String AssignedKeyTip();
  virtual String DefaultKeyTip();
  // 13. The assigned key tip, else the default one, at most 3 characters.
  virtual String EffectiveKeyTip();
  // 14. A new key tip from FillKeyTipInfo.
  virtual TdxBarKeyTipData* CreateKeyTipData();
  // 15. Key tip, visibility and the execute action; descendants add the base
  // point, the alignments and the enabled state.
  virtual void FillKeyTipInfo(TdxBarKeyTipInfo& AKeyTipInfo);
  // 16. Appends CreateKeyTipData.
  virtual void AddOwnKeyTipData(TObjectList* AKeyTips);
  // 17. For a visible helper: each selectable child adds its own key tip,
  // each other child its children's.
  virtual void AddChildrenKeyTipData(TObjectList* AKeyTips);
  // 18. The parent helper.
  TdxBarAccessibilityHelper* KeyTipScopeParent() override;
  // 19. Whether the object opens its own level of key tips: its selectability.
  bool IsKeyTipScope() override;
  // 20. What typing the key tip does: nothing here.
  virtual void ExecuteKeyTip(TObject* Sender);
  // 21. Escape in key-tip mode: the level above shows its key tips with this
  // helper selected; at the top, keyboard handling ends.
  void LeaveKeyTipScope() override;
  // 22-24. The children that navigation steps through: the ordinary ones here.
  virtual TdxBarAccessibilityHelper* NavigationChild(int AIndex);
  virtual int NavigationChildCount();
  virtual int NavigationChildIndex(TdxBarAccessibilityHelper* AChild);
  // 25. The next selectable object in tab order after the child at AIndex
  // (backward with ssShift), climbing to the parent when the children run
  // out and wrapping around at the root.
  virtual TdxBarAccessibilityHelper* NextChildInTabOrder(int AIndex, TShiftState AShift);

  // Nil for an invisible helper; the helper itself when selectable; else the
  // first found among its children.
  TdxBarAccessibilityHelper* GetFirstSelectableObject();
  // The key tips of this level (the children's), made unique.
  void BuildKeyTipsList(TObjectList* AKeyTips);
  // Adds the visible selectable helpers of this subtree other than
  // AExcluded that lie in the direction from ABounds, not looking below
  // AExcluded or below an invisible helper.
  void GatherNavigationCandidates(TdxBarAccessibilityHelper* AExcluded, int ADirection, const TRect& ABounds,
                                  std::vector<TdxBarAccessibilityHelper*>& ACandidates);

 private:
  // The first (forward) or last selectable helper below this one, through
  // helpers that are not selectable; nil when none.
  TdxBarAccessibilityHelper* FindSelectableDescendant(bool AGoForward);
};

// The bar helper behind an interface; nil for nil.
TdxBarAccessibilityHelper* dxBarHelperOf(IdxBarAccessibilityHelper* AHelper);

// Whether a candidate's bounds lie in an arrow direction (0 left, 1 up,
// 2 right, 3 down) from the source's: beside it for left and right, wholly
// above or below it and overlapping it across for up and down.
bool dxBarLiesInDirection(const TRect& ACandidate, const TRect& ASource, int ADirection);

// What a control that opens a bar menu offers the menu's key tips as the
// level above them ({6411B5B8-FFF8-42BD-BFD4-0B53151C97DC}).
class IdxBarAccessibleObject {
 public:
  virtual IdxBarAccessibilityHelper* GetAccessibilityHelper() = 0;

 protected:
  ~IdxBarAccessibleObject() = default;
};
