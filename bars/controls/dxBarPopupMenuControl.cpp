/*
 * Connects the drop-down menus of buttons to the bar windows through one stateless shared object.
 * One call turns an item control into placement data, the other ties a menu window to its button
 * and may select a first entry. Both narrow the model's interfaces with dynamic_cast, so an
 * unsuitable object yields a default placement or no action.
 */
#include "bars/controls/dxBarPopupMenuControl.h"

#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarItemControls.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/model/dxBarPopupMenus.h"

namespace {

class TdxBarControlsPopupMenuWindows : public IdxBarPopupMenuWindows {
 public:
  TdxBarDropDownPlacement DropDownPlacement(TdxBarItemControlBase* AControl) override {
    TdxBarDropDownPlacement placement;
    auto* control = dynamic_cast<TdxBarItemControl*>(AControl);
    TCustomdxBarControl* bar = control ? control->Parent() : nullptr;
    if (!bar) return placement;
    placement.OpensSideways = bar->Kind() == bkSubMenu || bar->IsVertical();
    const TRect item = control->ItemBounds();
    // The item's client rectangle moves to screen coordinates: with the client origin at (100,
    // 200), an item at (10, 0) sized 23 by 22 gives (110, 200, 133, 222). Otherwise OwnerBounds
    // keeps its default.
    if (bar->ChildrenHaveShadows() && bar->HandleAllocated()) {
      const TPoint topLeft = bar->ClientToScreen(TPoint(item.Left, item.Top));
      placement.OwnerBounds = TRect(topLeft.X, topLeft.Y, topLeft.X + item.Width(), topLeft.Y + item.Height());
    }
    placement.OwnerControl = bar;
    if (auto* buttonLike = dynamic_cast<TdxBarButtonLikeControl*>(control))
      placement.ShowAnimation = buttonLike->ShowAnimation;
    placement.ItemWidth = item.Width();
    placement.ItemHeight = item.Height();
    return placement;
  }

  void AttachDropDownButton(IdxBarControl* AWindow, TdxBarItemControlBase* AControl, bool AByMouse) override {
    auto* menu = AWindow ? dynamic_cast<TdxBarSubMenuControl*>(AWindow->BarControlObject()) : nullptr;
    if (!menu) return;
    // A control that is no TdxBarButtonControl arrives here as null.
    menu->SetDropDownButton(dynamic_cast<TdxBarButtonControl*>(AControl));
    if (AByMouse || !menu->ItemLinks()) return;
    // Keyboard users start on the first entry.
    if (TdxBarItemLink* first = menu->ItemLinks()->FirstSelectableLink())
      if (auto* control = dynamic_cast<TdxBarItemControl*>(first->Control())) menu->SelectItemControlNavigated(control);
  }
};

}  // namespace

IdxBarPopupMenuWindows* dxBarControlsPopupMenuWindows() {
  static TdxBarControlsPopupMenuWindows windows;
  return &windows;
}
