// Page control with tab sheets, tree view with nodes, toolbar with buttons:
// the native windows they keep in step, user input, stored definitions.
#include "StdCtrlsTestSupport.h"

#include "platform/gui/ComCtrls.h"
#include "tests/support/GuardedHeap.h"

#include <functional>
#include <utility>

using namespace stdtest;

namespace {

// Drives page controls, tree views and toolbars from both sides: through their own methods, and
// through messages to the native window that must show the same state. The tests build controls on
// the fixture's form, or read them from a stored text, then change them in code or by simulated
// clicks and keys. Event objects count or log what the handlers were asked, and some handlers
// delete nodes or free the form while the control is still at work. Tests that lose the form this
// way make a new one for the next round and touch no old pointer afterwards.
class ComCtrlsPageTest : public StdCtrlsTest {};
class ComCtrlsTreeTest : public StdCtrlsTest {};
class ComCtrlsToolBarTest : public StdCtrlsTest {};

// Asks the window, not the sheet, so a caption that never reached the native tab shows up. Up to
// 127 characters fit beside the terminator; the zeroed buffer gives an empty string if the message
// fills in nothing.
String TabText(HWND tab, int index) {
  Char buf[128] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = buf;
  item.cchTextMax = 128;
  SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  return buf;
}

// ---------------------------------------------------------------------------
// Page control
// ---------------------------------------------------------------------------

TTabSheet* AddSheet(TForm* form, TPageControl* pages, const Char* caption) {
  // The form is passed as owner, while SetPageControl makes the sheet a page. Pages are numbered
  // in the order of these calls.
  auto* sheet = Make<TTabSheet>(form);
  sheet->SetPageControl(pages);
  sheet->SetCaption(caption);
  return sheet;
}

TEST_F(ComCtrlsPageTest, SheetsAreTabsAndOnlyTheActiveOneShows) {
  auto* pages = Place<TPageControl>(0, 0, 240, 160);
  TTabSheet* a = AddSheet(form, pages, L"Alpha");
  TTabSheet* b = AddSheet(form, pages, L"Beta");
  TTabSheet* c = AddSheet(form, pages, L"Gamma");
  HWND wnd = pages->Handle();
  EXPECT_TRUE(SuperclassesSystemClass(wnd, WC_TABCONTROLW));
  ASSERT_EQ(SendMessageW(wnd, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(TabText(wnd, 1), L"Beta");
  EXPECT_EQ(pages->PageCount(), 3);
  EXPECT_EQ(pages->Pages(2), c);
  EXPECT_THROW(pages->Pages(3), EListError);
  // Made in code without an active page: the first one shows.
  EXPECT_EQ(pages->ActivePage(), a);
  EXPECT_TRUE(a->Visible());
  EXPECT_FALSE(b->Visible());
  // The active sheet fills exactly the area the tab control leaves free for its page.
  EXPECT_EQ(a->BoundsRect(), pages->DisplayRect());

  pages->SetActivePageIndex(2);
  EXPECT_EQ(pages->ActivePage(), c);
  EXPECT_EQ(SendMessageW(wnd, TCM_GETCURSEL, 0, 0), 2);
  EXPECT_TRUE(c->Visible());
  EXPECT_FALSE(a->Visible());

  // A caption change reaches its tab; a hidden tab leaves the window and
  // the active page moves on.
  b->SetCaption(L"Bravo");
  EXPECT_EQ(TabText(wnd, 1), L"Bravo");
  // From here page numbers and native tab numbers differ: Gamma is still a page but has no tab, so
  // the window counts two tabs and TabIndex gives -1.
  c->SetTabVisible(false);
  EXPECT_EQ(SendMessageW(wnd, TCM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(c->TabIndex(), -1);
  EXPECT_EQ(pages->ActivePage(), a) << "the next page with a tab, wrapping around";
  EXPECT_EQ(SendMessageW(wnd, TCM_GETCURSEL, 0, 0), 0);

  // Reordering and freeing pages.
  b->SetPageIndex(0);
  // The order is now Bravo, Alpha, Gamma. Alpha stays active, but its tab moved from 0 to 1, so
  // the native selection has to move with it.
  EXPECT_EQ(pages->Pages(0), b);
  EXPECT_EQ(TabText(wnd, 0), L"Bravo");
  EXPECT_EQ(pages->ActivePage(), a);
  EXPECT_EQ(SendMessageW(wnd, TCM_GETCURSEL, 0, 0), 1);
  // Frees the active page. Bravo and Gamma remain as pages, but Gamma has no tab, so Bravo becomes
  // active and the window is left with one tab.
  TObject::Free(a);
  EXPECT_EQ(pages->PageCount(), 2);
  EXPECT_EQ(pages->ActivePage(), b);
  EXPECT_EQ(SendMessageW(wnd, TCM_GETITEMCOUNT, 0, 0), 1);
  // A page of another control cannot become active here.
  auto* other = Place<TPageControl>(250, 0, 100, 100);
  TTabSheet* foreign = AddSheet(form, other, L"X");
  // The request is ignored without an exception, and the active page stays as it was.
  pages->SetActivePage(foreign);
  EXPECT_EQ(pages->ActivePage(), b);
}

class TPageEvents : public TObject {
 public:
  // The answer OnChanging gives; a test sets it before each click.
  bool Allow = true;
  int Changing = 0, Changed = 0;
  void OnChanging(TObject*, bool& AllowChange) {
    ++Changing;
    // The control reads the answer back through this reference once the handler returns.
    AllowChange = Allow;
  }
  void OnChange(TObject*) { ++Changed; }
};

TEST_F(ComCtrlsPageTest, ClickingATabAsksAndSwitchesThePage) {
  TPageEvents events;
  auto* pages = Place<TPageControl>(0, 0, 240, 160);
  TTabSheet* a = AddSheet(form, pages, L"First");
  TTabSheet* b = AddSheet(form, pages, L"Second");
  pages->OnChanging = TTabChangingEvent::Bind<&TPageEvents::OnChanging>(&events);
  pages->OnChange = TNotifyEvent::Bind<&TPageEvents::OnChange>(&events);
  form->Show();
  PumpPending();
  // The tab's rectangle comes from the live window, so the form is shown and its messages are
  // handled first. The click goes to the middle of the tab, whatever its size under the current
  // font.
  const TRect tab = pages->TabRect(1);
  ASSERT_GT(tab.Width(), 0);
  const int x = (tab.Left + tab.Right) / 2, y = (tab.Top + tab.Bottom) / 2;
  EXPECT_EQ(pages->IndexOfTabAt(x, y), 1);

  ShowInFront();
  // A refused click still asks once, but reports no change and leaves the first page active.
  events.Allow = false;
  Click(pages, x, y);
  EXPECT_EQ(events.Changing, 1);
  EXPECT_EQ(events.Changed, 0);
  EXPECT_EQ(pages->ActivePage(), a);

  events.Allow = true;
  Click(pages, x, y);
  EXPECT_EQ(events.Changed, 1);
  EXPECT_EQ(pages->ActivePage(), b);
  EXPECT_TRUE(b->Showing());
  EXPECT_FALSE(a->Visible());
  // Setting the page in code asks nobody.
  pages->SetActivePage(a);
  // The two clicks account for both questions; the switch in code added neither a question nor a
  // report.
  EXPECT_EQ(events.Changing, 2);
  EXPECT_EQ(events.Changed, 1);
}

// Showing a control on a page of a page control that sits on a page of
// another brings forward both pages; a page's OnShow on the way may free the
// form, and the showing ends there.
TEST_F(ComCtrlsPageTest, ShowingAControlOnANestedPageBringsForwardEveryPageAroundIt) {
  struct TFreeForm : TObject {
    // Points to the fixture's own form variable, so FreeAndNil clears that variable too and the
    // next round can see that the form is gone. Null means the handler only counts.
    TForm** Form = nullptr;
    int Shown = 0;
    void Show(TObject*) {
      ++Shown;
      if (Form) FreeAndNil(*Form);
    }
  };
  for (const bool freeing : {false, true}) {
    SCOPED_TRACE(freeing ? "the outer page's OnShow frees the form" : "nobody frees");
    THeapGuard heap;
    // The first round uses the fixture's form. It ends with that form freed, so the second round
    // builds its own.
    if (!form) {
      form = Make<TForm>(nullptr, 0);
      form->SetBounds(40, 40, 400, 300);
    }
    auto* outer = Place<TPageControl>(0, 0, 360, 260);
    TTabSheet* o1 = AddSheet(form, outer, L"One");
    TTabSheet* o2 = AddSheet(form, outer, L"Two");
    auto* inner = Make<TPageControl>(form);
    // The inner control sits on the outer page that is not active, and the edit below sits on the
    // inner page that is not active. Showing the edit therefore needs a switch on both levels.
    inner->SetParent(o2);
    inner->SetBounds(0, 0, 300, 200);
    TTabSheet* i1 = AddSheet(form, inner, L"A");
    TTabSheet* i2 = AddSheet(form, inner, L"B");
    auto* edit = Make<TEdit>(form);
    edit->SetParent(i2);
    inner->SetActivePage(i1);
    form->Show();
    ASSERT_EQ(outer->ActivePage(), o1);
    ASSERT_EQ(inner->ActivePage(), i1);
    TFreeForm handler;
    if (freeing) handler.Form = &form;
    // Only the outer page carries the handler, which has to run exactly once in either round.
    o2->OnShow = TNotifyEvent::Bind<&TFreeForm::Show>(&handler);
    edit->Show();
    EXPECT_EQ(handler.Shown, 1);
    // With the form freed, the pages and the edit are gone as well, so nothing below may be looked
    // at. The handler is a local of this round and can still be read.
    if (freeing) continue;
    EXPECT_EQ(inner->ActivePage(), i2);
    EXPECT_EQ(outer->ActivePage(), o2);
    EXPECT_TRUE(edit->Showing());
    EXPECT_FALSE(o1->Visible());
    // Done while the handler bound to the page still exists, and it leaves form null for the next
    // round.
    FreeAndNil(form);
  }
}

TEST_F(ComCtrlsPageTest, SheetsOfAStoredDefinitionAreThePages) {
  // ActivePage names TabSheet2 before that sheet appears in the text, so the reference can be
  // settled only once the sheet has been read. TabSheet3 is stored with its tab hidden.
  const char* text =
      "object Form1: TForm\n"
      "  object PageControl1: TPageControl\n"
      "    Left = 6\n    Top = 8\n    Width = 300\n    Height = 200\n    ActivePage = TabSheet2\n"
      "    object TabSheet1: TTabSheet\n"
      "      Caption = ' Toolbars '\n"
      "      object Button1: TButton\n        Left = 4\n        Top = 4\n        Caption = 'New'\n      end\n"
      "    end\n"
      "    object TabSheet2: TTabSheet\n      Caption = ' Commands '\n      ImageIndex = 1\n    end\n"
      "    object TabSheet3: TTabSheet\n      Caption = 'Key Tips'\n      TabVisible = False\n    end\n"
      "  end\n"
      "end\n";
  ReadDefinition(text, form);
  auto* pages = dynamic_cast<TPageControl*>(form->FindComponent(L"PageControl1"));
  auto* one = dynamic_cast<TTabSheet*>(form->FindComponent(L"TabSheet1"));
  auto* two = dynamic_cast<TTabSheet*>(form->FindComponent(L"TabSheet2"));
  auto* button = dynamic_cast<TButton*>(form->FindComponent(L"Button1"));
  ASSERT_TRUE(pages && one && two && button);
  // All three sheets are pages, but the window below gets two tabs because TabSheet3 shows none.
  // TabSheet2 is native tab 1.
  EXPECT_EQ(pages->PageCount(), 3);
  EXPECT_EQ(pages->ActivePage(), two);
  EXPECT_EQ(button->Parent(), one);
  EXPECT_FALSE(one->Visible());
  EXPECT_EQ(two->ImageIndex(), 1);
  HWND wnd = pages->Handle();
  EXPECT_EQ(SendMessageW(wnd, TCM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(TabText(wnd, 0), L" Toolbars ");
  EXPECT_EQ(SendMessageW(wnd, TCM_GETCURSEL, 0, 0), 1);

  const String written = WriteDefinition(form);
  EXPECT_NE(written.find(L"ActivePage = TabSheet2"), String::npos);
  const size_t sheet = written.find(L"object TabSheet1: TTabSheet");
  ASSERT_NE(sheet, String::npos);
  EXPECT_LT(written.find(L"object PageControl1"), sheet) << "the sheets are the page control's children";
  EXPECT_NE(written.find(L"TabVisible = False"), String::npos);
  // The page number is not written; the order in which the sheets stand in the text carries it.
  EXPECT_EQ(written.find(L"PageIndex"), String::npos);
}

// ---------------------------------------------------------------------------
// Tree view
// ---------------------------------------------------------------------------

int NativeCount(TTreeView* tree) { return static_cast<int>(SendMessageW(tree->Handle(), TVM_GETCOUNT, 0, 0)); }

// Finds the item by the node's native handle, so the tree's window must exist already. The text
// comes from the window and not from the node, which is what lets a comparison show that both
// agree.
String NativeText(TTreeView* tree, TTreeNode* node) {
  Char buf[128] = {};
  TVITEMW item{};
  item.mask = TVIF_TEXT | TVIF_HANDLE;
  item.hItem = node->ItemId();
  item.pszText = buf;
  item.cchTextMax = 128;
  SendMessageW(tree->Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return buf;
}

// GetNext goes depth first and enters collapsed nodes too: a node, then its children, then its
// next sibling. Each name is followed by a space, so the expected strings end with one.
String Order(TTreeNodes* nodes) {
  String s;
  for (TTreeNode* n = nodes->GetFirstNode(); n; n = n->GetNext()) s += n->Text() + L" ";
  return s;
}

TEST_F(ComCtrlsTreeTest, NodesMadeBeforeTheWindowGoIntoItAndSurviveRecreation) {
  auto* tree = Place<TTreeView>(0, 0, 200, 200);
  TTreeNodes* nodes = tree->Items();
  TTreeNode* a = nodes->Add(nullptr, L"A");
  // Add takes a node to name the level: B becomes a sibling of A, where AddChild would put it
  // below A.
  TTreeNode* b = nodes->Add(a, L"B");
  TTreeNode* a1 = nodes->AddChild(a, L"A1");
  nodes->AddChild(a, L"A2");
  nodes->AddChildFirst(a, L"A0");
  // Insert places the new node before B on B's level, while AddChildFirst above put A0 ahead of
  // A1.
  nodes->Insert(b, L"AB");
  TTreeNode* b1 = nodes->AddChildObject(b, L"B1", a1);
  EXPECT_EQ(nodes->Count(), 7);
  EXPECT_EQ(Order(nodes), L"A A0 A1 A2 AB B B1 ");
  // Item counts over the whole tree in walking order: A 0, A0 1, A1 2, A2 3, AB 4, B 5, B1 6.
  EXPECT_EQ(nodes->Item(3)->Text(), L"A2");
  EXPECT_EQ(b1->Data(), a1);
  EXPECT_EQ(a1->Parent(), a);
  // Index counts among siblings only. A1 comes after A0 and so has 1, though its place in the
  // whole tree is 2.
  EXPECT_EQ(a1->Index(), 1);
  EXPECT_EQ(b1->Level(), 1);
  EXPECT_EQ(b1->AbsoluteIndex(), 6);
  // Both states are set before the window is asked for, so the nodes have to keep them until the
  // native items are made.
  a->SetExpanded(true);
  a1->SetSelected(true);

  HWND wnd = tree->Handle();
  EXPECT_TRUE(SuperclassesSystemClass(wnd, WC_TREEVIEWW));
  EXPECT_TRUE(StyleOf(wnd) & TVS_HASLINES);
  EXPECT_EQ(NativeCount(tree), 7);
  EXPECT_EQ(NativeText(tree, b1), L"B1");
  // The way back from a native item to its node, which must give the same object.
  EXPECT_EQ(nodes->GetNode(a1->ItemId()), a1);
  EXPECT_TRUE(a->Expanded());
  EXPECT_FALSE(b->Expanded());
  EXPECT_EQ(tree->Selected(), a1);
  EXPECT_EQ(SendMessageW(wnd, TVM_GETNEXTITEM, TVGN_CARET, 0), reinterpret_cast<LRESULT>(a1->ItemId()));

  // With B open as well, the new window has two expanded nodes and a selection to restore.
  b->Expand(false);
  tree->SetShowLines(false);   // recreates the window
  EXPECT_NE(tree->Handle(), wnd);
  EXPECT_FALSE(StyleOf(tree->Handle()) & TVS_HASLINES);
  EXPECT_EQ(NativeCount(tree), 7);
  EXPECT_TRUE(a->Expanded());
  EXPECT_TRUE(b->Expanded());
  EXPECT_EQ(tree->Selected(), a1);
  // The lookup uses the node's current native handle, so a match shows that the node now refers to
  // an item of the new window.
  EXPECT_EQ(NativeText(tree, nodes->Item(4)), L"AB");

  a1->SetText(L"renamed");
  EXPECT_EQ(NativeText(tree, a1), L"renamed");
  // Seven nodes end at index 6; the count itself is already out of range.
  EXPECT_THROW(nodes->Item(7), EListError);
}

class TTreeEvents : public TObject {
 public:
  // The answers given to the two asking events; both allow unless a test says otherwise.
  bool AllowChange = true, AllowExpand = true;
  // Entries stand in the order of the events, so a test can compare the whole sequence or look for
  // one entry.
  std::vector<String> Log;
  void Changing(TObject*, TTreeNode* Node, bool& Allow) {
    Log.push_back(L"changing " + Node->Text());
    Allow = AllowChange;
  }
  // The node may be null here, which is logged as "-".
  void Change(TObject*, TTreeNode* Node) { Log.push_back(L"change " + (Node ? Node->Text() : String(L"-"))); }
  void Expanding(TObject*, TTreeNode* Node, bool& Allow) {
    Log.push_back(L"expanding " + Node->Text());
    Allow = AllowExpand;
  }
  void Expanded(TObject*, TTreeNode* Node) { Log.push_back(L"expanded " + Node->Text()); }
  void Deletion(TObject*, TTreeNode* Node) { Log.push_back(L"deleted " + Node->Text()); }
  void Attach(TTreeView* tree) {
    tree->OnChanging = TTVChangingEvent::Bind<&TTreeEvents::Changing>(this);
    tree->OnChange = TTVChangedEvent::Bind<&TTreeEvents::Change>(this);
    tree->OnExpanding = TTVExpandingEvent::Bind<&TTreeEvents::Expanding>(this);
    tree->OnExpanded = TTVExpandedEvent::Bind<&TTreeEvents::Expanded>(this);
    // A deletion is reported with the sender and the node only, so it shares the event type of
    // OnExpanded.
    tree->OnDeletion = TTVExpandedEvent::Bind<&TTreeEvents::Deletion>(this);
  }
  bool Has(const String& entry) const { return std::find(Log.begin(), Log.end(), entry) != Log.end(); }
};

// Expanding or collapsing the whole tree (or a node with its children) asks
// each node in turn; a node's handler may delete a node not reached yet, or
// free the tree with its form: the walk goes on without it, or ends.
TEST_F(ComCtrlsTreeTest, AWholeTreeExpansionWhoseHandlerDeletesNodesOrFreesTheTreeGoesOn) {
  struct TDeleter : TObject {
    String Trigger;
    std::function<void()> Act;
    std::vector<String> Asked;
    void Ask(TObject*, TTreeNode* Node, bool&) {
      Asked.push_back(Node->Text());
      // The exchange empties Act before the action runs. It thus runs once even if it leads back
      // here, and an empty Act afterwards proves that it ran. Nothing reads Node after the call,
      // since the action may have freed it along with the form.
      if (Act && Node->Text() == Trigger) std::exchange(Act, nullptr)();
    }
  };
  enum TWhat { kLaterRoot, kLaterChild, kTheForm };
  struct Case {
    const char* name;
    bool collapse;
    TWhat what;
  } cases[] = {
      {"expand, a later root deleted", false, kLaterRoot},
      {"expand, a later child deleted", false, kLaterChild},
      {"expand, the form freed", false, kTheForm},
      {"collapse, a later root deleted", true, kLaterRoot},
      {"collapse, a later child deleted", true, kLaterChild},
      {"collapse, the form freed", true, kTheForm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THeapGuard heap;
    // Each round ends without a form, so every round after the first makes its own, with a window.
    if (!form) {
      form = Make<TForm>(nullptr, 0);
      form->HandleNeeded();
    }
    auto* tree = Place<TTreeView>(0, 0, 200, 200);
    TTreeNodes* nodes = tree->Items();
    // Builds R1 with C1 and C2, which hold G1 and G2, then R2 with C3 and R3 with C4. Roots and
    // first-level children all have something below them, so each of them can be expanded and is
    // worth asking about.
    TTreeNode* r1 = nodes->Add(nullptr, L"R1");
    TTreeNode* c1 = nodes->AddChild(r1, L"C1");
    nodes->AddChild(c1, L"G1");
    TTreeNode* c2 = nodes->AddChild(r1, L"C2");
    nodes->AddChild(c2, L"G2");
    TTreeNode* r2 = nodes->Add(nullptr, L"R2");
    nodes->AddChild(r2, L"C3");
    TTreeNode* r3 = nodes->Add(nullptr, L"R3");
    nodes->AddChild(r3, L"C4");
    // Collapsing needs an expanded tree. This runs before the handler is attached, so the
    // preparation neither logs anything nor sets off the action.
    if (c.collapse) tree->FullExpand();
    TDeleter deleter;
    // The trigger comes before its victim in the walk: C1 is asked before its sibling C2, and R1
    // before R2.
    deleter.Trigger = c.what == kLaterChild ? L"C1" : L"R1";
    deleter.Act = [&] {
      if (c.what == kLaterRoot) nodes->Delete(r2);
      if (c.what == kLaterChild) nodes->Delete(c2);
      if (c.what == kTheForm) FreeAndNil(form);
    };
    // Both events pass the same arguments, so one handler serves expanding and collapsing.
    if (c.collapse)
      tree->OnCollapsing = TTVCollapsingEvent::Bind<&TDeleter::Ask>(&deleter);
    else
      tree->OnExpanding = TTVExpandingEvent::Bind<&TDeleter::Ask>(&deleter);
    if (c.collapse)
      tree->FullCollapse();
    else
      tree->FullExpand();
    EXPECT_FALSE(deleter.Act) << "the handler did not run";
    if (c.what == kTheForm) {
      // R1 is the first node asked and its handler frees the form, so a second entry would mean
      // that the walk went on in a freed tree.
      EXPECT_EQ(deleter.Asked.size(), 1u);
      continue;
    }
    // The nodes still there were all reached; the deleted ones were not.
    EXPECT_NE(std::find(deleter.Asked.begin(), deleter.Asked.end(), String(L"R3")), deleter.Asked.end());
    // In the root case R2 is gone before its turn; in the child case it is C2.
    EXPECT_EQ(std::find(deleter.Asked.begin(), deleter.Asked.end(), String(c.what == kLaterRoot ? L"R2" : L"C2")),
              deleter.Asked.end());
    // R3 is the last root, so its state shows that the walk reached the end: expanded after
    // FullExpand, collapsed after FullCollapse.
    EXPECT_EQ(r3->Expanded(), !c.collapse);
    FreeAndNil(form);
  }
}

// OnDeletion runs for each node a deletion frees; it may free the tree with its
// form, or delete another node: the deletion ends, or finds that node going.
TEST_F(ComCtrlsTreeTest, ADeletionHandlerThatFreesTheTreeOrDeletesAnotherNodeEndsOrSkips) {
  struct TDeletion : TObject {
    // Set anew for each round and emptied on first use, so only the first reported deletion acts;
    // later ones are merely counted.
    std::function<void()> Act;
    int Calls = 0;
    void Deleted(TObject*, TTreeNode*) {
      ++Calls;
      if (Act) std::exchange(Act, nullptr)();
    }
  };
  enum TWhat { kDeleteFreesForm, kClearFreesForm, kTreeFreedDeletesAnother, kDeleteDeletesAnAncestor };
  for (TWhat what : {kDeleteFreesForm, kClearFreesForm, kTreeFreedDeletesAnother, kDeleteDeletesAnAncestor}) {
    SCOPED_TRACE(what);
    THeapGuard heap;
    if (!form) {
      form = Make<TForm>(nullptr, 0);
      form->HandleNeeded();
    }
    auto* tree = Place<TTreeView>(0, 0, 200, 200);
    TTreeNodes* nodes = tree->Items();
    TTreeNode* r1 = nodes->Add(nullptr, L"R1");
    TTreeNode* c1 = nodes->AddChild(r1, L"C1");
    nodes->AddChild(c1, L"G1");
    nodes->AddChild(c1, L"G2");
    nodes->AddChild(r1, L"C2");
    nodes->Add(nullptr, L"R2");
    TTreeNode* r3 = nodes->Add(nullptr, L"R3");
    TDeletion deletion;
    // Runs from inside the deletion started below. Two rounds free the form there, one deletes
    // another root while the tree is being freed, and one deletes the parent of the node being
    // deleted.
    deletion.Act = [&] {
      if (what == kTreeFreedDeletesAnother)
        nodes->Delete(r3);
      else if (what == kDeleteDeletesAnAncestor)
        nodes->Delete(r1);
      else
        FreeAndNil(form);
    };
    tree->OnDeletion = TTVExpandedEvent::Bind<&TDeletion::Deleted>(&deletion);
    if (what == kDeleteFreesForm) nodes->Delete(r1);
    if (what == kClearFreesForm) nodes->Clear();
    // Here the tree itself is going away when its first report asks for R3 to be deleted too.
    if (what == kTreeFreedDeletesAnother) TObject::Free(tree);
    if (what == kDeleteDeletesAnAncestor) nodes->Delete(c1);
    EXPECT_FALSE(deletion.Act) << "the handler did not run";
    if (what == kTreeFreedDeletesAnother) {
      // The seven are R1, C1, G1, G2, C2, R2 and R3. R3 is deleted by the handler and also belongs
      // to the dying tree, yet it must be reported once, not twice.
      EXPECT_EQ(deletion.Calls, 7) << "each node told once";
    }
    if (what == kDeleteDeletesAnAncestor) {
      // Only C1 was to go, but the handler removed R1 and with it everything below, so both
      // deletions meet in the same branch.
      EXPECT_EQ(nodes->Count(), 2) << "R2 and R3 are left";
      EXPECT_EQ(nodes->GetFirstNode()->Text(), L"R2");
    }
    // Where the handler freed the form, the variable is null already. Otherwise the form goes now,
    // while the deletion object bound to the tree still exists to receive the remaining reports.
    FreeAndNil(form);
  }
}

TEST_F(ComCtrlsTreeTest, SelectionAndExpansionAskAndReport) {
  TTreeEvents events;
  auto* tree = Place<TTreeView>(0, 0, 200, 200);
  TTreeNode* a = tree->Items()->Add(nullptr, L"A");
  tree->Items()->AddChild(a, L"A1");
  TTreeNode* b = tree->Items()->Add(nullptr, L"B");
  tree->Items()->AddChild(b, L"B1");
  tree->HandleNeeded();
  // Attached after the nodes and the window are made, so the log starts with the selection below.
  events.Attach(tree);

  b->SetSelected(true);
  EXPECT_TRUE(events.Has(L"changing B"));
  EXPECT_TRUE(events.Has(L"change B"));
  // A refusal has to hold for a selection made in code too: A asks, is refused, and B stays
  // selected.
  events.AllowChange = false;
  a->SetSelected(true);
  EXPECT_EQ(tree->Selected(), b) << "OnChanging refused";
  events.AllowChange = true;

  // The user expands with the keyboard: the window asks first.
  ShowInFront();
  // B is still selected, so the right arrow key applies to it. The key opens a collapsed node that
  // has children.
  tree->SetFocus();
  // The first key press is refused and leaves B closed; the same key then succeeds once the
  // handler allows it.
  events.AllowExpand = false;
  Press({VK_RIGHT});
  EXPECT_TRUE(events.Has(L"expanding B"));
  EXPECT_FALSE(b->Expanded());
  events.AllowExpand = true;
  Press({VK_RIGHT});
  EXPECT_TRUE(b->Expanded());
  EXPECT_TRUE(events.Has(L"expanded B"));
  // Expanding in code asks too.
  events.Log.clear();
  a->Expand(false);
  // Comparing the whole log shows one question followed by one report, with nothing doubled by the
  // native window's own notification.
  EXPECT_EQ(events.Log, (std::vector<String>{L"expanding A", L"expanded A"}));

  // The row under a point.
  const TRect row = b->DisplayRect(true);
  EXPECT_EQ(tree->GetNodeAt(row.Left + 2, (row.Top + row.Bottom) / 2), b);
  // The four rows of the tree end well above this point, so no node is found there.
  EXPECT_EQ(tree->GetNodeAt(5, 190), nullptr);
}

TEST_F(ComCtrlsTreeTest, DeletingAndMovingKeepTheWindowInStep) {
  TTreeEvents events;
  auto* tree = Place<TTreeView>(0, 0, 200, 200);
  // The tree already has its handlers while the nodes are added, and the window is created only
  // afterwards.
  events.Attach(tree);
  TTreeNodes* nodes = tree->Items();
  TTreeNode* a = nodes->Add(nullptr, L"A");
  TTreeNode* a1 = nodes->AddChild(a, L"A1");
  nodes->AddChild(a1, L"A11");
  TTreeNode* b = nodes->Add(nullptr, L"B");
  nodes->Add(nullptr, L"C");
  tree->HandleNeeded();
  EXPECT_EQ(NativeCount(tree), 5);

  // B leaves the top level and becomes A's first child, ahead of A1.
  b->MoveTo(a, naAddChildFirst);
  EXPECT_EQ(Order(nodes), L"A B A1 A11 C ");
  EXPECT_EQ(b->Parent(), a);
  // Still five items: the move must not leave a copy of B at its old place. The next check asks
  // the window itself for A's first child.
  EXPECT_EQ(NativeCount(tree), 5);
  EXPECT_EQ(SendMessageW(tree->Handle(), TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(a->ItemId())),
            reinterpret_cast<LRESULT>(b->ItemId()));
  // Without a target node the move goes to the end of the top level, and A11 travels along with
  // its parent.
  a1->MoveTo(nullptr, naAdd);
  EXPECT_EQ(Order(nodes), L"A B C A1 A11 ");
  // B is now a child of A, so putting A below B would close a ring. The move is refused, and the
  // order afterwards is the same as before.
  EXPECT_THROW(a->MoveTo(b, naAddChild), EInvalidOperation);
  EXPECT_EQ(Order(nodes), L"A B C A1 A11 ");

  a1->Delete();   // with its child
  // A1 takes A11 with it, so five nodes become three, in the tree and in the window, and both are
  // reported.
  EXPECT_EQ(nodes->Count(), 3);
  EXPECT_EQ(NativeCount(tree), 3);
  EXPECT_TRUE(events.Has(L"deleted A1"));
  EXPECT_TRUE(events.Has(L"deleted A11"));
  nodes->Clear();
  EXPECT_EQ(nodes->Count(), 0);
  EXPECT_EQ(NativeCount(tree), 0);
  EXPECT_EQ(nodes->GetFirstNode(), nullptr);
}

// Draws node "B" itself in red and lets the tree draw the others in blue text.
class TTreeDrawer : public TObject {
 public:
  int Calls = 0;
  // The handler runs before the tree draws an item. Setting DefaultDraw to false means that the
  // item is finished; leaving it alone lets the tree draw with the colours just set on the canvas.
  void Draw(TCustomTreeView* Sender, TTreeNode* Node, TCustomDrawState, bool& DefaultDraw) {
    ++Calls;
    if (Node->Text() == L"B") {
      Sender->Canvas()->Brush()->SetColor(clRed);
      Sender->Canvas()->FillRect(Node->DisplayRect(false));
      DefaultDraw = false;
    } else {
      Sender->Canvas()->Font()->SetColor(clBlue);
    }
  }
};

TEST_F(ComCtrlsTreeTest, CustomDrawingPaintsOnTheItemsCanvas) {
  TTreeDrawer drawer;
  auto* tree = Place<TTreeView>(0, 0, 120, 80);
  // Without a border the item rectangles, measured in the client area, match the pixels of the
  // bitmap painted below.
  tree->SetBorderStyle(bsNone);
  tree->Items()->Add(nullptr, L"A");
  TTreeNode* b = tree->Items()->Add(nullptr, L"B");
  tree->OnCustomDrawItem = TTVCustomDrawItemEvent::Bind<&TTreeDrawer::Draw>(&drawer);
  tree->HandleNeeded();
  auto* bmp = NewBitmap(120, 80, clWhite);
  // Painting into a bitmap makes the result readable without the form being on the screen.
  tree->PaintTo(bmp->Canvas()->Handle(), 0, 0);
  const TRect row = b->DisplayRect(false);
  // One call for each of the two nodes.
  EXPECT_EQ(drawer.Calls, 2);
  // Both ends of the row are tested, because DisplayRect(false) covers the full row and not just
  // the text.
  EXPECT_EQ(PixelAt(bmp, row.Left + 2, (row.Top + row.Bottom) / 2), clRed);
  EXPECT_EQ(PixelAt(bmp, row.Right - 2, (row.Top + row.Bottom) / 2), clRed);
  TObject::Free(bmp);
}

// ---------------------------------------------------------------------------
// Toolbar
// ---------------------------------------------------------------------------

TToolButton* AddButton(TForm* form, TToolBar* bar, TToolButtonStyle style, const Char* caption) {
  // The style is set before the button joins the bar, so the bar gets it with its final kind. The
  // order of the calls is the order of the buttons.
  auto* button = Make<TToolButton>(form);
  button->SetStyle(style);
  button->SetParent(bar);
  button->SetCaption(caption);
  return button;
}

// Looks up a button by position. Its idCommand is what the messages about a button's state want,
// so the tests go from index to command through this.
TBBUTTON NativeButton(TToolBar* bar, int index) {
  TBBUTTON b{};
  SendMessageW(bar->Handle(), TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b));
  return b;
}

TEST_F(ComCtrlsToolBarTest, ButtonsAreNativeButtonsAtTheirPlaces) {
  auto* bar = Place<TToolBar>();
  TToolButton* plain = AddButton(form, bar, tbsButton, L"Plain");
  TToolButton* check = AddButton(form, bar, tbsCheck, L"Check");
  TToolButton* sep = AddButton(form, bar, tbsSeparator, L"");
  // The separator's width is the only size set here; the other buttons take theirs from the
  // toolbar.
  sep->SetWidth(10);
  TToolButton* drop = AddButton(form, bar, tbsDropDown, L"Drop");
  EXPECT_EQ(bar->Align(), alTop);
  EXPECT_EQ(bar->ButtonCount(), 4);
  EXPECT_EQ(bar->Buttons(2), sep);
  HWND wnd = bar->Handle();
  EXPECT_TRUE(SuperclassesSystemClass(wnd, TOOLBARCLASSNAMEW));
  ASSERT_EQ(SendMessageW(wnd, TB_BUTTONCOUNT, 0, 0), 4);
  // The mask keeps the bits that tell the kind: BTNS_BUTTON is 0, BTNS_SEP 1, BTNS_CHECK 2 and
  // BTNS_DROPDOWN 8. Further style flags above them do not disturb the comparison.
  EXPECT_EQ(NativeButton(bar, 0).fsStyle & 0x0F, BTNS_BUTTON);
  EXPECT_EQ(NativeButton(bar, 1).fsStyle & 0x0F, BTNS_CHECK);
  EXPECT_EQ(NativeButton(bar, 2).fsStyle & 0x0F, BTNS_SEP);
  EXPECT_EQ(NativeButton(bar, 3).fsStyle & 0x0F, BTNS_DROPDOWN);
  for (int i = 0; i < 4; ++i) {
    RECT r{};
    SendMessageW(wnd, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    // The bounds each button reports must be those the native toolbar laid out, in the toolbar's
    // own coordinates.
    EXPECT_EQ(bar->Buttons(i)->BoundsRect(), TRect(r.left, r.top, r.right, r.bottom)) << i;
  }
  EXPECT_EQ(sep->Width(), 10);
  EXPECT_EQ(plain->Width(), 23);
  EXPECT_EQ(plain->Height(), 22);
  EXPECT_EQ(drop->Index(), 3);

  // State changes reach the native buttons.
  check->SetDown(true);
  EXPECT_TRUE(SendMessageW(wnd, TB_ISBUTTONCHECKED, NativeButton(bar, 1).idCommand, 0));
  plain->SetEnabled(false);
  EXPECT_FALSE(SendMessageW(wnd, TB_ISBUTTONENABLED, NativeButton(bar, 0).idCommand, 0));
  plain->SetVisible(false);
  EXPECT_TRUE(SendMessageW(wnd, TB_ISBUTTONHIDDEN, NativeButton(bar, 0).idCommand, 0));
  // The hidden button still counts. Of the four only the freed one goes, which leaves three on
  // both sides.
  TObject::Free(check);
  EXPECT_EQ(SendMessageW(wnd, TB_BUTTONCOUNT, 0, 0), 3);
  EXPECT_EQ(bar->ButtonCount(), 3);

  // The hint over a button is the button's.
  drop->SetHint(L"Drop it|Drops the list");
  THintInfo info;
  info.HintControl = bar;
  // Left and Top are read here, after one button was hidden and another freed, so the point lies
  // inside the button wherever it stands now.
  info.CursorPos = {drop->Left() + 2, drop->Top() + 2};
  info.HintStr = L"toolbar";
  bar->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
  // The toolbar replaces its own text with that of the button under the cursor, and only with the
  // part before the bar sign, which is the short hint.
  EXPECT_EQ(info.HintStr, L"Drop it");
  EXPECT_EQ(info.CursorRect, drop->BoundsRect());
}

TEST_F(ComCtrlsToolBarTest, ClickingAButtonClicksItAndGroupedChecksExclude) {
  TEventLog log;
  auto* bar = Place<TToolBar>();
  TToolButton* plain = AddButton(form, bar, tbsButton, L"P");
  TToolButton* left = AddButton(form, bar, tbsCheck, L"L");
  TToolButton* right = AddButton(form, bar, tbsCheck, L"R");
  // The two check buttons stand side by side and are both grouped, so they form one group.
  left->SetGrouped(true);
  right->SetGrouped(true);
  plain->OnClick = log.OnClick();
  ShowInFront();
  // Clicks go to the toolbar's window at the middle of the button, since the native toolbar draws
  // its buttons itself and they have no windows of their own.
  auto click = [&](TToolButton* b) { Click(bar, b->Left() + b->Width() / 2, b->Top() + b->Height() / 2); };
  click(plain);
  EXPECT_EQ(log.Count(L"click"), 1);
  click(left);
  EXPECT_TRUE(left->Down());
  click(right);
  EXPECT_TRUE(right->Down());
  EXPECT_FALSE(left->Down()) << "one of a group is down";
  // The exclusion holds for a change in code as well as for a click.
  left->SetDown(true);
  EXPECT_FALSE(right->Down());
}

TEST_F(ComCtrlsToolBarTest, StoredToolBarKeepsItsButtonsInOrder) {
  // The stored positions follow from the widths: the separator starts at 23 and is 8 wide, so the
  // last button stands at 31.
  const char* text =
      "object Form1: TForm\n"
      "  object tbGroups: TToolBar\n"
      "    Left = 0\n    Top = 0\n    Width = 160\n    Height = 22\n    EdgeBorders = [ebBottom]\n"
      "    Flat = True\n    ShowHint = True\n"
      "    object btnAdd: TToolButton\n      Left = 0\n      Top = 0\n      Hint = 'Add Group (Ins)'\n"
      "      ImageIndex = 0\n    end\n"
      "    object ToolButton1: TToolButton\n      Left = 23\n      Top = 0\n      Width = 8\n"
      "      Style = tbsSeparator\n    end\n"
      "    object btnDelete: TToolButton\n      Left = 31\n      Top = 0\n      ImageIndex = 1\n    end\n"
      "  end\n"
      "end\n";
  ReadDefinition(text, form);
  auto* bar = dynamic_cast<TToolBar*>(form->FindComponent(L"tbGroups"));
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->ButtonCount(), 3);
  EXPECT_EQ(bar->Buttons(0)->Name(), L"btnAdd");
  EXPECT_EQ(bar->Buttons(1)->Style(), tbsSeparator);
  EXPECT_EQ(bar->Buttons(1)->Width(), 8);
  EXPECT_EQ(bar->Buttons(2)->ImageIndex(), 1);
  EXPECT_EQ(bar->EdgeBorders(), TEdgeBorders{ebBottom});
  EXPECT_TRUE(bar->Flat());
  HWND wnd = bar->Handle();
  EXPECT_TRUE(StyleOf(wnd) & TBSTYLE_FLAT);
  EXPECT_EQ(SendMessageW(wnd, TB_BUTTONCOUNT, 0, 0), 3);
  // The bottom edge takes two pixels of the window: client area = height - 2.
  RECT client{};
  ::GetClientRect(wnd, &client);
  EXPECT_EQ(client.bottom, bar->Height() - 2);
  // Only the bottom edge is set, so the client area keeps the full width.
  EXPECT_EQ(client.right, bar->Width());

  const String written = WriteDefinition(form);
  // The buttons' order is kept by the order of their objects in the text, so the three positions
  // are compared.
  const size_t add = written.find(L"object btnAdd"), sep = written.find(L"object ToolButton1"),
               del = written.find(L"object btnDelete");
  ASSERT_NE(add, String::npos);
  EXPECT_LT(add, sep);
  EXPECT_LT(sep, del);
  EXPECT_NE(written.find(L"EdgeBorders = [ebBottom]"), String::npos);
  EXPECT_EQ(written.find(L"Align = alTop"), String::npos) << "a toolbar's default alignment";
}

// An image list or a menu may serve one control in two roles; the control
// hears of its freeing through one link, which letting go of one role must
// leave for the other.
TEST_F(ComCtrlsToolBarTest, AListOrMenuLetGoInOneRoleIsStillFollowedInTheOther) {
  auto* tree = Place<TTreeView>(0, 0, 100, 100);
  auto* bar = Place<TToolBar>();
  TToolButton* drop = AddButton(form, bar, tbsDropDown, L"Drop");
  // These have no owner, so the test frees them itself below, while the controls using them still
  // live.
  auto* treeImages = Make<TImageList>(nullptr);
  auto* barImages = Make<TImageList>(nullptr);
  auto* menu = Make<TPopupMenu>(nullptr);
  tree->SetImages(treeImages);
  tree->SetStateImages(treeImages);
  // Lets go of the second role only. The tree still uses the list as its normal images and must go
  // on hearing of its end; the toolbar and the button go through the same steps.
  tree->SetStateImages(nullptr);
  bar->SetImages(barImages);
  bar->SetHotImages(barImages);
  bar->SetHotImages(nullptr);
  drop->SetPopupMenu(menu);
  drop->SetDropdownMenu(menu);
  drop->SetDropdownMenu(nullptr);
  TObject::Free(treeImages);
  TObject::Free(barImages);
  TObject::Free(menu);
  // The first role was never cleared in code, so a null here comes from the notice of the list's
  // freeing.
  EXPECT_EQ(tree->Images(), nullptr);
  EXPECT_EQ(bar->Images(), nullptr);
  EXPECT_EQ(drop->PopupMenu(), nullptr);
}

}  // namespace

// Each of the three lists is followed on its own: a change of any one (here a
// new handle) reaches the native toolbar, whatever was set after it, and
// letting go of a list in one role leaves it followed in another.
TEST_F(ComCtrlsToolBarTest, AChangeOfEachImageListReachesTheWindow) {
  // The values index both the getters and the lists, so all three must keep the same order.
  enum Role { kImages, kHot, kDisabled };
  const UINT getters[] = {TB_GETIMAGELIST, TB_GETHOTIMAGELIST, TB_GETDISABLEDIMAGELIST};
  struct Case {
    const char* name;
    Role changed;
    bool sharedThenLetGo;  // the list was also the hot list, then let go there
  };
  const Case cases[] = {{"images, set first", kImages, false},
                        {"hot images", kHot, false},
                        {"disabled images", kDisabled, false},
                        {"images, also hot then let go", kImages, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* bar = Place<TToolBar>();
    AddButton(form, bar, tbsButton, L"B");
    TImageList* lists[3];
    for (TImageList*& list : lists) list = Make<TImageList>(form);
    bar->SetImages(lists[kImages]);
    // The list takes the hot role as well and gives it up again, which must not end the link it
    // has through the normal images.
    if (c.sharedThenLetGo) {
      bar->SetHotImages(lists[kImages]);
      bar->SetHotImages(nullptr);
    }
    // The other lists are set after the first one, so a toolbar that followed only the list set
    // last would miss a change of the first.
    bar->SetHotImages(lists[kHot]);
    bar->SetDisabledImages(lists[kDisabled]);
    HWND wnd = bar->Handle();
    TImageList* list = lists[c.changed];
    // The window exists by now and holds the lists it was given, so the new handle reaches it only
    // if the toolbar hears of the change.
    list->SetHandle(ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1));
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageW(wnd, getters[c.changed], 0, 0)), list->Handle());
    // Each round has its own toolbar. The image lists belong to the form and stay until it goes.
    TObject::Free(bar);
  }
}
