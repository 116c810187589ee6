// The item controls of label-like items and of separators. Neither presses
// nor runs its item: a label shows its glyph and caption, a separator a group
// line, or in a menu a header in bold type between two lines.
#pragma once

#include "bars/controls/dxBarItemControls.h"

class TdxBarCustomStaticControl : public TdxBarItemControl {
  DECLARE_CLASS(TdxBarCustomStaticControl, TdxBarItemControl)
  using TdxBarItemControl::TdxBarItemControl;

  bool ClickExecutesItem() override { return false; }
  // Only the customizing user picks a label up (to move or delete it).
  bool IsSelectable() override;
  void FillDrawParams(bool AFull) override;

 protected:
  TClass DrawParamsClass() override { return TdxBarStaticLikeControlDrawParams::StaticClass(); }
  TdxBarStaticLikeControlDrawParams* StaticParams() const {
    return static_cast<TdxBarStaticLikeControlDrawParams*>(FDrawParams);
  }
  void DrawInterior(const TRect& ARect, TdxBarPaintType APaintType) override;
  TdxBarItemControlViewStructure DefaultViewStructure() override;
};

class TdxBarSeparatorControl : public TdxBarCustomStaticControl {
  DECLARE_CLASS(TdxBarSeparatorControl, TdxBarCustomStaticControl)
  using TdxBarCustomStaticControl::TdxBarCustomStaticControl;

  void FillDrawParams(bool AFull) override;
  int MinimalWidth() override;
  // A group header is set in bold type, whatever the item's style says.
  void ApplyStyleFont(HFONT AFontHandle, TcxStyle* AStyle, TdxBarSavedFont& ASaved) override;

 protected:
  TClass DrawParamsClass() override { return TdxBarSeparatorControlDrawParams::StaticClass(); }
  TdxBarSeparatorControlDrawParams* SeparatorParams() const {
    return static_cast<TdxBarSeparatorControlDrawParams*>(FDrawParams);
  }
  void DrawInterior(const TRect& ARect, TdxBarPaintType APaintType) override;
  TRect QueryIndents(int APart) override;
  TdxBarMenuItemSize OwnerItemSizeMode() override { return misNormal; }
  int IconAreaWidth() override { return 0; }
  int MenuItemHeight() override;
  int HeightForViewSize() override;
  int WidthForViewSize() override;
  TdxBarItemControlViewStructure DefaultViewStructure() override;
};
