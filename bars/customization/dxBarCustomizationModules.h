// Module steps of the customization layer: the customization form class and
// its list messages, and the seams through which the bar model reaches the
// form (the design controller and the command-list painter).
#pragma once

#include "platform/core/Modules.h"

#include <span>

std::span<const TModuleStep> BarsCustomizationModules();
