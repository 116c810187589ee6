/*
 * Shares visual styles between components and reports when a style changes or goes away. A style
 * keeps a list of listeners; slot collections are such listeners, holding styles by index and
 * optionally falling back on a style sheet, which has slots of its own and may be based on another
 * sheet. A change travels from the style to each collection holding it, then to the owner's code,
 * and from a sheet's own slots on to the users of that sheet. A repository lists styles and sheets
 * and frees those still in it at its end. Calls to cxStylesInitialize and cxStylesFinalize must be
 * paired.
 */
#include "foundation/cxStyles.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Controls.h"

#include <algorithm>

BEGIN_CLASS(TcxCustomStyle, TComponent, nullptr)
END_CLASS

BEGIN_CLASS(TcxStyle, TcxCustomStyle, (ConstructWith<TcxStyle, TComponent>))
  DefaultValue(b.Prop(L"AssignedValues", &TcxStyle::AssignedValues, &TcxStyle::SetAssignedValues), 0);
  // The four value properties are streamed only while their flag is in AssignedValues, so a value
  // that merely has its default is not written.
  b.Prop(L"Bitmap", &TcxStyle::Bitmap, &TcxStyle::SetBitmap).Stored = [](TObject* o) {
    return static_cast<TcxStyle*>(o)->AssignedValues().Contains(svBitmap);
  };
  b.Prop(L"Color", &TcxStyle::Color, &TcxStyle::SetColor, ColorTypeInfo()).Stored = [](TObject* o) {
    return static_cast<TcxStyle*>(o)->AssignedValues().Contains(svColor);
  };
  b.Prop(L"Font", &TcxStyle::Font, &TcxStyle::SetFont).Stored = [](TObject* o) {
    return static_cast<TcxStyle*>(o)->AssignedValues().Contains(svFont);
  };
  b.Prop(L"TextColor", &TcxStyle::TextColor, &TcxStyle::SetTextColor, ColorTypeInfo()).Stored = [](TObject* o) {
    return static_cast<TcxStyle*>(o)->AssignedValues().Contains(svTextColor);
  };
END_CLASS

BEGIN_CLASS(TcxStyleRepository, TComponent, (ConstructWith<TcxStyleRepository, TComponent>))
  DefaultValue(b.Prop(L"Scalable", &TcxStyleRepository::Scalable, &TcxStyleRepository::SetScalable), 0);
END_CLASS

IMPLEMENT_CLASS(TcxCustomStyles, TcxInterfacedPersistent, (ConstructWith<TcxCustomStyles, TPersistent>))

BEGIN_CLASS(TcxCustomStyleSheet, TcxComponent, (ConstructWith<TcxCustomStyleSheet, TComponent>))
  b.Prop(L"Caption", &TcxCustomStyleSheet::Caption, &TcxCustomStyleSheet::SetCaption).Stored = [](TObject* o) {
    // Only a caption of the sheet's own: an empty one reads as the name.
    auto* sheet = static_cast<TcxCustomStyleSheet*>(o);
    return !sheet->Caption().empty() && sheet->Caption() != sheet->Name();
  };
END_CLASS

namespace {

// Null counts as not loading, which lets IsOwnerLoading pass in the result of a failed cast.
bool IsLoading(TComponent* c) { return c && c->ComponentState().Contains(csLoading); }

// Null passes through and means no repository; a parent of another class raises instead of being
// dropped silently.
TcxStyleRepository* RepositoryParent(TComponent* AParent) {
  if (!AParent) return nullptr;
  auto* repository = dynamic_cast<TcxStyleRepository*>(AParent);
  if (!repository) throw EInvalidCast(L"Invalid class typecast");
  return repository;
}

}  // namespace

// ---------------------------------------------------------------------------
// TcxCustomStyle
// ---------------------------------------------------------------------------

TcxCustomStyle::TcxCustomStyle(TComponent* AOwner) : TComponent(AOwner) {}

TcxCustomStyle::~TcxCustomStyle() {
  RemoveAllListeners();   // nothing left when Free ran BeforeDestruction
  // Leaves the repository's list, or its Clear would free this style a second time.
  SetStyleRepository(nullptr);
}

void TcxCustomStyle::BeforeDestruction() {
  TComponent::BeforeDestruction();
  // Listeners are told here, while the object is still complete: once the base destructor runs,
  // the font and bitmap of a TcxStyle are already gone.
  RemoveAllListeners();
}

void TcxCustomStyle::RemoveAllListeners() {
  // Set before the first report and left set: AddListener then refuses newcomers, and as each pass
  // below takes out at least one listener, the loop must end.
  FRemovingListeners = true;
  while (!FListeners.empty()) {
    IcxStyleChangeListener* listener = FListeners.back();
    listener->NotifyStyleRemoved(this);
    // A listener that forgot to leave would be asked again and again.
    auto it = std::find(FListeners.begin(), FListeners.end(), listener);
    if (it != FListeners.end()) FListeners.erase(it);
  }
}

