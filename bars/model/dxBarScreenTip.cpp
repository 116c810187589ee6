/*
 * Keeps hints made of a header, a description and a footer, and works out which band and which
 * font each part is shown with. A tip finds its repository through the collection it sits in, and
 * its bands ask that repository for a font on each call instead of holding one. The repository
 * answers with its own font for a type marked as assigned, and otherwise with one shared font
 * rebuilt from the screen's hint font. Changing a stored font marks its type through the font's
 * OnChange, so code that fills in defaults must keep that handler silent.
 */
#include "bars/model/dxBarScreenTip.h"

#include "bars/model/dxBarHints.h"
#include "foundation/cxClasses.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"

#include <cmath>

namespace {

// The grey every tip text is drawn in unless its font was set.
constexpr TColor kScreenTipTextColor = 0x4C4C4C;

template <class T>
void PublishBandProperties(TClassBuilder<T>& b) {
  b.Prop(L"Glyph", &T::Glyph, &T::SetGlyph).Stored = [](TObject* o) { return !static_cast<T*>(o)->Glyph()->Empty(); };
  b.Prop(L"Text", &T::Text, &T::SetText);
  // Has to match the initial value of FTextAlign: a property at its default is not written, so a
  // fresh band must already hold it.
  DefaultValue(b.Prop(L"TextAlign", &T::TextAlign, &T::SetTextAlign), stbtaRight);
}

// A font is stored only while its type is in AssignedFonts, because BandFont ignores the font of
// any other type.
bool FontStored(TObject* ARepository, TdxBarScreenTipBandType AType) {
  return static_cast<TdxBarScreenTipRepository*>(ARepository)->AssignedFonts().Contains(AType);
}

}  // namespace

IMPLEMENT_CLASS(TdxBarCustomScreenTipBand, TPersistent, nullptr)

BEGIN_CLASS(TdxBarScreenTipBand, TdxBarCustomScreenTipBand, nullptr)
  PublishBandProperties(b);
END_CLASS

BEGIN_CLASS(TdxBarScreenTipFooterBand, TdxBarCustomScreenTipBand, nullptr)
  PublishBandProperties(b);
END_CLASS

BEGIN_CLASS(TdxBarScreenTip, TcxComponentCollectionItem, (ConstructWith<TdxBarScreenTip, TComponent>))
  using T = TdxBarScreenTip;
  b.Prop(L"Header", &T::Header, &T::SetHeader);
  b.Prop(L"Description", &T::Description, &T::SetDescription);
  b.Prop(L"Footer", &T::Footer, &T::SetFooter);
  DefaultValue(b.Prop(L"UseHintAsHeader", &T::UseHintAsHeader, &T::SetUseHintAsHeader), 0);
  DefaultValue(b.Prop(L"UseStandardFooter", &T::UseStandardFooter, &T::SetUseStandardFooter), 0);
  DefaultValue(b.Prop(L"Width", &T::Width, &T::SetWidth), 0);
END_CLASS

IMPLEMENT_CLASS(TdxBarScreenTipCollection, TcxComponentCollection, nullptr)

BEGIN_CLASS(TdxBarScreenTipRepository, TComponent, (ConstructWith<TdxBarScreenTipRepository, TComponent>))
  using R = TdxBarScreenTipRepository;
  b.Prop(L"AssignedFonts", &R::AssignedFonts, &R::SetAssignedFonts);
  b.Prop(L"DescriptionFont", &R::DescriptionFont, &R::SetDescriptionFont).Stored = [](TObject* o) {
    return FontStored(o, stbDescription);
  };
  b.Prop(L"FooterFont", &R::FooterFont, &R::SetFooterFont).Stored = [](TObject* o) {
    return FontStored(o, stbFooter);
  };
  b.Prop(L"HeaderFont", &R::HeaderFont, &R::SetHeaderFont).Stored = [](TObject* o) {
    return FontStored(o, stbHeader);
  };
  b.Prop(L"StandardFooter", &R::StandardFooter, &R::SetStandardFooter);
  DefaultValue(b.Prop(L"ShowDescription", &R::ShowDescription, &R::SetShowDescription), 1);
END_CLASS

