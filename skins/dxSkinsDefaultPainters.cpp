#include "skins/dxSkinsDefaultPainters.h"

#include "foundation/cxLookAndFeelPaintersRegistry.h"
#include "foundation/cxLookAndFeels.h"
#include "skins/dxSkinsCoreDraw.h"

IMPLEMENT_CLASS(TdxSkinUserLookAndFeelPainterInfo, TdxSkinLookAndFeelPainterInfo, nullptr)
IMPLEMENT_CLASS(TdxSkinsUserSkinPainter, TdxSkinLookAndFeelPainter, nullptr)

namespace {

TdxSkin* ReadBuiltInSkinFromResources() {
  return Make<TdxSkin>(dxSkinsDefaultSkinResourceName, true, GetModuleHandleW(nullptr));
}

struct TBuiltInSkinModule {
  // The built-in skin's table, owned by the painter registry while registered.
  TdxSkinUserLookAndFeelPainterInfo* Info = nullptr;
  TdxSkinsBuiltInSkinReader Reader = &ReadBuiltInSkinFromResources;
};

TBuiltInSkinModule& BuiltInSkinModule() {
  static TBuiltInSkinModule module;
  return module;
}

void DefaultPaintersStart() {
  if (!dxIsGdiPlusReady()) return;
  // A missing or damaged skin raises here, before anything is registered, and
  // so fails the program's start-up instead of a paint much later.
  TdxSkin* skin = BuiltInSkinModule().Reader();
  auto* info = Make<TdxSkinUserLookAndFeelPainterInfo>(nullptr);
  try {
    info->SetSkin(skin);  // the table owns the skin from here on
  } catch (...) {
    if (info->Skin() != skin) TObject::Free(skin);
    TObject::Free(info);
    throw;
  }
  TcxExtendedStylePainters* registry = cxGetStylePainterRegistry();
  if (!registry || !registry->Register(dxSkinsUserSkinPainterName, TdxSkinsUserSkinPainter::Instance(), info)) {
    // The name is taken: the table is nobody's, so it goes now with its skin.
    TObject::Free(info);
    return;
  }
  BuiltInSkinModule().Info = info;
}

void DefaultPaintersStop() {
  if (TcxExtendedStylePainters* registry = cxGetStylePainterRegistry())
    if (BuiltInSkinModule().Info) registry->Unregister(dxSkinsUserSkinPainterName);
  BuiltInSkinModule().Info = nullptr;
}

}  // namespace

TdxSkinUserLookAndFeelPainterInfo::~TdxSkinUserLookAndFeelPainterInfo() {
  // Whoever frees the table (the registry, as a rule) leaves no pointer to it.
  if (BuiltInSkinModule().Info == this) BuiltInSkinModule().Info = nullptr;
}

void TdxSkinUserLookAndFeelPainterInfo::HandleSkinChange(TdxSkin* ASkin) {
  inherited::HandleSkinChange(ASkin);
  if (TcxLookAndFeel* root = cxGetGlobalLookAndFeel()) root->Refresh();
}

TcxCustomLookAndFeelPainterClass TdxSkinsUserSkinPainter::Instance() {
  static const TdxSkinsUserSkinPainter painter;
  return &painter;
}

TdxSkinLookAndFeelPainterInfo* TdxSkinsUserSkinPainter::SkinInfo() const { return BuiltInSkinModule().Info; }

TdxSkinsBuiltInSkinReader dxSkinsSetBuiltInSkinReader(TdxSkinsBuiltInSkinReader AReader) {
  TdxSkinsBuiltInSkinReader previous = BuiltInSkinModule().Reader;
  BuiltInSkinModule().Reader = AReader ? AReader : &ReadBuiltInSkinFromResources;
  return previous;
}

void dxSkinsDefaultPaintersInitialize() {
  dxGetDeferredUnitsLoader()->AddUnit(&DefaultPaintersStart, &DefaultPaintersStop);
}

void dxSkinsDefaultPaintersFinalize() { dxGetDeferredUnitsLoader()->RemoveUnit(&DefaultPaintersStop); }
