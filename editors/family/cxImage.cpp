#include "editors/family/cxImage.h"

#include "editors/core/cxEditConsts.h"
#include "editors/core/cxEditPaintUtils.h"
#include "editors/core/cxEditRepositoryItems.h"
#include "foundation/cxClasses.h"
#include "foundation/cxGeometry.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxGraphicsRoutines.h"
#include "foundation/dxCore.h"
#include "foundation/dxGDIPlusAPI.h"
#include "foundation/dxGDIPlusClasses.h"
#include "platform/core/Filer.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/ExtDlgs.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Jpeg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

std::vector<TClass>*& GraphicClassListSlot() {
  static std::vector<TClass>* list = nullptr;
  return list;
}

TImageList*& MenuImagesSlot() {
  static TImageList* images = nullptr;
  return images;
}

// The menu glyphs are loaded when the first context menu is made, not at
// start-up: six bitmap loads that most runs never need.
bool& MenuImagesLoaded() {
  static bool loaded = false;
  return loaded;
}
void cxBuildImageMenuImages();

int& UnitCounter() {
  static int counter = 0;
  return counter;
}

// The class comes from a property or a handler's answer: one that is no
// graphic class is refused before anything is made of it.
TGraphic* NewGraphicOf(TClass AClass) {
  if (!AClass->InheritsFrom(TGraphic::StaticClass()))
    throw EInvalidGraphic(String(AClass->Name) + L" is not a graphic class");
  return static_cast<TGraphic*>(AClass->NewInstance(nullptr));
}

// The library's text flags: horizontal centre, vertical centre, single line.
constexpr int kCaptionFlags = 4 | 32 | 64;

}  // namespace

// ---------------------------------------------------------------------------
// Graphic classes and values
// ---------------------------------------------------------------------------

const std::vector<TClass>& cxImageGraphicClassList() {
  std::vector<TClass>*& list = GraphicClassListSlot();
  if (!list) {
    list = new std::vector<TClass>();
    cxImageAddGraphicClass(TBitmap::StaticClass());
    cxImageAddGraphicClass(TIcon::StaticClass());
    cxImageAddGraphicClass(TMetafile::StaticClass());
    if (TClass png = GetClass(L"TdxPNGImage")) cxImageAddGraphicClass(png);
    cxImageAddGraphicClass(TJPEGImage::StaticClass());
  }
  return *list;
}

void cxImageAddGraphicClass(TClass AGraphicClass) {
  std::vector<TClass>*& list = GraphicClassListSlot();
  if (!list) cxImageGraphicClassList();
  for (TClass c : *list)
    if (c == AGraphicClass) return;
  list->push_back(AGraphicClass);
}

TClass cxImageFindGraphicClass(const String& AClassName) {
  const String name = UpperCase(AClassName);
  for (TClass c : cxImageGraphicClassList())
    if (UpperCase(c->Name) == name) return c;
  return nullptr;
}

bool cxIsPictureBlank(TPicture* APicture) {
  return !APicture || !APicture->Graphic() || APicture->Graphic()->Empty();
}

// The bytes a value holds. An array whose elements are no numbers (or are
// numbers out of their element type's range) holds no bytes: false, as for a
// value that is neither a string nor an array.
static bool cxImageValueToBytes(const Variant& AValue, AnsiString& ABytes) {
  ABytes.clear();
  if (!dxVariantHoldsBytes(AValue)) return false;
  try {
    ABytes = dxConvertVariantToAnsi(AValue);
    return true;
  } catch (const Exception&) {
    ABytes.clear();
    return false;
  }
}

bool cxLoadPictureFromValue(TPicture* APicture, TClass AGraphicClass, const Variant& AValue) {
  AnsiString bytes;
  if (!dxVariantHoldsBytes(AValue)) {
    APicture->Assign(nullptr);
    return true;
  }
  if (!cxImageValueToBytes(AValue, bytes)) {
    APicture->Assign(nullptr);
    return false;
  }
  std::size_t start = 0;
  if (bytes.size() >= 8) {
    auto at = [&](std::size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])); };
    const uint32_t count = at(0) | (at(1) << 8);
    const uint32_t type = at(2) | (at(3) << 8);
    const uint32_t size = at(4) | (at(5) << 8) | (at(6) << 16) | (at(7) << 24);
    if (count == 1 && type == 0x0100 && size == bytes.size() - 8) start = 8;
  }
  if (bytes.size() == start) {
    APicture->Assign(nullptr);
    return true;
  }
  // With no class the bytes are read as a bitmap. Bytes that are no bitmap
  // (a picture of another kind, loaded or pasted into an editor that names
  // no class) are tried with the other classes of the list, so that the
  // value such an editor posted reads back as the picture it showed.
  // The system decoder behind the PNG class reads nearly every kind (JPEG,
  // icons, metafiles): it comes last, so each kind is read by its own class.
  std::vector<TClass> classes{AGraphicClass ? AGraphicClass : TBitmap::StaticClass()};
  if (!AGraphicClass) {
    const std::vector<TClass>& list = cxImageGraphicClassList();
    for (TClass c : list)
      if (c != TBitmap::StaticClass() && !c->InheritsFrom(TdxPNGImage::StaticClass())) classes.push_back(c);
    for (TClass c : list)
      if (c->InheritsFrom(TdxPNGImage::StaticClass())) classes.push_back(c);
  }
  // Loading never raises: bytes that do not load leave no picture.
  const TBytes data(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
  for (TClass c : classes) {
    try {
      TObjectPtr<TBytesStream> stream(Make<TBytesStream>(data));
      TObjectPtr<TGraphic> graphic(NewGraphicOf(c));
      graphic->LoadFromStream(stream.get());
      APicture->SetGraphic(graphic.get());
      return true;
    } catch (...) {
    }
  }
  APicture->Assign(nullptr);
  return false;
}

AnsiString cxSavePictureToString(TPicture* APicture) {
  if (cxIsPictureBlank(APicture)) return AnsiString();
  TObjectPtr<TMemoryStream> stream(Make<TMemoryStream>());
  APicture->Graphic()->SaveToStream(stream.get());
  return AnsiString(static_cast<const char*>(stream->Memory()), static_cast<std::size_t>(stream->Size()));
}

TRect cxFitRectProportionally(const TRect& R, int AWidth, int AHeight) {
  if (R.IsEmpty() || AWidth <= 0 || AHeight <= 0) return R;
  const int w = R.Width(), h = R.Height();
  TRect result = R;
  if (static_cast<double>(w) / h >= static_cast<double>(AWidth) / AHeight) {
    result.Right = R.Left + static_cast<int>(static_cast<int64_t>(h) * AWidth / AHeight);
  } else {
    result.Bottom = R.Top + static_cast<int>(static_cast<int64_t>(w) * AHeight / AWidth);
  }
  return result;
}

bool cxImageNeedsFitting(TcxCustomImageProperties* AProperties, const TSize& APictureSize, const TSize& AAreaSize) {
  return AProperties->Stretch() ||
         (AProperties->Proportional() && (APictureSize.cx > AAreaSize.cx || APictureSize.cy > AAreaSize.cy));
}

TImageList* cxImageMenuImages() {
  if (!MenuImagesLoaded() && UnitCounter() > 0) {
    MenuImagesLoaded() = true;
    cxBuildImageMenuImages();
  }
  return MenuImagesSlot();
}

// ---------------------------------------------------------------------------
// TcxPopupMenuLayout
// ---------------------------------------------------------------------------

TcxPopupMenuLayout::TcxPopupMenuLayout(TcxCustomImage* AImage) : FImage(AImage) {}

TcxPopupMenuLayout::~TcxPopupMenuLayout() { TObject::Free(FCustomMenuItemGlyph); }

