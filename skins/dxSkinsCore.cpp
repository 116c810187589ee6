/*
 * Holds a skin as a tree: a skin owns colours, properties and groups, a group owns elements, and
 * an element owns two images, borders and properties. Adopt ties a child to its owner, so a change
 * in a leaf climbs through SubItemChanged to the skin, whose DoChange tells the listeners; a lock
 * on the way stops the climb until EndUpdate. Look-ups by name sort the lists again after a
 * change, then search by halves. Freed content is announced separately and passes the locks. The
 * shared empty element, part stream and property class list exist only between SkinsCoreStart and
 * SkinsCoreStop.
 */
#include "skins/dxSkinsCore.h"

#include "foundation/dxGDIPlusAPI.h"
#include "foundation/dxGDIPlusClasses.h"
#include "platform/core/Components.h"
#include "platform/core/SysUtils.h"
#include "skins/dxSkinsCoreDraw.h"

#include <algorithm>

// The last argument gives the plain constructor by which a class reference can make an instance.
// Classes with nullptr there cannot be made that way: TdxSkinProperty::Create refuses
// TdxSkinProperty itself, and CloneNamed has to ask a TdxSkin for its NewOfSameClass.
IMPLEMENT_CLASS(TdxSkinCustomPersistentObject, TPersistent, nullptr)
IMPLEMENT_CLASS(TdxSkinPersistent, TdxSkinCustomPersistentObject, nullptr)
IMPLEMENT_CLASS(TdxSkinProperty, TdxSkinCustomPersistentObject, nullptr)
IMPLEMENT_CLASS(TdxSkinIntegerProperty, TdxSkinProperty, (ConstructPlain<TdxSkinIntegerProperty>))
IMPLEMENT_CLASS(TdxSkinBooleanProperty, TdxSkinProperty, (ConstructPlain<TdxSkinBooleanProperty>))
IMPLEMENT_CLASS(TdxSkinColor, TdxSkinProperty, (ConstructPlain<TdxSkinColor>))
IMPLEMENT_CLASS(TdxSkinRectProperty, TdxSkinProperty, (ConstructPlain<TdxSkinRectProperty>))
IMPLEMENT_CLASS(TdxSkinSizeProperty, TdxSkinProperty, (ConstructPlain<TdxSkinSizeProperty>))
IMPLEMENT_CLASS(TdxSkinStringProperty, TdxSkinProperty, (ConstructPlain<TdxSkinStringProperty>))
IMPLEMENT_CLASS(TdxSkinBorder, TdxSkinProperty, (ConstructPlain<TdxSkinBorder>))
IMPLEMENT_CLASS(TdxSkinBorders, TdxSkinProperty, (ConstructPlain<TdxSkinBorders>))
IMPLEMENT_CLASS(TdxSkinElement, TdxSkinPersistent, (ConstructPlain<TdxSkinElement>))
IMPLEMENT_CLASS(TdxSkinEmptyElement, TdxSkinElement, (ConstructPlain<TdxSkinEmptyElement>))
IMPLEMENT_CLASS(TdxSkinControlGroup, TdxSkinPersistent, (ConstructPlain<TdxSkinControlGroup>))
IMPLEMENT_CLASS(TdxSkin, TdxSkinPersistent, nullptr)
IMPLEMENT_CLASS(TdxSkinImage, TPersistent, nullptr)

