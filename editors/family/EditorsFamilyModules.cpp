#include "editors/family/EditorsFamilyModules.h"

#include "editors/family/cxImage.h"
#include "editors/family/cxButtons.h"

std::span<const TModuleStep> EditorsFamilyModules() {
  static const TModuleStep steps[] = {
      {L"cxImage", &cxImageInitialize, &cxImageFinalize},
      {L"cxButtons", &cxButtonsInitialize, &cxButtonsFinalize},
  };
  return steps;
}
