// The bar module's free routines: lookups between objects, managers, forms
// and windows; the window helpers; key-tip steps; interfaces, weak links,
// name lists and fonts.
#include "tests/bars/model/dxBarTestSupport.h"

#include "foundation/cxClasses.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/StdCtrls.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace {

// A form with a panel; in the panel a form embedded as a child window, with
// a button and a label on it; a window of no control in the panel.
class dxBarWindowLookupTest : public ::testing::Test {
 protected:
  // Parents are set from the outside in, then HandleNeeded on the innermost button creates the
  // windows of everything above it as well. The label gets no window, which several lookups rely
  // on.
  void SetUp() override {
    form.reset(Make<TBarTestForm>(nullptr));
    panel = Make<TPanel>(form.get());
    panel->SetParent(form.get());
    // The form owns the embedded form but the panel is its parent, so walking up by owner and
    // walking up by parent window take different paths.
    embedded = Make<TForm>(form.get(), 0);
    embedded->SetParent(panel);
    button = Make<TButton>(embedded);
    button->SetParent(embedded);
    label = Make<TLabel>(embedded);
    label->SetParent(embedded);
    button->HandleNeeded();
    // Made directly through the API, so no control stands behind this handle; the lookups have to
    // climb to the panel's window to find one.
    bare = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, panel->Handle(), nullptr, nullptr, nullptr);
  }
  // The bare window goes first: destroying the form takes the panel's window and its child windows
  // with it, and the handle would then be stale.
  void TearDown() override {
    if (bare) DestroyWindow(bare);
    form.reset();
  }
  TObjectPtr<TBarTestForm> form;
  TPanel* panel = nullptr;
  TForm* embedded = nullptr;
  TButton* button = nullptr;
  TLabel* label = nullptr;
  HWND bare = nullptr;
};

