/*
 * Provides a drop-down editor for BLOB values: closed, it shows an icon or a short text; open, its
 * popup holds a memo or an image above OK and Cancel buttons. The properties carry the settings,
 * the view data turns value and settings into an icon index or a text, and the view info paints
 * that. Opening prepares the content, then the buttons, then places them; closing reads the
 * content back if the popup's modal result allows it. Application handlers run in between and may
 * free the editor, so the steps after them check for life first. The icons are one list shared by
 * the module.
 */
#include "editors/family/cxBlobEdit.h"

#include "editors/core/cxEditConsts.h"
#include "editors/core/cxEditPaintUtils.h"
#include "editors/family/cxButtons.h"
#include "foundation/cxDrawTextUtils.h"
#include "foundation/dxCore.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/core/Filer.h"
#include "platform/core/Math.h"
#include "platform/core/SysUtils.h"

#include <algorithm>

namespace {

// Returned by reference, so the same call reads, fills and clears the pointer. The module owns the
// list: BuildBlobImages creates it and cxBlobEditFinalize frees it.
TImageList*& BlobImagesSlot() {
  static TImageList* images = nullptr;
  return images;
}

// The icons are built when first asked for, not at start-up: eight bitmaps
// from the resources cost start-up 2-3 ms, and most programs never draw a
// BLOB editor. Asked for once per module start: without the resources the
// answer stays null.
bool& BlobImagesBuilt() {
  static bool built = false;
  return built;
}

// Declared ahead because cxBlobImages calls it; the body stands at the end, next to the module's
// start and finish routines.
void BuildBlobImages();

// Counts the calls of cxBlobEditInitialize not yet matched by cxBlobEditFinalize. A count above
// zero is also what lets cxBlobImages build the icons.
int& BlobEditUnitCounter() {
  static int counter = 0;
  return counter;
}

// The image list's size before the resources load (and without them).
constexpr int kBlobIconWidth = 18;
// With no image list, these two sizes keep measuring and the icon's rectangle working, so the
// layout does not depend on the resources being there.
constexpr int kBlobIconHeight = 16;

String BlobText(const TResStringRec* AText) { return cxLookUpResourceString(AText); }

// The result is never bekAuto, so one resolving ends the automatic state. Data kinds without a
// case of their own become bekBlob.
TcxBlobEditKind BlobEditKindOfData(TcxBlobKind AKind) {
  switch (AKind) {
    case bkGraphic: return bekPict;
    case bkMemo: return bekMemo;
    case bkOle: return bekOle;
    default: return bekBlob;
  }
}

// Cuts at the first CR or LF, whichever comes first: "one\r\ntwo" gives "one", and a text that
// begins with a line break gives an empty string.
String BlobTextUpToLineBreak(const String& AText) {
  const size_t end = AText.find_first_of(L"\r\n");
  return end == String::npos ? AText : AText.substr(0, end);
}

// Rectangles that do not meet give an empty one, not one with negative sides. For A = (0,0,10,10)
// and B = (20,0,30,10) the raw result has Left 20 and Right 10; Right is then raised to 20, so the
// width is 0.
TRect BlobIntersection(const TRect& A, const TRect& B) {
  TRect r(std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom));
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

const TcxPopupMenuItems kBlobImageMenuItems{pmiCut, pmiCopy, pmiPaste, pmiDelete, pmiLoad, pmiSave};

}  // namespace

// ---------------------------------------------------------------------------
// Free routines
// ---------------------------------------------------------------------------

TImageList* cxBlobImages() {
  // A request before the module has started returns null without setting the flag, so a later
  // request can still build the list.
  if (!BlobImagesBuilt() && BlobEditUnitCounter() > 0) {
    // Set before the build, so a build that finds no resources, or fails by an exception, is not
    // tried again on the next paint.
    BlobImagesBuilt() = true;
    BuildBlobImages();
  }
  return BlobImagesSlot();
}

// Each kind owns two neighbouring images, empty first and filled second: a memo with a value is 2
// + 1 = 3, an empty picture is 4. The numbers follow the order of the names in BuildBlobImages, so
// both must change together. A kind without images, such as bekAuto, gives -1.
int cxBlobImageIndex(TcxBlobEditKind AKind, bool AHasValue) {
  int first;
  switch (AKind) {
    case bekBlob: first = 0; break;
    case bekMemo: first = 2; break;
    case bekPict: first = 4; break;
    case bekOle: first = 6; break;
    default: return -1;
  }
  return first + (AHasValue ? 1 : 0);
}

// Turns bekAuto into a real kind, and does nothing once a kind is set. A provider whose data is
// not available yet leaves bekAuto in place, so the next caller tries again; with no provider at
// all the kind becomes bekBlob.
void cxResolveAutoBlobEditKind(TcxCustomBlobEditProperties* AProperties) {
  if (AProperties->BlobEditKind() != bekAuto) return;
  IcxEditDefaultValuesProvider* provider = AProperties->IDefaultValuesProvider();
  if (provider && !provider->IsDataAvailable()) return;
  const TcxBlobEditKind kind = provider ? BlobEditKindOfData(provider->DefaultBlobKind()) : bekBlob;
  // Fixed for good, and quietly: the kind was meant from the start.
  const bool wasLocked = AProperties->ChangedLocked() && AProperties->UpdateCount() == 0;
  // SetBlobEditKind ends in Changed(), and the lock is there to keep that quiet. The restorer puts
  // back the earlier lock state even if the setter throws; a lock seen while an update is open
  // does not count as an earlier lock.
  AProperties->LockUpdate(true);
  TFinally restore{[&] { AProperties->LockUpdate(wasLocked); }};
  AProperties->SetBlobEditKind(kind);
}

// AFullText matters just for a memo whose value is a string: that comes back whole, line breaks
// included, whatever the paint style. In the other cases the paint style decides, and the icon
// style gives no text.
String cxBlobEditDisplayText(TcxCustomBlobEditProperties* AProperties, const Variant& AValue, bool AFullText) {
  const TcxBlobEditKind kind = AProperties->BlobEditKind();
  if (AFullText && kind == bekMemo && VarIsStr(AValue)) return AValue.AsString();
  switch (AProperties->BlobPaintStyle()) {
    case TcxBlobPaintStyle::bpsDefault:
      // The caption tells whether there is a value, not what it holds, so painting a grid of large
      // memos need not convert them.
      if (kind == bekMemo) return BlobText(VarIsSoftNull(AValue) ? &cxSBlobMemoEmpty : &cxSBlobMemo);
      if (kind == bekPict) return BlobText(VarIsSoftNull(AValue) ? &cxSBlobPictureEmpty : &cxSBlobPicture);
      return String();
    case TcxBlobPaintStyle::bpsText:
      // A memo may come as bytes (a BLOB field): they are its text. A value
      // that gives no text shows none rather than failing the paint.
      if (kind == bekMemo && dxVariantHoldsBytes(AValue)) {
        try {
          return BlobTextUpToLineBreak(dxConvertVariantToWide(AValue));
        } catch (Exception&) {
          return String();
        }
      }
      return String();
    default:
      return String();
  }
}

// Zero means the key does not close the popup, and Key is then left as it was. Escape cancels in
// each case. F4, Alt+Up and Alt+Down cancel too, unless AAlwaysSaveData makes them mrOk. Enter
// gives mrOk if AReturnCloses is set or Ctrl is held.
int cxBlobPopupKeyToModalResult(Word& Key, TShiftState Shift, bool AReturnCloses, bool AAlwaysSaveData) {
  const bool alt = Shift.Contains(ssAlt);
  int result = 0;
  // F4 with Alt is left out, so Alt+F4 keeps its usual Windows meaning.
  if ((Key == VK_F4 && !alt) || Key == VK_ESCAPE || ((Key == VK_UP || Key == VK_DOWN) && alt))
    result = AAlwaysSaveData && Key != VK_ESCAPE ? mrOk : mrCancel;
  else if (Key == VK_RETURN && (AReturnCloses || Shift.Contains(ssCtrl)))
    result = mrOk;
  // A consumed key is zeroed, so that code which still gets it afterwards, such as the inherited
  // KeyDown of the popup image, finds no key to act on.
  if (result != 0) Key = 0;
  return result;
}