namespace {

// State shared by the whole module. SkinsCoreStart fills the pointers and SkinsCoreStop frees what
// they point to, so code that runs outside that span meets null.
struct TSkinEngine {
  TdxSkinElement* EmptyElement = nullptr;
  std::vector<TClass>* PropertyClasses = nullptr;
  TdxSkinPartStream* PartStream = nullptr;
};

// Built at the first call, so a registration that runs early from another file's static
// initializer still finds it.
TSkinEngine& Engine() {
  static TSkinEngine engine;
  return engine;
}

// One counter serves all elements, so no two stamps are equal: an element made at the address of a
// freed one still differs from it by stamp. The first stamp is 1, which leaves 0 for no element.
// The count is not atomic, so elements are to be made and changed on one thread at a time.
UInt64 NextElementStamp() {
  static UInt64 stamp = 0;
  return ++stamp;
}

// SortList and FindInList must order names alike, so both rest on AnsiCompareStr; a change of the
// comparison in one place only would make the search miss items.
int CompareByName(void* A, void* B) {
  return AnsiCompareStr(static_cast<TdxSkinCustomPersistentObject*>(A)->Name(),
                        static_cast<TdxSkinCustomPersistentObject*>(B)->Name());
}

// Takes out each occurrence, whatever its case. The position found in the upper-case copy is used
// on the text itself, so both must have the same length. AWhat must not be empty: an empty text is
// found at 0, erases nothing and the loop would not end.
String ReplaceIgnoreCase(String AText, const String& AWhat) {
  for (;;) {
    const String upper = UpperCase(AText);
    const size_t at = upper.find(UpperCase(AWhat));
    if (at == String::npos) return AText;
    AText.erase(at, AWhat.size());
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TdxSkinCustomPersistentObject
// ---------------------------------------------------------------------------

void TdxSkinCustomPersistentObject::Init(TPersistent* AOwner, const String& AName) {
  FOwner = AOwner;
  FName = AName;
  // A fresh object counts as unused but not as unassigned, so HasMissingElements does not report
  // it until its state is changed.
  FState = {sosUnused};
}

void TdxSkinCustomPersistentObject::SetName(const String& AValue) {
  FName = AValue;
  // A look-up searches the owner's lists by halves in name order: a renamed
  // child left where its old name sorted would be found under neither name.
  if (auto* owner = dynamic_cast<TdxSkinPersistent*>(FOwner)) owner->NameOfChildChanged();
}

void TdxSkinCustomPersistentObject::DoChange() {
  if (FOnChange) FOnChange(this);
}

TdxSkinCustomPersistentObject* TdxSkinCustomPersistentObject::Clone() { return CloneNamed(FName); }

TdxSkinCustomPersistentObject* TdxSkinCustomPersistentObject::CloneNamed(const String& AName) {
  // Through the class reference where the class has a plain constructor, so
  // that a descendant (an element class of a program's own, as AddElementEx
  // takes it) is copied as itself and not as the nearest class that says how
  // to make a blank one.
  TClass cls = ClassType();
  TdxSkinCustomPersistentObject* result = cls->Create ? static_cast<TdxSkinCustomPersistentObject*>(cls->NewInstance())
                                                      : NewOfSameClass();
  // The copy has no owner and no one bound to its changes yet, so what Assign sets is announced to
  // nobody. The caller owns the result until it puts it in a list and adopts it.
  result->Init(nullptr, AName);
  try {
    result->Assign(this);
  } catch (...) {
    // The caller never receives the pointer when Assign raises, so the half-filled copy has to be
    // freed here.
    TObject::Free(result);
    throw;
  }
  return result;
}

// ---------------------------------------------------------------------------
// TdxSkinPersistent
// ---------------------------------------------------------------------------

TdxSkinPersistent::TdxSkinPersistent() : FProperties(Make<TcxObjectList>()) {}

TdxSkinPersistent::~TdxSkinPersistent() { TObject::Free(FProperties); }

TdxSkinProperty* TdxSkinPersistent::Properties(int AIndex) const {
  return static_cast<TdxSkinProperty*>(FProperties->Items(AIndex));
}

// Sets both links of a child: the owner, by which ContentFreed and Group climb, and the change
// handler, by which a change climbs. An item moved from another owner needs this too, or its
// changes would still go to the old one.
void TdxSkinPersistent::Adopt(TdxSkinCustomPersistentObject* AChild) {
  AChild->SetOwner(this);
  AChild->SetOnChange(TNotifyEvent::Bind<&TdxSkinPersistent::SubItemChanged>(this));
}

TdxSkinProperty* TdxSkinPersistent::AddProperty(const String& AName, TClass APropertyClass) {
  TdxSkinProperty* result = TdxSkinProperty::Create(APropertyClass, this, AName);
  Adopt(result);
  FProperties->Add(result);
  Changed();
  return result;
}

void TdxSkinPersistent::BeginUpdate() { ++FLockCount; }

// Only the call that brings the count back to 0 announces: after two BeginUpdate calls the first
// EndUpdate leaves 1 and stays silent, the second announces. It does so even if nothing was
// changed in between. A call without a matching BeginUpdate does nothing, so the count never goes
// below 0.
void TdxSkinPersistent::EndUpdate() {
  if (FLockCount > 0 && --FLockCount == 0) Changed();
}

// Lets the lock go without announcing. Changes made under it have still set FModified and cleared
// FSorted, so look-ups stay right although no listener was told.
void TdxSkinPersistent::CancelUpdate() {
  if (FLockCount > 0) --FLockCount;
}

// Clearing is a change like any other: the tables resolve again on what is
// left and the look-and-feels drawn from the skin are refreshed. The change
// runs user code that may free this object: nothing of it is touched after.
void TdxSkinPersistent::Clear() {
  if (FProperties->Count() == 0) return;
  FProperties->Clear();
  ContentFreed();
  Changed();
}

void TdxSkinPersistent::DeleteProperty(TdxSkinProperty* AProperty) {
  const int index = FProperties->IndexOf(AProperty);
  if (index < 0) return;
  FProperties->Delete(index);
  TObject::Free(AProperty);
  ContentFreed();
  Changed();
}

// Whoever points into the skin lets go at once, not at the change that
// follows the free: that change waits while any object between the freed
// content and the skin holds its changes back (the skin, a group, an
// element), and a listener that raises on it keeps it from the listeners
// after that one.
void TdxSkinPersistent::ContentFreed() {
  // The climb starts at the object itself, so a skin that clears its own lists is found at the
  // first step; from an element it goes by way of the group. A tree not placed in a skin ends at a
  // null owner and nothing is announced.
  TPersistent* owner = this;
  while (owner) {
    if (auto* skin = dynamic_cast<TdxSkin*>(owner)) return skin->AnnounceContentFreed();
    auto* object = dynamic_cast<TdxSkinCustomPersistentObject*>(owner);
    owner = object ? object->Owner() : nullptr;
  }
}

// The new order lasts until the next look-up by name, because Changed clears FSorted and the sort
// then puts the names in order again. Only between equal names does the swap remain, as the sort
// is stable.
void TdxSkinPersistent::ExchangeProperty(int AIndex1, int AIndex2) {
  FProperties->Exchange(AIndex1, AIndex2);
  Changed();
}

// Sorting is put off until a name is looked up, so adding many items costs one sort and not one
// for each. Whatever adds, renames or moves an item must go through Changed, or FSorted stays true
// over a list that is out of order.
void TdxSkinPersistent::Sort() {
  if (FSorted) return;
  FSorted = true;
  DoSort();
}

void TdxSkinPersistent::DoSort() { SortList(FProperties); }

void TdxSkinPersistent::SortList(TList* AList) {
  // A stable order for equal names keeps duplicates where they were added.
  std::vector<void*> items(AList->Count());
  for (int i = 0; i < AList->Count(); ++i) items[i] = AList->Get(i);
  std::stable_sort(items.begin(), items.end(), [](void* a, void* b) { return CompareByName(a, b) < 0; });
  for (int i = 0; i < AList->Count(); ++i) AList->Put(i, items[i]);
}

// AList must already be sorted by CompareByName's order. With duplicates the result is the one the
// halving lands on, not the first: among three items of the same name, low 0 and high 2 give index
// 1. An empty list starts with high at -1 and returns null.
TdxSkinCustomPersistentObject* TdxSkinPersistent::FindInList(TList* AList, const String& AName) {
  int low = 0, high = AList->Count() - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    auto* item = static_cast<TdxSkinCustomPersistentObject*>(AList->Get(middle));
    const int compare = AnsiCompareStr(item->Name(), AName);
    if (compare < 0)
      low = middle + 1;
    else if (compare > 0)
      high = middle - 1;
    else
      return item;
  }
  return nullptr;
}

TdxSkinProperty* TdxSkinPersistent::GetPropertyByName(const String& AName) {
  Sort();
  return static_cast<TdxSkinProperty*>(FindInList(FProperties, AName));
}

// The flags are set even under a lock, so a look-up inside BeginUpdate and EndUpdate sorts again
// as it should. DoChange comes last because it runs user code that may free this object.
void TdxSkinPersistent::Changed() {
  FModified = true;
  FSorted = false;
  if (FLockCount == 0) DoChange();
}

void TdxSkinPersistent::SubItemChanged(TObject*) { Changed(); }

// Adds to what the target already holds and clears nothing: a source with 3 properties given to a
// target with 2 leaves 5. A caller that wants an exact copy has to start from an empty target, as
// CloneNamed does.
void TdxSkinPersistent::AppendClones(TList* ASource, TList* ATarget) {
  // Counted once: an object given itself copies what it held, not its copies.
  const int count = ASource->Count();
  for (int i = 0; i < count; ++i) {
    auto* clone = static_cast<TdxSkinCustomPersistentObject*>(ASource->Get(i))->Clone();
    Adopt(clone);
    ATarget->Add(clone);
  }
}

void TdxSkinPersistent::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TdxSkinPersistent*>(Source);
  if (!source) return inherited::Assign(Source);
  InUpdate([&] { AppendClones(source->FProperties, FProperties); });
}

// ---------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------

String TdxSkinProperty::Description(TClass APropertyClass) {
  // The name shown for a property class: TdxSkinIntegerProperty gives Integer and TdxSkinColor
  // gives Color.
  return ReplaceIgnoreCase(ReplaceIgnoreCase(APropertyClass->Name, L"TdxSkin"), L"Property");
}

// Before SkinsCoreStart there is no list, and the class then goes only to the general registry,
// where FindRegistered does not look. Registering a class twice keeps one entry, so the single
// removal in Unregister is enough.
void TdxSkinProperty::Register(TClass APropertyClass) {
  if (auto* list = Engine().PropertyClasses) {
    if (std::find(list->begin(), list->end(), APropertyClass) == list->end()) list->push_back(APropertyClass);
  }
  RegisterClass(APropertyClass);
}

void TdxSkinProperty::Unregister(TClass APropertyClass) {
  if (auto* list = Engine().PropertyClasses) std::erase(*list, APropertyClass);
  UnRegisterClass(APropertyClass);
}

bool TdxSkinProperty::IsRegistered(TClass APropertyClass) {
  auto* list = Engine().PropertyClasses;
  return list && std::find(list->begin(), list->end(), APropertyClass) != list->end();
}

TClass TdxSkinProperty::FindRegistered(const String& AClassName) {
  if (auto* list = Engine().PropertyClasses)
    for (TClass cls : *list)
      if (cls->Name == AClassName) return cls;
  return nullptr;
}

// The class is checked before anything is made: it must descend from TdxSkinProperty, which the
// cast below relies on, and have a plain constructor. The result is in no list yet; AddProperty
// adopts and stores it.
TdxSkinProperty* TdxSkinProperty::Create(TClass APropertyClass, TPersistent* AOwner, const String& AName) {
  if (!APropertyClass || !APropertyClass->InheritsFrom(TdxSkinProperty::StaticClass()) || !APropertyClass->Create)
    throw EdxSkin(cxLookUpResourceString(&sdxSkinNotPropertyClass));
  auto* result = static_cast<TdxSkinProperty*>(APropertyClass->NewInstance());
  result->Init(AOwner, AName);
  return result;
}

// A property class that does not override this equals nothing, so an element that holds such a
// property compares as different even from its own copy.
bool TdxSkinProperty::Compare(TdxSkinProperty*) { return false; }

// Copies the value through SetValue, so an equal value announces nothing. The name is not copied:
// CloneNamed has set it before.
#define DX_SKIN_PROPERTY_COMMON(Cls)                                                  \
  TdxSkinCustomPersistentObject* Cls::NewOfSameClass() const { return Make<Cls>(); } \
  void Cls::Assign(TPersistent* Source) {                                             \
    if (auto* source = dynamic_cast<Cls*>(Source))                                    \
      SetValue(source->FValue);                                                       \
    else                                                                              \
      inherited::Assign(Source);                                                      \
  }

// Same is an expression written with the names AValue and FValue, and it serves both functions.
// Compare therefore binds the other object's value to a local called AValue; renaming it, or the
// setter's parameter, would break each use of the macro. Compare also asks for equal names, which
// the setter has no need of.
#define DX_SKIN_PROPERTY_SETTER(Cls, T, Same)   \
  void Cls::SetValue(const T& AValue) {         \
    if (Same) return;                           \
    FValue = AValue;                            \
    DoChange();                                 \
  }                                             \
  bool Cls::Compare(TdxSkinProperty* AProperty) { \
    auto* other = dynamic_cast<Cls*>(AProperty);  \
    if (!other || other->Name() != Name()) return false; \
    const T& AValue = other->FValue;            \
    return Same;                                \
  }

// Sizes are compared field by field, and strings through AnsiCompareStr, so a string that differs
// only in case counts as a new value.
DX_SKIN_PROPERTY_COMMON(TdxSkinIntegerProperty)
DX_SKIN_PROPERTY_SETTER(TdxSkinIntegerProperty, int, AValue == FValue)
DX_SKIN_PROPERTY_COMMON(TdxSkinBooleanProperty)
DX_SKIN_PROPERTY_SETTER(TdxSkinBooleanProperty, bool, AValue == FValue)
DX_SKIN_PROPERTY_COMMON(TdxSkinColor)
DX_SKIN_PROPERTY_SETTER(TdxSkinColor, TColor, AValue == FValue)
DX_SKIN_PROPERTY_COMMON(TdxSkinRectProperty)
DX_SKIN_PROPERTY_SETTER(TdxSkinRectProperty, TRect, AValue == FValue)
DX_SKIN_PROPERTY_COMMON(TdxSkinSizeProperty)
DX_SKIN_PROPERTY_SETTER(TdxSkinSizeProperty, TSize, AValue.cx == FValue.cx && AValue.cy == FValue.cy)
DX_SKIN_PROPERTY_COMMON(TdxSkinStringProperty)
DX_SKIN_PROPERTY_SETTER(TdxSkinStringProperty, String, AnsiCompareStr(AValue, FValue) == 0)
#undef DX_SKIN_PROPERTY_COMMON
#undef DX_SKIN_PROPERTY_SETTER

TdxSkinCustomPersistentObject* TdxSkinBorder::NewOfSameClass() const { return Make<TdxSkinBorder>(); }

void TdxSkinBorder::SetColor(TColor AValue) {
  if (AValue == FColor) return;
  FColor = AValue;
  DoChange();
}

void TdxSkinBorder::SetThin(int AValue) {
  if (AValue == FThin) return;
  FThin = AValue;
  DoChange();
}

// Each setter's change runs user code that may free the skin, this border
// and a source in it included.
void TdxSkinBorder::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TdxSkinBorder*>(Source);
  if (!source) return;
  // The kind is set without a change of its own. The colour is read before SetThin, since the
  // source may be gone once that change has been told; the alive scope then guards this border for
  // the second setter.
  FKind = source->FKind;
  const TColor color = source->FColor;
  TAliveScope alive{this};
  SetThin(source->FThin);
  if (alive) SetColor(color);
}

