/*
 * Measures, paints, hot-tracks and clicks one bar item on behalf of the bar that hosts it. After
 * construction a control builds two records, the draw parameters and the view info. FillDrawParams
 * refreshes the first from the item, the link, the bar and the painter before each measuring or
 * drawing. Widths are kept per view level in the view info, and rendered glyph pixels in an image
 * cache; change notices drop these or ask the bar for a new layout. Item handlers run while the
 * control draws, fades, presses and clicks, and may free it, so those paths hold watches and test
 * them before touching members again.
 */
#include "bars/controls/dxBarItemControls.h"

#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarHintWindow.h"
#include "bars/controls/dxBarPainter.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "foundation/cxClasses.h"
#include "foundation/cxGraphicsBitmaps.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxStyles.h"
#include "foundation/dxCore.h"
#include "foundation/dxFading.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"

#include <algorithm>
#include <cstdlib>
#include <cstddef>
#include <new>

namespace {

// An index of -1, the usual "no image", fails the range test, and so does an index past the end of
// a list that has since shrunk.
bool ItemControlListHasImage(TCustomImageList* AList, int AIndex) { return AList && AIndex >= 0 && AIndex < AList->Count(); }
bool ItemControlGlyphHasContent(TBitmap* ABitmap) { return ABitmap && !ABitmap->Empty(); }

// The fader animates an object that answers its interface; an item control
// hands it this stand-in, which asks the control for everything.
class TdxBarItemControlFadingObject : public TObject, public IdxFadingObject {
  DECLARE_CLASS(TdxBarItemControlFadingObject, TObject)
  explicit TdxBarItemControlFadingObject(TdxBarItemControl* AControl) : FControl(AControl) {}
  bool IsFadingAllowed() override { return FControl->CanAnimateFading(); }
  void RefreshFadingFrame() override { FControl->RepaintForFading(); }
  void AttachFadingData(IdxFadingElementData* AData) override { FControl->StoreFadingData(AData); }
  void DetachFadingData() override { FControl->ReleaseFadingData(); }
  // Only the two pictures are filled in. The four numbers stay as the fader passed them.
  void ProvideFadingImages(TBitmap*& AFadeOutImage, TBitmap*& AFadeInImage, int&, int&, int&, int&) override {
    FControl->PrepareFadingImages(AFadeOutImage, AFadeInImage);
  }

 private:
  TdxBarItemControl* FControl;
};

IMPLEMENT_CLASS(TdxBarItemControlFadingObject, TObject, nullptr)

}  // namespace

// A hook returned by reference, so another module can assign it. While it is null,
// IAccessibilityHelper makes no helper and answers null.
TdxBarItemControlAccessibilityHelperFactory& dxBarItemControlAccessibilityHelperFactory() {
  static TdxBarItemControlAccessibilityHelperFactory factory = nullptr;
  return factory;
}

// ---------------------------------------------------------------------------
// Draw parameters
// ---------------------------------------------------------------------------

BEGIN_CLASS(TdxBarItemControlDrawParams, TObject, (ConstructWith<TdxBarItemControlDrawParams, TdxBarItemControl>))
END_CLASS
BEGIN_CLASS(TdxBarButtonLikeControlDrawParams, TdxBarItemControlDrawParams,
            (ConstructWith<TdxBarButtonLikeControlDrawParams, TdxBarItemControl>))
END_CLASS
BEGIN_CLASS(TdxBarApplicationMenuButtonControlDrawParams, TdxBarButtonLikeControlDrawParams,
            (ConstructWith<TdxBarApplicationMenuButtonControlDrawParams, TdxBarItemControl>))
END_CLASS
BEGIN_CLASS(TdxBarEditLikeControlDrawParams, TdxBarItemControlDrawParams, (ConstructWith<TdxBarEditLikeControlDrawParams, TdxBarItemControl>))
END_CLASS
BEGIN_CLASS(TdxBarColorComboControlDrawParams, TdxBarEditLikeControlDrawParams, (ConstructWith<TdxBarColorComboControlDrawParams, TdxBarItemControl>))
END_CLASS
BEGIN_CLASS(TdxBarSpinEditDrawParams, TdxBarEditLikeControlDrawParams, (ConstructWith<TdxBarSpinEditDrawParams, TdxBarItemControl>))
END_CLASS
BEGIN_CLASS(TdxBarStaticLikeControlDrawParams, TdxBarItemControlDrawParams, (ConstructWith<TdxBarStaticLikeControlDrawParams, TdxBarItemControl>))
END_CLASS
BEGIN_CLASS(TdxBarSeparatorControlDrawParams, TdxBarStaticLikeControlDrawParams, (ConstructWith<TdxBarSeparatorControlDrawParams, TdxBarItemControl>))
END_CLASS
BEGIN_CLASS(TdxBarProgressControlDrawParams, TdxBarStaticLikeControlDrawParams, (ConstructWith<TdxBarProgressControlDrawParams, TdxBarItemControl>))
END_CLASS
BEGIN_CLASS(TdxBarInPlaceSubItemControlDrawParams, TdxBarButtonLikeControlDrawParams,
            (ConstructWith<TdxBarInPlaceSubItemControlDrawParams, TdxBarItemControl>))
END_CLASS

void TdxBarItemControlDrawParams::SetViewSize(TdxBarItemControlViewSize AValue) {
  // An unchanged size returns early, because the clearing below also invalidates the bar's layout
  // and this setter runs on every FillDrawParams.
  if (FViewSize == AValue) return;
  FViewSize = AValue;
  // False leaves the widths kept per view level alone. WidthAtViewLevel itself changes the view
  // size through here while it measures, and a full reset would wipe the widths already found for
  // other levels.
  if (FBarItemControl) FBarItemControl->ClearDrawingCache(false);
}

// ---------------------------------------------------------------------------
// TdxBarItemControlViewInfo
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TdxBarItemControlViewInfo, TcxInterfacedPersistent,
                (ConstructWith<TdxBarItemControlViewInfo, TdxBarItemControl>))

TdxBarItemControlViewInfo::TdxBarItemControlViewInfo(TdxBarItemControl* AControl)
    : TcxInterfacedPersistent(nullptr), FControl(AControl) {
  // These calls are virtual on the control. They reach a subclass's answers because the view info
  // is built in the control's AfterConstruction and not in its constructor. An empty set of
  // possible levels throws here.
  const TdxBarItemViewLevels possible = AControl->CheckedPossibleViewLevels();
  FAllowedViewLevels = AControl->AllowedViewLevels();
  FMinPossibleViewLevel = static_cast<TdxBarItemViewLevel>(dxBarMostCompactViewLevel(possible));
  // In a button group the item shrinks to the most compact level its link allows. An item whose
  // most compact possible level is already the large icon with text keeps that level, whatever the
  // link allows.
  FViewLevelForButtonGroup = FMinPossibleViewLevel == ivlLargeIconWithText
                                 ? FMinPossibleViewLevel
                                 : static_cast<TdxBarItemViewLevel>(dxBarMostCompactViewLevel(FAllowedViewLevels));
}

bool TdxBarItemControlViewInfo::SupportsMultiColumnLayout() {
  return dynamic_cast<IdxBarMultiColumnItemControlViewInfo*>(this) != nullptr;
}

