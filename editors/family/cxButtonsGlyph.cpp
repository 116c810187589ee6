/*
 * Keeps a button's picture and draws it together with the caption. The image record holds a bitmap
 * or an image list with an index; a change of the one in use reaches the button glyph, which gives
 * back its cached state images and passes the change on. Drawing measures the caption, works out
 * both positions, then makes the picture for the wanted state if none is cached. Those pictures
 * sit in slots of glyph lists, shared by size through one process-wide cache. Slots go back before
 * their list, and lists before the cache.
 */
#include "editors/family/cxButtonsGlyph.h"

#include "editors/family/cxButtons.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxGraphicsRoutines.h"

#include <algorithm>

bool IsImageAssigned(TCustomImageList* AImages, int AIndex) {
  return AImages && AIndex >= 0 && AIndex < AImages->Count();
}

// ===========================================================================
// TcxImageInfo (the button's)
// ===========================================================================

namespace cxButtonImages {

IMPLEMENT_CLASS(TcxImageInfo, TObject, nullptr)

TcxImageInfo::TcxImageInfo() : FGlyph(Make<TBitmap>()), FImagesChangeLink(Make<TChangeLink>()) {
  FImagesChangeLink->OnChange = TNotifyEvent::Bind<&TcxImageInfo::ImagesChanged>(this);
}

TcxImageInfo::~TcxImageInfo() {
  TObject::Free(FImagesChangeLink);   // leaves the list it is registered with
  TObject::Free(FGlyph);
}

bool TcxImageInfo::HasImage() { return !FGlyph->Empty() || IsImageAssigned(FImages, FImageIndex); }

TSize TcxImageInfo::GetImageSize() {
  // This test also guards the last line: with an empty bitmap, HasImage is true only if FImages is
  // set and the index is in range.
  if (!HasImage()) return TSize{0, 0};
  if (!FGlyph->Empty()) {
    if (FGlyph->Width() == 0 || FGlyph->Height() == 0) FGlyph->Handle();
    return TSize{FGlyph->Width(), FGlyph->Height()};
  }
  return TSize{FImages->Width(), FImages->Height()};
}

void TcxImageInfo::SetImages(TCustomImageList* AValue) {
  if (FImages == AValue) return;
  // Taken before the members change, since NotifyListChange must know whether an image was set
  // until now.
  const bool wasSet = IsListHalfSet();
  // The link leaves the old list first; otherwise changes of a list no longer shown would still
  // reach ImagesChanged.
  if (FImages) FImages->UnRegisterChanges(FImagesChangeLink);
  FImages = AValue;
  if (FImages) FImages->RegisterChanges(FImagesChangeLink);
  NotifyListChange(wasSet);
}

void TcxImageInfo::SetImageIndex(int AValue) {
  if (FImageIndex == AValue) return;
  const bool wasSet = IsListHalfSet();
  FImageIndex = AValue;
  NotifyListChange(wasSet);
}

// Looser than HasImage: the upper end of the range is not checked. Index 7 in a list of 5 images
// counts as set though nothing is shown, so leaving it for -1 is still reported.
bool TcxImageInfo::IsListHalfSet() const { return FImages && FImageIndex != -1; }

void TcxImageInfo::ImagesChanged(TObject*) {
  if (FGlyph->Empty() && IsListHalfSet() && FGlyph->OnChange) FGlyph->OnChange(FGlyph);
}

void TcxImageInfo::NotifyListChange(bool AWasSet) {
  // A bitmap has the say; the list half counts only without one. A list
  // image that goes (index -1, no list) is a change too: the images made of
  // it must go with it.
  if (FGlyph->Empty() && (AWasSet || IsListHalfSet()) && FGlyph->OnChange) FGlyph->OnChange(FGlyph);
}

}   // namespace cxButtonImages

// ===========================================================================
// TcxGlyphList, TcxGlyphCache
// ===========================================================================

IMPLEMENT_CLASS(TcxGlyphList, TcxImageList, nullptr)

TcxGlyphList::TcxGlyphList(int AWidth, int AHeight) : TcxImageList(nullptr, AWidth, AHeight) {}