void TcxPopupMenuLayout::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TcxPopupMenuLayout*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  FMenuItems = source->FMenuItems;
  FCustomMenuItemCaption = source->FCustomMenuItemCaption;
  CustomMenuItemGlyph()->Assign(source->CustomMenuItemGlyph());
}

TBitmap* TcxPopupMenuLayout::CustomMenuItemGlyph() {
  if (!FCustomMenuItemGlyph) FCustomMenuItemGlyph = Make<TBitmap>();
  return FCustomMenuItemGlyph;
}

void TcxPopupMenuLayout::SetCustomMenuItemGlyph(TBitmap* Value) {
  if (!Value)
    FreeAndNil(FCustomMenuItemGlyph);
  else
    CustomMenuItemGlyph()->Assign(Value);
}

BEGIN_CLASS(TcxPopupMenuLayout, TPersistent, nullptr)
  DefaultValue(b.Prop(L"MenuItems", &TcxPopupMenuLayout::MenuItems, &TcxPopupMenuLayout::SetMenuItems),
               TcxPopupMenuItems{pmiCut, pmiCopy, pmiPaste, pmiDelete, pmiLoad, pmiSave}.ToBits());
  b.Prop(L"CustomMenuItemCaption", &TcxPopupMenuLayout::CustomMenuItemCaption,
         &TcxPopupMenuLayout::SetCustomMenuItemCaption).Stored = [](TObject* o) {
    return !static_cast<TcxPopupMenuLayout*>(o)->CustomMenuItemCaption().empty();
  };
END_CLASS

// ---------------------------------------------------------------------------
// TcxCustomImageProperties
// ---------------------------------------------------------------------------

TcxCustomImageProperties::TcxCustomImageProperties(TPersistent* AOwner) : TcxCustomEditProperties(AOwner) {
  FPopupMenuLayout = Make<TcxPopupMenuLayout>(nullptr);
  FGraphicClass = DefaultGraphicClass();
}

TcxCustomImageProperties::~TcxCustomImageProperties() { TObject::Free(FPopupMenuLayout); }

void TcxCustomImageProperties::Assign(TPersistent* Source) {
  if (Source == this) return;  // what it would copy is what its clearing loses
  auto* source = dynamic_cast<TcxCustomImageProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  BeginUpdate();
  TFinally end{[&] { EndUpdate(); }};
  inherited::Assign(Source);
  SetCaption(source->Caption());
  SetCenter(source->Center());
  SetCustomFilter(source->CustomFilter());
  SetGraphicClass(source->GraphicClass());
  SetGraphicTransparency(source->GraphicTransparency());
  SetPopupMenuLayout(source->PopupMenuLayout());
  SetShowFocusRect(source->ShowFocusRect());
  SetProportional(source->Proportional());
  SetStretch(source->Stretch());
  OnAssignPicture = source->OnAssignPicture;
  OnCustomClick = source->OnCustomClick;
  OnGetGraphicClass = source->OnGetGraphicClass;
}

TcxCustomEditViewDataClass TcxCustomImageProperties::GetViewDataClass() const {
  return TcxCustomEditViewDataClass::Of<TcxImageViewData>();
}

TcxCustomEditViewInfoClass TcxCustomImageProperties::GetViewInfoClass() const {
  return TcxCustomEditViewInfoClass::Of<TcxImageViewInfo>();
}

TcxCustomEditClass TcxCustomImageProperties::GetContainerClass() const {
  return TcxCustomEditClass::Of<TcxImage>();
}

String TcxCustomImageProperties::GetDisplayText(const Variant& AEditValue, bool, bool) {
  return VarIsNull(AEditValue) ? String() : FCaption;
}

TcxEditSpecialFeatures TcxCustomImageProperties::GetSpecialFeatures() {
  TcxEditSpecialFeatures result = inherited::GetSpecialFeatures();
  result.Include(esfBlobEditValue);
  return result;
}

TcxEditSupportedOperations TcxCustomImageProperties::GetSupportedOperations() {
  TcxEditSupportedOperations result = inherited::GetSupportedOperations();
  result.Include(esoAutoHeight);
  result.Include(esoEditing);
  return result;
}

void TcxCustomImageProperties::ValidateDisplayValue(Variant&, String&, TObject* AEdit, bool&) {
  auto* edit = dynamic_cast<TcxCustomImage*>(AEdit);
  if (!edit) return;
  // The application's handlers may free the editor, and these settings with
  // it: nothing of either is touched after one did.
  TAliveScope alive{edit};
  edit->LockEditValueChanging(true);
  TFinally unlock{[&] {
    if (alive.Alive()) edit->LockEditValueChanging(false);
  }};
  auto* own = static_cast<TcxCustomImageProperties*>(edit->Properties());
  if (own->OnAssignPicture && !CallUserCode({edit}, [&] { own->OnAssignPicture(edit, edit->Picture()); })) return;
  if (edit->RepositoryItem() && edit->ActiveImageProperties()->OnAssignPicture &&
      !CallUserCode({edit}, [&] { edit->ActiveImageProperties()->OnAssignPicture(edit, edit->Picture()); }))
    return;
  edit->PushModifiedState();
  TFinally pop{[&] {
    if (alive.Alive()) edit->PopModifiedState();
  }};
  edit->SetEditModified(false);
  edit->DoEditing();
}

TClass cxImageDefaultGraphicClass() {
  const std::vector<TClass>& list = cxImageGraphicClassList();
  return list.empty() ? nullptr : list.front();
}

TClass cxImageResolveGraphicClass(TClass AFixedClass, const TcxImageGraphicClassEvent& AOnGetGraphicClass,
                                  TObject* AItem, int ARecordIndex, bool APastingFromClipboard) {
  if (AFixedClass) return AFixedClass;
  TClass result = APastingFromClipboard ? TBitmap::StaticClass() : nullptr;
  if (AOnGetGraphicClass) AOnGetGraphicClass(AItem, ARecordIndex, APastingFromClipboard, result);
  return result;
}

TClass TcxCustomImageProperties::DefaultGraphicClass() const { return cxImageDefaultGraphicClass(); }

TClass TcxCustomImageProperties::GetGraphicClass(TObject* AItem, int ARecordIndex, bool APastingFromClipboard) {
  return cxImageResolveGraphicClass(FGraphicClass, OnGetGraphicClass, AItem, ARecordIndex, APastingFromClipboard);
}

void TcxCustomImageProperties::SetCaption(const String& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  Changed();
}

void TcxCustomImageProperties::SetCenter(bool Value) {
  if (FCenter == Value) return;
  FCenter = Value;
  Changed();
}

void TcxCustomImageProperties::SetCustomFilter(const String& Value) {
  if (FCustomFilter == Value) return;
  FCustomFilter = Value;
  Changed();
}

void TcxCustomImageProperties::SetGraphicClass(TClass Value) {
  if (FGraphicClass == Value) return;
  FGraphicClass = Value;
  Changed();
}

String TcxCustomImageProperties::GraphicClassName() const {
  return FGraphicClass ? FGraphicClass->Name : String();
}

void TcxCustomImageProperties::SetGraphicClassName(const String& Value) {
  if (Value.empty()) {
    SetGraphicClass(nullptr);
    return;
  }
  if (TClass found = cxImageFindGraphicClass(Value)) SetGraphicClass(found);
}

void TcxCustomImageProperties::SetGraphicTransparency(TcxImageTransparency Value) {
  if (FGraphicTransparency == Value) return;
  FGraphicTransparency = Value;
  Changed();
}

void TcxCustomImageProperties::SetProportional(bool Value) {
  if (FProportional == Value) return;
  FProportional = Value;
  Changed();
}

void TcxCustomImageProperties::SetShowFocusRect(bool Value) {
  if (FShowFocusRect == Value) return;
  FShowFocusRect = Value;
  Changed();
}

