#include "editors/core/EditorsCoreModules.h"

#include "editors/core/cxDataConsts.h"
#include "editors/core/cxDataStorage.h"
#include "editors/core/cxEdit.h"
#include "editors/core/cxDateUtils.h"
#include "editors/core/cxEditConsts.h"
#include "editors/core/cxEditPaintUtils.h"
#include "editors/core/cxFilterConsts.h"
#include "editors/core/cxFilterControlStrs.h"
#include "editors/core/cxFormats.h"
#include "editors/core/cxLibraryConsts.h"
#include "editors/core/cxButtonEdit.h"
#include "editors/core/cxDropDownEdit.h"
#include "editors/core/cxMaskEdit.h"
#include "editors/core/cxTextEdit.h"

std::span<const TModuleStep> EditorsCoreModules() {
  // The texts first (every later module shows them), then the value types,
  // the format settings, the calendar tables and dates, and the editor
  // framework (drawing helpers, wheel cursor, default edit style controller),
  // the text editor, the masked editor, the button editor and the drop-down editors.
  static const TModuleStep steps[] = {
      {L"cxDataConsts", &cxDataConstsInitialize, &cxDataConstsFinalize},
      {L"cxLibraryConsts", &cxLibraryConstsInitialize, &cxLibraryConstsFinalize},
      {L"cxEditConsts", &cxEditConstsInitialize, &cxEditConstsFinalize},
      {L"cxFilterConsts", &cxFilterConstsInitialize, &cxFilterConstsFinalize},
      {L"cxFilterControlStrs", &cxFilterControlStrsInitialize, &cxFilterControlStrsFinalize},
      {L"cxDataStorage", &cxDataStorageInitialize, &cxDataStorageFinalize},
      {L"cxFormats", &cxFormatsInitialize, &cxFormatsFinalize},
      {L"cxDateUtils", &cxDateUtilsInitialize, &cxDateUtilsFinalize},
      {L"cxEditPaintUtils", &cxEditPaintUtilsInitialize, &cxEditPaintUtilsFinalize},
      {L"cxEdit", &cxEditInitialize, &cxEditFinalize},
      {L"cxTextEdit", &cxTextEditInitialize, &cxTextEditFinalize},
      {L"cxMaskEdit", &cxMaskEditInitialize, &cxMaskEditFinalize},
      {L"cxButtonEdit", &cxButtonEditInitialize, &cxButtonEditFinalize},
      {L"cxDropDownEdit", &cxDropDownEditInitialize, &cxDropDownEditFinalize},
  };
  return steps;
}
