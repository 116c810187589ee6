/*
 * Keeps the caption buttons of a toolbar and turns changes in them into hint requests and frame
 * redraws. The toolbar's window sets the rectangles and reports the mouse through
 * UpdateButtonStates, which moves each enabled button between normal, hot and pressed. SetState
 * passes the hint to the window and then calls Changed, which reaches the collection's Update and
 * so RedrawFrame. Both classes create their accessible object on demand through one replaceable
 * factory and tell it when they are destroyed.
 */
#include "bars/model/dxBarCaptionButtons.h"

#include "bars/model/dxBarAccessibilityIntf.h"

#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarScreenTip.h"
#include "bars/model/dxBarToolbars.h"
#include "foundation/cxClasses.h"
#include "platform/gui/Graphics.h"

BEGIN_CLASS(TdxBarCaptionButton, TcxInterfacedCollectionItem, (ConstructWith<TdxBarCaptionButton, TCollection>))
  using B = TdxBarCaptionButton;
  // Keep this default equal to FEnabled's initializer: a value left out of the stream leaves the
  // button as its constructor made it.
  DefaultValue(b.Prop(L"Enabled", &B::Enabled, &B::SetEnabled), 1);
  b.Prop(L"Glyph", &B::Glyph, &B::SetGlyph).Stored = [](TObject* o) { return !static_cast<B*>(o)->Glyph()->Empty(); };
  b.Prop(L"Hint", &B::Hint, &B::SetHint);
  b.Prop(L"KeyTip", &B::KeyTip, &B::SetKeyTip);
  b.Prop(L"ScreenTip", &B::ScreenTip, &B::SetScreenTip);
  b.Prop(L"OnClick", &B::OnClick, &B::SetOnClick);
END_CLASS

IMPLEMENT_CLASS(TdxBarCaptionButtons, TcxOwnedInterfacedCollection, nullptr)

// ---------------------------------------------------------------------------
// TdxBarCaptionButton
// ---------------------------------------------------------------------------

TdxBarCaptionButton::TdxBarCaptionButton(TCollection* ACollection) : TcxInterfacedCollectionItem(ACollection) {
  FGlyph = dxBarNewNotifyingBitmap(TNotifyEvent::Bind<&TdxBarCaptionButton::GlyphChanged>(this));
  // Made without an owner, so the destructor has to free it.
  FNotifyComponent = Make<TcxFreeNotificator>(nullptr);
  FNotifyComponent->OnFreeNotification = TcxFreeNotificationEvent::Bind<&TdxBarCaptionButton::ScreenTipFreed>(this);
}

TdxBarCaptionButton::~TdxBarCaptionButton() {
  // A hot button that goes (its OnClick may free it) withdraws its hint.
  if (FState == StateHot) {
    TdxBarCaptionButtons* buttons = Buttons();
    if (IdxBarControl* control = buttons && buttons->Bar() ? buttons->Bar()->Control() : nullptr)
      control->ActivateItemHint(false, FHint, this);
  }
  dxBarOwnerHelperDestroyed(FIAccessibilityHelper);
  // Must precede freeing the notifier, because SetScreenTip calls RemoveSender on it.
  SetScreenTip(nullptr);
  FreeAndNil(FNotifyComponent);
  FreeAndNil(FGlyph);
}

void TdxBarCaptionButton::Assign(TPersistent* ASource) {
  auto* source = dynamic_cast<TdxBarCaptionButton*>(ASource);
  if (!source) {
    TcxInterfacedCollectionItem::Assign(ASource);
    return;
  }
  // State itself is not copied. A disabled source turns an enabled target to StateDisabled through
  // this setter, but a hot source does not make the target hot.
  SetEnabled(source->Enabled());
  SetGlyph(source->Glyph());
  SetHint(source->Hint());
  SetKeyTip(source->KeyTip());
  FRect = source->Rect();
  SetScreenTip(source->ScreenTip());
  SetOnClick(source->OnClick());
}

TdxBarCaptionButtons* TdxBarCaptionButton::Buttons() const { return static_cast<TdxBarCaptionButtons*>(Collection()); }

void TdxBarCaptionButton::SetEnabled(bool AValue) {
  if (FEnabled == AValue) return;
  FEnabled = AValue;
  SetState(AValue ? StateNormal : StateDisabled);
}

// Needs no Changed call of its own: the bitmap was created with GlyphChanged as its notification.
void TdxBarCaptionButton::SetGlyph(TBitmap* AValue) { FGlyph->Assign(AValue); }

void TdxBarCaptionButton::GlyphChanged(TObject*) { Changed(false); }

void TdxBarCaptionButton::SetScreenTip(TdxBarScreenTip* AValue) {
  if (FScreenTip == AValue) return;
  if (FScreenTip) FNotifyComponent->RemoveSender(FScreenTip);
  FScreenTip = AValue;
  if (FScreenTip) FNotifyComponent->AddSender(FScreenTip);
}

void TdxBarCaptionButton::ScreenTipFreed(TComponent* Sender) {
  // The comparison keeps the current tip when the notice comes from some other component.
  if (Sender == FScreenTip) FScreenTip = nullptr;
}

// The new state is stored before the window is called, so a handler reading State sees it. Going
// from hot (2) to pressed (4) passes false and withdraws the hint, just as going to normal does.
void TdxBarCaptionButton::SetState(int AValue) {
  if (FState == AValue) return;
  FState = AValue;
  TdxBarCaptionButtons* buttons = Buttons();
  if (IdxBarControl* control = buttons && buttons->Bar() ? buttons->Bar()->Control() : nullptr)
    control->ActivateItemHint(AValue == StateHot, FHint, this);
  Changed(false);
}