void TcxCustomStyle::Changed() {
  // A listener's report runs its owner's code, which may free this style or other
  // listeners: each listener of the moment is told once, while it still listens
  // and while the style lives.
  const std::vector<IcxStyleChangeListener*> listeners = FListeners;
  TObjectWatch alive(this);
  // Runs from last to first. The test comes before the decrement, so three listeners are visited
  // as 2, 1, 0 and an empty list gives no pass in spite of the unsigned counter.
  for (size_t i = listeners.size(); i-- > 0;) {
    if (!alive) return;
    // Only the pointer is compared, so a listener that left the list and was freed by an earlier
    // report is never dereferenced.
    if (std::find(FListeners.begin(), FListeners.end(), listeners[i]) != FListeners.end())
      listeners[i]->NotifyStyleChanged(this);
  }
}

void TcxCustomStyle::AddListener(IcxStyleChangeListener* AListener) {
  // Nobody joins a style that is telling its listeners goodbye.
  if (!AListener || FRemovingListeners) return;
  // A listener is kept once, even if it holds the style in several slots; NotifyStyleChanged
  // spreads the single call over those slots itself.
  if (std::find(FListeners.begin(), FListeners.end(), AListener) == FListeners.end())
    FListeners.push_back(AListener);
}

// Removing an unknown listener does nothing. NotifyStyleRemoved relies on that when it leaves the
// same style once per slot.
void TcxCustomStyle::RemoveListener(IcxStyleChangeListener* AListener) {
  auto it = std::find(FListeners.begin(), FListeners.end(), AListener);
  if (it != FListeners.end()) FListeners.erase(it);
}

// Keeps the back pointer and the repository's list in step: a style is listed by the repository it
// points to. It joins at the end, so its index is the former count.
void TcxCustomStyle::SetStyleRepository(TcxStyleRepository* AValue) {
  if (FStyleRepository == AValue) return;
  if (FStyleRepository) std::erase(FStyleRepository->FItems, this);
  FStyleRepository = AValue;
  if (FStyleRepository) FStyleRepository->FItems.push_back(this);
}

int TcxCustomStyle::Index() const { return FStyleRepository ? FStyleRepository->StyleIndexOf(const_cast<TcxCustomStyle*>(this)) : -1; }

// The repository acts as the parent for streaming, while the owner may be a different component,
// such as the form.
TComponent* TcxCustomStyle::GetParentComponent() { return FStyleRepository; }

bool TcxCustomStyle::HasParent() { return FStyleRepository != nullptr; }

void TcxCustomStyle::SetParentComponent(TComponent* AParent) {
  // Ignored while loading, because ReadState has already taken the repository from the reader.
  if (!IsLoading(this)) SetStyleRepository(RepositoryParent(AParent));
}

void TcxCustomStyle::ReadState(TReader* Reader) {
  // While loading the stream names the parent: the repository the style was written in.
  if (auto* repository = dynamic_cast<TcxStyleRepository*>(Reader->Parent())) SetStyleRepository(repository);
  TComponent::ReadState(Reader);
}

// ---------------------------------------------------------------------------
// TcxStyle
// ---------------------------------------------------------------------------

TcxStyle::TcxStyle(TComponent* AOwner) : TcxCustomStyle(AOwner), FBitmap(Make<TBitmap>()), FFont(Make<TFont>()) {
  // Edits made directly on the font or bitmap object arrive through these handlers as well, so
  // SetFont and SetBitmap need only assign and leave flags and reports to them.
  FBitmap->OnChange = TNotifyEvent::Bind<&TcxStyle::BitmapChanged>(this);
  FFont->OnChange = TNotifyEvent::Bind<&TcxStyle::FontChanged>(this);
}

TcxStyle::~TcxStyle() {
  // The handlers are cut first, so nothing the two objects do while being freed can call back into
  // a half-destroyed style.
  FBitmap->OnChange = nullptr;
  FFont->OnChange = nullptr;
  FreeAndNil(FFont);
  FreeAndNil(FBitmap);
}

void TcxStyle::Changed() {
  // Under a lock, several changes collapse into one flag. Whoever releases the lock makes the
  // single report.
  if (FLockCount > 0) {
    FChangedWhileLocked = true;
    return;
  }
  TcxCustomStyle::Changed();
}

void TcxStyle::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TcxStyle*>(Source);
  if (!source) {
    TcxCustomStyle::Assign(Source);
    return;
  }
  ++FLockCount;
  try {
    SetBitmap(source->FBitmap);
    SetColor(source->FColor);
    SetFont(source->FFont);
    SetTextColor(source->FTextColor);
    // The flags are copied last because the calls above change them as a side effect: copying the
    // font can set svFont even though the source has it unassigned.
    SetAssignedValues(source->FAssignedValues);
  } catch (...) {
    --FLockCount;
    throw;
  }
  --FLockCount;
  // Inside an outer lock this Changed reports nothing and only sets the flag again, leaving the
  // report to the outer holder.
  if (FChangedWhileLocked) {
    FChangedWhileLocked = false;
    Changed();
  }
}

