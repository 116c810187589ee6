// The accessible object of an element, read through the platform's COM
// interfaces as an accessibility client reads it: answers, child ids,
// features, navigation, hit tests, the parent through the system's standard
// window object, and the object's life against its owner and its clients.
#include "bars/controls/cxAccessibility.h"
#include "foundation/dxCore.h"
#include "platform/gui/Menus.h"
#include "tests/support/AccessibleIds.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

// Raised by the helper's constructor and lowered by its destructor. The fixture expects zero after
// each test, so a reference that is never released fails the test that took it.
int gAccTestLiveHelpers = 0;

// An element's helper whose answers the test chooses.
class TAccTestHelper : public TcxAccessibilityHelper {
  DECLARE_CLASS(TAccTestHelper, TcxAccessibilityHelper)
  explicit TAccTestHelper(TObject* AOwner) : TcxAccessibilityHelper(AOwner) { ++gAccTestLiveHelpers; }
  ~TAccTestHelper() override { --gAccTestLiveHelpers; }

  // The overrides read these fields afresh on every call, so a test can change an answer between
  // two calls through the same client pointer. Features starts at 0, which leaves every optional
  // method switched off until a test sets its bits.
  String Name, Description, DefaultAction, ShortcutText;
  TShortCut Shortcut = 0;
  int Role = 0, State = 0, Features = 0;
  HWND Window = nullptr;
  TRect Bounds;
  // A plain pointer that holds no reference, like those in Children. The element behind it has to
  // stay alive for as long as this helper may be asked for its parent.
  TAccTestHelper* ParentHelper = nullptr;
  std::vector<TAccTestHelper*> Children;  // held by the test
  bool Focused = false;
  int FocusedChild = -1;
  // The hit-test answer is fixed in advance, and HitIndex counts only when the answer is a child.
  int HitAnswer = cxAccessibleHitNone, HitIndex = -1;
  // The index is zero-based, while the child ids that clients pass start at 1. The entry {0,
  // cxAccessibleNavigateNext} -> 1 thus means that a step from id 1 ends at the second child.
  std::map<std::pair<int, int>, int> Moves;  // (index, direction) -> index
  int DefaultActions = 0;
  String Stored;
  bool SelectableAnswer = false;

  int ChildCount() override { return static_cast<int>(Children.size()); }
  // at() throws on an index outside the list, so a wrong index from the code under test shows up
  // as a failure instead of a stray read.
  TcxAccessibilityHelper* ChildAt(int AIndex) override { return Children.at(AIndex); }
  // Compares by pointer and gives -1 for a helper that is not listed. A helper can name this one
  // as its parent and still be missing here, which the sibling navigation has to cope with.
  int IndexOfChild(TcxAccessibilityHelper* AChild) override {
    for (size_t i = 0; i < Children.size(); ++i)
      if (Children[i] == AChild) return static_cast<int>(i);
    return -1;
  }
  TcxAccessibilityHelper* Parent() override { return ParentHelper; }
  String AccessibleName(int) override { return Name; }
  String DescriptionText(int) override { return Description; }
  String DefaultActionText(int) override { return DefaultAction; }
  void ShortcutInfo(int, TShortCut& AShortCut, String& AText) override {
    AShortCut = Shortcut;
    AText = ShortcutText;
  }
  int AccessibleRole(int) override { return Role; }
  int AccessibleState(int) override { return State; }
  int SupportedFeatures(int) override { return Features; }
  HWND OwnerObjectWindow() override { return Window; }
  TRect ScreenBounds(int) override { return Bounds; }
  bool Selectable() override { return SelectableAnswer; }
  // The return value says whether the focus is here at all. AIsChild then tells the object itself
  // (FocusedChild is -1) from one of its children (0 or above).
  bool QueryFocusedChild(bool& AIsChild, int& AIndex) override {
    AIsChild = FocusedChild >= 0;
    AIndex = FocusedChild;
    return Focused;
  }
  // The point is ignored, so a test that expects a miss outside the bounds depends on the caller
  // having compared the point with ScreenBounds.
  int ChildAtPoint(TPoint, int& AIndex) override {
    AIndex = HitIndex;
    return HitAnswer;
  }
  // Without an entry the starting index comes back, which the caller takes as "no move" and
  // reports as S_FALSE.
  int NavigateFrom(int AIndex, int ADirection) override {
    auto it = Moves.find({AIndex, ADirection});
    return it == Moves.end() ? AIndex : it->second;
  }
  void PerformDefaultAction(int) override { ++DefaultActions; }
  void StoreValue(int, const String& AValue) override { Stored = AValue; }
  String ValueText(int) override { return L"42"; }
};

