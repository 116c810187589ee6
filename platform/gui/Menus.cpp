/*
 * Keeps a tree of menu items and the Win32 menus built from it in step, and turns the system's
 * menu messages back into calls on the items. A setter whose value shows in the menu ends in
 * MenuChanged, which refills the parent's HMENU from the item fields and then tells the menu at
 * the root of the tree. Messages find their item by command id or by handle: a choice becomes
 * Click, and an opening sub-menu first lets its entries' actions update them. HMENUs are made when
 * first asked for, and each belongs to the item whose children it lists, so entries are detached
 * before a handle is destroyed. Handlers may free items and whole menus, so the dispatching code
 * checks what is still alive before going on.
 */
#include "platform/gui/Menus.h"

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Messaging.h"
#include "platform/gui/SystemLoops.h"

#include <algorithm>
#include <cwctype>

namespace {

const Char kMenuIndexError[] = L"Menu index out of range";
const Char kMenuReinserted[] = L"Menu inserted twice";
const Char kMenuNotFound[] = L"Sub-menu is not in menu";

// ---------------------------------------------------------------------------
// Key names
// ---------------------------------------------------------------------------

// The names a shortcut's key is shown with (the platform's English texts).
String KeyName(Word key) {
  struct Named {
    Word Key;
    const Char* Name;
  };
  // Searched from the top for codes the ranges below do not cover. TextToShortCut reads the same
  // names back, so a changed name changes which texts can be parsed.
  static const Named names[] = {
      {VK_BACK, L"BkSp"},      {VK_TAB, L"Tab"},           {VK_RETURN, L"Enter"},
      {VK_PAUSE, L"Pause"},    {VK_CAPITAL, L"Caps Lock"}, {VK_ESCAPE, L"Esc"},
      {VK_SPACE, L"Space"},    {VK_PRIOR, L"PgUp"},        {VK_NEXT, L"PgDn"},
      {VK_END, L"End"},        {VK_HOME, L"Home"},         {VK_LEFT, L"Left"},
      {VK_UP, L"Up"},          {VK_RIGHT, L"Right"},       {VK_DOWN, L"Down"},
      {VK_INSERT, L"Ins"},     {VK_DELETE, L"Del"},        {VK_MULTIPLY, L"Num *"},
      {VK_ADD, L"Num +"},      {VK_SUBTRACT, L"Num -"},    {VK_DECIMAL, L"Num Del"},
      {VK_DIVIDE, L"Num /"},   {VK_NUMLOCK, L"Num Lock"},  {VK_SCROLL, L"Scroll Lock"},
      {VK_OEM_1, L";"},        {VK_OEM_PLUS, L"="},        {VK_OEM_COMMA, L","},
      {VK_OEM_MINUS, L"-"},    {VK_OEM_PERIOD, L"."},      {VK_OEM_2, L"/"},
      {VK_OEM_3, L"`"},        {VK_OEM_4, L"["},           {VK_OEM_5, L"\\"},
      {VK_OEM_6, L"]"},        {VK_OEM_7, L"'"},
  };
  // Digit and letter keys have virtual-key codes equal to their character codes, so the code
  // itself is the name.
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return String(1, static_cast<Char>(key));
  // The distance from VK_NUMPAD0 gives the digit: VK_NUMPAD7 is 7 above it and yields "Num 7".
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return L"Num " + String(1, static_cast<Char>('0' + key - VK_NUMPAD0));
  // Function keys count from 1, so VK_F12, 11 above VK_F1, yields "F12".
  if (key >= VK_F1 && key <= VK_F24) return L"F" + std::to_wstring(key - VK_F1 + 1);
  for (const Named& n : names)
    if (n.Key == key) return n.Name;
  // An empty name means the key cannot be shown: ShortCutToText then gives no text at all, and
  // TextToShortCut passes over the code.
  return String();
}

bool SameTextNoCase(std::wstring_view a, std::wstring_view b) {
  // Equal lengths are needed before the loop, which uses one index for both texts.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towupper(a[i]) != std::towupper(b[i])) return false;
  return true;
}

// Removes `prefix` from the front of `text` when it is there (case-insensitive).
bool TakePrefix(std::wstring_view& text, std::wstring_view prefix) {
  // The length test comes first so that a short text is never compared with a longer prefix. The
  // view is moved on only after a match.
  if (text.size() < prefix.size() || !SameTextNoCase(text.substr(0, prefix.size()), prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// ---------------------------------------------------------------------------
// Command ids
// ---------------------------------------------------------------------------

// Every live menu item holds one WM_COMMAND id. Ids stay below the system
// commands (SC_* from 0xF000) and never use 0, which TrackPopupMenu reports
// for "nothing chosen".
constexpr UINT kFirstCommand = 1;
constexpr UINT kLastCommand = 0xEFFF;

// Slot i stands for command id i + 1 and is true while an item holds it. One pool serves the whole
// process, so two live items never share an id, even in different menus.
std::vector<bool>& CommandPool() {
  static std::vector<bool> pool;
  return pool;
}

// Hands out the lowest free id and grows the pool only when no slot is free. With 1, 2 and 3 taken
// and 2 released, the next item gets 2, so an id alone does not prove that a late message still
// means the same item.
UINT UniqueCommand() {
  auto& pool = CommandPool();
  for (UINT i = 0; i < pool.size(); ++i)
    if (!pool[i]) {
      pool[i] = true;
      return i + kFirstCommand;
    }
  // The pool may grow to 0xEFFF slots. At 0xEFFE slots one more is added and gets id 0xEFFF, the
  // last one allowed; at 0xEFFF slots the call throws.
  if (pool.size() > kLastCommand - kFirstCommand) throw EMenuError(L"Too many menu items");
  pool.push_back(true);
  return static_cast<UINT>(pool.size() - 1 + kFirstCommand);
}

void ReleaseCommand(UINT command) {
  auto& pool = CommandPool();
  // For command 0 the unsigned subtraction wraps, so the test below checks the command as well as
  // the slot. Ids outside the pool are ignored.
  const UINT i = command - kFirstCommand;
  if (command >= kFirstCommand && i < pool.size()) pool[i] = false;
}

// ---------------------------------------------------------------------------
// Drawing helpers
// ---------------------------------------------------------------------------

// The canvas font becomes the system's menu font.
void UseMenuFont(TCanvas* canvas) {
  NONCLIENTMETRICSW ncm{};
  // The system reads the size field to know which layout the caller uses, so it must be set before
  // the call.
  ncm.cbSize = sizeof(ncm);
  // When the metrics cannot be read the canvas simply keeps the font it has.
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) return;
  const LOGFONTW& lf = ncm.lfMenuFont;
  TFontData data;
  data.Name = lf.lfFaceName;
  // The height is copied with its sign: a negative LOGFONT height means character height, a
  // positive one cell height.
  data.Height = lf.lfHeight;
  data.Charset = lf.lfCharSet;
  // Weight is reduced to bold or not: a weight of 600 is below FW_BOLD (700) and counts as
  // regular.
  if (lf.lfWeight >= FW_BOLD) data.Style.Include(fsBold);
  if (lf.lfItalic) data.Style.Include(fsItalic);
  canvas->Font()->SetData(data);
}

// A canvas on a DC that someone else owns, released on leaving the scope.
struct TForeignCanvas {
  TCanvas* Canvas = Make<TCanvas>();
  explicit TForeignCanvas(HDC dc) { Canvas->SetHandle(dc); }
  ~TForeignCanvas() {
    // The DC is taken off the canvas before the canvas is freed, because the caller still has to
    // release or restore it. Both users therefore end this object's scope before ReleaseDC or
    // RestoreDC.
    Canvas->SetHandle(nullptr);
    TObject::Free(Canvas);
  }
  // A copy would hold the same canvas and free it a second time.
  TForeignCanvas(const TForeignCanvas&) = delete;
  TForeignCanvas& operator=(const TForeignCanvas&) = delete;
};

constexpr int kGlyphGap = 4;         // around the glyph column
constexpr int kTextGap = 8;          // between glyph column, text and shortcut
constexpr int kSeparatorHeight = 5;

// The display captions of a sub-menu's visible entries: with maAutomatic,
// an entry without an accelerator gets the first of its letters or digits
// that no sibling uses yet.
std::vector<String> DisplayCaptions(const std::vector<TMenuItem*>& items, bool automatic) {
  // The result matches the input index for index, which RebuildHandle and DisplayCaption rely on
  // when they look captions up by position.
  std::vector<String> result;
  result.reserve(items.size());
  for (TMenuItem* item : items) result.push_back(item->Caption());
  if (!automatic) return result;
  // Accelerators written in the captions are gathered first, also those of later entries, so that
  // no automatic one takes their letter. For "Open", "&Options", "Paste" the O is reserved, "Open"
  // becomes "O&pen", and "Paste", whose P is now gone, becomes "P&aste".
  std::vector<Char> used;
  for (size_t i = 0; i < items.size(); ++i) {
    const String hot = GetHotkey(result[i]);
    if (!hot.empty()) used.push_back(static_cast<Char>(std::towupper(hot[0])));
  }
  for (size_t i = 0; i < items.size(); ++i) {
    String& caption = result[i];
    // Separators, empty captions and captions that already have an accelerator stay as they are.
    if (items[i]->IsLine() || caption.empty() || !GetHotkey(caption).empty()) continue;
    for (size_t p = 0; p < caption.size(); ++p) {
      const Char c = caption[p];
      if (c == L'&' || !std::iswalnum(c)) continue;
      const Char up = static_cast<Char>(std::towupper(c));
      // When every letter and digit of the caption is taken, the loop runs out and the caption
      // stays without an accelerator.
      if (std::find(used.begin(), used.end(), up) != used.end()) continue;
      used.push_back(up);
      // The insertion shifts the characters being walked, so the loop has to stop here; going on
      // would also mark a second letter.
      caption.insert(p, 1, L'&');
      break;
    }
  }
  return result;
}

// Hidden entries are left out of the HMENU, so a position in the HMENU is an index into this list
// and not into the item's own children.
std::vector<TMenuItem*> VisibleItems(TMenuItem* parent) {
  std::vector<TMenuItem*> v;
  for (int i = 0; i < parent->Count(); ++i)
    if (parent->Items(i)->Visible()) v.push_back(parent->Items(i));
  return v;
}

// The effective auto-hotkey setting for the children of `item`.
bool AutoHotkeysFor(const TMenuItem* item, TMenu* menu) {
  // The nearest item on the way up whose setting is not maParent decides, starting with the item
  // itself. If all of them defer, the menu decides; a tree without a menu gets no automatic
  // accelerators.
  for (const TMenuItem* i = item; i; i = i->Parent())
    if (i->AutoHotkeys() != maParent) return i->AutoHotkeys() == maAutomatic;
  return menu && menu->AutoHotkeys() == maAutomatic;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shortcuts
// ---------------------------------------------------------------------------

TShortCut ShortCut(Word Key, TShiftState Shift) {
  // The key takes the low byte and the modifiers are bits above it, so a key code over 0xFF cannot
  // be encoded. It gives 0, which means no shortcut everywhere in this code.
  if (Key & 0xFF00) return 0;
  TShortCut result = Key;
  if (Shift.Contains(ssShift)) result |= scShift;
  if (Shift.Contains(ssCtrl)) result |= scCtrl;
  if (Shift.Contains(ssAlt)) result |= scAlt;
  return result;
}

// Undoes ShortCut: the low byte is the key and the three modifier bits become a fresh shift state.
// Anything else the original shift state held was dropped when the shortcut was made.
void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift) {
  Key = ShortCut & 0xFF;
  Shift = TShiftState();
  if (ShortCut & scShift) Shift.Include(ssShift);
  if (ShortCut & scCtrl) Shift.Include(ssCtrl);
  if (ShortCut & scAlt) Shift.Include(ssAlt);
}

// The modifiers come out in a fixed order, so S with Ctrl and Shift gives "Shift+Ctrl+S". A key
// without a name gives an empty text even when modifiers are set.
String ShortCutToText(TShortCut ShortCut) {
  const String name = KeyName(ShortCut & 0xFF);
  if (name.empty()) return String();
  String result;
  if (ShortCut & scShift) result += L"Shift+";
  if (ShortCut & scCtrl) result += L"Ctrl+";
  if (ShortCut & scAlt) result += L"Alt+";
  return result + name;
}

// Strips modifier prefixes until none matches, then looks for a key whose name is the whole rest.
// Case, order and repetition of the prefixes do not matter: "ctrl+shift+s" gives the same value as
// "Shift+Ctrl+S". Only whole prefixes are removed, so the plus sign in "Ctrl+Num +" stays part of
// the key name.
TShortCut TextToShortCut(const String& Text) {
  std::wstring_view rest = Text;
  TShortCut modifiers = 0;
  for (;;) {
    if (TakePrefix(rest, L"Shift+")) modifiers |= scShift;
    else if (TakePrefix(rest, L"Ctrl+")) modifiers |= scCtrl;
    else if (TakePrefix(rest, L"Alt+")) modifiers |= scAlt;
    else break;
  }
  // Modifiers alone, such as "Ctrl+", name no key.
  if (rest.empty()) return 0;
  // 0x08 is VK_BACK, the lowest code with a name. The counter is a Word so that it can pass 0xFF
  // and end the loop.
  for (Word key = 0x08; key <= 0xFF; ++key) {
    const String name = KeyName(key);
    if (!name.empty() && SameTextNoCase(rest, name)) return static_cast<TShortCut>(key | modifiers);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// TMenuActionLink
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TMenuActionLink, TActionLink, (ConstructWith<TMenuActionLink, TObject>))

TMenuActionLink::TMenuActionLink(TObject* AClient) : TActionLink(AClient) {}

// The other methods use FClient without testing it, so a client that is not a menu item is refused
// here.
void TMenuActionLink::AssignClient(TObject* AClient) {
  FClient = dynamic_cast<TMenuItem*>(AClient);
  if (!FClient) throw EInvalidCast(L"Invalid class typecast: a menu action link needs a menu item");
}

// This test and the ones after it share one rule: a property follows the action while the base
// class says so and the item still holds the action's value. Giving the item a value of its own
// ends the following for that property alone.
bool TMenuActionLink::IsAutoCheckLinked() {
  return TActionLink::IsAutoCheckLinked() && FClient->AutoCheck() == CustomAction()->AutoCheck();
}
bool TMenuActionLink::IsCaptionLinked() {
  return TActionLink::IsCaptionLinked() && FClient->Caption() == CustomAction()->Caption();
}
bool TMenuActionLink::IsCheckedLinked() {
  return TActionLink::IsCheckedLinked() && FClient->Checked() == CustomAction()->Checked();
}
bool TMenuActionLink::IsEnabledLinked() {
  return TActionLink::IsEnabledLinked() && FClient->Enabled() == CustomAction()->Enabled();
}
bool TMenuActionLink::IsGroupIndexLinked() {
  return TActionLink::IsGroupIndexLinked() && FClient->GroupIndex() == CustomAction()->GroupIndex();
}
bool TMenuActionLink::IsHelpContextLinked() {
  return TActionLink::IsHelpContextLinked() && FClient->HelpContext() == CustomAction()->HelpContext();
}
bool TMenuActionLink::IsHintLinked() {
  return TActionLink::IsHintLinked() && FClient->Hint() == CustomAction()->Hint();
}
bool TMenuActionLink::IsImageIndexLinked() {
  return TActionLink::IsImageIndexLinked() && FClient->ImageIndex() == CustomAction()->ImageIndex();
}
bool TMenuActionLink::IsShortCutLinked() {
  return TActionLink::IsShortCutLinked() && FClient->ShortCut() == CustomAction()->ShortCut();
}
bool TMenuActionLink::IsVisibleLinked() {
  return TActionLink::IsVisibleLinked() && FClient->Visible() == CustomAction()->Visible();
}
// The handler has no value of its own to compare, so the item's OnClick is matched with the
// action's OnExecute.
bool TMenuActionLink::IsOnExecuteLinked() {
  return TActionLink::IsOnExecuteLinked() && FClient->OnClick == Action()->OnExecute;
}

// This setter and the ones below pass a new value on only while the property is linked. The test
// looks at the action's present value, so the action has to call before it stores the new one.
// With action and item both at "Save", a change to "Store" reaches the item; an item captioned
// "Save all" keeps its text.
void TMenuActionLink::SetAutoCheck(bool value) {
  if (IsAutoCheckLinked()) FClient->SetAutoCheck(value);
}
void TMenuActionLink::SetCaption(const String& value) {
  if (IsCaptionLinked()) FClient->SetCaption(value);
}
void TMenuActionLink::SetChecked(bool value) {
  if (IsCheckedLinked()) FClient->SetChecked(value);
}
void TMenuActionLink::SetEnabled(bool value) {
  if (IsEnabledLinked()) FClient->SetEnabled(value);
}
void TMenuActionLink::SetGroupIndex(int value) {
  if (IsGroupIndexLinked()) FClient->SetGroupIndex(value);
}
void TMenuActionLink::SetHelpContext(THelpContext value) {
  if (IsHelpContextLinked()) FClient->SetHelpContext(value);
}
void TMenuActionLink::SetHint(const String& value) {
  if (IsHintLinked()) FClient->SetHint(value);
}
void TMenuActionLink::SetImageIndex(int value) {
  if (IsImageIndexLinked()) FClient->SetImageIndex(value);
}
void TMenuActionLink::SetShortCut(TShortCut value) {
  if (IsShortCutLinked()) FClient->SetShortCut(value);
}
void TMenuActionLink::SetVisible(bool value) {
  if (IsVisibleLinked()) FClient->SetVisible(value);
}
void TMenuActionLink::SetOnExecute(const TNotifyEvent& value) {
  if (IsOnExecuteLinked()) FClient->OnClick = value;
}

// ---------------------------------------------------------------------------
// TMenuItem
// ---------------------------------------------------------------------------

namespace {
// Wraps a const member test in a plain function, one for each test, for use as the Stored callback
// of a property. The cast is unchecked, so it may be used only for properties of TMenuItem.
template <bool (TMenuItem::*Test)() const>
bool MenuItemStored(TObject* o) {
  return (static_cast<TMenuItem*>(o)->*Test)();
}
}  // namespace

// The Stored tests answer false while a property follows the item's action, so the value is then
// the action's to supply and not the item's.
BEGIN_CLASS(TMenuItem, TComponent, (ConstructWith<TMenuItem, TComponent>))
  using M = TMenuItem;
  b.Prop(L"Action", &M::Action, &M::SetAction);
  DefaultValue(b.Prop(L"AutoCheck", &M::AutoCheck, &M::SetAutoCheck), 0).Stored = MenuItemStored<&M::IsAutoCheckStored>;
  DefaultValue(b.Prop(L"AutoHotkeys", &M::AutoHotkeys, &M::SetAutoHotkeys), maParent);
  // Reading this property creates the bitmap object when there is none, so whether it is stored is
  // decided by HasBitmap, which creates nothing and is false for an empty picture.
  b.Prop(L"Bitmap", [](M* m) { return m->Bitmap(); }, [](M* m, TBitmap* v) { m->SetBitmap(v); })
      .Stored = MenuItemStored<&M::HasBitmap>;
  DefaultValue(b.Prop(L"Break", &M::Break, &M::SetBreak), mbNone);
  b.Prop(L"Caption", &M::Caption, &M::SetCaption).Stored = MenuItemStored<&M::IsCaptionStored>;
  DefaultValue(b.Prop(L"Checked", &M::Checked, &M::SetChecked), 0).Stored = MenuItemStored<&M::IsCheckedStored>;
  b.Prop(L"SubMenuImages", &M::SubMenuImages, &M::SetSubMenuImages);
  DefaultValue(b.Prop(L"Default", &M::Default, &M::SetDefault), 0);
  DefaultValue(b.Prop(L"Enabled", &M::Enabled, &M::SetEnabled), 1).Stored = MenuItemStored<&M::IsEnabledStored>;
  DefaultValue(b.Prop(L"GroupIndex", &M::GroupIndex, &M::SetGroupIndex), 0).Stored =
      MenuItemStored<&M::IsGroupIndexStored>;
  DefaultValue(b.Prop(L"HelpContext", &M::HelpContext, &M::SetHelpContext), 0).Stored =
      MenuItemStored<&M::IsHelpContextStored>;
  b.Prop(L"Hint", &M::Hint, &M::SetHint).Stored = MenuItemStored<&M::IsHintStored>;
  // The default is -1 because 0 is a valid index into the image list.
  DefaultValue(b.Prop(L"ImageIndex", &M::ImageIndex, &M::SetImageIndex), -1).Stored =
      MenuItemStored<&M::IsImageIndexStored>;
  DefaultValue(b.Prop(L"RadioItem", &M::RadioItem, &M::SetRadioItem), 0);
  DefaultValue(b.Prop(L"ShortCut", &M::ShortCut, &M::SetShortCut), 0).Stored = MenuItemStored<&M::IsShortCutStored>;
  DefaultValue(b.Prop(L"Visible", &M::Visible, &M::SetVisible), 1).Stored = MenuItemStored<&M::IsVisibleStored>;
  b.Prop(L"OnAdvancedDrawItem", &M::OnAdvancedDrawItem, &M::OnAdvancedDrawItem);
  b.Prop(L"OnClick", &M::OnClick, &M::OnClick).Stored = MenuItemStored<&M::IsOnClickStored>;
  b.Prop(L"OnDrawItem", &M::OnDrawItem, &M::OnDrawItem);
  b.Prop(L"OnMeasureItem", &M::OnMeasureItem, &M::OnMeasureItem);
END_CLASS

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) { command_ = UniqueCommand(); }

// The item leaves its parent first, while its own handle still exists. Freeing the children relies
// on each child's destructor taking itself out of items_, which is what brings the loop to its
// end.
TMenuItem::~TMenuItem() {
  if (parent_) {
    // The parent drops our entry (and with it our sub-menu) from its handle.
    const int i = parent_->IndexOf(this);
    if (i >= 0) parent_->Delete(i);
  }
  while (!items_.empty()) TObject::Free(items_.back());
  FreeAndNil(actionLink_);
  FreeAndNil(bitmap_);
  ReleaseHandle();
  // From here on the next item created may be given this id.
  ReleaseCommand(command_);
}

// An index out of range raises instead of returning null, so callers need not test the result.
TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) throw EMenuError(kMenuIndexError);
  return items_[index];
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

// Links a free-standing item in at the given position. All checks come before the first change, so
// a refused insertion leaves both trees as they were; a null item is ignored.
void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item) return;
  // An item with a parent must be removed from it first. An item with menu_ set is the root of a
  // menu and can never become an entry.
  if (item->parent_ || item->menu_) throw EMenuError(kMenuReinserted);
  // Walks from this item up to the root, so neither the item itself nor one of its ancestors can
  // be put below it. Such a ring would keep ParentMenu and the recursive walks from ending.
  for (const TMenuItem* p = this; p; p = p->parent_)
    if (p == item) throw EMenuError(kMenuReinserted);
  // An index equal to Count is allowed and appends.
  if (index < 0 || index > Count()) throw EMenuError(kMenuIndexError);
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  RebuildHandle();
  // The flag is true for the first child, when a plain entry turns into one that opens a sub-menu.
  MenuChanged(items_.size() == 1);
}

