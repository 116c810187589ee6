// The built-in skin: checked at start-up, registered as the painter "UserSkin"
// at the painter registry's first question once GDI+ has started then, read
// from the program's resources and resolved when a painter first asks for it.
#pragma once

#include "skins/dxSkinsLookAndFeelPainter.h"

#include <cstdint>
#include <string_view>

// Its table refreshes the root look-and-feel after every change of the skin,
// so that skinned controls repaint.
class TdxSkinUserLookAndFeelPainterInfo : public TdxSkinLookAndFeelPainterInfo {
  DECLARE_CLASS(TdxSkinUserLookAndFeelPainterInfo, TdxSkinLookAndFeelPainterInfo)
  using TdxSkinLookAndFeelPainterInfo::TdxSkinLookAndFeelPainterInfo;
  ~TdxSkinUserLookAndFeelPainterInfo() override;
  void HandleSkinChange(TdxSkin* ASkin) override;
  void Rebuild() override;

 private:
  void RefreshLookAndFeels();
  // A resolution runs; the refresh that a change of the skin made meanwhile
  // asks for waits for its end.
  bool FResolving = false;
  bool FRefreshWanted = false;
};

class TdxSkinsUserSkinPainter : public TdxSkinLookAndFeelPainter {
  DECLARE_CLASS(TdxSkinsUserSkinPainter, TdxSkinLookAndFeelPainter)
  static TcxCustomLookAndFeelPainterClass Instance();
  // The built-in skin's table, registered at the registry's first question
  // (this is one), its skin read and resolved at the first call; nil when
  // GDI+ did not start, when the name was taken, and outside start-up ..
  // shutdown.
  TdxSkinLookAndFeelPainterInfo* SkinInfo() const override;
  String InternalUnitName() const override { return L"dxSkinsDefaultPainters"; }

 protected:
  TdxSkinsUserSkinPainter() = default;
};

inline constexpr const wchar_t* dxSkinsUserSkinPainterName = L"UserSkin";
inline constexpr const wchar_t* dxSkinsDefaultSkinResourceName = L"DefaultUserSkinData";
// The fingerprint the build recorded for the built-in skin's stream (8 bytes,
// little-endian; skins/dxSkinsFingerprint.h), an RCDATA resource.
inline constexpr const wchar_t* dxSkinsDefaultSkinFingerprintResourceName = L"DefaultUserSkinFingerprint";

// The built-in skin's stream, which must last as long as the program runs, and
// the fingerprint the build recorded for it.
struct TdxSkinsBuiltInSkinData {
  std::string_view Stream;
  uint64_t Fingerprint = 0;
};
// Where start-up finds the built-in skin (nil: the program's resources; a
// missing resource raises EResNotFound); returns the source it replaces.
// Tests hand start-up damaged data with it.
using TdxSkinsBuiltInSkinSource = TdxSkinsBuiltInSkinData (*)();
TdxSkinsBuiltInSkinSource dxSkinsSetBuiltInSkinSource(TdxSkinsBuiltInSkinSource ASource);

void dxSkinsDefaultPaintersInitialize();
void dxSkinsDefaultPaintersFinalize();