void TcxCustomImageProperties::SetStretch(bool Value) {
  if (FStretch == Value) return;
  FStretch = Value;
  Changed();
}

void TcxCustomImageProperties::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // The default class is TBitmap: "no class" needs a mark of its own.
  Filer->DefineProperty(
      L"IsGraphicClassNameEmpty",
      [this](TReader* reader) {
        reader->ReadBoolean();
        SetGraphicClassName(String());
      },
      [](TWriter* writer) { writer->WriteBoolean(true); }, GraphicClassName().empty());
}

BEGIN_CLASS(TcxCustomImageProperties, TcxCustomEditProperties,
            (ConstructWith<TcxCustomImageProperties, TPersistent>))
  b.DeclareProp(L"Caption", &TcxCustomImageProperties::Caption, &TcxCustomImageProperties::SetCaption).Stored =
      [](TObject* o) { return !static_cast<TcxCustomImageProperties*>(o)->Caption().empty(); };
  DefaultValue(b.DeclareProp(L"Center", &TcxCustomImageProperties::Center, &TcxCustomImageProperties::SetCenter), true);
  b.DeclareProp(L"CustomFilter", &TcxCustomImageProperties::CustomFilter,
                &TcxCustomImageProperties::SetCustomFilter).Stored = [](TObject* o) {
    return !static_cast<TcxCustomImageProperties*>(o)->CustomFilter().empty();
  };
  b.DeclareProp(L"GraphicClassName", &TcxCustomImageProperties::GraphicClassName,
                &TcxCustomImageProperties::SetGraphicClassName).Stored = [](TObject* o) {
    auto* p = static_cast<TcxCustomImageProperties*>(o);
    return p->GraphicClass() != p->DefaultGraphicClass();
  };
  DefaultValue(b.DeclareProp(L"GraphicTransparency", &TcxCustomImageProperties::GraphicTransparency,
                             &TcxCustomImageProperties::SetGraphicTransparency),
               gtDefault);
  b.DeclareProp(L"PopupMenuLayout", &TcxCustomImageProperties::PopupMenuLayout,
                &TcxCustomImageProperties::SetPopupMenuLayout);
  DefaultValue(b.DeclareProp(L"Proportional", &TcxCustomImageProperties::Proportional,
                             &TcxCustomImageProperties::SetProportional),
               true);
  DefaultValue(b.DeclareProp(L"ShowFocusRect", &TcxCustomImageProperties::ShowFocusRect,
                             &TcxCustomImageProperties::SetShowFocusRect),
               true);
  DefaultValue(b.DeclareProp(L"Stretch", &TcxCustomImageProperties::Stretch, &TcxCustomImageProperties::SetStretch),
               false);
  b.DeclareField(L"OnAssignPicture", &TcxCustomImageProperties::OnAssignPicture);
  b.DeclareField(L"OnCustomClick", &TcxCustomImageProperties::OnCustomClick);
  b.DeclareField(L"OnGetGraphicClass", &TcxCustomImageProperties::OnGetGraphicClass);
END_CLASS

BEGIN_CLASS(TcxImageProperties, TcxCustomImageProperties, (ConstructWith<TcxImageProperties, TPersistent>))
  b.Publish({L"AssignedValues", L"Caption", L"Center", L"CustomFilter", L"GraphicClassName", L"GraphicTransparency",
             L"PopupMenuLayout", L"Proportional", L"ReadOnly", L"ShowFocusRect", L"Stretch", L"OnAssignPicture",
             L"OnCustomClick", L"OnGetGraphicClass"});
END_CLASS

// ---------------------------------------------------------------------------
// TcxImageViewInfo
// ---------------------------------------------------------------------------

TcxImageViewInfo::~TcxImageViewInfo() {
  if (FFreePicture) TObject::Free(Picture);
  TObject::Free(FTempBitmap);
  FreeFittedPicture();
}

void TcxImageViewInfo::FreeFittedPicture() {
  FreeAndNil(FFittedBitmap);
  FFittedGraphic = nullptr;
}

bool TcxImageViewInfo::HasPaintableContent() { return cxIsPictureBlank(Picture) && !Caption.empty(); }

TRect TcxImageViewInfo::PictureRect(const TRect& R) {
  TGraphic* graphic = Picture->Graphic();
  const int w = graphic->Width(), h = graphic->Height();
  const bool fit = Stretch || (Proportional && (w > R.Width() || h > R.Height()));
  TRect r2;
  if (fit)
    r2 = Proportional ? cxFitRectProportionally(R, w, h) : R;
  else
    r2 = TRect(R.Left, R.Top, R.Left + w, R.Top + h);
  if (Center) {
    // Truncated toward zero: a picture larger than R moves left and up.
    const int dx = (R.Width() - r2.Width()) / 2, dy = (R.Height() - r2.Height()) / 2;
    r2 = cxShiftRect(r2, dx, dy);
  } else {
    r2 = cxShiftRect(r2, -TopLeft.X, -TopLeft.Y);
  }
  return r2;
}

void TcxImageViewInfo::PaintContent(TcxCanvas* ACanvas) {
  TRect r = ClientRect;
  if (Transparent && !IsInplace) PaintParentBackground(ACanvas);
  if (cxIsPictureBlank(Picture)) {
    inherited::PaintContent(ACanvas);
    ACanvas->Brush()->SetColor(BackgroundColor());
    if (!Caption.empty()) {
      ACanvas->Brush()->SetStyle(bsClear);
      if (Font) ACanvas->SetFont(Font);
      ACanvas->Font()->SetColor(TextColor);
      TRect textRect = r;
      ACanvas->DrawTexT(Caption, textRect, kCaptionFlags, true);
      ACanvas->Brush()->SetStyle(bsSolid);
    }
    if (ShowFocusRect) cxDrawImageFocusFrame(ACanvas, r);
    return;
  }
  const TRect r2 = PictureRect(r);
  ACanvas->SaveClipRegion();
  ACanvas->ExcludeClipRect(r);
  cxDrawEditBackgroundAndButtons(ACanvas, this, false);
  ACanvas->RestoreClipRegion();
  if (ShowFocusRect) {
    cxDrawImageFocusFrame(ACanvas, r);
    r = cxGrowRect(r, -1, -1, -1, -1);
  }
  DrawGraphic(ACanvas, r, r2);
}

void TcxImageViewInfo::PaintParentBackground(TcxCanvas* ACanvas) {
  if (!Edit) return;
  ACanvas->SaveClipRegion();
  ACanvas->IntersectClipRect(Bounds);
  cxPaintParentControlsUnder(Edit, ACanvas, Bounds);
  ACanvas->RestoreClipRegion();
}

void cxDrawImageFocusFrame(TcxCanvas* ACanvas, const TRect& R) {
  TBrush* brush = ACanvas->Brush();
  const TBrushStyle style = brush->Style();
  brush->SetStyle(bsClear);
  ACanvas->Canvas()->Rectangle(R);
  brush->SetStyle(style);
}

