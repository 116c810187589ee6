#include "skins/dxSkinsDefaultPainters.h"

#include "foundation/cxLookAndFeelPaintersRegistry.h"
#include "foundation/cxLookAndFeels.h"
#include "foundation/cxClasses.h"
#include "platform/core/Streams.h"
#include "skins/dxSkinsCoreDraw.h"
#include "skins/dxSkinsFingerprint.h"

#include <utility>

IMPLEMENT_CLASS(TdxSkinUserLookAndFeelPainterInfo, TdxSkinLookAndFeelPainterInfo, nullptr)
IMPLEMENT_CLASS(TdxSkinsUserSkinPainter, TdxSkinLookAndFeelPainter, nullptr)

namespace {

// The built-in skin's stream and fingerprint in the program's resources.
TdxSkinsBuiltInSkinData BuiltInSkinResources() {
  const HINSTANCE program = GetModuleHandleW(nullptr);
  TResourceStream stream(program, dxSkinsDefaultSkinResourceName, L"DXSKINS");
  TResourceStream fingerprint(program, dxSkinsDefaultSkinFingerprintResourceName, RT_RCDATA);
  TdxSkinsBuiltInSkinData data;
  // The program's image lasts as long as the process: the bytes stay where they are.
  data.Stream = std::string_view(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
  const auto* bytes = static_cast<const unsigned char*>(fingerprint.Memory());
  for (int i = 0; i < 8 && i < fingerprint.Size(); ++i) data.Fingerprint |= uint64_t(bytes[i]) << (8 * i);
  return data;
}

// The built-in skin is registered as "UserSkin" at the painter registry's
// first question, and only when GDI+ starts then; it is read when a painter
// first asks for it. The program's window neither selects it nor asks the
// registry anything, and starting GDI+ at start-up for it cost ~8 ms and
// ~0.6 MB of the peak working set; reading and resolving its 223 elements
// another ~13 ms and ~0.55 MB. Start-up still refuses a damaged skin: when
// GDI+ can be mapped it compares the stream with the fingerprint the build
// recorded, which touches the bytes once and builds nothing.
struct TBuiltInSkinModule {
  // The built-in skin's table, owned by the painter registry while registered.
  TdxSkinUserLookAndFeelPainterInfo* Info = nullptr;
  TdxSkinsBuiltInSkinSource Source = &BuiltInSkinResources;
  TdxSkinsBuiltInSkinData Data;   // what start-up checked
  bool DataInResources = false;   // ... and it is the program's resources
  bool Read = false;      // the skin was read into the table (or reading it was given up)
  bool Reading = false;   // it is being read and resolved now
};

TBuiltInSkinModule& BuiltInSkinModule() {
  static TBuiltInSkinModule module;
  return module;
}

TdxSkin* ReadBuiltInSkin(const TBuiltInSkinModule& AModule) {
  if (AModule.DataInResources)   // its pictures stay in the resources until drawn
    return Make<TdxSkin>(dxSkinsDefaultSkinResourceName, true, GetModuleHandleW(nullptr));
  TObjectPtr<TdxSkin> skin(Make<TdxSkin>(dxSkinsDefaultSkinResourceName, false, nullptr));
  TMemoryStream stream;
  stream.WriteBuffer(AModule.Data.Stream.data(), int(AModule.Data.Stream.size()));
  stream.SetPosition(0);
  skin->LoadFromStream(&stream);
  return skin.release();
}

// The registered table with its skin, read and resolved at the first call.
// GDI+ started before the table was registered; should it have been stopped
// since, the table stays without a skin and is not handed out.
TdxSkinUserLookAndFeelPainterInfo* BuiltInSkinInfo() {
  // Asking the registry for the painter's data registers the skin, should
  // nobody have asked the registry anything before.
  if (TcxExtendedStylePainters* registry = cxGetStylePainterRegistry()) {
    TObject* data = nullptr;
    registry->GetPainterData(TdxSkinsUserSkinPainter::Instance(), data);
  }
  TBuiltInSkinModule& module = BuiltInSkinModule();
  if (!module.Info) return nullptr;
  if (!module.Read) {
    module.Read = true;
    if (!dxIsGdiPlusReady()) return nullptr;
    TdxSkin* skin = ReadBuiltInSkin(module);
    module.Reading = true;
    try {
      module.Info->SetSkin(skin);   // takes the skin over, even when resolving it raises
    } catch (...) {
      module.Reading = false;
      throw;
    }
    module.Reading = false;
  }
  return module.Info->Skin() ? module.Info : nullptr;
}

// Run by the painter registry at its first question. Started, not merely
// found: a GDI+ that can be mapped but fails to start would leave a painter
// "UserSkin" without a skin, which bar managers would pick and draw nothing
// with.
void RegisterBuiltInSkin() {
  if (!dxIsGdiPlusReady()) return;
  TcxExtendedStylePainters* registry = cxGetStylePainterRegistry();
  if (!registry) return;
  auto* info = Make<TdxSkinUserLookAndFeelPainterInfo>(nullptr);
  // Kept before it is registered: the registration tells the skinned
  // look-and-feels, whose handlers may take the painter out again, which
  // frees the table, and the table forgets itself here as it goes.
  TBuiltInSkinModule& module = BuiltInSkinModule();
  module.Info = info;
  module.Read = false;
  bool registered = false;
  try {
    registered = registry->Register(dxSkinsUserSkinPainterName, TdxSkinsUserSkinPainter::Instance(), info);
  } catch (...) {
    // The registry did not keep it.
    TObject::Free(info);
    throw;
  }
  // The name is taken: the table is nobody's, so it goes now.
  if (!registered) TObject::Free(info);
}

void DefaultPaintersStart() {
  // Where GDI+ cannot even be mapped nothing is read and nothing will be registered.
  if (!dxIsGdiPlusAvailable()) return;
  TBuiltInSkinModule& module = BuiltInSkinModule();
  // A missing or damaged skin raises here, before anything is registered, and
  // so fails the program's start-up instead of a paint much later.
  const TdxSkinsBuiltInSkinData data = module.Source();
  if (data.Stream.empty() || dxSkinsFingerprint(data.Stream.data(), data.Stream.size()) != data.Fingerprint)
    throw EdxSkin(cxLookUpResourceString(&sdxSkinInvalidStreamFormat));
  module.Data = data;
  module.DataInResources = module.Source == &BuiltInSkinResources;
  if (TcxExtendedStylePainters* registry = cxGetStylePainterRegistry())
    registry->AddDeferredRegistration(&RegisterBuiltInSkin);
}

void DefaultPaintersStop() {
  if (TcxExtendedStylePainters* registry = cxGetStylePainterRegistry()) {
    // Not asked for during the run: there is nothing to take out.
    registry->RemoveDeferredRegistration(&RegisterBuiltInSkin);
    if (BuiltInSkinModule().Info) registry->Unregister(dxSkinsUserSkinPainterName);
  }
  BuiltInSkinModule().Info = nullptr;
  BuiltInSkinModule().Read = false;
}

}  // namespace

TdxSkinUserLookAndFeelPainterInfo::~TdxSkinUserLookAndFeelPainterInfo() {
  // Whoever frees the table (the registry, as a rule) leaves no pointer to it.
  if (BuiltInSkinModule().Info == this) BuiltInSkinModule().Info = nullptr;
}

void TdxSkinUserLookAndFeelPainterInfo::HandleSkinChange(TdxSkin* ASkin) {
  inherited::HandleSkinChange(ASkin);
  // While the skin is first read and resolved (on a painter's first question,
  // often inside a paint) nobody has drawn with it yet: nothing to refresh.
  if (BuiltInSkinModule().Info == this && BuiltInSkinModule().Reading) return;
  // A change the resolution itself makes (a group it adds, a colour it sets)
  // is heard in the middle of it. The refresh runs user code, which may free
  // this table; it waits for the end of the resolution, where nothing follows.
  if (FResolving) {
    FRefreshWanted = true;
    return;
  }
  RefreshLookAndFeels();
}

void TdxSkinUserLookAndFeelPainterInfo::Rebuild() {
  if (FResolving) {
    inherited::Rebuild();
    return;
  }
  FResolving = true;
  FRefreshWanted = false;
  // The resolution ends by announcing its changes, whose user code may free
  // this table.
  TAliveScope alive{this};
  try {
    inherited::Rebuild();
  } catch (...) {
    if (alive) FResolving = FRefreshWanted = false;
    throw;
  }
  if (!alive) return;
  FResolving = false;
  if (std::exchange(FRefreshWanted, false)) RefreshLookAndFeels();
}

void TdxSkinUserLookAndFeelPainterInfo::RefreshLookAndFeels() {
  if (TcxLookAndFeel* root = cxGetGlobalLookAndFeel()) root->Refresh();
}

TcxCustomLookAndFeelPainterClass TdxSkinsUserSkinPainter::Instance() {
  static const TdxSkinsUserSkinPainter painter;
  return &painter;
}

TdxSkinLookAndFeelPainterInfo* TdxSkinsUserSkinPainter::SkinInfo() const { return BuiltInSkinInfo(); }

TdxSkinsBuiltInSkinSource dxSkinsSetBuiltInSkinSource(TdxSkinsBuiltInSkinSource ASource) {
  TdxSkinsBuiltInSkinSource previous = BuiltInSkinModule().Source;
  BuiltInSkinModule().Source = ASource ? ASource : &BuiltInSkinResources;
  return previous;
}

void dxSkinsDefaultPaintersInitialize() {
  dxGetDeferredUnitsLoader()->AddUnit(&DefaultPaintersStart, &DefaultPaintersStop);
}

void dxSkinsDefaultPaintersFinalize() { dxGetDeferredUnitsLoader()->RemoveUnit(&DefaultPaintersStop); }
