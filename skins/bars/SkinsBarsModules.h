// The start-up and shutdown steps of the bar skin painter layer: it follows
// the skin painters' steps, so that the built-in skin is registered first.
#pragma once

#include "platform/core/Modules.h"

std::span<const TModuleStep> SkinsBarsModules();