bool dxBarScreenTipBandShown(TdxBarCustomScreenTipBand* ABand, const String& AHintText) {
  // A header with no text and no picture still shows when a hint such as "Save" is passed; a
  // description or footer in that state does not. UseHintAsHeader is not looked at here, so the
  // caller decides through AHintText.
  if (!ABand) return false;
  return !ABand->Text().empty() || !ABand->Glyph()->Empty() ||
         (ABand->BandType() == stbHeader && !AHintText.empty());
}

// ---------------------------------------------------------------------------
// Bands
// ---------------------------------------------------------------------------

TdxBarCustomScreenTipBand::TdxBarCustomScreenTipBand(TdxBarScreenTipBandType ABandType)
    : FBandType(ABandType), FGlyph(Make<TBitmap>()) {
  FGlyph->SetTransparent(true);
  // Edits made directly on the bitmap reach the band's OnChange this way.
  FGlyph->OnChange = TNotifyEvent::Bind<&TdxBarCustomScreenTipBand::GlyphChanged>(this);
}

TdxBarCustomScreenTipBand::~TdxBarCustomScreenTipBand() { TObject::Free(FGlyph); }

// The band type is not copied: a band keeps the role it was built for. Copying the picture can
// raise OnChange by itself, before the call to Changed below.
void TdxBarCustomScreenTipBand::Assign(TPersistent* Source) {
  if (auto* band = dynamic_cast<TdxBarCustomScreenTipBand*>(Source)) {
    FText = band->FText;
    FTextAlign = band->FTextAlign;
    FGlyph->Assign(band->FGlyph);
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

// Changed is not called here, as the bitmap reports the copy through its own OnChange.
void TdxBarCustomScreenTipBand::SetGlyph(TBitmap* AValue) { FGlyph->Assign(AValue); }

void TdxBarCustomScreenTipBand::SetText(const String& AValue) {
  if (FText == AValue) return;
  FText = AValue;
  Changed();
}

void TdxBarCustomScreenTipBand::SetTextAlign(TdxBarScreenTipBandTextAlign AValue) {
  if (FTextAlign == AValue) return;
  FTextAlign = AValue;
  Changed();
}

void TdxBarCustomScreenTipBand::Changed() {
  if (OnChange) OnChange(this);
}

TdxBarScreenTipBand::TdxBarScreenTipBand(TdxBarScreenTip* AScreenTip, TdxBarScreenTipBandType ABandType)
    : TdxBarCustomScreenTipBand(ABandType), FScreenTip(AScreenTip) {}

// Looked up on every call, since the repository depends on the collection the tip is in at that
// moment.
TFont* TdxBarScreenTipBand::Font() {
  TdxBarScreenTipRepository* repository = FScreenTip ? FScreenTip->Repository() : nullptr;
  return repository ? repository->BandFont(BandType()) : nullptr;
}

TdxBarScreenTipFooterBand::TdxBarScreenTipFooterBand(TdxBarScreenTipRepository* ARepository)
    : TdxBarCustomScreenTipBand(stbFooter), FRepository(ARepository) {}

TFont* TdxBarScreenTipFooterBand::Font() { return FRepository ? FRepository->BandFont(stbFooter) : nullptr; }

// ---------------------------------------------------------------------------
// Tips and their collection
// ---------------------------------------------------------------------------

TdxBarScreenTip::TdxBarScreenTip(TComponent* AOwner) : TcxComponentCollectionItem(AOwner) {
  // Band types double as indexes into FBands, so its three slots have to match the enum's values
  // from stbHeader to stbFooter.
  for (int i = stbHeader; i <= stbFooter; ++i)
    FBands[i] = Make<TdxBarScreenTipBand>(this, static_cast<TdxBarScreenTipBandType>(i));
}

TdxBarScreenTip::~TdxBarScreenTip() {
  for (TdxBarScreenTipBand*& band : FBands) FreeAndNil(band);
}

void TdxBarScreenTip::BeforeDestruction() {
  IdxBarHintWindow* window = dxBarHintWindow();
  // Only the window that shows this tip goes: the tip of another item stays.
  if (window && window->IsScreenTipMode() && window->IsVisible() && window->ShowsScreenTip(this)) dxBarHideShownHint();
  TcxComponentCollectionItem::BeforeDestruction();
}

void TdxBarScreenTip::Assign(TPersistent* Source) {
  if (auto* tip = dynamic_cast<TdxBarScreenTip*>(Source)) {
    // Copies into the existing bands, so each keeps its link back to this tip.
    for (int i = stbHeader; i <= stbFooter; ++i) FBands[i]->Assign(tip->FBands[i]);
    FUseHintAsHeader = tip->FUseHintAsHeader;
    FUseStandardFooter = tip->FUseStandardFooter;
    FWidth = tip->FWidth;
    return;
  }
  TcxComponentCollectionItem::Assign(Source);
}

// The header follows the name as long as it still equals the old one: renaming "Tip1" to "Tip2"
// turns a header "Tip1" into "Tip2" but leaves "Save" alone. An unnamed tip with an empty header
// matches too and takes its first name as header. The comparison has to come before the inherited
// call, which replaces the old name. While the tip or its owning control loads, the header is left
// as it is.
void TdxBarScreenTip::SetName(const String& ANewName) {
  const String oldName = Name();
  const auto* ownerControl = dynamic_cast<TControl*>(Owner());
  const bool follows = !ComponentState().Contains(csLoading) && Header()->Text() == oldName &&
                       !(ownerControl && ownerControl->ComponentState().Contains(csLoading));
  TcxComponentCollectionItem::SetName(ANewName);
  if (follows) Header()->SetText(ANewName);
}

String TdxBarScreenTip::GetDisplayName() { return Format(L"%s - '%s'", {Name(), Header()->Text()}); }

TdxBarScreenTipRepository* TdxBarScreenTip::Repository() const {
  auto* collection = dynamic_cast<TdxBarScreenTipCollection*>(Collection());
  return collection ? collection->Repository() : nullptr;
}

int TdxBarScreenTip::EffectiveWidth() {
  // A width below nothing lays the tip out as none does: its text would stand a word to a line.
  if (FWidth > 0) return FWidth;
  // With no width set, a tip without a description picture gets 210 and one with a picture 318,
  // both scaled to the screen. A set width is returned above unscaled.
  return dxBarScaleToScreenDPI(Description()->Glyph()->Empty() ? 210 : 318);
}

TdxBarCustomScreenTipBand* TdxBarScreenTip::BandForType(TdxBarScreenTipBandType AType) {
  TdxBarScreenTipRepository* repository = Repository();
  // Outside a repository there is no standard footer, so the tip's own is used even with the flag
  // set.
  if (AType == stbFooter && FUseStandardFooter && repository) return repository->StandardFooter();
  return FBands[AType];
}

TcxComponentCollection* TdxBarScreenTip::CollectionOfParent(TComponent* AParent) {
  auto* repository = dynamic_cast<TdxBarScreenTipRepository*>(AParent);
  // A null parent ends here as well, since the cast of null gives null.
  if (!repository) throw EInvalidCast(L"Invalid class typecast");
  return repository->Items();
}

TdxBarScreenTipCollection::TdxBarScreenTipCollection(TdxBarScreenTipRepository* ARepository)
    : TcxComponentCollection(ARepository, TdxBarScreenTip::StaticClass()), FRepository(ARepository) {}

TdxBarScreenTip* TdxBarScreenTipCollection::Add() {
  auto* tip = static_cast<TdxBarScreenTip*>(TcxComponentCollection::Add());
  // A repository without an owner has no components to be unique among, so no name is given here.
  if (TComponent* owner = FRepository->Owner())
    tip->SetName(cxMakeUniqueComponentName(owner, FRepository, tip, L"TdxBar", String()));
  return tip;
}

// ---------------------------------------------------------------------------
// Repository
// ---------------------------------------------------------------------------

TdxBarScreenTipRepository::TdxBarScreenTipRepository(TComponent* AOwner) : TComponent(AOwner) {
  FSystemFont = Make<TFont>();
  for (int i = stbHeader; i <= stbFooter; ++i) {
    FFonts[i] = Make<TFont>();
    SetBandFontDefaults(FFonts[i], static_cast<TdxBarScreenTipBandType>(i));
    // Attached only after the defaults are in, so a new repository starts with no type marked as
    // assigned.
    FFonts[i]->OnChange = TNotifyEvent::Bind<&TdxBarScreenTipRepository::MarkFontAssigned>(this);
  }
  FStandardFooter = Make<TdxBarScreenTipFooterBand>(this);
}

void TdxBarScreenTipRepository::AfterConstruction() {
  TComponent::AfterConstruction();
  // Made here because CreateItems is virtual, and a call from the constructor would not reach a
  // descendant's override. FItems is null until this has run.
  FItems = CreateItems();
  FShowDescription = true;
}

TdxBarScreenTipRepository::~TdxBarScreenTipRepository() {
  // The tips go first, while the fonts and the standard footer they reach through the repository
  // still exist.
  FreeAndNil(FItems);
  FreeAndNil(FStandardFooter);
  for (TFont*& font : FFonts) FreeAndNil(font);
  FreeAndNil(FSystemFont);
}

TdxBarScreenTipCollection* TdxBarScreenTipRepository::CreateItems() {
  return Make<TdxBarScreenTipCollection>(this);
}

void TdxBarScreenTipRepository::Assign(TPersistent* Source) {
  auto* repository = dynamic_cast<TdxBarScreenTipRepository*>(Source);
  if (!repository) {
    TComponent::Assign(Source);
    return;
  }
  FItems->Assign(repository->FItems);
  FStandardFooter->Assign(repository->FStandardFooter);
  SetDescriptionFont(repository->DescriptionFont());
  SetFooterFont(repository->FooterFont());
  SetHeaderFont(repository->HeaderFont());
  // Has to follow the three font setters, as each copy can mark its type through MarkFontAssigned.
  // If the source has only the header assigned, the setters may leave all three marked, and this
  // brings the set back to the header alone.
  FAssignedFonts = repository->FAssignedFonts;
  FShowDescription = repository->FShowDescription;
}

void TdxBarScreenTipRepository::GetChildren(TGetChildProc AProc, TComponent* ARoot) {
  // Tips with another owner are passed over, so they are not reported as children under this root.
  for (int i = 0; i < FItems->Count(); ++i)
    if (FItems->Items(i)->Owner() == ARoot) AProc(FItems->Items(i));
}

void TdxBarScreenTipRepository::SetHeaderFont(TFont* AValue) { FFonts[stbHeader]->Assign(AValue); }
void TdxBarScreenTipRepository::SetDescriptionFont(TFont* AValue) { FFonts[stbDescription]->Assign(AValue); }
void TdxBarScreenTipRepository::SetFooterFont(TFont* AValue) { FFonts[stbFooter]->Assign(AValue); }

TFont* TdxBarScreenTipRepository::BandFont(TdxBarScreenTipBandType AType) {
  // With only stbHeader assigned, a header gets FFonts[0] and a description gets the system font.
  return FAssignedFonts.Contains(AType) ? FFonts[AType] : SystemBandFont(AType);
}

// All types share one font object, rewritten on each call so that it follows the current hint
// font. A caller must use the result before asking for another type: after a header and then a
// description, both pointers lead to the same font, now not bold.
TFont* TdxBarScreenTipRepository::SystemBandFont(TdxBarScreenTipBandType AType) {
  SetBandFontDefaults(FSystemFont, AType);
  return FSystemFont;
}

void TdxBarScreenTipRepository::SetBandFontDefaults(TFont* AFont, TdxBarScreenTipBandType AType) {
  // The handler is taken off during the changes and put back at the end; otherwise filling in
  // defaults would count as assigning the font.
  const TNotifyEvent handler = AFont->OnChange;
  AFont->OnChange = TNotifyEvent();
  if (Screen) AFont->Assign(Screen->HintFont());
  AFont->SetColor(kScreenTipTextColor);
  TFontStyles style = AFont->Style();
  // Bold is removed explicitly because the hint font, or the type this font last served, may have
  // left it on.
  if (AType == stbDescription)
    style.Exclude(fsBold);
  else
    style.Include(fsBold);
  AFont->SetStyle(style);
  AFont->OnChange = handler;
}

void TdxBarScreenTipRepository::MarkFontAssigned(TObject* Sender) {
  // Fonts read from a stream do not mark themselves; AssignedFonts is a published property and
  // brings its own value.
  if (ComponentState().Contains(csLoading)) return;
  for (int i = stbHeader; i <= stbFooter; ++i)
    if (Sender == FFonts[i]) FAssignedFonts.Include(static_cast<TdxBarScreenTipBandType>(i));
}
