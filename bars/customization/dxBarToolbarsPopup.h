// The menu that lists a manager's toolbars with check marks (a right click
// on a dock or a toolbar); its entries are the design controller's internal
// items.
#pragma once

#include "bars/controls/dxBarSubMenuControl.h"

class TdxBarToolbarsPopup : public TdxBarInternalSubMenuControl {
  DECLARE_CLASS(TdxBarToolbarsPopup, TdxBarInternalSubMenuControl)
  explicit TdxBarToolbarsPopup(TComponent* AOwner) : TdxBarInternalSubMenuControl(AOwner) {}
};