TcxGlyphList* TcxGlyphList::CreateSize(int AWidth, int AHeight) { return Make<TcxGlyphList>(AWidth, AHeight); }

// Reuses the first free slot, or appends when every slot is taken. With FUsed {true, false, true}
// the image replaces the one in slot 1; with three used slots it is appended at index 3 and FUsed
// grows to four. The slot is not marked here: Add and AddMasked do that once the index is valid,
// and -1 means the list refused the image.
int TcxGlyphList::GetFreeIndex(TBitmap* AImage, TBitmap* AMask, TColor AMaskColor, bool AMasked) {
  for (size_t i = 0; i < FUsed.size(); ++i)
    if (!FUsed[i]) {
      if (AMasked)
        ReplaceMasked(int(i), AImage, AMaskColor);
      else
        Replace(int(i), AImage, AMask);
      return int(i);
    }
  const int index = AMasked ? TcxImageList::AddMasked(AImage, AMaskColor) : TcxImageList::Add(AImage, AMask);
  if (index < 0) return -1;
  if (int(FUsed.size()) <= index) FUsed.resize(size_t(index) + 1, false);
  return index;
}

int TcxGlyphList::Add(TBitmap* AImage, TBitmap* AMask) {
  const int index = GetFreeIndex(AImage, AMask, clNone, false);
  if (index < 0) return -1;
  FUsed[size_t(index)] = true;
  ++FCount;
  return index;
}

int TcxGlyphList::AddMasked(TBitmap* AImage, TColor AMaskColor) {
  const int index = GetFreeIndex(AImage, nullptr, AMaskColor, true);
  if (index < 0) return -1;
  FUsed[size_t(index)] = true;
  ++FCount;
  return index;
}

// Only the mark goes; the image stays, because removing it would shift the slots behind it, whose
// indexes other buttons may hold. An index that is out of range or already free is ignored, so
// FCount is not lowered twice for one slot.
void TcxGlyphList::Delete(int AIndex) {
  if (!IsUsed(AIndex)) return;
  FUsed[size_t(AIndex)] = false;
  --FCount;
}

IMPLEMENT_CLASS(TcxGlyphCache, TObject, nullptr)

TcxGlyphCache::~TcxGlyphCache() {
  for (TcxGlyphList* list : FGlyphLists) TObject::Free(list);
}

// The cache keeps ownership of the list. Fetching one does not reserve it: only a used slot does,
// so the caller adds its image straight after.
TcxGlyphList* TcxGlyphCache::GetList(int AWidth, int AHeight) {
  for (auto it = FGlyphLists.rbegin(); it != FGlyphLists.rend(); ++it)
    if ((*it)->Width() == AWidth && (*it)->Height() == AHeight) return *it;
  TcxGlyphList* list = TcxGlyphList::CreateSize(AWidth, AHeight);
  FGlyphLists.push_back(list);
  return list;
}

// Frees the list once its last used slot is gone; while another button still has images in it,
// nothing happens. The caller deletes its own slots first and drops its pointer afterwards in
// either case.
void TcxGlyphCache::ReturnList(TcxGlyphList* AList) {
  if (!AList || AList->Count() != 0) return;
  auto it = std::find(FGlyphLists.begin(), FGlyphLists.end(), AList);
  if (it == FGlyphLists.end()) return;
  FGlyphLists.erase(it);
  TObject::Free(AList);
}

namespace {
TcxGlyphCache*& ButtonGlyphCacheSlot() {
  static TcxGlyphCache* cache = nullptr;
  return cache;
}
TcxGlyphCache* EnsureButtonGlyphCache() {
  TcxGlyphCache*& cache = ButtonGlyphCacheSlot();
  if (!cache) cache = Make<TcxGlyphCache>();
  return cache;
}
}   // namespace

TcxGlyphCache* cxButtonGlyphCache() { return ButtonGlyphCacheSlot(); }

void cxFreeButtonGlyphCacheIfEmpty() {
  TcxGlyphCache*& cache = ButtonGlyphCacheSlot();
  if (cache && cache->Empty()) FreeAndNil(cache);
}

// ===========================================================================
// Layout
// ===========================================================================

