/*
 * Adds keyboard navigation and key tips to accessible objects by walking the tree of helpers. For
 * key tips, BuildKeyTipsList descends from one helper, lets the selectable objects below it append
 * TdxBarKeyTipData entries, and then renames entries that clash; each entry later shows and hides
 * its own window through a manager passed in. Arrow keys collect candidates from the topmost
 * helper down and pick the nearest by geometry, while tab order steps through the navigation
 * children and climbs to the parent when they run out. The selection is not kept here but in the
 * process's navigation controller, which may be absent and is therefore tested before each use.
 */
#include "bars/controls/dxBarAccessibility.h"

#include "bars/model/dxBarHooks.h"
#include "bars/model/dxBarRoutines.h"
#include "foundation/dxCore.h"
#include "platform/core/SysUtils.h"

#include <string>

namespace {

// Limits the tip before it is made unique; the digits added afterwards may make it longer, so two
// entries "ABC" end as "ABC1" and "ABC2".
constexpr int dxBarKeyTipMaxLength = 3;

// The cast is unchecked, so the list must hold nothing but TdxBarKeyTipData.
TdxBarKeyTipData* dxBarKeyTipAt(TObjectList* AKeyTips, int AIndex) {
  return static_cast<TdxBarKeyTipData*>(AKeyTips->Get(AIndex));
}

// One collision step for entry AIndex; true when it changed a key tip.
// A disabled entry never runs, so it takes no part in the tips of enabled
// ones: enabled and disabled tips are made unique apart, and an enabled
// entry alone with its tip among enabled ones keeps it (its letter runs it).
bool dxBarUniqueKeyTipStep(TObjectList* AKeyTips, int AIndex) {
  TdxBarKeyTipData* entry = dxBarKeyTipAt(AKeyTips, AIndex);
  // A copy, not a reference: the numbering loop renames this entry too, and through a reference
  // the second of two "B" entries would be built from "B1" instead of "B".
  const String keyTip = entry->KeyTip();
  // Also true for the entry itself, so the list of equal tips below holds at least this entry, and
  // only a size above 1 is a clash.
  auto rival = [&](int I) { return dxBarKeyTipAt(AKeyTips, I)->Enabled() == entry->Enabled(); };
  std::vector<TdxBarKeyTipData*> same;
  for (int i = 0; i < AKeyTips->Count(); ++i)
    if (rival(i) && dxBarKeyTipAt(AKeyTips, i)->KeyTip() == keyTip) same.push_back(dxBarKeyTipAt(AKeyTips, i));
  if (same.size() > 1) {
    // Equal width keeps the new tips from beginning one another: with 12 entries on "B", an
    // unpadded "B1" would begin "B10", whereas "B01" begins none of them.
    const size_t digits = std::to_wstring(same.size()).size();
    for (size_t k = 0; k < same.size(); ++k) {
      String number = std::to_wstring(k + 1);
      number.insert(0, digits - number.size(), L'0');
      same[k]->SetKeyTip(keyTip + number);
    }
    return true;
  }
  // No rival has the same tip here, so only longer ones matter: beside "BA", the tip "B" becomes
  // "B1". An empty tip begins every non-empty one and so becomes "1" as soon as a rival has text.
  for (int i = 0; i < AKeyTips->Count(); ++i) {
    if (!rival(i)) continue;
    const String& other = dxBarKeyTipAt(AKeyTips, i)->KeyTip();
    if (i != AIndex && other.size() > keyTip.size() && other.compare(0, keyTip.size(), keyTip) == 0) {
      entry->SetKeyTip(keyTip + L"1");
      return true;
    }
  }
  return false;
}

}  // namespace

bool dxBarLiesInDirection(const TRect& ACandidate, const TRect& ASource, int ADirection) {
  // The comparisons are strict, so rectangles that merely touch do not overlap: a candidate with
  // Bottom 10 and a source with Top 10 share no row, yet the candidate still counts as above.
  const bool overlapsVertically = ACandidate.Top < ASource.Bottom && ASource.Top < ACandidate.Bottom;
  const bool overlapsHorizontally = ACandidate.Left < ASource.Right && ASource.Left < ACandidate.Right;
  switch (ADirection) {
    case 0:
    // Left and right share one test, which accepts a candidate on either side. For a source from
    // 10 to 20 across, a candidate from 15 to 40 passes, while one from 0 to 30, or exactly 10 to
    // 20, is refused.
    case 2:
      // A candidate that spans the source from edge to edge is neither left nor right of it.
      return overlapsVertically && !(ACandidate.Left <= ASource.Left && ASource.Right <= ACandidate.Right);
    case 1: return overlapsHorizontally && ACandidate.Bottom <= ASource.Top;
    case 3: return overlapsHorizontally && ACandidate.Top >= ASource.Bottom;
    default: return false;
  }
}