// The name is left out here, unlike in the plain value properties: the kind tells which side the
// border is.
bool TdxSkinBorder::Compare(TdxSkinProperty* AProperty) {
  auto* other = dynamic_cast<TdxSkinBorder*>(AProperty);
  return other && other->FColor == FColor && other->FThin == FThin && other->FKind == FKind;
}

TdxSkinBorders::TdxSkinBorders() {
  // The names stand in the order of TcxBorder, because the index is cast to the kind: index 2 is
  // named Right and gets TcxBorder(2). Assign and Compare pair the borders by the same index.
  static const wchar_t* const names[] = {L"Left", L"Top", L"Right", L"Bottom"};
  Init(nullptr, L"Borders");
  for (int i = 0; i < 4; ++i) {
    FBorders[i] = Make<TdxSkinBorder>();
    FBorders[i]->Init(this, names[i]);
    FBorders[i]->FKind = TcxBorder(i);
    FBorders[i]->SetOnChange(TNotifyEvent::Bind<&TdxSkinBorders::BorderChanged>(this));
  }
}

TdxSkinBorders::~TdxSkinBorders() {
  for (TdxSkinBorder* border : FBorders) TObject::Free(border);
}

TdxSkinCustomPersistentObject* TdxSkinBorders::NewOfSameClass() const { return Make<TdxSkinBorders>(); }