// Places Cancel next to the size grip and OK to the left of Cancel. Take a bottom right grip with
// Left 234 and Bottom 200, panel height 32 and buttons of 75 by 24: right = 234 - 4 = 230 and top
// = 200 - 24 - 4 + 2 = 174, so Cancel is (155,174,230,198). OK ends 8 pixels before it, at
// (72,174,147,198).
TcxBlobPopupButtonsLayout cxCalcBlobPopupButtons(const TRect& ASizeGripRect, TcxEditCorner ASizeGripCorner,
                                                  int APopupWidth, int AMinSysPanelHeight, int AButtonWidth,
                                                  int AButtonHeight, bool AHasOkButton) {
  const int h = AButtonHeight;
  const bool gripRight = ASizeGripCorner == ecoTopRight || ASizeGripCorner == ecoBottomRight;
  const bool gripBottom = ASizeGripCorner == ecoBottomLeft || ASizeGripCorner == ecoBottomRight;
  // With the grip on the left, the buttons keep the same distance from the right edge as the grip
  // has from the left one, but at least 2 * (h / 6), which is 8 for a height of 24.
  const int right = gripRight ? ASizeGripRect.Left - h / 6 : APopupWidth - std::max(2 * (h / 6), ASizeGripRect.Left);
  const int top = gripBottom ? ASizeGripRect.Bottom - h - (AMinSysPanelHeight - h) / 2 + 2
                             : ASizeGripRect.Top + (AMinSysPanelHeight - h) / 2 - 2;
  TcxBlobPopupButtonsLayout result;
  result.Cancel = TRect(right - AButtonWidth, top, right, top + h);
  // Without an OK button, result.Ok is not filled in; PreparePopupWindow reads it just when the
  // button exists.
  if (AHasOkButton) {
    const int okRight = result.Cancel.Left - h / 3;
    result.Ok = TRect(okRight - AButtonWidth, top, okRight, top + h);
  }
  // Tells the caller which edge the buttons must follow when the popup is resized, so that they
  // stay beside the grip.
  result.AnchorBottom = gripBottom;
  return result;
}

// Room for a scroll bar, for ACount buttons with a gap of a third of their height each, and for a
// margin of half a height. Two buttons of 75 by 24 need 2 * (8 + 75) + 12 = 178 pixels plus the
// scroll bar's width.
int cxBlobPopupMinWidth(int AButtonHeight, int AButtonWidth, int ACount) {
  return GetSystemMetrics(SM_CXVSCROLL) + ACount * (AButtonHeight / 3 + AButtonWidth) + AButtonHeight / 2;
}

// ---------------------------------------------------------------------------
// TcxCustomBlobEditProperties
// ---------------------------------------------------------------------------

TcxCustomBlobEditProperties::TcxCustomBlobEditProperties(TPersistent* AOwner) : TcxCustomPopupEditProperties(AOwner) {}

void TcxCustomBlobEditProperties::AfterConstruction() {
  inherited::AfterConstruction();
  SetImmediatePopup(true);
  SetPopupMinWidth(160);
  SetPopupMinHeight(140);
  // Written straight to the field, so this first value causes no change notice, unlike a call of
  // SetPictureGraphicClass.
  FPictureGraphicClass = DefaultPictureGraphicClass();
}

void TcxCustomBlobEditProperties::Assign(TPersistent* Source) {
  if (Source == this) return;  // what it would copy is what its clearing loses
  // A source of another class has none of the settings below, so it is left to the inherited
  // Assign alone.
  auto* source = dynamic_cast<TcxCustomBlobEditProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // The setters below each report a change of their own; the update bracket holds them together as
  // one, and TFinally closes it even if a setter throws.
  BeginUpdate();
  TFinally done{[&] { EndUpdate(); }};
  inherited::Assign(Source);
  SetAlwaysSaveData(source->AlwaysSaveData());
  SetApplyStyleToButtons(source->ApplyStyleToButtons());
  SetBlobEditKind(source->BlobEditKind());
  SetBlobPaintStyle(source->BlobPaintStyle());
  SetMemoAutoReplace(source->MemoAutoReplace());
  SetMemoCharCase(source->MemoCharCase());
  SetMemoMaxLength(source->MemoMaxLength());
  SetMemoOEMConvert(source->MemoOEMConvert());
  SetMemoScrollBars(source->MemoScrollBars());
  SetMemoWantReturns(source->MemoWantReturns());
  SetMemoWantTabs(source->MemoWantTabs());
  SetMemoWordWrap(source->MemoWordWrap());
  SetPictureAutoSize(source->PictureAutoSize());
  SetPictureClipboardFormat(source->PictureClipboardFormat());
  SetPictureFilter(source->PictureFilter());
  SetPictureGraphicClass(source->PictureGraphicClass());
  SetPictureTransparency(source->PictureTransparency());
  SetShowExPopupItems(source->ShowExPopupItems());
  SetShowPicturePopup(source->ShowPicturePopup());
  // Handlers are plain fields: copying them gives no change notice, and both property objects then
  // call the same application methods.
  OnAssignPicture = source->OnAssignPicture;
  OnGetGraphicClass = source->OnGetGraphicClass;
}

TcxCustomEditViewDataClass TcxCustomBlobEditProperties::GetViewDataClass() const {
  return TcxCustomEditViewDataClass::Of<TcxBlobEditViewData>();
}

TcxCustomEditClass TcxCustomBlobEditProperties::GetContainerClass() const {
  return TcxCustomEditClass::Of<TcxBlobEdit>();
}

TcxCustomEditViewInfoClass TcxCustomBlobEditProperties::GetViewInfoClass() const {
  return TcxCustomEditViewInfoClass::Of<TcxBlobEditViewInfo>();
}

// The KeyDown methods of the popup memo and popup image cast the popup window to
// TcxBlobEditPopupWindow without a check. A descendant that names another class here must derive
// it from that one.
TClassOf<TcxCustomEditPopupWindow, TWinControl*> TcxCustomBlobEditProperties::GetPopupWindowClass() const {
  return TClassOf<TcxCustomEditPopupWindow, TWinControl*>::Of<TcxBlobEditPopupWindow>();
}

// Says "equal" just for two string values of a memo painted as text; each other case counts as
// different. The whole strings are compared, so memos that share a first line but differ later are
// not equal. The kind is resolved first, as bekAuto would never match bekMemo.
bool TcxCustomBlobEditProperties::CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) {
  cxResolveAutoBlobEditKind(this);
  return FBlobPaintStyle == TcxBlobPaintStyle::bpsText && FBlobEditKind == bekMemo && VarIsStr(AEditValue1) &&
         VarIsStr(AEditValue2) && AEditValue1.AsString() == AEditValue2.AsString();
}

// A null value has no text whatever the kind. For pictures, OLE and plain BLOBs the text is a
// fixed caption that does not depend on the paint style; for a memo, AFullText and the paint style
// decide. The kind is not resolved here, so bekAuto falls through to the empty text.
String TcxCustomBlobEditProperties::GetDisplayText(const Variant& AEditValue, bool AFullText, bool) {
  if (VarIsNull(AEditValue)) return String();
  switch (FBlobEditKind) {
    case bekMemo: return cxBlobEditDisplayText(this, AEditValue, AFullText);
    case bekPict: return BlobText(&cxSBlobPicture);
    case bekOle: return L"OLE";
    case bekBlob: return L"BLOB";
    default: return String();
  }
}

// The answer follows the current kind, so it can change when bekAuto is resolved or the kind is
// set anew.
TcxEditSpecialFeatures TcxCustomBlobEditProperties::GetSpecialFeatures() {
  TcxEditSpecialFeatures result = inherited::GetSpecialFeatures();
  if (FBlobEditKind == bekPict) result.Include(esfBlobEditValue);
  return result;
}

// The set is built afresh instead of extending the inherited one, so an operation not named here
// is switched off for this editor. Hot tracking needs a button to light up.
TcxEditSupportedOperations TcxCustomBlobEditProperties::GetSupportedOperations() {
  TcxEditSupportedOperations result{esoEditing};
  if (Buttons()->Count() > 0) result.Include(esoHotTrack);
  return result;
}

// A memo is read as text unless the provider says that its field is a BLOB; the other kinds go by
// value. The kind has to be resolved first, or a memo still at bekAuto would be taken for a plain
// value.
TcxDataEditValueSource TcxCustomBlobEditProperties::GetEditValueSource(bool) {
  cxResolveAutoBlobEditKind(this);
  IcxEditDefaultValuesProvider* provider = IDefaultValuesProvider();
  return FBlobEditKind == bekMemo && (!provider || !provider->IsBlob()) ? evsText : evsValue;
}

TClass TcxCustomBlobEditProperties::DefaultPictureGraphicClass() const { return cxImageDefaultGraphicClass(); }

TClass TcxCustomBlobEditProperties::GetPictureGraphicClass(TObject* AItem, int ARecordIndex,
                                                           bool APastingFromClipboard) {
  return cxImageResolveGraphicClass(FPictureGraphicClass, OnGetGraphicClass, AItem, ARecordIndex,
                                    APastingFromClipboard);
}

// Like the setters that follow, this one returns early on an equal value, so Assign and loading
// can set each property without causing needless change notices.
void TcxCustomBlobEditProperties::SetAlwaysSaveData(bool Value) {
  if (FAlwaysSaveData == Value) return;
  FAlwaysSaveData = Value;
  Changed();
}