// Only unlinks the item: it is not freed, and the caller may insert it elsewhere. Clear is the
// method that frees.
void TMenuItem::Delete(int index) {
  if (index < 0 || index >= Count()) throw EMenuError(kMenuIndexError);
  TMenuItem* item = items_[index];
  items_.erase(items_.begin() + index);
  item->parent_ = nullptr;
  RebuildHandle();
  // The flag is true when the last child has gone and the entry no longer opens a sub-menu.
  MenuChanged(items_.empty());
}

// Looks among the direct children only; an item deeper in the tree raises like a foreign one.
void TMenuItem::Remove(TMenuItem* item) {
  const int i = IndexOf(item);
  if (i < 0) throw EMenuError(kMenuNotFound);
  Delete(i);
}

// Each freed child removes itself through Delete in its destructor, so the list shrinks by one on
// every pass. Taking the last one avoids shifting the rest.
void TMenuItem::Clear() {
  while (!items_.empty()) TObject::Free(items_.back());
}

int TMenuItem::IndexOf(TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Searches the direct children and returns the first match. Accelerator marks and case are
// ignored, so "open" finds "&Open".
TMenuItem* TMenuItem::Find(const String& ACaption) const {
  const String wanted = StripHotkey(ACaption);
  for (TMenuItem* item : items_)
    if (SameTextNoCase(wanted, StripHotkey(item->caption_))) return item;
  return nullptr;
}

int TMenuItem::MenuIndex() const { return parent_ ? parent_->IndexOf(const_cast<TMenuItem*>(this)) : -1; }

void TMenuItem::SetMenuIndex(int value) {
  if (!parent_) return;
  TMenuItem* parent = parent_;
  // The item is in its parent's list, so Count is at least 1 and the range is valid. With three
  // siblings a value of 7 becomes 2.
  value = std::clamp(value, 0, parent->Count() - 1);
  const int cur = MenuIndex();
  if (value == cur) return;
  // The new index counts after the removal and is therefore the final position: moving A from 0 to
  // 2 in A, B, C leaves B, C, and inserting at 2 gives B, C, A.
  parent->items_.erase(parent->items_.begin() + cur);
  parent->items_.insert(parent->items_.begin() + value, this);
  parent->RebuildHandle();
  parent->MenuChanged(false);
}

// Only the root item carries menu_, so the walk goes to the top. Null means that the tree is not
// attached to a menu.
TMenu* TMenuItem::ParentMenu() const {
  const TMenuItem* i = this;
  while (i->parent_) i = i->parent_;
  return i->menu_;
}

// Creates the handle on the first call. A root item asks its menu for the kind of handle, so a
// main menu can supply a bar; other items get a popup.
HMENU TMenuItem::Handle() {
  if (!handle_) {
    handle_ = menu_ ? menu_->CreateMenuHandle() : CreatePopupMenu();
    if (!handle_) RaiseLastOSError();
    // This must follow the assignment of handle_, since RebuildHandle does nothing without a
    // handle. It asks for the handles of visible children that have entries, so the visible part
    // of the tree is built from here.
    RebuildHandle();
  }
  return handle_;
}

void TMenuItem::ReleaseHandle() {
  // An item whose handle was never asked for has nothing to release.
  if (!handle_) return;
  if (systemloops::MenuLoopRuns()) {
    // The system's menu loop may be showing it: it goes when the loop has ended.
    systemloops::DestroyMenuAfterLoop(handle_);
    handle_ = nullptr;
    return;
  }
  // Detach the sub-menus first: they belong to the child items, and
  // DestroyMenu would destroy them with ours.
  while (GetMenuItemCount(handle_) > 0)
    if (!RemoveMenu(handle_, 0, MF_BYPOSITION)) break;
  // RemoveMenu leaves a sub-menu alive, unlike DeleteMenu. The loop above also stops at a failed
  // removal, as the count would then never reach zero.
  DestroyMenu(handle_);
  handle_ = nullptr;
}

// Empties the HMENU and fills it again from the visible children. The handle value stays the same,
// so a window or parent menu that holds it sees the new entries. Before the handle has been asked
// for there is nothing to do; Handle fills it later from the current fields.
void TMenuItem::RebuildHandle() {
  if (!handle_ || ComponentState().Contains(csDestroying)) return;
  while (GetMenuItemCount(handle_) > 0)
    if (!RemoveMenu(handle_, 0, MF_BYPOSITION)) break;
  // The captions have to be worked out for all visible siblings together, because an automatic
  // accelerator depends on the letters the others use.
  const std::vector<TMenuItem*> visible = VisibleItems(this);
  const std::vector<String> captions = DisplayCaptions(visible, AutoHotkeysFor(this, ParentMenu()));
  for (size_t i = 0; i < visible.size(); ++i) {
    TMenuItem* item = visible[i];
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA | MIIM_STRING;
    String text;
    if (item->IsLine()) {
      mii.fType = MFT_SEPARATOR;
      // A separator has no text, so the string member is taken out of the mask.
      mii.fMask &= ~MIIM_STRING;
    } else {
      text = captions[i];
      // The tab makes the system set the shortcut in a column of its own, as in "Open\tCtrl+O". A
      // key without a name adds no tab.
      if (item->shortCut_) {
        const String sc = ShortCutToText(item->shortCut_);
        if (!sc.empty()) text += L"\t" + sc;
      }
      mii.fType = item->IsOwnerDraw() ? MFT_OWNERDRAW : MFT_STRING;
      if (item->radioItem_) mii.fType |= MFT_RADIOCHECK;
      // The structure only points into text, which therefore has to live until InsertMenuItemW
      // below.
      mii.dwTypeData = text.data();
      mii.cch = static_cast<UINT>(text.size());
    }
    if (item->break_ == mbBreak) mii.fType |= MFT_MENUBREAK;
    if (item->break_ == mbBarBreak) mii.fType |= MFT_MENUBARBREAK;
    if (item->checked_) mii.fState |= MFS_CHECKED;
    if (!item->enabled_) mii.fState |= MFS_DISABLED | MFS_GRAYED;
    if (item->default_) mii.fState |= MFS_DEFAULT;
    mii.wID = item->command_;
    // Handle may create and fill the child's menu here, which makes this step recursive. The test
    // is on all children, so an entry whose children are all hidden still opens an empty sub-menu.
    mii.hSubMenu = item->items_.empty() ? nullptr : item->Handle();
    // MeasureItem and DrawItem compare this pointer with the item found by id before they accept a
    // message.
    mii.dwItemData = reinterpret_cast<ULONG_PTR>(item);
    InsertMenuItemW(handle_, static_cast<UINT>(i), TRUE, &mii);
  }
}

// Refills the parent's HMENU, where this item is an entry, and then reports to the menu. The
// item's own HMENU is not touched, so methods that change its children call RebuildHandle
// themselves first. Rebuild does not affect the refill; it is only handed on to the menu's
// OnChange.
void TMenuItem::MenuChanged(bool Rebuild) {
  if (ComponentState().Contains(csDestroying)) return;
  if (parent_) parent_->RebuildHandle();
  if (TMenu* menu = ParentMenu()) menu->MenuChanged(menu, this, Rebuild);
}

// Searches depth first, testing each item before its children, and returns the first match. Hidden
// and disabled items are found too, so callers have to test those states themselves.
TMenuItem* TMenuItem::FindItem(UINT_PTR value, TFindItemKind kind) {
  switch (kind) {
    case fkCommand:
      if (command_ == value) return this;
      break;
    case fkHandle:
      // An item without a handle is passed over, so a null handle never matches.
      if (handle_ && reinterpret_cast<UINT_PTR>(handle_) == value) return this;
      break;
    case fkShortCut:
      // Zero means no shortcut and must not match the many items that have none.
      if (shortCut_ != 0 && shortCut_ == value) return this;
      break;
  }
  for (TMenuItem* child : items_)
    if (TMenuItem* found = child->FindItem(value, kind)) return found;
  return nullptr;
}

void TMenuItem::Click() {
  // A disabled item neither toggles its check mark nor runs a handler.
  if (!enabled_) return;
  // An action with AutoCheck checks through the link; the item toggles
  // itself only when it does not follow the action for it.
  if (autoCheck_ && (!actionLink_ || !actionLink_->IsAutoCheckLinked())) SetChecked(!checked_);
  TBasicAction* action = Action();
  // An OnClick whose code differs from the action's OnExecute is the item's own and takes
  // precedence. If they match, the click goes through the link, so the action executes as a whole
  // and not just its handler. At design time the link is not executed, and a matching OnClick is
  // called directly.
  if (OnClick && (!action || OnClick.Method().Code != action->OnExecute.Method().Code)) {
    OnClick(this);
  } else if (actionLink_ && !ComponentState().Contains(csDesigning)) {
    actionLink_->Execute(this);
  } else if (OnClick) {
    OnClick(this);
  }
}

// Called before an item's state matters, when its sub-menu opens or its shortcut is pressed, so
// the action can still change that state. Without a link it does nothing.
void TMenuItem::InitiateAction() {
  if (actionLink_) actionLink_->Update();
}

// A separator is left to the system even when the menu asks for owner drawing. An image list makes
// the other entries owner-drawn, including those that show no picture.
bool TMenuItem::IsOwnerDraw() const {
  if (IsLine()) return false;
  if (TMenu* menu = ParentMenu(); menu && menu->OwnerDraw()) return true;
  return ImageList() != nullptr || HasBitmap();
}

// The parent's SubMenuImages wins over the menu's Images, but only for direct children: entries
// one level deeper use the menu's list again unless their own parent has one.
TCustomImageList* TMenuItem::ImageList() const {
  if (parent_ && parent_->subMenuImages_) return parent_->subMenuImages_;
  TMenu* menu = ParentMenu();
  return menu ? menu->Images() : nullptr;
}

String TMenuItem::DisplayCaption() const {
  if (!parent_ || !visible_) return caption_;
  // The siblings' captions are computed again in the same way as in RebuildHandle, so drawing and
  // accelerator search see the same letter. An item that is hidden or has no parent returns its
  // plain caption above.
  const std::vector<TMenuItem*> visible = VisibleItems(parent_);
  const std::vector<String> captions = DisplayCaptions(visible, AutoHotkeysFor(parent_, ParentMenu()));
  for (size_t i = 0; i < visible.size(); ++i)
    if (visible[i] == this) return captions[i];
  return caption_;
}

// Width and Height come in as minimum values and are raised as needed, except that a separator
// sets its height outright.
void TMenuItem::MeasureItem(TCanvas* ACanvas, int& Width, int& Height) {
  if (IsLine()) {
    Width = std::max(Width, 2 * kTextGap);
    Height = kSeparatorHeight;
  } else {
    // A space of 16 by 16 is kept even without a picture, so that captions start in the same
    // column as those beside a check mark.
    int glyphW = 16, glyphH = 16;
    if (TCustomImageList* images = ImageList()) {
      glyphW = images->Width();
      glyphH = images->Height();
    } else if (HasBitmap()) {
      glyphW = bitmap_->Width();
      glyphH = bitmap_->Height();
    }
    TRect r;
    String text = DisplayCaption();
    ACanvas->TextRect(r, text, TTextFormat{tfCalcRect, tfSingleLine});
    // With no picture and a text 60 wide this is 16 + 8 + 8 + 60 + 8 = 100. A shortcut 40 wide
    // adds 48 and makes 148.
    int w = glyphW + 2 * kGlyphGap + kTextGap + r.Width() + kTextGap;
    if (shortCut_) w += ACanvas->TextWidth(ShortCutToText(shortCut_)) + kTextGap;
    Width = std::max(Width, w);
    // The text gets 4 extra pixels and the picture 2 above and 2 below, so a text 15 high beside a
    // picture 16 high asks for 20.
    Height = std::max({Height, r.Height() + 4, glyphH + 2 * 2});
  }
  // The handler runs last, so it receives the computed size and may replace it.
  if (OnMeasureItem) OnMeasureItem(this, ACanvas, Width, Height);
}

void TMenuItem::AdvancedDrawItem(TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State, bool TopLevel) {
  // The first handler that is set does the whole drawing, background included: OnAdvancedDrawItem
  // before OnDrawItem, and the default below only when neither exists.
  if (OnAdvancedDrawItem) {
    OnAdvancedDrawItem(this, ACanvas, ARect, State);
    return;
  }
  if (OnDrawItem) {
    OnDrawItem(this, ACanvas, ARect, State.Contains(odSelected));
    return;
  }
  const bool selected = State.Contains(odSelected);
  const bool disabled = State.Contains(odDisabled) || State.Contains(odGrayed) || !enabled_;
  ACanvas->Brush()->SetColor(selected ? clHighlight : clMenu);
  ACanvas->FillRect(ARect);
  HDC dc = ACanvas->Handle();
  if (IsLine()) {
    // A strip two pixels high around the middle: for a top of 0 and a bottom of 5 it runs from 1
    // to 3.
    RECT line{ARect.Left, (ARect.Top + ARect.Bottom) / 2 - 1, ARect.Right, (ARect.Top + ARect.Bottom) / 2 + 1};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  int glyphW = 16, glyphH = 16;
  TCustomImageList* images = ImageList();
  if (images) {
    glyphW = images->Width();
    glyphH = images->Height();
  } else if (HasBitmap()) {
    glyphW = bitmap_->Width();
    glyphH = bitmap_->Height();
  }
  const int gx = ARect.Left + kGlyphGap;
  // Centres the picture vertically: one 16 high in a row of 20 starts 2 below the top.
  const int gy = ARect.Top + (ARect.Height() - glyphH) / 2;
  const TRect glyph = Bounds(gx, gy, glyphW, glyphH);
  // An index outside the list counts as no picture, so the image list is never asked for an image
  // it lacks.
  const bool hasImage = images && imageIndex_ >= 0 && imageIndex_ < images->Count();
  if (checked_ && (hasImage || HasBitmap())) {
    // A checked item with a picture shows the picture framed.
    ACanvas->Brush()->SetColor(clBtnShadow);
    ACanvas->FrameRect(TRect(glyph.Left - 1, glyph.Top - 1, glyph.Right + 1, glyph.Bottom + 1));
  }
  if (hasImage) {
    images->Draw(ACanvas, gx, gy, imageIndex_, !disabled);
  } else if (HasBitmap()) {
    // The item's bitmap is used only when the image list gave no picture; the plain check mark or
    // bullet is drawn only when there is no picture at all.
    ACanvas->Draw(gx, gy, bitmap_);
  } else if (checked_) {
    RECT mark{glyph.Left, glyph.Top, glyph.Right, glyph.Bottom};
    DrawFrameControl(dc, &mark, DFC_MENU, radioItem_ ? DFCS_MENUBULLET : DFCS_MENUCHECK);
  }
  // A clear brush keeps the text from painting a background of its own over the filled row.
  ACanvas->Brush()->SetStyle(bsClear);
  ACanvas->Font()->SetColor(disabled ? clGrayText : selected ? clHighlightText : clMenuText);
  if (default_) ACanvas->Font()->SetStyle(ACanvas->Font()->Style() + fsBold);
  TTextFormat format{tfSingleLine, tfVerticalCenter, tfLeft};
  // The system sets this state while accelerators are to stay hidden; the mark is then left out
  // but still not shown as an ampersand.
  if (State.Contains(odNoAccel)) format.Include(tfHidePrefix);
  TRect textRect(glyph.Right + kGlyphGap + kTextGap, ARect.Top, ARect.Right - kTextGap, ARect.Bottom);
  String text = TopLevel ? caption_ : DisplayCaption();
  ACanvas->TextRect(textRect, text, format);
  // An entry on the menu bar shows no shortcut, although the key still works through IsShortCut.
  if (shortCut_ && !TopLevel) {
    String sc = ShortCutToText(shortCut_);
    TRect scRect = textRect;
    scRect.Right -= kTextGap;  // room for a sub-menu arrow
    ACanvas->TextRect(scRect, sc, TTextFormat{tfSingleLine, tfVerticalCenter, tfRight});
  }
}

TBasicAction* TMenuItem::Action() const { return actionLink_ ? actionLink_->Action() : nullptr; }

// Links the item to an action, switches it to another or, with null, drops the link. The link
// object is kept when switching, and setting the same action again does nothing.
void TMenuItem::SetAction(TBasicAction* value) {
  if (value == Action()) return;
  // The notice is one link for both sides: an action switched away from while
  // it runs for this item still follows the item as the component it runs for.
  if (TBasicAction* old = Action(); old && old->ActionComponent() != this) old->RemoveFreeNotification(this);
  if (!value) {
    FreeAndNil(actionLink_);
    return;
  }
  if (!actionLink_)
    actionLink_ = static_cast<TMenuActionLink*>(TMenuActionLink::StaticClass()->NewInstance(this));
  // The link has to know the new action before ActionChange runs, and OnChange is bound only
  // afterwards.
  actionLink_->SetAction(value);
  actionLink_->OnChange = TNotifyEvent::Bind<&TMenuItem::DoActionChange>(this);
  // While the action is still loading, only properties at their default values are taken over, so
  // values already set on the item survive.
  ActionChange(value, value->ComponentState().Contains(csLoading));
  // The notice lets Notification drop the link when the action is freed, so the link does not keep
  // a pointer to it.
  value->FreeNotification(this);
}

void TMenuItem::DoActionChange(TObject* Sender) {
  // A notice from an action the item no longer uses is ignored.
  if (Sender == Action()) ActionChange(Sender, false);
}

// Copies the action's properties to the item. With CheckDefaults a property is taken over only
// while the item still has its default: an item captioned "Quit" keeps that text, while its empty
// hint is filled from the action. A sender that is not a TCustomAction has none of these
// properties and is ignored.
void TMenuItem::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* a = dynamic_cast<TCustomAction*>(Sender);
  if (!a) return;
  if (!CheckDefaults || !autoCheck_) SetAutoCheck(a->AutoCheck());
  if (!CheckDefaults || caption_.empty()) SetCaption(a->Caption());
  if (!CheckDefaults || !checked_) SetChecked(a->Checked());
  if (!CheckDefaults || enabled_) SetEnabled(a->Enabled());
  if (!CheckDefaults || helpContext_ == 0) SetHelpContext(a->HelpContext());
  if (!CheckDefaults || hint_.empty()) SetHint(a->Hint());
  if (!CheckDefaults || groupIndex_ == 0) SetGroupIndex(a->GroupIndex());
  if (!CheckDefaults || imageIndex_ == -1) SetImageIndex(a->ImageIndex());
  if (!CheckDefaults || shortCut_ == 0) SetShortCut(a->ShortCut());
  if (!CheckDefaults || visible_) SetVisible(a->Visible());
  // OnClick becomes the action's own handler, which is how Click recognises that it should go
  // through the link.
  if (!CheckDefaults || !OnClick) OnClick = a->OnExecute;
}

// These tests share one rule: without a link the item's value is always stored, and with one only
// when the property has stopped following the action.
bool TMenuItem::IsCaptionStored() const { return !actionLink_ || !actionLink_->IsCaptionLinked(); }
bool TMenuItem::IsCheckedStored() const { return !actionLink_ || !actionLink_->IsCheckedLinked(); }
bool TMenuItem::IsEnabledStored() const { return !actionLink_ || !actionLink_->IsEnabledLinked(); }
bool TMenuItem::IsHintStored() const { return !actionLink_ || !actionLink_->IsHintLinked(); }
bool TMenuItem::IsImageIndexStored() const { return !actionLink_ || !actionLink_->IsImageIndexLinked(); }
bool TMenuItem::IsShortCutStored() const { return !actionLink_ || !actionLink_->IsShortCutLinked(); }
bool TMenuItem::IsVisibleStored() const { return !actionLink_ || !actionLink_->IsVisibleLinked(); }
bool TMenuItem::IsHelpContextStored() const { return !actionLink_ || !actionLink_->IsHelpContextLinked(); }
bool TMenuItem::IsGroupIndexStored() const { return !actionLink_ || !actionLink_->IsGroupIndexLinked(); }
bool TMenuItem::IsAutoCheckStored() const { return !actionLink_ || !actionLink_->IsAutoCheckLinked(); }
bool TMenuItem::IsOnClickStored() const { return !actionLink_ || !actionLink_->IsOnExecuteLinked(); }

void TMenuItem::SetAutoHotkeys(TMenuAutoFlag value) {
  if (value == autoHotkeys_) return;
  autoHotkeys_ = value;
  // The setting governs this item's children, so its own HMENU is refilled before the parent is
  // told.
  RebuildHandle();
  MenuChanged(true);
}

void TMenuItem::SetAutoCheck(bool value) { autoCheck_ = value; }

// Creates the bitmap on first use, so the result is never null. Drawing into it later reaches
// BitmapChanged through OnChange.
TBitmap* TMenuItem::Bitmap() {
  if (!bitmap_) {
    bitmap_ = Make<TBitmap>();
    bitmap_->OnChange = TNotifyEvent::Bind<&TMenuItem::BitmapChanged>(this);
  }
  return bitmap_;
}

void TMenuItem::SetBitmap(TBitmap* value) {
  // The content goes into the item's own bitmap object; the caller keeps the one passed in.
  Bitmap()->Assign(value);
}

// Tests without creating the object, so asking about a picture does not leave an empty bitmap
// behind.
bool TMenuItem::HasBitmap() const { return bitmap_ && !bitmap_->Empty(); }

// Whether the bitmap is empty can decide if the entry is owner-drawn, so the parent's HMENU has to
// be refilled.
void TMenuItem::BitmapChanged(TObject*) { MenuChanged(true); }

void TMenuItem::SetBreak(TMenuBreak value) {
  if (value == break_) return;
  break_ = value;
  MenuChanged(true);
}

void TMenuItem::SetCaption(const String& value) {
  if (value == caption_) return;
  caption_ = value;
  MenuChanged(true);
}

void TMenuItem::SetChecked(bool value) {
  if (value == checked_) return;
  checked_ = value;
  // The siblings change before MenuChanged, so one refill shows the whole group. Clearing a radio
  // item checks no other, so a group may have none checked.
  if (value && radioItem_) TurnSiblingsOff();
  MenuChanged(false);
}

void TMenuItem::TurnSiblingsOff() {
  if (!parent_) return;
  // A sibling is cleared only when it is a radio item with the same group index. With A and B in
  // group 1 and C in group 2, checking B clears A and leaves C alone.
  for (TMenuItem* sibling : parent_->items_)
    if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_ && sibling->checked_) {
      // The field is set directly, without a refill for each sibling; the caller's MenuChanged
      // covers them all.
      sibling->checked_ = false;
      if (sibling->actionLink_ && sibling->actionLink_->IsCheckedLinked())
        if (auto* a = dynamic_cast<TCustomAction*>(sibling->Action())) a->SetChecked(false);
    }
}