void TcxStyle::RestoreDefaults() {
  ++FLockCount;
  try {
    FAssignedValues = TcxStyleValues();
    FBitmap->Assign(nullptr);
    SetColor(clDefault);
    SetTextColor(clDefault);
    // Cleared again because the assignments above run the change handlers, which edit the flags.
    // The font object keeps its attributes and only loses its flag.
    FAssignedValues = TcxStyleValues();
  } catch (...) {
    --FLockCount;
    throw;
  }
  --FLockCount;
  // One report is made in any case, so the flag gathered under the lock is dropped rather than
  // tested.
  FChangedWhileLocked = false;
  Changed();
}

void TcxStyle::ReadState(TReader* Reader) {
  // The inherited call must come first: it enters the style into its repository and reads the font
  // height, and the scaling below needs both.
  TcxCustomStyle::ReadState(Reader);
  // A font written at another screen resolution keeps its size on this screen.
  // A font that is not assigned stays as it is: rescaling it would assign it.
  if (StyleRepository() && FAssignedValues.Contains(svFont))
    FFont->SetHeight(StyleRepository()->ScaleFontHeight(FFont->Height()));
}

// Moves only the flags. A colour whose flag is cleared here stays stored in its field.
void TcxStyle::SetAssignedValues(TcxStyleValues AValue) {
  if (FAssignedValues == AValue) return;
  FAssignedValues = AValue;
  Changed();
}

void TcxStyle::SetBitmap(TBitmap* AValue) { FBitmap->Assign(AValue); }

void TcxStyle::SetColor(TColor AValue) {
  if (AValue == FColor) return;
  FColor = AValue;
  // clDefault means no colour of its own: setting clRed turns svColor on, and setting clDefault
  // afterwards turns it off again.
  if (AValue == clDefault)
    FAssignedValues.Exclude(svColor);
  else
    FAssignedValues.Include(svColor);
  Changed();
}

void TcxStyle::SetFont(TFont* AValue) { FFont->Assign(AValue); }

void TcxStyle::SetTextColor(TColor AValue) {
  if (AValue == FTextColor) return;
  FTextColor = AValue;
  if (AValue == clDefault)
    FAssignedValues.Exclude(svTextColor);
  else
    FAssignedValues.Include(svTextColor);
  Changed();
}

void TcxStyle::BitmapChanged(TObject*) {
  // An empty bitmap counts as not assigned, so assigning null is the way to clear the flag.
  if (FBitmap->Empty())
    FAssignedValues.Exclude(svBitmap);
  else
    FAssignedValues.Include(svBitmap);
  Changed();
}

// Unlike a bitmap or a colour, a font has no value that means unassigned, so any change to it sets
// the flag.
void TcxStyle::FontChanged(TObject*) {
  FAssignedValues.Include(svFont);
  Changed();
}

// ---------------------------------------------------------------------------
// TcxStyleRepository
// ---------------------------------------------------------------------------

TcxStyleRepository::TcxStyleRepository(TComponent* AOwner) : TComponent(AOwner) {}

TcxStyleRepository::~TcxStyleRepository() {
  // Does nothing when BeforeDestruction has already emptied both lists; otherwise the work is done
  // here.
  ClearStyleSheets();
  Clear();
}

void TcxStyleRepository::BeforeDestruction() {
  TComponent::BeforeDestruction();
  // Sheets go before styles: a sheet then releases its slots while the styles in them still live,
  // and freeing the styles afterwards has fewer slots to clear and report.
  ClearStyleSheets();
  Clear();
}

// A freed style or sheet tells its users, whose reports may free this repository.
void TcxStyleRepository::Clear() {
  TObjectWatch alive(this);
  while (alive && !FItems.empty()) {
    TcxCustomStyle* style = FItems.back();
    // Out of the list first: freeing must not find it here again.
    style->SetStyleRepository(nullptr);
    // Being listed here is enough to be freed, whoever owns the style; CreateItemEx may have given
    // it another owner.
    TObject::Free(style);
  }
}

void TcxStyleRepository::ClearStyleSheets() {
  TObjectWatch alive(this);
  // The list is read afresh on each pass, since the reports made while one sheet is freed may take
  // out others.
  while (alive && !FStyleSheets.empty()) {
    TcxCustomStyleSheet* sheet = FStyleSheets.back();
    sheet->SetStyleRepository(nullptr);
    TObject::Free(sheet);
  }
}