void TdxSkinBorders::BorderChanged(TObject*) { DoChange(); }

void TdxSkinBorders::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TdxSkinBorders*>(Source);
  if (!source) return inherited::Assign(Source);
  // Both sides are watched, because a change told for one border may free either object before the
  // next index is read.
  TAliveScope alive{this, source};
  for (int i = 0; i < 4 && alive; ++i) FBorders[i]->Assign(source->FBorders[i]);
}

bool TdxSkinBorders::Compare(TdxSkinProperty* AProperty) {
  auto* other = dynamic_cast<TdxSkinBorders*>(AProperty);
  if (!other) return false;
  for (int i = 0; i < 4; ++i)
    if (!FBorders[i]->Compare(other->FBorders[i])) return false;
  return true;
}

// ---------------------------------------------------------------------------
// TdxSkinElement
// ---------------------------------------------------------------------------

TdxSkinElement::TdxSkinElement()
    : FImage(Make<TdxSkinImage>(this)),
      FGlyph(Make<TdxSkinImage>(this)),
      FBorders(Make<TdxSkinBorders>()),
      FCanvas(Make<TdxSkinCanvas>()),
      FChangeStamp(NextElementStamp()) {
  // Both images and the borders report through one handler, so a change in any part is treated as
  // a change of the element.
  const TNotifyEvent changed = TNotifyEvent::Bind<&TdxSkinElement::PartChanged>(this);
  FImage->SetOnChange(changed);
  FGlyph->SetOnChange(changed);
  FBorders->SetOwner(this);
  FBorders->SetOnChange(changed);
}