namespace {
// Margin and spacing are stored as any integer: their sums are taken in 64
// bits, and a position far outside any device is held at a bound where the
// text's extent still fits, instead of wrapping back into the button.
constexpr long long kButtonLayoutBound = 1LL << 30;
int ButtonLayoutCoord(long long AValue) {
  return int(std::clamp(AValue, -kButtonLayoutBound, kButtonLayoutBound));
}
}   // namespace

// Centres both parts across the layout direction and places them along it by margin and spacing,
// where -1 means work it out. Take blGlyphLeft, width 100, glyph 16, text 40. Both -1: the free 44
// pixels are split in three, so each is 14 and the text starts at 44. Margin -1, spacing 4: margin
// is 40 / 2 = 20. Margin 10, spacing -1: spacing is 34 / 2 = 17, which centres the text in the
// room beside the glyph.
TcxButtonGlyphLayout cxCalcButtonGlyphLayout(const TRect& AClient, const TPoint& AOffset, TSize AGlyphSize,
                                             TSize ATextSize, TButtonLayout ALayout, int AMargin, int ASpacing) {
  TcxButtonGlyphLayout r;
  const long long cx = AClient.Width(), cy = AClient.Height();
  const bool horizontal = ALayout == blGlyphLeft || ALayout == blGlyphRight;
  long long glyphX = 0, glyphY = 0, textX = 0, textY = 0;
  if (horizontal) {
    glyphY = (cy - AGlyphSize.cy) / 2;
    // The extra pixel lifts the text when the free height is even: with 10 pixels free it gets 4
    // above and 6 below, with 9 free 4 and 5.
    textY = (cy - ATextSize.cy - 1) / 2;
  } else {
    glyphX = (cx - AGlyphSize.cx) / 2;
    textX = (cx - ATextSize.cx) / 2;
  }
  long long margin = AMargin, spacing = ASpacing;
  // A part that is absent needs no gap, and this also cancels a spacing of -1. With margin -1 a
  // lone 40 pixel caption in a width of 100 then gets margin 30 and is centred.
  if (ATextSize.cx == 0 || AGlyphSize.cx == 0) spacing = 0;
  const long long length = horizontal ? cx : cy;
  const long long glyphLength = horizontal ? AGlyphSize.cx : AGlyphSize.cy;
  const long long textLength = horizontal ? ATextSize.cx : ATextSize.cy;
  if (margin == -1) {
    if (spacing == -1) {
      margin = (length - glyphLength - textLength) / 3;
      spacing = margin;
    } else {
      margin = (length - glyphLength - spacing - textLength) / 2;
    }
  } else if (spacing == -1) {
    spacing = (length - (margin + glyphLength) - textLength) / 2;
  }
  switch (ALayout) {
    case blGlyphLeft:
      glyphX = margin;
      textX = glyphX + AGlyphSize.cx + spacing;
      break;
    case blGlyphRight:
      glyphX = cx - margin - AGlyphSize.cx;
      textX = glyphX - spacing - ATextSize.cx;
      break;
    case blGlyphTop:
      glyphY = margin;
      textY = glyphY + AGlyphSize.cy + spacing;
      break;
    case blGlyphBottom:
      glyphY = cy - margin - AGlyphSize.cy;
      textY = glyphY - spacing - ATextSize.cy;
      break;
  }
  const long long dx = (long long)AClient.Left + AOffset.X, dy = (long long)AClient.Top + AOffset.Y;
  r.GlyphPos = TPoint{ButtonLayoutCoord(glyphX + dx), ButtonLayoutCoord(glyphY + dy)};
  const int textLeft = ButtonLayoutCoord(textX + dx), textTop = ButtonLayoutCoord(textY + dy);
  r.TextBounds = TRect(textLeft, textTop, textLeft + ATextSize.cx, textTop + ATextSize.cy);
  r.Margin = ButtonLayoutCoord(margin);
  r.Spacing = ButtonLayoutCoord(spacing);
  return r;
}

// ===========================================================================
// TcxButtonGlyph
// ===========================================================================

BEGIN_CLASS(TcxButtonGlyph, TObject, nullptr)
  b.template Constructor<TcxCustomButton*>();
END_CLASS

