/*
 * Registers the popup menu class, constructed from its owner component.
 */
#include "bars/customization/dxBarToolbarsPopup.h"

IMPLEMENT_CLASS(TdxBarToolbarsPopup, TdxBarInternalSubMenuControl, (ConstructWith<TdxBarToolbarsPopup, TComponent>))