// The width the control would have at ALevel, measured once and then kept until ResetCachedValues.
// An expanded multi-column control is answered first, from its column count, and neither the level
// check nor the cache applies to it.
int TdxBarItemControlViewInfo::WidthAtViewLevel(TdxBarItemViewLevel ALevel) {
  if (auto* multi = dynamic_cast<IdxBarMultiColumnItemControlViewInfo*>(this); multi && !multi->IsCollapsed())
    return multi->GetWidthForColumnCount(multi->GetColumnCount());
  // The layout asks only for the levels it was given: any other is its fault.
  if (ALevel > ivlControlOnly || !FAllowedViewLevels.Contains(ALevel))
    throw EdxException(L"Testing! The level is not allowed");
  TLevelInfo& info = FViewLevelInfos[ALevel];
  if (!info.Cached) {
    // Width() measures at the control's current level, so the asked level is put in place for the
    // call and taken back afterwards. If measuring throws, the level is restored and Cached stays
    // false, so the next request measures again.
    const TdxBarItemViewLevel previous = FViewLevel;
    FViewLevel = ALevel;
    try {
      info.Width = FControl->Width();
    } catch (...) {
      FViewLevel = previous;
      throw;
    }
    FViewLevel = previous;
    info.Cached = true;
  }
  return info.Width;
}

void TdxBarItemControlViewInfo::ResetCachedValues() {
  for (TLevelInfo& info : FViewLevelInfos) info = TLevelInfo();
}

TdxBarItemAlign TdxBarItemControlViewInfo::GetAlign() {
  TdxBarItem* item = FControl->Item();
  return item ? item->Align() : iaLeft;
}

bool TdxBarItemControlViewInfo::GetBeginGroup() {
  TdxBarItemLink* link = FControl->ItemLink();
  return link && link->BeginGroup();
}

TdxBarButtonGroupPosition TdxBarItemControlViewInfo::GetButtonGroupPosition() {
  TdxBarItemLink* link = FControl->ItemLink();
  // A link's group position counts only when the control supports button groups; otherwise the
  // item stands alone.
  return link && FControl->SupportsButtonGroup() ? link->ButtonGroup() : bgpNone;
}

// ---------------------------------------------------------------------------
// TdxCachedImageOptions
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TdxCachedImageOptions, TObject, nullptr)

namespace {
// One bitmap serves the glyph caches of all controls. Its pixels hold only until the next Cache or
// CachedGlyph call from any of them, which is why each cache keeps its own copy in FPixels.
TcxAlphaBitmap* g_glyphCacheBitmap = nullptr;

// The bitmap every glyph cache renders into and lends its pixels through.
TcxAlphaBitmap* GlyphCacheBitmap(int AWidth, int AHeight) {
  if (!g_glyphCacheBitmap) g_glyphCacheBitmap = Make<TcxAlphaBitmap>();
  g_glyphCacheBitmap->RefreshImage(AWidth, AHeight);
  return g_glyphCacheBitmap;
}
}  // namespace

// Sets the pointer to null as well, so a later cache use simply makes a new bitmap.
void dxBarFreeGlyphCacheBitmap() { FreeAndNil(g_glyphCacheBitmap); }

// Renders the image into the shared bitmap and copies the pixels out. FCached is cleared first and
// set last, so a failure on the way leaves a cache that reads as empty. A negative or empty
// rectangle is taken as size 0 and keeps no pixels, which IsCached then reports as not cached.
void TdxCachedImageOptions::Cache(const TRect& ARect, TBitmap* AGlyph, TCustomImageList* AImages, int AImageIndex,
                                  TcxImageDrawMode ADrawMode, bool ASmoothImage, TColor ATransparentColor,
                                  bool AUseLeftBottomPixelAsTransparent) {
  FCached = false;
  TcxAlphaBitmap* bitmap = GlyphCacheBitmap(std::max(ARect.Width(), 0), std::max(ARect.Height(), 0));
  const TRect r = bitmap->ClientRect();
  FSize = TSize(r.Width(), r.Height());
  FPixels.clear();
  if (!r.IsEmpty()) {
    cxDrawImageOnBackground(bitmap->cxCanvas()->Handle(), r, r, AGlyph, AImages, AImageIndex, ADrawMode, ASmoothImage,
                            nullptr, ATransparentColor, AUseLeftBottomPixelAsTransparent);
    bitmap->GetBitmapColors(FPixels);
  }
  FCachedDrawMode = ADrawMode;
  FCachedImages = AImages;
  FCachedGlyph = AGlyph;
  FCached = true;
}

// The key is the draw mode plus the glyph pointer, or the image list when there is no glyph. The
// image index and the size are not compared, so a change of either has to go through
// ClearDrawingCache, which resets this cache.
bool TdxCachedImageOptions::IsCached(TcxImageDrawMode ADrawMode, TBitmap* AGlyph, TCustomImageList* AImages) const {
  if (!FCached || ADrawMode != FCachedDrawMode || FPixels.empty()) return false;
  return AGlyph ? AGlyph == FCachedGlyph : AImages == FCachedImages;
}

// Puts the kept pixels back into the shared bitmap and lends it. The caller must draw from it at
// once and must not free it: the next control to use its cache overwrites the contents.
TBitmap* TdxCachedImageOptions::CachedGlyph() {
  TcxAlphaBitmap* bitmap = GlyphCacheBitmap(FPixels.empty() ? 0 : FSize.cx, FPixels.empty() ? 0 : FSize.cy);
  if (!FPixels.empty()) bitmap->SetBitmapColors(FPixels);
  return bitmap;
}

// ---------------------------------------------------------------------------
// TdxBarItemControl: creation and destruction
// ---------------------------------------------------------------------------

BEGIN_CLASS(TdxBarItemControl, TdxBarItemControlBase, (ConstructWith<TdxBarItemControl, TdxBarItemLink>))
END_CLASS

TdxBarItemControl::TdxBarItemControl(TdxBarItemLink* ALink) : TdxBarItemControlBase(ALink) {
  // Without a link, or when the link's bar is not a TCustomdxBarControl, FParent is null. The
  // methods below therefore test it and fall back to defaults.
  IdxBarControl* bar = ALink ? ALink->BarControl() : nullptr;
  FParent = bar ? dynamic_cast<TCustomdxBarControl*>(bar->BarControlObject()) : nullptr;
}

namespace {

// Builds a record of class T in the room when AClass is T and T fits it, completed as Make<T>
// completes one; answers null otherwise.
template <class T, std::size_t Room, std::size_t Align>
T* ItemControlBuildInRoom(TClass AClass, std::byte* ARoom, TdxBarItemControl* AControl) {
  // The size test is made at compile time, so for a type too large for the room the placement code
  // is not even compiled and the caller gets null.
  if constexpr (sizeof(T) <= Room && alignof(T) <= Align) {
    // The class must match exactly. A subclass answers null here, since building it as T would
    // lose its overrides and fields.
    if (AClass != T::StaticClass()) return nullptr;
    T* record = ::new (static_cast<void*>(ARoom)) T(AControl);
    try {
      record->AfterConstruction();
    } catch (...) {
      // A record that fails its completion step is destroyed in place before the exception goes
      // on; the room itself belongs to the control and is not freed.
      record->~T();
      throw;
    }
    return record;
  } else {
    return nullptr;
  }
}

// The kinds of draw parameters this module declares; one of them that fits the room is built
// there, any other kind (a subclass's own, or one too large) on its own.
template <std::size_t Room, std::size_t Align, class... T>
TdxBarItemControlDrawParams* ItemControlBuildDrawParamsInRoom(TClass AClass, std::byte* ARoom,
                                                              TdxBarItemControl* AControl) {
  // The fold tries the kinds in turn. Once one has been built, record is no longer null and the
  // remaining kinds are skipped, so the room is filled at most once.
  TdxBarItemControlDrawParams* record = nullptr;
  ((record = record ? record : ItemControlBuildInRoom<T, Room, Align>(AClass, ARoom, AControl)), ...);
  return record;
}

// Ends a record built in a control's room as TObject::Free ends one on the heap: the watches
// on it learn of its end first, then its destruction step and its destructor run. A record
// made on its own is freed.
void ItemControlEndRecord(TObject* ARecord, const std::byte* ARoom) {
  if (static_cast<const void*>(ARecord) != static_cast<const void*>(ARoom)) {
    TObject::Free(ARecord);
    return;
  }
  TObjectWatch::ObjectFreeing(ARecord);
  ARecord->BeforeDestruction();
  // The destructor is virtual, so this runs that of the record's real class. No memory is
  // released, as the room is part of the control.
  ARecord->~TObject();
}

}  // namespace

