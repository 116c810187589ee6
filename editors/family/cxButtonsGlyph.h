// A button's image and caption: the image record (a strip of one to four
// sub-images, or an image list and index), the layout of image and caption
// inside the button, and the state images kept in glyph lists that every
// button with an image of the same size shares.
#pragma once

#include "foundation/cxGraphicsImageList.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ImgList.h"

#include <vector>

class TcxCanvas;
class TcxCustomButton;

DECLARE_ENUM(TcxButtonPaintStyle, bpsDefault, bpsCaption, bpsGlyph)

// Whether an image list holds an image at AIndex.
bool IsImageAssigned(TCustomImageList* AImages, int AIndex);

// The button's own image record; the foundation's image-list entry of the
// same name is another class, hence the namespace.
namespace cxButtonImages {

class TcxImageInfo : public TObject {
  DECLARE_CLASS(TcxImageInfo, TObject)
  TcxImageInfo();
  ~TcxImageInfo() override;

  TBitmap* Glyph() const { return FGlyph; }
  void SetGlyph(TBitmap* AValue) { FGlyph->Assign(AValue); }
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* AValue);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int AValue);
  // The glyph bitmap's own change event.
  TNotifyEvent& OnChange() { return FGlyph->OnChange; }

  bool HasImage();
  TSize GetImageSize();

 private:
  bool IsListHalfSet() const;
  void NotifyListChange(bool AWasSet);
  // The list's own change (an image replaced, the list emptied at another
  // size) makes the images made of it stale, as a new index would.
  void ImagesChanged(TObject* Sender);

  TBitmap* FGlyph;
  TCustomImageList* FImages = nullptr;
  int FImageIndex = -1;
  TChangeLink* FImagesChangeLink;
};

}   // namespace cxButtonImages

// An image list of one image size whose slots are handed out and taken back;
// a freed slot keeps its image until the next Add reuses it.
class TcxGlyphList : public TcxImageList {
  DECLARE_CLASS(TcxGlyphList, TcxImageList)
  TcxGlyphList(int AWidth, int AHeight);
  static TcxGlyphList* CreateSize(int AWidth, int AHeight);

  int Add(TBitmap* AImage, TBitmap* AMask);
  int AddMasked(TBitmap* AImage, TColor AMaskColor);
  void Delete(int AIndex);
  // Used slots; ImageCount counts the images the list holds.
  int Count() const { return FCount; }
  int ImageCount() const { return TcxImageList::Count(); }
  bool IsUsed(int AIndex) const { return AIndex >= 0 && AIndex < int(FUsed.size()) && FUsed[size_t(AIndex)]; }

 private:
  int GetFreeIndex(TBitmap* AImage, TBitmap* AMask, TColor AMaskColor, bool AMasked);

  std::vector<bool> FUsed;
  int FCount = 0;
};

// The process-wide store of glyph lists, one or more per image size.
class TcxGlyphCache : public TObject {
  DECLARE_CLASS(TcxGlyphCache, TObject)
  TcxGlyphCache() = default;
  ~TcxGlyphCache() override;

  TcxGlyphList* GetList(int AWidth, int AHeight);
  // A list nobody uses any more is freed.
  void ReturnList(TcxGlyphList* AList);
  bool Empty() const { return FGlyphLists.empty(); }
  int ListCount() const { return int(FGlyphLists.size()); }

 private:
  std::vector<TcxGlyphList*> FGlyphLists;
};

// The cache while any button glyph lives; nil otherwise.
TcxGlyphCache* cxButtonGlyphCache();
void cxFreeButtonGlyphCacheIfEmpty();

// Where image and caption go inside a button's content rectangle.
struct TcxButtonGlyphLayout {
  TPoint GlyphPos;
  TRect TextBounds;
  // Margin and spacing as used (the -1 rules applied).
  int Margin = 0;
  int Spacing = 0;
};