// ---------------------------------------------------------------------------
// Key tips
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TdxBarKeyTipData, TObject, nullptr)

String TdxBarKeyTipData::NormalizedKeyTip() const { return AnsiUpperCase(FKeyTipInfo.KeyTip); }

void TdxBarKeyTipData::ShowKeyTipWindow(IdxBarKeyTipWindowsManager* AKeyTipWindowsManager) {
  // An entry that already has a window keeps it; a second creation would overwrite the only
  // pointer to the first.
  if (FKeyTipWindow || !AKeyTipWindowsManager) return;
  AKeyTipWindowsManager->CreateKeyTipWindow(NormalizedKeyTip(), BasePoint(), FKeyTipWindow, Enabled(), VertAlign(),
                                            HorzAlign());
}

void TdxBarKeyTipData::HideKeyTipWindow(IdxBarKeyTipWindowsManager* AKeyTipWindowsManager) {
  if (!FKeyTipWindow || !AKeyTipWindowsManager) return;
  AKeyTipWindowsManager->DeleteKeyTipWindow(FKeyTipWindow);
  // Cleared so that a repeated hide does not delete the window twice and a later show can make a
  // new one.
  FKeyTipWindow = nullptr;
}

void dxBarMakeKeyTipsUnique(TObjectList* AKeyTips) {
  bool changed = true;
  // One pass is not enough, because a new tip can clash with one already there: "B", "B", "B1"
  // first gives "B1", "B2", "B1", and the two equal ones then become "B11" and "B12".
  while (changed) {
    changed = false;
    for (int i = 0; i < AKeyTips->Count(); ++i)
      if (dxBarUniqueKeyTipStep(AKeyTips, i)) changed = true;
  }
}

// ---------------------------------------------------------------------------
// TdxBarAccessibilityHelper
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TdxBarAccessibilityHelper, TcxAccessibilityHelper, nullptr)

TdxBarAccessibilityHelper* dxBarHelperOf(IdxBarAccessibilityHelper* AHelper) {
  return AHelper ? AHelper->GetBarHelper() : nullptr;
}

// Nil when the topmost helper is not a bar helper, since the cast then fails.
IdxBarAccessibilityHelper* TdxBarAccessibilityHelper::GetRootHelper() {
  return dynamic_cast<TdxBarAccessibilityHelper*>(FindTopmostHelper());
}

bool TdxBarAccessibilityHelper::IsSelected() {
  IdxBarNavigation* navigation = dxBarNavigationControllerInstance();
  return navigation && dxBarHelperOf(navigation->SelectedObject()) == this;
}

void TdxBarAccessibilityHelper::DetachOwner() {
  TcxAccessibilityHelper::DetachOwner();
  if (IdxBarNavigation* navigation = dxBarNavigationControllerInstance()) navigation->UnassignObject(this);
}

TdxBarAccessibilityHelper* TdxBarAccessibilityHelper::GetParent() {
  return dynamic_cast<TdxBarAccessibilityHelper*>(Parent());
}

TdxBarAccessibilityHelper* TdxBarAccessibilityHelper::ChildByIndex(int AIndex) {
  return dynamic_cast<TdxBarAccessibilityHelper*>(ChildAt(AIndex));
}

// Climbs by KeyTipScopeParent, not GetParent, so a descendant that redirects its key-tip parent
// also redirects this question. The manager is cleared first and stays nil unless an override
// further up supplies one.
bool TdxBarAccessibilityHelper::KeyTipsAvailable(IdxBarKeyTipWindowsManager*& AWindowsManager) {
  AWindowsManager = nullptr;
  TdxBarAccessibilityHelper* parent = KeyTipScopeParent();
  return parent && parent->KeyTipsAvailable(AWindowsManager);
}

bool TdxBarAccessibilityHelper::AllowsChildNavigation(Word /*AKey*/) { return true; }
TdxBarManager* TdxBarAccessibilityHelper::BarManager() { throw EdxException(L""); }
TdxBarAccessibilityHelper* TdxBarAccessibilityHelper::BarLevelObject() { throw EdxException(L""); }