void TMenuItem::SetDefault(bool value) {
  if (value == default_) return;
  // Turning the default on takes it from the siblings. Their fields are set directly, because the
  // one refill below shows the change for all of them.
  if (value && parent_)
    for (TMenuItem* sibling : parent_->items_)
      if (sibling != this) sibling->default_ = false;
  default_ = value;
  MenuChanged(false);
}

void TMenuItem::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  MenuChanged(false);
}

void TMenuItem::SetGroupIndex(int value) {
  if (value == groupIndex_) return;
  groupIndex_ = value;
  // A checked radio item that moves to another group takes over there, so the items checked in the
  // new group are cleared.
  if (checked_ && radioItem_) TurnSiblingsOff();
  MenuChanged(false);
}

void TMenuItem::SetImageIndex(int value) {
  if (value == imageIndex_) return;
  imageIndex_ = value;
  MenuChanged(true);
}

void TMenuItem::SetRadioItem(bool value) {
  if (value == radioItem_) return;
  radioItem_ = value;
  // An item that is already checked when it becomes a radio item clears its group in the same way.
  if (checked_ && radioItem_) TurnSiblingsOff();
  MenuChanged(false);
}

void TMenuItem::SetShortCut(TShortCut value) {
  if (value == shortCut_) return;
  shortCut_ = value;
  MenuChanged(true);
}

