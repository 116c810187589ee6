/*
 * Draws controls from the skin's resolved element table and turns to the inherited Office 11
 * painter wherever the table or the needed member is absent. The colour and drawing operations
 * start at SkinInfo, which asks the painter registry for the table, so the painter holds no skin
 * state of its own. Scroll-bar tracks and the print-preview background take a longer path, through
 * a shared cache manager that keeps finished renderings. That manager exists from the first start
 * of the module to its last stop. The table's handlers and destructor flush it, so that no
 * rendering outlives the skin content it shows.
 */
#include "skins/dxSkinsLookAndFeelPainter.h"

#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxGraphicsRoutines.h"
#include "foundation/cxLookAndFeelPaintersRegistry.h"
#include "skins/dxSkinsCoreDraw.h"

IMPLEMENT_CLASS(TdxSkinLookAndFeelPainter, TcxOffice11LookAndFeelPainter, nullptr)
IMPLEMENT_CLASS(TdxSkinLookAndFeelPainterCacheManager, TObject, nullptr)

const TdxSkinElementState dxSkinButtonStateMap[5] = {esActive, esNormal, esHot, esPressed, esDisabled};

bool dxSkinIsColorSet(TColor AColor) { return AColor != clNone && AColor != clDefault; }

// The null test comes first, so callers can pass a table member the skin does not fill without
// testing it themselves.
bool dxSkinIsSkinColorSet(TdxSkinColor* AColor) { return AColor && dxSkinIsColorSet(AColor->Value()); }

void dxSkinExcludeClipRect(TcxCanvas* ACanvas, const TRect& R) {
  if (!R.IsEmpty()) ACanvas->ExcludeClipRect(R);
}

// One object, built at the first call, stands for the class. Its address is what SkinInfo hands
// the registry to find the table, so the painter has to be registered with this same pointer.
TcxCustomLookAndFeelPainterClass TdxSkinLookAndFeelPainter::Instance() {
  static const TdxSkinLookAndFeelPainter painter;
  return &painter;
}

TdxSkinLookAndFeelPainterInfo* TdxSkinLookAndFeelPainter::SkinInfo() const {
  TObject* data = nullptr;
  TcxExtendedStylePainters* registry = cxGetStylePainterRegistry();
  if (!registry || !registry->GetPainterData(this, data)) return nullptr;
  // Data of another type ends as null in this cast, just as a missing registration does, so
  // callers have a single failure case to test.
  return dynamic_cast<TdxSkinLookAndFeelPainterInfo*>(data);
}

// Generates a colour getter that skips an entry holding clNone or clDefault. With ContentColor
// present but set to clDefault, for example, DefaultContentColor answers the inherited colour.
#define DX_SKIN_STRICT_COLOR(Operation, Member)                \
  TColor TdxSkinLookAndFeelPainter::Operation() const {        \
    TdxSkinLookAndFeelPainterInfo* info = SkinInfo();          \
    if (info && dxSkinIsSkinColorSet(info->Member)) return info->Member->Value(); \
    return inherited::Operation();                             \
  }
// Generates the looser getter: presence alone decides, so an entry that holds clNone is returned
// as clNone instead of giving way to the inherited colour.
#define DX_SKIN_PRESENT_COLOR(Operation, Member)               \
  TColor TdxSkinLookAndFeelPainter::Operation() const {        \
    TdxSkinLookAndFeelPainterInfo* info = SkinInfo();          \
    if (info && info->Member) return info->Member->Value();    \
    return inherited::Operation();                             \
  }
DX_SKIN_STRICT_COLOR(DefaultContentColor, ContentColor)
DX_SKIN_STRICT_COLOR(DefaultContentEvenColor, ContentEvenColor)
DX_SKIN_STRICT_COLOR(DefaultContentOddColor, ContentOddColor)
DX_SKIN_STRICT_COLOR(DefaultContentTextColor, ContentTextColor)
DX_SKIN_STRICT_COLOR(DefaultHyperlinkTextColor, HyperLinkTextColor)
DX_SKIN_STRICT_COLOR(GetCustomizationFormListBackgroundColor, ContentColor)
DX_SKIN_PRESENT_COLOR(DefaultSelectionColor, SelectionColor)
DX_SKIN_PRESENT_COLOR(DefaultSelectionTextColor, SelectionTextColor)
#undef DX_SKIN_STRICT_COLOR
#undef DX_SKIN_PRESENT_COLOR