TdxSkinElement::~TdxSkinElement() {
  if (FBrush && GdipDeleteBrush) GdipDeleteBrush(FBrush);
  TObject::Free(FCanvas);
  TObject::Free(FBorders);
  TObject::Free(FGlyph);
  TObject::Free(FImage);
}

TdxSkinCustomPersistentObject* TdxSkinElement::NewOfSameClass() const { return Make<TdxSkinElement>(); }

// Before the change is told: its listeners may free this element.
void TdxSkinElement::Changed() {
  // The stamp is renewed even while a lock holds the announcement back, so whoever compares stamps
  // sees the change before any listener does.
  FChangeStamp = NextElementStamp();
  inherited::Changed();
}

// There is no early exit for an equal colour, because SetAlpha passes the current one to bring the
// new alpha into the brush. An existing brush is recoloured and not made again. With clDefault or
// clNone, or before GDI+ is ready, the brush is left as it was.
void TdxSkinElement::SetColor(TColor AValue) {
  FColor = AValue;
  FIsColorAssigned = AValue != clDefault && AValue != clNone;
  if (FIsColorAssigned && dxIsGdiPlusReady()) {
    const ARGB color = dxMakeGpColor(AValue, FAlpha);
    if (FBrush)
      GdipSetSolidFillColor(FBrush, color);
    else if (GdipCreateSolidFill(color, &FBrush) != GpOk)
      FBrush = nullptr;
  }
  Changed();
}

void TdxSkinElement::SetAlpha(Byte AValue) {
  if (AValue == FAlpha) return;
  FAlpha = AValue;
  SetColor(FColor);
}

// A count below 1 becomes 1, so setting 0 on an element that has 1 changes nothing. Both images
// are marked dirty before the change is told, so that no listener meets the new count with images
// still prepared for the old one.
void TdxSkinElement::SetImageCount(int AValue) {
  AValue = std::max(AValue, 1);
  if (AValue == FImageCount) return;
  FImageCount = AValue;
  FImage->SetDirty();
  FGlyph->SetDirty();
  Changed();
}

void TdxSkinElement::SetContentOffset(const TRect& AValue) {
  if (AValue == FContentOffset) return;
  FContentOffset = AValue;
  Changed();
}

void TdxSkinElement::SetTextColor(TColor AValue) {
  FTextColor = AValue;
  Changed();
}

void TdxSkinElement::SetMinSize(const TSize& AValue) {
  if (AValue.cx == FMinSize.cx && AValue.cy == FMinSize.cy) return;
  FMinSize = AValue;
  Changed();
}

// A picture, if there is one, decides alone and the colour and alpha are not asked. Without one,
// an alpha of 254 or less, or no colour at all, counts as see-through.
bool TdxSkinElement::IsAlphaUsed() {
  if (!FImage->Empty()) return FImage->Texture()->IsAlphaUsed();
  return FAlpha < 255 || FColor == clNone;
}

TdxSkinControlGroup* TdxSkinElement::Group() const { return dynamic_cast<TdxSkinControlGroup*>(Owner()); }

// An element in a group named Bars gives Bars followed by one backslash; without a group only the
// backslash is left.
String TdxSkinElement::Path() const {
  TdxSkinControlGroup* group = Group();
  return (group ? group->Name() : String()) + L"\\";
}

TSize TdxSkinElement::Size() { return FImage->Size(); }

// The element Button gives Button_Glyph.png for its own glyph and Button_Image.png for any other
// pointer, null included.
String TdxSkinElement::GetImageFileName(TdxSkinImage* AImage) const {
  return Name() + (AImage == FGlyph ? L"_Glyph.png" : L"_Image.png");
}

void TdxSkinElement::SetStateMapping(const std::vector<TdxSkinElementState>& AStates) {
  // The image's change runs user code that may free the skin with this element.
  TAliveScope alive{this};
  FImage->SetStateMapping(AStates);
  if (alive) FGlyph->SetStateMapping(AStates);
}

void TdxSkinElement::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TdxSkinElement*>(Source);
  if (!source) return inherited::Assign(Source);
  // One update spans all the parts, so the copying is announced as a whole. FAlpha is set directly
  // ahead of SetColor, which then builds the brush from the new alpha and colour together; in the
  // other order the brush would keep the old alpha.
  InUpdate([&] {
    FImage->Assign(source->FImage);
    FGlyph->Assign(source->FGlyph);
    FAlpha = source->FAlpha;
    SetColor(source->FColor);
    SetContentOffset(source->FContentOffset);
    SetImageCount(source->FImageCount);
    FBorders->Assign(source->FBorders);
    SetMinSize(source->FMinSize);
    SetTextColor(source->FTextColor);
    inherited::Assign(Source);
  });
}

// Pairs the properties by position and not by name: A, B against B, A is unequal although both
// hold the same. The count is checked first, so the index is valid on both sides.
bool TdxSkinElement::CompareProperties(TdxSkinPersistent* APersistent) {
  if (APersistent->PropertyCount() != PropertyCount()) return false;
  for (int i = 0; i < PropertyCount(); ++i)
    if (!APersistent->Properties(i)->Compare(Properties(i))) return false;
  return true;
}

