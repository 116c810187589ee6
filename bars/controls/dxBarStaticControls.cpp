/*
 * Measures and paints labels and separators, a separator being a label with group lines and sizes
 * of its own. Each FillDrawParams calls the inherited one first and then adds its values to the
 * shared FDrawParams object. DrawInterior, QueryIndents and MenuItemHeight read that object later,
 * so it must be filled before the control is measured or painted.
 */
#include "bars/controls/dxBarStaticControls.h"

#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarPainter.h"
#include "bars/model/dxBarManager.h"

BEGIN_CLASS(TdxBarCustomStaticControl, TdxBarItemControl, (ConstructWith<TdxBarCustomStaticControl, TdxBarItemLink>))
END_CLASS
BEGIN_CLASS(TdxBarSeparatorControl, TdxBarCustomStaticControl, (ConstructWith<TdxBarSeparatorControl, TdxBarItemLink>))
END_CLASS

// ---------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------

bool TdxBarCustomStaticControl::IsSelectable() {
  TdxBarManager* manager = BarManager();
  return TdxBarItemControl::IsSelectable() && manager && manager->IsCustomizing();
}

void TdxBarCustomStaticControl::FillDrawParams(bool AFull) {
  TdxBarItemControl::FillDrawParams(AFull);
  // Only a brush of the item's own style paints the background opaquely.
  StaticParams()->BackgroundBrush = FBkBrush;
}

void TdxBarCustomStaticControl::DrawInterior(const TRect& ARect, TdxBarPaintType) {
  Painter()->DrawStaticGlyphAndCaption(StaticParams(), ARect);
}

TdxBarItemControlViewStructure TdxBarCustomStaticControl::DefaultViewStructure() {
  // Text and icon are chosen independently: with the caption off and no image the structure stays
  // empty.
  TdxBarItemControlViewStructure structure;
  if (Item() && Item()->ShowCaption()) structure.Include(cpText);
  if (HasImage(ViewSizeForLevel(CurrentViewLevel()))) structure.Include(cpIcon);
  return structure;
}

// ---------------------------------------------------------------------------
// Separators
// ---------------------------------------------------------------------------

void TdxBarSeparatorControl::FillDrawParams(bool AFull) {
  // IsTop is refreshed on partial fills too, and a separator without a link counts as not being
  // the first.
  TdxBarCustomStaticControl::FillDrawParams(AFull);
  // The first visible link of its bar has no line above its header.
  SeparatorParams()->IsTop = ItemLink() && ItemLink()->VisibleIndex() == 0;
}

int TdxBarSeparatorControl::MinimalWidth() {
  return Painter()->GetTailAreaSize(this) + (FParent ? FParent->IconAreaSize() : 0);
}

void TdxBarSeparatorControl::ApplyStyleFont(HFONT, TcxStyle*, TdxBarSavedFont& ASaved) {
  // Changed tells the caller whether there is a font to put back. It stays false, and the canvas
  // font stays untouched, when there is no canvas or its font cannot be read.
  ASaved.Changed = false;
  TcxCanvas* canvas = GetPaintCanvas();
  if (!canvas || GetObjectW(canvas->Font()->Handle(), sizeof(LOGFONTW), &ASaved.Font) == 0) return;
  // The saved font comes back afterwards: the bar's own font keeps its style.
  ASaved.Changed = true;
  canvas->Font()->SetStyle({fsBold});
}

void TdxBarSeparatorControl::DrawInterior(const TRect& ARect, TdxBarPaintType) {
  Painter()->DrawSeparatorControl(SeparatorParams(), ARect);
}

TRect TdxBarSeparatorControl::QueryIndents(int APart) {
  return Painter()->SeparatorControlGetIndents(FDrawParams, APart);
}

int TdxBarSeparatorControl::MenuItemHeight() {
  if (!FDrawParams->ViewStructure.Contains(cpText)) return FParent ? FParent->BeginGroupSize() : 0;
  // The header sits between two lines; the first one of the menu has no upper line.
  const int lines = SeparatorParams()->IsTop ? 1 : 2;
  // With a separator size of 3 and an inherited height of 20, the top header takes 3 * 1 + 20 = 23
  // and a later one 3 * 2 + 20 = 26.
  return Painter()->SubMenuGetSeparatorSize() * lines + TdxBarCustomStaticControl::MenuItemHeight();
}

int TdxBarSeparatorControl::HeightForViewSize() { return EffectiveTextSize(); }

int TdxBarSeparatorControl::WidthForViewSize() { return FParent ? FParent->BeginGroupSize() : 0; }

TdxBarItemControlViewStructure TdxBarSeparatorControl::DefaultViewStructure() {
  // MenuItemHeight looks for the text part in the draw parameters to choose between a full header
  // and a bare group gap.
  if (QueryPaintType() == ptMenu && Item() && Item()->ShowCaption()) return {cpText};
  return {};
}