void TcxCustomBlobEditProperties::SetApplyStyleToButtons(bool Value) {
  if (FApplyStyleToButtons == Value) return;
  FApplyStyleToButtons = Value;
  Changed();
}

void TcxCustomBlobEditProperties::SetBlobEditKind(TcxBlobEditKind Value) {
  if (FBlobEditKind == Value) return;
  FBlobEditKind = Value;
  // Memo and picture are the kinds for which PreparePopupContent makes content, so their first
  // button shows a drop-down arrow; the others get an ellipsis. The button collection may be
  // empty, hence the count.
  if (Buttons()->Count() > 0)
    Buttons()->Items(0)->SetKind(Value == bekMemo || Value == bekPict ? bkDown : bkEllipsis);
  Changed();
}

void TcxCustomBlobEditProperties::SetBlobPaintStyle(TcxBlobPaintStyle Value) {
  if (FBlobPaintStyle == Value) return;
  FBlobPaintStyle = Value;
  Changed();
}

void TcxCustomBlobEditProperties::SetMemoAutoReplace(bool Value) {
  if (FMemoAutoReplace == Value) return;
  FMemoAutoReplace = Value;
  Changed();
}

void TcxCustomBlobEditProperties::SetMemoCharCase(TEditCharCase Value) {
  if (FMemoCharCase == Value) return;
  FMemoCharCase = Value;
  Changed();
}

void TcxCustomBlobEditProperties::SetMemoMaxLength(int Value) {
  // Clamped before the comparison: setting -5 while the limit is 0 changes nothing and notifies
  // nobody.
  Value = std::max(Value, 0);
  if (FMemoMaxLength == Value) return;
  FMemoMaxLength = Value;
  Changed();
}

void TcxCustomBlobEditProperties::SetMemoOEMConvert(bool Value) {
  if (FMemoOEMConvert == Value) return;
  FMemoOEMConvert = Value;
  Changed();
}

void TcxCustomBlobEditProperties::SetMemoScrollBars(TScrollStyle Value) {
  if (FMemoScrollBars == Value) return;
  FMemoScrollBars = Value;
  Changed();
}

void TcxCustomBlobEditProperties::SetMemoWantReturns(bool Value) {
  if (FMemoWantReturns == Value) return;
  FMemoWantReturns = Value;
  Changed();
}

void TcxCustomBlobEditProperties::SetMemoWantTabs(bool Value) {
  if (FMemoWantTabs == Value) return;
  FMemoWantTabs = Value;
  Changed();
}

void TcxCustomBlobEditProperties::SetMemoWordWrap(bool Value) {
  if (FMemoWordWrap == Value) return;
  FMemoWordWrap = Value;
  Changed();
}

void TcxCustomBlobEditProperties::SetPictureAutoSize(bool Value) {
  if (FPictureAutoSize == Value) return;
  FPictureAutoSize = Value;
  Changed();
}

void TcxCustomBlobEditProperties::SetPictureFilter(const String& Value) {
  if (FPictureFilter == Value) return;
  FPictureFilter = Value;
  Changed();
}

// Null is a legal value. It means that no class is fixed, and ResolvePictureGraphicClass then
// turns to the application's handler.
void TcxCustomBlobEditProperties::SetPictureGraphicClass(TClass Value) {
  if (FPictureGraphicClass == Value) return;
  FPictureGraphicClass = Value;
  Changed();
}

String TcxCustomBlobEditProperties::PictureGraphicClassName() const {
  return FPictureGraphicClass ? FPictureGraphicClass->Name : String();
}

// An empty name clears the class. A name that matches no known graphic class is ignored and the
// present class stays.
void TcxCustomBlobEditProperties::SetPictureGraphicClassName(const String& Value) {
  if (Value.empty()) {
    SetPictureGraphicClass(nullptr);
    return;
  }
  if (TClass found = cxImageFindGraphicClass(Value)) SetPictureGraphicClass(found);
}

void TcxCustomBlobEditProperties::SetPictureTransparency(TcxImageTransparency Value) {
  if (FPictureTransparency == Value) return;
  FPictureTransparency = Value;
  Changed();
}

void TcxCustomBlobEditProperties::SetShowExPopupItems(bool Value) {
  if (FShowExPopupItems == Value) return;
  FShowExPopupItems = Value;
  Changed();
}

void TcxCustomBlobEditProperties::SetShowPicturePopup(bool Value) {
  if (FShowPicturePopup == Value) return;
  FShowPicturePopup = Value;
  Changed();
}

void TcxCustomBlobEditProperties::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // The default class is TBitmap: "no class" needs a mark of its own.
  Filer->DefineProperty(
      L"IsPictureGraphicClassNameEmpty",
      [this](TReader* reader) {
        // The value itself does not matter, as the mark's presence says it all, but it must be
        // read to move the reader past it.
        reader->ReadBoolean();
        SetPictureGraphicClassName(String());
      },
      [](TWriter* writer) { writer->WriteBoolean(true); }, PictureGraphicClassName().empty());
}

BEGIN_CLASS(TcxCustomBlobEditProperties, TcxCustomPopupEditProperties,
            (ConstructWith<TcxCustomBlobEditProperties, TPersistent>))
  using P = TcxCustomBlobEditProperties;
  // As usual in VCL streaming, a property that equals its declared default is not written. A
  // default here therefore has to match what a newly made object holds, or a stored form would
  // load with another value.
  DefaultValue(b.DeclareProp(L"AlwaysSaveData", &P::AlwaysSaveData, &P::SetAlwaysSaveData), true);
  DefaultValue(b.DeclareProp(L"BlobEditKind", &P::BlobEditKind, &P::SetBlobEditKind), bekAuto);
  DefaultValue(b.DeclareProp(L"BlobPaintStyle", &P::BlobPaintStyle, &P::SetBlobPaintStyle),
               static_cast<Int64>(TcxBlobPaintStyle::bpsIcon));
  DefaultValue(b.DeclareProp(L"MemoAutoReplace", &P::MemoAutoReplace, &P::SetMemoAutoReplace), false);
  DefaultValue(b.DeclareProp(L"MemoCharCase", &P::MemoCharCase, &P::SetMemoCharCase), ecNormal);
  DefaultValue(b.DeclareProp(L"MemoMaxLength", &P::MemoMaxLength, &P::SetMemoMaxLength), 0);
  DefaultValue(b.DeclareProp(L"MemoOEMConvert", &P::MemoOEMConvert, &P::SetMemoOEMConvert), false);
  DefaultValue(b.DeclareProp(L"MemoScrollBars", &P::MemoScrollBars, &P::SetMemoScrollBars), ssNone);
  DefaultValue(b.DeclareProp(L"MemoWantReturns", &P::MemoWantReturns, &P::SetMemoWantReturns), true);
  DefaultValue(b.DeclareProp(L"MemoWantTabs", &P::MemoWantTabs, &P::SetMemoWantTabs), true);
  DefaultValue(b.DeclareProp(L"MemoWordWrap", &P::MemoWordWrap, &P::SetMemoWordWrap), true);
  DefaultValue(b.DeclareProp(L"PictureAutoSize", &P::PictureAutoSize, &P::SetPictureAutoSize), true);
  // Strings have no declared default here, so a test decides about storing: an empty filter is
  // left out.
  b.DeclareProp(L"PictureFilter", &P::PictureFilter, &P::SetPictureFilter).Stored = [](TObject* o) {
    return !static_cast<P*>(o)->PictureFilter().empty();
  };
  // Stored whenever the class differs from the default, which includes null. The name is then
  // empty, and the separate mark written by DefineProperties is what carries "no class" through.
  b.DeclareProp(L"PictureGraphicClassName", &P::PictureGraphicClassName, &P::SetPictureGraphicClassName).Stored =
      [](TObject* o) {
        auto* p = static_cast<P*>(o);
        return p->PictureGraphicClass() != p->DefaultPictureGraphicClass();
      };
  DefaultValue(b.DeclareProp(L"PictureTransparency", &P::PictureTransparency, &P::SetPictureTransparency), gtDefault);
  DefaultValue(b.DeclareProp(L"ShowExPopupItems", &P::ShowExPopupItems, &P::SetShowExPopupItems), true);
  DefaultValue(b.DeclareProp(L"ShowPicturePopup", &P::ShowPicturePopup, &P::SetShowPicturePopup), true);
  b.DeclareField(L"OnAssignPicture", &P::OnAssignPicture);
  b.DeclareField(L"OnGetGraphicClass", &P::OnGetGraphicClass);
END_CLASS