// Name and plain values come first, and the images are compared only when all else agrees. Stamp,
// state and owner take no part, so a clone in another group can still be equal.
bool TdxSkinElement::Compare(TdxSkinElement* AElement) {
  return AElement && AElement->Name() == Name() && AElement->FColor == FColor &&
         AElement->FImageCount == FImageCount && AElement->FAlpha == FAlpha &&
         AElement->FTextColor == FTextColor && AElement->FMinSize.cx == FMinSize.cx &&
         AElement->FMinSize.cy == FMinSize.cy && AElement->FContentOffset == FContentOffset &&
         FBorders->Compare(AElement->FBorders) && CompareProperties(AElement) &&
         FImage->Compare(AElement->FImage) && FGlyph->Compare(AElement->FGlyph);
}

// A state's own colour is an optional property. If it is absent, not a TdxSkinColor or set to
// clDefault, the element's general text colour is used, as it is for the states not listed here.
// The look-up may sort the properties, which is why this method is not const.
TColor TdxSkinElement::GetTextColor(TcxButtonState AState) {
  const wchar_t* name = nullptr;
  switch (AState) {
    case cxbsHot: name = L"TextColorHot"; break;
    case cxbsPressed: name = L"TextColorPressed"; break;
    case cxbsDisabled: name = L"TextColorDisabled"; break;
    default: break;
  }
  if (name)
    if (auto* color = dynamic_cast<TdxSkinColor*>(GetPropertyByName(name)))
      if (color->Value() != clDefault) return color->Value();
  return FTextColor;
}

// ---------------------------------------------------------------------------
// TdxSkinControlGroup
// ---------------------------------------------------------------------------

TdxSkinControlGroup::TdxSkinControlGroup() : FElements(Make<TcxObjectList>()) {}

TdxSkinControlGroup::~TdxSkinControlGroup() { TObject::Free(FElements); }

TdxSkinCustomPersistentObject* TdxSkinControlGroup::NewOfSameClass() const { return Make<TdxSkinControlGroup>(); }

TdxSkinElement* TdxSkinControlGroup::AddElement(const String& AName) {
  return AddElementEx(AName, TdxSkinElement::StaticClass());
}

// Takes a program's own element class as long as it descends from TdxSkinElement and has a plain
// constructor, which cloning the group needs later as well. Both are checked before anything is
// made, so a refusal leaves the group unchanged.
TdxSkinElement* TdxSkinControlGroup::AddElementEx(const String& AName, TdxSkinElementClass AElementClass) {
  if (!AElementClass || !AElementClass->InheritsFrom(TdxSkinElement::StaticClass()) || !AElementClass->Create)
    throw EdxSkin(cxLookUpResourceString(&sdxSkinNotElementClass));
  auto* result = static_cast<TdxSkinElement*>(AElementClass->NewInstance());
  result->Init(this, AName);
  Adopt(result);
  FElements->Add(result);
  Changed();
  return result;
}

void TdxSkinControlGroup::Delete(int AIndex) {
  TObject* element = FElements->Items(AIndex);
  // The plain list's Delete only takes the pointer out, which leaves the freeing to the next line.
  // The element is thus out of the list before its destructor runs, and a look-up can no longer
  // reach it.
  FElements->TList::Delete(AIndex);
  TObject::Free(element);
  ContentFreed();
  Changed();
}

void TdxSkinControlGroup::RemoveElement(TdxSkinElement* AElement) {
  const int index = FElements->IndexOf(AElement);
  if (index >= 0) Delete(index);
}

void TdxSkinControlGroup::ExchangeElements(int AIndex1, int AIndex2) {
  FElements->Exchange(AIndex1, AIndex2);
  Changed();
}

TdxSkinElement* TdxSkinControlGroup::GetElementByName(const String& AName) {
  Sort();
  return static_cast<TdxSkinElement*>(FindInList(FElements, AName));
}

// One FSorted flag stands for both lists, so both must be sorted here; leaving one out would make
// its look-ups search an unsorted list.
void TdxSkinControlGroup::DoSort() {
  inherited::DoSort();
  SortList(FElements);
}

void TdxSkinControlGroup::Clear() {
  if (FProperties->Count() == 0 && FElements->Count() == 0) return;
  FProperties->Clear();
  FElements->Clear();
  ContentFreed();
  Changed();
}

void TdxSkinControlGroup::ClearModified() {
  SetModified(false);
  for (int i = 0; i < Count(); ++i) Elements(i)->SetModified(false);
}

// The group's own state counts as well, so a group that is itself unassigned is reported even when
// it has no elements.
bool TdxSkinControlGroup::HasMissingElements() const {
  if (State().Contains(sosUnassigned)) return true;
  for (int i = 0; i < Count(); ++i)
    if (Elements(i)->State().Contains(sosUnassigned)) return true;
  return false;
}

TdxSkin* TdxSkinControlGroup::Skin() const { return dynamic_cast<TdxSkin*>(Owner()); }

void TdxSkinControlGroup::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TdxSkinControlGroup*>(Source);
  if (!source) return inherited::Assign(Source);
  // The inherited Assign adds the properties and runs inside the same update, so elements and
  // properties are announced together.
  InUpdate([&] {
    AppendClones(source->FElements, FElements);
    inherited::Assign(Source);
  });
}

// ---------------------------------------------------------------------------
// TdxSkin
// ---------------------------------------------------------------------------

TdxSkin::TdxSkin(const String& AName, bool ALoadOnCreate, HINSTANCE hInst)
    : FColors(Make<TcxObjectList>()), FGroups(Make<TcxObjectList>()), FName(AName) {
  // The FName in the initializer list is a member of this class, apart from the one the base class
  // keeps, so Init is needed to set the other.
  Init(nullptr, AName);
  if (ALoadOnCreate) {
    try {
      LoadFromResource(hInst);
    } catch (...) {
      // A constructor that raises does not get its own destructor run, so these two lists must be
      // freed by hand. The property list belongs to the base class, whose destructor does run.
      TObject::Free(FGroups);
      TObject::Free(FColors);
      throw;
    }
  }
}