TcxCustomStyle* TcxStyleRepository::CreateItem(TcxCustomStyleClass AStyleClass) {
  // The repository becomes the owner as well. GetChildren therefore passes such a style over when
  // the root is the form.
  return CreateItemEx(AStyleClass, this);
}

// Owner and repository are separate: GetChildren goes by the owner when it picks what to stream,
// while membership in the repository gives the style its index.
TcxCustomStyle* TcxStyleRepository::CreateItemEx(TcxCustomStyleClass AStyleClass, TComponent* AOwner) {
  TcxCustomStyle* style = AStyleClass.Create(AOwner);
  style->SetStyleRepository(this);
  return style;
}

TcxCustomStyleSheet* TcxStyleRepository::CreateStyleSheet(TcxCustomStyleSheetClass AStyleSheetClass) {
  return CreateStyleSheetEx(AStyleSheetClass, this);
}

TcxCustomStyleSheet* TcxStyleRepository::CreateStyleSheetEx(TcxCustomStyleSheetClass AStyleSheetClass,
                                                            TComponent* AOwner) {
  TcxCustomStyleSheet* sheet = AStyleSheetClass.Create(AOwner);
  sheet->SetStyleRepository(this);
  return sheet;
}

int TcxStyleRepository::StyleIndexOf(TcxCustomStyle* AStyle) const {
  auto it = std::find(FItems.begin(), FItems.end(), AStyle);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

int TcxStyleRepository::StyleSheetIndexOf(TcxCustomStyleSheet* AStyleSheet) const {
  auto it = std::find(FStyleSheets.begin(), FStyleSheets.end(), AStyleSheet);
  return it == FStyleSheets.end() ? -1 : static_cast<int>(it - FStyleSheets.begin());
}

TcxCustomStyle* TcxStyleRepository::Items(int AIndex) const {
  // Valid indexes run from 0 to Count() - 1. Error raises, so the access below is reached only
  // with a valid one.
  if (AIndex < 0 || AIndex >= Count()) TList::Error(L"List index out of bounds (%d)", AIndex);
  return FItems[AIndex];
}

TcxCustomStyleSheet* TcxStyleRepository::StyleSheets(int AIndex) const {
  if (AIndex < 0 || AIndex >= StyleSheetCount()) TList::Error(L"List index out of bounds (%d)", AIndex);
  return FStyleSheets[AIndex];
}

int TcxStyleRepository::ScaleFontHeight(int AValue) const {
  const int screen = ScreenPixelsPerInch();
  // A resolution below 1 comes only from a damaged form: it counts as none
  // (a negative one would turn a character height into a cell height).
  if (!FScalable || FPixelsPerInch <= 0 || FPixelsPerInch == screen) return AValue;
  // Scales by the ratio of the two resolutions and keeps the sign: a height of -12 saved at 96
  // becomes -12 * 144 / 96 = -18 on a screen of 144.
  return MulDiv(AValue, screen, FPixelsPerInch);
}

void TcxStyleRepository::GetChildren(TGetChildProc Proc, TComponent* Root) {
  // Both loops run over copies, so Proc may change the lists. Only children owned by Root are
  // handed out.
  for (TcxCustomStyle* style : std::vector<TcxCustomStyle*>(FItems))
    if (style->Owner() == Root) Proc(style);
  for (TcxCustomStyleSheet* sheet : std::vector<TcxCustomStyleSheet*>(FStyleSheets))
    if (sheet->Owner() == Root) Proc(sheet);
}

void TcxStyleRepository::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  // What is written is the screen's resolution at the time of saving, not the value read earlier,
  // because a scalable repository's fonts were converted to this screen on loading. With an
  // ancestor present nothing is written.
  Filer->DefineProperty(
      L"PixelsPerInch", [this](TReader* reader) { FPixelsPerInch = reader->ReadInteger(); },
      [](TWriter* writer) { writer->WriteInteger(ScreenPixelsPerInch()); }, Filer->Ancestor() == nullptr);
}

// ---------------------------------------------------------------------------
// TcxCustomStyles
// ---------------------------------------------------------------------------

TcxCustomStyles::TcxCustomStyles(TPersistent* AOwner) : TcxInterfacedPersistent(AOwner) {}

TcxCustomStyles::~TcxCustomStyles() {
  // Silences ReportStyleChanged from here on, since the derived part of the object is already
  // gone. SetStyleSheet still has to run, or the sheet would keep a dangling user.
  FDestroying = true;
  SetStyleSheet(nullptr);
  std::vector<TcxCustomStylesItem> slots;
  slots.swap(FItems);
  for (const TcxCustomStylesItem& slot : slots) slot.Item->RemoveListener(this);
}