TColor TdxSkinLookAndFeelPainter::DefaultEditorBackgroundColorEx(TcxEditStateColorKind AKind) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (info && dxSkinIsSkinColorSet(info->EditorBackgroundColors[AKind])) return info->EditorBackgroundColors[AKind]->Value();
  // Asks again as esckNormal, which this test does not match, so the recursion goes one level deep
  // at most. A read-only editor without a colour of its own thus looks like a normal one before
  // the inherited colour is tried.
  if (AKind == esckInactive || AKind == esckReadOnly) return DefaultEditorBackgroundColorEx(esckNormal);
  return inherited::DefaultEditorBackgroundColorEx(AKind);
}

TColor TdxSkinLookAndFeelPainter::DefaultEditorTextColorEx(TcxEditStateColorKind AKind) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (info && dxSkinIsSkinColorSet(info->EditorTextColors[AKind])) return info->EditorTextColors[AKind]->Value();
  // Text and background are searched separately: a read-only editor can have a background of its
  // own and still take the normal text colour.
  if (AKind == esckInactive || AKind == esckReadOnly) return DefaultEditorTextColorEx(esckNormal);
  return inherited::DefaultEditorTextColorEx(AKind);
}

TColor TdxSkinLookAndFeelPainter::CalcEditButtonTextColor(TcxCalcButtonKind AButtonKind) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinColor* color = info ? info->CalcEditButtonTextColors[AButtonKind] : nullptr;
  return dxSkinIsSkinColorSet(color) ? color->Value() : inherited::CalcEditButtonTextColor(AButtonKind);
}

TColor TdxSkinLookAndFeelPainter::ProgressBarTextColorEx(bool AIsFilledArea) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinColor* color = info ? info->ProgressBarTextColors[AIsFilledArea ? 1 : 0] : nullptr;
  return dxSkinIsSkinColorSet(color) ? color->Value() : inherited::ProgressBarTextColorEx(AIsFilledArea);
}

TColor TdxSkinLookAndFeelPainter::GetContainerBorderColor(bool AIsHighlightBorder) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinColor* color = info ? (AIsHighlightBorder ? info->ContainerHighlightBorderColor : info->ContainerBorderColor)
                             : nullptr;
  // Only presence is tested here, unlike in the two getters above, so the skin's value is passed
  // on whatever it holds.
  return color ? color->Value() : inherited::GetContainerBorderColor(AIsHighlightBorder);
}

void TdxSkinLookAndFeelPainter::DrawButton(TcxCanvas* ACanvas, const TRect& R, const String& ACaption,
                                           TcxButtonState AState, bool ADrawBorder, TColor AColor,
                                           TColor ATextColor, bool AWordWrap,
                                           [[maybe_unused]] bool AIsToolButton) const {
  // A skin has one button element: a tool button wears it too, and the
  // fallback draws the push button look whatever AIsToolButton says.
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinElement* element = info ? info->ButtonElements : nullptr;
  if (!element)
    return inherited::DrawButton(ACanvas, R, ACaption, AState, ADrawBorder, AColor, ATextColor, AWordWrap, false);
  element->Draw(ACanvas->Handle(), R, 0, dxSkinButtonStateMap[AState]);
  // The caption gets what is left of R once the element's own content offset is taken off each
  // side.
  const TRect& offset = element->ContentOffset();
  TRect text = dxSkinDeflatedRect(R, offset);
  ACanvas->Font()->SetColor(ATextColor != clDefault ? ATextColor : ButtonSymbolColor(AState, clDefault));
  // A clear brush lets the element just drawn show behind the letters; the style is set to solid
  // again after the caption.
  ACanvas->Brush()->SetStyle(bsClear);
  // Makes the height even by giving up the bottom row; a height under 18 then gains a row at the
  // top. A rectangle from 3 to 20 is 17 high: the bottom becomes 19, and as 16 is under 18 the top
  // becomes 2, which leaves 17 rows.
  text.Bottom -= (text.Bottom - text.Top) & 1;
  if (text.Height() < 18) --text.Top;
  if (AState == cxbsPressed) {
    const int shift = ButtonTextShift();
    // Both corners move by the same amount, so the caption of a pressed button shifts without
    // changing the space it is laid out in.
    text = TRect(text.Left + shift, text.Top + shift, text.Right + shift, text.Bottom + shift);
  }
  // A button with no room inside its border has nowhere to show a caption:
  // text drawn into the inverted rectangle would land on the border.
  if (!ACaption.empty() && !text.IsEmpty())
    ACanvas->DrawTexT(ACaption, text, cxtfCenterH | cxtfCenterV | cxtfShowPrefix | (AWordWrap ? cxtfWordBreak : cxtfSingleLine),
                      AState != cxbsDisabled);
  ACanvas->Brush()->SetStyle(bsSolid);
}