TdxSkin::~TdxSkin() {
  // The listeners let go of the content, but hear of no change from a skin
  // on its way out.
  BeginUpdate();
  Clear();
  TObject::Free(FGroups);
  TObject::Free(FColors);
}

// Nothing is loaded, so the copy starts empty and Assign's additions make up its whole content.
TdxSkinCustomPersistentObject* TdxSkin::NewOfSameClass() const { return Make<TdxSkin>(String(), false, nullptr); }

// The lock joins the steps into one announcement: without it SetValue would announce the colour,
// still at its starting value or not, and Changed would do so again. Inside a caller's own lock
// nothing is announced until that one ends.
TdxSkinColor* TdxSkin::AddColor(const String& AName, TColor AColor) {
  BeginUpdate();
  auto* result = Make<TdxSkinColor>();
  result->Init(this, AName);
  Adopt(result);
  FColors->Add(result);
  result->SetValue(AColor);
  Changed();
  EndUpdate();
  return result;
}

TdxSkinControlGroup* TdxSkin::AddGroup(const String& AName) {
  auto* result = Make<TdxSkinControlGroup>();
  result->Init(this, AName);
  Adopt(result);
  FGroups->Add(result);
  Changed();
  return result;
}

TdxSkinColor* TdxSkin::GetColorByName(const String& AName) {
  Sort();
  return static_cast<TdxSkinColor*>(FindInList(FColors, AName));
}

TdxSkinControlGroup* TdxSkin::GetGroupByName(const String& AName) {
  Sort();
  return static_cast<TdxSkinControlGroup*>(FindInList(FGroups, AName));
}

void TdxSkin::DeleteProperty(TdxSkinProperty* AProperty) {
  // An object is in one list only, and the change that a removal announces
  // runs user code that may free this skin: nothing of it is touched after.
  if (FProperties->IndexOf(AProperty) >= 0) return inherited::DeleteProperty(AProperty);
  // Colours are properties by class but live in a list of their own, so a property not found above
  // may still be one of them. A pointer found in neither list is ignored.
  const int index = FColors->IndexOf(AProperty);
  if (index < 0) return;
  FColors->TList::Delete(index);
  TObject::Free(AProperty);
  ContentFreed();
  Changed();
}

void TdxSkin::ExchangeColors(int AIndex1, int AIndex2) {
  FColors->Exchange(AIndex1, AIndex2);
  Changed();
}

void TdxSkin::ExchangeGroups(int AIndex1, int AIndex2) {
  FGroups->Exchange(AIndex1, AIndex2);
  Changed();
}

void TdxSkin::DoSort() {
  inherited::DoSort();
  SortList(FGroups);
  SortList(FColors);
}

void TdxSkin::Clear() {
  // An already empty skin announces nothing, neither freed content nor a change.
  if (FProperties->Count() == 0 && FGroups->Count() == 0 && FColors->Count() == 0) return;
  FProperties->Clear();
  FGroups->Clear();
  FColors->Clear();
  ContentFreed();
  Changed();
}

void TdxSkin::ClearModified() {
  SetModified(false);
  for (int i = 0; i < GroupCount(); ++i) Groups(i)->ClearModified();
}

bool TdxSkin::HasMissingElements() const {
  for (int i = 0; i < GroupCount(); ++i)
    if (Groups(i)->HasMissingElements()) return true;
  return false;
}

void TdxSkin::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TdxSkin*>(Source);
  if (!source) return inherited::Assign(Source);
  InUpdate([&] {
    AppendClones(source->FColors, FColors);
    AppendClones(source->FGroups, FGroups);
    inherited::Assign(Source);
  });
}

// The copy keeps this skin's name, whatever name is asked for: a skin is
// found again by the name its stream stored.
TdxSkin* TdxSkin::Clone(const String&) {
  auto* result = static_cast<TdxSkin*>(CloneNamed(FName));
  result->SetName(FName);
  return result;
}

// Listeners are not owned, so each must be removed before it is freed. One added twice is told
// twice, and RemoveListener takes out one entry for each call.
void TdxSkin::AddListener(IdxSkinChangeListener* AListener) {
  if (AListener) FListeners.push_back(AListener);
}

// Letting go runs no user code, so nothing here can free the skin.
void TdxSkin::AnnounceContentFreed() {
  // DoChange compares this count before and after a round to learn whether a listener freed
  // content meanwhile.
  ++FContentFreedCount;
  // The loop runs over a copy, since a listener may add or remove others as it is told. The
  // look-up in the live list skips those removed in the meantime, whose pointers may be dead.
  const std::vector<IdxSkinChangeListener*> listeners = FListeners;
  for (IdxSkinChangeListener* listener : listeners)
    if (std::find(FListeners.begin(), FListeners.end(), listener) != FListeners.end())
      listener->HandleSkinContentFreed(this);
}

void TdxSkin::RemoveListener(IdxSkinChangeListener* AListener) {
  auto it = std::find(FListeners.begin(), FListeners.end(), AListener);
  if (it != FListeners.end()) FListeners.erase(it);
}