void TcxCustomStyles::Assign(TPersistent* Source) {
  if (auto* source = dynamic_cast<TcxCustomStyles*>(Source)) {
    // Takes over only the link to the sheet; the slots on both sides stay as they are. CopyFrom is
    // what duplicates styles slot by slot.
    SetStyleSheet(source->FStyleSheet);
    return;
  }
  TcxInterfacedPersistent::Assign(Source);
}

// Binary search, which needs FItems sorted by Index without duplicates. On a miss AFound is the
// place to insert: with indexes 2, 5 and 9, looking for 5 gives true and 1, looking for 6 gives
// false and 2, and an empty list gives false and 0.
bool TcxCustomStyles::FindSlot(int AIndex, int& AFound) const {
  int lo = 0, hi = static_cast<int>(FItems.size()) - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    if (FItems[mid].Index < AIndex) {
      lo = mid + 1;
    } else if (FItems[mid].Index > AIndex) {
      hi = mid - 1;
    } else {
      AFound = mid;
      return true;
    }
  }
  AFound = lo;
  return false;
}

// The collection is not a component itself, so the loading state is looked for in each component
// up the owner chain.
bool TcxCustomStyles::IsOwnerLoading() {
  for (TPersistent* p = Owner(); p; p = cxGetOwnerOf(p))
    if (IsLoading(dynamic_cast<TComponent*>(p))) return true;
  return false;
}

TComponent* TcxCustomStyles::OutermostOwnerComponent() {
  TComponent* result = nullptr;
  // The result is overwritten on the way up, so the last component met wins; it stays null when
  // the chain holds none.
  for (TPersistent* p = Owner(); p; p = cxGetOwnerOf(p))
    if (auto* c = dynamic_cast<TComponent*>(p)) result = c;
  return result;
}

TcxCustomStyle* TcxCustomStyles::GetValue(int AIndex) {
  int found;
  if (FindSlot(AIndex, found)) return FItems[found].Item;
  // An own slot wins over the sheet. While an owner is loading the sheet is left out, so SetValue,
  // which skips a style GetValue already returns, still stores a streamed style that equals the
  // sheet's.
  if (!FStyleSheet || IsOwnerLoading()) return nullptr;
  // Down the chain; a chain is never circular (IsValidStyleSheet), the bound is a safeguard.
  int depth = 0;
  for (TcxCustomStyleSheet* sheet = FStyleSheet; sheet && depth < 1000; ++depth) {
    TcxCustomStyles* styles = sheet->GetStyles();
    if (styles->FindSlot(AIndex, found)) return styles->FItems[found].Item;
    sheet = styles->FStyleSheet;
  }
  return nullptr;
}

void TcxCustomStyles::SetValue(int AIndex, TcxCustomStyle* AStyle) {
  // A style of the form this one inherits from stands for the inheriting
  // form's style of the same name.
  if (AStyle && !AStyle->Name().empty() && AStyle->Owner()) {
    TComponent* root = OutermostOwnerComponent();
    TComponent* styleOwner = AStyle->Owner();
    // Example: a TForm2 object descends from TForm1, and a style named Style1 owned by a TForm1
    // object is set. If the TForm2 object has its own Style1, that one is stored; if it has no
    // component of that name, the given style is kept.
    if (root && root != styleOwner && root->InheritsFrom(styleOwner->ClassType())) {
      if (TComponent* own = root->FindComponent(AStyle->Name())) {
        auto* ownStyle = dynamic_cast<TcxCustomStyle*>(own);
        if (!ownStyle) throw EInvalidCast(L"Invalid class typecast");
        AStyle = ownStyle;
      }
    }
  }
  // A style telling its listeners goodbye would not take this object as a
  // listener and would leave the slot holding it once freed: it counts as none.
  if (AStyle && AStyle->FRemovingListeners) AStyle = nullptr;
  // GetValue looks through the sheet too, so setting the style the sheet already supplies makes no
  // slot and the index goes on following the sheet.
  if (AStyle == GetValue(AIndex)) return;
  int found;
  if (FindSlot(AIndex, found)) {
    TcxCustomStyle* old = FItems[found].Item;
    if (AStyle) {
      FItems[found].Item = AStyle;
      AStyle->AddListener(this);
    } else {
      FItems.erase(FItems.begin() + found);
    }
    // Comes after the slot has changed, because it searches FItems for remaining uses of the old
    // style. The report comes last, as the code it runs may free this object.
    StopListeningIfUnused(old);
    ReportStyleChanged(AIndex);
  } else if (AStyle) {
    // The failed search left the insertion place in found, which keeps the list sorted. Null for
    // an index without a slot changes nothing and is not reported.
    FItems.insert(FItems.begin() + found, TcxCustomStylesItem{AIndex, AStyle});
    AStyle->AddListener(this);
    ReportStyleChanged(AIndex);
  }
}