// Builds the records here because DrawParamsClass and ControlViewInfoClass are virtual and a
// constructor would not reach a subclass's versions. The order matters: RecalcDrawingConsts finds
// the text size that FillDrawParams passes to the painter, and FHotPartIndex has to be -1 before
// the full fill copies it.
void TdxBarItemControl::AfterConstruction() {
  TdxBarItemControlBase::AfterConstruction();
  const TClass paramsClass = DrawParamsClass();
  FDrawParams = ItemControlBuildDrawParamsInRoom<
      sizeof(FDrawParamsRoom), alignof(TdxBarButtonLikeControlDrawParams), TdxBarItemControlDrawParams,
      TdxBarButtonLikeControlDrawParams, TdxBarApplicationMenuButtonControlDrawParams, TdxBarEditLikeControlDrawParams,
      TdxBarColorComboControlDrawParams, TdxBarSpinEditDrawParams, TdxBarStaticLikeControlDrawParams,
      TdxBarSeparatorControlDrawParams, TdxBarProgressControlDrawParams, TdxBarInPlaceSubItemControlDrawParams>(
      paramsClass, FDrawParamsRoom, this);
  // A null answer means a subclass's own kind or one too large for the room. It is made on the
  // heap through its class reference, and ItemControlEndRecord later tells the two cases apart by
  // address.
  if (!FDrawParams)
    FDrawParams = static_cast<TdxBarItemControlDrawParams*>(
        TClassOf<TdxBarItemControlDrawParams, TdxBarItemControl*>(paramsClass).Create(this));
  const TClass viewInfoClass = ControlViewInfoClass();
  FViewInfo = ItemControlBuildInRoom<TdxBarItemControlViewInfo, sizeof(FViewInfoRoom), alignof(TdxBarItemControlViewInfo)>(
      viewInfoClass, FViewInfoRoom, this);
  if (!FViewInfo)
    FViewInfo = static_cast<TdxBarItemControlViewInfo*>(
        TClassOf<TdxBarItemControlViewInfo, TdxBarItemControl*>(viewInfoClass).Create(this));
  RecalcDrawingConsts();
  FHotPartIndex = -1;
  FillDrawParams(true);
  if (FParent) FViewInfo->SetViewLevel(FParent->DefaultItemViewLevel(this));
}

// Detaches the control from everything that may still point to it while its virtual methods and
// records still work. The flag is set first, so that a request arriving during the teardown cannot
// make a new accessibility helper.
void TdxBarItemControl::BeforeDestruction() {
  FAccessibilityReleased = true;
  dxBarReleaseAccessibilityHelper(FIAccessibilityHelper);
  if (FFadingObject) {
    if (TdxFader* fader = dxGetFaderInstance()) fader->Remove(FFadingObject, true);
    TObject::Free(FFadingObject);
    FFadingObject = nullptr;
    FFadingElementData = nullptr;
  }
  TdxBarManager* manager = BarManager();
  if (manager && manager->SelectedItem() == this) manager->StoreSelectedItem(nullptr);
  // The bar's selection moves on only while bar and manager both live on and nobody is
  // customizing. A control whose link is gone or no longer visible just clears the selection;
  // otherwise the bar's navigated selection is given null.
  if (FParent && !FParent->IsDestroying() && manager && !manager->IsDestroying() &&
      FParent->SelectedControl() == this && !manager->IsCustomizing()) {
    TdxBarItemLink* link = ItemLink();
    if (!link || link->VisibleIndex() == -1)
      FParent->ChangeSelectedItemControl(nullptr);
    else
      FParent->SelectItemControlNavigated(nullptr);
  }
  // After the selection: the bar finds its selected control through the link.
  if (TdxBarItemLink* link = ItemLink()) link->ControlDestroying(this);
  dxBarHintObjectDestroying(this);
  if (FBkBrush) {
    GdiDeleteObject(FBkBrush);
    FBkBrush = nullptr;
  }
  // From here on object links to this control read null in Ref, which is how an ExecuteClick still
  // on the stack learns that the control went.
  cxClearObjectLinks(this);
  TdxBarItemControlBase::BeforeDestruction();
}

TdxBarItemControl::~TdxBarItemControl() {
  // The bar's view info must forget the record before the record ends, or it would keep a pointer
  // into the control's own storage.
  if (FParent && FParent->ViewInfo() && !FParent->IsDestroying()) FParent->ViewInfo()->RemoveItemControlViewInfo(FViewInfo);
  ItemControlEndRecord(FViewInfo, FViewInfoRoom);
  FViewInfo = nullptr;
  TObject::Free(FCachedImageOptions);
  ItemControlEndRecord(FDrawParams, FDrawParamsRoom);
  FDrawParams = nullptr;
  FParent = nullptr;
}

// Made on first request and then kept. Once BeforeDestruction has set FAccessibilityReleased, none
// is made any more.
TObject* TdxBarItemControl::IAccessibilityHelper() {
  if (!FIAccessibilityHelper && !FAccessibilityReleased && dxBarItemControlAccessibilityHelperFactory()) {
    FIAccessibilityHelper =
        dxBarKeepAccessibilityHelper(dxBarItemControlAccessibilityHelperFactory()(this, AccessibilityHelperClass()));
  }
  return FIAccessibilityHelper;
}

// Created on first use, also from const callers, so controls that cache no picture carry only a
// null pointer.
TdxCachedImageOptions* TdxBarItemControl::CachedImageOptions() const {
  if (!FCachedImageOptions) FCachedImageOptions = Make<TdxCachedImageOptions>();
  return FCachedImageOptions;
}

IdxBarGlyphCache* TdxBarItemControl::GlyphCache() { return CachedImageOptions(); }

TdxBarManager* TdxBarItemControl::BarManager() const { return ItemLink() ? ItemLink()->BarManager() : nullptr; }

const TdxBarPainter* TdxBarItemControl::Painter() const {
  return FParent ? FParent->Painter() : TdxBarPainter::Instance();
}

TClass TdxBarItemControl::PainterClass() const { return Painter()->ClassType(); }

TRect TdxBarItemControl::ItemBounds() const { return ItemLink() ? ItemLink()->ItemRect() : TRect(); }

bool TdxBarItemControl::Enabled() { return Item() && Item()->Enabled(); }

// A disabled control that the mouse selected does not count as selected, though the bar still
// names it. One reached by the keyboard does count, so key navigation can stop on disabled items.
bool TdxBarItemControl::IsSelected() {
  return FParent && FParent->SelectedControl() == this && !(!Enabled() && FSelectedByMouse);
}

bool TdxBarItemControl::IsSelectable() {
  // While customizing, the items of another manager are out of reach.
  return !(FParent && FParent->IsCustomizing() && Item() && !AllowsCustomizing());
}

// The item belongs to the bar's own manager, or the bar's manager is in the csAncestor state of an
// inherited form. Without an item the answer is no.
bool TdxBarItemControl::AllowsCustomizing() {
  TdxBarManager* manager = BarManager();
  return Item() && (manager == Item()->BarManager() || (manager && manager->ComponentState().Contains(csAncestor)));
}

bool TdxBarItemControl::AcceptsDoubleClick() {
  TdxBarManager* manager = BarManager();
  return (manager && manager->Designing()) || OpensSubItems();
}

bool TdxBarItemControl::HasToolbarHint() { return !FetchHint().empty() && dynamic_cast<TdxBarControl*>(FParent); }

bool TdxBarItemControl::DrawsShadow() { return FParent && FParent->ChildrenHaveShadows(); }