void TcxImageViewInfo::DrawGraphic(TcxCanvas* ACanvas, const TRect& R, const TRect& R2) {
  TGraphic* graphic = Picture->Graphic();
  ACanvas->SaveClipRegion();
  TFinally restore{[&] { ACanvas->RestoreClipRegion(); }};
  ACanvas->IntersectClipRect(R);
  if (!Transparent && graphic->Transparent()) {
    try {
      if (!FTempBitmap) {
        FTempBitmap = Make<TBitmap>();
        FTempBitmap->SetPixelFormat(pfDevice);
      }
      FTempBitmap->SetSize(R2.Width(), R2.Height());
      TCanvas* canvas = FTempBitmap->Canvas();
      canvas->Brush()->SetColor(BackgroundColor());
      canvas->FillRect(TRect(0, 0, R2.Width(), R2.Height()));
      canvas->StretchDraw(TRect(0, 0, R2.Width(), R2.Height()), graphic);
      ACanvas->Canvas()->Draw(R2.Left, R2.Top, FTempBitmap);
    } catch (EOutOfResources&) {
      cxFillRectWithColor(ACanvas, ClientRect, BackgroundColor());
      ACanvas->Canvas()->StretchDraw(R2, graphic);
    }
  } else if (!IsInplace && !graphic->Transparent() && R2.Width() <= graphic->Width() &&
             R2.Height() <= graphic->Height() &&
             (R2.Width() != graphic->Width() || R2.Height() != graphic->Height())) {
    // An opaque copy would hide what a see-through editor shows through a transparent picture.
    // Only a shrunk picture is kept as a copy: it is smaller than the picture and, for a JPEG,
    // replaces its decoded pixels. An enlarged copy would be larger than the picture and live
    // beside it, so an enlarged picture is stretched from its own pixels at each paint.
    DrawFitted(ACanvas, graphic, R2);
  } else if (!IsInplace && !graphic->Transparent() &&
             (R2.Width() != graphic->Width() || R2.Height() != graphic->Height())) {
    if (!DrawEnlargedInBands(ACanvas, graphic, R2)) DrawStretchedInBands(ACanvas, graphic, R2);
  } else {
    ACanvas->Canvas()->StretchDraw(R2, graphic);
  }
  if (!Transparent) {
    const bool covers = R2.Left <= R.Left && R2.Top <= R.Top && R2.Right >= R.Right && R2.Bottom >= R.Bottom;
    if (!covers) {
      ACanvas->ExcludeClipRect(R2);
      cxFillRectWithColor(ACanvas, R, BackgroundColor());
    }
  }
}

namespace {

// About the size of one band of the fitted copy's blit, in the window's four-byte pixels.
constexpr int kFittedBlitBandBytes = 128 * 1024;

// The pixels a graphic draws from, when it has them as 24- or 32-bit rows.
TBitmap* DirectPixelsOf(TGraphic* AGraphic) {
  TBitmap* bitmap = dynamic_cast<TBitmap*>(AGraphic);
  if (auto* jpeg = dynamic_cast<TJPEGImage*>(AGraphic)) bitmap = jpeg->DecodedBitmap();
  if (!bitmap || bitmap->Empty()) return nullptr;
  const TPixelFormat format = bitmap->PixelFormat();
  return format == pf24bit || format == pf32bit ? bitmap : nullptr;
}

// Three bytes a pixel, as a decoded JPEG has them: the copy lives as long as the picture is
// shown at this size. Shrinking by area averages what the platform's
// halftone stretch averages, in less of the first paint's time, and writes every pixel of
// the copy; other pictures are left to the graphic's drawing.
TBitmap* MakeFittedPicture(TGraphic* AGraphic, int w, int h) {
  TObjectPtr<TBitmap> fitted(Make<TBitmap>());
  fitted->SetPixelFormat(pf24bit);
  auto* jpeg = dynamic_cast<TJPEGImage*>(AGraphic);
  if (jpeg && !jpeg->Decoded() && w <= jpeg->Width() && h <= jpeg->Height()) {
    // A JPEG not decoded yet is shrunk while it is decoded: its pixels at full size
    // (megabytes) never have to exist beside the fitted copy.
    fitted->SetSizeUninitialized(w, h);
    TcxAreaShrinker shrinker(jpeg->Width(), jpeg->Height(), 3, fitted.get());
    if (jpeg->DecodeRows([&shrinker](const Byte* ARow) { shrinker.AddRow(ARow); })) {
      shrinker.Finish();
      return fitted.release();
    }
  }
  TBitmap* pixels = DirectPixelsOf(AGraphic);
  if (pixels && w <= pixels->Width() && h <= pixels->Height() && pixels->Width() == AGraphic->Width() &&
      pixels->Height() == AGraphic->Height()) {
    fitted->SetSizeUninitialized(w, h);
    cxShrinkBitmapByArea(pixels, fitted.get());
  } else {
    fitted->SetSize(w, h);
    fitted->Canvas()->StretchDraw(TRect(0, 0, w, h), AGraphic);
  }
  return fitted.release();
}

}  // namespace

// The system stretches into a temporary copy of the part of the target it may paint: clipped
// to one band at a time, that copy stays small, where the whole window's would be megabytes
// of peak memory at each paint.
void TcxImageViewInfo::DrawStretchedInBands(TcxCanvas* ACanvas, TGraphic* AGraphic, const TRect& R2) {
  RECT clip;
  if (GetClipBox(ACanvas->Handle(), &clip) == ERROR) clip = RECT{R2.Left, R2.Top, R2.Right, R2.Bottom};
  const int top = std::max<int>(clip.top, R2.Top), bottom = std::min<int>(clip.bottom, R2.Bottom);
  const int band = std::max(1, kFittedBlitBandBytes / std::max(1, R2.Width() * 4));
  for (int y = top; y < bottom; y += band) {
    ACanvas->SaveClipRegion();
    ACanvas->IntersectClipRect(TRect(R2.Left, y, R2.Right, std::min(y + band, bottom)));
    ACanvas->Canvas()->StretchDraw(R2, AGraphic);
    ACanvas->RestoreClipRegion();
  }
}

// A JPEG enlarged from its decoded pixels is blended here, one band of the part the paint
// shows at a time, and copied to the window: the platform's smooth stretch of the whole
// picture, which the JPEG asks for, takes several times as long under the compatibility layer
// the program is tested on (some 30 ms for a maximized window of 1920 x 1080), and the enlarged
// picture never exists whole. Other pictures keep their own way of drawing (a bitmap's sharp
// pixels stay sharp). False, with nothing drawn, for those.
bool TcxImageViewInfo::DrawEnlargedInBands(TcxCanvas* ACanvas, TGraphic* AGraphic, const TRect& R2) {
  if (!dynamic_cast<TJPEGImage*>(AGraphic)) return false;
  TBitmap* pixels = DirectPixelsOf(AGraphic);
  if (!pixels || pixels->Width() != AGraphic->Width() || pixels->Height() != AGraphic->Height() ||
      R2.Width() < pixels->Width() || R2.Height() < pixels->Height())
    return false;
  HDC dc = ACanvas->Handle();
  RECT clip;
  if (GetClipBox(dc, &clip) == ERROR) clip = RECT{R2.Left, R2.Top, R2.Right, R2.Bottom};
  const TRect shown(std::max<int>(clip.left, R2.Left), std::max<int>(clip.top, R2.Top),
                    std::min<int>(clip.right, R2.Right), std::min<int>(clip.bottom, R2.Bottom));
  if (shown.Width() <= 0 || shown.Height() <= 0) return true;
  TcxBilinearEnlarger enlarger(pixels, R2.Width(), R2.Height());
  const int width = shown.Width();
  const int band = std::clamp(kFittedBlitBandBytes / (width * 4), 1, shown.Height());
  TObjectPtr<TBitmap> buffer(Make<TBitmap>());
  buffer->SetPixelFormat(pf32bit);
  buffer->SetSizeUninitialized(width, band);
  HDC source = buffer->Canvas()->Handle();
  for (int y = shown.Top; y < shown.Bottom; y += band) {
    const int rows = std::min(band, shown.Bottom - y);
    for (int r = 0; r < rows; ++r)
      enlarger.Rows(y - R2.Top + r, 1, shown.Left - R2.Left, width, static_cast<RGBQUAD*>(buffer->ScanLine(r)), width);
    BitBlt(dc, shown.Left, y, width, rows, source, 0, 0, SRCCOPY);
  }
  return true;
}