// Showing or hiding an entry moves the positions of those after it, and may change the automatic
// accelerators, since hidden entries reserve no letters.
void TMenuItem::SetVisible(bool value) {
  if (value == visible_) return;
  visible_ = value;
  MenuChanged(true);
}

void TMenuItem::SetSubMenuImages(TCustomImageList* value) {
  if (value == subMenuImages_) return;
  if (subMenuImages_) subMenuImages_->RemoveFreeNotification(this);
  subMenuImages_ = value;
  if (value) value->FreeNotification(this);
  // The list serves the children, whose owner drawing depends on it, so this item's own HMENU is
  // refilled as well as the parent's.
  RebuildHandle();
  MenuChanged(true);
}

void TMenuItem::GetChildren(TGetChildProc proc, TComponent*) {
  for (TMenuItem* item : items_) proc(item);
}

void TMenuItem::SetChildOrder(TComponent* child, int order) {
  // Only a direct child is moved; any other component is ignored.
  if (auto* item = dynamic_cast<TMenuItem*>(child); item && item->parent_ == this) item->SetMenuIndex(order);
}

bool TMenuItem::HasParent() { return true; }

TComponent* TMenuItem::GetParentComponent() {
  // For a top-level entry the menu itself is reported, so the root item stays an inner detail.
  if (parent_ && parent_->menu_) return parent_->menu_;
  return parent_;
}