// Counts the bar's window and any window inside it, at any depth, so focus in a child window of
// the bar still belongs to the control.
bool TdxBarItemControl::OwnsWindow(HWND AWnd) {
  if (!AWnd || !FParent || !FParent->HandleAllocated()) return false;
  const HWND own = FParent->WindowHandle();
  return AWnd == own || IsChild(own, AWnd);
}

TdxFader* TdxBarItemControl::QueryFader() { return FParent ? FParent->GetFader() : nullptr; }

TObject* TdxBarItemControl::FadingObject() {
  if (!FFadingObject) FFadingObject = Make<TdxBarItemControlFadingObject>(this);
  return FFadingObject;
}

// ---------------------------------------------------------------------------
// Hints
// ---------------------------------------------------------------------------

String TdxBarItemControl::FetchHint() { return Item() ? Item()->Hint() : String(); }

TShortCut TdxBarItemControl::FetchShortCut() { return Item() ? Item()->ShortCut() : TShortCut(0); }

// Cuts the hint at the first bar character: "Open|Opens a file" gives "Open", a text without one
// is returned whole, and "|Opens a file" gives an empty string.
String TdxBarItemControl::ShortHint() {
  const String hint = FetchHint();
  const size_t bar = hint.find(L'|');
  return bar == String::npos ? hint : hint.substr(0, bar);
}

void TdxBarItemControl::FetchHintTexts(String& AHint, String& AShortCut) {
  AHint = ShortHint();
  const TShortCut shortCut = FetchShortCut();
  AShortCut = shortCut ? ShortCutToText(shortCut) : String();
}

// False with ASuppressed false means the bar shows no hints now or the control is not the selected
// one. False with ASuppressed true means the item's action refused in DoHint. The action is asked
// after the texts are fetched, as it is handed AHint and may replace it.
bool TdxBarItemControl::QueryHint(bool& ASuppressed, String& AHint, String& AShortCut) {
  ASuppressed = false;
  if (!FParent || !FParent->CanShowItemHints() || FParent->SelectedControl() != this) return false;
  FetchHintTexts(AHint, AShortCut);
  if (auto* action = dynamic_cast<TCustomAction*>(Item() ? Item()->Action() : nullptr); action && !action->DoHint(AHint)) {
    ASuppressed = true;
    return false;
  }
  return true;
}

bool TdxBarItemControl::GetHintInfo(String& AHint, String& AShortCut) {
  bool suppressed = false;
  return QueryHint(suppressed, AHint, AShortCut);
}

TdxBarCustomHintViewInfo* TdxBarItemControl::MakeHintView(const String& AHint, const String& AShortCut) {
  TdxBarScreenTip* screenTip = Item() ? Item()->ScreenTip() : nullptr;
  if (FParent) return FParent->CreateHintViewInfo(AHint, AShortCut, screenTip);
  return dxBarCreateHintViewInfo(BarManager(), AHint, AShortCut, Painter(), screenTip);
}

TPoint TdxBarItemControl::CalcHintPlacement(const TPoint& ACursorPos, int AWindowHeight) {
  return FParent ? FParent->ShowHintWindow(FViewInfo->Bounds(), AWindowHeight, ACursorPos) : ACursorPos;
}

// ---------------------------------------------------------------------------
// View levels and sizes
// ---------------------------------------------------------------------------

TdxBarItemViewLevels TdxBarItemControl::GetPossibleViewLevels() {
  // The level without text is offered only when there is a small image; otherwise the item would
  // have nothing to show at it.
  if (HasImage(cvsSmall)) return {ivlSmallIconWithText, ivlSmallIcon};
  return {ivlSmallIconWithText};
}

// An empty set is an error of the subclass that answered it, so it is reported with the class name
// here, before any choice among the levels is made.
TdxBarItemViewLevels TdxBarItemControl::CheckedPossibleViewLevels() {
  const TdxBarItemViewLevels levels = GetPossibleViewLevels();
  if (levels.Empty()) throw EdxException(ClassName() + L".GetPossibleViewLevels = []");
  return levels;
}

// The possible levels cut down to those the link permits. If nothing is left the link is ignored:
// possible {ivlSmallIconWithText} with a link allowing only {ivlSmallIcon} gives an empty
// intersection, so the answer is {ivlSmallIconWithText}. The result is therefore never empty.
TdxBarItemViewLevels TdxBarItemControl::AllowedViewLevels() {
  const TdxBarItemViewLevels possible = CheckedPossibleViewLevels();
  const TdxBarItemViewLevels allowed = ItemLink() ? possible * ItemLink()->ViewLevels() : possible;
  return allowed.Empty() ? possible : allowed;
}

TdxBarItemControlViewSize TdxBarItemControl::ViewSizeForLevel(TdxBarItemViewLevel ALevel) {
  switch (ALevel) {
    case ivlLargeIconWithText: return cvsLarge;
    case ivlSmallIconWithText:
    case ivlSmallIcon: return cvsSmall;
    default: return CalcViewSize();
  }
}

TdxBarMenuItemSize TdxBarItemControl::OwnerItemSizeMode() {
  TdxBarItemLinks* owner = ItemLink() ? ItemLink()->Owner() : nullptr;
  return owner ? owner->EffectiveMenuItemSize() : misNormal;
}

// A menu with large items wins over the large icon setting, which by itself leads only to the
// medium size.
TdxBarItemControlViewSize TdxBarItemControl::CalcViewSize() {
  if (OwnerItemSizeMode() == misLarge) return cvsLarge;
  return LargeIconsActive() ? cvsMedium : cvsSmall;
}

int TdxBarItemControl::CurrentGlyphSize() {
  TdxBarManager* manager = BarManager();
  return manager && manager->ImageOptions() ? manager->ImageOptions()->GlyphSize() : 16;
}

int TdxBarItemControl::EffectiveTextSize() {
  // The style's font has its own size; otherwise the bar's text size holds.
  return StyleAssignsFont() || !FParent ? FTextSize : FParent->TextSize();
}

bool TdxBarItemControl::LargeIconsActive() {
  TdxBarManager* manager = BarManager();
  return manager && manager->LargeIcons() && Painter()->AllowsLargeIcons();
}

// The levels with text always include the text and add the icon only if there is an image for that
// size. At ivlSmallIcon an item without an image gets an empty structure, so neither area takes up
// width.
TdxBarItemControlViewStructure TdxBarItemControl::CalcViewStructure() {
  const TdxBarItemViewLevel level = CurrentViewLevel();
  switch (level) {
    case ivlLargeIconWithText:
    case ivlSmallIconWithText: {
      TdxBarItemControlViewStructure s{cpText};
      if (HasImage(ViewSizeForLevel(level))) s.Include(cpIcon);
      return s;
    }
    case ivlSmallIcon:
      return HasImage(cvsSmall) ? TdxBarItemControlViewStructure{cpIcon} : TdxBarItemControlViewStructure{};
    case ivlControlOnly: return {};
    default: return DefaultViewStructure();
  }
}

TdxBarPaintType TdxBarItemControl::QueryPaintType() { return FParent ? FParent->GetPaintType() : ptHorz; }

bool TdxBarItemControl::OnVerticalBar() { return FParent && FParent->IsVertical(); }

// Client, right and similar alignments hold only while the bar treats this control as one that
// takes the rest of its space. In other cases the item is laid out as left aligned.
TdxBarItemAlign TdxBarItemControl::EffectiveAlign() {
  const TdxBarItemAlign align = Item() ? Item()->Align() : iaLeft;
  if (align != iaLeft && !(FParent && FParent->IsRestSpaceItem(this))) return iaLeft;
  return align;
}