void TdxBarCaptionButton::SetOnClick(const TNotifyEvent& AValue) {
  FOnClick = AValue;
  Changed(true);
}

void TdxBarCaptionButton::Click() {
  // The handler may free the button, so touch no member after this call. Enabled is not tested
  // here; IndexOfButtonAt is what passes over disabled buttons.
  if (FOnClick) FOnClick(this);
}

TdxBarCaptionButtonAccessibilityHelperFactory& dxBarCaptionButtonAccessibilityHelperFactory() {
  // Returned by reference so that the accessibility layer can install its function by assignment.
  static TdxBarCaptionButtonAccessibilityHelperFactory factory = nullptr;
  return factory;
}

namespace {

// A new helper comes without references: the owner keeps one until it goes.
IdxBarAccessibilityHelper* dxBarKeepCaptionButtonHelper(TObject* AOwner, const String& AClassName) {
  TdxBarCaptionButtonAccessibilityHelperFactory factory = dxBarCaptionButtonAccessibilityHelperFactory();
  IdxBarAccessibilityHelper* helper = factory ? factory(AOwner, AClassName) : nullptr;
  if (helper) helper->_AddRef();
  return helper;
}

}  // namespace

IdxBarAccessibilityHelper* TdxBarCaptionButton::IAccessibilityHelper() {
  // A null result is not remembered: with no factory installed, each call tries again, so one
  // installed later still takes effect.
  if (!FIAccessibilityHelper) FIAccessibilityHelper = dxBarKeepCaptionButtonHelper(this, GetAccessibilityHelperClass());
  return FIAccessibilityHelper;
}

bool TdxBarCaptionButton::IsNavigationSelected() {
  // The navigation's own answer: it may let go of the button without telling
  // it (the object above it forgotten), and the button must not stay hot then.
  if (IdxBarAccessibilityHelper* helper = IAccessibilityHelper()) return helper->IsSelected();
  return FSelectedByNavigation;
}

// ---------------------------------------------------------------------------
// TdxBarCaptionButtons
// ---------------------------------------------------------------------------

TdxBarCaptionButtons::TdxBarCaptionButtons(TdxBar* ABar)
    : TcxOwnedInterfacedCollection(ABar, TdxBarCaptionButton::StaticClass()), FBar(ABar) {}

TdxBarCaptionButtons::~TdxBarCaptionButtons() { dxBarOwnerHelperDestroyed(FIAccessibilityHelper); }

IdxBarAccessibilityHelper* TdxBarCaptionButtons::IAccessibilityHelper() {
  if (!FIAccessibilityHelper) FIAccessibilityHelper = dxBarKeepCaptionButtonHelper(this, GetAccessibilityHelperClass());
  return FIAccessibilityHelper;
}

TdxBarCaptionButton* TdxBarCaptionButtons::Add() {
  BeginUpdate();
  TdxBarCaptionButton* button = nullptr;
  try {
    // The update bracket holds back the change notice until the button is fully added; EndUpdate
    // must run on the failure path too, or the collection would stay locked.
    button = static_cast<TdxBarCaptionButton*>(TCollection::Add());
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  return button;
}

TRect TdxBarCaptionButtons::Rect() const {
  TRect result;
  // Without this flag the union would start from the empty rectangle and take in its origin.
  // Buttons at (10,4,26,20) and (30,4,46,20) give (10,4,46,20), not a rectangle starting at (0,0).
  bool any = false;
  for (int i = 0; i < Count(); ++i) {
    const TRect& r = Items(i)->Rect();
    if (r.IsEmpty()) continue;
    if (!any) {
      result = r;
      any = true;
    } else {
      result = TRect(std::min(result.Left, r.Left), std::min(result.Top, r.Top), std::max(result.Right, r.Right),
                     std::max(result.Bottom, r.Bottom));
    }
  }
  return result;
}

int TdxBarCaptionButtons::IndexOfButtonAt(const TPoint& APoint) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Enabled() && Items(i)->Rect().Contains(APoint)) return i;
  return -1;
}

void TdxBarCaptionButtons::UpdateButtonStates(const TPoint& AMousePos, bool AMousePressed) {
  // A state told to the toolbar's window (its hint, its frame) may end with
  // the toolbar gone, and these buttons with it: the walk ends there.
  TObjectWatch self(this);
  for (int i = 0; self && i < Count(); ++i) {
    TdxBarCaptionButton* button = Items(i);
    if (!button->Enabled()) continue;
    // The navigation is asked only when the pointer is outside the button, and asking may create
    // the accessible object. Buttons change in index order, so moving from button 1 to button 0
    // requests the new hint before the old one is withdrawn.
    if (!button->Rect().Contains(AMousePos) && !button->IsNavigationSelected())
      button->SetState(TdxBarCaptionButton::StateNormal);
    else
      button->SetState(AMousePressed ? TdxBarCaptionButton::StatePressed : TdxBarCaptionButton::StateHot);
  }
}

// The buttons live in the caption: their changes draw the frame again, and
// lay out no item (which would end the editing of a field on the toolbar as
// the pointer merely passes over a button).
void TdxBarCaptionButtons::Update(TCollectionItem* AItem) {
  TcxOwnedInterfacedCollection::Update(AItem);
  // AItem makes no difference here: Changed(true) and Changed(false) both end in one redraw of the
  // whole frame, and nothing is drawn while the bar has no control.
  if (IdxBarControl* control = FBar ? FBar->Control() : nullptr) control->RedrawFrame();
}