BEGIN_CLASS(TcxBlobEditProperties, TcxCustomBlobEditProperties, (ConstructWith<TcxBlobEditProperties, TPersistent>))
  b.Publish({L"AlwaysSaveData", L"AssignedValues", L"BlobEditKind", L"BlobPaintStyle", L"ClearKey", L"ImeMode",
             L"ImeName"});
  // Repeats the value that AfterConstruction sets, so an untouched ImmediatePopup is not stored.
  DefaultValue(b.Publish(L"ImmediatePopup"), true);
  DefaultValue(b.Publish(L"ImmediatePost"), false);
  b.Publish({L"MemoAutoReplace", L"MemoCharCase", L"MemoMaxLength", L"MemoOEMConvert", L"MemoScrollBars",
             L"MemoWantReturns", L"MemoWantTabs", L"MemoWordWrap", L"PictureAutoSize", L"PictureFilter",
             L"PictureGraphicClassName", L"PictureTransparency"});
  DefaultValue(b.Publish(L"PopupHeight"), 200);
  DefaultValue(b.Publish(L"PopupWidth"), 250);
  b.Publish({L"ReadOnly", L"ShowExPopupItems", L"ShowPicturePopup", L"OnAssignPicture", L"OnButtonClick",
             L"OnChange", L"OnCloseQuery", L"OnCloseUp", L"OnEditValueChanged", L"OnGetGraphicClass", L"OnInitPopup",
             L"OnPopup", L"OnValidate"});
END_CLASS

// ---------------------------------------------------------------------------
// View data and view info
// ---------------------------------------------------------------------------

void TcxBlobEditViewData::GetValueText(const Variant& AEditValue, String& AText) {
  // Painting asks for the short form; the full text of a memo is served through GetDisplayText.
  AText = cxBlobEditDisplayText(BlobProperties(), AEditValue, false);
}

void TcxBlobEditViewData::MeasureConstantPart(TcxCanvas* ACanvas, bool AIsInplace, TSize& ASize,
                                              TcxCustomEditViewInfo* AViewInfo, TSize& AMinContentSize,
                                              const TcxEditSizeProperties& AEditSizeProperties) {
  inherited::MeasureConstantPart(ACanvas, AIsInplace, ASize, AViewInfo, AMinContentSize, AEditSizeProperties);
  // The icon's width is part of the fixed size only in the icon style. The fallback width keeps
  // the measured size in line with the rectangle that Calculate makes when there are no images.
  if (BlobProperties()->BlobPaintStyle() == TcxBlobPaintStyle::bpsIcon)
    ASize.cx += cxBlobImages() ? cxBlobImages()->Width() : kBlobIconWidth;
}

void TcxBlobEditViewData::Calculate(const TRect& ABounds, const TPoint& P, TcxMouseButton AButton, TShiftState AShift,
                                    TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  inherited::Calculate(ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
  // Abandoned() is asked again after each step that can end this calculation early; once it says
  // yes, the view info is left alone.
  if (Abandoned()) return;
  auto* info = dynamic_cast<TcxBlobEditViewInfo*>(AViewInfo);
  if (!info) return;
  const int width = cxBlobImages() ? cxBlobImages()->Width() : kBlobIconWidth;
  const int height = cxBlobImages() ? cxBlobImages()->Height() : kBlobIconHeight;
  const TRect& client = info->ClientRect;
  // Integer division truncates toward zero, also for a client smaller than the icon.
  const int left = client.Left + (client.Width() - width) / 2;
  const int top = client.Top + (client.Height() - height) / 2;
  // The icon is centred: an 18 by 16 icon in a client area of 60 by 20 at the origin gets
  // (21,2,39,18). In a client area 10 wide, left is (10 - 18) / 2 = -4, so the icon sticks out on
  // both sides; PaintContent clips it.
  info->IconRect = TRect(left, top, left + width, top + height);
  // Without a live editor there is no value to take here; the draw value then has to come from a
  // separate call of EditValueToDrawValue.
  if (Edit) EditValueToDrawValue(nullptr, Edit->EditValue(), info);
  if (Abandoned()) return;
  PrepareTextDrawing(nullptr, info);
}

// Leaves the view info with either an icon or a text, never both: the icon style clears Text, the
// others set ImageIndex to -1. PaintContent relies on this to choose what it draws.
void TcxBlobEditViewData::EditValueToDrawValue(TcxCanvas* ACanvas, const Variant& AEditValue,
                                               TcxCustomEditViewInfo* AViewInfo) {
  TcxCustomBlobEditProperties* properties = BlobProperties();
  cxResolveAutoBlobEditKind(properties);
  auto* info = dynamic_cast<TcxBlobEditViewInfo*>(AViewInfo);
  if (!info) {
    inherited::EditValueToDrawValue(ACanvas, AEditValue, AViewInfo);
    return;
  }
  if (properties->BlobPaintStyle() == TcxBlobPaintStyle::bpsIcon) {
    info->Text.clear();
    const int index = cxBlobImageIndex(properties->BlobEditKind(), !VarIsSoftNull(AEditValue));
    // An index of -1 comes from a kind that is still unresolved; the view info then keeps the
    // image it had.
    if (index >= 0) info->ImageIndex = index;
  } else {
    inherited::EditValueToDrawValue(ACanvas, AEditValue, AViewInfo);
    if (!Abandoned()) info->ImageIndex = -1;
  }
}

void TcxBlobEditViewData::PrepareTextDrawing(TcxCanvas*, TcxCustomTextEditViewInfo* AViewInfo) {
  using namespace cxTextFormat;
  const unsigned centred = SingleLine | (1 << AlignYShift);
  // An editor standing alone always marks cut text with an ellipsis; one inside a container does
  // so just when the container's paint options ask for it.
  const bool ellipsis = !IsInplace || EffectivePaintOptions().Contains(epoShowEndEllipsis);
  AViewInfo->DrawTextFlags = centred | (ellipsis ? static_cast<unsigned>(EndEllipsis) : 0u);
}

void TcxBlobEditViewInfo::Offset(int DX, int DY) {
  inherited::Offset(DX, DY);
  // IconRect belongs to this class, so the inherited Offset does not know it. Left out, the icon
  // would stay behind when a ready view info is moved instead of calculated again.
  IconRect = TRect(IconRect.Left + DX, IconRect.Top + DY, IconRect.Right + DX, IconRect.Bottom + DY);
}

void TcxBlobEditViewInfo::PaintContent(TcxCanvas* ACanvas) {
  if (!ACanvas->RectVisible(Bounds)) return;
  // Text goes on top, so the background is drawn first in this branch. The icon branch works the
  // other way round: icon first, background around it.
  if (ImageIndex == -1 && !Text.empty()) {
    cxDrawEditBackgroundAndButtons(ACanvas, this, true);
    ACanvas->Brush()->SetStyle(bsClear);
    if (Font) ACanvas->Font()->Assign(Font);
    // Set after Assign, which copies the font's own colour as well and would overwrite this one.
    ACanvas->Font()->SetColor(TextColor);
    TRect r = TextRect;
    cxRenderTextBlock(ACanvas->Handle(), Text, r, static_cast<int>(DrawTextFlags));
    ACanvas->Brush()->SetStyle(bsSolid);
  } else {
    TImageList* images = cxBlobImages();
    // The list is null without the resources, and the index may be -1; in both cases just the
    // background and the buttons are drawn.
    if (images && ImageIndex >= 0 && ImageIndex < images->Count()) {
      ACanvas->SaveClipRegion();
      // The icon may be larger than the client area; the clipping keeps it off the border and the
      // buttons.
      ACanvas->IntersectClipRect(BlobIntersection(IconRect, ClientRect));
      if (Transparent)
        images->Draw(ACanvas->Canvas(), IconRect.Left, IconRect.Top, ImageIndex, Enabled);
      else
        cxDrawImageListItemOpaque(ACanvas, images, ImageIndex, BackgroundColor(), IconRect, Enabled);
      ACanvas->RestoreClipRegion();
      // Taking the icon's area out of the clip region lets the background fill run around it
      // without erasing it or making it flicker. It must follow RestoreClipRegion, which would
      // undo it.
      if (!Transparent) ACanvas->ExcludeClipRect(BlobIntersection(IconRect, ClientRect));
    }
    cxDrawEditBackgroundAndButtons(ACanvas, this, true);
  }
  auto* edit = dynamic_cast<TcxCustomBlobEdit*>(Edit);
  // With the popup open the focus is in its content, so the closed part shows no frame. An editor
  // inside a container leaves the frame to that container.
  if (!IsInplace && Focused && !(edit && edit->HasPopupWindow())) {
    // Windows draws the focus frame by XOR using the current colours; they are fixed here so that
    // the frame does not depend on what was painted before.
    ACanvas->Font()->SetColor(clWhite);
    ACanvas->Brush()->SetColor(clBlack);
    const TRect& c = ClientRect;
    ACanvas->DrawFocusRect(TRect(c.Left + 1, c.Top + 1, c.Right - 1, c.Bottom - 1));
  }
}

IMPLEMENT_CLASS(TcxBlobEditViewInfo, TcxCustomTextEditViewInfo, nullptr)
IMPLEMENT_CLASS(TcxBlobEditViewData, TcxCustomDropDownEditViewData, nullptr)

// ---------------------------------------------------------------------------
// Popup window and contents
// ---------------------------------------------------------------------------

void TcxBlobEditPopupWindow::ForwardChar(Char AChar) {
  auto* edit = dynamic_cast<TcxCustomBlobEdit*>(Edit());
  TcxPopupMemo* memo = edit ? edit->PopupMemo() : nullptr;
  // There is nowhere to put the character when the popup holds no memo, and a read-only memo must
  // not change.
  if (!memo || memo->ActiveProperties()->ReadOnly()) return;
  if (!edit->ActiveProperties()->MemoAutoReplace()) {
    TcxPopupEditPopupWindow::ForwardChar(AChar);
    return;
  }
  // With auto-replace the typed character becomes the whole text instead of being added to it:
  // typing "x" over "old text" leaves "x", with the caret behind it so that typing goes on from
  // there.
  memo->SetEditValue(Variant(String(1, AChar)));
  memo->SetSelStart(1);
  memo->SetModifiedAfterEnter(true);
}

void TcxBlobEditPopupWindow::CloseIfModalResult() {
  // Safe to call when nothing is to be done: without a modal result, or with the popup already
  // hidden, it returns at once.
  if (ModalResult() == mrNone || !IsVisible()) return;
  TcxObjectLinkScope link(this);
  if (!CloseQuery()) {
    // A refused close clears the result. Otherwise the old one would still be there when the popup
    // later closes another way, and SavePopupValue would act on it.
    if (link.Alive()) SetModalResult(mrNone);
    return;
  }
  if (link.Alive()) CloseOnModalResult();
}

IMPLEMENT_CLASS(TcxBlobEditPopupWindow, TcxPopupEditPopupWindow, nullptr)

void TcxPopupMemo::AssignEditValueDirect(const Variant& Value) {
  // A memo in a popup hands the value on to the editor that owns it, so that the editor stays the
  // one place where the value lives.
  if (FBlobEdit)
    FBlobEdit->AssignEditValueDirect(Value);
  else
    inherited::AssignEditValueDirect(Value);
}

void TcxPopupMemo::KeyDown(Word& Key, TShiftState Shift) {
  auto* popup = FBlobEdit ? static_cast<TcxBlobEditPopupWindow*>(FBlobEdit->PopupWindow()) : nullptr;
  if (popup) {
    // When the memo wants returns, plain Enter must start a new line, so only Ctrl+Enter confirms;
    // when it does not, Enter alone is enough.
    const int result = cxBlobPopupKeyToModalResult(Key, Shift, !ActiveProperties()->WantReturns(),
                                                   FBlobEdit->ActiveProperties()->AlwaysSaveData());
    if (result != 0) {
      // The character the key made must not reach the text.
      if (TcxCustomInnerMemo* inner = InnerMemoControl(); inner && inner->HandleAllocated()) {
        // Windows has already queued the WM_CHAR for this key by the time KeyDown runs, so zeroing
        // Key is not enough: the loop takes the queued characters out before the popup closes.
        MSG msg;
        while (PeekMessageW(&msg, inner->WindowHandle(), WM_CHAR, WM_CHAR, PM_REMOVE)) {
        }
      }
      // The result must be set before the call, since CloseIfModalResult does nothing without one.
      popup->SetModalResult(result);
      popup->CloseIfModalResult();
      // Closing can run handlers that free this memo, so nothing of it is touched afterwards, not
      // even through the inherited method.
      return;
    }
  }
  inherited::KeyDown(Key, Shift);
}

void TcxPopupImage::KeyDown(Word& Key, TShiftState Shift) {
  auto* popup = FBlobEdit ? static_cast<TcxBlobEditPopupWindow*>(FBlobEdit->PopupWindow()) : nullptr;
  if (popup) {
    // A picture has no use for Enter, so the key always confirms here, unlike in the memo.
    const int result = cxBlobPopupKeyToModalResult(Key, Shift, true, FBlobEdit->ActiveProperties()->AlwaysSaveData());
    if (result != 0) {
      // After closing, the inherited KeyDown still runs with Key already zero, but just if this
      // image outlived the handlers called on the way.
      TObjectWatch guard(this);
      popup->SetModalResult(result);
      popup->CloseIfModalResult();
      if (!guard.Alive()) return;
    }
  }
  inherited::KeyDown(Key, Shift);
}

BEGIN_CLASS(TcxPopupMemo, TcxMemo, (ConstructWith<TcxPopupMemo, TComponent>))
END_CLASS
BEGIN_CLASS(TcxPopupImage, TcxImage, (ConstructWith<TcxPopupImage, TComponent>))
END_CLASS

// ---------------------------------------------------------------------------
// TcxCustomBlobEdit
// ---------------------------------------------------------------------------

TcxCustomEditPropertiesClass TcxCustomBlobEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxCustomBlobEditProperties>();
}