// The counterpart of GetParentComponent: a menu stands for its root item. The item leaves its old
// parent first, as Insert refuses one that still has a parent; null only detaches it.
void TMenuItem::SetParentComponent(TComponent* value) {
  if (parent_) parent_->Remove(this);
  if (!value) return;
  if (auto* menu = dynamic_cast<TMenu*>(value)) menu->Items()->Add(this);
  else if (auto* item = dynamic_cast<TMenuItem*>(value)) item->Add(this);
  else throw EMenuError(L"A menu item's parent must be a menu or a menu item");
}

void TMenuItem::Loaded() {
  TComponent::Loaded();
  // Once loading is done, the values read for the item win, and the action fills in only those
  // still at their defaults.
  if (actionLink_ && Action()) ActionChange(Action(), true);
}

void TMenuItem::Notification(TComponent* AComponent, TOperation operation) {
  TComponent::Notification(AComponent, operation);
  if (operation != opRemove) return;
  if (AComponent && AComponent == Action()) SetAction(nullptr);
  if (AComponent == subMenuImages_) {
    subMenuImages_ = nullptr;
    // Without the list the entries may no longer be owner-drawn, so their types have to be set
    // again.
    RebuildHandle();
  }
}

// Refills this level and then every level below. It is used for settings of the menu that affect
// entries at any depth; levels without a handle are skipped by RebuildHandle.
void TMenuItem::RebuildTree() {
  RebuildHandle();
  for (TMenuItem* item : items_) item->RebuildTree();
}