TcxButtonGlyph::TcxButtonGlyph(TcxCustomButton* AButton)
    : FButton(AButton), FImageInfo(Make<cxButtonImages::TcxImageInfo>()) {
  FImageInfo->OnChange() = TNotifyEvent::Bind<&TcxButtonGlyph::GlyphChanged>(this);
  EnsureButtonGlyphCache();
}

TcxButtonGlyph::~TcxButtonGlyph() {
  TObject::Free(FImageInfo);
  FImageInfo = nullptr;
  // ReleaseImages takes the list out of the cache if no other button uses it, and only then can
  // the cache be found empty. It needs no image record, so that may already be gone.
  ReleaseImages();
  cxFreeButtonGlyphCacheIfEmpty();
}

// Guesses the number of sub-images by taking each as a square: 64 by 16 gives 4, 40 by 16 does not
// divide and gives 1, and 80 by 16 would be 5 and gives 1 too. The guess overwrites NumGlyphs, so
// another number must be set after the bitmap.
void TcxButtonGlyph::SetGlyph(TBitmap* AValue) {
  FImageInfo->SetGlyph(AValue);
  TBitmap* glyph = FImageInfo->Glyph();
  const int w = glyph->Width(), h = glyph->Height();
  int n = 1;
  if (h > 0 && w % h == 0 && w / h < 5) n = std::max(1, w / h);
  SetNumGlyphs(n);
}

// Holds the number within 1 to 4, so GlyphSize can divide by it. A new number cuts the strip
// differently, which makes the cached images stale just as a new bitmap would.
void TcxButtonGlyph::SetNumGlyphs(int AValue) {
  if (AValue < 2) AValue = 1;
  if (AValue > 3) AValue = 4;
  if (FNumGlyphs == AValue) return;
  FNumGlyphs = AValue;
  GlyphChanged(this);
}

void TcxButtonGlyph::GlyphChanged(TObject*) {
  // The images go first, so a handler that repaints at once gets newly made ones.
  ReleaseImages();
  if (OnChange) OnChange(this);
}

// Keeps the rule that without a FGlyphList all four indexes are -1. The list may be shared, so
// only this button's slots are deleted, and ReturnList decides whether the list itself goes.
void TcxButtonGlyph::ReleaseImages() {
  if (!FGlyphList) return;
  for (int& index : FIndexs)
    if (index != -1) {
      FGlyphList->Delete(index);
      index = -1;
    }
  if (TcxGlyphCache* cache = cxButtonGlyphCache()) cache->ReturnList(FGlyphList);
  FGlyphList = nullptr;
}

TSize TcxButtonGlyph::GlyphSize() {
  if (!FImageInfo->HasImage()) return TSize{0, 0};
  TSize size = FImageInfo->GetImageSize();
  size.cx /= FNumGlyphs;
  return size;
}

// Disabled gives 1 even for a strip with one glyph; MakeStateImage then derives a disabled look
// from the up image. Hot and default use the up image, and sub-image 3 is not reached from any
// state.
int TcxButtonGlyph::StateToSubImage(TcxButtonState AState) const {
  switch (AState) {
    case cxbsDisabled: return 1;
    case cxbsPressed: return FNumGlyphs < 3 ? 0 : 2;
    default: return 0;
  }
}

bool TcxButtonGlyph::IsImageVisible() {
  const TcxButtonPaintStyle style = FButton ? FButton->PaintStyle() : bpsDefault;
  return (style == bpsDefault || style == bpsGlyph) && FImageInfo->HasImage();
}

bool TcxButtonGlyph::IsCaptionVisible(const String& ACaption) {
  const TcxButtonPaintStyle style = FButton ? FButton->PaintStyle() : bpsDefault;
  return (style == bpsDefault || style == bpsCaption) && !ACaption.empty();
}

TRect TcxButtonGlyph::GetTextMargins() { return IsImageVisible() ? TRect(0, 0, 0, 0) : TRect(1, 0, 2, 0); }

int TcxButtonGlyph::GetStateImageIndex(int ASubImage) {
  if (FIndexs[ASubImage] == -1 && FImageInfo->HasImage()) MakeStateImage(ASubImage);
  return FIndexs[ASubImage];
}

