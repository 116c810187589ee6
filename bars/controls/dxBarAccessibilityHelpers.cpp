/*
 * Answers accessibility clients, keyboard navigation and key tips for docks, bars, menus, marks,
 * caption buttons and bar items, with one helper object per control. The helpers form a tree: a
 * dock or menu leads to bars, a bar to its items and caption buttons. A key goes to the selected
 * object's helper and, from an item, climbs to its bar's helper; questions about neighbours climb
 * the same way and are settled by link order or by screen rectangles. A helper can outlive its
 * control, so methods fetch the owner through an accessor that gives null once it is gone. Default
 * actions are posted to a message window, which dxBarAccessibilityHelpersInitialize must create
 * first and dxBarAccessibilityHelpersFinalize drains.
 */
#include "bars/controls/dxBarAccessibilityHelpers.h"

#include "bars/controls/dxBarApplicationMenuControl.h"
#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarDockControl.h"
#include "bars/controls/dxBarItemControls.h"
#include "bars/controls/dxBarPainter.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/controls/dxBarWinControls.h"
#include "bars/model/dxBarCaptionButtons.h"
#include "bars/model/dxBarHooks.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarToolbars.h"
#include "foundation/cxClasses.h"
#include "foundation/cxControlsTimer.h"
#include "foundation/dxCore.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/gui/ShiftState.h"

#include <algorithm>
#include <vector>

IMPLEMENT_CLASS(TdxDockControlAccessibilityHelper, TdxBarAccessibilityHelper, nullptr)
IMPLEMENT_CLASS(TCustomdxBarControlAccessibilityHelper, TdxBarAccessibilityHelper, nullptr)
IMPLEMENT_CLASS(TdxBarControlAccessibilityHelper, TCustomdxBarControlAccessibilityHelper, nullptr)
IMPLEMENT_CLASS(TdxBarSubMenuControlAccessibilityHelper, TCustomdxBarControlAccessibilityHelper, nullptr)
IMPLEMENT_CLASS(TdxBarApplicationMenuControlAccessibilityHelper, TdxBarSubMenuControlAccessibilityHelper, nullptr)
IMPLEMENT_CLASS(TdxBarControlMarkAccessibilityHelper, TdxBarAccessibilityHelper, nullptr)
IMPLEMENT_CLASS(TdxBarCaptionButtonsAccessibilityHelper, TdxBarAccessibilityHelper, nullptr)
IMPLEMENT_CLASS(TdxBarCaptionButtonAccessibilityHelper, TdxBarAccessibilityHelper, nullptr)
IMPLEMENT_CLASS(TdxBarItemControlAccessibilityHelper, TdxBarAccessibilityHelper, nullptr)
IMPLEMENT_CLASS(TdxBarButtonLikeControlAccessibilityHelper, TdxBarItemControlAccessibilityHelper, nullptr)
IMPLEMENT_CLASS(TdxBarButtonControlAccessibilityHelper, TdxBarButtonLikeControlAccessibilityHelper, nullptr)
IMPLEMENT_CLASS(TdxBarSubItemControlAccessibilityHelper, TdxBarButtonLikeControlAccessibilityHelper, nullptr)
IMPLEMENT_CLASS(TdxBarWinControlAccessibilityHelper, TdxBarItemControlAccessibilityHelper, nullptr)

namespace {

// The directions of neighbours (the arrow keys' order).
constexpr int dxBarHelperLeft = 0;
constexpr int dxBarHelperUp = 1;
constexpr int dxBarHelperRight = 2;
constexpr int dxBarHelperDown = 3;

// Alt+A .. Alt+Z as shortcut values.
constexpr TShortCut dxBarAltA = 16449;
constexpr TShortCut dxBarAltZ = 16474;

// The one message of the default-action window: LPARAM is a helper that
// holds a reference for the message.
constexpr UINT DXM_BAR_ACCESSIBLEDEFAULTACTION = WM_APP + 0x120;

// A null object comes back as null, because dynamic_cast accepts it; callers chain these
// conversions and test only the final result.
TcxAccessibilityHelper* dxBarHelperObjectOf(TObject* AObject) { return dynamic_cast<TcxAccessibilityHelper*>(AObject); }

TdxBarAccessibilityHelper* dxBarBarHelperObjectOf(TObject* AObject) {
  return dynamic_cast<TdxBarAccessibilityHelper*>(AObject);
}

// Null goes straight through, so an absent selection or a link without a control ends as "no
// helper" with no test at the call site.
TdxBarAccessibilityHelper* dxBarItemHelperOf(TdxBarItemControl* AControl) {
  return AControl ? dxBarBarHelperObjectOf(AControl->IAccessibilityHelper()) : nullptr;
}

// A link can be there without a control of this type, and then the answer is null; the chains
// built on it, such as dxBarItemHelperOf(dxBarControlOfLink(link)), accept that.
TdxBarItemControl* dxBarControlOfLink(TdxBarItemLink* ALink) {
  return ALink ? dynamic_cast<TdxBarItemControl*>(ALink->Control()) : nullptr;
}

TRect dxBarOffsetRect(const TRect& R, const TPoint& AOffset) {
  return TRect(R.Left + AOffset.X, R.Top + AOffset.Y, R.Right + AOffset.X, R.Bottom + AOffset.Y);
}

// Something not shown answers an empty rectangle rather than its last window position, so it
// cannot be hit by a point or chosen as a neighbour by its old place.
TRect dxBarVisibleWindowRect(HWND AWnd, bool AVisible) { return AVisible ? dxBarGetWindowRect(AWnd) : TRect(); }

bool dxBarIsWindowShown(HWND AWnd) { return AWnd && ::IsWindowVisible(AWnd); }

// The selection moves through the navigation controller; without one the
// object is marked directly.
void dxBarSelectByKeyboard(bool ASetFocus, TdxBarAccessibilityHelper* ANew) {
  // A null target leaves the present selection alone. That is what happens when a menu has no
  // selectable link to move to.
  if (!ANew) return;
  if (IdxBarNavigation* navigation = dxBarNavigationControllerInstance())
    navigation->ChangeSelectedObject(ASetFocus, ANew, navigation->SelectedObject());
  else
    ANew->MarkSelected(ASetFocus);
}

void dxBarStopKeyboardHandling() {
  if (IdxBarNavigation* navigation = dxBarNavigationControllerInstance()) navigation->StopKeyboardHandling();
}

// GetKeyState reports the key as of the message being handled, with the high bit set while it is
// down. The low bit is a toggle state, hence the mask.
bool dxBarKeyHeld(int AKey) { return (GetKeyState(AKey) & 0x8000) != 0; }

// Runs the default actions of item helpers after the client's call has
// returned: a click may close the program or free the bar.
class TdxBarAccessibleActionWindow : public TcxMessageWindow {
  DECLARE_CLASS(TdxBarAccessibleActionWindow, TcxMessageWindow)
  TdxBarAccessibleActionWindow() : TcxMessageWindow(TMessageOnly{true}) {}

  // The message carries a raw pointer, so the reference taken here is what keeps the helper alive
  // until it is handled. It is given back in exactly one place: here when posting fails, in
  // HandleMessage, or in DropPending.
  void Post(TdxBarItemControlAccessibilityHelper* AHelper) {
    AHelper->_AddRef();
    FPosted = true;
    if (!PostMessageW(Handle(), DXM_BAR_ACCESSIBLEDEFAULTACTION, 0, reinterpret_cast<LPARAM>(AHelper)))
      AHelper->_Release();
  }

  // The actions not run yet let go of their helpers.
  void DropPending() {
    // Nothing was ever posted, so there is no queue to look through and no need to ask for the
    // window handle. The flag is not cleared once set; a later drain of an empty queue simply ends
    // at the first PeekMessageW.
    if (!FPosted) return;
    MSG msg;
    // The same message number as lower and upper bound restricts the loop to this window's default
    // actions. PM_REMOVE takes each one out without dispatching it, so the click is not run and
    // only the reference from Post is released.
    while (PeekMessageW(&msg, Handle(), DXM_BAR_ACCESSIBLEDEFAULTACTION, DXM_BAR_ACCESSIBLEDEFAULTACTION, PM_REMOVE))
      reinterpret_cast<TdxBarItemControlAccessibilityHelper*>(msg.lParam)->_Release();
  }

 protected:
  void HandleMessage(TMessage& AMessage) override {
    if (AMessage.Msg != DXM_BAR_ACCESSIBLEDEFAULTACTION) {
      TcxMessageWindow::HandleMessage(AMessage);
      return;
    }
    // LPARAM is read back as the same type that Post cast from. With multiple bases another
    // pointer type could point elsewhere in the object, so both casts must change together.
    auto* helper = reinterpret_cast<TdxBarItemControlAccessibilityHelper*>(AMessage.LParam);
    // The posted reference passes to the holder, which lets go also when the click raises.
    TInterfacePtr<IdxBarAccessibilityHelper> hold(helper);
    // The holder already has its own reference, so dropping the posted one cannot destroy the
    // helper here. Released before the holder was made, it could have been the last one.
    helper->_Release();
    // The control may have been destroyed between the post and this message. The helper survives
    // through its reference, but the action then has nothing to click and is passed over.
    if (TdxBarItemControl* control = helper->IsOwnerObjectLive() ? helper->ItemControl() : nullptr)
      control->PressAndClick(false);
  }

 private:
  bool FPosted = false;
};

IMPLEMENT_CLASS(TdxBarAccessibleActionWindow, TcxMessageWindow, nullptr)

TdxBarAccessibleActionWindow*& dxBarAccessibleActionWindow() {
  // A reference to the pointer is returned so that initialization and finalization can assign it.
  // It is null before the first and after the second, and callers have to test it.
  static TdxBarAccessibleActionWindow* window = nullptr;
  return window;
}

// Where a client's step from the child at AIndex leads among the container's
// children: the next or previous one, or the nearest shown one that way;
// AIndex itself when there is none.
int dxBarNavigateAmongChildren(TcxAccessibilityHelper* AContainer, int AIndex, int ADirection) {
  // Next and previous go by index and take hidden children too; only the four directions look at
  // visibility. At the ends the index stays put: with 3 children, next from index 2 answers 2 and
  // previous from 0 answers 0.
  const int count = AContainer->ChildCount();
  if (ADirection == cxAccessibleNavigateNext) return AIndex + 1 < count ? AIndex + 1 : AIndex;
  if (ADirection == cxAccessibleNavigatePrevious) return AIndex > 0 ? AIndex - 1 : AIndex;
  TcxAccessibilityHelper* source = AContainer->ChildAt(AIndex);
  if (!source) return AIndex;
  std::vector<int> indexes;
  std::vector<TRect> rects;
  // The two vectors grow together, so a position in rects is the same position in indexes. From
  // child 1 of 4 with child 2 hidden, indexes holds 0 and 3, and a best of 1 means child 3. Using
  // best directly as a child index would give the wrong child.
  for (int i = 0; i < count; ++i)
    if (TcxAccessibilityHelper* child = AContainer->ChildAt(i); i != AIndex && child && child->Visible()) {
      indexes.push_back(i);
      rects.push_back(child->ScreenBounds(CHILDID_SELF));
    }
  const int best = dxBarPickNearestInDirection(source->ScreenBounds(CHILDID_SELF), rects, ADirection, false);
  return best >= 0 ? indexes[best] : AIndex;
}

}  // namespace

// ---------------------------------------------------------------------------
// TdxDockControlAccessibilityHelper
// ---------------------------------------------------------------------------

TdxDockControl* TdxDockControlAccessibilityHelper::DockControl() const {
  // The liveness test has to come before the cast, since a client may still hold this helper after
  // the dock is destroyed. The other methods go through this accessor and treat null as "no dock".
  return IsOwnerObjectLive() ? static_cast<TdxDockControl*>(OwnerObject()) : nullptr;
}

// Only a dock that serves as the extra pane of an application menu has a parent here, namely that
// menu. Other docks answer null and are roots of their helper tree. Comparing with
// ExtraPaneDockControl keeps a different dock inside the same menu from claiming that place.
TcxAccessibilityHelper* TdxDockControlAccessibilityHelper::Parent() {
  TdxDockControl* dock = DockControl();
  auto* menu = dock ? dynamic_cast<TdxBarApplicationMenuControl*>(dock->Parent()) : nullptr;
  return menu && menu->ExtraPaneDockControl() == dock ? dxBarHelperObjectOf(menu->IAccessibilityHelper()) : nullptr;
}

// Children are the bars counted row by row, as if the rows were laid end to end. With rows of 2
// and 3 columns, index 3 passes the first row, becomes 1, and names the second column of the
// second row. An index past the last row falls out of the loop as null.
TcxAccessibilityHelper* TdxDockControlAccessibilityHelper::ChildAt(int AIndex) {
  TdxDockControl* dock = DockControl();
  if (!dock || AIndex < 0) return nullptr;
  for (TdxDockRow* row : dock->RowList()) {
    if (AIndex < row->ColCount()) return dxBarHelperObjectOf(row->Col(AIndex)->BarControl()->IAccessibilityHelper());
    AIndex -= row->ColCount();
  }
  return nullptr;
}