// Scaling a large picture costs tens of milliseconds, copying the scaled one a fraction of a
// millisecond: the standalone editor scales once per picture and size and repaints from that.
void TcxImageViewInfo::DrawFitted(TcxCanvas* ACanvas, TGraphic* AGraphic, const TRect& R2) {
  const int w = R2.Width(), h = R2.Height();
  if (!FFittedBitmap || FFittedGraphic != AGraphic || FFittedBitmap->Width() != w || FFittedBitmap->Height() != h) {
    FreeFittedPicture();
    FFittedBitmap = MakeFittedPicture(AGraphic, w, h);
    FFittedGraphic = AGraphic;
  }
  // The system converts the pixels to the window's four bytes through a temporary copy of
  // what it is given: band by band, that copy stays small and is reused, where a copy of the
  // whole picture would be new memory at each paint and cost ten times the conversion.
  HDC dc = ACanvas->Handle();
  HDC source = FFittedBitmap->Canvas()->Handle();
  RECT clip;
  int top = 0, bottom = h;
  if (GetClipBox(dc, &clip) != ERROR) {
    top = std::clamp(static_cast<int>(clip.top) - R2.Top, 0, h);
    bottom = std::clamp(static_cast<int>(clip.bottom) - R2.Top, top, h);
  }
  const int band = std::max(1, kFittedBlitBandBytes / std::max(1, w * 4));
  for (int y = top; y < bottom; y += band)
    BitBlt(dc, R2.Left, R2.Top + y, w, std::min(band, bottom - y), source, 0, y, SRCCOPY);
}

IMPLEMENT_CLASS(TcxImageViewInfo, TcxCustomEditViewInfo, ConstructPlain<TcxImageViewInfo>)

// ---------------------------------------------------------------------------
// TcxImageViewData
// ---------------------------------------------------------------------------

void TcxImageViewData::Calculate(const TRect& ABounds, const TPoint& P, TcxMouseButton AButton, TShiftState AShift,
                                 TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  inherited::Calculate(ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
  if (Abandoned()) return;
  if (ABounds.IsEmpty()) return;
  // The framework measures with a view info of its own base class: nothing
  // of the picture's to fill in there.
  auto* viewInfo = dynamic_cast<TcxImageViewInfo*>(AViewInfo);
  if (!viewInfo) return;
  TcxCustomImageProperties* properties = ImageProperties();
  viewInfo->Caption = properties->Caption();
  viewInfo->Center = properties->Center();
  viewInfo->Stretch = properties->Stretch();
  viewInfo->Proportional = properties->Proportional();
  viewInfo->ShowFocusRect = properties->ShowFocusRect() && viewInfo->Focused && !IsInplace;
  if (viewInfo->Center || viewInfo->Stretch) viewInfo->TopLeft = TPoint(0, 0);
}

void TcxImageViewData::EditValueToDrawValue(TcxCanvas*, const Variant& AEditValue,
                                            TcxCustomEditViewInfo* AEditViewInfo) {
  auto* AViewInfo = dynamic_cast<TcxImageViewInfo*>(AEditViewInfo);
  if (!AViewInfo) return;
  AnsiString bytes;
  if (!cxImageValueToBytes(AEditValue, bytes) || bytes.empty()) {
    if (AViewInfo->Picture) AViewInfo->Picture->Assign(nullptr);
    return;
  }
  if (!AViewInfo->Picture) {
    AViewInfo->Picture = Make<TPicture>();
    AViewInfo->FFreePicture = true;
  }
  // A value that does not load paints as no picture.
  const TcxInplaceEditPosition& position = InplaceEditParams.Position;
  cxLoadPictureFromValue(AViewInfo->Picture, ImageProperties()->GetGraphicClass(position.Item, position.RecordIndex),
                         AEditValue);
  const TcxImageTransparency transparency = ImageProperties()->GraphicTransparency();
  if (transparency != gtDefault && AViewInfo->Picture->Graphic())
    AViewInfo->Picture->Graphic()->SetTransparent(transparency == gtTransparent);
}

TSize TcxImageViewData::GetEditContentSize(TcxCanvas* ACanvas, const Variant& AEditValue,
                                           const TcxEditSizeProperties& AEditSizeProperties) {
  auto* edit = dynamic_cast<TcxCustomImage*>(Edit);
  if (!IsInplace) {
    if (edit) return TSize(edit->Picture()->Width(), edit->Picture()->Height());
    // Automatic sizing measures with a view data of no editor but with the
    // editor's value: the picture those bytes hold.
    if (!dxVariantHoldsBytes(AEditValue)) return TSize(0, 0);
    TObjectPtr<TPicture> picture(Make<TPicture>());
    cxLoadPictureFromValue(picture.get(), ImageProperties()->GraphicClass(), AEditValue);
    return TSize(picture->Width(), picture->Height());
  }
  if (edit) {
    const TRect border = GetBorderExtent();
    return TSize(edit->Width() - border.Left - border.Right, edit->Height() - border.Top - border.Bottom);
  }
  TcxCustomImageProperties* properties = ImageProperties();
  TSize size(0, properties->DefaultHeight());
  if (!dxVariantHoldsBytes(AEditValue)) {
    if (!properties->Caption().empty() && ACanvas) {
      ACanvas->SetFont(Style->GetVisibleFont());
      size = ACanvas->TextExtent(properties->Caption());
    }
    return size;
  }
  TObjectPtr<TPicture> picture(Make<TPicture>());
  const TcxInplaceEditPosition& position = InplaceEditParams.Position;
  cxLoadPictureFromValue(picture.get(), properties->GetGraphicClass(position.Item, position.RecordIndex), AEditValue);
  size = TSize(picture->Width(), picture->Height());
  const int w = AEditSizeProperties.Width, h = AEditSizeProperties.Height;
  if (cxImageNeedsFitting(properties, size, TSize(w, h))) {
    if (w > 0 && size.cx > 0 && (h > 0 || w < size.cx))
      size = TSize(w, static_cast<int>(std::nearbyint(static_cast<double>(size.cy) * w / size.cx)));
    else if (h > 0 && size.cy > 0 && (w > 0 || h < size.cy))
      size = TSize(static_cast<int>(std::nearbyint(static_cast<double>(size.cx) * h / size.cy)), h);
  }
  return size;
}

BEGIN_CLASS(TcxImageViewData, TcxCustomEditViewData, nullptr)
  b.template Constructor<TcxCustomEditProperties*, TcxCustomEditStyle*, bool>();
END_CLASS

// ---------------------------------------------------------------------------
// TcxCustomImage
// ---------------------------------------------------------------------------

void TcxCustomImage::InitializeEdit() {
  inherited::InitializeEdit();
  SetAutoSize(false);
  SetWidth(140);
  SetHeight(100);
  FClipboardFormat = CF_PICTURE ? CF_PICTURE : static_cast<Word>(RegisterClipboardFormatW(L"Picture"));
  FPicture = Make<TPicture>();
  FPicture->OnChange = TNotifyEvent::Bind<&TcxCustomImage::PictureChanged>(this);
  ImageViewInfo()->Picture = FPicture;
}

TcxCustomImage::~TcxCustomImage() {
  TObject::Free(FEditPopupMenu);
  if (FPicture) {
    FPicture->OnChange = TNotifyEvent();
    if (ViewInfo()) ImageViewInfo()->Picture = nullptr;
  }
  TObject::Free(FPicture);
}

TcxContainerViewInfoClass TcxCustomImage::ContainerViewInfoClass() {
  return TcxContainerViewInfoClass::Of<TcxImageViewInfo>();
}

TcxCustomEditPropertiesClass TcxCustomImage::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxCustomImageProperties>();
}

Variant TcxCustomImage::EditValue() {
  if (cxIsPictureBlank(FPicture)) return Null();
  return Variant(cxSavePictureToString(FPicture));
}