// ---------------------------------------------------------------------------
// TMenu
// ---------------------------------------------------------------------------

BEGIN_CLASS(TMenu, TComponent, nullptr)
  b.Prop(L"Images", &TMenu::Images, &TMenu::SetImages);
  b.Prop(L"OnChange", &TMenu::OnChange, &TMenu::OnChange);
END_CLASS

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner) {
  // The root item is never shown as an entry; its children are the top level. Setting its menu_
  // lets ParentMenu find this menu from any depth.
  items_ = Make<TMenuItem>(this);
  items_->menu_ = this;
  imageChangeLink_ = Make<TChangeLink>();
  imageChangeLink_->OnChange = TNotifyEvent::Bind<&TMenu::ImageListChange>(this);
}

TMenu::~TMenu() {
  // The link goes first, so no image change can reach a menu that is being destroyed.
  FreeAndNil(imageChangeLink_);
  TMenuItem* items = items_;
  // With menu_ cleared and items_ null before the tree is freed, the items find no menu to report
  // to while they go, and FindItem on this menu finds nothing.
  items_->menu_ = nullptr;
  items_ = nullptr;
  TObject::Free(items);
}

HMENU TMenu::Handle() { return items_->Handle(); }

HMENU TMenu::CreateMenuHandle() { return CreatePopupMenu(); }

void TMenu::SetWindowHandle(HWND value) {
  windowHandle_ = value;
  MenuChanged(this, nullptr, false);
}

void TMenu::SetImages(TCustomImageList* value) {
  if (value == images_) return;
  // Both ties to the old list are cut, the change link and the free notice, before the new list
  // gets its own.
  if (images_) {
    images_->UnRegisterChanges(imageChangeLink_);
    images_->RemoveFreeNotification(this);
  }
  images_ = value;
  if (value) {
    value->RegisterChanges(imageChangeLink_);
    value->FreeNotification(this);
  }
  // Having a list or none decides whether the entries are owner-drawn, so every level is refilled.
  items_->RebuildTree();
  MenuChanged(this, nullptr, true);
}

void TMenu::ImageListChange(TObject* Sender) {
  // A notice from a list other than the current one is ignored.
  if (Sender != images_ || ComponentState().Contains(csDestroying)) return;
  items_->RebuildTree();
  MenuChanged(this, nullptr, true);
}

void TMenu::SetOwnerDraw(bool value) {
  if (value == ownerDraw_) return;
  ownerDraw_ = value;
  items_->RebuildTree();
  MenuChanged(this, nullptr, true);
}

void TMenu::SetAutoHotkeys(TMenuAutoFlag value) {
  if (value == autoHotkeys_) return;
  autoHotkeys_ = value;
  items_->RebuildTree();
  MenuChanged(this, nullptr, true);
}

// items_ is null while the menu is being destroyed, and a search then finds nothing.
TMenuItem* TMenu::FindItem(UINT_PTR value, TFindItemKind kind) { return items_ ? items_->FindItem(value, kind) : nullptr; }