TcxCustomEditPropertiesClass TcxBlobEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxBlobEditProperties>();
}

TcxContainerViewInfoClass TcxCustomBlobEdit::ContainerViewInfoClass() {
  return TcxContainerViewInfoClass::Of<TcxBlobEditViewInfo>();
}

void TcxCustomBlobEdit::InitializeEdit() {
  inherited::InitializeEdit();
  TControlStyle style = ControlStyle();
  // With csSetCaption, VCL would copy the component's name into its text. At design time
  // WriteWindowText stores text as the edit value, so the name would end up as the BLOB's content.
  style.Exclude(csSetCaption);
  SetControlStyle(style);
  SetTabStop(true);
}

void TcxCustomBlobEdit::BeforeDestruction() {
  // The content sits in the popup window: it goes first.
  if (HasPopupWindow()) ClosePopupWithReason(crUnknown);
  DestroyPopupContent();
  inherited::BeforeDestruction();
}

bool TcxCustomBlobEdit::StorageIsMemo() const { return dynamic_cast<TcxPopupMemo*>(FStorage) != nullptr; }
// What FStorage points to is the one record of which content exists. These accessors return null
// both for no content and for content of the other sort, so callers test the result instead of the
// kind.
TcxPopupMemo* TcxCustomBlobEdit::PopupMemo() const { return dynamic_cast<TcxPopupMemo*>(FStorage); }
TcxPopupImage* TcxCustomBlobEdit::PopupImage() const { return dynamic_cast<TcxPopupImage*>(FStorage); }

// The fields are cleared before anything is freed, so code that runs during the destruction finds
// no content and no buttons instead of half-destroyed ones.
void TcxCustomBlobEdit::DestroyPopupContent() {
  TcxCustomEdit* storage = FStorage;
  TcxButton* ok = FOkButton;
  TcxButton* cancel = FCancelButton;
  FStorage = nullptr;
  FOkButton = nullptr;
  FCancelButton = nullptr;
  TObject::Free(ok);
  TObject::Free(cancel);
  TObject::Free(storage);
}

// The content may be edited just when the editor's own value may, asked anew at each attempt.
void TcxCustomBlobEdit::HandleStorageEditing(TObject*, bool& CanEdit) { CanEdit = CanModifyValue(); }

// OK starts disabled while there is nothing to save; the first change in the content enables it
// and makes it the default button. A popup that can just be closed has no OK button.
void TcxCustomBlobEdit::HandleStorageChange(TObject*) {
  if (!FOkButton) return;
  FOkButton->SetEnabled(true);
  FOkButton->SetDefault(true);
}

void TcxCustomBlobEdit::HandleButtonClick(TObject*) {
  // A click takes the same way as the closing keys, so the close query is asked here too and may
  // refuse.
  if (auto* popup = dynamic_cast<TcxBlobEditPopupWindow*>(PopupWindow())) popup->CloseIfModalResult();
}

// Keeps the content from the last opening if it is of the wanted class, and replaces it if the
// kind has changed since. Any class other than TcxPopupMemo leads to an image.
void TcxCustomBlobEdit::EnsurePopupStorage(TClass AClass) {
  if (FStorage && FStorage->ClassType() != AClass) {
    TcxCustomEdit* old = FStorage;
    FStorage = nullptr;
    TObject::Free(old);
  }
  if (!FStorage) {
    if (AClass == TcxPopupMemo::StaticClass()) {
      auto* memo = Make<TcxPopupMemo>(nullptr);
      // The link back lets the content reach the editor's popup and settings in KeyDown. The
      // content is made without an owner, so DestroyPopupContent or a change of kind has to free
      // it.
      memo->FBlobEdit = this;
      FStorage = memo;
    } else {
      auto* image = Make<TcxPopupImage>(nullptr);
      image->FBlobEdit = this;
      FStorage = image;
    }
    FStorage->OnEditing = TcxEditEditingEvent::Bind<&TcxCustomBlobEdit::HandleStorageEditing>(this);
    FStorage->Style()->SetBorderStyle(ebsNone);
    FStorage->Properties()->OnChange = TNotifyEvent::Bind<&TcxCustomBlobEdit::HandleStorageChange>(this);
  }
  // Set on each opening, not just at creation, because the editor may have become read-only, or
  // writable, since the content was made.
  FStorage->Properties()->SetReadOnly(!CanModifyValue());
  // InitializePopup compares this control with FStorage to learn whether the popup shows content
  // made here.
  ActiveProperties()->SetPopupControl(FStorage);
  ActiveProperties()->SetPopupSysPanelStyle(true);
  FStorage->SetParent(PopupWindow());
}