// Measures under the item's style font. That font is set on the bar's canvas, which the other
// controls share, so it is put back on success and on failure alike. A client-aligned item that
// the bar stretches reports only its minimum, and other results are never below that minimum.
int TdxBarItemControl::Width() {
  FillDrawParams(false);
  const bool extends = EffectiveAlign() == iaClient && FParent &&
                       FParent->BehaviorOptions().Contains(bboExtendItemWhenAlignedToClient) &&
                       !FParent->IsRealVertical();
  if (extends) return MinimalWidth();
  TdxBarSavedFont saved;
  ApplyStyleFont(nullptr, ItemStyle(), saved);
  int width;
  try {
    width = CalcWidth();
  } catch (...) {
    RestoreStyleFont(saved);
    throw;
  }
  RestoreStyleFont(saved);
  return std::max(width, MinimalWidth());
}

int TdxBarItemControl::Height() {
  FillDrawParams(false);
  // Along a truly vertical bar a client-aligned item is stretched in height, so only its minimum
  // is reported. When the bar also lays out vertically, the minimal width is the extent that runs
  // along it.
  if (EffectiveAlign() == iaClient && FParent && FParent->IsRealVertical())
    return FParent->IsVertical() ? MinimalWidth() : MinimalHeight();
  TdxBarSavedFont saved;
  ApplyStyleFont(nullptr, ItemStyle(), saved);
  int height;
  try {
    height = CalcHeight();
  } catch (...) {
    RestoreStyleFont(saved);
    throw;
  }
  RestoreStyleFont(saved);
  return std::max(height, MinimalHeight());
}

// A kept size is good only for the layout generation and the item it was stored with. Generation 0
// means nothing is kept, so KeepSize must be given a nonzero one for the size to be found again.
bool TdxBarItemControl::KeptSize(unsigned AGeneration, TSize& ASize) const {
  if (FKeptSizeGeneration == 0 || FKeptSizeGeneration != AGeneration || FKeptSizeItem != Item()) return false;
  ASize = FKeptSize;
  return true;
}

// Forgetting the size also invalidates the bar's layout, since the positions of the neighbours
// were worked out from it.
void TdxBarItemControl::DropKeptSize() {
  FKeptSizeGeneration = 0;
  if (FParent) FParent->InvalidateLayout();
}

void TdxBarItemControl::KeepSize(unsigned AGeneration, const TSize& ASize) {
  FKeptSize = ASize;
  FKeptSizeGeneration = AGeneration;
  FKeptSizeItem = Item();
}

// Outside submenus a vertical bar turns the item by a quarter: its height is what would be the
// width on a horizontal bar, and CalcWidth swaps the other way.
int TdxBarItemControl::CalcHeight() {
  if (FParent && FParent->Kind() == bkSubMenu) return MenuItemHeight();
  return OnVerticalBar() ? WidthForViewSize() : HeightForViewSize();
}

int TdxBarItemControl::CalcWidth() {
  if (FDrawParams->PaintType == ptMenu) return MenuItemWidth();
  return OnVerticalBar() ? HeightForViewSize() : WidthForViewSize();
}

int TdxBarItemControl::HeightForViewSize() {
  return FDrawParams->ViewSize() == cvsLarge ? LargeViewHeight() : NormalViewHeight();
}

int TdxBarItemControl::WidthForViewSize() {
  return FDrawParams->ViewSize() == cvsLarge ? LargeViewWidth() : SumAreaWidths();
}

// Starts from the bar's text size for this item and lets the painter correct the number in place,
// so the look decides the final row height.
int TdxBarItemControl::MenuItemHeight() {
  int height = FParent ? FParent->ItemTextSize(this) : FTextSize;
  Painter()->CorrectButtonControlDefaultHeight(height);
  return height;
}

int TdxBarItemControl::MenuItemWidth() {
  int width = SumAreaWidths();
  Painter()->CorrectButtonControlDefaultWidth(width);
  return width;
}

// The larger of text and button. With a text size of 21 and a button of 23 by 22, a horizontal bar
// gets max(21, 22) = 22. On a vertical bar the button's width counts instead, giving 23, which
// CalcWidth uses as the item's width.
int TdxBarItemControl::NormalViewHeight() {
  int height = 0;
  if (FDrawParams->ViewStructure.Contains(cpText))
    height = std::max(0, EffectiveTextSize());
  if (FDrawParams->ViewStructure.Contains(cpIcon)) {
    const TSize button = FDrawParams->DefaultButtonSize;
    height = std::max(height, OnVerticalBar() ? button.cx : button.cy);
  }
  return height;
}

TdxBarGlyphLayout TdxBarItemControl::GlyphLayout() { return Item() ? Item()->GlyphLayout() : glLeft; }

// With a glyph 32 wide and a caption 60 wide, b is 66. Glyph left or right of the text gives 32 +
// 66 + 10 = 108, glyph above or below gives max(32, 66) + 10 = 76, and an icon alone gives 42.
int TdxBarItemControl::LargeViewWidth() {
  const TSize image = GetImageSize(cvsLarge);
  const int a = OnVerticalBar() ? image.cy : image.cx;
  if (!FDrawParams->ViewStructure.Contains(cpText)) return a + 10;
  const int b = MeasureCaption() + 6;
  const TdxBarGlyphLayout layout = GlyphLayout();
  return (layout == glLeft || layout == glRight ? a + b : std::max(a, b)) + 10;
}

// Here the stacked layouts add up. A glyph 32 high and a text line of 16 give 32 + 16 + 7 + 6 = 61
// with the glyph above or below, and max(32, 16) + 6 = 38 beside it. Without a canvas the text
// counts as 0.
int TdxBarItemControl::LargeViewHeight() {
  const TSize image = GetImageSize(cvsLarge);
  const int a = OnVerticalBar() ? image.cx : image.cy;
  if (!FDrawParams->ViewStructure.Contains(cpText)) return a + 6;
  TcxCanvas* canvas = GetPaintCanvas();
  const int t = canvas ? canvas->TextHeight(L"Qq") : 0;
  const TdxBarGlyphLayout layout = GlyphLayout();
  return (layout == glTop || layout == glBottom ? a + t + 7 : std::max(a, t)) + 6;
}

int TdxBarItemControl::IconAreaWidth() {
  // In a menu the icon column belongs to the bar, so an item without an icon takes the same width
  // and the captions line up.
  if (FDrawParams->PaintType == ptMenu) return FParent ? FParent->IconAreaSize() : 0;
  if (!FDrawParams->ViewStructure.Contains(cpIcon)) return 0;
  const TSize button = FDrawParams->DefaultButtonSize;
  return OnVerticalBar() ? button.cy : button.cx;
}

int TdxBarItemControl::CaptionAreaWidth() {
  if (!FDrawParams->ViewStructure.Contains(cpText)) return 0;
  if (FDrawParams->PaintType != ptMenu) {
    if (!FDrawParams->ViewStructure.Contains(cpIcon)) return MeasureCaption() + 2 * GetCaptionOffset();
    return MeasureCaption() + Painter()->EditBaseIndents().Left;
  }
  int width = MeasureCaption();
  TdxBarItemLinks* owner = ItemLink() ? ItemLink()->Owner() : nullptr;
  TcxCanvas* canvas = GetPaintCanvas();
  // The shortcut goes beside the caption: caption 80, shortcut 40 and text size 20 give 80 + 40 +
  // 20 - 6 = 134. The description of a large item has its own lines, so it only raises the width
  // when it is wider than that sum.
  if (owner && canvas) {
    if (owner->ItemOptionValue(ioShowShortCuts).AsBoolean() && FetchShortCut() != 0)
      width += canvas->TextWidth(FDrawParams->ShortCut()) + (FParent ? FParent->TextSize() : FTextSize) - 6;
    if (owner->EffectiveMenuItemSize() == misLarge && owner->ItemOptionValue(ioShowDescriptions).AsBoolean() &&
        !FDrawParams->Description().empty())
      width = std::max(width, cxFitTextRect(canvas->Handle(), FDrawParams->Description(), 2, false).Width());
  }
  const TRect indents = QueryIndents(1);
  return width + indents.Left + indents.Right + Painter()->GetTailAreaSize(this);
}