bool TMenu::DispatchCommand(UINT ACommand) {
  TMenuItem* item = FindItem(ACommand, fkCommand);
  // The root item holds an id too but is no entry that could be chosen. False tells the caller to
  // try another menu.
  if (!item || item == items_) return false;
  item->Click();
  // Nothing of the menu is used after Click, since its handler may have freed it.
  return true;
}

// Runs when the system is about to open a sub-menu, so changes made here still show in it. True
// means that the handle belongs to this menu, even when a handler freed the menu on the way.
bool TMenu::DispatchPopup(HMENU AHandle) {
  TMenuItem* item = FindItem(reinterpret_cast<UINT_PTR>(AHandle), fkHandle);
  if (!item) return false;
  if (!ComponentState().Contains(csDesigning)) {
    // The entries' actions update them; their handlers may free the menu
    // (with its form): the opening then has nothing left to do.
    TAliveScope alive{this, item};
    // Works on a copy because an update may add or remove entries.
    const std::vector<TMenuItem*> children = item->items_;
    for (TMenuItem* child : children) {
      if (!alive.Alive()) return true;
      // The pointer is only compared with the current children before it is used, so an entry
      // removed or freed by an earlier update is skipped.
      if (item->IndexOf(child) >= 0) child->InitiateAction();
    }
    if (!alive.Alive()) return true;
  }
  // The platform's rule: the item whose sub-menu opens is clicked.
  if (item != items_) item->Click();
  return true;
}

bool TMenu::IsShortCut(TWMKey& Message) {
  // Packs the key and the current modifiers into one value, so the overload below does all the
  // matching.
  return IsShortCut(ShortCut(static_cast<Byte>(Message.CharCode), KeyDataToShiftState(Message.KeyData)));
}

bool TMenu::IsShortCut(TShortCut shortCut) {
  if (shortCut == 0) return false;
  TMenuItem* item = FindItem(shortCut, fkShortCut);
  if (!item) return false;
  // The actions decide the item's state first; they may also change which
  // item holds the shortcut, or free the menu: the key was its all the same.
  TObjectWatch guard(this);
  // The update comes before the test of Enabled and Visible, so a shortcut works as if the
  // sub-menu had just been opened.
  item->InitiateAction();
  if (!guard.Alive()) return true;
  // Searched again because the update may have freed the first item or moved the shortcut to
  // another.
  item = FindItem(shortCut, fkShortCut);
  if (!item) return false;
  // A disabled or hidden item anywhere on the path blocks the shortcut, so an entry inside a
  // disabled sub-menu does not fire.
  for (TMenuItem* i = item; i && i != items_; i = i->Parent())
    if (!i->Enabled() || !i->Visible()) return false;
  item->Click();
  return true;
}

bool TMenu::MeasureItem(MEASUREITEMSTRUCT& mis) {
  if (mis.CtlType != ODT_MENU) return false;
  TMenuItem* item = FindItem(mis.itemID, fkCommand);
  // Ids are used again after an item is freed, so the pointer stored with the entry must match as
  // well.
  if (!item || reinterpret_cast<ULONG_PTR>(item) != mis.itemData) return false;
  // The message brings no DC, so a screen DC is borrowed for measuring the text.
  HDC dc = GetDC(nullptr);
  {
    TForeignCanvas canvas(dc);
    UseMenuFont(canvas.Canvas);
    int width = 0;
    // The starting height is that of a text line plus 4, measured with letters that reach high and
    // low. The item can only raise it, unless it is a separator or a handler replaces it.
    int height = canvas.Canvas->TextHeight(L"Qg") + 4;
    item->MeasureItem(canvas.Canvas, width, height);
    // A handler may leave a negative size; cast to UINT, -1 would become 4294967295.
    mis.itemWidth = static_cast<UINT>(std::max(width, 0));
    mis.itemHeight = static_cast<UINT>(std::max(height, 0));
  }
  ReleaseDC(nullptr, dc);
  return true;
}

bool TMenu::DrawItem(const DRAWITEMSTRUCT& dis) {
  if (dis.CtlType != ODT_MENU) return false;
  TMenuItem* item = FindItem(dis.itemID, fkCommand);
  if (!item || reinterpret_cast<ULONG_PTR>(item) != dis.itemData) return false;
  // The item's drawing changes the DC, which belongs to the system. It is restored after the
  // canvas has let go of it.
  const int saved = SaveDC(dis.hDC);
  {
    TForeignCanvas canvas(dis.hDC);
    UseMenuFont(canvas.Canvas);
    const TRect r(dis.rcItem.left, dis.rcItem.top, dis.rcItem.right, dis.rcItem.bottom);
    // Only direct children of a main menu's root sit on the bar; the first level of a popup menu
    // is drawn like any other.
    const bool topLevel = item->Parent() == items_ && Is<TMainMenu>();
    item->AdvancedDrawItem(canvas.Canvas, r, OwnerDrawStateFromFlags(dis.itemState), topLevel);
  }
  RestoreDC(dis.hDC, saved);
  return true;
}

void TMenu::GetChildren(TGetChildProc proc, TComponent*) {
  // The root's children are reported as the menu's own, which matches GetParentComponent.
  for (int i = 0; i < items_->Count(); ++i) proc(items_->Items(i));
}

void TMenu::SetChildOrder(TComponent* child, int order) {
  if (auto* item = dynamic_cast<TMenuItem*>(child); item && item->Parent() == items_) item->SetMenuIndex(order);
}

void TMenu::Notification(TComponent* AComponent, TOperation operation) {
  TComponent::Notification(AComponent, operation);
  if (operation == opRemove && AComponent == images_) {
    images_ = nullptr;
    // The notice can arrive while the menu has no root item, as during its destruction, hence the
    // test.
    if (items_) items_->RebuildTree();
  }
}

void TMenu::Loaded() {
  TComponent::Loaded();
  // Refills handles that were asked for while the properties were still being read.
  if (items_) items_->RebuildTree();
}

void TMenu::MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) {
  // While the menu is being destroyed no change is reported to the handler.
  if (ComponentState().Contains(csDestroying)) return;
  if (OnChange) OnChange(Sender, Source, Rebuild);
}

// ---------------------------------------------------------------------------
// TMainMenu
// ---------------------------------------------------------------------------

BEGIN_CLASS(TMainMenu, TMenu, (ConstructWith<TMainMenu, TComponent>))
  DefaultValue(b.Prop(L"AutoHotkeys", &TMainMenu::AutoHotkeys, &TMainMenu::SetAutoHotkeys), maAutomatic);
  DefaultValue(b.Prop(L"OwnerDraw", &TMainMenu::OwnerDraw, &TMainMenu::SetOwnerDraw), 0);
END_CLASS

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}

// CreateMenu makes a menu bar, where the base class makes a popup.
HMENU TMainMenu::CreateMenuHandle() { return CreateMenu(); }

void TMainMenu::MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) {
  // The system does not repaint a window's menu bar by itself after its menu has changed. Without
  // a window or a handle there is no bar to repaint.
  if (WindowHandle() && Items()->HandleAllocated() && !ComponentState().Contains(csDestroying))
    DrawMenuBar(WindowHandle());
  TMenu::MenuChanged(Sender, Source, Rebuild);
}

// ---------------------------------------------------------------------------
// TPopupMenu
// ---------------------------------------------------------------------------

BEGIN_CLASS(TPopupMenu, TMenu, (ConstructWith<TPopupMenu, TComponent>))
  using P = TPopupMenu;
  DefaultValue(b.Prop(L"Alignment", &P::Alignment, &P::SetAlignment), paLeft);
  DefaultValue(b.Prop(L"AutoHotkeys", &P::AutoHotkeys, &P::SetAutoHotkeys), maAutomatic);
  DefaultValue(b.Prop(L"AutoPopup", &P::AutoPopup, &P::SetAutoPopup), 1);
  DefaultValue(b.Prop(L"HelpContext", &P::HelpContext, &P::SetHelpContext), 0);
  DefaultValue(b.Prop(L"OwnerDraw", &P::OwnerDraw, &P::SetOwnerDraw), 0);
  DefaultValue(b.Prop(L"TrackButton", &P::TrackButton, &P::SetTrackButton), tbRightButton);
  b.Prop(L"OnClose", &P::OnClose, &P::OnClose);
  b.Prop(L"OnPopup", &P::OnPopup, &P::OnPopup);
END_CLASS

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) { PopupList().Add(this); }

TPopupMenu::~TPopupMenu() {
  // The pointer is set only while Popup runs. Writing through it tells that call, whose local
  // variable it is, that its menu no longer exists.
  if (destroyedFlag_) {
    *destroyedFlag_ = true;
    // Our handle goes with us: the menu loop must not keep showing it.
    EndMenu();
  }
  // Taking the menu off the list is also what makes HandleMessage skip it in a loop that is
  // already running.
  PopupList().Remove(this);
  SetPopupComponent(nullptr);
}

HMENU TPopupMenu::CreateMenuHandle() { return CreatePopupMenu(); }

HWND TPopupMenu::WindowHandle() {
  // A window set for this menu comes first; otherwise the shared window of the list is used, and
  // created if need be.
  if (HWND own = TMenu::WindowHandle()) return own;
  return PopupList().Window();
}