// Inside a container the class can depend on the record, so the question goes to the properties
// with the item and record index. Standing alone, a fixed class wins; without one the editor's
// handler decides, starting from TBitmap when pasting and from null otherwise. The result can be
// null.
TClass TcxCustomBlobEdit::ResolvePictureGraphicClass(bool APastingFromClipboard) {
  if (IsInplace())
    return ActiveProperties()->GetPictureGraphicClass(InplaceParams.Position.Item, InplaceParams.Position.RecordIndex,
                                                      APastingFromClipboard);
  TClass result = ActiveProperties()->PictureGraphicClass();
  if (result) return result;
  if (APastingFromClipboard) result = TBitmap::StaticClass();
  if (OnGetGraphicClass) OnGetGraphicClass(this, APastingFromClipboard, result);
  return result;
}

void TcxCustomBlobEdit::HandleImageGraphicClass(TObject*, bool APastingFromClipboard, TClass& AGraphicClass) {
  AGraphicClass = ResolvePictureGraphicClass(APastingFromClipboard);
}

void TcxCustomBlobEdit::HandleImagePropertiesGraphicClass(TObject*, int, bool APastingFromClipboard,
                                                          TClass& AGraphicClass) {
  // The item and index passed in are not needed: ResolvePictureGraphicClass takes the editor's own
  // position. Both events of the popup image thus get the same answer.
  AGraphicClass = ResolvePictureGraphicClass(APastingFromClipboard);
}

// Picks the content by kind, copies the settings into it, loads the edit value and then styles it.
// The settings are copied at each opening, so most changes made while the popup was closed need no
// other route.
void TcxCustomBlobEdit::PreparePopupContent() {
  TcxCustomBlobEditProperties* p = ActiveProperties();
  TcxCustomEdit* content = nullptr;
  if (p->BlobEditKind() == bekMemo) {
    EnsurePopupStorage(TcxPopupMemo::StaticClass());
    TcxPopupMemo* memo = PopupMemo();
    TcxCustomMemoProperties* mp = memo->Properties();
    mp->BeginUpdate();
    {
      TFinally done{[&] { mp->EndUpdate(); }};
      mp->SetCharCase(p->MemoCharCase());
      mp->SetImeMode(p->ImeMode());
      mp->SetImeName(p->ImeName());
      mp->SetMaxLength(p->MemoMaxLength());
      mp->SetOEMConvert(p->MemoOEMConvert());
      mp->SetScrollBars(p->MemoScrollBars());
      mp->SetWantReturns(p->MemoWantReturns());
      mp->SetWantTabs(p->MemoWantTabs());
      mp->SetWordWrap(p->MemoWordWrap());
    }
    // A text has no natural size to fit the popup to; for a picture the setting is taken from
    // PictureAutoSize further down.
    p->SetPopupAutoSize(false);
    memo->SetEditValue(EditValue());
    content = memo;
  } else if (p->BlobEditKind() == bekPict) {
    EnsurePopupStorage(TcxPopupImage::StaticClass());
    TcxPopupImage* image = PopupImage();
    TcxCustomImageProperties* ip = image->ImageProperties();
    ip->BeginUpdate();
    {
      TFinally done{[&] { ip->EndUpdate(); }};
      ip->SetShowFocusRect(false);
      ip->SetStretch(true);
      ip->SetCustomFilter(p->PictureFilter());
      ip->SetGraphicTransparency(p->PictureTransparency());
      ip->SetGraphicClass(p->PictureGraphicClass());
      // Starts from the full menu and narrows it. ShowPicturePopup off empties it whatever
      // ShowExPopupItems says; ShowExPopupItems off removes just loading and saving.
      TcxPopupMenuItems items = kBlobImageMenuItems;
      if (!p->ShowPicturePopup()) {
        items = TcxPopupMenuItems();
      } else if (!p->ShowExPopupItems()) {
        items.Exclude(pmiLoad);
        items.Exclude(pmiSave);
      }
      ip->PopupMenuLayout()->SetMenuItems(items);
    }
    ip->OnClosePopup = TcxEditClosePopupEvent::Bind<&TcxCustomBlobEdit::HandleImageClosePopup>(this);
    image->OnGetGraphicClass = TcxImageEditGraphicClassEvent::Bind<&TcxCustomBlobEdit::HandleImageGraphicClass>(this);
    ip->OnGetGraphicClass =
        TcxImageGraphicClassEvent::Bind<&TcxCustomBlobEdit::HandleImagePropertiesGraphicClass>(this);
    // The class may come from the application's handler, which may free the
    // editor (the popup image with it) or the repository item whose settings
    // these were: nothing freed is touched, and the settings are asked for again.
    TAliveScope alive{this, image};
    const TClass graphicClass = ResolvePictureGraphicClass(false);
    if (!alive) return;
    p = ActiveProperties();
    // A value that does not load leaves the picture empty.
    cxLoadPictureFromValue(image->Picture(), graphicClass, EditValue());
    // Loading is not an edit by the user. Without the reset, OK would be enabled at once and
    // closing could write the unchanged picture back.
    image->SetEditModified(false);
    p->SetPopupAutoSize(p->PictureAutoSize());
    content = image;
  } else {
    // No content for other kinds: without a control the popup does not open.
    p->SetPopupControl(nullptr);
    return;
  }
  content->Style()->LookAndFeel()->SetMasterLookAndFeel(PopupControlsLookAndFeel());
  // The memo should look like the open editor itself, so it takes the font and background; before
  // there is a view info, the colour comes from the style.
  if (content == PopupMemo()) {
    content->Style()->SetFont(Style()->GetVisibleFont());
    content->Style()->SetColor(EditViewInfo() ? EditViewInfo()->BackgroundColor() : Style()->Color());
  }
}

// Runs after PreparePopupContent, since the state of OK depends on whether the content counts as
// modified. Buttons from an earlier opening are used again, with caption, size and look refreshed.
void TcxCustomBlobEdit::CreatePopupButtons() {
  TcxCustomEditPopupWindow* popup = PopupWindow();
  if (!popup) return;
  // When nothing can be saved there is one button, captioned Close instead of Cancel, and no OK.
  const bool closeOnly = ActiveProperties()->ReadOnly() || !DataBinding()->IsDataAvailable();
  const String cancelCaption = BlobText(closeOnly ? &cxSBlobButtonClose : &cxSBlobButtonCancel);
  const String okCaption = BlobText(&cxSBlobButtonOK);
  if (ActiveProperties()->ApplyStyleToButtons()) popup->Font()->SetSize(Style()->GetVisibleFont()->Size());
  // A small off-screen bitmap lends a canvas for measuring with the popup's font, so the popup
  // need not be painted or shown yet.
  TObjectPtr<TBitmap> measure(Make<TBitmap>());
  measure->Canvas()->Font()->Assign(popup->Font());
  // Both buttons get the width of the longer caption, with the width of "00" added as margin.
  FButtonWidth = std::max(measure->Canvas()->TextWidth(cancelCaption + L"00"),
                          measure->Canvas()->TextWidth(okCaption + L"00"));
  // The height grows with the font in the ratio 20 to 13, rounded: a text height of 13 gives 20,
  // and 16 gives 25.
  const int h = MulDiv(measure->Canvas()->TextHeight(L"Wg"), 20, 13);

  // The pointer is taken by reference, so a new button lands directly in FOkButton or
  // FCancelButton. Its place is provisional; PreparePopupWindow sets the real one once the popup's
  // size is known.
  auto makeButton = [&](TcxButton*& AButton, const String& ACaption, int AModalResult) {
    if (!AButton) {
      AButton = Make<TcxButton>(nullptr);
      AButton->SetUseSystemPaint(false);
      AButton->OnClick = TNotifyEvent::Bind<&TcxCustomBlobEdit::HandleButtonClick>(this);
    }
    AButton->LookAndFeel()->SetMasterLookAndFeel(PopupControlsLookAndFeel());
    // The buttons wear the skin the editor itself is drawn with.
    AButton->LookAndFeel()->SetSkinPainter(EditViewInfo() ? EditViewInfo()->Painter : nullptr);
    AButton->SetCaption(ACaption);
    AButton->SetModalResult(AModalResult);
    AButton->SetBounds(0, 0, FButtonWidth, h);
    AButton->SetParent(popup);
  };
  makeButton(FCancelButton, cancelCaption, mrCancel);
  FCancelButton->SetCancel(true);
  if (closeOnly) {
    // An OK button may be left from an opening when editing was still allowed. The field is
    // cleared first, as it also tells the other methods whether OK exists.
    TcxButton* ok = FOkButton;
    FOkButton = nullptr;
    TObject::Free(ok);
  } else {
    makeButton(FOkButton, okCaption, mrOk);
    const bool modified = FStorage && FStorage->EditModified();
    FOkButton->SetEnabled(modified);
    FOkButton->SetDefault(modified);
  }
  // Must be set before PreparePopupWindow, which centres the buttons in this height: a button
  // height of 24 gives a panel of 32.
  popup->SetMinSysPanelHeight(h + h / 3);
  ActiveProperties()->SetPopupMinWidth(cxBlobPopupMinWidth(h, FButtonWidth, FOkButton ? 2 : 1));
}