// The layout from measured sizes: AGlyphSize (0, 0) without a shown image,
// ATextSize (0, 0) without a shown caption (margins included); ALayout
// already swapped for right-to-left.
TcxButtonGlyphLayout cxCalcButtonGlyphLayout(const TRect& AClient, const TPoint& AOffset, TSize AGlyphSize,
                                             TSize ATextSize, TButtonLayout ALayout, int AMargin, int ASpacing);

class TcxButtonGlyph : public TObject {
  DECLARE_CLASS(TcxButtonGlyph, TObject)
  explicit TcxButtonGlyph(TcxCustomButton* AButton);
  ~TcxButtonGlyph() override;

  cxButtonImages::TcxImageInfo* ImageInfo() const { return FImageInfo; }
  TBitmap* Glyph() const { return FImageInfo->Glyph(); }
  void SetGlyph(TBitmap* AValue);
  TCustomImageList* ImageList() const { return FImageInfo->Images(); }
  void SetImageList(TCustomImageList* AValue) { FImageInfo->SetImages(AValue); }
  int ImageIndex() const { return FImageInfo->ImageIndex(); }
  void SetImageIndex(int AValue) { FImageInfo->SetImageIndex(AValue); }
  int NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int AValue);
  TColor TransparentColor() const { return FImageInfo->Glyph()->TransparentColor(); }
  void SetTransparentColor(TColor AValue) { FImageInfo->Glyph()->SetTransparentColor(AValue); }
  TNotifyEvent OnChange;

  TSize GlyphSize();
  // The glyph-list slot of a state's image, made on demand.
  int CreateButtonImage(TcxButtonState AState) { return GetStateImageIndex(StateToSubImage(AState)); }
  TcxGlyphList* GlyphList() const { return FGlyphList; }
  int SlotOf(int ASubImage) const { return FIndexs[ASubImage]; }
  // Sub-image of a state: pressed falls back to the up image below three glyphs.
  int StateToSubImage(TcxButtonState AState) const;

  virtual TRect GetTextMargins();
  virtual void DrawImage(TcxCanvas* ACanvas, const TPoint& AGlyphPos, TcxButtonState AState);
  virtual void DrawCaption(TcxCanvas* ACanvas, const String& ACaption, const TRect& ATextBounds,
                           TcxButtonState AState, int ABiDiFlags, bool AIsWinXPPainter, bool AWordWrap,
                           bool AHasSkinPainter);
  virtual void Draw(TcxCanvas* ACanvas, const TRect& AClient, const TPoint& AOffset, const String& ACaption,
                    TButtonLayout ALayout, int AMargin, int ASpacing, TcxButtonState AState, int ABiDiFlags,
                    bool AIsWinXPPainter, bool AWordWrap, bool AHasSkinPainter);

  bool IsImageVisible();
  bool IsCaptionVisible(const String& ACaption);
  TcxButtonGlyphLayout CalcButtonLayout(TcxCanvas* ACanvas, const TRect& AClient, const TPoint& AOffset,
                                        const String& ACaption, TButtonLayout ALayout, int AMargin,
                                        int ASpacing, int ABiDiFlags, bool AWordWrap);

 protected:
  void GlyphChanged(TObject* Sender);
  void ReleaseImages();
  int GetStateImageIndex(int ASubImage);
  void MakeStateImage(int ASubImage);
  TSize CalcTextRect(TcxCanvas* ACanvas, const String& ACaption, int AClientWidth, TButtonLayout ALayout,
                     int ASpacing, int ABiDiFlags, bool AWordWrap);

 private:
  TcxCustomButton* FButton;
  TcxGlyphList* FGlyphList = nullptr;
  int FIndexs[4] = {-1, -1, -1, -1};
  int FNumGlyphs = 1;
  cxButtonImages::TcxImageInfo* FImageInfo;
};

using TcxButtonGlyphClass = TClassOf<TcxButtonGlyph, TcxCustomButton*>;