bool TcxCustomImage::AutoSizeEnabled() { return inherited::AutoSizeEnabled() && !cxIsPictureBlank(FPicture); }

bool TcxCustomImage::Focused() { return FIsDialogShowed || inherited::Focused(); }

TClass TcxCustomImage::ResolveGraphicClass(bool APastingFromClipboard) {
  if (IsInplace())
    return ActiveImageProperties()->GetGraphicClass(InplaceParams.Position.Item, InplaceParams.Position.RecordIndex,
                                                    APastingFromClipboard);
  TClass result = ActiveImageProperties()->GraphicClass();
  if (result) return result;
  if (APastingFromClipboard) result = TBitmap::StaticClass();
  if (OnGetGraphicClass) OnGetGraphicClass(this, APastingFromClipboard, result);
  return result;
}

void TcxCustomImage::StoreEditValue(const Variant& AValue, bool) {
  TAliveScope alive{this};
  FInternalChanging = true;
  TFinally done{[&] {
    if (!alive.Alive()) return;
    SetEditModified(false);
    FInternalChanging = false;
  }};
  if (!dxVariantHoldsBytes(AValue)) {
    FPicture->Assign(nullptr);
    return;
  }
  // The class may come from the application's handler, which may free the editor.
  TClass graphicClass = nullptr;
  if (!CallUserCode({this}, [&] { graphicClass = ResolveGraphicClass(false); })) return;
  cxLoadPictureFromValue(FPicture, graphicClass, AValue);
}

// The change, value-changed and validation handlers may free the editor (an
// owner that drops it once a picture is posted): nothing of it runs after.
void TcxCustomImage::PictureChanged(TObject*) {
  if (TcxImageViewInfo* viewInfo = ImageViewInfo()) viewInfo->FreeFittedPicture();
  TcxObjectLinkScope link(this);
  LockChangeEvents(true);
  {
    TFinally unlock{[&] {
      if (link.Alive()) LockChangeEvents(false);
    }};
    TGraphic* graphic = FPicture->Graphic();
    if (auto* icon = dynamic_cast<TIcon*>(graphic)) icon->Handle();
    const TcxImageTransparency transparency = ActiveImageProperties()->GraphicTransparency();
    if (transparency != gtDefault) {
      const TNotifyEvent saved = FPicture->OnChange;
      FPicture->OnChange = TNotifyEvent();
      TFinally restore{[&] { FPicture->OnChange = saved; }};
      if (!cxIsPictureBlank(FPicture)) graphic->SetTransparent(transparency == gtTransparent);
    }
    if (!ComponentState().Contains(csLoading)) {
      ResetScrollPosition();
      AlignInnerControl();
    }
    if (!FInternalChanging) {
      if (FKeyboardAction) SetModifiedAfterEnter(true);
      NotifyChange();
      if (!link.Alive()) return;
      if (HandleAllocated()) ShortRefreshContainer(false);
    }
    if (ActiveImageProperties()->ImmediatePost() && CanPostEditValue() && ValidateEdit(true) && link.Alive())
      CommitEditValue(false);
  }
  if (link.Alive()) RecalcScrollBars();
}

// The picture's paint covers each pixel once (border, bands, picture); what is drawn over
// another layer (a caption over the background, a see-through editor over its parent) goes
// through the buffer.
bool TcxCustomImage::PaintsThroughBuffer() {
  return Transparent() || cxIsPictureBlank(FPicture) || FPicture->Graphic()->Transparent();
}

// The pointer changes a picture's editor only through its frame and colours; a caption may
// take the hot style's text colour, so a blank editor repaints as every editor does.
bool TcxCustomImage::LookChangedByMouse(const TcxContainerLook& ABefore) {
  return cxIsPictureBlank(FPicture) || CurrentLook() != ABefore;
}

void TcxCustomImage::HandlePropertiesChanged(TObject* Sender) {
  if (!FPicture) {
    inherited::HandlePropertiesChanged(Sender);
    return;
  }
  // The change the settings make is told to the application, which may free the editor.
  if (!CallUserCode({this}, [&] { PictureChanged(nullptr); })) return;
  RecalcScrollBars();
  inherited::HandlePropertiesChanged(Sender);
}

// ---- scrolling

void TcxCustomImage::ResetScrollPosition() {
  if (HScrollBar()) HScrollBar()->SetPosition(0);
  if (VScrollBar()) VScrollBar()->SetPosition(0);
  UpdateViewOrigin();
}

void TcxCustomImage::UpdateViewOrigin() {
  if (!HandleAllocated() || !ViewInfo()) return;
  ImageViewInfo()->TopLeft = TPoint(IsHScrollBarVisible() ? HScrollBar()->Position() : 0,
                                    IsVScrollBarVisible() ? VScrollBar()->Position() : 0);
  // The picture moved under the pointer: what is hot may have changed.
  RefreshHotStateAtCursor();
  InvalidateRect(ClientRect(), false);
}

void TcxCustomImage::CalcScrollBarParams() {
  if (!FPicture || IsInplace() || AutoSize() || ClientBounds().IsEmpty() || cxIsPictureBlank(FPicture)) return;
  TcxCustomImageProperties* properties = ActiveImageProperties();
  if (properties->Center() || properties->Stretch()) return;
  const TRect client = ClientBounds();
  const TPoint topLeft = ImageViewInfo()->TopLeft;
  SetScrollBarInfo(sbHorizontal, 0, FPicture->Width() - 1, 8, client.Width(), topLeft.X, true, true);
  SetScrollBarInfo(sbVertical, 0, FPicture->Height() - 1, 8, client.Height(), topLeft.Y, true, true);
  UpdateViewOrigin();
}

void TcxCustomImage::HandleScroll(TScrollBarKind AKind, TScrollCode AScrollCode, int& APos) {
  if (AScrollCode == scLineUp) APos -= 8;
  if (AScrollCode == scLineDown) APos += 8;
  TcxControlScrollBar* bar = AKind == sbHorizontal ? HScrollBar() : VScrollBar();
  if (bar) {
    const int extent = AKind == sbHorizontal ? FPicture->Width() : FPicture->Height();
    APos = std::min(APos, extent - bar->PageSize());
    bar->SetPosition(APos);
    APos = bar->Position();
  }
  UpdateViewOrigin();
}

void TcxCustomImage::RecalcScrollBars() {
  inherited::RecalcScrollBars();
  UpdateViewOrigin();
}

// ---- commands

// A command's new picture may make a change or validation handler free the
// editor: the flag is put back only on an editor still there.
template <class F>
void TcxCustomImage::AsUserCommand(F AAction) {
  TcxObjectLinkScope link(this);
  FKeyboardAction = true;
  TFinally reset{[&] {
    if (link.Alive()) FKeyboardAction = false;
  }};
  AAction();
}

void TcxCustomImage::ClearPicture() {
  if (DoEditing()) FPicture->SetGraphic(nullptr);
}

// An empty graphic puts nothing on the clipboard, and assigning it would
// still empty what the clipboard held.
void TcxCustomImage::CopyToClipboard() {
  if (!cxIsPictureBlank(FPicture)) Clipboard()->Assign(FPicture);
}

void TcxCustomImage::CutToClipboard() {
  CopyToClipboard();
  ClearPicture();
}

bool TcxCustomImage::ClipboardHasPicture() {
  TClass graphicClass = ActiveImageProperties()->GraphicClass();
  TClipboard* clipboard = Clipboard();
  if (!graphicClass) return clipboard->HasFormat(CF_PICTURE);
  if (graphicClass == TBitmap::StaticClass() || graphicClass == TJPEGImage::StaticClass())
    return clipboard->HasFormat(CF_BITMAP);
  if (graphicClass == TIcon::StaticClass()) return false;
  if (graphicClass == TMetafile::StaticClass()) return clipboard->HasFormat(CF_METAFILEPICT);
  return clipboard->HasFormat(FClipboardFormat);
}