// The sum has to follow the same walk over rows as ChildAt, as IndexOfChild and the navigation
// loops run from 0 up to this count.
int TdxDockControlAccessibilityHelper::ChildCount() {
  TdxDockControl* dock = DockControl();
  int count = 0;
  if (dock)
    for (TdxDockRow* row : dock->RowList()) count += row->ColCount();
  return count;
}

int TdxDockControlAccessibilityHelper::IndexOfChild(TcxAccessibilityHelper* AChild) {
  const int count = ChildCount();
  for (int i = 0; i < count; ++i)
    if (ChildAt(i) == AChild) return i;
  return -1;
}

HWND TdxDockControlAccessibilityHelper::OwnerObjectWindow() {
  TdxDockControl* dock = DockControl();
  return dock && dock->HandleAllocated() ? dock->WindowHandle() : nullptr;
}

// The child id is ignored, because each child has a helper of its own and answers for itself.
TRect TdxDockControlAccessibilityHelper::ScreenBounds(int) {
  return dxBarVisibleWindowRect(OwnerObjectWindow(), Visible());
}

// Zero means shown with no special state. A dock whose window is not created yet has a null handle
// and counts as invisible.
int TdxDockControlAccessibilityHelper::AccessibleState(int) {
  return dxBarIsWindowShown(OwnerObjectWindow()) ? 0 : STATE_SYSTEM_INVISIBLE;
}

int TdxDockControlAccessibilityHelper::AccessibleRole(int) { return ROLE_SYSTEM_PANE; }
int TdxDockControlAccessibilityHelper::SupportedFeatures(int) { return cxAccessibleLocation; }

// AIndex is written only when a child is hit. Where rectangles overlap, the lowest index wins. A
// point over no child is reported as the dock itself, without checking it against the dock's own
// bounds.
int TdxDockControlAccessibilityHelper::ChildAtPoint(TPoint APoint, int& AIndex) {
  const int count = ChildCount();
  for (int i = 0; i < count; ++i)
    if (TcxAccessibilityHelper* child = ChildAt(i); child && child->ScreenBounds(CHILDID_SELF).Contains(APoint)) {
      AIndex = i;
      return cxAccessibleHitChild;
    }
  return cxAccessibleHitSelf;
}

int TdxDockControlAccessibilityHelper::NavigateFrom(int AIndex, int ADirection) {
  return dxBarNavigateAmongChildren(this, AIndex, ADirection);
}

TdxBarManager* TdxDockControlAccessibilityHelper::BarManager() {
  TdxDockControl* dock = DockControl();
  return dock ? dock->BarManager() : nullptr;
}

// The out parameter is assigned on failure as well, so the caller sees null rather than an old
// value when there is no windows manager.
bool TdxDockControlAccessibilityHelper::KeyTipsAvailable(IdxBarKeyTipWindowsManager*& AWindowsManager) {
  AWindowsManager = dxBarKeyTipWindowsManager();
  return AWindowsManager != nullptr;
}

// ---------------------------------------------------------------------------
// TCustomdxBarControlAccessibilityHelper
// ---------------------------------------------------------------------------

TCustomdxBarControl* TCustomdxBarControlAccessibilityHelper::BarControl() const {
  return IsOwnerObjectLive() ? static_cast<TCustomdxBarControl*>(OwnerObject()) : nullptr;
}

// Indexes follow the view info's list of item controls, which exists only once the bar has a view
// info. Until then, and for an index out of range, the answer is null. ChildAt, ChildCount and
// IndexOfChild rely on this same order.
TdxBarItemControl* TCustomdxBarControlAccessibilityHelper::ItemControlAt(int AIndex) {
  TCustomdxBarControl* bar = BarControl();
  TCustomdxBarControlViewInfo* viewInfo = bar ? bar->ViewInfo() : nullptr;
  if (!viewInfo || AIndex < 0 || AIndex >= viewInfo->ItemControlCount()) return nullptr;
  return viewInfo->ItemControlViewInfoAt(AIndex)->Control();
}

int TCustomdxBarControlAccessibilityHelper::IndexOfItemControl(TdxBarItemControl* AControl) {
  TCustomdxBarControl* bar = BarControl();
  return bar && bar->ViewInfo() && AControl ? bar->ViewInfo()->GetItemControlIndex(AControl) : -1;
}

TcxAccessibilityHelper* TCustomdxBarControlAccessibilityHelper::ChildAt(int AIndex) {
  TdxBarItemControl* control = ItemControlAt(AIndex);
  return control ? dxBarHelperObjectOf(control->IAccessibilityHelper()) : nullptr;
}

int TCustomdxBarControlAccessibilityHelper::ChildCount() {
  TCustomdxBarControl* bar = BarControl();
  return bar && bar->ViewInfo() ? bar->ViewInfo()->ItemControlCount() : 0;
}

// The child is matched by its item control rather than by helper pointer. A helper that is not an
// item helper, or whose control is gone, gives -1; so does null, because dynamic_cast passes it
// on.
int TCustomdxBarControlAccessibilityHelper::IndexOfChild(TcxAccessibilityHelper* AChild) {
  auto* item = dynamic_cast<TdxBarItemControlAccessibilityHelper*>(AChild);
  return item ? IndexOfItemControl(item->ItemControl()) : -1;
}

HWND TCustomdxBarControlAccessibilityHelper::OwnerObjectWindow() {
  TCustomdxBarControl* bar = BarControl();
  return bar && bar->HandleAllocated() ? bar->WindowHandle() : nullptr;
}

TRect TCustomdxBarControlAccessibilityHelper::ScreenBounds(int) {
  return dxBarVisibleWindowRect(OwnerObjectWindow(), Visible());
}

int TCustomdxBarControlAccessibilityHelper::AccessibleState(int) {
  return dxBarIsWindowShown(OwnerObjectWindow()) ? 0 : STATE_SYSTEM_INVISIBLE;
}

int TCustomdxBarControlAccessibilityHelper::SupportedFeatures(int) { return cxAccessibleLocation; }

// The bar does the hit test itself, unlike a dock, which compares its children's rectangles. A
// place between items, or an object there that is not an item control, counts as the bar itself.
int TCustomdxBarControlAccessibilityHelper::ChildAtPoint(TPoint APoint, int& AIndex) {
  TCustomdxBarControl* bar = BarControl();
  if (!bar) return cxAccessibleHitNone;
  const int index = IndexOfItemControl(dynamic_cast<TdxBarItemControl*>(bar->ItemControlAtScreenPoint(APoint)));
  if (index < 0) return cxAccessibleHitSelf;
  AIndex = index;
  return cxAccessibleHitChild;
}

int TCustomdxBarControlAccessibilityHelper::NavigateFrom(int AIndex, int ADirection) {
  return dxBarNavigateAmongChildren(this, AIndex, ADirection);
}

TdxBarManager* TCustomdxBarControlAccessibilityHelper::BarManager() {
  TCustomdxBarControl* bar = BarControl();
  return bar ? bar->BarManager() : nullptr;
}

// An item helper asks its parent bar for this level, and neighbours are gathered from the object
// returned here. A bar is its own level; two helpers with different levels therefore belong to
// different bars.
TdxBarAccessibilityHelper* TCustomdxBarControlAccessibilityHelper::BarLevelObject() { return this; }

// The arrows and Tab are the edit's own while it has the keyboard; an edit
// the arrows merely selected on their way (active, not focused) lets them go on.
bool TCustomdxBarControlAccessibilityHelper::AllowsChildNavigation(Word) {
  TCustomdxBarControl* bar = BarControl();
  return !dxBarIsFocusedWinControl(bar ? bar->SelectedControl() : nullptr);
}

// Ctrl+Tab goes to the next toolbar and Ctrl+Shift+Tab to the previous one; without Ctrl the step
// stays with the items. Tab is turned into an arrow direction along the bar, so it follows the
// same rules as the arrows, including what happens at the ends.
TdxBarAccessibilityHelper* TCustomdxBarControlAccessibilityHelper::NextChildInTabOrder(int AIndex,
                                                                                        TShiftState AShift) {
  TCustomdxBarControl* bar = BarControl();
  if (!bar) return nullptr;
  const bool backward = AShift.Contains(ssShift);
  if (AShift.Contains(ssCtrl)) {
    TCustomdxBarControl* next = bar->FindNextToolbar(!backward);
    return next ? dxBarBarHelperObjectOf(next->IAccessibilityHelper()) : nullptr;
  }
  int direction = backward ? dxBarHelperLeft : dxBarHelperRight;
  // On a vertical bar the direction must be Up or Down, because a toolbar's TurnedDirection maps
  // those back to Left and Right along the links. Tab gives Down, which turns into Right and so
  // into the next link.
  if (bar->IsRealVertical()) direction = backward ? dxBarHelperUp : dxBarHelperDown;
  TdxBarAccessibilityHelper* child = NavigationChild(AIndex);
  return child ? dxBarHelperOf(child->FindNeighbourInDirection(direction)) : nullptr;
}

// A bar with no other bar for its hidden items raises instead of answering null.
// ExecuteKeyTipThroughOverflow catches EdxException for this reason, so a new caller must be ready
// for it too.
TdxBarAccessibilityHelper* TCustomdxBarControlAccessibilityHelper::OverflowBarHelper() { throw EdxException(L""); }

void TCustomdxBarControlAccessibilityHelper::KeyTipPointOfChild(TdxBarItemControl* AItemControl, TPoint& APoint,
                                                                TAlignment& AHorzAlign,
                                                                TcxAlignmentVert& AVertAlign) {
  // By default the tip is centred on the item. An item of 100..140 by 20..40 gets the point (120,
  // 30); without a helper the rectangle is empty and the point is (0, 0).
  TdxBarAccessibilityHelper* item = dxBarItemHelperOf(AItemControl);
  const TRect r = item ? item->ScreenBounds(CHILDID_SELF) : TRect();
  APoint = TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  AHorzAlign = taCenter;
  AVertAlign = vaCenter;
}

// The general search works by geometry: the bar level gathers the candidates, their screen
// rectangles are lined up in the same order, and the nearest one in the direction wins. The result
// may belong to another bar, which NavigateHorizontally of a sub-menu takes into account. Null
// means there is nothing that way.
TdxBarAccessibilityHelper* TCustomdxBarControlAccessibilityHelper::NeighbourOfChild(TdxBarItemControl* AItemControl,
                                                                                     int ADirection) {
  TdxBarAccessibilityHelper* item = dxBarItemHelperOf(AItemControl);
  TdxBarAccessibilityHelper* level = BarLevelObject();
  if (!item || !level) return nullptr;
  const TRect bounds = item->ScreenBounds(CHILDID_SELF);
  std::vector<TdxBarAccessibilityHelper*> candidates;
  level->GatherNavigationCandidates(item, ADirection, bounds, candidates);
  std::vector<TRect> rects;
  rects.reserve(candidates.size());
  for (TdxBarAccessibilityHelper* candidate : candidates) rects.push_back(candidate->ScreenBounds(CHILDID_SELF));
  const int best = dxBarPickNearestInDirection(bounds, rects, ADirection, false);
  return best >= 0 ? candidates[best] : nullptr;
}

// A bar that is the manager's focused bar has to give the focus up through BarLostFocus. Otherwise
// clearing its selected item is enough, since the manager does not hold it as focused.
void TCustomdxBarControlAccessibilityHelper::ReleaseKeyboardSelection() {
  TCustomdxBarControl* bar = BarControl();
  if (!bar) return;
  TdxBarManager* manager = bar->BarManager();
  if (manager && manager->FocusedBarControl() == static_cast<IdxBarControl*>(bar))
    bar->BarLostFocus();
  else
    bar->SetSelectedItemControl(nullptr);
}

// Offers the key to the bar's selected item with the modifiers held at this moment. False also
// covers a bar that is gone, so the caller goes on with its own handling.
bool TCustomdxBarControlAccessibilityHelper::PassKeyToBar(Word& AKey) {
  TCustomdxBarControl* bar = BarControl();
  return bar && bar->PassKeyToSelectedItem(AKey, KeyboardStateToShiftState());
}

void TCustomdxBarControlAccessibilityHelper::MakeSelectionVisible() {
  TCustomdxBarControl* bar = BarControl();
  if (TdxBarItemControl* selected = bar ? bar->SelectedControl() : nullptr) bar->MakeItemVisible(selected);
}

// ---------------------------------------------------------------------------
// TdxBarControlAccessibilityHelper
// ---------------------------------------------------------------------------

TdxBarControl* TdxBarControlAccessibilityHelper::Toolbar() const {
  // The static_cast rests on dxBarCreateBarControlAccessibilityHelper, which makes this helper
  // only after a dynamic_cast to TdxBarControl has succeeded. BarControl supplies the null for a
  // destroyed owner.
  return static_cast<TdxBarControl*>(BarControl());
}

TCustomdxBarControl* TdxBarControlAccessibilityHelper::TargetBarControl() { return BarControl(); }

namespace {

// Null at each step means that the toolbar shows no caption buttons as a child. ChildAt,
// ChildCount and IndexOfChild all ask this function, which keeps their view of that extra child
// the same.
TcxAccessibilityHelper* dxBarCaptionButtonsHelperOf(TdxBarControl* AToolbar) {
  TdxBarCaptionButtons* buttons = AToolbar ? AToolbar->CaptionButtons() : nullptr;
  IdxBarAccessibilityHelper* helper = buttons ? buttons->IAccessibilityHelper() : nullptr;
  return helper ? helper->GetHelper() : nullptr;
}

}  // namespace