void TdxSkin::DoChange() {
  // The lock comes back whatever a listener does, or the skin would never
  // announce a change again. A listener's change runs user code (a skin table
  // refreshes the look-and-feels), which may free this skin, taking its
  // painter out of the registry: nothing of the skin is touched after that.
  //
  // A listener that frees content while the others are told (it loads the
  // skin anew, or clears it) leaves those told before it having let go of
  // what they had resolved, and the change it made is not announced while
  // this one is: every listener is told once more, so that all of them end
  // up with the skin as it now is. Once only, whatever the second round does.
  TAliveScope alive{this};
  ++FLockCount;
  try {
    // With listeners A, B and C, if B clears the skin, C hears the rest of round one and then A, B
    // and C are told again. If no content was freed, the count is unchanged and one round is
    // enough.
    for (int round = 0; round < 2; ++round) {
      const UInt64 freed = FContentFreedCount;
      const std::vector<IdxSkinChangeListener*> listeners = FListeners;
      for (IdxSkinChangeListener* listener : listeners) {
        if (std::find(FListeners.begin(), FListeners.end(), listener) != FListeners.end())
          listener->HandleSkinChange(this);
        if (!alive) return;
      }
      if (FContentFreedCount == freed) break;
    }
  } catch (...) {
    if (alive) --FLockCount;
    throw;
  }
  // FOnSkinChange comes after the lock is back, so a change made in it is announced in its own
  // right. It may free the skin, so it has to stay the last step.
  --FLockCount;
  if (FOnSkinChange) FOnSkinChange(this);
}

// Moves the items themselves, not clones, so pointers to them stay valid and the source is left
// empty. ASource must be another skin: a list moved onto itself would grow as fast as the loop
// runs. Nothing is announced and FSorted is not cleared, so the caller has to call Changed before
// a look-up by name.
void TdxSkin::TakeContent(TdxSkin* ASource) {
  auto move = [this](TcxObjectList* from, TcxObjectList* to) {
    for (int i = 0; i < from->Count(); ++i) {
      auto* item = static_cast<TdxSkinCustomPersistentObject*>(from->Items(i));
      Adopt(item);
      to->Add(item);
    }
    // Clear would free the items if the source still owned them, and they now belong to the
    // target. Ownership is switched on again for whatever the source holds later.
    from->SetOwnObjects(false);
    from->Clear();
    from->SetOwnObjects(true);
  };
  move(ASource->FColors, FColors);
  move(ASource->FProperties, FProperties);
  move(ASource->FGroups, FGroups);
  FName = ASource->FName;
  FVersion = ASource->FVersion;
}

// ---------------------------------------------------------------------------
// Module
// ---------------------------------------------------------------------------

TdxSkinElement* dxSkinEmptyElement() { return Engine().EmptyElement; }
// Null before SkinsCoreStart and after SkinsCoreStop, as is the empty element above. The module
// keeps ownership of both, so callers must not free them.
TdxSkinPartStream* dxSkinPartStream() { return Engine().PartStream; }

namespace {

// Returning a pointer loses the array's length: the loops in SkinsCoreStart and SkinsCoreStop
// carry the 3 themselves and must change with the list.
const TClass* SkinClasses() {
  static const TClass classes[] = {TdxSkinControlGroup::StaticClass(), TdxSkinElement::StaticClass(),
                                   TdxSkinImage::StaticClass()};
  return classes;
}

// Here the count carried by both loops is 6. The border classes are not in the list, so
// FindRegistered does not find them unless they are registered elsewhere.
const TClass* PropertyClasses() {
  static const TClass classes[] = {TdxSkinIntegerProperty::StaticClass(), TdxSkinColor::StaticClass(),
                                   TdxSkinRectProperty::StaticClass(),    TdxSkinSizeProperty::StaticClass(),
                                   TdxSkinBooleanProperty::StaticClass(), TdxSkinStringProperty::StaticClass()};
  return classes;
}

void SkinsCoreStart() {
  TSkinEngine& engine = Engine();
  engine.EmptyElement = Make<TdxSkinEmptyElement>();
  // The list must exist before the Register calls below, which would otherwise pass over it
  // without a word.
  engine.PropertyClasses = new std::vector<TClass>();
  engine.PartStream = Make<TdxSkinPartStream>(nullptr);
  for (int i = 0; i < 3; ++i) RegisterClass(SkinClasses()[i]);
  for (int i = 0; i < 6; ++i) TdxSkinProperty::Register(PropertyClasses()[i]);
  // GDI+ is not started here, nor the PNG encoder looked up: the built-in
  // skin's step starts GDI+ before it registers its painter, and the first
  // picture written looks the encoder up (the image classes do).
}

void SkinsCoreStop() {
  TSkinEngine& engine = Engine();
  // The list doubles as the sign that the module was started, so a stop without a start, or a
  // second stop, does nothing.
  if (!engine.PropertyClasses) return;
  // Every class leaves the registry, the string property too, before the
  // list they are kept in goes.
  for (int i = 0; i < 3; ++i) UnRegisterClass(SkinClasses()[i]);
  for (int i = 0; i < 6; ++i) TdxSkinProperty::Unregister(PropertyClasses()[i]);
  delete engine.PropertyClasses;
  engine.PropertyClasses = nullptr;
  FreeAndNil(engine.PartStream);
  // The shared pointer is emptied before the element is freed, so code that asks for the empty
  // element during its destruction gets null and not a dying object.
  TdxSkinElement* empty = engine.EmptyElement;
  engine.EmptyElement = nullptr;
  TObject::Free(empty);
}

}  // namespace

// Nothing is built here: the start and stop steps are handed to the deferred loader as a pair, and
// dxSkinsCoreFinalize names the pair by its stop function, so both must pass the same one.
void dxSkinsCoreInitialize() { dxGetDeferredUnitsLoader()->AddUnit(&SkinsCoreStart, &SkinsCoreStop); }

void dxSkinsCoreFinalize() { dxGetDeferredUnitsLoader()->RemoveUnit(&SkinsCoreStop); }
