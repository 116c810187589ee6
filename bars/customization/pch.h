// Precompiled for this layer's sources and tests (see platform/core/pch.h).
#pragma once
#include "bars/controls/pch.h"

#include "platform/gui/ActnList.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