void TcxButtonGlyph::MakeStateImage(int ASubImage) {
  const TSize size = GlyphSize();
  if (size.cx <= 0 || size.cy <= 0) return;
  auto image = TObjectPtr<TBitmap>(Make<TBitmap>());
  // 32 bits, so that a strip with an alpha channel keeps it: its soft edges
  // blend with the face instead of showing their colour at full strength. A
  // strip without one leaves the alpha clear, and its mask comes from the
  // transparent colour.
  image->SetPixelFormat(pf32bit);
  image->SetSize(size.cx, size.cy);
  auto mask = TObjectPtr<TBitmap>(Make<TBitmap>());
  mask->SetSize(size.cx, size.cy);
  const TRect r(0, 0, size.cx, size.cy);
  TBitmap* glyph = FImageInfo->Glyph();
  if (!glyph->Empty()) {
    const TColor transparent = glyph->TransparentColor();
    image->Canvas()->Brush()->SetColor(transparent);
    image->Canvas()->FillRect(r);
    if (ASubImage == 1 && FNumGlyphs == 1) {
      cxDrawImageOnBackground(image->Canvas()->Handle(), r, r, glyph, nullptr, -1, idmDisabled, false, nullptr,
                              transparent);
    } else {
      // Sub-images lie side by side at equal widths, so number 2 of a 64 pixel strip with four
      // glyphs starts at x 32. One the strip does not have falls back to the first.
      const int index = ASubImage >= FNumGlyphs ? 0 : ASubImage;
      BitBlt(image->Canvas()->Handle(), 0, 0, size.cx, size.cy, glyph->Canvas()->Handle(), index * size.cx, 0,
             SRCCOPY);
    }
    image->SetTransparentColor(transparent);
    cxBuildMaskBitmap(image.get(), mask.get());
    glyph->Dormant();
  } else {
    TCustomImageList* images = FImageInfo->Images();
    if (ASubImage == 1) {
      // Drawn over clear pixels, so that the disabled look carries its own
      // alpha: over a key colour its half-blended pixels would keep a tint of
      // that colour, and the mask would let them show it.
      image->Canvas()->Brush()->SetColor(clBlack);
      image->Canvas()->FillRect(r);
      cxDrawImageOnBackground(image->Canvas()->Handle(), r, r, nullptr, images, FImageInfo->ImageIndex(),
                              idmDisabled);
      cxBuildMaskBitmap(image.get(), mask.get());
    } else {
      TcxImageList::GetImageInfo(images->Handle(), FImageInfo->ImageIndex(), image.get(), mask.get());
    }
  }
  // The cache may have been freed at another button's end while this one held no list, hence
  // Ensure instead of a plain read. One list serves all states of the button, as they share one
  // size.
  if (!FGlyphList) FGlyphList = EnsureButtonGlyphCache()->GetList(size.cx, size.cy);
  FIndexs[ASubImage] = FGlyphList->Add(image.get(), mask.get());
}

TSize TcxButtonGlyph::CalcTextRect(TcxCanvas* ACanvas, const String& ACaption, int AClientWidth,
                                   TButtonLayout ALayout, int ASpacing, int ABiDiFlags, bool AWordWrap) {
  if (!IsCaptionVisible(ACaption)) return TSize{0, 0};
  TRect r(0, 0, AClientWidth, 0);
  if (ALayout == blGlyphLeft || ALayout == blGlyphRight)
    r.Right = ButtonLayoutCoord((long long)r.Right - GlyphSize().cx - ASpacing);
  // Margins are taken off before measuring, so wrapped lines fit between them, and added again to
  // the result, which the layout takes as the full text size.
  const TRect margins = GetTextMargins();
  r.Left += margins.Left;
  r.Top += margins.Top;
  r.Right -= margins.Right;
  r.Bottom -= margins.Bottom;
  RECT rc{r.Left, r.Top, r.Right, r.Bottom};
  UINT flags = DT_CALCRECT | UINT(ABiDiFlags);
  if (AWordWrap) flags |= DT_WORDBREAK;
  DrawTextW(ACanvas->Handle(), ACaption.c_str(), int(ACaption.size()), &rc, flags);
  return TSize{(rc.right - rc.left) + margins.Left + margins.Right,
               (rc.bottom - rc.top) + margins.Top + margins.Bottom};
}