int TdxBarItemControl::MeasureCaption() {
  const TRect r = Painter()->MeasureCaptionRect(FDrawParams);
  return r.Right - r.Left;
}

// A font given by its cell height has a negative point size: the offset is half of its size all the same.
int TdxBarItemControl::GetCaptionOffset() { return FParent ? std::abs(FParent->Font()->Size()) / 2 : 0; }

TRect TdxBarItemControl::QueryIndents(int APart) { return Painter()->ItemControlGetIndents(FDrawParams, APart); }

int TdxBarItemControl::CalcTextAreaOffset() { return Painter()->TextAreaOffset(this); }

// ---------------------------------------------------------------------------
// Images
// ---------------------------------------------------------------------------

String TdxBarItemControl::FetchCaption() { return ItemLink() ? ItemLink()->Caption() : String(); }
TBitmap* TdxBarItemControl::FetchGlyph() { return ItemLink() ? ItemLink()->GlyphIfAny() : nullptr; }
int TdxBarItemControl::FetchImageIndex() { return Item() ? Item()->ImageIndex() : -1; }
int TdxBarItemControl::FetchLargeImageIndex() { return Item() ? Item()->LargeImageIndex() : -1; }
TBitmap* TdxBarItemControl::FetchLargeGlyph() { return Item() ? Item()->LargeGlyphIfAny() : nullptr; }

TCustomImageList* TdxBarItemControl::FetchHotImages() {
  TdxBarManager* manager = BarManager();
  return manager && manager->ImageOptions() ? manager->ImageOptions()->HotImages() : nullptr;
}

// A disabled item uses the list for disabled images when one is set and the normal list otherwise.
// DrawsImageAsIs makes the same distinction, so the painter knows whether it still has to grey the
// picture.
TCustomImageList* TdxBarItemControl::SmallImageList() {
  TdxBarManager* manager = BarManager();
  TdxBarImageOptions* options = manager ? manager->ImageOptions() : nullptr;
  if (!options) return nullptr;
  if (!Enabled() && options->DisabledImages()) return options->DisabledImages();
  return options->Images();
}

TCustomImageList* TdxBarItemControl::LargeImageList() {
  TdxBarManager* manager = BarManager();
  TdxBarImageOptions* options = manager ? manager->ImageOptions() : nullptr;
  if (!options) return nullptr;
  if (!Enabled() && options->DisabledLargeImages()) return options->DisabledLargeImages();
  return options->LargeImages();
}

// The large view always asks for large images. Other sizes do so only outside menus, with large
// icons active and the option for it switched on.
bool TdxBarItemControl::UsesLargeImages(TdxBarItemControlViewSize ASize) {
  if (ASize == cvsLarge) return true;
  TdxBarManager* manager = BarManager();
  return QueryPaintType() != ptMenu && LargeIconsActive() && manager &&
         manager->ImageOptions()->UseLargeImagesForLargeIcons();
}

// An item without a large index uses its ordinary index in the large list too: ImageIndex 3 with
// LargeImageIndex -1 shows image 3 of the large list, provided that list is long enough for
// HasLargeImage to accept it.
int TdxBarItemControl::ImageIndexForSize(TdxBarItemControlViewSize ASize) {
  if (UsesLargeImages(ASize) && LargeImageList() && FetchLargeImageIndex() != -1) return FetchLargeImageIndex();
  return FetchImageIndex();
}

bool TdxBarItemControl::HasLargeImage(TdxBarItemControlViewSize ASize) {
  return UsesLargeImages(ASize) && ItemControlListHasImage(LargeImageList(), ImageIndexForSize(ASize));
}

bool TdxBarItemControl::HasLargeGlyph(TdxBarItemControlViewSize ASize) {
  return ItemControlGlyphHasContent(FetchLargeGlyph()) && UsesLargeImages(ASize);
}

TCustomImageList* TdxBarItemControl::ImageListForSize(TdxBarItemControlViewSize ASize) {
  return HasLargeImage(ASize) ? LargeImageList() : SmallImageList();
}

// Decides which picture an item shows, in this order: large glyph, large list image, small glyph,
// small list image. A non-null AGlyph goes before the list. An empty bitmap is turned into null so
// that the list gets its chance. The out parameters are set even when the answer is false.
bool TdxBarItemControl::ResolveImage(TdxBarItemControlViewSize ASize, bool, int& AIndex, TCustomImageList*& AList,
                                     TBitmap*& AGlyph) {
  AList = ImageListForSize(ASize);
  AIndex = ImageIndexForSize(ASize);
  if (HasLargeGlyph(ASize))
    AGlyph = FetchLargeGlyph();
  else if (HasLargeImage(ASize))
    AGlyph = nullptr;
  else
    AGlyph = FetchGlyph();
  if (!ItemControlGlyphHasContent(AGlyph)) AGlyph = nullptr;
  return AGlyph || ItemControlListHasImage(AList, AIndex);
}

bool TdxBarItemControl::HasImage(TdxBarItemControlViewSize ASize) {
  int index;
  TCustomImageList* list;
  TBitmap* glyph;
  return ResolveImage(ASize, false, index, list, glyph);
}

TSize TdxBarItemControl::GetImageSize(TdxBarItemControlViewSize ASize, bool AHot) {
  int index;
  TCustomImageList* list;
  TBitmap* glyph;
  if (ResolveImage(ASize, AHot, index, list, glyph))
    return glyph ? TSize(glyph->Width(), glyph->Height()) : TSize(list->Width(), list->Height());
  // An item without an image still gets a nominal size, so the measuring code can count on a
  // usable number.
  if (ASize == cvsLarge) return TSize(20, 20);
  return TSize(CurrentGlyphSize(), CurrentGlyphSize());
}

bool TdxBarItemControl::DrawsImageAsIs() {
  if (Enabled()) return true;
  // A disabled glyph is drawn disabled; a disabled image list draws as it is.
  // The image is the one the painter draws: a menu shows the small one.
  const TdxBarItemControlViewSize size = QueryPaintType() == ptMenu ? cvsSmall : FDrawParams->ViewSize();
  int index;
  TCustomImageList* list;
  TBitmap* glyph;
  // The result is not needed here, only which source was picked: a glyph has no disabled variant,
  // while a list is drawn as it is only if the disabled list of that same size is set.
  ResolveImage(size, false, index, list, glyph);
  if (glyph) return false;
  TdxBarManager* manager = BarManager();
  TdxBarImageOptions* options = manager ? manager->ImageOptions() : nullptr;
  if (!options) return false;
  return HasLargeImage(size) ? options->DisabledLargeImages() != nullptr : options->DisabledImages() != nullptr;
}

// ---------------------------------------------------------------------------
// Style, drawing constants and draw parameters
// ---------------------------------------------------------------------------

TcxStyle* TdxBarItemControl::ItemStyle() { return Item() ? Item()->Style() : nullptr; }

bool TdxBarItemControl::StyleAssignsFont() {
  TcxStyle* style = ItemStyle();
  return style && style->AssignedValues().Contains(svFont);
}

