// The small windows that show key tips over the items of a bar.
#include "bars/controls/dxBarAccessibility.h"

IdxBarKeyTipWindowsManager* dxBarKeyTipWindowsManager() { return nullptr; }