void TcxCustomStyles::StopListeningIfUnused(TcxCustomStyle* AStyle) {
  // Another slot may hold the same style: it must still hear of the style's end,
  // or that slot would keep a dangling style.
  for (const TcxCustomStylesItem& slot : FItems)
    if (slot.Item == AStyle) return;
  AStyle->RemoveListener(this);
}

// Every report runs the owner's code (HandleSlotChanged), which may free these
// slots, their sheet or the sheet's other users: each loop below goes on only
// while what it uses lives.

void TcxCustomStyles::ResetStyles() {
  TObjectWatch alive(this);
  // Each SetValue erases its slot and reports it, and the report may erase more slots; hence the
  // second look at the size before FItems is read.
  for (int i = static_cast<int>(FItems.size()) - 1; i >= 0 && alive; --i)
    if (i < static_cast<int>(FItems.size())) SetValue(FItems[i].Index, nullptr);
}

void TcxCustomStyles::NotifyStyleChanged(TcxCustomStyle* Sender) {
  // The indexes are gathered before any report, since reports may add or remove slots. A style
  // held in slots 1 and 4 gives one report for each.
  std::vector<int> indexes;
  for (const TcxCustomStylesItem& slot : FItems)
    if (slot.Item == Sender) indexes.push_back(slot.Index);
  TObjectWatch alive(this);
  for (int index : indexes) {
    if (!alive) return;
    ReportStyleChanged(index);
  }
}

void TcxCustomStyles::NotifyStyleRemoved(TcxCustomStyle* Sender) {
  TObjectWatch alive(this);
  for (int i = static_cast<int>(FItems.size()) - 1; i >= 0 && alive; --i) {
    if (i >= static_cast<int>(FItems.size()) || FItems[i].Item != Sender) continue;
    const int index = FItems[i].Index;
    Sender->RemoveListener(this);
    // The slot goes before the report, so an owner asking for the value meanwhile gets the sheet's
    // style or null, not the style being destroyed.
    FItems.erase(FItems.begin() + i);
    ReportStyleChanged(index);
  }
}

// Runs the owner's handler first. If these slots belong to a sheet, each user of it reports in
// turn, and a user that belongs to another sheet passes it on: a change in sheet A reaches sheet B
// based on A, then the users of B. A user whose own slot hides the sheet's style is told as well.
void TcxCustomStyles::ReportStyleChanged(int AIndex) {
  if (FDestroying) return;
  TObjectWatch alive(this);
  HandleSlotChanged(AIndex);
  if (!alive || !FOwnerStyleSheet) return;
  // From here on only this local is used, so the loop does not depend on this object staying
  // alive.
  TcxCustomStyleSheet* sheet = FOwnerStyleSheet;
  TObjectWatch sheetAlive(sheet);
  for (TcxCustomStyles* user : std::vector<TcxCustomStyles*>(sheet->FStylesList)) {
    if (!sheetAlive) return;
    // A user freed meanwhile has left the sheet's list.
    if (std::find(sheet->FStylesList.begin(), sheet->FStylesList.end(), user) != sheet->FStylesList.end())
      user->ReportStyleChanged(AIndex);
  }
  if (sheetAlive) sheet->UpdateFakeLinks();
}

// Null is accepted, so a user can always detach. Refused are the sheet owning these slots, a sheet
// for another slot class and one whose chain leads back here: with B based on A, giving A's slots
// the sheet B walks B, then A, and stops there.
bool TcxCustomStyles::IsValidStyleSheet(TcxCustomStyleSheet* AStyleSheet) {
  if (!AStyleSheet) return true;
  if (AStyleSheet == FOwnerStyleSheet) return false;
  if (AStyleSheet->StylesClass() != ClassType()) return false;
  int depth = 0;
  for (TcxCustomStyleSheet* sheet = AStyleSheet; sheet; sheet = sheet->GetStyles()->FStyleSheet) {
    // A chain of more than 1000 sheets is refused, which matches the depth the other walks go to.
    if (sheet == FOwnerStyleSheet || ++depth > 1000) return false;
  }
  return true;
}

// Appends each index once, in the order met, nearest sheet first. Entries already in AIndexes are
// kept, which lets SetStyleSheet merge two chains.
void cxCollectStyleSheetIndexes(TcxCustomStyleSheet* AStyleSheet, std::vector<int>& AIndexes) {
  int depth = 0;
  for (TcxCustomStyleSheet* sheet = AStyleSheet; sheet && depth < 1000; ++depth) {
    TcxCustomStyles* styles = sheet->GetStyles();
    for (int i = 0; i < styles->SlotCount(); ++i) {
      const int index = styles->Slots(i).Index;
      if (std::find(AIndexes.begin(), AIndexes.end(), index) == AIndexes.end()) AIndexes.push_back(index);
    }
    sheet = styles->StyleSheet();
  }
}