// Puts AFontHandle, or over it the style's font, on the current canvas and remembers the old font
// in ASaved. Changed turns true only once the old font has been read, so after an early return
// RestoreStyleFont does nothing. Each call needs its matching restore on the same canvas.
void TdxBarItemControl::ApplyStyleFont(HFONT AFontHandle, TcxStyle* AStyle, TdxBarSavedFont& ASaved) {
  ASaved.Changed = false;
  const bool styleFont = AStyle && AStyle->AssignedValues().Contains(svFont);
  if (!AFontHandle && !styleFont) return;
  TcxCanvas* canvas = GetPaintCanvas();
  if (!canvas) return;
  if (GetObjectW(canvas->Font()->Handle(), sizeof(LOGFONTW), &ASaved.Font) == 0) return;
  ASaved.Changed = true;
  LOGFONTW font = ASaved.Font;
  if (AFontHandle) GetObjectW(AFontHandle, sizeof(LOGFONTW), &font);
  if (styleFont) {
    // The style gives the face and size; the bar keeps its direction, so
    // rotated text on a vertical bar stays rotated.
    GetObjectW(AStyle->Font()->Handle(), sizeof(LOGFONTW), &font);
    font.lfEscapement = ASaved.Font.lfEscapement;
    font.lfOrientation = ASaved.Font.lfEscapement;
    font.lfOutPrecision = ASaved.Font.lfOutPrecision;
  }
  AssignLogFont(canvas->Font(), font);
}

// Clears Changed first, so a second call is harmless. It asks GetPaintCanvas again, which must
// still answer the canvas used by ApplyStyleFont; Paint therefore restores before it clears
// FActiveCanvas.
void TdxBarItemControl::RestoreStyleFont(TdxBarSavedFont& ASaved) {
  if (!ASaved.Changed) return;
  ASaved.Changed = false;
  if (TcxCanvas* canvas = GetPaintCanvas()) AssignLogFont(canvas->Font(), ASaved.Font);
}

// Call this through RecalcDrawingConsts, which has the style font on the canvas while the text
// size is taken. The old brush is deleted before a new one is made. Without a style colour, or
// with clDefault, FBkBrush stays null and BackgroundBrush falls back to the bar's.
void TdxBarItemControl::CalcDrawingConsts() {
  if (FBkBrush) {
    GdiDeleteObject(FBkBrush);
    FBkBrush = nullptr;
  }
  if (TcxStyle* style = ItemStyle(); style && style->AssignedValues().Contains(svColor) && style->Color() != clDefault) {
    LOGBRUSH brush{BS_SOLID, static_cast<COLORREF>(ColorToRGB(style->Color())), 0};
    FBkBrush = GdiCreateBrush(brush);
  }
  FTextSize = FParent ? FParent->CalcTextSize() : 0;
}

void TdxBarItemControl::RecalcDrawingConsts() {
  // The style's font or the bar's text size may have changed.
  DropKeptSize();
  TdxBarSavedFont saved;
  ApplyStyleFont(nullptr, ItemStyle(), saved);
  try {
    CalcDrawingConsts();
  } catch (...) {
    RestoreStyleFont(saved);
    throw;
  }
  RestoreStyleFont(saved);
}

// A partial fill refreshes what measuring needs: canvas, view size, structure, button size and
// paint values. Texts, paint type and state flags are read only on a full fill, so CalcWidth,
// which tests PaintType, goes by the value of the last full one.
void TdxBarItemControl::FillDrawParams(bool AFull) {
  TdxBarItemControlDrawParams& p = *FDrawParams;
  if (AFull) {
    p.Caption = FetchCaption();
    p.SetDescription(Item() ? Item()->Description() : String());
    p.SetShortCut(String());
    p.PaintType = QueryPaintType();
    p.Enabled = Enabled();
    p.CanSelect = IsSelectable();
    p.DrawSelected = DrawsSelected();
    p.IsDropDown = HasDropDown();
    p.HotPartIndex = FHotPartIndex;
    p.IsCustomizing = FParent && FParent->IsCustomizing();
    // Reads DrawSelected from the record, so it has to come after that field is set.
    p.SelectedByKey = p.DrawSelected && !FSelectedByMouse;
  }
  p.Canvas = GetPaintCanvas();
  // The size and the structure both follow from the current view level, and the painter's values
  // are asked for last, when the rest of the record is up to date.
  p.SetViewSize(ViewSizeForLevel(CurrentViewLevel()));
  p.ViewStructure = CalcViewStructure();
  p.DefaultButtonSize = Painter()->GetButtonSize(CurrentGlyphSize(), EffectiveTextSize());
  Painter()->FillItemPaintValues(this, p.PaintValues);
}

// AResetViewInfo also drops the widths kept per view level; pass true when the content itself
// changed and not just the size it is drawn at. FViewInfo may still be null, as the draw
// parameters are built before it.
void TdxBarItemControl::ClearDrawingCache(bool AResetViewInfo) {
  // What is drawn changed (glyph, view size, state): so may the size.
  DropKeptSize();
  if (AResetViewInfo && FViewInfo) FViewInfo->ResetCachedValues();
  if (FCachedImageOptions) FCachedImageOptions->Reset();
}

void TdxBarItemControl::RecalcState() {
  FillDrawParams(false);
  CalcParts();
}

// Each part gets the whole item here, so with at least one part a hit inside the item answers part
// 0. A control with separate areas has to set its own rectangles.
void TdxBarItemControl::CalcParts() { FParts.assign(PartCount(), ItemBounds()); }

// ---------------------------------------------------------------------------
// Hit testing, hot tracking and painting
// ---------------------------------------------------------------------------

int TdxBarItemControl::HitTestPart(TPoint APoint) const {
  // Answers -1 outside the item, the index of the first part that contains the point, or 100 for a
  // point inside the item but in none of its parts.
  if (!ItemBounds().Contains(APoint)) return -1;
  for (size_t i = 0; i < FParts.size(); ++i)
    if (FParts[i].Contains(APoint)) return static_cast<int>(i);
  return 100;
}

// Does nothing while the cursor stays in the same part. The new index is stored before the fade
// starts, so the pictures drawn for the fade already see the new state.
void TdxBarItemControl::TrackHotPart(TPoint APoint) {
  if (!Enabled()) {
    FHotPartIndex = -1;
    return;
  }
  const int part = HitTestPart(APoint);
  if (part == FHotPartIndex) return;
  const int old = FHotPartIndex;
  FHotPartIndex = part;
  if (CanAnimateFading())
    if (TdxFader* fader = QueryFader()) {
      // Starting a fade draws its pictures and its first frame: the item's
      // drawing handlers may free this control, its bar or the form.
      TObjectWatch self(this);
      // Fades run only when the cursor enters the item (old index -1) or leaves it (new index -1).
      // Moving from one part to another, say 0 to 1, only repaints.
      if (old == -1)
        fader->FadeIn(FadingObject());
      else if (part == -1)
        fader->FadeOut(FadingObject());
      if (!self) return;
    }
  Repaint();
}

TcxCanvas* TdxBarItemControl::GetPaintCanvas() {
  // During Paint the canvas being drawn on goes first, so measuring and font changes land there
  // and not on the bar's own canvas.
  if (FActiveCanvas) return FActiveCanvas;
  return FParent ? FParent->cxCanvas() : nullptr;
}

HBRUSH TdxBarItemControl::BackgroundBrush() {
  if (FBkBrush) return FBkBrush;
  return FParent ? FParent->BkBrush() : nullptr;
}

void TdxBarItemControl::Repaint() {
  if (FParent && FParent->HandleAllocated()) FParent->RepaintItemControl(this);
}

