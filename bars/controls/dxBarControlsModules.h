// Module steps of the bar windows: the item-control classes and the makers of
// docks and toolbar windows the bar model calls.
#pragma once

#include "bars/model/dxBarRoutines.h"
#include "platform/core/Modules.h"

#include <span>

// An item class and the item-control class that shows its links.
struct TdxBarItemClassPair {
  TdxBarItemClass ItemClass;
  TdxBarItemControlClass ItemControlClass;
};

// The quick-customization item classes live in the customization layer,
// above this one, yet the registry keeps them between the application-menu
// button and the system-menu entry. That layer hands them over here at its
// start-up (which runs before this layer's), so this layer's start-up
// registers every row in its one order.
std::span<const TdxBarItemClassPair>& dxBarQuickCustomizationItemClasses();

void dxBarControlsInitialize();
void dxBarControlsFinalize();
std::span<const TModuleStep> BarControlsModules();