void TcxCustomStyles::SetStyleSheet(TcxCustomStyleSheet* AValue) {
  if (AValue == FStyleSheet || !IsValidStyleSheet(AValue)) return;
  // Indexes of the old and the new chain are merged and reported once the link has changed: an old
  // sheet with 1 and 3 and a new one with 3 and 4 give reports for 1, 3 and 4. In the destructor
  // reports are muted, so the old chain is not walked.
  std::vector<int> indexes;
  if (!FDestroying) cxCollectStyleSheetIndexes(FStyleSheet, indexes);
  cxCollectStyleSheetIndexes(AValue, indexes);
  if (FStyleSheet) FStyleSheet->RemoveStyles(this);
  FStyleSheet = AValue;
  if (FStyleSheet) FStyleSheet->AddStyles(this);
  TObjectWatch alive(this);
  for (int index : indexes) {
    if (!alive) return;
    ReportStyleChanged(index);
  }
}

// ---------------------------------------------------------------------------
// TcxCustomStyleSheet
// ---------------------------------------------------------------------------

TcxCustomStyleSheet::TcxCustomStyleSheet(TComponent* AOwner) : TcxComponent(AOwner) {
  FBuiltIn = IsDesigning();
}

TcxCustomStyleSheet::~TcxCustomStyleSheet() {
  DetachUsers();   // nothing left when Free ran BeforeDestruction
  SetStyleRepository(nullptr);
  // The slots must outlive the users' links: detaching a user asks GetStyles for the indexes to
  // report, and without slots it would create new ones.
  if (FStyles) {
    FStyles->FOwnerStyleSheet = nullptr;
    FreeAndNil(FStyles);
  }
}

void TcxCustomStyleSheet::AfterConstruction() {
  TcxComponent::AfterConstruction();
  GetStyles();
}

void TcxCustomStyleSheet::BeforeDestruction() {
  TcxComponent::BeforeDestruction();
  DetachUsers();
}

// Lets each user drop the link itself, which takes it off FStylesList through RemoveStyles and
// reports the indexes the sheet supplied. The list is read afresh each time because a report may
// free other users.
void TcxCustomStyleSheet::DetachUsers() {
  FDestroying = true;
  while (!FStylesList.empty()) {
    TcxCustomStyles* user = FStylesList.back();
    user->SetStyleSheet(nullptr);
    // A user that could not let go (nothing should refuse nil) is forgotten all the same.
    if (!FStylesList.empty() && FStylesList.back() == user) {
      FStylesList.pop_back();
      user->FStyleSheet = nullptr;
    }
  }
}

// Decides both which class GetStyles creates and which collections may use the sheet, as
// IsValidStyleSheet asks for exactly this class.
TcxCustomStylesClass TcxCustomStyleSheet::StylesClass() { return TcxCustomStylesClass::Of<TcxCustomStyles>(); }

TcxCustomStyles* TcxCustomStyleSheet::GetStyles() {
  // Made on first use: the virtual GetStylesClass answers for the real class
  // only once construction is over.
  if (!FStyles) {
    FStyles = StylesClass().Create(this);
    FStyles->FOwnerStyleSheet = this;
  }
  return FStyles;
}

void TcxCustomStyleSheet::SetStyles(TcxCustomStyles* AValue) { GetStyles()->Assign(AValue); }

// The list holds its users without owning them, each once. SetStyleSheet keeps it in step with the
// user's own link, so the two must change together.
void TcxCustomStyleSheet::AddStyles(TcxCustomStyles* AStyles) {
  if (AStyles && std::find(FStylesList.begin(), FStylesList.end(), AStyles) == FStylesList.end())
    FStylesList.push_back(AStyles);
}

void TcxCustomStyleSheet::RemoveStyles(TcxCustomStyles* AStyles) { std::erase(FStylesList, AStyles); }

void TcxCustomStyleSheet::Assign(TPersistent* Source) {
  if (auto* source = dynamic_cast<TcxCustomStyleSheet*>(Source)) {
    // Passes the raw field, not Caption(), so a source without a caption of its own does not hand
    // on its name as one.
    SetCaption(source->FCaption);
    SetStyles(source->GetStyles());
    return;
  }
  TcxComponent::Assign(Source);
}

// Gives this sheet its own copies of the styles instead of sharing them; both sheets must be of
// exactly the same class. Slots the source lacks are left alone, and styles replaced here are let
// go but not freed.
void TcxCustomStyleSheet::CopyFrom(TcxCustomStyleSheet* AStyleSheet) {
  if (!AStyleSheet || AStyleSheet->ClassType() != ClassType()) return;
  TcxCustomStyles* source = AStyleSheet->GetStyles();
  // Each slot set is reported to this sheet's users, whose code may free either sheet.
  TAliveScope alive{this, AStyleSheet};
  for (int i = 0; alive && i < source->SlotCount(); ++i) {
    const TcxCustomStylesItem slot = source->Slots(i);
    const TcxCustomStyleClass styleClass(slot.Item->ClassType());
    // The copy is owned by the repository's owner, not by the repository itself as with
    // CreateItem. Without a repository it gets this sheet's owner.
    TcxCustomStyle* style = FStyleRepository ? FStyleRepository->CreateItemEx(styleClass, FStyleRepository->Owner())
                                             : styleClass.Create(Owner());
    style->Assign(slot.Item);
    GetStyles()->SetValue(slot.Index, style);
  }
}