IMPLEMENT_CLASS(TAccTestHelper, TcxAccessibilityHelper, nullptr)


IUnknown* AccTestIdentity(IUnknown* AObject) {
  IUnknown* identity = nullptr;
  AObject->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
  // The reference is given back at once because the result is only compared. It stays meaningful
  // while someone else keeps the object alive.
  if (identity) identity->Release();
  return identity;
}

// An element that keeps its helper as the library's elements do: one
// reference from the first request until the element goes, which tells it.
struct TAccTestElement {
  // Members are built in the order they are declared: the owner must exist before the helper that
  // receives it, and the helper before Kept takes its reference.
  TObjectPtr<TObject> Owner{Make<TObject>()};
  TAccTestHelper* Helper = Make<TAccTestHelper>(Owner.get());
  TInterfacePtr<IcxAccessibilityHelper> Kept{Helper};
  // The helper is told first, while Kept still guarantees that it exists; then the reference goes,
  // and the owner last. A second call returns at once because Kept is empty, so the destructor may
  // follow an explicit Destroy. Afterwards Helper may be used only while a client still holds a
  // reference.
  void Destroy() {
    if (!Kept) return;
    Kept->OwnerObjectDestroyed();
    Kept = nullptr;
    Owner.reset();
  }
  ~TAccTestElement() { Destroy(); }
  // Each call hands out a reference of its own, as a client would hold it. A returned pointer that
  // is kept therefore outlives Destroy.
  TComPtr<IAccessible> Client() const { return TComPtr<IAccessible>(Helper); }
};

class cxAccessibilityTest : public ::testing::Test {
 protected:
  // Runs after the locals of the test body are gone, so elements and client pointers declared
  // there have already released their helpers.
  void TearDown() override { EXPECT_EQ(gAccTestLiveHelpers, 0) << "a helper outlived every reference"; }
};

}  // namespace

TEST_F(cxAccessibilityTest, ComInterfacesShareOneCountAndTheObjectGoesWithTheLastReference) {
  // Made with new so that the element can be deleted while the client pointers declared after it
  // are still in use.
  auto* element = new TAccTestElement;
  TComPtr<IAccessible> acc = element->Client();
  TComPtr<IDispatch> dispatch = acc.query<IDispatch>();
  TComPtr<IOleWindow> window = acc.query<IOleWindow>();
  ASSERT_TRUE(dispatch && window);
  EXPECT_EQ(AccTestIdentity(acc.get()), AccTestIdentity(window.get()));
  EXPECT_EQ(AccTestIdentity(dispatch.get()), AccTestIdentity(acc.get()));
  // An interface the object does not implement yields an empty pointer.
  EXPECT_FALSE(acc.query<IDataObject>());
  EXPECT_EQ(Supports<IcxAccessibilityHelper>(static_cast<TObject*>(element->Helper))->GetHelper(), element->Helper);

  // The element goes first: the clients keep the object.
  delete element;
  // The element's own reference is gone, so only the three COM pointers keep the helper alive.
  EXPECT_EQ(gAccTestLiveHelpers, 1);
  dispatch.reset();
  window.reset();
  EXPECT_EQ(gAccTestLiveHelpers, 1);
  // detach() gives up the pointer without releasing it, so the explicit Release returns the count
  // itself. Zero shows that the references taken through the other two interfaces were counted in
  // the same place.
  EXPECT_EQ(acc.detach()->Release(), 0u);
  EXPECT_EQ(gAccTestLiveHelpers, 0);
}