void TcxCustomBlobEdit::InitializePopup() {
  // The popup's init handlers may free the editor.
  if (!CallUserCode({this}, [&] { inherited::InitializePopup(); })) return;
  // The picture's class may come from a handler that frees the editor.
  if (!CallUserCode({this}, [&] { PreparePopupContent(); })) return;
  // FStorage can survive from an earlier kind, so its existence alone proves nothing; the kinds
  // without content have reset the popup control.
  if (FStorage && ActiveProperties()->PopupControl() == FStorage) CreatePopupButtons();
}

TWinControl* TcxCustomBlobEdit::GetPopupFocusedControl() {
  return FStorage ? FStorage : inherited::GetPopupFocusedControl();
}

// An auto-sized picture popup takes the picture's size plus 4 pixels each way: 100 by 80 gives 104
// by 84. An empty picture gives 4 by 4.
void TcxCustomBlobEdit::GetPopupContentSize(TSize& ASize) {
  TcxPopupImage* image = PopupImage();
  if (ActiveProperties()->BlobEditKind() == bekPict && ActiveProperties()->PictureAutoSize() && image) {
    TGraphic* graphic = image->Picture()->Graphic();
    ASize = graphic ? TSize(graphic->Width() + 4, graphic->Height() + 4) : TSize(4, 4);
    return;
  }
  inherited::GetPopupContentSize(ASize);
}

void TcxCustomBlobEdit::SetupPopupWindow() {
  inherited::SetupPopupWindow();
  // The OK and Cancel buttons stand where the popup's own close button would.
  if (FCancelButton) PopupWindow()->SetCloseButton(false);
}

void TcxCustomBlobEdit::PreparePopupWindow() {
  // The popup's OnResize may free the editor.
  if (!CallUserCode({this}, [&] { inherited::PreparePopupWindow(); }) || !FCancelButton) return;
  TcxCustomEditPopupWindow* popup = PopupWindow();
  TcxCustomEditPopupWindowViewInfo* info = popup->ViewInfo();
  const TcxBlobPopupButtonsLayout layout =
      cxCalcBlobPopupButtons(info->SizeGripRect, info->SizeGripCorner, popup->Width(), popup->MinSysPanelHeight(),
                             FButtonWidth, FCancelButton->Height(), FOkButton != nullptr);
  // The buttons are anchored to the edge that holds the grip, so they move with it when the user
  // resizes the popup. The layout is read after the inherited step, when the grip's place is
  // known.
  const TAnchors anchors = layout.AnchorBottom ? TAnchors{akRight, akBottom} : TAnchors{akRight, akTop};
  FCancelButton->SetAnchors(anchors);
  FCancelButton->SetBoundsRect(layout.Cancel);
  FCancelButton->SetVisible(true);
  if (FOkButton) {
    FOkButton->SetAnchors(anchors);
    FOkButton->SetBoundsRect(layout.Ok);
    FOkButton->SetVisible(true);
  }
}

// Taking the value over runs the application's handlers (editing allowed,
// the value changed, the picture assigned, validation, posting); any of them
// may free the editor, and with it the popup and its content: nothing of
// them is touched after one did.
void TcxCustomBlobEdit::SavePopupValue() {
  TcxCustomEditPopupWindow* popup = PopupWindow();
  if (!FStorage || !popup) return;
  const int modalResult = popup->ModalResult();
  // OK saves and Cancel does not. Another result, such as the one left when the popup closes
  // without a button, saves if AlwaysSaveData is set.
  const bool wanted = modalResult == mrOk || (modalResult != mrCancel && ActiveProperties()->AlwaysSaveData());
  // Untouched content is not written back, so just opening and confirming does not mark the editor
  // as changed.
  if (!FStorage->EditModified() || !wanted) return;
  TAliveScope alive{this};
  // Editing can still be refused here, for instance by the application, and the edit value then
  // stays as it was.
  if (!DoEditing() || !alive.Alive()) return;
  TcxPopupImage* image = PopupImage();
  Variant value;
  if (TcxPopupMemo* memo = PopupMemo()) {
    value = Variant(memo->Lines()->Text());
  } else if (image) {
    value = image->EditValue();
    TGraphic* graphic = image->Picture()->Graphic();
    // Keeps the class of the picture just taken over, or null when the picture was emptied.
    FGraphicClass = graphic ? graphic->ClassType() : nullptr;
  }
  if (!CallUserCode({this}, [&] { SetInternalEditValue(value); })) return;
  SetModifiedAfterEnter(true);
  if (image) {
    LockEditValueChanging(true);
    // The guards below undo the lock and the pushed state on each way out, including the early
    // returns, but leave a freed editor alone. The pop runs before the unlock, in reverse order of
    // setting up.
    TFinally unlock{[&] {
      if (alive.Alive()) LockEditValueChanging(false);
    }};
    if (Properties()->OnAssignPicture &&
        !CallUserCode({this, image}, [&] { Properties()->OnAssignPicture(this, image->Picture()); }))
      return;
    // With a repository item the active settings are that item's, so its handler is called in
    // addition to the editor's own. Without one, both would be the same object and the handler
    // would run twice.
    if (RepositoryItem() && ActiveProperties()->OnAssignPicture &&
        !CallUserCode({this, image}, [&] { ActiveProperties()->OnAssignPicture(this, image->Picture()); }))
      return;
    PushModifiedState();
    TFinally pop{[&] {
      if (alive.Alive()) PopModifiedState();
    }};
    // The modified mark is cleared just for the DoEditing call that follows; PopModifiedState
    // brings the earlier state back.
    SetEditModified(false);
    if (!CallUserCode({this}, [&] { DoEditing(); })) return;
  }
  if (!ActiveProperties()->ImmediatePost() || !CanPostEditValue()) return;
  bool valid = false;
  // An immediate post goes through validation first; a value that fails is kept in the editor but
  // not posted.
  if (!CallUserCode({this}, [&] { valid = ValidateEdit(true); }) || !valid) return;
  CommitEditValue(false);
}

void TcxCustomBlobEdit::HandlePopupClosed(TObject* Sender) {
  TcxObjectLinkScope link(this);
  // Change events wait until the value has been taken over and the popup's closing is finished, so
  // handlers do not see a state halfway between.
  LockChangeEvents(true);
  {
    TFinally unlock{[&] {
      if (link.Alive()) LockChangeEvents(false, true);
    }};
    // Comes before the inherited handling, while the content and the popup's modal result can
    // still be read.
    SavePopupValue();
    if (!link.Alive()) return;
    inherited::HandlePopupClosed(Sender);
  }
  // Placed after the unlocking, which can itself run handlers, so the link is checked once more
  // before repainting.
  if (link.Alive() && HandleAllocated()) ShortRefreshContainer(false);
}

void TcxCustomBlobEdit::HandleImageClosePopup(TObject*, TcxEditCloseUpReason AReason) {
  // While the popup is open, HandlePopupClosed does the saving; stopping here keeps the value from
  // being saved twice.
  if (HasPopupWindow()) return;
  if (AReason == crEnter && !CallUserCode({this}, [&] { SavePopupValue(); })) return;
  FireClosePopup(AReason);
}

String TcxCustomBlobEdit::GetInnerEditText() {
  if (ActiveProperties()->BlobEditKind() == bekMemo && PopupMemo()) return PopupMemo()->Lines()->Text();
  return inherited::GetInnerEditText();
}

// While the popup is open, its unsaved content counts as the value being edited; otherwise the
// stored edit value does.
Variant TcxCustomBlobEdit::EditingValue() {
  if (HasPopupWindow()) {
    const TcxBlobEditKind kind = ActiveProperties()->BlobEditKind();
    if (kind == bekMemo && PopupMemo()) return Variant(PopupMemo()->Lines()->Text());
    if (kind == bekPict && PopupImage()) return PopupImage()->EditValue();
  }
  return EditValue();
}