IdxBarAccessibilityHelper* TdxBarAccessibilityHelper::FindNeighbourInDirection(int ADirection) {
  const TRect bounds = ScreenBounds(CHILDID_SELF);
  auto* root = dynamic_cast<TdxBarAccessibilityHelper*>(FindTopmostHelper());
  if (!root) return nullptr;
  std::vector<TdxBarAccessibilityHelper*> candidates;
  // The search starts at the root so that neighbours in other branches are found. Direction is
  // judged from this object's bounds, although the distances below may count from another object.
  root->GatherNavigationCandidates(this, ADirection, bounds, candidates);
  if (candidates.empty()) return nullptr;
  // Distances count from the object the user sees selected; without one, from this object.
  TRect source = bounds;
  if (IdxBarNavigation* navigation = dxBarNavigationControllerInstance())
    if (TdxBarAccessibilityHelper* selected = dxBarHelperOf(navigation->SelectedObject()))
      source = selected->ScreenBounds(CHILDID_SELF);
  std::vector<TRect> rects;
  rects.reserve(candidates.size());
  // Built in the order of the candidates, because the index picked from the rectangles is used to
  // address the candidates.
  for (TdxBarAccessibilityHelper* candidate : candidates) rects.push_back(candidate->ScreenBounds(CHILDID_SELF));
  const int best = dxBarPickNearestInDirection(source, rects, ADirection, false);
  return best >= 0 ? candidates[best] : nullptr;
}

void TdxBarAccessibilityHelper::GatherNavigationCandidates(TdxBarAccessibilityHelper* AExcluded, int ADirection,
                                                           const TRect& ABounds,
                                                           std::vector<TdxBarAccessibilityHelper*>& ACandidates) {
  if (this == AExcluded || !Visible()) return;
  if (Selectable() && dxBarLiesInDirection(ScreenBounds(CHILDID_SELF), ABounds, ADirection))
    ACandidates.push_back(this);
  // Children are visited even when this helper was added or lies outside the direction, so a
  // container and the objects inside it can both be candidates.
  for (int i = 0; i < ChildCount(); ++i)
    if (TdxBarAccessibilityHelper* child = ChildByIndex(i))
      child->GatherNavigationCandidates(AExcluded, ADirection, ABounds, ACandidates);
}

bool TdxBarAccessibilityHelper::ProcessNavigationKey(Word& /*AKey*/) { return false; }
bool TdxBarAccessibilityHelper::WantsNavigationKey(Word /*AKey*/) { return false; }

IdxBarAccessibilityHelper* TdxBarAccessibilityHelper::NextSiblingInTabOrder(TShiftState AShift) {
  TdxBarAccessibilityHelper* parent = GetParent();
  // The place is asked of NavigationChildIndex because NextChildInTabOrder counts in that
  // numbering, which a descendant may make differ from the plain child index.
  return parent ? parent->NextChildInTabOrder(parent->NavigationChildIndex(this), AShift) : nullptr;
}

void TdxBarAccessibilityHelper::MarkSelected(bool /*ASetFocus*/) {
  if (IdxBarNavigation* navigation = dxBarNavigationControllerInstance())
    navigation->AssignSelectedObject(this, GetParent());
}

void TdxBarAccessibilityHelper::MarkUnselected(IdxBarAccessibilityHelper* /*ASelectedObject*/) {
  if (IdxBarNavigation* navigation = dxBarNavigationControllerInstance())
    navigation->AssignSelectedObject(nullptr, nullptr);
}

String TdxBarAccessibilityHelper::AssignedKeyTip() { throw EdxException(L""); }
String TdxBarAccessibilityHelper::DefaultKeyTip() { throw EdxException(L""); }

String TdxBarAccessibilityHelper::EffectiveKeyTip() {
  String keyTip = AssignedKeyTip();
  if (keyTip.empty()) keyTip = DefaultKeyTip();
  // The size test matters: resize would pad a shorter tip with null characters. "ABCD" is cut to
  // "ABC".
  if (keyTip.size() > dxBarKeyTipMaxLength) keyTip.resize(dxBarKeyTipMaxLength);
  return keyTip;
}

TdxBarKeyTipData* TdxBarAccessibilityHelper::CreateKeyTipData() {
  TdxBarKeyTipInfo info;
  FillKeyTipInfo(info);
  auto* data = Make<TdxBarKeyTipData>(info);
  // The execute event is bound to this helper, so the entry's reference keeps the helper alive for
  // as long as the entry exists.
  data->SetOwnerHelper(this);
  return data;
}

void TdxBarAccessibilityHelper::FillKeyTipInfo(TdxBarKeyTipInfo& AKeyTipInfo) {
  // Resets the whole record, so an override must call the base before setting its own fields.
  // Enabled is false after this, and the entry counts as disabled unless a descendant sets it.
  AKeyTipInfo = TdxBarKeyTipInfo();
  AKeyTipInfo.KeyTip = EffectiveKeyTip();
  AKeyTipInfo.Visible = Visible();
  AKeyTipInfo.OnExecute = TNotifyEvent::Bind<&TdxBarAccessibilityHelper::ExecuteKeyTip>(this);
}

void TdxBarAccessibilityHelper::AddOwnKeyTipData(TObjectList* AKeyTips) { AKeyTips->Add(CreateKeyTipData()); }