// Kind 0 asks for the top-level form, 2 for the nearest one and 1 for an MDI child form, falling
// back to the top-level one. From the button the climb is embedded form, panel, form: kind 2 stops
// at the first, kind 0 at the last.
TEST_F(dxBarWindowLookupTest, FormsByKindFromTheWindowUpwards) {
  const struct {
    const char* what;
    TControl* control;
    int kind;
    TCustomForm* form;
  } cases[] = {
      {"top-level form", button, 0, form.get()},
      {"nearest form", button, 2, embedded},
      {"no MDI child form: the top-level one", button, 1, form.get()},
      {"a control of the top-level form", panel, 2, form.get()},
      {"the form itself", form.get(), 0, form.get()},
      {"a control without window of its own", label, 2, nullptr},
      {"nil", nullptr, 2, nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(dxBarControlFormByKind(c.control, c.kind), c.form) << c.what;
  // It has an owner but neither parent nor window. The search starts from a window, so the owning
  // form is not used as an answer.
  auto* noWindow = Make<TButton>(embedded);
  EXPECT_EQ(dxBarControlFormByKind(noWindow, 2), nullptr) << "no window yet";
  // The same manager gives two answers: its owner is the embedded form, while kind 0 goes on
  // through the panel to the outer form.
  TdxBarManager* manager = Make<TdxBarManager>(embedded);
  EXPECT_EQ(dxBarComponentParentForm(manager), embedded);
  EXPECT_EQ(dxBarManagerFormByKind(manager, 0), form.get());
}

TEST_F(dxBarWindowLookupTest, ManagersOfWindowsAndComponents) {
  TdxBarManager* onForm = Make<TdxBarManager>(form.get());
  EXPECT_EQ(dxBarManagerOfWindow(form->Handle()), onForm);
  // The lookup by window is exact: the panel owns no manager, and the one on the form above it is
  // not reported. dxBarManagerForComponent below is the one that climbs.
  EXPECT_EQ(dxBarManagerOfWindow(panel->Handle()), nullptr);
  EXPECT_EQ(dxBarWinControlOwner(onForm), form.get());
  EXPECT_EQ(dxBarWinControlOwner(button), button);
  // Up from the button's window: the embedded form and the panel have no manager.
  EXPECT_EQ(dxBarManagerForComponent(button), onForm);
  // With no owner and no window there is nothing to climb from, so the result is null even though
  // a manager exists.
  TObjectPtr<TComponent> stray(Make<TComponent>(nullptr));
  EXPECT_EQ(dxBarManagerForComponent(stray.get()), nullptr);

  // From here on a manager sits between the button and the form, so the climb from the button must
  // stop at the panel.
  TdxBarManager* onPanel = Make<TdxBarManager>(panel);
  EXPECT_EQ(dxBarManagerForComponent(button), onPanel) << "the nearest manager";
  // For the manager on the panel, both the panel's window and the form's window count, but not the
  // button's window further down. For the manager on the form, the panel's window is below the
  // owner and does not count.
  const struct {
    TdxBarManager* manager;
    HWND wnd;
    bool owner;
  } cases[] = {{onPanel, panel->Handle(), true},  {onPanel, form->Handle(), true},
               {onPanel, button->Handle(), false}, {onForm, panel->Handle(), false},
               {onForm, nullptr, false}};
  for (const auto& c : cases) EXPECT_EQ(dxBarIsManagerOwnerWindow(c.manager, c.wnd), c.owner);
  // The label has no window, yet it counts as inside the panel through its parent, the embedded
  // form.
  EXPECT_TRUE(dxBarManagerOwnerContains(onPanel, label));
  EXPECT_FALSE(dxBarManagerOwnerContains(onPanel, form.get()));
}

TEST_F(dxBarWindowLookupTest, ControlsOfWindowsAndWhatContainsWhat) {
  EXPECT_EQ(dxBarChildWindowControlParent(bare), panel);
  EXPECT_EQ(dxBarChildWindowControlParent(form->Handle()), nullptr) << "a top-level window";
  // A handle without a control resolves to the control of its parent window, while a handle that
  // has a control resolves to that control.
  EXPECT_EQ(dxBarFindPlatformControl(bare), panel);
  EXPECT_EQ(dxBarFindPlatformControl(button->Handle()), button);
  EXPECT_EQ(dxBarWindowedControlOf(label), embedded);
  EXPECT_EQ(dxBarWindowedControlOf(button), button);
  EXPECT_TRUE(dxBarControlContainsWindow(panel, bare));
  EXPECT_TRUE(dxBarControlContainsWindow(panel, panel->Handle()));
  // The bare window and the embedded form are siblings in the panel, so neither contains the
  // other.
  EXPECT_FALSE(dxBarControlContainsWindow(embedded, bare));
  EXPECT_TRUE(dxBarControlContainsControl(form.get(), button));
  EXPECT_TRUE(dxBarControlContainsControl(panel, label));
  // Containment runs one way: the panel holds the embedded form, not the reverse.
  EXPECT_FALSE(dxBarControlContainsControl(embedded, panel));
  // Without windows the parent chain answers.
  TObjectPtr<TBarTestForm> other(Make<TBarTestForm>(nullptr));
  auto* otherPanel = Make<TPanel>(other.get());
  otherPanel->SetParent(other.get());
  auto* otherButton = Make<TButton>(other.get());
  otherButton->SetParent(otherPanel);
  EXPECT_TRUE(dxBarControlContainsControl(other.get(), otherButton));
  EXPECT_TRUE(dxBarControlContainsControl(otherPanel, otherPanel));
  EXPECT_FALSE(dxBarControlContainsControl(otherPanel, other.get()));
  // The containment questions above must not create windows as a side effect; a window-based check
  // that touched Handle() would make this fail.
  EXPECT_FALSE(otherButton->HandleAllocated());
  EXPECT_FALSE(dxBarControlWindowVisible(otherButton));
}

TEST_F(dxBarWindowLookupTest, FocusChainsAndTheActiveForm) {
  form->SetBounds(60, 60, 300, 200);
  form->Show();
  SetForegroundWindow(form->Handle());
  SetActiveWindow(form->Handle());
  // The focus checks below need the form to be active, so messages are pumped until it is instead
  // of assuming that Show was enough.
  ASSERT_TRUE(PumpMessagesUntil([this] { return GetActiveWindow() == form->Handle(); }));
  ::SetFocus(button->Handle());
  ASSERT_EQ(GetFocus(), button->Handle());
  // The check climbs from the given window to its parents. The panel fails because the focus is
  // below it, and the bare window fails because neither the panel nor the form above it has the
  // focus.
  const struct {
    const char* what;
    HWND wnd;
    bool focused;
  } cases[] = {{"the focused window", button->Handle(), true},
               {"a window above it", panel->Handle(), false},
               {"a child of no focused window", bare, false}};
  for (const auto& c : cases) EXPECT_EQ(dxBarWindowChainFocused(c.wnd), c.focused) << c.what;
  ::SetFocus(panel->Handle());
  EXPECT_TRUE(dxBarWindowChainFocused(bare)) << "its parent has the focus";
  EXPECT_EQ(dxBarActiveFormOrMDIChild(), form.get());
  // The form is enabled again right after the check, since the activation below needs an enabled
  // window.
  EnableWindow(form->Handle(), FALSE);
  EXPECT_EQ(dxBarActiveFormOrMDIChild(), nullptr) << "a disabled form";
  EnableWindow(form->Handle(), TRUE);
  // A child window cannot be the active window, so the one expected is the form at the top of its
  // parents.
  dxBarActivateTopWindow(bare);
  EXPECT_EQ(GetActiveWindow(), form->Handle());
}

TEST(dxBarRoutines, ShortCutsTakeTheModifiersDownNow) {
  BYTE saved[256] = {}, keys[256] = {};
  ASSERT_TRUE(GetKeyboardState(saved));
  // Puts the thread's key state back even when an ASSERT leaves the test early; otherwise later
  // tests would see these modifiers held down.
  TFinally restore{[&saved] { SetKeyboardState(saved); }};
  // Bit 29 of a key message's lParam says that Alt is down. Alt is therefore taken from the
  // message data, Shift and Ctrl from the key state.
  const LPARAM alt = 0x20000000;
  // The modifier bits add up: 0x2000 for Shift, 0x4000 for Ctrl and 0x8000 for Alt make 0xE000,
  // which is combined with the key code of 'S'.
  const struct {
    bool shift, ctrl;
    LPARAM data;
    Word shortCut;
  } cases[] = {{false, false, 0, 'S'},
               {true, false, 0, 0x2000 | 'S'},
               {false, true, 0, 0x4000 | 'S'},
               {false, false, alt, 0x8000 | 'S'},
               {true, true, alt, 0xE000 | 'S'}};
  for (const auto& c : cases) {
    // The high bit of a key's byte marks it as down.
    keys[VK_SHIFT] = c.shift ? 0x80 : 0;
    keys[VK_CONTROL] = c.ctrl ? 0x80 : 0;
    ASSERT_TRUE(SetKeyboardState(keys));
    EXPECT_EQ(dxBarShortCutFromKey('S', c.data), c.shortCut) << c.shift << c.ctrl << c.data;
    // Without a key there is no shortcut, whatever modifiers are held.
    EXPECT_EQ(dxBarShortCutFromKey(0, c.data), 0);
  }
}

TEST(dxBarWindows, OwnersProcessesAndForgottenWindows) {
  auto popup = [](HWND AOwner) {
    return CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, AOwner, nullptr, nullptr, nullptr);
  };
  // Three popups in a chain of owners: top owns owned, which owns ownedByOwned.
  HWND top = popup(nullptr), owned = popup(top), ownedByOwned = popup(owned);
  EXPECT_TRUE(dxBarIsWindowOwnedBy(owned, top));
  EXPECT_TRUE(dxBarIsWindowOwnedBy(ownedByOwned, top)) << "through the owner's owner";
  EXPECT_FALSE(dxBarIsWindowOwnedBy(top, owned));
  EXPECT_FALSE(dxBarIsWindowOwnedBy(owned, nullptr));
  // A null handle counts as foreign, so callers get true for "no window" too.
  EXPECT_TRUE(dxBarIsForeignProcessWindow(nullptr));
  EXPECT_FALSE(dxBarIsForeignProcessWindow(top));
  // The routine clears the variable passed to it, so a copy is used and the original handle stays
  // available for IsWindow. The flag decides whether the window is destroyed as well.
  HWND kept = ownedByOwned;
  dxBarForgetWindowHandle(kept, false);
  EXPECT_EQ(kept, nullptr);
  EXPECT_TRUE(IsWindow(ownedByOwned));
  kept = ownedByOwned;
  dxBarForgetWindowHandle(kept, true);
  EXPECT_EQ(kept, nullptr);
  EXPECT_FALSE(IsWindow(ownedByOwned));
  // The variable is already null here, and the call must accept that.
  dxBarForgetWindowHandle(kept, true);
  // The owned window goes before its owner, because destroying an owner also destroys the windows
  // it owns.
  DestroyWindow(owned);
  DestroyWindow(top);
}

TEST(dxBarWindows, AlphaMakesTheWindowLayeredAndOpaqueMakesItPlainAgain) {
  // The attribute function is reached through a pointer, and the alpha checks below mean nothing
  // if it is null.
  ASSERT_NE(dxBarLayeredWindowApi().SetLayeredWindowAttributes, nullptr);
  HWND wnd = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  auto exStyle = [wnd] { return GetWindowLongPtrW(wnd, GWL_EXSTYLE); };
  const LONG_PTR plain = exStyle();
  dxBarSetWindowAlpha(wnd, 255);
  EXPECT_EQ(exStyle(), plain) << "an opaque window stays as it is";
  dxBarSetWindowAlpha(wnd, 128);
  EXPECT_TRUE(exStyle() & WS_EX_LAYERED);
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(wnd, nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 128);
  EXPECT_TRUE(flags & LWA_ALPHA);
  // Going back to 255 must remove the layered style again, leaving exactly the extended style the
  // window started with.
  dxBarSetWindowAlpha(wnd, 255);
  EXPECT_EQ(exStyle(), plain);
  DestroyWindow(wnd);
}

// A helper in a chain of key-tip levels, counted by hand.
class TFakeHelper : public IdxBarAccessibilityHelper {
 public:
  TFakeHelper(TFakeHelper* AParent, bool AScope) : Parent(AParent), Scope(AScope) {}
  // References are only counted and reaching zero deletes nothing, so the tests can keep these
  // helpers on the stack.
  int _AddRef() override { return ++Refs; }
  int _Release() override { return --Refs; }
  TcxAccessibilityHelper* GetHelper() override { return nullptr; }
  // Records the count at the moment of the call, which shows whether the caller still held its
  // reference then. The initial -1 means the call never came.
  void OwnerObjectDestroyed() override { RefsWhenDestroyed = Refs; }
  bool KeyTipsAvailable(IdxBarKeyTipWindowsManager*& AManager) override {
    AManager = nullptr;
    return false;
  }
  bool AllowsChildNavigation(Word) override { return true; }
  TdxBarAccessibilityHelper* GetBarHelper() override { return nullptr; }
  TdxBarManager* BarManager() override { return nullptr; }
  TdxBarAccessibilityHelper* BarLevelObject() override { return nullptr; }
  IdxBarAccessibilityHelper* FindNeighbourInDirection(int) override { return nullptr; }
  IdxBarAccessibilityHelper* GetRootHelper() override { return nullptr; }
  bool ProcessNavigationKey(Word&) override { return false; }
  bool WantsNavigationKey(Word) override { return false; }
  bool IsSelected() override { return false; }
  IdxBarAccessibilityHelper* NextSiblingInTabOrder(TShiftState) override { return nullptr; }
  void MarkSelected(bool) override {}
  void MarkUnselected(IdxBarAccessibilityHelper*) override {}
  // The parent and the scope flag are fixed at construction; they give the scope search a chain to
  // climb.
  IdxBarAccessibilityHelper* KeyTipScopeParent() override { return Parent; }
  bool IsKeyTipScope() override { return Scope; }
  void LeaveKeyTipScope() override { ++Left; }
  TFakeHelper* Parent;
  bool Scope;
  int Left = 0;
  int Refs = 0;
  int RefsWhenDestroyed = -1;
};

TEST(dxBarKeyTips, ScopesStepsBackAndHelpersOfDestroyedObjects) {
  // The chain is root, menu, group, button, and only menu opens a level. The search starts at the
  // parent, so menu does not find itself: no scope lies above it and the topmost helper, root, is
  // returned.
  TFakeHelper root(nullptr, false), menu(&root, true), group(&menu, false), button(&group, false);
  const struct {
    const char* what;
    TFakeHelper* helper;
    IdxBarAccessibilityHelper* scope;
  } cases[] = {{"up to the first level", &button, &menu},
               {"the parent opens a level", &group, &menu},
               {"the topmost when none above opens one", &menu, &root},
               {"no parent", &root, nullptr},
               {"nil", nullptr, nullptr}};
  for (const auto& c : cases) EXPECT_EQ(dxBarFindKeyTipScope(c.helper), c.scope) << c.what;
  dxBarKeyTipsStepBack(&menu);
  EXPECT_EQ(menu.Left, 1) << "the container leaves its level";
  EXPECT_EQ(button.Left, 0);
  dxBarKeyTipsStepBack(nullptr);
  // The owner's variable holds a reference: the helper is told while it is
  // still held, and the variable's reference goes with it.
  group._AddRef();
  IdxBarAccessibilityHelper* held = &group;
  // Traced: the count is 1 when the helper is told, the release brings it to 0, and the variable
  // becomes null.
  dxBarOwnerHelperDestroyed(held);
  EXPECT_EQ(group.RefsWhenDestroyed, 1);
  EXPECT_EQ(group.Refs, 0);
  EXPECT_EQ(held, nullptr);
  dxBarOwnerHelperDestroyed(held);
}

// The hook's lambda captures nothing, so the test changes its answer through this variable.
TFakeHelper* hookAnswer = nullptr;

TEST(dxBarKeyTips, RootAccessibleAsksTheHookFirst) {
  TObjectPtr<TBarTestForm> form(Make<TBarTestForm>(nullptr));
  Make<TdxBarManager>(form.get());
  form->HandleNeeded();
  TFakeHelper root(nullptr, true);
  EXPECT_EQ(dxBarRootAccessibleForWindow(form->Handle()), nullptr) << "no main menu";
  dxBarRootAccessibleHook() = [](HWND) -> IdxBarAccessibilityHelper* { return hookAnswer; };
  // The hook outlives the test unless it is reset, and would then answer for other windows.
  TFinally noHook{[] { dxBarRootAccessibleHook() = nullptr; }};
  hookAnswer = &root;
  EXPECT_EQ(dxBarRootAccessibleForWindow(form->Handle()), &root);
  hookAnswer = nullptr;
  EXPECT_EQ(dxBarRootAccessibleForWindow(form->Handle()), nullptr);
}

TEST(dxBarRoutines, SelectableObjectsAndWeakLinks) {
  TObjectPtr<TBarTestForm> form(Make<TBarTestForm>(nullptr));
  TdxBarManager* manager = Make<TdxBarManager>(form.get());
  TdxBarButton* first = manager->AddButton();
  TdxBarButton* second = manager->AddButton();
  TObjectPtr<TObject> plain(Make<TObject>());
  IdxBarSelectableItem* intf = nullptr;
  EXPECT_TRUE(dxBarIsSelectableObject(first, &intf));
  EXPECT_EQ(intf, dxBarSelectableIntfOf(first));
  EXPECT_EQ(dxBarSelectableInstance(intf), first);
  // The out parameter still holds the first button's interface at this point; a failed query has
  // to clear it.
  EXPECT_FALSE(dxBarIsSelectableObject(plain.get(), &intf));
  EXPECT_EQ(intf, nullptr);
  EXPECT_FALSE(dxBarIsSelectableOnly(nullptr));
  EXPECT_EQ(dxBarSelectableInstance(nullptr), nullptr);

  TObjectPtr<TdxObjectList> list(Make<TdxObjectList>());
  // The casts give the list a single element type. A plain object and the manager are mixed in as
  // entries that must be dropped.
  for (TObject* o : {static_cast<TObject*>(first), plain.get(), static_cast<TObject*>(second), static_cast<TObject*>(manager)})
    list->Add(o);
  dxBarKeepSelectableOnly(list.get());
  ASSERT_EQ(list->Count(), 2);
  // Filtering in place keeps the survivors in their original order.
  EXPECT_EQ(list->Get(0), first);
  EXPECT_EQ(list->Get(1), second);

  TcxObjectLink* link = cxCreateObjectLink(second);
  EXPECT_EQ(dxBarObjectOfLink(link), second);
  // The link outlives its object: it stays valid to ask and answers null. It still has to be
  // released separately below.
  TObject::Free(second);
  EXPECT_EQ(dxBarObjectOfLink(link), nullptr) << "the object is gone";
  EXPECT_EQ(dxBarObjectOfLink(nullptr), nullptr);
  dxBarReleaseObjectLink(link);
  EXPECT_EQ(link, nullptr);
  TObject* owned = Make<TObject>();
  dxBarFreeAndClear(owned);
  EXPECT_EQ(owned, nullptr);
}

TEST(dxBarRoutines, NameListsAndSectionDelimiters) {
  std::vector<String> names;
  dxBarEnumNamesToArray(TypeInfoOf<TdxBarDockingStyle>(), names);
  EXPECT_EQ(names, (std::vector<String>{L"dsNone", L"dsLeft", L"dsTop", L"dsRight", L"dsBottom"}));
  // A set type put together by hand: the names come from its element type, not from the set
  // itself.
  TTypeInfo levels;
  levels.Kind = tkSet;
  levels.CompType = &TypeInfoOf<TdxBarItemViewLevel>();
  // The vector still holds the docking style names, so the exact comparison also shows that the
  // call replaces the contents and does not append.
  dxBarSetElementNamesToArray(levels, names);
  EXPECT_EQ(names, (std::vector<String>{L"ivlLargeIconWithText", L"ivlSmallIconWithText", L"ivlSmallIcon",
                                        L"ivlControlOnly"}));
  EXPECT_EQ(dxBarSectionDelimiter(skIni), L".");
  EXPECT_EQ(dxBarSectionDelimiter(skReg), L"\\");
  // A doubled ampersand becomes one literal ampersand, while a single one is dropped wherever it
  // stands, even at the end.
  const struct {
    const wchar_t *caption, *plain;
  } captions[] = {{L"&File", L"File"}, {L"Save && exit", L"Save & exit"}, {L"Tail&", L"Tail"}, {L"&a&b", L"ab"}};
  for (const auto& c : captions) EXPECT_EQ(dxBarRemoveAccelChars(c.caption), c.plain) << c.caption;
  // Scaled from twice the screen's resolution: halves go to the even neighbour.
  const int ppi = Screen->PixelsPerInch();
  // At twice the resolution each length is halved: 1.5 gives 2, 2.5 gives 2, 3.5 gives 4 and -1.5
  // gives -2. The 5 is the case that rounding halves away from zero would get wrong, with 3.
  const struct {
    int value, reference, scaled;
  } lengths[] = {{10, ppi, 10}, {3, 2 * ppi, 2}, {5, 2 * ppi, 2}, {7, 2 * ppi, 4}, {-3, 2 * ppi, -2}};
  for (const auto& c : lengths) EXPECT_EQ(dxBarScaleToScreenDPI(c.value, c.reference), c.scaled) << c.value;
  int width = 5;
  // The width is only ever raised: 5 stays with a minimum of 3 and becomes 9 with a minimum of 9.
  dxBarEnsureMinWidth(width, 3);
  EXPECT_EQ(width, 5);
  dxBarEnsureMinWidth(width, 9);
  EXPECT_EQ(width, 9);
}

// Reads the face and height from the GDI font itself, so the checks do not depend on what a TFont
// reports.
LOGFONTW LogFontOf(HFONT AFont) {
  LOGFONTW font{};
  GetObjectW(AFont, sizeof(font), &font);
  return font;
}

TEST(dxBarRoutines, MenuFontsAndCopiedFonts) {
  TFont source;
  source.SetName(L"Arial");
  // A negative height is the character height in pixels. Eight is below the menu font's minimum,
  // so -8 must come back as -11 or a larger size, which is a smaller number.
  source.SetHeight(-8);
  HFONT menu = dxBarCreateMenuFont(&source, false);
  ASSERT_NE(menu, nullptr);
  const LOGFONTW made = LogFontOf(menu);
  EXPECT_LE(made.lfHeight, -11) << "at least 11 pixels";
  EXPECT_EQ(String(made.lfFaceName), L"Arial");
  // The caller owns the font handle the routine returns and has to delete it.
  GdiDeleteObject(menu);
  NONCLIENTMETRICSW metrics{};
  // The structure's size must be filled in before the call, or SystemParametersInfoW rejects it.
  metrics.cbSize = sizeof(metrics);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
  // With true the source font is passed over and the system's small caption font is used, face and
  // height alike.
  HFONT system = dxBarCreateMenuFont(&source, true);
  EXPECT_EQ(String(LogFontOf(system).lfFaceName), String(metrics.lfSmCaptionFont.lfFaceName));
  EXPECT_EQ(LogFontOf(system).lfHeight, metrics.lfSmCaptionFont.lfHeight);
  GdiDeleteObject(system);

  TFont target;
  dxBarCopyFont(&source, &target);
  EXPECT_NE(target.Handle(), source.Handle()) << "a handle of its own";
  EXPECT_EQ(String(LogFontOf(target.Handle()).lfFaceName), L"Arial");
  // A copy keeps the height of -8; the minimum applies to menu fonts only.
  EXPECT_EQ(LogFontOf(target.Handle()).lfHeight, -8);
}

}  // namespace