// The caption buttons come after the items as one more child. A toolbar with 5 items has them at
// index 5. Without caption buttons that index gives null and ChildCount stays at 5. The base count
// must be called here, as the overridden one already includes the extra child.
TcxAccessibilityHelper* TdxBarControlAccessibilityHelper::ChildAt(int AIndex) {
  const int items = TCustomdxBarControlAccessibilityHelper::ChildCount();
  if (AIndex == items) return dxBarCaptionButtonsHelperOf(Toolbar());
  return TCustomdxBarControlAccessibilityHelper::ChildAt(AIndex);
}

int TdxBarControlAccessibilityHelper::ChildCount() {
  const int items = TCustomdxBarControlAccessibilityHelper::ChildCount();
  return dxBarCaptionButtonsHelperOf(Toolbar()) ? items + 1 : items;
}

int TdxBarControlAccessibilityHelper::IndexOfChild(TcxAccessibilityHelper* AChild) {
  if (AChild && AChild == dxBarCaptionButtonsHelperOf(Toolbar())) return ChildCount() - 1;
  return TCustomdxBarControlAccessibilityHelper::IndexOfChild(AChild);
}

// The dock holding the toolbar is its parent. With no dock control the toolbar stands alone at the
// root, which KeyTipsAvailable also uses to tell the two cases apart.
TcxAccessibilityHelper* TdxBarControlAccessibilityHelper::Parent() {
  TdxBarControl* toolbar = Toolbar();
  TdxDockControl* dock = toolbar ? toolbar->DockControl() : nullptr;
  return dock ? dxBarHelperObjectOf(dock->IAccessibilityHelper()) : nullptr;
}

String TdxBarControlAccessibilityHelper::AccessibleName(int) {
  TdxBarControl* toolbar = Toolbar();
  return toolbar ? toolbar->GetCaptionText() : String();
}

int TdxBarControlAccessibilityHelper::AccessibleRole(int) { return ROLE_SYSTEM_TOOLBAR; }

// A toolbar with a parent leaves the answer to the inherited rule. One without a parent has nobody
// above it to ask and takes the global windows manager directly.
bool TdxBarControlAccessibilityHelper::KeyTipsAvailable(IdxBarKeyTipWindowsManager*& AWindowsManager) {
  if (Parent()) return TCustomdxBarControlAccessibilityHelper::KeyTipsAvailable(AWindowsManager);
  AWindowsManager = dxBarKeyTipWindowsManager();
  return AWindowsManager != nullptr;
}

// Answers null for an ordinary toolbar. A result means that this toolbar is the extra pane of an
// application menu, and then keys, neighbours and the release of the keyboard follow the menu's
// rules instead of the toolbar's.
TdxBarApplicationMenuControlAccessibilityHelper* TdxBarControlAccessibilityHelper::PaneMenuHelper() {
  auto* pane = dynamic_cast<TdxBarExtraPaneControl*>(Toolbar());
  TdxBarApplicationMenuControl* menu = pane ? pane->Menu() : nullptr;
  return menu ? dynamic_cast<TdxBarApplicationMenuControlAccessibilityHelper*>(menu->AccessibilityHelper()) : nullptr;
}

void TdxBarControlAccessibilityHelper::ReleaseKeyboardSelection() {
  // The pane gives the keyboard back to its menu, which stays open (the pane
  // took it as a menu does, not as the manager's focused toolbar).
  if (PaneMenuHelper()) {
    // Clearing the selection can run code that destroys the pane, so the link scope is asked
    // before the pane is touched again.
    if (TCustomdxBarControl* pane = Toolbar()) {
      TcxObjectLinkScope alive(pane);
      pane->SetSelectedItemControl(nullptr);
      if (alive.Alive()) pane->SetIsActive(false);
    }
    return;
  }
  TCustomdxBarControlAccessibilityHelper::ReleaseKeyboardSelection();
}

// The order decides who gets the key: first the inherited handling, then the menu when this is its
// pane, and last the toolbar's selected item. A pane's key does not reach the item through
// PassKeyToBar here, as the menu's answer is returned whether it took the key or not.
bool TdxBarControlAccessibilityHelper::ProcessNavigationKey(Word& AKey) {
  if (TCustomdxBarControlAccessibilityHelper::ProcessNavigationKey(AKey)) return true;
  if (TdxBarApplicationMenuControlAccessibilityHelper* menu = PaneMenuHelper()) return menu->ProcessNavigationKey(AKey);
  TdxBarControl* toolbar = Toolbar();
  if (!toolbar) return false;
  // On a vertical toolbar the arrows change places before the item sees them, Left with Up and
  // Right with Down, so an item can handle them as if the bar were horizontal. AKey is a
  // reference, so the caller also sees the exchanged key when the item does not take it.
  if (toolbar->IsRealVertical()) {
    switch (AKey) {
      case VK_LEFT: AKey = VK_UP; break;
      case VK_UP: AKey = VK_LEFT; break;
      case VK_RIGHT: AKey = VK_DOWN; break;
      case VK_DOWN: AKey = VK_RIGHT; break;
      default: break;
    }
  }
  return PassKeyToBar(AKey);
}

// The toolbar as a whole takes the focus with no particular item named.
void TdxBarControlAccessibilityHelper::MarkSelected(bool) {
  if (TdxBarControl* toolbar = Toolbar()) toolbar->BarGetFocus(nullptr);
}

void TdxBarControlAccessibilityHelper::MarkUnselected(IdxBarAccessibilityHelper* ASelectedObject) {
  TCustomdxBarControlAccessibilityHelper::MarkUnselected(ASelectedObject);
  TdxBarControl* toolbar = Toolbar();
  // The item still selected after the inherited step is painted again, because its look depends on
  // whether the keyboard is on the bar.
  if (TdxBarItemControl* selected = toolbar ? toolbar->SelectedControl() : nullptr)
    toolbar->RepaintItemControl(selected);
}

int TdxBarControlAccessibilityHelper::TurnedDirection(int ADirection) {
  TdxBarControl* toolbar = Toolbar();
  if (toolbar && toolbar->IsRealVertical()) {
    // Indexed by the direction constants, which run Left 0, Up 1, Right 2, Down 3, so their values
    // and this order must stay together. Down (3) becomes Right and leads to the next link; Left
    // (0) becomes Up and leads across the bar. The mapping is its own inverse, and a value outside
    // 0..3 is returned unchanged.
    static constexpr int turned[] = {dxBarHelperUp, dxBarHelperLeft, dxBarHelperDown, dxBarHelperRight};
    if (ADirection >= 0 && ADirection < 4) return turned[ADirection];
  }
  return ADirection;
}

TdxBarAccessibilityHelper* TdxBarControlAccessibilityHelper::MarkHelper() {
  TdxBarControl* toolbar = Toolbar();
  return toolbar ? dynamic_cast<TdxBarAccessibilityHelper*>(toolbar->MarkIAccessibilityHelper()) : nullptr;
}

// Along the bar the neighbour is the next or previous selectable link; across the bar the
// geometric search of the base class is used. The direction is turned first, so Left and Right
// below mean "along the bar" for a vertical toolbar as well. In a menu's pane the menu decides, as
// the move may lead out of the pane.
TdxBarAccessibilityHelper* TdxBarControlAccessibilityHelper::NeighbourOfChild(TdxBarItemControl* AItemControl,
                                                                               int ADirection) {
  TdxBarControl* toolbar = Toolbar();
  if (!toolbar || !AItemControl) return nullptr;
  if (TdxBarApplicationMenuControlAccessibilityHelper* menu = PaneMenuHelper())
    return menu->DirectionalNeighbour(AItemControl, ADirection);
  ADirection = TurnedDirection(ADirection);
  if (ADirection != dxBarHelperLeft && ADirection != dxBarHelperRight)
    return TCustomdxBarControlAccessibilityHelper::NeighbourOfChild(AItemControl, ADirection);
  TdxBarItemLinks* links = toolbar->ItemLinks();
  TdxBarItemLink* own = AItemControl->ItemLink();
  if (!links || !own) return nullptr;
  const bool forward = ADirection == dxBarHelperRight;
  // The link search may come round to the start, and the visible indexes show it. Going forward
  // from index 4, a result of 0 is not greater than 4, so the end was passed. A single selectable
  // link that finds itself gives equal indexes and counts as going round too.
  TdxBarItemLink* link = forward ? links->NextSelectableLink(own) : links->PrevSelectableLink(own);
  // Going round the end of the links passes the mark, when it can be selected.
  const bool wraps = !link || (forward ? link->VisibleIndex() <= own->VisibleIndex()
                                       : link->VisibleIndex() >= own->VisibleIndex());
  // When the mark is missing or cannot be selected, the search result stands and the selection
  // goes straight from the last item to the first, or back.
  if (wraps)
    if (TdxBarAccessibilityHelper* mark = MarkHelper(); mark && mark->Selectable()) return mark;
  return dxBarItemHelperOf(dxBarControlOfLink(link));
}

// Keyboard order puts the mark between the items and the caption buttons, though the mark is no
// accessible child. With 3 items, a mark and caption buttons, indexes 0 to 2 are items, 3 is the
// mark, and 4 becomes ChildAt(3), the caption buttons.
TdxBarAccessibilityHelper* TdxBarControlAccessibilityHelper::NavigationChild(int AIndex) {
  const int items = TCustomdxBarControlAccessibilityHelper::ChildCount();
  if (AIndex < items) return TCustomdxBarControlAccessibilityHelper::NavigationChild(AIndex);
  TdxBarAccessibilityHelper* mark = MarkHelper();
  if (mark && AIndex == items) return mark;
  return dynamic_cast<TdxBarAccessibilityHelper*>(ChildAt(mark ? AIndex - 1 : AIndex));
}

int TdxBarControlAccessibilityHelper::NavigationChildCount() { return ChildCount() + (MarkHelper() ? 1 : 0); }

// The reverse of NavigationChild: children behind the items move up by one to leave room for the
// mark. With 3 items the caption buttons are child 3 but navigation child 4. A child that is not
// found keeps its -1, which is below the number of items.
int TdxBarControlAccessibilityHelper::NavigationChildIndex(TdxBarAccessibilityHelper* AChild) {
  const int items = TCustomdxBarControlAccessibilityHelper::ChildCount();
  TdxBarAccessibilityHelper* mark = MarkHelper();
  if (mark && AChild == mark) return items;
  const int index = IndexOfChild(AChild);
  return mark && index >= items ? index + 1 : index;
}

// ---------------------------------------------------------------------------
// TdxBarSubMenuControlAccessibilityHelper
// ---------------------------------------------------------------------------

TdxBarSubMenuControl* TdxBarSubMenuControlAccessibilityHelper::SubMenu() const {
  return static_cast<TdxBarSubMenuControl*>(BarControl());
}

TCustomdxBarControl* TdxBarSubMenuControlAccessibilityHelper::TargetBarControl() { return BarControl(); }

int TdxBarSubMenuControlAccessibilityHelper::AccessibleRole(int) { return ROLE_SYSTEM_MENUPOPUP; }

// Tips in a menu stand in one column: half a band's width to the right of the band's right edge,
// at the middle height of the item. With a band ending at 24 and a band size of 24 the column lies
// 36 from the menu's client origin. Only the height depends on the item.
void TdxBarSubMenuControlAccessibilityHelper::KeyTipPointOfChild(TdxBarItemControl* AItemControl, TPoint& APoint,
                                                                 TAlignment& AHorzAlign,
                                                                 TcxAlignmentVert& AVertAlign) {
  TdxBarSubMenuControl* menu = SubMenu();
  AHorzAlign = taRightJustify;
  AVertAlign = vaBottom;
  // Client coordinates cannot be converted without a window, so a menu that has none gives the
  // zero point. The alignments are already set by then and stay valid for the caller.
  if (!menu || !menu->HandleAllocated()) {
    APoint = TPoint();
    return;
  }
  const TPoint origin = menu->ClientToScreen(TPoint(0, 0));
  const int halfBand = menu->PainterBandSize() / 2;
  TdxBarAccessibilityHelper* item = dxBarItemHelperOf(AItemControl);
  const TRect bounds = item ? item->ScreenBounds(CHILDID_SELF) : TRect();
  APoint = TPoint(origin.X + menu->BandRect().Right + halfBand, (bounds.Top + bounds.Bottom) / 2);
}

// Only the selected item is let go. The check for the manager's focused bar in the inherited
// version is left out here.
void TdxBarSubMenuControlAccessibilityHelper::ReleaseKeyboardSelection() {
  if (TdxBarSubMenuControl* menu = SubMenu()) menu->SetSelectedItemControl(nullptr);
}

// The item selected in the parent bar stands for the one that opened this menu, and key tips
// return to it. A menu without a parent bar has no such item and answers null.
TdxBarAccessibilityHelper* TdxBarSubMenuControlAccessibilityHelper::KeyTipScopeParent() {
  TdxBarSubMenuControl* menu = SubMenu();
  TCustomdxBarControl* owner = menu ? menu->ParentBar() : nullptr;
  return owner ? dxBarItemHelperOf(owner->SelectedControl()) : nullptr;
}