void TcxCustomBlobEdit::ApplyDisplayValuePreservingState(const Variant& AValue) {
  // The memo is brought in line first, because GetInnerEditText reads the text from it and not
  // from the editor.
  if (ActiveProperties()->BlobEditKind() == bekMemo && PopupMemo()) PopupMemo()->Lines()->SetText(VarToStr(AValue));
  inherited::ApplyDisplayValuePreservingState(AValue);
}

void TcxCustomBlobEdit::UpdateTextFromEditValue() {
  // The closed part has no text field to fill; what it shows is worked out again from the edit
  // value by the refresh.
  if (HandleAllocated()) ShortRefreshContainer(false);
}

void TcxCustomBlobEdit::UpdateEditValueFromText() {
  // Only a memo can be turned back from text. For other kinds this does nothing, which keeps a
  // picture or binary value from being replaced by a text.
  if (ActiveProperties()->BlobEditKind() == bekMemo && PopupMemo()) inherited::UpdateEditValueFromText();
}

// The picture comes from the edit value, not from any text: a fresh view info says it.
void TcxCustomBlobEdit::RecalculateDisplayText() {
  if (HandleAllocated()) ShortRefreshContainer(false);
}

// At design time the text is the edit value itself. At run time only memos have one: with the
// popup open it is what stands there now, unsaved changes included; with it closed, the edit value
// if that is a string, and empty otherwise.
void TcxCustomBlobEdit::ReadWindowText(String& AText) {
  if (ComponentState().Contains(csDesigning)) {
    AText = VarToStr(EditValue());
    return;
  }
  AText.clear();
  if (ActiveProperties()->BlobEditKind() != bekMemo) return;
  if (HasPopupWindow() && PopupMemo()) {
    AText = PopupMemo()->Lines()->Text();
  } else {
    const Variant value = EditValue();
    if (VarIsStr(value)) AText = value.AsString();
  }
}

bool TcxCustomBlobEdit::WriteWindowText(const String& AText) {
  if (ComponentState().Contains(csDesigning)) {
    SetEditValue(Variant(AText));
    return true;
  }
  // False tells the caller that the text was not taken, as for pictures and other kinds without a
  // text.
  if (ActiveProperties()->BlobEditKind() != bekMemo) return false;
  // With the popup open the text goes into the memo as an edit, and reaches the edit value when
  // the popup closes and saves.
  if (HasPopupWindow() && PopupMemo())
    PopupMemo()->SetEditingText(AText);
  else
    SetEditValue(Variant(AText));
  return true;
}

void TcxCustomBlobEdit::SetEditingText(const String& Value) {
  if (ActiveProperties()->BlobEditKind() != bekMemo) return;
  if (HasPopupWindow())
    WriteWindowText(Value);
  else
    inherited::SetEditingText(Value);
}

void TcxCustomBlobEdit::HandlePropertiesChanged(TObject* Sender) {
  if (ComponentState().Contains(csDestroying)) return;
  // The text brought in line with the new settings may free the editor.
  TcxObjectLinkScope link(this);
  inherited::HandlePropertiesChanged(Sender);
  if (!link.Alive()) return;
  if (HandleAllocated()) ShortRefreshContainer(false);
  // An open popup gets just these few settings at once; the others are copied by
  // PreparePopupContent at the next opening.
  if (!HasPopupWindow()) return;
  TcxCustomBlobEditProperties* p = ActiveProperties();
  if (TcxPopupImage* image = PopupImage()) image->ImageProperties()->SetGraphicClass(p->PictureGraphicClass());
  if (TcxPopupMemo* memo = PopupMemo()) {
    memo->Properties()->SetImeMode(p->ImeMode());
    memo->Properties()->SetImeName(p->ImeName());
  }
}

void TcxCustomBlobEdit::WndProc(TMessage& Message) {
  // Copied beforehand, so the tests below do not depend on what the handling did to the message
  // record.
  const UINT msg = Message.Msg;
  TObjectWatch guard(this);
  inherited::WndProc(Message);
  if (!guard.Alive() || !HasPopupWindow()) return;
  // Colour and font are passed on just while the popup is open; a closed one picks them up when it
  // is next prepared.
  if (msg == CM_COLORCHANGED) {
    if (TcxPopupMemo* memo = PopupMemo())
      memo->Style()->SetColor(EditViewInfo() ? EditViewInfo()->BackgroundColor() : Style()->Color());
  } else if (msg == CM_FONTCHANGED) {
    TFont* font = Style()->GetVisibleFont();
    if (TcxPopupMemo* memo = PopupMemo()) memo->Style()->SetFont(font);
    for (TcxButton* button : {FOkButton, FCancelButton})
      if (button) button->Font()->Assign(font);
  }
}

BEGIN_CLASS(TcxCustomBlobEdit, TcxCustomPopupEdit, (ConstructWith<TcxCustomBlobEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
END_CLASS

BEGIN_CLASS(TcxBlobEdit, TcxCustomBlobEdit, (ConstructWith<TcxBlobEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
  PublishControl(b, {L"Anchors", L"AutoSize"});
  DefaultValue(b.Publish(L"BeepOnEnter"), true);
  PublishControl(b, {L"BiDiMode", L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled", L"ImeMode",
                     L"ImeName", L"ParentBiDiMode", L"ParentColor", L"ParentFont", L"ParentShowHint", L"PopupMenu",
                     L"Properties", L"ShowHint", L"Style", L"StyleDisabled", L"StyleFocused", L"StyleHot",
                     L"TabOrder", L"TabStop", L"Text", L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick",
                     L"OnDragDrop", L"OnDragOver", L"OnEditing", L"OnEndDock", L"OnEndDrag", L"OnEnter", L"OnExit",
                     L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseMove", L"OnMouseUp",
                     L"OnStartDock", L"OnStartDrag"});
END_CLASS

// ---------------------------------------------------------------------------
// Module
// ---------------------------------------------------------------------------

namespace {

// The first bitmap fixes the list's image size.
void BuildBlobImages() {
  // Pairs of empty and filled, in the order that cxBlobImageIndex counts on. A name moved or
  // inserted here shifts the icons of the kinds after it.
  static const wchar_t* const names[] = {L"CXBMBLOB_BLOB_NULL", L"CXBMBLOB_BLOB", L"CXBMBLOB_MEMO_NULL",
                                         L"CXBMBLOB_MEMO",      L"CXBMBLOB_PICT_NULL", L"CXBMBLOB_PICT",
                                         L"CXBMBLOB_OLE_NULL",  L"CXBMBLOB_OLE"};
  // A null name stands for the program's executable, so the bitmaps have to be linked into that.
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // Only the first name is looked up. If it is missing the list stays null, and callers fall back
  // to the fixed icon size and draw no icon.
  if (!FindResourceW(instance, names[0], MAKEINTRESOURCEW(2))) return;
  for (const wchar_t* name : names) {
    TObjectPtr<TBitmap> bitmap(Make<TBitmap>());
    bitmap->LoadFromResourceName(instance, name);
    if (!BlobImagesSlot()) {
      BlobImagesSlot() = Make<TImageList>(nullptr);
      BlobImagesSlot()->SetWidth(bitmap->Width());
      BlobImagesSlot()->SetHeight(bitmap->Height());
    }
    // Pixels of this grey become transparent, so the colour must not be used inside an icon.
    BlobImagesSlot()->AddMasked(bitmap.get(), static_cast<TColor>(RGB(128, 128, 128)));
  }
}

}  // namespace

void cxBlobEditInitialize() {
  // Further calls just raise the count, so several users can start the module independently as
  // long as each one also finishes it.
  if (BlobEditUnitCounter()++ != 0) return;
  // A new start may try the resources again, even if the last run found none.
  BlobImagesBuilt() = false;
  cxEditPropertiesRegistry()->Register(TcxBlobEditProperties::StaticClass(),
                                       cxLookUpResourceString(&scxSEditRepositoryBlobItem));
  RegisterClass(TcxBlobEdit::StaticClass());
}

void cxBlobEditFinalize() {
  // With two starts, the first finish goes from 2 to 1 and returns, and the second reaches 0 and
  // does the work. A finish without a start is ignored, which keeps the count from going below
  // zero.
  if (BlobEditUnitCounter() == 0 || --BlobEditUnitCounter() > 0) return;
  UnRegisterClass(TcxBlobEdit::StaticClass());
  // At program end the registry may already be gone; it is asked about first so that this call
  // does not reach for it then.
  if (cxEditPropertiesRegistryExists()) cxEditPropertiesRegistry()->Unregister(TcxBlobEditProperties::StaticClass());
  TImageList* images = BlobImagesSlot();
  // Cleared before the list is freed. As the count is now zero, cxBlobImages returns null from
  // here on and builds nothing new.
  BlobImagesSlot() = nullptr;
  BlobImagesBuilt() = false;
  TObject::Free(images);
}