void TdxBarItemControl::Paint(TcxCanvas* ACanvas, const TRect& ARect, TdxBarPaintType APaintType) {
  if (ARect.IsEmpty()) return;
  ACanvas->SaveState();
  TcxCanvas* own = GetPaintCanvas();
  // The canvas may be another than the bar's, a bitmap's for example, so it takes over the bar's
  // font; otherwise the text would be drawn in a font it was not measured in.
  if (own && own != ACanvas) ACanvas->Font()->Assign(own->Font());
  FActiveCanvas = ACanvas;
  TdxBarSavedFont saved;
  // The drawing runs the item's drawing handlers, which may free this control
  // (its item freed) or the canvas it draws on: what went is not touched again.
  TObjectWatch self(this), canvasAlive(ACanvas);
  // Runs on both ways out. The font goes back while FActiveCanvas still names the drawing canvas,
  // then the field is cleared, and only then does the partial fill run, so the record's Canvas no
  // longer points to a canvas that may soon be gone.
  auto finish = [&] {
    if (self) {
      RestoreStyleFont(saved);
      FActiveCanvas = nullptr;
      FillDrawParams(false);
    }
    if (canvasAlive) ACanvas->RestoreState();
  };
  try {
    ApplyStyleFont(nullptr, ItemStyle(), saved);
    FillDrawParams(true);
    DrawInterior(ARect, APaintType);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

// ---------------------------------------------------------------------------
// Pressing and clicking
// ---------------------------------------------------------------------------

void TdxBarItemControl::SetPressed(bool AValue) {
  if (FPressed == AValue) return;
  FPressed = AValue;
  PressedChanged();
}

void TdxBarItemControl::PressedChanged() {
  // Only the end of a press is drawn here; its start changes the flag without a repaint.
  if (!FPressed) Repaint();
}

void TdxBarItemControl::BecomeActive(bool, bool) { FIsActive = true; }
void TdxBarItemControl::BecomeInactive(bool) { FIsActive = false; }

void TdxBarItemControl::ReleasePress(bool, bool&) {
  if (!FParent) return;
  FParent->SetIsDowned(false);
  FParent->SetSelectedItemControl(this);
}

void TdxBarItemControl::PressAndClick(bool AByMouse) {
  if (!Enabled()) return;
  // Pressing runs user code (a drop-down's popup handler, an action's
  // update) that may free this control or its bar. Watches follow the
  // objects themselves: a heap that hands a freed address straight to a new
  // bar or control cannot pass for the ones that went.
  TObjectWatch self(this);
  // The bar is copied to a local because FParent cannot be read once the control is gone.
  TCustomdxBarControl* parent = FParent;
  TObjectWatch parentAlive(parent);
  Press(AByMouse);
  // The order of the tests counts: the control, then the bar, and only a living bar is asked
  // whether it still owns the control. A control that was dropped from the bar but not yet freed
  // gets no click.
  if (self && parentAlive && parent->OwnsItemControl(this)) ExecuteClick(AByMouse);
}

void TdxBarItemControl::HideMenus() {
  if (FParent) FParent->HideAll();
}

void TdxBarItemControl::ExecuteClick(bool) {
  TdxBarItemLink* link = ItemLink();
  // An entry whose toolbar link went (a program step freed it while the popup
  // was open) stands for nothing: its click does nothing.
  if (!link || link->OriginalItemLinkGone()) return;
  if (dynamic_cast<TdxBarButtonControl*>(this) && FParent && FParent->Kind() == bkSubMenu)
    dxBarPlayMenuSound(1);  // "MenuCommand"
  // An entry in a popup may stand for a link placed elsewhere. The recent list is updated for that
  // real link and, if they differ, for the entry as well.
  TdxBarItemLink* realLink = link->RealItemLink();
  TdxBarItem* item = link->Item();
  // Both answers are taken before the menus close, since closing them may free this control and
  // its virtual methods could not be called afterwards.
  const bool executes = ClickExecutesItem();
  const bool closes = ClickClosesMenus();
  if (closes) {
    // The recent list is a convenience: its failure must not stop the click.
    try {
      realLink->BringToTopInRecentList(true);
      if (realLink != link) link->BringToTopInRecentList(true);
    } catch (...) {
    }
  }
  TcxObjectLink* self = cxCreateObjectLink(this);
  TcxObjectLink* itemAlive = item ? cxCreateObjectLink(item) : nullptr;
  // Closing the menus runs their OnCloseUp, which may free the links.
  TObjectWatch linkAlive(link), realLinkAlive(realLink);
  // The pressed look is shown only if it is undone after the click and the bar will not vanish
  // with the menus that are being closed.
  const bool showPressed = UnclicksAfterClick() && (!closes || !(FParent && FParent->HidesOnDeactivate()));
  // Runs after a normal click and after an exception. The item forgets the click link, so it keeps
  // no pointer to a link that may be freed later. Item and control are each touched only if their
  // object link still has its Ref.
  auto finish = [&] {
    if (itemAlive && itemAlive->Ref) item->SetClickItemLink(nullptr);
    if (self->Ref && showPressed) SetPressed(false);
    cxReleaseObjectLink(itemAlive);
    cxReleaseObjectLink(self);
  };
  try {
    if (showPressed) SetPressed(true);
    if (closes) HideMenus();
    // Tested after HideMenus, whose handlers may have freed the item. An item that went is not
    // clicked.
    if (executes && item && (!itemAlive || itemAlive->Ref)) {
      // A click that closes the menus came through the link the user placed;
      // one that leaves them open knows the very link it was made on.
      TdxBarItemLink* through = closes ? realLink : link;
      // If closing the menus freed the link, the item still gets its click, but with a null click
      // link.
      item->SetClickItemLink((closes ? realLinkAlive : linkAlive) ? through : nullptr);
      item->DirectClick();
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

// ---------------------------------------------------------------------------
// Notices
// ---------------------------------------------------------------------------

void TdxBarItemControl::BeginGroupChanged() {
  if (FParent) FParent->RepaintBar();
}

void TdxBarItemControl::CaptionChanged() {
  // A stretched client-aligned item reports its minimal width whatever its caption is, so a
  // repaint of the item will do. For others the caption changes the width and the bar has to lay
  // out again.
  if (EffectiveAlign() == iaClient && FParent && FParent->BehaviorOptions().Contains(bboExtendItemWhenAlignedToClient))
    Repaint();
  else if (FParent)
    FParent->RepaintBar();
}

void TdxBarItemControl::EnabledStateChanged() {
  // The hot state follows the cursor: the manager posts the bar a mouse move
  // at the cursor, and a disabled control never stays hot meanwhile.
  if (TdxBarManager* manager = BarManager(); manager && FParent) manager->RefreshHotTrackUnderMouse(FParent);
  if (!Enabled()) FHotPartIndex = -1;
  // IsSelected already says no for a disabled control the mouse selected:
  // the bar's own selection is what goes.
  if (!Enabled() && FParent && FParent->SelectedControl() == this) FParent->ChangeSelectedItemControl(nullptr);
  Repaint();
}

// The draw parameters still hold the structure of the last fill, so comparing them with a fresh
// calculation shows whether an icon appeared or went. A text-only item that gets its first image
// also gains ivlSmallIcon and needs a bar repaint; swapping one image for another redraws just the
// item.
void TdxBarItemControl::ImageChanged() {
  const bool hadIcon = FDrawParams->ViewStructure.Contains(cpIcon);
  const bool levelsChange = FViewInfo && !(AllowedViewLevels() == FViewInfo->AllowedViewLevels());
  if (levelsChange || hadIcon != CalcViewStructure().Contains(cpIcon)) {
    if (FParent) FParent->RepaintBar();
  } else {
    Repaint();
  }
}

void TdxBarItemControl::LargeImageChanged() {
  // A small view does not show the large image, so there is nothing to redraw. In a menu the item
  // alone is repainted; on a bar the new picture may alter its size, so the whole bar is.
  if (FDrawParams->ViewSize() == cvsSmall) return;
  if (QueryPaintType() == ptMenu)
    Repaint();
  else if (FParent)
    FParent->RepaintBar();
}

// RecalcState does only a partial fill, which is enough for the parts. Changed texts and flags are
// picked up by the full fill in Paint.
void TdxBarItemControl::RefreshContent() {
  RecalcState();
  Repaint();
}

void TdxBarItemControl::LinkVisibilityChanged() {
  if (FParent) FParent->RepaintBar();
}

void TdxBarItemControl::WidthChanged() {
  // Only a toolbar lays itself out again for a changed item width; on other kinds of bar, and
  // without a bar, the notice has no effect.
  if (dynamic_cast<TdxBarControl*>(FParent)) FParent->RepaintBar();
}
