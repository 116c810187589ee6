// The built-in skin: read from the program's resources, resolved and
// registered as the painter "UserSkin" at start-up.
#pragma once

#include "skins/dxSkinsLookAndFeelPainter.h"

// Its table refreshes the root look-and-feel after every change of the skin,
// so that skinned controls repaint.
class TdxSkinUserLookAndFeelPainterInfo : public TdxSkinLookAndFeelPainterInfo {
  DECLARE_CLASS(TdxSkinUserLookAndFeelPainterInfo, TdxSkinLookAndFeelPainterInfo)
  using TdxSkinLookAndFeelPainterInfo::TdxSkinLookAndFeelPainterInfo;
  ~TdxSkinUserLookAndFeelPainterInfo() override;
  void HandleSkinChange(TdxSkin* ASkin) override;
};

class TdxSkinsUserSkinPainter : public TdxSkinLookAndFeelPainter {
  DECLARE_CLASS(TdxSkinsUserSkinPainter, TdxSkinLookAndFeelPainter)
  static TcxCustomLookAndFeelPainterClass Instance();
  // The built-in skin's table made at start-up; nil without GDI+, when the
  // name was taken, and outside start-up .. shutdown.
  TdxSkinLookAndFeelPainterInfo* SkinInfo() const override;
  String InternalUnitName() const override { return L"dxSkinsDefaultPainters"; }

 protected:
  TdxSkinsUserSkinPainter() = default;
};

inline constexpr const wchar_t* dxSkinsUserSkinPainterName = L"UserSkin";
inline constexpr const wchar_t* dxSkinsDefaultSkinResourceName = L"DefaultUserSkinData";

// What start-up reads the built-in skin with (nil: the program's resources);
// returns the reader it replaces. Tests hand start-up damaged data with it.
class TdxSkin;
using TdxSkinsBuiltInSkinReader = TdxSkin* (*)();
TdxSkinsBuiltInSkinReader dxSkinsSetBuiltInSkinReader(TdxSkinsBuiltInSkinReader AReader);

void dxSkinsDefaultPaintersInitialize();
void dxSkinsDefaultPaintersFinalize();