void TdxBarSubMenuControlAccessibilityHelper::LeaveKeyTipScope() {
  TdxBarSubMenuControl* menu = SubMenu();
  // Held: closing the menu lets go of its helper, and maybe of the owner's.
  TInterfacePtr<IdxBarAccessibilityHelper> self(this);
  // The owner and its scope are looked up before Escape is sent. Once the menu is closed, the way
  // from it to its parent bar may be gone.
  TInterfacePtr<IdxBarAccessibilityHelper> owner(KeyTipScopeParent());
  TInterfacePtr<IdxBarAccessibilityHelper> container(owner ? dxBarFindKeyTipScope(owner.get()) : nullptr);
  // With no enclosing scope the owner itself takes the tips. If there was no owner either, null
  // goes on to the navigation controller.
  if (!container) container = owner;
  // SendMessageW returns only after the key has been handled, so the menu has dealt with Escape
  // before the tips are shown for the outer scope. A posted key would arrive after them.
  if (menu && menu->HandleAllocated()) SendMessageW(menu->WindowHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
  if (IdxBarNavigation* navigation = dxBarNavigationControllerInstance())
    navigation->SetKeyTipsShowingState(container.get(), String());
}

TdxBarItemLink* TdxBarSubMenuControlAccessibilityHelper::AdjacentSelectableLink(TdxBarItemLink* ALink, bool AForward) {
  TdxBarSubMenuControl* menu = SubMenu();
  TdxBarItemLinks* links = menu ? menu->ItemLinks() : nullptr;
  if (!links) return nullptr;
  // Nothing selected yet: Up starts from the end, as in the system's menus.
  if (!ALink) {
    // With no displayed link there is no first or last one to ask for.
    if (links->DisplayedLinkCount() == 0) return nullptr;
    return AForward ? links->FirstSelectableLink() : links->LastSelectableLink();
  }
  return AForward ? links->NextSelectableLink(ALink) : links->PrevSelectableLink(ALink);
}

// Handles a key in stages: inherited handling, the mark that unfolds hidden items, the selected
// item, and last the menu's own arrows. From the second stage on the result is true even if the
// key did nothing, so an open menu keeps unused keys to itself.
bool TdxBarSubMenuControlAccessibilityHelper::ProcessNavigationKey(Word& AKey) {
  if (TCustomdxBarControlAccessibilityHelper::ProcessNavigationKey(AKey)) return true;
  TdxBarSubMenuControl* menu = SubMenu();
  if (!menu) return false;
  // The selected item is scrolled into view first, so what the key does next happens where the
  // user can see it.
  MakeSelectionVisible();
  const bool shift = dxBarKeyHeld(VK_SHIFT);
  if (menu->HasMark()) {
    // Ctrl+Down presses the mark whatever item is selected. The plain key does so only from the
    // last displayed link.
    if (AKey == VK_DOWN && dxBarKeyHeld(VK_CONTROL)) {
      menu->ChangeMarkState(msPressed);
      return true;
    }
    TdxBarItemLinks* links = menu->ItemLinks();
    const int shown = links ? links->DisplayedLinkCount() : 0;
    TdxBarItemLink* selected = menu->SelectedLink();
    // With 6 links displayed, this holds when the selected link is VisibleItems(5). Shift+Tab is
    // left out because it goes up, away from the hidden items.
    if ((AKey == VK_DOWN || (AKey == VK_TAB && !shift)) && selected && shown > 0 &&
        links->VisibleItems(shown - 1) == selected) {
      // The hidden items show below the last one, and Down goes on into them.
      TcxObjectLinkScope alive(menu);
      menu->ChangeMarkState(msPressed);
      // Unfolding can destroy the menu or this helper's hold on it. The key has had its effect by
      // then, so it is reported as handled and nothing of the menu is used again.
      if (!alive.Alive() || !IsOwnerObjectLive()) return true;
      AKey = VK_DOWN;
    }
  }
  // Tab walks the menu as Down and Shift+Tab as Up. The flag is kept because the key code no
  // longer shows it, and NavigateVertically passes it on to ask for focus in an item with a
  // window.
  const bool byTab = AKey == VK_TAB;
  if (byTab) AKey = shift ? VK_UP : VK_DOWN;
  // The selected item comes before the menu's own moves, so an item that uses the arrows itself
  // keeps them.
  if (PassKeyToBar(AKey)) return true;
  switch (AKey) {
    case VK_LEFT:
    case VK_RIGHT: NavigateHorizontally(AKey == VK_LEFT); break;
    case VK_UP:
    case VK_DOWN: NavigateVertically(AKey == VK_UP, byTab); break;
    default: break;
  }
  return true;
}

// Three things are tried in turn: a neighbour in another bar, then for Right the root bar, then
// for Left closing this level or moving along the root bar. The helper holds itself because
// unselecting or closing may release the last other reference.
void TdxBarSubMenuControlAccessibilityHelper::NavigateHorizontally(bool ALeftKey) {
  TdxBarSubMenuControl* menu = SubMenu();
  if (!menu) return;
  TInterfacePtr<IdxBarAccessibilityHelper> self(this);
  if (TdxBarAccessibilityHelper* item = dxBarItemHelperOf(menu->SelectedControl())) {
    TdxBarAccessibilityHelper* neighbour =
        dxBarHelperOf(item->FindNeighbourInDirection(ALeftKey ? dxBarHelperLeft : dxBarHelperRight));
    // A neighbour in the same bar is no sideways move for a menu and is ignored. One in another
    // bar is selected directly, and held first, since unselecting the current item can close bars
    // and release their helpers.
    if (neighbour && neighbour->BarLevelObject() != BarLevelObject()) {
      TInterfacePtr<IdxBarAccessibilityHelper> next(neighbour);
      item->MarkUnselected(neighbour);
      neighbour->MarkSelected(false);
      return;
    }
  }
  IdxBarNavigation* navigation = dxBarNavigationControllerInstance();
  TCustomdxBarControl* root = dxBarRootNonSubMenuControl(menu);
  // Right with nothing beside the item acts as if it were pressed on the root bar's selected item,
  // which moves on to the next one there. A root bar with bboMouseCantUnselectNavigationItem keeps
  // its selection, and the key then does nothing.
  if (!ALeftKey) {
    if (root && navigation && !root->BehaviorOptions().Contains(bboMouseCantUnselectNavigationItem))
      navigation->HandleKeyFor(VK_RIGHT, TShiftState(), dxBarItemHelperOf(root->SelectedControl()),
                               root->AccessibilityHelper());
    return;
  }
  // Left depends on where the menu hangs. Under another menu only this level closes; under a
  // vertical root bar Escape closes it; under a horizontal one the key goes to the root bar, which
  // steps along its own items. Without a parent bar nothing happens.
  TCustomdxBarControl* parent = menu->ParentBar();
  if (!parent) return;
  if (parent->Kind() == bkSubMenu) {
    // Making the opening item inactive closes this menu, at once: the key
    // does not wait for the delay a pointer leaving the item would.
    if (TdxBarItemControl* opener = parent->SelectedControl()) opener->BecomeInactive(true);
  } else if (root && root->IsRealVertical()) {
    if (menu->HandleAllocated()) SendMessageW(menu->WindowHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
  } else if (root && navigation) {
    navigation->HandleKeyFor(VK_LEFT, TShiftState(), dxBarItemHelperOf(root->SelectedControl()),
                             root->AccessibilityHelper());
  }
}

// Both keys move by link order, not by position on the screen. AByTab becomes the focus request,
// so Tab enters an item that has a window, while an arrow may merely select it.
void TdxBarSubMenuControlAccessibilityHelper::NavigateVertically(bool AUpKey, bool AByTab) {
  TdxBarSubMenuControl* menu = SubMenu();
  if (!menu) return;
  TdxBarItemLink* link = AdjacentSelectableLink(menu->SelectedLink(), !AUpKey);
  dxBarSelectByKeyboard(AByTab, dxBarItemHelperOf(dxBarControlOfLink(link)));
}

// ---------------------------------------------------------------------------
// TdxBarApplicationMenuControlAccessibilityHelper
// ---------------------------------------------------------------------------

TdxBarApplicationMenuControl* TdxBarApplicationMenuControlAccessibilityHelper::Menu() const {
  // Unlike SubMenu this cast is checked at run time, so a bar of another type gives null and the
  // methods below fall back or do nothing.
  return dynamic_cast<TdxBarApplicationMenuControl*>(BarControl());
}

TcxAccessibilityHelper* TdxBarApplicationMenuControlAccessibilityHelper::PaneDockHelper() {
  TdxBarApplicationMenuControl* menu = Menu();
  TdxBarExtraPaneDockControl* dock = menu ? menu->ExtraPaneDockControl() : nullptr;
  return dock ? dxBarHelperObjectOf(dock->IAccessibilityHelper()) : nullptr;
}

// The pane's dock follows the menu's own controls as a single child. With 8 controls it is index
// 8, and the toolbar in the pane is reached through that dock rather than directly.
TcxAccessibilityHelper* TdxBarApplicationMenuControlAccessibilityHelper::ChildAt(int AIndex) {
  const int controls = TdxBarSubMenuControlAccessibilityHelper::ChildCount();
  if (AIndex == controls) return PaneDockHelper();
  return TdxBarSubMenuControlAccessibilityHelper::ChildAt(AIndex);
}

int TdxBarApplicationMenuControlAccessibilityHelper::ChildCount() {
  const int controls = TdxBarSubMenuControlAccessibilityHelper::ChildCount();
  return PaneDockHelper() ? controls + 1 : controls;
}

// The dock is the last child, so its index is the count less one. Null is ruled out first, or it
// would match an absent dock.
int TdxBarApplicationMenuControlAccessibilityHelper::IndexOfChild(TcxAccessibilityHelper* AChild) {
  if (AChild && AChild == PaneDockHelper()) return ChildCount() - 1;
  return TdxBarSubMenuControlAccessibilityHelper::IndexOfChild(AChild);
}

// The menu and its pane are two bars but share one keyboard position. The navigation controller's
// selected object decides when it lies in either of them; otherwise, as when the mouse made the
// selection, the menu's own selected control is taken.
TdxBarItemControl* TdxBarApplicationMenuControlAccessibilityHelper::CurrentControl() {
  TdxBarApplicationMenuControl* menu = Menu();
  if (!menu) return nullptr;
  IdxBarNavigation* navigation = dxBarNavigationControllerInstance();
  auto* selected = navigation ? dynamic_cast<TdxBarItemControlAccessibilityHelper*>(
                                    dxBarHelperOf(navigation->SelectedObject()))
                              : nullptr;
  TdxBarItemControl* control = selected ? selected->ItemControl() : nullptr;
  TCustomdxBarControl* bar = control ? control->Parent() : nullptr;
  if (bar && (bar == menu || bar == menu->ExtraPaneControl())) return control;
  return menu->SelectedControl();
}

// The order of the groups is the order in which Up and Down travel: the menu's items, the pane's
// entries, the bottom buttons. Groups with nothing to show are left out, so the list can be empty,
// and its pointers are never null.
std::vector<TdxBarItemLinks*> TdxBarApplicationMenuControlAccessibilityHelper::Groups() {
  std::vector<TdxBarItemLinks*> groups;
  TdxBarApplicationMenuControl* menu = Menu();
  if (!menu) return groups;
  if (TdxBarItemLinks* items = menu->ItemLinks(); items && items->VisibleItemCount() > 0) groups.push_back(items);
  // The pane counts from its second line: the first is its header.
  if (TdxBarExtraPaneControl* pane = menu->ExtraPaneControl())
    if (TdxBarItemLinks* entries = pane->ItemLinks(); entries && entries->VisibleItemCount() > 1)
      groups.push_back(entries);
  if (TdxBarItemLinks* buttons = menu->ButtonLinks(); buttons && buttons->VisibleItemCount() > 0)
    groups.push_back(buttons);
  return groups;
}

// Moves inside the current group while there is a further link, and goes to the neighbouring group
// instead of wrapping round within its own. Null is left for the case where no group has a
// selectable link with a helper.
TdxBarAccessibilityHelper* TdxBarApplicationMenuControlAccessibilityHelper::AdjacentInGroups(TdxBarItemControl* AControl,
                                                                                          bool AForward) {
  const std::vector<TdxBarItemLinks*> groups = Groups();
  if (groups.empty()) return nullptr;
  const int count = static_cast<int>(groups.size());
  TdxBarItemLink* link = AControl ? AControl->ItemLink() : nullptr;
  // A control without a link searches for null. As the list holds no null, this ends as "not
  // found", the same as a link whose owner is none of the groups.
  const auto found = std::find(groups.begin(), groups.end(), link ? link->Owner() : nullptr);
  int group = found == groups.end() ? -1 : static_cast<int>(found - groups.begin());
  if (group >= 0) {
    TdxBarItemLinks* links = groups[group];
    TdxBarItemLink* next = AForward ? links->NextSelectableLink(link) : links->PrevSelectableLink(link);
    const bool wraps = !next || (AForward ? next->VisibleIndex() <= link->VisibleIndex()
                                          : next->VisibleIndex() >= link->VisibleIndex());
    if (!wraps) return dxBarItemHelperOf(dxBarControlOfLink(next));
  } else {
    // Nothing chosen yet: the first group going forward, the last going back.
    group = AForward ? -1 : count;
  }
  // On to the next group that has a link to stand on (round and round).
  for (int step = 1; step <= count; ++step) {
    // C++ keeps the sign of a negative remainder, hence the second addition. Going back from group
    // 0 of 3 gives -1, then 2, the last group. With nothing chosen, forward starts at -1 and
    // reaches 0 on the first step, and back starts at 3 and reaches 2. The last step from a known
    // group returns to it, so a lone group wraps to its own other end.
    TdxBarItemLinks* links = groups[((AForward ? group + step : group - step) % count + count) % count];
    TdxBarItemLink* edge = AForward ? links->FirstSelectableLink() : links->LastSelectableLink();
    // An edge link may be missing, or have no control or helper; the loop then tries the next
    // group instead of stopping the movement.
    if (TdxBarAccessibilityHelper* helper = dxBarItemHelperOf(dxBarControlOfLink(edge))) return helper;
  }
  return nullptr;
}

TRect TdxBarApplicationMenuControlAccessibilityHelper::NavigationBounds(TdxBarItemControl* AControl) {
  TdxBarAccessibilityHelper* helper = dxBarItemHelperOf(AControl);
  TRect r = helper ? helper->ScreenBounds(CHILDID_SELF) : TRect();
  TdxBarApplicationMenuControl* menu = Menu();
  TdxBarExtraPaneControl* pane = menu ? menu->ExtraPaneControl() : nullptr;
  TdxBarItemLink* link = AControl ? AControl->ItemLink() : nullptr;
  // Beside a pane of entries, the menu's items stand for the whole height of the items area.
  if (menu && menu->HandleAllocated() && link && link->Owner() == menu->ItemLinks() && pane && pane->ItemLinks() &&
      pane->ItemLinks()->VisibleItemCount() >= 2 && !r.IsEmpty()) {
    // Only top and bottom are replaced, in screen coordinates. With an items area from 100 to 400,
    // an item at 150..170 counts as 100..400, so each pane entry at that height lies straight
    // beside it. With its real height, Right from a low item could miss a short pane.
    const TRect items = menu->ItemsRect();
    r.Top = menu->ClientToScreen(items.TopLeft()).Y;
    r.Bottom = menu->ClientToScreen(items.BottomRight()).Y;
  }
  return r;
}

// Looks through the controls of the menu and of its pane together, since a step may cross from one
// bar into the other. The pane's helper calls this as well, so both sides follow the same
// geometry. Null means nothing selectable lies that way.
TdxBarAccessibilityHelper* TdxBarApplicationMenuControlAccessibilityHelper::DirectionalNeighbour(
    TdxBarItemControl* AControl, int ADirection) {
  TdxBarApplicationMenuControl* menu = Menu();
  if (!menu || !AControl) return nullptr;
  std::vector<TdxBarItemControl*> controls;
  for (TCustomdxBarControl* bar : {static_cast<TCustomdxBarControl*>(menu),
                                   static_cast<TCustomdxBarControl*>(menu->ExtraPaneControl())}) {
    // The pane may be absent, and a bar may have no view info yet; either simply adds no controls.
    TCustomdxBarControlViewInfo* viewInfo = bar ? bar->ViewInfo() : nullptr;
    for (int i = 0; viewInfo && i < viewInfo->ItemControlCount(); ++i)
      controls.push_back(viewInfo->ItemControlViewInfoAt(i)->Control());
  }
  const TRect source = NavigationBounds(AControl);
  std::vector<TdxBarAccessibilityHelper*> candidates;
  std::vector<TRect> rects;
  for (TdxBarItemControl* control : controls) {
    TdxBarAccessibilityHelper* helper = dxBarItemHelperOf(control);
    // The starting control is skipped, as it would otherwise be the nearest to itself, and hidden
    // or unselectable controls cannot take the selection.
    if (control == AControl || !helper || !helper->Visible() || !helper->Selectable()) continue;
    const TRect r = NavigationBounds(control);
    // The test uses the widened rectangles of NavigationBounds for both sides. Candidates and
    // rects are filled only after it, together, so that the picked position names the right
    // helper.
    if (!dxBarLiesInDirection(r, source, ADirection)) continue;
    candidates.push_back(helper);
    rects.push_back(r);
  }
  const int best = dxBarPickNearestInDirection(source, rects, ADirection, false);
  return best >= 0 ? candidates[best] : nullptr;
}

TdxBarAccessibilityHelper* TdxBarApplicationMenuControlAccessibilityHelper::NeighbourOfChild(
    TdxBarItemControl* AItemControl, int ADirection) {
  return DirectionalNeighbour(AItemControl, ADirection);
}

bool TdxBarApplicationMenuControlAccessibilityHelper::ProcessNavigationKey(Word& AKey) {
  // Keys are split by where the selection is. On the menu's own items, or with nothing selected,
  // the sub-menu rules apply; in the pane or on the bottom buttons the arrows and Tab are handled
  // here, and other keys are returned as not handled.
  TdxBarApplicationMenuControl* menu = Menu();
  TdxBarItemControl* current = CurrentControl();
  // The menu's own items go as in any menu (their sub-menus, the mark, their keys).
  if (!menu || !current ||
      (current->Parent() == menu && current->ItemLink() && current->ItemLink()->Owner() == menu->ItemLinks()))
    return TdxBarSubMenuControlAccessibilityHelper::ProcessNavigationKey(AKey);
  bool byTab = false;
  if (AKey == VK_TAB) {
    // In the pane any modifier makes Tab go up; on the buttons only Shift does.
    const bool inPane = current->Parent() != menu;
    const bool up = inPane ? dxBarKeyHeld(VK_SHIFT) || dxBarKeyHeld(VK_CONTROL) || dxBarKeyHeld(VK_MENU)
                           : dxBarKeyHeld(VK_SHIFT);
    AKey = up ? VK_UP : VK_DOWN;
    byTab = true;
  }
  switch (AKey) {
    case VK_LEFT:
    case VK_RIGHT: NavigateHorizontally(AKey == VK_LEFT); return true;
    case VK_UP:
    case VK_DOWN: NavigateVertically(AKey == VK_UP, byTab); return true;
    default: return false;
  }
}

// The step goes through the groups rather than the menu's links alone, so Down after the last item
// enters the pane or the buttons.
void TdxBarApplicationMenuControlAccessibilityHelper::NavigateVertically(bool AUpKey, bool AByTab) {
  TInterfacePtr<IdxBarAccessibilityHelper> self(this);
  dxBarSelectByKeyboard(AByTab, AdjacentInGroups(CurrentControl(), !AUpKey));
}

void TdxBarApplicationMenuControlAccessibilityHelper::NavigateHorizontally(bool ALeftKey) {
  TdxBarApplicationMenuControl* menu = Menu();
  TdxBarItemControl* current = CurrentControl();
  if (!menu || !current) return;
  TInterfacePtr<IdxBarAccessibilityHelper> self(this);
  if (TdxBarAccessibilityHelper* neighbour =
          DirectionalNeighbour(current, ALeftKey ? dxBarHelperLeft : dxBarHelperRight)) {
    // An arrow asks for selection without focus, so an item with a window is not necessarily
    // entered.
    dxBarSelectByKeyboard(false, neighbour);
    return;
  }
  // Nothing that way: a menu item does what any menu item does (Left closes a sub-menu level).
  if (current->Parent() == menu && current->ItemLink() && current->ItemLink()->Owner() == menu->ItemLinks())
    TdxBarSubMenuControlAccessibilityHelper::NavigateHorizontally(ALeftKey);
}

void TdxBarApplicationMenuControlAccessibilityHelper::KeyTipPointOfChild(TdxBarItemControl* AItemControl,
                                                                        TPoint& APoint, TAlignment& AHorzAlign,
                                                                        TcxAlignmentVert& AVertAlign) {
  TdxBarApplicationMenuControl* menu = Menu();
  TdxBarItemLink* link = AItemControl ? AItemControl->ItemLink() : nullptr;
  // Only the bottom buttons get a centred tip; the other controls keep the column beside the band.
  if (!menu || !link || link->Owner() != menu->ButtonLinks())
    return TdxBarSubMenuControlAccessibilityHelper::KeyTipPointOfChild(AItemControl, APoint, AHorzAlign, AVertAlign);
  // The button's bounds are in client coordinates of the menu, so the middle is worked out first
  // and then converted to the screen.
  const TRect r = AItemControl->ItemBounds();
  APoint = menu->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  AHorzAlign = taCenter;
  AVertAlign = vaCenter;
}

// The application menu hangs on an owner control rather than on an item of a parent bar, so the
// scope above it is that owner's helper. An owner that offers no accessible object gives null.
TdxBarAccessibilityHelper* TdxBarApplicationMenuControlAccessibilityHelper::KeyTipScopeParent() {
  TdxBarApplicationMenuControl* menu = Menu();
  auto* owner = menu ? dynamic_cast<IdxBarAccessibleObject*>(menu->OwnerControl()) : nullptr;
  return owner ? dxBarHelperOf(owner->GetAccessibilityHelper()) : nullptr;
}

// ---------------------------------------------------------------------------
// TdxBarControlMarkAccessibilityHelper
// ---------------------------------------------------------------------------

TdxBarControl* TdxBarControlMarkAccessibilityHelper::Toolbar() const {
  // The mark has no control of its own: the owner object is the toolbar, and the mark's window,
  // bounds and state are all derived from it.
  return IsOwnerObjectLive() ? static_cast<TdxBarControl*>(OwnerObject()) : nullptr;
}

TcxAccessibilityHelper* TdxBarControlMarkAccessibilityHelper::Parent() {
  TdxBarControl* toolbar = Toolbar();
  return toolbar ? dxBarHelperObjectOf(toolbar->IAccessibilityHelper()) : nullptr;
}

HWND TdxBarControlMarkAccessibilityHelper::OwnerObjectWindow() {
  TcxAccessibilityHelper* parent = Parent();
  return parent ? parent->OwnerObjectWindow() : nullptr;
}

TRect TdxBarControlMarkAccessibilityHelper::ScreenBounds(int) {
  TdxBarControl* toolbar = Toolbar();
  if (!toolbar || !Visible()) return TRect();
  const TRect mark = toolbar->GetMarkRect();
  // The mark's rectangle is in client coordinates. Both corners are converted, which gives a
  // screen rectangle like those the neighbour searches compare.
  return TRect(toolbar->ClientToScreen(mark.TopLeft()), toolbar->ClientToScreen(mark.BottomRight()));
}

int TdxBarControlMarkAccessibilityHelper::AccessibleState(int) {
  TdxBarControl* toolbar = Toolbar();
  auto* parent = dynamic_cast<TCustomdxBarControlAccessibilityHelper*>(Parent());
  if (!toolbar || !parent) return STATE_SYSTEM_INVISIBLE;
  // The toolbar's state is the starting point, so a hidden toolbar hides its mark too. The mark
  // adds its own reasons: the toolbar has none, its rectangle is empty, or the toolbar hides its
  // children.
  int state = parent->AccessibleState(CHILDID_SELF);
  if (!toolbar->HasMark() || toolbar->GetMarkRect().IsEmpty() || parent->HidesChildren())
    state |= STATE_SYSTEM_INVISIBLE;
  return state;
}

TdxBarManager* TdxBarControlMarkAccessibilityHelper::BarManager() {
  TdxBarControl* toolbar = Toolbar();
  return toolbar ? toolbar->BarManager() : nullptr;
}

TdxBarAccessibilityHelper* TdxBarControlMarkAccessibilityHelper::BarLevelObject() {
  return dynamic_cast<TdxBarAccessibilityHelper*>(Parent());
}

// Enter and Space press the mark and hand the keyboard to the popup that opens; other keys take
// the inherited way. Each step can destroy the toolbar, so it is checked after each one, and the
// key counts as handled even then.
bool TdxBarControlMarkAccessibilityHelper::ProcessNavigationKey(Word& AKey) {
  if (AKey != VK_RETURN && AKey != VK_SPACE) return TdxBarAccessibilityHelper::ProcessNavigationKey(AKey);
  TdxBarControl* toolbar = Toolbar();
  if (!toolbar) return false;
  TInterfacePtr<IdxBarAccessibilityHelper> self(this);
  TcxObjectLinkScope alive(toolbar);
  // The mark gives up the selection before it is pressed, so that the popup can take the keyboard.
  MarkUnselected(nullptr);
  if (!alive.Alive()) return true;
  toolbar->ChangeMarkState(msPressed);
  if (!alive.Alive() || !IsOwnerObjectLive()) return true;
  TdxBarControl* popup = toolbar->QuickPopup();
  // The mark listens to its popup's going without taking the popup's
  // OnDestroy from its maker (the design controller); Enter on a mark whose
  // popup is open already listens once.
  if (popup && FWatchedPopup.Get() != popup) {
    const TNotifyEvent watch = TNotifyEvent::Bind<&TdxBarControlMarkAccessibilityHelper::MarkPopupDestroyed>(this);
    // A listener is removed by an equal binding, so the same method and object must be used as
    // when it was added. Leaving the old one in place would let an earlier popup's end clear the
    // watch on the present one.
    if (auto* previous = static_cast<TCustomdxBarControl*>(FWatchedPopup.Get())) previous->RemoveDestroyListener(watch);
    popup->AddDestroyListener(watch);
    FWatchedPopup.Reset(popup);
  }
  if (popup && dxBarIsLiveControl(popup)) {
    // Opened from the keyboard, the popup takes the keyboard as a menu opened
    // by the navigation does: it becomes the active bar, so Escape reaches it
    // and closes it, with its first entry selected for the arrows and Enter.
    TcxObjectLinkScope popupAlive(popup);
    popup->SetIsActive(true);
    TdxBarItemLinks* links = popupAlive.Alive() ? popup->ItemLinks() : nullptr;
    TdxBarItemLink* first = links ? links->FirstSelectableLink() : nullptr;
    if (auto* control = first ? dynamic_cast<TdxBarItemControl*>(first->Control()) : nullptr)
      static_cast<TCustomdxBarControl*>(popup)->SetSelectedItemControl(control);
  }
  return true;
}

// The popup can live longer than this helper and would then notify a destroyed object; the binding
// is taken back here with the same method and object as in ProcessNavigationKey.
TdxBarControlMarkAccessibilityHelper::~TdxBarControlMarkAccessibilityHelper() {
  if (auto* popup = static_cast<TCustomdxBarControl*>(FWatchedPopup.Get()))
    popup->RemoveDestroyListener(TNotifyEvent::Bind<&TdxBarControlMarkAccessibilityHelper::MarkPopupDestroyed>(this));
}

void TdxBarControlMarkAccessibilityHelper::MarkPopupDestroyed(TObject* Sender) {
  // Held for the length of the call, since selecting the mark or clearing the watch may release
  // other references to this helper.
  TInterfacePtr<IdxBarAccessibilityHelper> hold(this);
  FWatchedPopup.Reset(nullptr);
  auto* popup = dynamic_cast<TCustomdxBarControl*>(Sender);
  IdxBarNavigation* navigation = dxBarNavigationControllerInstance();
  // The selection returns to the mark only when Escape closed the popup while keyboard navigation
  // is on. After a click elsewhere or a chosen command it would pull the keyboard back from where
  // the user went.
  if (IsOwnerObjectLive() && popup && popup->ClosedByEscape() && navigation && navigation->IsNavigationMode())
    MarkSelected(false);
}

// Adds the keys that press the mark, and Escape, to those the inherited helper asks for. A key
// must be wanted here before ProcessNavigationKey can be relied on to see it.
bool TdxBarControlMarkAccessibilityHelper::WantsNavigationKey(Word AKey) {
  return AKey == VK_RETURN || AKey == VK_ESCAPE || AKey == VK_SPACE ||
         TdxBarAccessibilityHelper::WantsNavigationKey(AKey);
}

void TdxBarControlMarkAccessibilityHelper::MarkSelected(bool ASetFocus) {
  TdxBarAccessibilityHelper::MarkSelected(ASetFocus);
  // The mark is drawn by the toolbar, so the change of selection shows only after its area is
  // invalidated. MarkUnselected does the same for the way back.
  if (TdxBarControl* toolbar = Toolbar()) toolbar->InvalidateMark();
}

void TdxBarControlMarkAccessibilityHelper::MarkUnselected(IdxBarAccessibilityHelper* ASelectedObject) {
  TdxBarAccessibilityHelper::MarkUnselected(ASelectedObject);
  if (TdxBarControl* toolbar = Toolbar()) toolbar->InvalidateMark();
}

// The mark closes the ring that the toolbar's NeighbourOfChild opens: forward from it comes the
// first link, backward the last. For a vertical toolbar the direction is turned first, so Down
// leads to the first link. Across the bar the inherited search gets the original direction, not
// the turned one.
IdxBarAccessibilityHelper* TdxBarControlMarkAccessibilityHelper::FindNeighbourInDirection(int ADirection) {
  TdxBarControl* toolbar = Toolbar();
  auto* parent = dynamic_cast<TdxBarControlAccessibilityHelper*>(Parent());
  TdxBarItemLinks* links = toolbar ? toolbar->ItemLinks() : nullptr;
  if (!parent || !links) return nullptr;
  const int direction = parent->TurnedDirection(ADirection);
  if (direction == dxBarHelperRight) return dxBarItemHelperOf(dxBarControlOfLink(links->FirstSelectableLink()));
  if (direction == dxBarHelperLeft) return dxBarItemHelperOf(dxBarControlOfLink(links->LastSelectableLink()));
  return TdxBarAccessibilityHelper::FindNeighbourInDirection(ADirection);
}

// ---------------------------------------------------------------------------
// Caption buttons
// ---------------------------------------------------------------------------

namespace {

// The buttons know their bar, and the bar its control only as an interface, so the toolbar is
// reached through the object behind it. Null comes back while the bar has no control, or when that
// control is not a toolbar.
TdxBarControl* dxBarToolbarOfCaptionButtons(TdxBarCaptionButtons* AButtons) {
  TdxBar* bar = AButtons ? AButtons->Bar() : nullptr;
  IdxBarControl* control = bar ? bar->Control() : nullptr;
  return control ? dynamic_cast<TdxBarControl*>(control->BarControlObject()) : nullptr;
}

// Caption-button rectangles are in window coordinates of the toolbar.
TPoint dxBarWindowOrigin(HWND AWnd) { return dxBarGetWindowRect(AWnd).TopLeft(); }

}  // namespace

TdxBarCaptionButtons* TdxBarCaptionButtonsAccessibilityHelper::CaptionButtons() const {
  return IsOwnerObjectLive() ? static_cast<TdxBarCaptionButtons*>(OwnerObject()) : nullptr;
}

TdxBarControl* TdxBarCaptionButtonsAccessibilityHelper::Toolbar() const {
  return dxBarToolbarOfCaptionButtons(CaptionButtons());
}

// Children run opposite to the button list: with 3 buttons, child 0 is Items(2) and child 2 is
// Items(0). The range check comes first because the mirrored index would otherwise fall outside
// the list.
TcxAccessibilityHelper* TdxBarCaptionButtonsAccessibilityHelper::ChildAt(int AIndex) {
  TdxBarCaptionButtons* buttons = CaptionButtons();
  if (!buttons || AIndex < 0 || AIndex >= buttons->Count()) return nullptr;
  IdxBarAccessibilityHelper* helper = buttons->Items(buttons->Count() - 1 - AIndex)->IAccessibilityHelper();
  return helper ? helper->GetHelper() : nullptr;
}

int TdxBarCaptionButtonsAccessibilityHelper::ChildCount() {
  TdxBarCaptionButtons* buttons = CaptionButtons();
  return buttons ? buttons->Count() : 0;
}

// The search compares ChildAt results, so it follows the reversed order without repeating the
// calculation. Null is refused, as it would match a button that has no helper.
int TdxBarCaptionButtonsAccessibilityHelper::IndexOfChild(TcxAccessibilityHelper* AChild) {
  const int count = ChildCount();
  for (int i = 0; i < count; ++i)
    if (AChild && ChildAt(i) == AChild) return i;
  return -1;
}

TcxAccessibilityHelper* TdxBarCaptionButtonsAccessibilityHelper::Parent() {
  TdxBarControl* toolbar = Toolbar();
  return toolbar ? dxBarHelperObjectOf(toolbar->IAccessibilityHelper()) : nullptr;
}

HWND TdxBarCaptionButtonsAccessibilityHelper::OwnerObjectWindow() {
  TcxAccessibilityHelper* parent = Parent();
  return parent ? parent->OwnerObjectWindow() : nullptr;
}

TRect TdxBarCaptionButtonsAccessibilityHelper::ScreenBounds(int) {
  TdxBarCaptionButtons* buttons = CaptionButtons();
  if (!buttons || !Visible()) return TRect();
  // Adding the window's top left corner turns window coordinates into screen ones. A rectangle
  // starting at (10, 5) in a window at (500, 200) starts at (510, 205). Client-to-screen
  // conversion would be off by the frame and caption.
  return dxBarOffsetRect(buttons->Rect(), dxBarWindowOrigin(OwnerObjectWindow()));
}

int TdxBarCaptionButtonsAccessibilityHelper::AccessibleState(int) {
  TdxBarCaptionButtons* buttons = CaptionButtons();
  auto* parent = dynamic_cast<TCustomdxBarControlAccessibilityHelper*>(Parent());
  if (!buttons || !parent || !parent->Visible() || buttons->Rect().IsEmpty() || parent->HidesChildren())
    return STATE_SYSTEM_INVISIBLE;
  return 0;
}

int TdxBarCaptionButtonsAccessibilityHelper::SupportedFeatures(int) { return cxAccessibleLocation; }

int TdxBarCaptionButtonsAccessibilityHelper::NavigateFrom(int AIndex, int ADirection) {
  return dxBarNavigateAmongChildren(this, AIndex, ADirection);
}

TdxBarManager* TdxBarCaptionButtonsAccessibilityHelper::BarManager() {
  TdxBarControl* toolbar = Toolbar();
  return toolbar ? toolbar->BarManager() : nullptr;
}

// Navigation sees the caption buttons as part of their toolbar, so the level is the toolbar's
// helper and not this group.
TdxBarAccessibilityHelper* TdxBarCaptionButtonsAccessibilityHelper::BarLevelObject() {
  return dynamic_cast<TdxBarAccessibilityHelper*>(Parent());
}

void TdxBarCaptionButtonsAccessibilityHelper::MarkUnselected(IdxBarAccessibilityHelper* ASelectedObject) {
  TdxBarAccessibilityHelper::MarkUnselected(ASelectedObject);
  if (TdxBarCaptionButtons* buttons = CaptionButtons()) {
    const TPoint origin = dxBarWindowOrigin(OwnerObjectWindow());
    const TPoint cursor = dxBarGetCursorPos();
    // When the keyboard leaves, the hot state has to follow the real mouse position again. The
    // cursor is on the screen and the button rectangles in the window, so the origin is
    // subtracted: (510, 205) with an origin of (500, 200) becomes (10, 5).
    buttons->UpdateButtonStates(TPoint(cursor.X - origin.X, cursor.Y - origin.Y), false);
  }
}

TdxBarCaptionButton* TdxBarCaptionButtonAccessibilityHelper::CaptionButton() const {
  return IsOwnerObjectLive() ? static_cast<TdxBarCaptionButton*>(OwnerObject()) : nullptr;
}

TdxBarControl* TdxBarCaptionButtonAccessibilityHelper::Toolbar() const {
  TdxBarCaptionButton* button = CaptionButton();
  return button ? dxBarToolbarOfCaptionButtons(button->Buttons()) : nullptr;
}

// The parent is the group of caption buttons, and the toolbar comes one step above it. The window
// handle is found by the same climb.
TcxAccessibilityHelper* TdxBarCaptionButtonAccessibilityHelper::Parent() {
  TdxBarCaptionButton* button = CaptionButton();
  TdxBarCaptionButtons* buttons = button ? button->Buttons() : nullptr;
  IdxBarAccessibilityHelper* helper = buttons ? buttons->IAccessibilityHelper() : nullptr;
  return helper ? helper->GetHelper() : nullptr;
}

HWND TdxBarCaptionButtonAccessibilityHelper::OwnerObjectWindow() {
  TcxAccessibilityHelper* parent = Parent();
  return parent ? parent->OwnerObjectWindow() : nullptr;
}

TRect TdxBarCaptionButtonAccessibilityHelper::ScreenBounds(int) {
  TdxBarCaptionButton* button = CaptionButton();
  if (!button || !Visible()) return TRect();
  return dxBarOffsetRect(button->Rect(), dxBarWindowOrigin(OwnerObjectWindow()));
}

// A button is hidden when its group is hidden or its rectangle is empty. Otherwise the flags are
// independent and may combine, so a button can be both hot and pressed.
int TdxBarCaptionButtonAccessibilityHelper::AccessibleState(int) {
  TdxBarCaptionButton* button = CaptionButton();
  TcxAccessibilityHelper* parent = Parent();
  if (!button || !parent || !parent->Visible() || button->Rect().IsEmpty()) return STATE_SYSTEM_INVISIBLE;
  int state = 0;
  if (!button->Enabled()) state |= STATE_SYSTEM_UNAVAILABLE;
  if (button->State() & TdxBarCaptionButton::StateHot) state |= STATE_SYSTEM_HOTTRACKED;
  if (button->State() & TdxBarCaptionButton::StatePressed) state |= STATE_SYSTEM_PRESSED;
  return state;
}

int TdxBarCaptionButtonAccessibilityHelper::AccessibleRole(int) { return ROLE_SYSTEM_PUSHBUTTON; }

String TdxBarCaptionButtonAccessibilityHelper::AccessibleName(int) {
  TdxBarCaptionButton* button = CaptionButton();
  // A hint may hold a short and a long text divided by a bar character. GetShortHint takes the
  // first part, so "Close|Closes the window" is announced as "Close".
  return button ? GetShortHint(button->Hint()) : String();
}

int TdxBarCaptionButtonAccessibilityHelper::SupportedFeatures(int) { return cxAccessibleLocation; }

TdxBarManager* TdxBarCaptionButtonAccessibilityHelper::BarManager() {
  TdxBarControl* toolbar = Toolbar();
  return toolbar ? toolbar->BarManager() : nullptr;
}

TdxBarAccessibilityHelper* TdxBarCaptionButtonAccessibilityHelper::BarLevelObject() {
  TdxBarControl* toolbar = Toolbar();
  return toolbar ? dxBarBarHelperObjectOf(toolbar->IAccessibilityHelper()) : nullptr;
}

// The click goes through the toolbar when there is one, and to the button itself only without it.
// The button is not used after the call, as a click may close the bar that holds it.
void TdxBarCaptionButtonAccessibilityHelper::ClickButton() {
  TdxBarCaptionButton* button = CaptionButton();
  if (!button) return;
  if (TdxBarControl* toolbar = Toolbar())
    toolbar->ClickCaptionButton(button->Index());
  else
    button->Click();
}

// Enter and Space click the button, and Escape closes the toolbar instead. The selection is
// dropped before either, while the button still exists, and the helper holds itself because both
// can destroy its owner.
bool TdxBarCaptionButtonAccessibilityHelper::ProcessNavigationKey(Word& AKey) {
  if (AKey != VK_RETURN && AKey != VK_SPACE && AKey != VK_ESCAPE)
    return TdxBarAccessibilityHelper::ProcessNavigationKey(AKey);
  TInterfacePtr<IdxBarAccessibilityHelper> self(this);
  MarkUnselected(nullptr);
  if (AKey == VK_ESCAPE) {
    if (TdxBarControl* toolbar = Toolbar()) toolbar->CloseByEscape();
  } else {
    ClickButton();
  }
  return true;
}

bool TdxBarCaptionButtonAccessibilityHelper::WantsNavigationKey(Word AKey) {
  return AKey == VK_RETURN || AKey == VK_ESCAPE || AKey == VK_SPACE ||
         TdxBarAccessibilityHelper::WantsNavigationKey(AKey);
}

void TdxBarCaptionButtonAccessibilityHelper::UpdateButtonStates() {
  TdxBarCaptionButton* button = CaptionButton();
  TdxBarCaptionButtons* buttons = button ? button->Buttons() : nullptr;
  if (!buttons) return;
  const TPoint origin = dxBarWindowOrigin(OwnerObjectWindow());
  const TPoint cursor = dxBarGetCursorPos();
  buttons->UpdateButtonStates(TPoint(cursor.X - origin.X, cursor.Y - origin.Y), false);
}

// The flag is set before the states are worked out again, so that the update sees the new
// selection. MarkUnselected keeps the same order with the flag cleared.
void TdxBarCaptionButtonAccessibilityHelper::MarkSelected(bool ASetFocus) {
  TdxBarAccessibilityHelper::MarkSelected(ASetFocus);
  if (TdxBarCaptionButton* button = CaptionButton()) button->SetSelectedByNavigation(true);
  UpdateButtonStates();
}

void TdxBarCaptionButtonAccessibilityHelper::MarkUnselected(IdxBarAccessibilityHelper* ASelectedObject) {
  TdxBarAccessibilityHelper::MarkUnselected(ASelectedObject);
  if (TdxBarCaptionButton* button = CaptionButton()) button->SetSelectedByNavigation(false);
  UpdateButtonStates();
}

String TdxBarCaptionButtonAccessibilityHelper::AssignedKeyTip() {
  TdxBarCaptionButton* button = CaptionButton();
  return button ? button->KeyTip() : String();
}

void TdxBarCaptionButtonAccessibilityHelper::FillKeyTipInfo(TdxBarKeyTipInfo& AKeyTipInfo) {
  TdxBarAccessibilityHelper::FillKeyTipInfo(AKeyTipInfo);
  TdxBarCaptionButton* button = CaptionButton();
  // The inherited call fills the record and decides visibility; only then is the position
  // replaced. A hidden button keeps the inherited position, but its enabled flag is still set
  // below.
  if (AKeyTipInfo.Visible) {
    // Centred on the button: the caption is too low for a tip above or below it.
    const TRect r = ScreenBounds(CHILDID_SELF);
    AKeyTipInfo.BasePoint = TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    AKeyTipInfo.HorzAlign = taCenter;
    AKeyTipInfo.VertAlign = vaCenter;
  }
  AKeyTipInfo.Enabled = button && button->Enabled();
}

void TdxBarCaptionButtonAccessibilityHelper::ExecuteKeyTip(TObject*) {
  TInterfacePtr<IdxBarAccessibilityHelper> self(this);
  // Key tip handling ends before the click, since the click may open something or remove the bar
  // while the tips are still shown.
  dxBarStopKeyboardHandling();
  ClickButton();
}

// ---------------------------------------------------------------------------
// TdxBarItemControlAccessibilityHelper
// ---------------------------------------------------------------------------

TdxBarItemControl* TdxBarItemControlAccessibilityHelper::ItemControl() const {
  return IsOwnerObjectLive() ? static_cast<TdxBarItemControl*>(OwnerObject()) : nullptr;
}

TCustomdxBarControlAccessibilityHelper* TdxBarItemControlAccessibilityHelper::ParentBarHelper() {
  return dynamic_cast<TCustomdxBarControlAccessibilityHelper*>(Parent());
}

// The bar holding the control is the parent. The item's window, level, neighbours and unhandled
// keys all go through it, so an item without a bar answers null or nothing to each.
TcxAccessibilityHelper* TdxBarItemControlAccessibilityHelper::Parent() {
  TdxBarItemControl* control = ItemControl();
  TCustomdxBarControl* bar = control ? control->Parent() : nullptr;
  return bar ? dxBarHelperObjectOf(bar->IAccessibilityHelper()) : nullptr;
}

HWND TdxBarItemControlAccessibilityHelper::OwnerObjectWindow() {
  TcxAccessibilityHelper* parent = Parent();
  return parent ? parent->OwnerObjectWindow() : nullptr;
}

TRect TdxBarItemControlAccessibilityHelper::ScreenBounds(int) {
  TdxBarItemControl* control = ItemControl();
  if (!control || !control->Parent() || !Visible()) return TRect();
  // The bar does the conversion, as it knows how its items are laid out. A hidden item gives an
  // empty rectangle before the bar is asked.
  return control->Parent()->GetItemScreenRect(control);
}

int TdxBarItemControlAccessibilityHelper::AccessibleState(int) {
  TdxBarItemControl* control = ItemControl();
  TCustomdxBarControlAccessibilityHelper* parent = ParentBarHelper();
  // An item the layout left out (a truncated toolbar's hidden items) has no place on the screen either.
  if (!control || !parent || !parent->Visible() || parent->HidesChildren() || control->ItemBounds().IsEmpty())
    return STATE_SYSTEM_INVISIBLE;
  int state = 0;
  if (!control->Enabled()) state |= STATE_SYSTEM_UNAVAILABLE;
  // Selection by mouse and by keyboard are told apart: an item reached with the arrows is reported
  // as focused, one under the mouse as hot. The link the bar is tracking is hot as well, even when
  // another item is selected, so both flags can appear.
  const bool selected = control->IsSelected();
  TCustomdxBarControl* bar = control->Parent();
  if ((selected && control->SelectedByMouse()) || (bar && bar->TrackedLink() == control->ItemLink()))
    state |= STATE_SYSTEM_HOTTRACKED;
  if (selected && !control->SelectedByMouse()) state |= STATE_SYSTEM_FOCUSED;
  auto* button = dynamic_cast<TdxBarButton*>(control->Item());
  // A button held down by the mouse is pressed as it is drawn, not only while its click runs.
  auto* buttonControl = dynamic_cast<TdxBarButtonControl*>(control);
  // Pressed covers three cases: the control is pressed, a button control is held down at this
  // moment, or the button item stays down as a checked one does.
  if (control->IsPressed() || (buttonControl && buttonControl->IsPressedNow()) || (button && button->Down()))
    state |= STATE_SYSTEM_PRESSED;
  return state;
}

namespace {

bool dxBarIsInSubMenu(TdxBarItemControl* AControl) {
  return AControl && AControl->Parent() && AControl->Parent()->Kind() == bkSubMenu;
}

}  // namespace

// The same item is a menu item inside a sub-menu and plain text on a toolbar. The derived helpers
// keep the first half and replace only the second.
int TdxBarItemControlAccessibilityHelper::AccessibleRole(int) {
  return dxBarIsInSubMenu(ItemControl()) ? ROLE_SYSTEM_MENUITEM : ROLE_SYSTEM_STATICTEXT;
}

String TdxBarItemControlAccessibilityHelper::AccessibleName(int) {
  TdxBarItemControl* control = ItemControl();
  // Accelerator marks are taken out, so a caption of "&Open" is read as "Open".
  return control ? dxBarRemoveAccelChars(control->FetchCaption()) : String();
}

// A library text: a translation installed while the program runs names the action.
String TdxBarItemControlAccessibilityHelper::DefaultActionText(int) {
  return cxLookUpResourceString(&dxSBAR_BUTTONDEFAULTACTIONDESCRIPTION);
}

// The click is only posted, so the client's call returns before anything happens. Without the
// action window, before initialization or after finalization, the request is dropped.
void TdxBarItemControlAccessibilityHelper::PerformDefaultAction(int) {
  if (!ItemControl()) return;
  if (TdxBarAccessibleActionWindow* window = dxBarAccessibleActionWindow()) window->Post(this);
}

int TdxBarItemControlAccessibilityHelper::SupportedFeatures(int) {
  return cxAccessibleDefaultAction | cxAccessibleLocation;
}

// Visibility is part of the rule, so a hidden item is not offered as a target even if the control
// itself could be selected.
bool TdxBarItemControlAccessibilityHelper::Selectable() {
  TdxBarItemControl* control = ItemControl();
  return control && Visible() && control->IsSelectable();
}

TdxBarManager* TdxBarItemControlAccessibilityHelper::BarManager() {
  TdxBarItemControl* control = ItemControl();
  return control ? control->BarManager() : nullptr;
}

TdxBarAccessibilityHelper* TdxBarItemControlAccessibilityHelper::BarLevelObject() {
  TCustomdxBarControlAccessibilityHelper* parent = ParentBarHelper();
  return parent ? parent->BarLevelObject() : nullptr;
}

IdxBarAccessibilityHelper* TdxBarItemControlAccessibilityHelper::FindNeighbourInDirection(int ADirection) {
  TCustomdxBarControlAccessibilityHelper* parent = ParentBarHelper();
  return parent ? parent->NeighbourOfChild(ItemControl(), ADirection) : nullptr;
}

// The item tries the key first and the bar gets it only when it was not taken. AKey is passed by
// reference, so the bar sees a change made on the way.
bool TdxBarItemControlAccessibilityHelper::ProcessNavigationKey(Word& AKey) {
  if (TdxBarAccessibilityHelper::ProcessNavigationKey(AKey)) return true;
  TCustomdxBarControlAccessibilityHelper* parent = ParentBarHelper();
  return parent && parent->ProcessNavigationKey(AKey);
}

void TdxBarItemControlAccessibilityHelper::MarkSelected(bool ASetFocus) {
  TdxBarItemControl* control = ItemControl();
  TCustomdxBarControl* bar = control ? control->Parent() : nullptr;
  if (!bar) return;
  TcxObjectLinkScope alive(control);
  // An active bar only changes its selected item. Any other bar has to take the focus first, and
  // BarGetFocus does that and selects the control in one call.
  if (bar->IsActive())
    bar->SetSelectedItemControl(control);
  else
    bar->BarGetFocus(control);
  // The selection may have destroyed the control. An item without a window is finished at this
  // point, because being selected is all it needs.
  if (!alive.Alive() || !control->HasWindow()) return;
  // An arrow passing over an edit leaves it selected without entering it, where the bar allows
  // that. With focus requested, as by Tab or a key tip, the press below gives the window the
  // keyboard.
  if (!ASetFocus && bar->BehaviorOptions().Contains(bboAllowSelectWindowItemsWithoutFocusing)) return;
  control->PressAndClick(false);
}

void TdxBarItemControlAccessibilityHelper::MarkUnselected(IdxBarAccessibilityHelper* ASelectedObject) {
  TdxBarAccessibilityHelper::MarkUnselected(ASelectedObject);
  TdxBarItemControl* control = ItemControl();
  auto* other = dynamic_cast<TdxBarItemControlAccessibilityHelper*>(dxBarHelperOf(ASelectedObject));
  TdxBarItemControl* otherControl = other ? other->ItemControl() : nullptr;
  // Moving within one bar must not release the keyboard: the new item takes over the bar's
  // selection, and letting go would make the bar lose its focus in between.
  if (control && otherControl && otherControl->Parent() == control->Parent()) return;
  if (TCustomdxBarControlAccessibilityHelper* parent = ParentBarHelper()) parent->ReleaseKeyboardSelection();
}

String TdxBarItemControlAccessibilityHelper::AssignedKeyTip() {
  TdxBarItemControl* control = ItemControl();
  return control && control->Item() ? control->Item()->KeyTip() : String();
}

// Chooses one character from three sources: a shortcut in the constants' range, the caption's
// accelerator, or "Y" as the last resort. A destroyed control goes straight to "Y".
String TdxBarItemControlAccessibilityHelper::DefaultKeyTip() {
  TdxBarItemControl* control = ItemControl();
  if (!control) return L"Y";
  const TShortCut shortCut = control->FetchShortCut();
  if (shortCut >= dxBarAltA && shortCut <= dxBarAltZ) {
    const String text = ShortCutToText(shortCut);
    // The letter stands at the end of the shortcut's text, after the modifier, so the last
    // character is the key tip. An empty text falls through to the caption.
    if (!text.empty()) return String(1, text.back());
  }
  String caption = control->FetchCaption();
  const int index = dxBarAccelCharIndex(caption, false);
  // The index counts from 1 and 0 means there is no accelerator. Index 3 in "Format" takes
  // substr(2, 1), "r", which is shown as "R". An index beyond the caption ends at the default
  // below.
  if (index > 0 && index <= static_cast<int>(caption.size())) return AnsiUpperCase(caption.substr(index - 1, 1));
  return L"Y";
}

void TdxBarItemControlAccessibilityHelper::FillKeyTipInfo(TdxBarKeyTipInfo& AKeyTipInfo) {
  TdxBarAccessibilityHelper::FillKeyTipInfo(AKeyTipInfo);
  TdxBarItemControl* control = ItemControl();
  // A visible item is placed by its bar, as toolbars, menus and menu buttons put their tips
  // differently. A hidden one has no place; it may still get a tip whose action is sent on to the
  // bar that shows the hidden items.
  if (AKeyTipInfo.Visible) {
    if (TCustomdxBarControlAccessibilityHelper* parent = ParentBarHelper())
      parent->KeyTipPointOfChild(control, AKeyTipInfo.BasePoint, AKeyTipInfo.HorzAlign, AKeyTipInfo.VertAlign);
  } else if (KeyTipActsThroughOverflow()) {
    AKeyTipInfo.OnExecute =
        TNotifyEvent::Bind<&TdxBarItemControlAccessibilityHelper::ExecuteKeyTipThroughOverflow>(this);
  }
  AKeyTipInfo.Enabled = control && control->Enabled();
}

// The overflow bar is asked for its child at the same index this item has in its own bar, and the
// key tip runs on that copy. It depends on both bars listing their items in the same order.
void TdxBarItemControlAccessibilityHelper::ExecuteKeyTipThroughOverflow(TObject* Sender) {
  TCustomdxBarControlAccessibilityHelper* parent = ParentBarHelper();
  if (!parent) return;
  const int index = parent->IndexOfChild(this);
  TdxBarAccessibilityHelper* overflow = nullptr;
  try {
    overflow = parent->OverflowBarHelper();
  } catch (const EdxException&) {
    // No bar shows a toolbar's hidden items here: the key tip has nothing to run.
    return;
  }
  if (TdxBarAccessibilityHelper* copy = overflow ? overflow->ChildByIndex(index) : nullptr) copy->ExecuteKeyTip(Sender);
}

// ---------------------------------------------------------------------------
// Button-like, button, sub-item and windowed item helpers
// ---------------------------------------------------------------------------

TdxBarButtonLikeControl* TdxBarButtonLikeControlAccessibilityHelper::ButtonLikeControl() const {
  return dynamic_cast<TdxBarButtonLikeControl*>(ItemControl());
}

int TdxBarButtonLikeControlAccessibilityHelper::AccessibleRole(int) {
  return dxBarIsInSubMenu(ItemControl()) ? ROLE_SYSTEM_MENUITEM : ROLE_SYSTEM_PUSHBUTTON;
}

// A plain button is clicked at once. One with a drop-down is selected, opened, and the key tips
// move into what opened. The control may be destroyed at each step, so it is fetched again through
// ItemControl, which needs this helper kept alive by the holder.
void TdxBarButtonLikeControlAccessibilityHelper::ExecuteKeyTip(TObject*) {
  if (!ItemControl()) return;
  TInterfacePtr<IdxBarAccessibilityHelper> self(this);
  if (!OpensDropDownByKeyTip()) {
    ClickByKeyTip();
    return;
  }
  IdxBarNavigation* navigation = dxBarNavigationControllerInstance();
  if (navigation) navigation->ChangeSelectedObject(true, this, navigation->SelectedObject());
  // The selection just made may already have removed the control, so it is tested again before
  // opening.
  const bool droppedDown = ItemControl() && DropDownByKeyTip();
  if (!navigation) return;
  // The item went on its way to open (its OnPopup freed it, its toolbar or
  // its manager): its tip and its neighbours' would stay over nothing.
  if (!ItemControl()) {
    navigation->StopKeyboardHandling();
    return;
  }
  if (!droppedDown) return;
  // The key tips go on in the drop-down just opened.
  TCustomdxBarControl* active = dxBarCurrentActiveControl();
  // The tips of the old scope are taken down before those of the opened bar are set. If no bar is
  // active, they just stay down.
  navigation->SetKeyTipsShowingState(nullptr, String());
  if (active) navigation->SetKeyTipsShowingState(active->AccessibilityHelper(), String());
}

// Key tip handling stops first, then the item is clicked with UnclickAfterDoing switched off for
// the length of the click. The old value is put back on both the normal and the failing path, but
// only if the item still exists.
void TdxBarButtonLikeControlAccessibilityHelper::ClickByKeyTip() {
  dxBarStopKeyboardHandling();
  TdxBarItemControl* control = ItemControl();
  TdxBarItem* item = dxBarControlItemOrNil(control);
  if (!item) return;
  // The click may free the control and the item: only locals are used after it.
  TcxObjectLinkScope itemAlive(item);
  const bool unclick = item->UnclickAfterDoing();
  item->SetUnclickAfterDoing(false);
  try {
    // The catch below restores the flag and lets the exception go on. Without it, a handler that
    // raises would leave the item with the setting switched off.
    control->ExecuteClick(false);
  } catch (...) {
    if (itemAlive.Alive()) item->SetUnclickAfterDoing(unclick);
    throw;
  }
  if (itemAlive.Alive()) item->SetUnclickAfterDoing(unclick);
}

bool TdxBarButtonLikeControlAccessibilityHelper::OpenDropDownByPress(bool AByMouse) {
  TdxBarButtonLikeControl* control = ButtonLikeControl();
  if (!control) return false;
  TcxObjectLinkScope alive(control);
  control->OpenByPress(AByMouse);
  // The order of the two tests matters: opening can destroy the control, and then it must not be
  // asked whether it is dropped down. A destroyed control counts as not open.
  return alive.Alive() && control->IsDroppedDown();
}

// The drop-down role is only for a button outside menus whose style opens a drop-down; inside a
// sub-menu it remains a menu item. The test is the one ExecuteKeyTip uses, so the role announced
// and the action taken agree.
int TdxBarButtonControlAccessibilityHelper::AccessibleRole(int AChildID) {
  if (!dxBarIsInSubMenu(ItemControl()) && OpensDropDownByKeyTip()) return ROLE_SYSTEM_BUTTONDROPDOWN;
  return TdxBarButtonLikeControlAccessibilityHelper::AccessibleRole(AChildID);
}

bool TdxBarButtonControlAccessibilityHelper::OpensDropDownByKeyTip() {
  auto* control = dynamic_cast<TdxBarButtonControl*>(ItemControl());
  TdxBarButton* button = control ? control->ButtonItem() : nullptr;
  return button && (button->ButtonStyle() == bsDropDown || button->ButtonStyle() == bsCheckedDropDown);
}

int TdxBarSubItemControlAccessibilityHelper::AccessibleRole(int) {
  return dxBarIsInSubMenu(ItemControl()) ? ROLE_SYSTEM_MENUITEM : ROLE_SYSTEM_BUTTONMENU;
}

int TdxBarWinControlAccessibilityHelper::AccessibleRole(int) {
  return dxBarIsInSubMenu(ItemControl()) ? ROLE_SYSTEM_MENUITEM : ROLE_SYSTEM_TEXT;
}

// There is no click here: the item is selected with focus, and MarkSelected then presses it so
// that its window gets the keyboard. Handling of tips stops first, so the next characters go to
// that window.
void TdxBarWinControlAccessibilityHelper::ExecuteKeyTip(TObject*) {
  TInterfacePtr<IdxBarAccessibilityHelper> self(this);
  dxBarStopKeyboardHandling();
  if (ItemControl()) dxBarSelectByKeyboard(true, this);
}

// ---------------------------------------------------------------------------
// Factories
// ---------------------------------------------------------------------------

TObject* dxBarCreateDockAccessibilityHelper(TdxDockControl* ADock, const String& AClassName) {
  // Helpers are made by class name, and an unknown name gives null rather than a default helper.
  // The other factories below do the same.
  if (AClassName == L"TdxDockControlAccessibilityHelper") return Make<TdxDockControlAccessibilityHelper>(ADock);
  return nullptr;
}

// The name alone is not enough: the bar must also be of the matching type, because the Toolbar and
// SubMenu accessors use static_cast. A mismatch gives null.
TObject* dxBarCreateBarControlAccessibilityHelper(TCustomdxBarControl* ABarControl, const String& AClassName) {
  if (AClassName == L"TdxBarControlAccessibilityHelper" && dynamic_cast<TdxBarControl*>(ABarControl))
    return Make<TdxBarControlAccessibilityHelper>(ABarControl);
  if (AClassName == L"TdxBarSubMenuControlAccessibilityHelper" && dynamic_cast<TdxBarSubMenuControl*>(ABarControl))
    return Make<TdxBarSubMenuControlAccessibilityHelper>(ABarControl);
  if (AClassName == L"TdxBarApplicationMenuControlAccessibilityHelper" &&
      dynamic_cast<TdxBarApplicationMenuControl*>(ABarControl))
    return Make<TdxBarApplicationMenuControlAccessibilityHelper>(ABarControl);
  return nullptr;
}

TObject* dxBarCreateMarkAccessibilityHelper(TdxBarControl* AControl, const String& AClassName) {
  if (AClassName == L"TdxBarControlMarkAccessibilityHelper") return Make<TdxBarControlMarkAccessibilityHelper>(AControl);
  return nullptr;
}

// The general and the windowed helper use only what TdxBarItemControl offers, so they come before
// the type check. The other names are refused for a control that is not button-like, even when the
// name itself is known.
TObject* dxBarCreateItemControlAccessibilityHelper(TdxBarItemControl* AControl, const String& AClassName) {
  if (AClassName == L"TdxBarItemControlAccessibilityHelper") return Make<TdxBarItemControlAccessibilityHelper>(AControl);
  if (AClassName == L"TdxBarWinControlAccessibilityHelper") return Make<TdxBarWinControlAccessibilityHelper>(AControl);
  // The button helpers drive the button-like control's own operations.
  if (!dynamic_cast<TdxBarButtonLikeControl*>(AControl)) return nullptr;
  if (AClassName == L"TdxBarButtonLikeControlAccessibilityHelper")
    return Make<TdxBarButtonLikeControlAccessibilityHelper>(AControl);
  if (AClassName == L"TdxBarButtonControlAccessibilityHelper")
    return Make<TdxBarButtonControlAccessibilityHelper>(AControl);
  if (AClassName == L"TdxBarSubItemControlAccessibilityHelper")
    return Make<TdxBarSubItemControlAccessibilityHelper>(AControl);
  return nullptr;
}

// The owner arrives as a plain TObject, so the cast is what ensures that the helper's static_cast
// to a button or a button group is valid.
IdxBarAccessibilityHelper* dxBarCreateCaptionButtonAccessibilityHelper(TObject* AOwner, const String& AClassName) {
  if (AClassName == L"TdxBarCaptionButtonAccessibilityHelper" && dynamic_cast<TdxBarCaptionButton*>(AOwner))
    return Make<TdxBarCaptionButtonAccessibilityHelper>(AOwner);
  if (AClassName == L"TdxBarCaptionButtonsAccessibilityHelper" && dynamic_cast<TdxBarCaptionButtons*>(AOwner))
    return Make<TdxBarCaptionButtonsAccessibilityHelper>(AOwner);
  return nullptr;
}

HWND dxBarAccessibleActionsWindow() {
  TdxBarAccessibleActionWindow* window = dxBarAccessibleActionWindow();
  return window ? window->Handle() : nullptr;
}

void dxBarAccessibilityHelpersInitialize() {
  // A second call keeps the existing window, and with it the actions already posted there.
  if (!dxBarAccessibleActionWindow()) dxBarAccessibleActionWindow() = Make<TdxBarAccessibleActionWindow>();
}

void dxBarAccessibilityHelpersFinalize() {
  // The pointer is cleared before the window is emptied, so a default action requested during the
  // shutdown finds no window and posts nothing. A second call finds null and does nothing.
  if (TdxBarAccessibleActionWindow* window = std::exchange(dxBarAccessibleActionWindow(), nullptr)) {
    // This has to come before the window is freed: its messages vanish with it, and the references
    // they carry would never be released.
    window->DropPending();
    TObject::Free(window);
  }
}