int TdxSkinLookAndFeelPainter::ButtonBorderSize(TcxButtonState AState) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  return info && info->ButtonElements ? 0 : inherited::ButtonBorderSize(AState);
}

TColor TdxSkinLookAndFeelPainter::ButtonSymbolColor(TcxButtonState AState, TColor ADefaultColor) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info || !info->ButtonElements) return inherited::ButtonSymbolColor(AState, ADefaultColor);
  if (AState == cxbsDisabled && info->ButtonDisabled) return info->ButtonDisabled->Value();
  return info->ButtonElements->TextColor();
}

void TdxSkinLookAndFeelPainter::DrawCheckButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                                TcxCheckBoxState ACheckState) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info || !info->CheckboxElement) return inherited::DrawCheckButton(ACanvas, R, AState, ACheckState);
  // The ordinal of the check state picks the picture, so the order of TcxCheckBoxState has to
  // match the order of the pictures in the skin's element.
  info->CheckboxElement->Draw(ACanvas->Handle(), R, int(ACheckState), dxSkinButtonStateMap[AState]);
}

void TdxSkinLookAndFeelPainter::DrawExpandButton(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                 TColor AColor) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  if (!info || !info->ExpandButton) return inherited::DrawExpandButton(ACanvas, R, AExpanded, AColor);
  info->ExpandButton->Draw(ACanvas->Handle(), R, AExpanded ? 1 : 0);
}

int TdxSkinLookAndFeelPainter::ExpandButtonSize() const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  return info && info->ExpandButton ? info->ExpandButton->Size().cy : inherited::ExpandButtonSize();
}

void TdxSkinLookAndFeelPainter::DrawScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R,
                                                  TcxScrollBarPart APart, TcxButtonState AState) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  // The first index is 1 for a horizontal bar and 0 for a vertical one. An entry may exist without
  // an element, which the next test treats as missing too.
  TdxSkinScrollInfo* entry = info ? info->ScrollBar_Elements[AHorizontal ? 1 : 0][APart] : nullptr;
  if (!entry || !entry->Element())
    return inherited::DrawScrollBarPart(ACanvas, AHorizontal, R, APart, AState);
  // An idle page area is left as it is, because DrawScrollBarBackground paints the track and a
  // second drawing would only lie on top of it. In the other states the area is drawn.
  if ((APart == sbpPageUp || APart == sbpPageDown) && AState == cxbsNormal) return;
  entry->Draw(ACanvas->Handle(), R, dxSkinButtonStateMap[AState]);
}

void TdxSkinLookAndFeelPainter::DrawScrollBarBackground(TcxCanvas* ACanvas, const TRect& R, bool AHorizontal) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinScrollInfo* entry = info ? info->ScrollBar_Elements[AHorizontal ? 1 : 0][sbpPageUp] : nullptr;
  TdxSkinLookAndFeelPainterCacheManager* caches = dxSkinsPainterCacheManager();
  if (!entry || !entry->Element() || !caches) return inherited::DrawScrollBarBackground(ACanvas, R, AHorizontal);
  caches->DrawScrollBarBackground(ACanvas->Handle(), R, entry->Element(), AHorizontal);
}

void TdxSkinLookAndFeelPainter::DrawPrintPreviewBackground(TcxCanvas* ACanvas, const TRect& R) const {
  TdxSkinLookAndFeelPainterInfo* info = SkinInfo();
  TdxSkinLookAndFeelPainterCacheManager* caches = dxSkinsPainterCacheManager();
  if (!info || !info->PrintingPreviewBackground || !caches) return inherited::DrawPrintPreviewBackground(ACanvas, R);
  caches->DrawPreviewBackground(ACanvas->Handle(), R, info->PrintingPreviewBackground);
}

// ---------------------------------------------------------------------------
// Cache manager and module
// ---------------------------------------------------------------------------

TdxSkinLookAndFeelPainterCacheManager::TdxSkinLookAndFeelPainterCacheManager()
    : FScrollBarBackground{Make<TdxSkinElementCache>(), Make<TdxSkinElementCache>()},
      FPrintingPreviewBackground(Make<TdxSkinElementCache>()) {}