TEST_F(cxAccessibilityTest, AnswersOfTheObjectAndItsChildIds) {
  TAccTestElement element, child;
  TAccTestHelper& h = *element.Helper;
  h.Children = {child.Helper};
  h.Name = L"文件";
  h.Role = ROLE_SYSTEM_MENUITEM;
  h.State = STATE_SYSTEM_FOCUSABLE;
  TComPtr<IAccessible> acc = element.Client();

  BSTR text = nullptr;
  EXPECT_EQ(acc->get_accName(AccChildId(CHILDID_SELF), &text), S_OK);
  EXPECT_EQ(AccTakeText(text), L"文件");
  VARIANT v;
  EXPECT_EQ(acc->get_accRole(AccChildId(CHILDID_SELF), &v), S_OK);
  EXPECT_EQ(V_VT(&v), VT_I4);
  EXPECT_EQ(V_I4(&v), ROLE_SYSTEM_MENUITEM);
  EXPECT_EQ(acc->get_accState(AccChildId(CHILDID_SELF), &v), S_OK);
  EXPECT_EQ(V_I4(&v), STATE_SYSTEM_FOCUSABLE);
  LONG count = -1;
  EXPECT_EQ(acc->get_accChildCount(&count), S_OK);
  EXPECT_EQ(count, 1);

  // A child with an object of its own is reached as that object, never by id.
  TComPtr<IDispatch> childObject;
  // Child ids start at 1 because 0 is CHILDID_SELF, so id 1 stands for Children[0].
  EXPECT_EQ(acc->get_accChild(AccChildId(1), childObject.put()), S_OK);
  ASSERT_TRUE(childObject);
  EXPECT_EQ(AccTestIdentity(childObject.get()), AccTestIdentity(child.Client().get()));
  VARIANT empty;
  // Gives the variant the type VT_EMPTY. Such an id carries no number and has to be refused, not
  // read as 0, which would mean the object itself.
  VariantInit(&empty);
  const struct {
    const char* what;
    VARIANT id;
  } badIds[] = {{"an id above the count", AccChildId(2)},
                {"a negative id", AccChildId(-1)},
                {"a child with an object of its own", AccChildId(1)},
                {"an empty variant", empty}};
  for (const auto& c : badIds) {
    // A non-null marker that is never dereferenced. Finding null afterwards proves that the method
    // cleared its out parameter although it failed; a client might otherwise free a stray pointer.
    text = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(acc->get_accName(c.id, &text), E_INVALIDARG) << c.what;
    EXPECT_EQ(text, nullptr) << c.what;
  }
  EXPECT_EQ(acc->get_accChild(empty, childObject.put()), E_INVALIDARG);
  EXPECT_EQ(acc->get_accChild(AccChildId(2), childObject.put()), E_INVALIDARG);
  EXPECT_FALSE(childObject);

  // An empty name is no error: the call reports S_FALSE and hands over no string.
  h.Name.clear();
  EXPECT_EQ(acc->get_accName(AccChildId(CHILDID_SELF), &text), S_FALSE) << "an empty name";
  EXPECT_EQ(text, nullptr);
}