void TPopupMenu::SetPopupComponent(TComponent* value) {
  if (value == popupComponent_) return;
  // The old component's notice stays: a notice is one link between the two
  // components, and the component that uses this menu as its context menu
  // (or a control that shares it) hears of its freeing through that same link.
  // A notice of a component no longer shown for changes nothing (Notification
  // compares).
  popupComponent_ = value;
  if (value) value->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation operation) {
  TMenu::Notification(AComponent, operation);
  // Old components keep their notice, so only the freeing of the current one clears the pointer.
  if (operation == opRemove && AComponent == popupComponent_) popupComponent_ = nullptr;
}

void TPopupMenu::DoPopup(TObject* Sender) {
  if (OnPopup) OnPopup(Sender);
}

void TPopupMenu::DoClose() {
  if (OnClose) OnClose(this);
}

void TPopupMenu::Popup(int X, int Y) {
  popupPoint_ = TPoint(X, Y);
  // OnPopup may free the menu (with its form): nothing is shown then.
  TObjectWatch guard(this);
  DoPopup(this);
  if (!guard.Alive()) return;
  // Indexed by alignment_, so the flags must stay in the order of that enumeration's values.
  static const UINT alignFlags[] = {TPM_LEFTALIGN, TPM_RIGHTALIGN, TPM_CENTERALIGN};
  UINT flags = alignFlags[alignment_] | (trackButton_ == tbLeftButton ? TPM_LEFTBUTTON : TPM_RIGHTBUTTON);
  // Taken after OnPopup, so entries changed by the handler are already in place.
  HMENU menu = Handle();
  // The list's window owns the menu, so the messages of the menu loop arrive in
  // TPopupList::HandleMessage.
  HWND owner = PopupList().Window();
  bool destroyed = false;
  // Popup can be entered again for the same menu while the loop runs. Each call keeps its own flag
  // on the stack and remembers the one before it.
  bool* outer = destroyedFlag_;
  destroyedFlag_ = &destroyed;
  // Returns when the menu has closed. TPM_RETURNCMD is not given, so a choice arrives as
  // WM_COMMAND at the owner window.
  TrackPopupMenuEx(menu, flags, X, Y, owner, nullptr);
  if (destroyed) {
    // The destructor reaches only the innermost flag, so each call passes the news outward. No
    // member may be touched after that.
    if (outer) *outer = true;
    return;
  }
  destroyedFlag_ = outer;
  // Comes last because the OnClose handler may free the menu.
  DoClose();
}

// ---------------------------------------------------------------------------
// TPopupList
// ---------------------------------------------------------------------------

TPopupList& PopupList() {
  // Created on first use, which is when the first popup menu is constructed or its window is asked
  // for.
  static TPopupList list;
  return list;
}

// The list does not own the menus: they enter in their constructor and leave in their destructor.
void TPopupList::Add(TPopupMenu* menu) { menus_.push_back(menu); }

void TPopupList::Remove(TPopupMenu* menu) { menus_.erase(std::remove(menus_.begin(), menus_.end(), menu), menus_.end()); }

HWND TPopupList::Window() {
  if (!window_) {
    // The callback holds a pointer to this list, so the window must be destroyed while the list
    // still exists. Messages that HandleMessage declines get the system's default handling.
    window_ = AllocateHWnd(std::function<void(TMessage&)>([this](TMessage& m) {
      LRESULT result = 0;
      if (HandleMessage(m.Msg, m.WParam, m.LParam, result)) m.Result = result;
      else m.Result = DefWindowProcW(window_, m.Msg, m.WParam, m.LParam);
    }));
  }
  return window_;
}

void TPopupList::DestroyWindow() {
  DeallocateHWnd(window_);
  // A later call of Window then makes a new window instead of using the destroyed one.
  window_ = nullptr;
}

// Offers a message to the popup menus in turn until one accepts it. The return value says whether
// it was handled, and result is set only for messages handled by a menu.
bool TPopupList::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // Handlers may free menus: walk a copy and skip the ones that are gone.
  const std::vector<TPopupMenu*> menus = menus_;
  // Compares pointers only, so it may be asked about a menu that has already been freed.
  auto live = [this](TPopupMenu* m) { return std::find(menus_.begin(), menus_.end(), m) != menus_.end(); };
  // Registered window messages start at 0xC000, so the others skip this call.
  if (msg >= 0xC000 && systemloops::HandleLeftoversMessage(msg)) return true;
  switch (msg) {
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
      systemloops::NoteLoopMessage(window_, msg);
      // The start and end of the loop are only noted; the default handling still follows.
      return false;
    case WM_COMMAND:
      if (HIWORD(wParam) != 0 || lParam != 0) return false;  // not from a menu
      for (TPopupMenu* m : menus)
        if (live(m) && m->DispatchCommand(LOWORD(wParam))) {
          result = 0;
          return true;
        }
      return false;
    case WM_INITMENUPOPUP:
      for (TPopupMenu* m : menus)
        if (live(m) && m->DispatchPopup(reinterpret_cast<HMENU>(wParam))) {
          result = 0;
          return true;
        }
      return false;
    case WM_MEASUREITEM:
      for (TPopupMenu* m : menus)
        if (live(m) && m->MeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))) {
          // TRUE tells the system that the size has been filled in.
          result = TRUE;
          return true;
        }
      return false;
    case WM_DRAWITEM:
      for (TPopupMenu* m : menus)
        if (live(m) && m->DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) {
          result = TRUE;
          return true;
        }
      return false;
    case WM_MENUCHAR: {
      // Owner-drawn entries have no text the system can search for their
      // accelerator: find it among the sub-menu's visible entries.
      const Char key = static_cast<Char>(std::towupper(static_cast<Char>(LOWORD(wParam))));
      const auto hmenu = static_cast<UINT_PTR>(lParam);
      for (TPopupMenu* m : menus) {
        if (!live(m)) continue;
        TMenuItem* parent = m->FindItem(hmenu, fkHandle);
        // The sub-menu belongs to another popup, so the search goes on with the next one.
        if (!parent) continue;
        int position = 0;
        for (int i = 0; i < parent->Count(); ++i) {
          TMenuItem* item = parent->Items(i);
          // Hidden entries are not in the HMENU and must not be counted. With A hidden before B
          // and C, the key for C gives position 1.
          if (!item->Visible()) continue;
          const String hot = GetHotkey(item->DisplayCaption());
          // Other entries are left to the system, which can find them by their text. Disabled ones
          // are passed over.
          if (item->IsOwnerDraw() && item->Enabled() && !hot.empty() && std::towupper(hot[0]) == key) {
            // The low word is the position in the sub-menu and the high word makes the system
            // choose that entry.
            result = MAKELRESULT(position, MNC_EXECUTE);
            return true;
          }
          ++position;
        }
      }
      return false;
    }
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// Building menus in code
// ---------------------------------------------------------------------------

TMenuItem* NewItem(const String& ACaption, TShortCut AShortCut, bool AChecked, bool AEnabled,
                   const TNotifyEvent& AOnClick, THelpContext hCtx, const String& AName) {
  // The item has no owner: until it is added to a menu the caller has to free it, and after that
  // its parent does.
  auto* item = Make<TMenuItem>(nullptr);
  try {
    item->SetCaption(ACaption);
    item->SetShortCut(AShortCut);
    item->SetChecked(AChecked);
    item->SetEnabled(AEnabled);
    item->OnClick = AOnClick;
    item->SetHelpContext(hCtx);
    item->SetName(AName);
  } catch (...) {
    // A setter may raise, and the caller has no pointer yet, so the half-built item is freed here.
    TObject::Free(item);
    throw;
  }
  return item;
}

TMenuItem* NewLine() {
  auto* item = Make<TMenuItem>(nullptr);
  item->SetCaption(L"-");
  return item;
}

TMenuItem* NewSubMenu(const String& ACaption, THelpContext hCtx, const String& AName,
                      std::initializer_list<TMenuItem*> Items, bool AEnabled) {
  // The parent entry gets neither shortcut nor handler; its OnClick can be set later and then runs
  // when the sub-menu opens.
  TMenuItem* item = NewItem(ACaption, 0, false, AEnabled, nullptr, hCtx, AName);
  for (TMenuItem* child : Items)
    if (child) item->Add(child);
  return item;
}

// ---------------------------------------------------------------------------
// Module
// ---------------------------------------------------------------------------

void MenusInitialize() {
  // Makes the three classes known by name, so that they can be created when a form is read.
  RegisterClasses({TMenuItem::StaticClass(), TPopupMenu::StaticClass(), TMainMenu::StaticClass()});
}

void MenusFinalize() {
  // The window's callback refers to the list, so it is closed here and not left until the process
  // ends. A popup shown after this would create a new window.
  PopupList().DestroyWindow();
  UnRegisterClasses({TMenuItem::StaticClass(), TPopupMenu::StaticClass(), TMainMenu::StaticClass()});
}
