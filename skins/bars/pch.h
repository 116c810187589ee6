// Precompiled for this layer's sources and tests (see platform/core/pch.h).
#pragma once
#include "bars/controls/pch.h"
#include "skins/pch.h"

#include "skins/dxSkinInfo.h"