TEST_F(cxAccessibilityTest, FeatureBitsGateTheirMethods) {
  TAccTestElement element;
  TAccTestHelper& h = *element.Helper;
  h.Description = L"Opens";
  h.DefaultAction = L"Press";
  h.Bounds = TRect(10, 20, 50, 44);
  TComPtr<IAccessible> acc = element.Client();
  const VARIANT self = AccChildId(CHILDID_SELF);
  BSTR text = nullptr;
  VARIANT v;
  LONG x = 0, y = 0, cx = 0, cy = 0;
  const struct {
    const char* what;
    int bit;
    // The lambdas capture by reference, so all rows share the same out variables and see the
    // Features value that is current when they run.
    std::function<HRESULT()> call;
  } cases[] = {
      {"value", cxAccessibleValue, [&] { return acc->get_accValue(self, &text); }},
      {"put value", cxAccessibleValue, [&] { return acc->put_accValue(self, nullptr); }},
      {"description", cxAccessibleDescription, [&] { return acc->get_accDescription(self, &text); }},
      {"shortcut", cxAccessibleKeyboardShortcut, [&] { return acc->get_accKeyboardShortcut(self, &text); }},
      {"focus", cxAccessibleFocus, [&] { return acc->get_accFocus(&v); }},
      {"default action", cxAccessibleDefaultAction, [&] { return acc->get_accDefaultAction(self, &text); }},
      {"do default action", cxAccessibleDefaultAction, [&] { return acc->accDoDefaultAction(self); }},
      {"location", cxAccessibleLocation, [&] { return acc->accLocation(&x, &y, &cx, &cy, self); }},
      {"hit test", cxAccessibleLocation, [&] { return acc->accHitTest(20, 30, &v); }},
      {"navigation", cxAccessibleLocation, [&] { return acc->accNavigate(NAVDIR_FIRSTCHILD, self, &v); }},
  };
  for (const auto& c : cases) {
    // 0x3F sets six bits, and masking one out switches off just the feature of this row. The call
    // must then report a missing member, although all the other features are on.
    h.Features = 0x3F & ~c.bit;
    EXPECT_EQ(c.call(), DISP_E_MEMBERNOTFOUND) << c.what;
    h.Features = 0x3F;
    // Only "not a missing member" is asked for, since the rows end differently: with the feature
    // on, the focus row still gives S_FALSE because Focused is false.
    EXPECT_NE(c.call(), DISP_E_MEMBERNOTFOUND) << c.what;
    // Frees the string a row may have produced before the next row overwrites the pointer.
    // SysFreeString accepts null, so rows without a string need no special case.
    SysFreeString(text);
    text = nullptr;
    VariantClear(&v);
  }

  // The last turn of the loop left Features at 0x3F, so the calls from here on run with every bit
  // set.
  EXPECT_EQ(acc->get_accDescription(self, &text), S_OK);
  EXPECT_EQ(AccTakeText(text), L"Opens");
  EXPECT_EQ(acc->get_accDefaultAction(self, &text), S_OK);
  EXPECT_EQ(AccTakeText(text), L"Press");
  EXPECT_EQ(acc->accDoDefaultAction(self), S_OK);
  // One action comes from the table's row with all features on and one from the call just above.
  // The row's first call, with the bit masked out, must not reach PerformDefaultAction.
  EXPECT_EQ(h.DefaultActions, 2);
  EXPECT_EQ(acc->accLocation(&x, &y, &cx, &cy, self), S_OK);
  // The platform wants a position and a size, not two corners: 50 - 10 = 40 wide and 44 - 20 = 24
  // high.
  EXPECT_EQ(std::vector<LONG>({x, y, cx, cy}), std::vector<LONG>({10, 20, 40, 24}));
  EXPECT_EQ(acc->get_accValue(self, &text), S_OK);
  EXPECT_EQ(AccTakeText(text), L"42");
  // The caller owns a string passed in, so it is freed here after the call; Stored keeps its own
  // copy.
  BSTR value = SysAllocString(L"7");
  EXPECT_EQ(acc->put_accValue(self, value), S_OK);
  SysFreeString(value);
  EXPECT_EQ(h.Stored, L"7");

  // What the object never answers, whatever it supports.
  EXPECT_EQ(acc->get_accHelp(self, &text), DISP_E_MEMBERNOTFOUND);
  // Starts at a nonzero value, as infoCount does below, so that the zero afterwards must have been
  // written by the failing call.
  LONG topic = 5;
  EXPECT_EQ(acc->get_accHelpTopic(&text, self, &topic), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(topic, 0);
  EXPECT_EQ(acc->get_accSelection(&v), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(acc->accSelect(SELFLAG_TAKEFOCUS, self), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(acc->put_accName(self, nullptr), DISP_E_MEMBERNOTFOUND);
  UINT infoCount = 9;
  EXPECT_EQ(acc->GetTypeInfoCount(&infoCount), E_NOTIMPL);
  EXPECT_EQ(infoCount, 0u);
  DISPID id = 0;
  LPOLESTR name = const_cast<LPOLESTR>(L"accName");
  // Binding by name or by dispatch id is refused, so clients have to call the methods of
  // IAccessible directly.
  EXPECT_EQ(acc->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), E_NOTIMPL);
  EXPECT_EQ(acc->Invoke(0, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
}

TEST_F(cxAccessibilityTest, KeyboardShortcutPrefersTheCaptionsAccelerator) {
  TAccTestElement element;
  TAccTestHelper& h = *element.Helper;
  h.Features = cxAccessibleKeyboardShortcut;
  TComPtr<IAccessible> acc = element.Client();
  // "&open" gives "O": the letter after the ampersand wins over Ctrl+S and is put in upper case.
  // "Save" marks no letter, so the text of the shortcut is used. In "Fish && Chips" the doubled
  // ampersand is a literal one, and with no shortcut either there is nothing to report.
  const struct {
    const wchar_t* caption;
    TShortCut shortcut;
    HRESULT result;
    std::wstring text;
  } cases[] = {{L"&open", ShortCut('S', TShiftState{ssCtrl}), S_OK, L"O"},
               {L"Save", ShortCut('S', TShiftState{ssCtrl}), S_OK, ShortCutToText(ShortCut('S', TShiftState{ssCtrl}))},
               {L"Fish && Chips", 0, S_FALSE, L""}};
  for (const auto& c : cases) {
    h.ShortcutText = c.caption;
    h.Shortcut = c.shortcut;
    BSTR text = nullptr;
    EXPECT_EQ(acc->get_accKeyboardShortcut(AccChildId(CHILDID_SELF), &text), c.result) << Utf8(c.caption);
    EXPECT_EQ(AccTakeText(text), c.text);
  }
}

TEST_F(cxAccessibilityTest, NavigationFocusAndHitTestGiveChildrenAsObjects) {
  TAccTestElement parent, first, second;
  parent.Helper->Children = {first.Helper, second.Helper};
  first.Helper->ParentHelper = second.Helper->ParentHelper = parent.Helper;
  parent.Helper->Features = cxAccessibleLocation | cxAccessibleFocus;
  parent.Helper->Bounds = TRect(0, 0, 100, 20);
  first.Helper->Features = cxAccessibleLocation;
  // The first entry serves the step asked of the parent with child id 1, the second the step that
  // the first child asks for itself through its parent.
  parent.Helper->Moves[{0, cxAccessibleNavigateNext}] = 1;
  parent.Helper->Moves[{0, cxAccessibleNavigateDown}] = 1;
  TComPtr<IAccessible> acc = parent.Client();
  IUnknown* secondIdentity = AccTestIdentity(second.Client().get());
  IUnknown* firstIdentity = AccTestIdentity(first.Client().get());
  // Takes the identity before VariantClear drops the reference. A result that is not an object
  // gives null, so a child handed out as a plain id fails the comparison.
  auto objectOf = [](VARIANT& AResult) -> IUnknown* {
    IUnknown* identity = V_VT(&AResult) == VT_DISPATCH ? AccTestIdentity(V_DISPATCH(&AResult)) : nullptr;
    VariantClear(&AResult);
    return identity;
  };

  VARIANT v;
  EXPECT_EQ(acc->accNavigate(NAVDIR_FIRSTCHILD, AccChildId(CHILDID_SELF), &v), S_OK);
  EXPECT_EQ(objectOf(v), firstIdentity);
  EXPECT_EQ(acc->accNavigate(NAVDIR_LASTCHILD, AccChildId(CHILDID_SELF), &v), S_OK);
  EXPECT_EQ(objectOf(v), secondIdentity);
  // First and last child can only be asked of the object itself, even though id 1 is a valid start
  // for the sibling directions.
  EXPECT_EQ(acc->accNavigate(NAVDIR_FIRSTCHILD, AccChildId(1), &v), E_INVALIDARG);
  // Id 1 becomes index 0, the map sends index 0 to 1, and Children[1] is the second helper.
  EXPECT_EQ(acc->accNavigate(NAVDIR_NEXT, AccChildId(1), &v), S_OK) << "from a child: the parent's map";
  EXPECT_EQ(objectOf(v), secondIdentity);
  EXPECT_EQ(acc->accNavigate(NAVDIR_UP, AccChildId(1), &v), S_FALSE) << "no move";
  EXPECT_EQ(V_VT(&v), VT_EMPTY);
  EXPECT_EQ(acc->accNavigate(NAVDIR_NEXT, AccChildId(3), &v), E_INVALIDARG);

  // From the object itself its siblings come from its parent.
  TComPtr<IAccessible> firstAcc = first.Client();
  // The helper finds itself at index 0 of its parent's children and takes the parent's move from
  // there, which leads to index 1.
  EXPECT_EQ(firstAcc->accNavigate(NAVDIR_DOWN, AccChildId(CHILDID_SELF), &v), S_OK);
  EXPECT_EQ(objectOf(v), secondIdentity);
  EXPECT_EQ(firstAcc->accNavigate(NAVDIR_FIRSTCHILD, AccChildId(CHILDID_SELF), &v), S_FALSE) << "no children";
  // The child still has its own location bit, so the refusal comes from the parent's missing one.
  // The bits are put back below for the focus and hit tests.
  parent.Helper->Features = 0;
  EXPECT_EQ(firstAcc->accNavigate(NAVDIR_DOWN, AccChildId(CHILDID_SELF), &v), S_FALSE)
      << "a parent that does not navigate";
  parent.Helper->Features = cxAccessibleLocation | cxAccessibleFocus;

  EXPECT_EQ(acc->get_accFocus(&v), S_FALSE) << "focus elsewhere";
  parent.Helper->Focused = true;
  // Focused without a focused child means the object itself, reported as the number CHILDID_SELF
  // and not as an object.
  EXPECT_EQ(acc->get_accFocus(&v), S_OK);
  EXPECT_EQ(V_VT(&v), VT_I4);
  EXPECT_EQ(V_I4(&v), CHILDID_SELF);
  parent.Helper->FocusedChild = 1;
  EXPECT_EQ(acc->get_accFocus(&v), S_OK);
  EXPECT_EQ(objectOf(v), secondIdentity);

  parent.Helper->HitAnswer = cxAccessibleHitChild;
  parent.Helper->HitIndex = 0;
  EXPECT_EQ(acc->accHitTest(5, 5, &v), S_OK);
  EXPECT_EQ(objectOf(v), firstIdentity);
  parent.Helper->HitAnswer = cxAccessibleHitSelf;
  EXPECT_EQ(acc->accHitTest(5, 5, &v), S_OK);
  EXPECT_EQ(V_I4(&v), CHILDID_SELF);
  // HitAnswer still says "self", but y = 25 lies below the bounds, which end at 20, so the bounds
  // alone decide this miss.
  EXPECT_EQ(acc->accHitTest(5, 25, &v), S_FALSE) << "outside the bounds";
  parent.Helper->HitAnswer = cxAccessibleHitNone;
  EXPECT_EQ(acc->accHitTest(5, 5, &v), S_FALSE);
}

// An object whose parent does not list it among its children (a toolbar's
// mark beside its items) has no siblings there: a step from it is no step
// from the parent itself, which would hand the client the parent's neighbour.
TEST_F(cxAccessibilityTest, AnObjectItsParentDoesNotListHasNoSiblingsToStepTo) {
  TAccTestElement root, parent, other, loose;
  root.Helper->Children = {parent.Helper, other.Helper};
  parent.Helper->ParentHelper = other.Helper->ParentHelper = root.Helper;
  // Names a parent whose Children list stays empty, so IndexOfChild answers -1 for it.
  loose.Helper->ParentHelper = parent.Helper;
  root.Helper->Features = parent.Helper->Features = cxAccessibleLocation;
  root.Helper->Moves[{0, cxAccessibleNavigateNext}] = 1;
  VARIANT v;
  // Makes sure the parent really has a neighbour to step to (index 0 to 1 in the root); without
  // one the S_FALSE below would prove nothing.
  ASSERT_EQ(parent.Client()->accNavigate(NAVDIR_NEXT, AccChildId(CHILDID_SELF), &v), S_OK) << "the fixture steps";
  // The variant holds a reference to the neighbour's helper, which would outlive the test if it
  // were not released here.
  VariantClear(&v);
  // Index -1 turned into a one-based id would be 0, CHILDID_SELF, and the step would start from
  // the parent and reach its neighbour.
  EXPECT_EQ(loose.Client()->accNavigate(NAVDIR_NEXT, AccChildId(CHILDID_SELF), &v), S_FALSE);
  EXPECT_EQ(V_VT(&v), VT_EMPTY);
  VariantClear(&v);
}

TEST_F(cxAccessibilityTest, AnOwnerThatWentLeavesTheClientEmptyAnswers) {
  TAccTestElement element, child;
  // Children, name, features and window are all filled in, so the empty answers below can only
  // come from the owner being gone.
  element.Helper->Children = {child.Helper};
  element.Helper->Name = L"Bar";
  element.Helper->Features = 0x3F;
  element.Helper->Window = GetDesktopWindow();
  TComPtr<IAccessible> acc = element.Client();
  element.Destroy();
  // Reading through Helper is still valid here because acc holds a reference; after acc.reset() it
  // no longer is.
  EXPECT_FALSE(element.Helper->IsOwnerObjectLive());

  BSTR text = reinterpret_cast<BSTR>(1);
  // With the owner gone the calls succeed with empty results. This differs from a live object,
  // where an empty name gives S_FALSE and an unknown child id gives E_INVALIDARG.
  EXPECT_EQ(acc->get_accName(AccChildId(CHILDID_SELF), &text), S_OK);
  EXPECT_EQ(text, nullptr);
  LONG count = 99;
  EXPECT_EQ(acc->get_accChildCount(&count), S_OK);
  EXPECT_EQ(count, 0);
  TComPtr<IDispatch> object;
  EXPECT_EQ(acc->get_accChild(AccChildId(1), object.put()), S_OK);
  EXPECT_FALSE(object);
  EXPECT_EQ(acc->get_accParent(object.put()), S_OK);
  EXPECT_FALSE(object);
  VARIANT v;
  EXPECT_EQ(acc->accNavigate(NAVDIR_FIRSTCHILD, AccChildId(CHILDID_SELF), &v), S_OK);
  EXPECT_EQ(V_VT(&v), VT_EMPTY);
  EXPECT_EQ(acc->get_accRole(AccChildId(CHILDID_SELF), &v), S_OK);
  EXPECT_EQ(V_VT(&v), VT_EMPTY);
  HWND wnd = reinterpret_cast<HWND>(1);
  EXPECT_EQ(acc.query<IOleWindow>()->GetWindow(&wnd), S_OK);
  EXPECT_EQ(wnd, nullptr);
  acc.reset();
  EXPECT_EQ(gAccTestLiveHelpers, 1) << "only the child's helper, whose element lives";
}

TEST_F(cxAccessibilityTest, ParentIsTheParentHelperElseTheSystemsObjectOfTheWindowAbove) {
  ASSERT_TRUE(cxAccessibilityLibraryLoaded());
  // Both windows are created without WS_VISIBLE, so nothing appears on screen; only their parent
  // relation matters.
  HWND top = CreateWindowExW(0, L"STATIC", L"top", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExW(0, L"STATIC", L"child", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
  ASSERT_TRUE(top && child);
  {
    // The inner scope releases the elements and the client pointers before the windows they refer
    // to are destroyed.
    TAccTestElement element, parent;
    TComPtr<IAccessible> acc = element.Client();
    // Asks the accessible parent which window it stands for, through IOleWindow. Null means there
    // is no parent or it offers no such interface.
    auto windowOfParent = [&]() -> HWND {
      TComPtr<IDispatch> object;
      EXPECT_EQ(acc->get_accParent(object.put()), S_OK);
      TComPtr<IOleWindow> window = object.query<IOleWindow>();
      HWND wnd = nullptr;
      if (window) window->GetWindow(&wnd);
      return wnd;
    };
    element.Helper->Window = child;
    EXPECT_EQ(windowOfParent(), top) << "a child window's object: its parent window's";
    element.Helper->Window = top;
    EXPECT_EQ(windowOfParent(), GetDesktopWindow()) << "a top-level window's: the desktop's";

    // Window is still set, so this also shows that a parent helper takes precedence over the
    // system's object.
    element.Helper->ParentHelper = parent.Helper;
    TComPtr<IDispatch> object;
    EXPECT_EQ(acc->get_accParent(object.put()), S_OK);
    EXPECT_EQ(AccTestIdentity(object.get()), AccTestIdentity(parent.Client().get()));
    element.Helper->ParentHelper = nullptr;
    element.Helper->Window = nullptr;
    EXPECT_EQ(acc->get_accParent(object.put()), S_FALSE) << "neither a parent nor a window";
    EXPECT_FALSE(object);
    HWND wnd = nullptr;
    element.Helper->Window = child;
    EXPECT_EQ(acc.query<IOleWindow>()->GetWindow(&wnd), S_OK);
    EXPECT_EQ(wnd, child);
  }
  // Destroys the child window along with it.
  DestroyWindow(top);
}

TEST_F(cxAccessibilityTest, LibraryIsBoundOnceAndFreedByTheLastShutdown) {
  ASSERT_TRUE(cxAccessibilityLibraryLoaded());
  // The start-ups are counted: this call raises the count from 1 to 2 and the next lowers it to 1,
  // so the library stays loaded.
  cxAccessibilityInitialize();
  cxAccessibilityFinalize();
  EXPECT_TRUE(cxAccessibilityLibraryLoaded()) << "the module's own start-up still holds it";
  void* object = nullptr;
  EXPECT_EQ(cxAccessibleObjectFromWindow(GetDesktopWindow(), static_cast<DWORD>(OBJID_WINDOW), IID_IAccessible, &object),
            S_OK);
  ASSERT_TRUE(object);
  static_cast<IUnknown*>(object)->Release();

  // The last shutdown frees it; without it no standard object is made, and
  // an object without a parent helper has no parent.
  cxAccessibilityFinalize();
  // Starts the library again on every way out of the test, a failed assertion included, so that
  // later tests and the module's own shutdown find the count they expect.
  struct TRestart {
    ~TRestart() { cxAccessibilityInitialize(); }
  } restart;
  EXPECT_FALSE(cxAccessibilityLibraryLoaded());
  EXPECT_EQ(cxAccessibleObjectFromWindow(GetDesktopWindow(), static_cast<DWORD>(OBJID_WINDOW), IID_IAccessible, &object),
            E_NOTIMPL);
  // The variable still held the pointer released above, so null shows that the refused call
  // cleared it.
  EXPECT_EQ(object, nullptr);
  TAccTestElement element;
  element.Helper->Window = GetDesktopWindow();
  TComPtr<IDispatch> parent;
  EXPECT_EQ(element.Client()->get_accParent(parent.put()), S_FALSE);
  EXPECT_FALSE(parent);
}

TEST_F(cxAccessibilityTest, SelectableChildrenTopmostHelperAndVisibility) {
  TAccTestElement root, middle, a, b, c;
  // Only indices 0 and 2 are selectable, so every search has to pass over index 1.
  root.Helper->Children = {a.Helper, b.Helper, c.Helper};
  a.Helper->SelectableAnswer = c.Helper->SelectableAnswer = true;
  // A start of -1 means before the first child going forward and behind the last going backward.
  // The start itself is not considered, and the search does not wrap: forward from 2 and backward
  // from 0 both give -1.
  const struct {
    int start;
    bool forward;
    int expected;
  } cases[] = {{-1, true, 0}, {0, true, 2}, {2, true, -1}, {-1, false, 2}, {2, false, 0}, {0, false, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(root.Helper->GetNextSelectableChildIndex(c.start, c.forward), c.expected)
        << c.start << (c.forward ? " forward" : " backward");
  // With three children the highest valid start is 2; the count itself is already out of range.
  EXPECT_THROW(root.Helper->GetNextSelectableChildIndex(3, true), EdxException);

  // The search for the topmost helper follows the Parent() links, b to middle to root, and stops
  // at the helper that has none. It does not matter that the root also lists b as a direct child.
  b.Helper->ParentHelper = middle.Helper;
  middle.Helper->ParentHelper = root.Helper;
  EXPECT_EQ(b.Helper->FindTopmostHelper(), root.Helper);
  EXPECT_EQ(root.Helper->FindTopmostHelper(), root.Helper);
  EXPECT_TRUE(b.Helper->Visible());
  // Two bits are set to show that the invisible bit is tested on its own, not by comparing the
  // whole state.
  b.Helper->State = STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_FOCUSABLE;
  EXPECT_FALSE(b.Helper->Visible());
}