void TcxCustomImage::PasteFromClipboard() {
  if (!ClipboardHasPicture() || !DoEditing()) return;
  TClipboard* clipboard = Clipboard();
  // The value is read back in the class the editor names for it (its
  // properties, or its handler when they name none): what is pasted is
  // stored in it, or the picture shown now would not load again. The
  // handler may free the editor.
  TClass storedClass = nullptr;
  if (!CallUserCode({this}, [&] { storedClass = ResolveGraphicClass(false); })) return;
  if (storedClass && storedClass->InheritsFrom(TMetafile::StaticClass())) {
    // The metafile the clipboard test found, not a bitmap a document put beside it.
    const Word format = clipboard->HasFormat(CF_ENHMETAFILE) ? Word(CF_ENHMETAFILE) : Word(CF_METAFILEPICT);
    TObjectPtr<TGraphic> metafile(NewGraphicOf(storedClass));
    clipboard->Open();
    {
      TFinally close{[&] { clipboard->Close(); }};
      metafile->LoadFromClipboardFormat(format, GetClipboardData(format), nullptr);
    }
    FPicture->SetGraphic(metafile.get());
    return;
  }
  if (!clipboard->HasFormat(CF_BITMAP)) {
    TObjectPtr<TPicture> pasted(Make<TPicture>());
    pasted->Assign(clipboard);
    TakeGraphic(pasted->Graphic(), storedClass);
    return;
  }
  // The pasted picture is made aside and handed over whole: the picture then
  // changes once, and a handler that frees the editor on that change frees
  // no graphic still being filled.
  TObjectPtr<TBitmap> bitmap(Make<TBitmap>());
  bitmap->Assign(clipboard);
  TClass graphicClass = nullptr;
  if (!CallUserCode({this}, [&] { graphicClass = ResolveGraphicClass(true); })) return;
  if (graphicClass == TJPEGImage::StaticClass()) {
    TObjectPtr<TJPEGImage> jpeg(Make<TJPEGImage>());
    jpeg->Assign(bitmap.get());
    jpeg->JPEGNeeded();
    TakeGraphic(jpeg.get(), storedClass);
  } else {
    TakeGraphic(bitmap.get(), storedClass);
  }
}

// The first handler may free the editor: the repository item's then is not asked.
void TcxCustomImage::RunCustomMenuAction() {
  if (ImageProperties()->OnCustomClick && !CallUserCode({this}, [&] { ImageProperties()->OnCustomClick(this); }))
    return;
  if (RepositoryItem() && ActiveImageProperties()->OnCustomClick) ActiveImageProperties()->OnCustomClick(this);
}

String TcxCustomImage::GetDialogFilter(TClass AGraphicClass) {
  const String& custom = ActiveImageProperties()->CustomFilter();
  return custom.empty() ? GraphicFilter(AGraphicClass) : custom;
}

void TcxCustomImage::LoadPictureFile(const String& AFileName) {
  TObjectPtr<TPicture> loaded(Make<TPicture>());
  loaded->LoadFromFile(AFileName);
  // An empty file reads as an empty graphic: taking it would drop the
  // picture the user had for one that is not there.
  if (cxIsPictureBlank(loaded.get())) throw EInvalidGraphic(cxLookUpResourceString(&sdxGdipInvalidImageData));
  TClass graphicClass = nullptr;
  if (!CallUserCode({this}, [&] { graphicClass = ResolveGraphicClass(false); })) return;
  TakeGraphic(loaded->Graphic(), graphicClass);
}

// The value is read back with the editor's class: a graphic of another class
// is stored in that class, or the picture would not load again. One that
// cannot be made into it raises, and the picture stays.
void TcxCustomImage::TakeGraphic(TGraphic* AGraphic, TClass AStoredClass) {
  if (!AStoredClass || !AGraphic || AGraphic->InheritsFrom(AStoredClass)) {
    FPicture->SetGraphic(AGraphic);
    return;
  }
  TObjectPtr<TGraphic> converted(NewGraphicOf(AStoredClass));
  converted->Assign(AGraphic);
  if (auto* jpeg = dynamic_cast<TJPEGImage*>(converted.get())) jpeg->JPEGNeeded();
  FPicture->SetGraphic(converted.get());
}

// The dialog's loop runs whatever the application does meanwhile (a timer
// may free the form), and so do the handlers after it: nothing of the editor
// is touched once it went, the flag put back included.
void TcxCustomImage::LoadFromFile() {
  if (!CanModifyValue()) return;
  TObjectPtr<TOpenPictureDialog> dialog(Make<TOpenPictureDialog>(nullptr));
  TAliveScope alive{this};
  FIsDialogShowed = true;
  TFinally reset{[&] {
    if (alive.Alive()) FIsDialogShowed = false;
  }};
  dialog->SetFilter(GetDialogFilter(ActiveImageProperties()->GraphicClass()));
  const bool confirmed = dialog->TCommonDialog::Execute();
  if (!alive.Alive()) return;
  // Editing refused by a handler that freed the editor answers false.
  const bool load = confirmed && DoEditing();
  if (!alive.Alive()) return;
  if (load) {
    LoadPictureFile(dialog->FileName());
    if (!alive.Alive()) return;
  }
  if (!CallUserCode({this}, [&] { FireClosePopup(load ? crEnter : crCancel); })) return;
  Application->ProcessMessages();
}

void TcxCustomImage::SaveToFile() {
  if (!FPicture->Graphic()) return;
  TObjectPtr<TSavePictureDialog> dialog(Make<TSavePictureDialog>(nullptr));
  TAliveScope alive{this};
  FIsDialogShowed = true;
  TFinally reset{[&] {
    if (alive.Alive()) FIsDialogShowed = false;
  }};
  TClass graphicClass = FPicture->Graphic()->ClassType();
  dialog->SetFilter(GetDialogFilter(graphicClass));
  dialog->SetDefaultExt(GraphicExtension(graphicClass));
  const bool confirmed = dialog->TCommonDialog::Execute();
  if (!alive.Alive()) return;
  if (confirmed && FPicture->Graphic()) FPicture->SaveToFile(dialog->FileName());
  Application->ProcessMessages();
}

void TcxCustomImage::ExecuteMenuAction(TcxPopupMenuItem AItem) {
  AsUserCommand([&] {
    switch (AItem) {
      case pmiCut: CutToClipboard(); break;
      case pmiCopy: CopyToClipboard(); break;
      case pmiPaste: PasteFromClipboard(); break;
      case pmiDelete: ClearPicture(); break;
      case pmiLoad: LoadFromFile(); break;
      case pmiSave: SaveToFile(); break;
      case pmiCustom: RunCustomMenuAction(); break;
    }
  });
}

void TcxCustomImage::MenuItemClick(TObject* Sender) {
  const int tag = static_cast<TMenuItem*>(Sender)->Tag();
  if (tag >= pmiCut && tag <= pmiCustom) ExecuteMenuAction(static_cast<TcxPopupMenuItem>(tag));
}