void TdxBarAccessibilityHelper::AddChildrenKeyTipData(TObjectList* AKeyTips) {
  if (!Visible()) return;
  for (int i = 0; i < ChildCount(); ++i) {
    TdxBarAccessibilityHelper* child = ChildByIndex(i);
    if (!child) continue;
    // The walk stops at a selectable child, whose own children belong to the level it opens
    // itself; a child that is not selectable is only passed through.
    if (child->Selectable())
      child->AddOwnKeyTipData(AKeyTips);
    else
      child->AddChildrenKeyTipData(AKeyTips);
  }
}

TdxBarAccessibilityHelper* TdxBarAccessibilityHelper::KeyTipScopeParent() { return GetParent(); }
bool TdxBarAccessibilityHelper::IsKeyTipScope() { return Selectable(); }
void TdxBarAccessibilityHelper::ExecuteKeyTip(TObject* /*Sender*/) {}

void TdxBarAccessibilityHelper::LeaveKeyTipScope() {
  IdxBarNavigation* navigation = dxBarNavigationControllerInstance();
  if (!navigation) return;
  if (IdxBarAccessibilityHelper* scope = dxBarFindKeyTipScope(this)) {
    // Held: showing another level may let go of the objects of this one.
    TInterfacePtr<IdxBarAccessibilityHelper> self(this);
    navigation->SetKeyTipsShowingState(scope, String());
    // The selected object is read after the level has changed, so the call gets whatever is
    // selected by then.
    navigation->ChangeSelectedObject(false, this, navigation->SelectedObject());
  } else {
    navigation->StopKeyboardHandling();
  }
}

// These three must agree on one numbering, since tab order takes an index from one and steps with
// the others; override them together.
TdxBarAccessibilityHelper* TdxBarAccessibilityHelper::NavigationChild(int AIndex) { return ChildByIndex(AIndex); }
int TdxBarAccessibilityHelper::NavigationChildCount() { return ChildCount(); }
int TdxBarAccessibilityHelper::NavigationChildIndex(TdxBarAccessibilityHelper* AChild) { return IndexOfChild(AChild); }

// Searches depth first and returns a selectable child before anything below it, in both
// directions. Going backward over three children it tries 2, 1, 0.
TdxBarAccessibilityHelper* TdxBarAccessibilityHelper::FindSelectableDescendant(bool AGoForward) {
  const int count = NavigationChildCount();
  for (int step = 0; step < count; ++step) {
    TdxBarAccessibilityHelper* child = NavigationChild(AGoForward ? step : count - 1 - step);
    if (!child) continue;
    if (child->Selectable()) return child;
    if (TdxBarAccessibilityHelper* found = child->FindSelectableDescendant(AGoForward)) return found;
  }
  return nullptr;
}

TdxBarAccessibilityHelper* TdxBarAccessibilityHelper::NextChildInTabOrder(int AIndex, TShiftState AShift) {
  const bool forward = !AShift.Contains(ssShift);
  const int step = forward ? 1 : -1;
  // The child at AIndex itself is skipped. With -1 the forward search begins at child 0, while the
  // backward one starts at -2 and goes straight to the parent.
  for (int index = AIndex + step; index >= 0 && index < NavigationChildCount(); index += step) {
    TdxBarAccessibilityHelper* child = NavigationChild(index);
    if (!child) continue;
    if (child->Selectable()) return child;
    if (TdxBarAccessibilityHelper* found = child->FindSelectableDescendant(forward)) return found;
  }
  if (TdxBarAccessibilityHelper* parent = GetParent())
    return parent->NextChildInTabOrder(parent->NavigationChildIndex(this), AShift);
  // At the root the search restarts from the first child, or from the last going backward, so it
  // can come back to the object it started from; nil means nothing below is selectable.
  return FindSelectableDescendant(forward);
}

// Unlike FindSelectableDescendant, this considers the helper itself and gives up on a branch as
// soon as a helper in it is invisible.
TdxBarAccessibilityHelper* TdxBarAccessibilityHelper::GetFirstSelectableObject() {
  if (!Visible()) return nullptr;
  if (Selectable()) return this;
  for (int i = 0; i < NavigationChildCount(); ++i)
    if (TdxBarAccessibilityHelper* child = NavigationChild(i))
      if (TdxBarAccessibilityHelper* found = child->GetFirstSelectableObject()) return found;
  return nullptr;
}

// Entries already in the list stay and take part in the renaming, so a level of its own needs an
// empty list.
void TdxBarAccessibilityHelper::BuildKeyTipsList(TObjectList* AKeyTips) {
  AddChildrenKeyTipData(AKeyTips);
  dxBarMakeKeyTipsUnique(AKeyTips);
}