TcxButtonGlyphLayout TcxButtonGlyph::CalcButtonLayout(TcxCanvas* ACanvas, const TRect& AClient,
                                                      const TPoint& AOffset, const String& ACaption,
                                                      TButtonLayout ALayout, int AMargin, int ASpacing,
                                                      int ABiDiFlags, bool AWordWrap) {
  if (ABiDiFlags & DT_RIGHT) {
    if (ALayout == blGlyphLeft)
      ALayout = blGlyphRight;
    else if (ALayout == blGlyphRight)
      ALayout = blGlyphLeft;
  }
  const TSize textSize = CalcTextRect(ACanvas, ACaption, AClient.Width(), ALayout, ASpacing, ABiDiFlags, AWordWrap);
  const TSize glyphSize = IsImageVisible() ? GlyphSize() : TSize{0, 0};
  return cxCalcButtonGlyphLayout(AClient, AOffset, glyphSize, textSize, ALayout, AMargin, ASpacing);
}

void TcxButtonGlyph::DrawImage(TcxCanvas* ACanvas, const TPoint& AGlyphPos, TcxButtonState AState) {
  if (!IsImageVisible()) return;
  const int index = GetStateImageIndex(StateToSubImage(AState));
  if (index < 0 || !FGlyphList) return;
  FGlyphList->Draw(ACanvas->Canvas(), AGlyphPos.X, AGlyphPos.Y, index);
}

void TcxButtonGlyph::DrawCaption(TcxCanvas* ACanvas, const String& ACaption, const TRect& ATextBounds,
                                 TcxButtonState AState, int ABiDiFlags, bool /*AIsWinXPPainter*/, bool AWordWrap,
                                 bool AHasSkinPainter) {
  if (!IsCaptionVisible(ACaption)) return;
  TBrush* brush = ACanvas->Brush();
  const TBrushStyle oldStyle = brush->Style();
  brush->SetStyle(bsClear);
  // DT_VCENTER works only together with DT_SINGLELINE. With word wrap the text bounds, measured
  // with the same wrapping, do the vertical placing.
  UINT flags = DT_CENTER | DT_VCENTER | UINT(ABiDiFlags);
  if (AWordWrap)
    flags |= DT_WORDBREAK;
  else
    flags |= DT_SINGLELINE;
  HDC dc = ACanvas->Handle();
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  auto draw = [&](const TRect& R, TColor AColor) {
    SetTextColor(dc, ColorToRGB(AColor));
    RECT rc{R.Left, R.Top, R.Right, R.Bottom};
    DrawTextW(dc, ACaption.c_str(), int(ACaption.size()), &rc, flags);
  };
  TRect r = ATextBounds;
  // The classic etched look: a highlight copy one pixel down and right goes first, and the text in
  // the font's colour covers it.
  if (AState == cxbsDisabled && !AHasSkinPainter) {
    const TRect shifted(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1);
    draw(shifted, clBtnHighlight);
  }
  draw(r, ACanvas->Font()->Color());
  SetBkMode(dc, oldMode);
  brush->SetStyle(oldStyle);
}

void TcxButtonGlyph::Draw(TcxCanvas* ACanvas, const TRect& AClient, const TPoint& AOffset, const String& ACaption,
                          TButtonLayout ALayout, int AMargin, int ASpacing, TcxButtonState AState, int ABiDiFlags,
                          bool AIsWinXPPainter, bool AWordWrap, bool AHasSkinPainter) {
  // One layout serves both parts, and the caption is drawn last so that it stays on top where they
  // overlap.
  const TcxButtonGlyphLayout layout =
      CalcButtonLayout(ACanvas, AClient, AOffset, ACaption, ALayout, AMargin, ASpacing, ABiDiFlags, AWordWrap);
  DrawImage(ACanvas, layout.GlyphPos, AState);
  DrawCaption(ACanvas, ACaption, layout.TextBounds, AState, ABiDiFlags, AIsWinXPPainter, AWordWrap, AHasSkinPainter);
}