TdxSkinLookAndFeelPainterCacheManager::~TdxSkinLookAndFeelPainterCacheManager() {
  TObject::Free(FPrintingPreviewBackground);
  for (TdxSkinElementCache* cache : FScrollBarBackground) TObject::Free(cache);
}

namespace {

// A rendering is kept of a background a device can show whole. One far
// larger (its bitmap could not be made, and the paint would fail) is drawn
// directly, which renders only what the device shows.
void DrawThroughCache(TdxSkinElementCache* ACache, HDC DC, const TRect& R, TdxSkinElement* AElement) {
  // A rectangle that comes back smaller than R means the device cannot show all of it. A track
  // 3000 pixels long of which the device shows 1080 is therefore drawn directly and leaves the
  // cache untouched.
  if (cxDrawableRect(DC, R) != R)
    AElement->Draw(DC, R, 0, esNormal);
  else
    ACache->DrawEx(DC, AElement, R, esNormal, 0);
}

}  // namespace

void TdxSkinLookAndFeelPainterCacheManager::DrawScrollBarBackground(HDC DC, const TRect& R, TdxSkinElement* AElement,
                                                                    bool AHorizontal) {
  DrawThroughCache(FScrollBarBackground[AHorizontal ? 1 : 0], DC, R, AElement);
}

void TdxSkinLookAndFeelPainterCacheManager::Flush() {
  for (TdxSkinElementCache* cache : FScrollBarBackground) cache->Flush();
  FPrintingPreviewBackground->Flush();
}

void TdxSkinLookAndFeelPainterCacheManager::DrawPreviewBackground(HDC DC, const TRect& R, TdxSkinElement* AElement) {
  DrawThroughCache(FPrintingPreviewBackground, DC, R, AElement);
}

namespace {

struct TPainterModule {
  int StartCount = 0;
  TdxSkinLookAndFeelPainterCacheManager* Caches = nullptr;
};

// Built at the first use, so the functions below do not depend on the order in which source files
// initialise their static objects.
TPainterModule& PainterModule() {
  static TPainterModule module;
  return module;
}

}  // namespace

TdxSkinLookAndFeelPainterCacheManager* dxSkinsPainterCacheManager() { return PainterModule().Caches; }

void dxSkinsLookAndFeelPainterInitialize() {
  // Only the step from 0 to 1 makes the manager; a further start just raises the count.
  if (PainterModule().StartCount++ == 0) PainterModule().Caches = Make<TdxSkinLookAndFeelPainterCacheManager>();
}

void dxSkinsLookAndFeelPainterFinalize() {
  // The first test keeps a surplus call from taking the count below zero. After two starts, the
  // first stop goes from 2 to 1 and keeps the caches, and the second goes from 1 to 0 and frees
  // them. The pointer is cleared as well, so dxSkinsPainterCacheManager answers null from then on.
  if (PainterModule().StartCount > 0 && --PainterModule().StartCount == 0) FreeAndNil(PainterModule().Caches);
}

TdxSkinLookAndFeelPainterInfo::~TdxSkinLookAndFeelPainterInfo() {
  // The manager may already be gone when a table is freed, hence the null test. The caches are
  // shared, so this drops the renderings of other tables too; they are made again when next drawn.
  if (TdxSkinLookAndFeelPainterCacheManager* caches = dxSkinsPainterCacheManager()) caches->Flush();
}

void TdxSkinLookAndFeelPainterInfo::HandleSkinContentFreed(TdxSkin* ASkin) {
  // Renderings made from the content are dropped before the inherited handler runs.
  if (TdxSkinLookAndFeelPainterCacheManager* caches = dxSkinsPainterCacheManager()) caches->Flush();
  inherited::HandleSkinContentFreed(ASkin);
}

void TdxSkinLookAndFeelPainterInfo::HandleSkinChange(TdxSkin* ASkin) {
  // Flushing first means that whatever the inherited handler sets off finds no rendering of the
  // old skin. TdxSkinUserLookAndFeelPainterInfo calls this handler before it refreshes the
  // look-and-feels, so the repaint renders anew.
  if (TdxSkinLookAndFeelPainterCacheManager* caches = dxSkinsPainterCacheManager()) caches->Flush();
  inherited::HandleSkinChange(ASkin);
}