String TcxCustomStyleSheet::Caption() const { return FCaption.empty() ? Name() : FCaption; }

// A caption equal to the name, ignoring case, is stored as empty and so follows later renames:
// Sheet1 given the caption "sheet1" reads as "Sheet1".
void TcxCustomStyleSheet::SetCaption(const String& AValue) { FCaption = SameText(AValue, Name()) ? String() : AValue; }

int TcxCustomStyleSheet::Index() const {
  return FStyleRepository ? FStyleRepository->StyleSheetIndexOf(const_cast<TcxCustomStyleSheet*>(this)) : -1;
}

// Same rule as for styles: the sheet is listed by the repository it points to, and joins at the
// end.
void TcxCustomStyleSheet::SetStyleRepository(TcxStyleRepository* AValue) {
  if (FStyleRepository == AValue) return;
  if (FStyleRepository) std::erase(FStyleRepository->FStyleSheets, this);
  FStyleRepository = AValue;
  if (FStyleRepository) FStyleRepository->FStyleSheets.push_back(this);
}

TComponent* TcxCustomStyleSheet::GetParentComponent() { return FStyleRepository; }

bool TcxCustomStyleSheet::HasParent() { return FStyleRepository != nullptr; }

void TcxCustomStyleSheet::SetParentComponent(TComponent* AParent) {
  if (!IsLoading(this)) SetStyleRepository(RepositoryParent(AParent));
}

void TcxCustomStyleSheet::ReadState(TReader* Reader) {
  if (auto* repository = dynamic_cast<TcxStyleRepository*>(Reader->Parent())) SetStyleRepository(repository);
  TcxComponent::ReadState(Reader);
}

void TcxCustomStyleSheet::UpdateFakeLinks() {
  if (!IsDesigning() || IsDestroying() || !Owner()) return;
  TList list;
  CollectFakeComponentLinks(&list);
  // The first three components found are linked and places without one are set to null, so a link
  // that no longer applies does not linger.
  SetFakeComponentLink1(list.Count() > 0 ? static_cast<TComponent*>(list.Get(0)) : nullptr);
  SetFakeComponentLink2(list.Count() > 1 ? static_cast<TComponent*>(list.Get(1)) : nullptr);
  SetFakeComponentLink3(list.Count() > 2 ? static_cast<TComponent*>(list.Get(2)) : nullptr);
}

void TcxCustomStyleSheet::CollectFakeComponentLinks(TList* AList) {
  TcxCustomStyles* styles = GetStyles();
  for (int i = 0; i < styles->SlotCount(); ++i) {
    TComponent* owner = styles->Slots(i).Item->Owner();
    // Takes each owner once and skips the sheet's own, leaving components elsewhere that this
    // sheet depends on, such as a data module whose styles it uses.
    if (owner && owner != Owner() && AList->IndexOf(owner) < 0) AList->Add(owner);
  }
}

void TcxCustomStyleSheet::DefineProperties(TFiler* Filer) {
  TcxComponent::DefineProperties(Filer);
  Filer->DefineProperty(
      L"BuiltIn", [this](TReader* reader) { FBuiltIn = reader->ReadBoolean(); },
      [this](TWriter* writer) { writer->WriteBoolean(FBuiltIn); }, FBuiltIn);
}

// ---------------------------------------------------------------------------
// Module start-up and shutdown
// ---------------------------------------------------------------------------

namespace {
int gStylesInitCount = 0;
}

void cxStylesInitialize() {
  // Counted, so several users may call it and only the first registers. After two calls, the first
  // cxStylesFinalize lowers the count to 1 and the second unregisters.
  if (gStylesInitCount++ > 0) return;
  StartClassGroup(TControl::StaticClass());
  GroupDescendentsWith(TcxCustomStyle::StaticClass(), TControl::StaticClass());
  GroupDescendentsWith(TcxCustomStyleSheet::StaticClass(), TControl::StaticClass());
  GroupDescendentsWith(TcxStyleRepository::StaticClass(), TControl::StaticClass());
  RegisterClass(TcxStyle::StaticClass());
}

void cxStylesFinalize() {
  // A call without a matching start is ignored, so the count cannot go below zero. Only the
  // registration of TcxStyle is undone; the class grouping stays.
  if (gStylesInitCount == 0 || --gStylesInitCount > 0) return;
  UnRegisterClass(TcxStyle::StaticClass());
}
