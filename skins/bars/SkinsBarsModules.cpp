/*
 * Hands out one module's start-up and shutdown pair, kept in a static array.
 */
#include "skins/bars/SkinsBarsModules.h"

#include "skins/bars/dxSkinsdxBarPainter.h"

std::span<const TModuleStep> SkinsBarsModules() {
  static const TModuleStep steps[] = {
      {L"dxSkinsdxBarPainter", &dxSkinsdxBarPainterInitialize, &dxSkinsdxBarPainterFinalize},
  };
  return steps;
}
