// What bar windows ask of the items they show beyond the bar model's own
// interfaces.
#pragma once

#include "bars/model/dxBarBase.h"

class TCustomdxBarControl;
class TCustomForm;
class TdxBarControl;