void TcxCustomImage::PrepareEditPopupMenu() {
  static const TResStringRec* const captions[] = {&cxSMenuItemCaptionCut,    &cxSMenuItemCaptionCopy,
                                                  &cxSMenuItemCaptionPaste,  &cxSMenuItemCaptionDelete,
                                                  &cxSMenuItemCaptionLoad,   &cxSMenuItemCaptionSave};
  // Menu positions of the commands (separators at 4 and 7).
  static const int positions[] = {0, 1, 2, 3, 5, 6, 8};
  TcxPopupMenuLayout* layout = ActiveImageProperties()->PopupMenuLayout();
  if (!FEditPopupMenu) {
    FEditPopupMenu = Make<TPopupMenu>(nullptr);
    FEditPopupMenu->SetImages(cxImageMenuImages());
    for (int i = 0; i < 9; ++i) {
      TMenuItem* item = Make<TMenuItem>(FEditPopupMenu);
      const bool separator = i == 4 || i == 7;
      if (separator) {
        item->SetCaption(L"-");
        item->SetTag(-1);
        item->SetImageIndex(-1);
      } else {
        const int command = i < 4 ? i : (i < 7 ? i - 1 : pmiCustom);
        item->SetTag(command);
        item->OnClick = TNotifyEvent::Bind<&TcxCustomImage::MenuItemClick>(this);
        if (command != pmiCustom) item->SetImageIndex(command);
      }
      FEditPopupMenu->Items()->Add(item);
    }
  }
  TMenuItem* root = FEditPopupMenu->Items();
  for (int i = pmiCut; i <= pmiSave; ++i) root->Items(positions[i])->SetCaption(cxLookUpResourceString(captions[i]));
  const TcxPopupMenuItems items = layout->MenuItems();
  for (int i = pmiCut; i <= pmiCustom; ++i)
    root->Items(positions[i])->SetVisible(items.Contains(static_cast<TcxPopupMenuItem>(i)));
  root->Items(4)->SetVisible(items.Contains(pmiLoad) || items.Contains(pmiSave));
  root->Items(7)->SetVisible(items.Contains(pmiCustom));
  TMenuItem* custom = root->Items(8);
  custom->SetCaption(layout->CustomMenuItemCaption());
  TBitmap* glyph = layout->CustomMenuItemGlyph();
  glyph->SetTransparent(true);
  custom->SetBitmap(glyph);
  const bool modifiable = CanModifyValue();
  const bool blank = cxIsPictureBlank(FPicture);
  const bool icon = ActiveImageProperties()->GraphicClass() == TIcon::StaticClass();
  root->Items(positions[pmiCut])->SetEnabled(modifiable && !blank && !icon);
  root->Items(positions[pmiCopy])->SetEnabled(!blank && !icon);
  root->Items(positions[pmiPaste])->SetEnabled(modifiable && ClipboardHasPicture());
  root->Items(positions[pmiDelete])->SetEnabled(modifiable && !blank);
  root->Items(positions[pmiLoad])->SetEnabled(modifiable);
  root->Items(positions[pmiSave])->SetEnabled(!blank);
  custom->SetEnabled(true);
}

void TcxCustomImage::DoContextPopup(TPoint MousePos, bool& Handled) {
  if (PopupMenu() || ActiveImageProperties()->PopupMenuLayout()->MenuItems().Empty()) {
    inherited::DoContextPopup(MousePos, Handled);
    return;
  }
  Handled = true;
  TPoint p = (MousePos.X == -1 && MousePos.Y == -1) ? TPoint(10, 10) : MousePos;
  PrepareEditPopupMenu();
  const TPoint screen = ClientToScreen(p);
  FEditPopupMenu->SetPopupComponent(this);
  FEditPopupMenu->Popup(screen.X, screen.Y);
}

// ---- keys

bool TcxCustomImage::ShouldFireAfterKeyDown(Word Key, TShiftState Shift) {
  if (Key == VK_INSERT) return !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl);
  if (Key == VK_DELETE) return !Shift.Contains(ssShift);
  return inherited::ShouldFireAfterKeyDown(Key, Shift);
}

void TcxCustomImage::KeyDown(Word& Key, TShiftState Shift) {
  TcxObjectLinkScope link(this);
  inherited::KeyDown(Key, Shift);
  if (!link.Alive()) return;
  AsUserCommand([&] {
    if (Key == VK_INSERT && Shift.Contains(ssShift))
      PasteFromClipboard();
    else if (Key == VK_INSERT && Shift.Contains(ssCtrl))
      CopyToClipboard();
    else if (Key == VK_DELETE && Shift.Contains(ssShift))
      CutToClipboard();
  });
}

void TcxCustomImage::KeyPress(Char& Key) {
  TcxObjectLinkScope link(this);
  inherited::KeyPress(Key);
  if (!link.Alive()) return;
  AsUserCommand([&] {
    switch (Key) {
      case 3: CopyToClipboard(); break;
      case 22: PasteFromClipboard(); break;
      case 24: CutToClipboard(); break;
      default: break;
    }
  });
}

BEGIN_CLASS(TcxCustomImage, TcxCustomEdit, (ConstructWith<TcxCustomImage, TComponent>))
  b.template Constructor<TComponent*, bool>();
  b.DeclareProp(L"Picture", &TcxCustomImage::Picture, &TcxCustomImage::SetPicture);
  b.DeclareField(L"OnGetGraphicClass", &TcxCustomImage::OnGetGraphicClass);
END_CLASS

TcxCustomEditPropertiesClass TcxImage::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxImageProperties>();
}

BEGIN_CLASS(TcxImage, TcxCustomImage, (ConstructWith<TcxImage, TComponent>))
  b.template Constructor<TComponent*, bool>();
  PublishControl(b, {L"Align", L"Anchors"});
  DefaultValue(b.Publish(L"AutoSize"), false);
  PublishControl(b, {L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled", L"ParentColor",
                     L"ParentShowHint", L"Picture", L"PopupMenu", L"Properties", L"ShowHint", L"Style",
                     L"StyleDisabled", L"StyleFocused", L"StyleHot", L"TabOrder", L"TabStop"});
  DefaultValue(b.Prop(L"Transparent", &TcxImage::Transparent, &TcxImage::SetTransparent), false);
  PublishControl(b, {L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver",
                     L"OnEditing", L"OnEndDock", L"OnEndDrag", L"OnEnter", L"OnExit", L"OnGetGraphicClass",
                     L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseMove", L"OnMouseUp",
                     L"OnStartDock", L"OnStartDrag"});
END_CLASS

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

namespace {

void cxBuildImageMenuImages() {
  static const wchar_t* const names[] = {L"CXMENUIMAGE_CUT",    L"CXMENUIMAGE_COPY", L"CXMENUIMAGE_PASTE",
                                         L"CXMENUIMAGE_DELETE", L"CXMENUIMAGE_LOAD", L"CXMENUIMAGE_SAVE"};
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!FindResourceW(instance, names[0], MAKEINTRESOURCEW(2))) return;
  for (const wchar_t* name : names) {
    TObjectPtr<TBitmap> bitmap(Make<TBitmap>());
    bitmap->LoadFromResourceName(instance, name);
    if (!MenuImagesSlot()) {
      MenuImagesSlot() = Make<TImageList>(nullptr);
      MenuImagesSlot()->SetWidth(bitmap->Width());
      MenuImagesSlot()->SetHeight(bitmap->Height());
    }
    MenuImagesSlot()->AddMasked(bitmap.get(), clDefault);
  }
}

}  // namespace

void cxImageInitialize() {
  if (UnitCounter()++ != 0) return;
  cxEditPropertiesRegistry()->Register(TcxImageProperties::StaticClass(),
                                       cxLookUpResourceString(&scxSEditRepositoryImageItem));
  RegisterClass(TcxImage::StaticClass());
}

void cxImageFinalize() {
  if (--UnitCounter() != 0) return;
  UnRegisterClass(TcxImage::StaticClass());
  if (cxEditPropertiesRegistryExists()) cxEditPropertiesRegistry()->Unregister(TcxImageProperties::StaticClass());
  delete GraphicClassListSlot();
  GraphicClassListSlot() = nullptr;
  TObject::Free(MenuImagesSlot());
  MenuImagesSlot() = nullptr;
  MenuImagesLoaded() = false;
}
