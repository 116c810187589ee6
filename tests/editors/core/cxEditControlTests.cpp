#include "platform/WinApi.h"
#include "editors/core/cxEdit.h"

#include "editors/core/cxEditButtons.h"
#include "editors/core/cxEditInner.h"
#include "editors/core/cxEditSpellChecker.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/MouseInput.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A single-line edit serving as an editor's inner edit: what it leaves
// unhandled goes to its editor first.
class TCtlInnerEdit : public TEdit, public IcxCustomInnerEdit {
  DECLARE_CLASS(TCtlInnerEdit, TEdit)
  explicit TCtlInnerEdit(TComponent* AOwner) : TEdit(AOwner) {}
  bool OwnClipboard = false;

  TWinControl* GetControl() override { return this; }
  TcxContainer* GetControlContainer() override { return dynamic_cast<TcxContainer*>(Parent()); }
  void SetInnerEditParent(TWinControl* AParent) override { SetParent(AParent); }
  void SetInnerEditReadOnly(bool AValue) override { SetReadOnly(AValue); }
  void SetInnerEditOnChange(const TNotifyEvent& AHandler) override { OnChange = AHandler; }
  void SafeSetFocus() override {
    if (CanFocus()) SetFocus();
  }
  bool CanProcessClipboardMessages() override { return OwnClipboard; }
  void DefaultHandler(void* Message) override {
    TcxContainer* container = GetControlContainer();
    if (container && container->InnerControlDefaultHandler(*static_cast<TMessage*>(Message))) return;
    TEdit::DefaultHandler(Message);
  }
};

class TCtlInnerProperties : public TcxCustomEditProperties {
  DECLARE_CLASS(TCtlInnerProperties, TcxCustomEditProperties)
  using TcxCustomEditProperties::TcxCustomEditProperties;
  bool TracksEditValueChanges() override { return true; }
};

// An editor kind with an inner edit that logs what reaches its clipboard
// operations, its window and its inner-edit hook.
class TCtlInnerHostEdit : public TcxCustomEdit {
  DECLARE_CLASS(TCtlInnerHostEdit, TcxCustomEdit)
  using TcxCustomEdit::TcxCustomEdit;
  TcxCustomEditPropertiesClass GetPropertiesClass() const override {
    return TcxCustomEditPropertiesClass::Of<TCtlInnerProperties>();
  }
  TCtlInnerEdit* Inner() { return static_cast<TCtlInnerEdit*>(InnerEdit()->GetControl()); }
  std::vector<const char*> Operations;
  std::vector<WPARAM> ContextMenuSources;
  int HookedMessages = 0;
  void CopyToClipboard() override { Operations.push_back("copy"); }
  void CutToClipboard() override { Operations.push_back("cut"); }
  void PasteFromClipboard() override { Operations.push_back("paste"); }
  void WndProc(TMessage& Message) override {
    if (Message.Msg == WM_CONTEXTMENU) ContextMenuSources.push_back(Message.WParam);
    TcxCustomEdit::WndProc(Message);
  }
  using TcxCustomEdit::HookInnerEditWindow;
  using TcxCustomEdit::UnhookInnerEditWindow;

 protected:
  TcxInnerEditClass GetInnerEditClass() const override { return TcxInnerEditClass::Of<TCtlInnerEdit>(); }
  void InnerEditWindowProc(TMessage& Message) override {
    ++HookedMessages;
    TcxCustomEdit::InnerEditWindowProc(Message);
  }
};

// Editors whose width follows their buttons and that keep an anchor.
class TCtlAnchoredEdit : public TcxCustomEdit {
  DECLARE_CLASS(TCtlAnchoredEdit, TcxCustomEdit)
  using TcxCustomEdit::TcxCustomEdit;
  bool Horz = true;
  bool UsesHorzAutoSizeAnchor() override { return Horz; }
};

// A data-bound copy paints what its view data converts: this view data
// remembers the last value it was asked to convert.
class TCtlCopyViewData : public TcxCustomEditViewData {
  DECLARE_CLASS(TCtlCopyViewData, TcxCustomEditViewData)
  using TcxCustomEditViewData::TcxCustomEditViewData;
  static inline Variant LastDrawValue;
  static inline int Conversions = 0;
  void EditValueToDrawValue(TcxCanvas*, const Variant& AEditValue, TcxCustomEditViewInfo*) override {
    LastDrawValue = AEditValue;
    ++Conversions;
  }
};

class TCtlCopyProperties : public TcxCustomEditProperties {
  DECLARE_CLASS(TCtlCopyProperties, TcxCustomEditProperties)
  using TcxCustomEditProperties::TcxCustomEditProperties;
  TcxCustomEditViewDataClass GetViewDataClass() const override {
    return TcxCustomEditViewDataClass::Of<TCtlCopyViewData>();
  }
};

class TCtlStorageProvider : public TcxCustomEditDefaultValuesProvider {
  DECLARE_CLASS(TCtlStorageProvider, TcxCustomEditDefaultValuesProvider)
  using TcxCustomEditDefaultValuesProvider::TcxCustomEditDefaultValuesProvider;
  bool IsDataStorage() override { return true; }
};

class TCtlStorageBinding : public TcxEditDataBinding {
  DECLARE_CLASS(TCtlStorageBinding, TcxEditDataBinding)
  using TcxEditDataBinding::TcxEditDataBinding;
  Variant Stored{Variant(L"stored")};
  Variant StoredValue() override { return Stored; }
  TClassOf<TcxCustomEditDefaultValuesProvider, TPersistent*> GetDefaultValuesProviderClass() const override {
    return TClassOf<TcxCustomEditDefaultValuesProvider, TPersistent*>::Of<TCtlStorageProvider>();
  }
};

class TCtlBoundEdit : public TcxCustomEdit {
  DECLARE_CLASS(TCtlBoundEdit, TcxCustomEdit)
  using TcxCustomEdit::TcxCustomEdit;
  TcxCustomEditPropertiesClass GetPropertiesClass() const override {
    return TcxCustomEditPropertiesClass::Of<TCtlCopyProperties>();
  }

 protected:
  TClassOf<TcxEditDataBinding, TcxCustomEdit*> GetDataBindingClass() const override {
    return TClassOf<TcxEditDataBinding, TcxCustomEdit*>::Of<TCtlStorageBinding>();
  }
};

// A kind that names its own view info and style classes in its properties.
class TCtlOwnViewInfo : public TcxCustomEditViewInfo {
  DECLARE_CLASS(TCtlOwnViewInfo, TcxCustomEditViewInfo)
  using TcxCustomEditViewInfo::TcxCustomEditViewInfo;
};

class TCtlOwnStyle : public TcxEditStyle {
  DECLARE_CLASS(TCtlOwnStyle, TcxEditStyle)
  using TcxEditStyle::TcxEditStyle;
};

class TCtlOwnClassesProperties : public TcxCustomEditProperties {
  DECLARE_CLASS(TCtlOwnClassesProperties, TcxCustomEditProperties)
  using TcxCustomEditProperties::TcxCustomEditProperties;
  TcxCustomEditViewInfoClass GetViewInfoClass() const override {
    return TcxCustomEditViewInfoClass::Of<TCtlOwnViewInfo>();
  }
  TcxContainerStyleClass GetStyleClass() const override { return TcxContainerStyleClass::Of<TCtlOwnStyle>(); }
};

class TCtlOwnClassesEdit : public TcxCustomEdit {
  DECLARE_CLASS(TCtlOwnClassesEdit, TcxCustomEdit)
  using TcxCustomEdit::TcxCustomEdit;
  TcxCustomEditPropertiesClass GetPropertiesClass() const override {
    return TcxCustomEditPropertiesClass::Of<TCtlOwnClassesProperties>();
  }
};

Owned<TForm> MakeCtlForm() {
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  form->SetBounds(40, 40, 320, 200);
  return form;
}

void ShowCtlForm(TForm* AForm) {
  AForm->Show();
  SetForegroundWindow(AForm->Handle());
  SetActiveWindow(AForm->Handle());
  PumpMessagesUntil([AForm] { return GetActiveWindow() == AForm->WindowHandle(); });
}

void FocusCtlControl(TWinControl* AControl) {
  AControl->SetFocus();
  // An editor with an inner edit hands the focus on to it.
  PumpMessagesUntil([AControl] {
    const HWND focus = GetFocus();
    return focus && (focus == AControl->Handle() || IsChild(AControl->Handle(), focus));
  });
}

// The application's loop, as the program runs it: keys go through the
// dialog-key handling of the application before the window sees them.
void CtlLoopStep() {
  Application->ProcessMessages();
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
}

// A key from the keyboard to the focused window.
void PressCtlKey(WORD AKey) { ASSERT_TRUE(PressKeys({{AKey, false}, {AKey, true}}, false, &CtlLoopStep)); }

}  // namespace

IMPLEMENT_CLASS(TCtlInnerEdit, TEdit, nullptr)
IMPLEMENT_CLASS(TCtlInnerProperties, TcxCustomEditProperties, (ConstructWith<TCtlInnerProperties, TPersistent>))
IMPLEMENT_CLASS(TCtlInnerHostEdit, TcxCustomEdit, (ConstructWith<TCtlInnerHostEdit, TComponent>))
IMPLEMENT_CLASS(TCtlAnchoredEdit, TcxCustomEdit, (ConstructWith<TCtlAnchoredEdit, TComponent>))
IMPLEMENT_CLASS(TCtlCopyViewData, TcxCustomEditViewData, nullptr)
IMPLEMENT_CLASS(TCtlCopyProperties, TcxCustomEditProperties, (ConstructWith<TCtlCopyProperties, TPersistent>))
IMPLEMENT_CLASS(TCtlStorageProvider, TcxCustomEditDefaultValuesProvider, nullptr)
IMPLEMENT_CLASS(TCtlStorageBinding, TcxEditDataBinding, nullptr)
IMPLEMENT_CLASS(TCtlBoundEdit, TcxCustomEdit, (ConstructWith<TCtlBoundEdit, TComponent>))
IMPLEMENT_CLASS(TCtlOwnViewInfo, TcxCustomEditViewInfo, nullptr)
IMPLEMENT_CLASS(TCtlOwnStyle, TcxEditStyle, nullptr)
IMPLEMENT_CLASS(TCtlOwnClassesProperties, TcxCustomEditProperties,
                (ConstructWith<TCtlOwnClassesProperties, TPersistent>))
IMPLEMENT_CLASS(TCtlOwnClassesEdit, TcxCustomEdit, (ConstructWith<TCtlOwnClassesEdit, TComponent>))

// On a dialog with a default and a cancel button, an in-place editor keeps
// Tab, the arrows, Enter and Esc for itself: none of them presses a button
// or moves the focus past the editor's own handling. A standalone editor
// leaves Enter and Esc to the dialog.
TEST(cxCustomEditControl, AnInplaceEditorClaimsTheDialogKeys) {
  struct TKeyLog : TObject {
    std::vector<Word> Keys;
    int DefaultClicks = 0;
    int CancelClicks = 0;
    void KeyDown(TObject*, Word& Key, TShiftState) { Keys.push_back(Key); }
    void DefaultClick(TObject*) { ++DefaultClicks; }
    void CancelClick(TObject*) { ++CancelClicks; }
  };
  struct TCase {
    bool Inplace;
    WORD Key;
    bool ReachesEditor;
    int DefaultClicks;
    int CancelClicks;
  } cases[] = {
      {true, VK_RETURN, true, 0, 0}, {true, VK_ESCAPE, true, 0, 0}, {true, VK_LEFT, true, 0, 0},
      {true, VK_DOWN, true, 0, 0},   {true, VK_TAB, true, 0, 0},    {false, VK_RETURN, false, 1, 0},
      {false, VK_ESCAPE, false, 0, 1}, {false, VK_TAB, false, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.Inplace ? "in place" : "standalone") << ", key " << c.Key);
    TKeyLog log;
    Owned<TForm> form = MakeCtlForm();
    TcxCustomEdit* edit = TcxCustomEditClass::Of<TcxCustomEdit>().Create(form.get(), c.Inplace);
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 120, 24);
    edit->OnKeyDown = TKeyEvent::Bind<&TKeyLog::KeyDown>(&log);
    TButton* ok = Make<TButton>(form.get());
    ok->SetParent(form.get());
    ok->SetBounds(10, 60, 80, 24);
    ok->SetDefault(true);
    ok->OnClick = TNotifyEvent::Bind<&TKeyLog::DefaultClick>(&log);
    TButton* cancel = Make<TButton>(form.get());
    cancel->SetParent(form.get());
    cancel->SetBounds(100, 60, 80, 24);
    cancel->SetCancel(true);
    cancel->OnClick = TNotifyEvent::Bind<&TKeyLog::CancelClick>(&log);
    ShowCtlForm(form.get());
    FocusCtlControl(edit);
    PressCtlKey(c.Key);
    EXPECT_EQ(!log.Keys.empty() && log.Keys[0] == c.Key, c.ReachesEditor);
    EXPECT_EQ(log.DefaultClicks, c.DefaultClicks);
    EXPECT_EQ(log.CancelClicks, c.CancelClicks);
  }
}

// The inner edit sits in the editor's client area, follows it, types into
// the editor's change handling and carries its read-only state.
TEST(cxCustomEditControl, TheInnerEditLivesInTheClientArea) {
  Owned<TForm> form = MakeCtlForm();
  auto* edit = static_cast<TCtlInnerHostEdit*>(Make<TCtlInnerHostEdit>(form.get()));
  edit->SetParent(form.get());
  edit->Style()->SetBorderStyle(ebsSingle);
  edit->Style()->SetTransparentBorder(false);
  // The bare kind measures no content: automatic sizing would leave it a frame.
  edit->SetAutoSize(false);
  edit->SetBounds(10, 10, 150, 24);
  ShowCtlForm(form.get());
  PumpQueuedMessages();
  TCtlInnerEdit* inner = edit->Inner();
  ASSERT_EQ(inner->Parent(), edit);
  EXPECT_EQ(inner->BoundsRect(), edit->ViewInfo()->ClientRect);
  EXPECT_FALSE(inner->ParentShowHint());
  edit->SetBounds(10, 10, 200, 30);
  PumpQueuedMessages();
  EXPECT_EQ(inner->BoundsRect(), edit->ViewInfo()->ClientRect);
  EXPECT_GT(inner->Width(), 150);

  // The editor's focus goes on to the inner edit, and typing there is a change.
  TChangeCounter changes;
  edit->Properties()->OnChange = changes.Event();
  FocusCtlControl(edit);
  EXPECT_EQ(GetFocus(), inner->Handle());
  PressCtlKey('A');
  EXPECT_EQ(changes.Count, 1);
  EXPECT_TRUE(edit->ModifiedAfterEnter());

  edit->Properties()->SetReadOnly(true);
  EXPECT_TRUE(inner->ReadOnly());
  edit->Properties()->SetReadOnly(false);
  EXPECT_FALSE(inner->ReadOnly());

  // The inner window is one of the editor's, its own window is not a child.
  EXPECT_TRUE(edit->IsChildWindow(inner->Handle()));
  EXPECT_FALSE(edit->IsChildWindow(edit->Handle()));
  EXPECT_FALSE(edit->IsChildWindow(form->Handle()));
}

// Cut and paste of an inner edit that does not do them itself go to the
// editor's operations, which enter editing first; one that does keeps them.
// Clear enters editing and goes on to the inner edit.
TEST(cxCustomEditControl, ClipboardMessagesOfTheInnerEdit) {
  struct TCase {
    bool OwnClipboard;
    UINT Msg;
    std::vector<const char*> Operations;
    bool Editing;
  } cases[] = {
      {false, WM_CUT, {"cut"}, true}, {false, WM_PASTE, {"paste"}, true}, {true, WM_CUT, {}, false},
      {true, WM_PASTE, {}, false},    {false, WM_CLEAR, {}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "own clipboard " << c.OwnClipboard << ", message " << c.Msg);
    Owned<TForm> form = MakeCtlForm();
    auto* edit = static_cast<TCtlInnerHostEdit*>(Make<TCtlInnerHostEdit>(form.get()));
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 150, 24);
    ShowCtlForm(form.get());
    FocusCtlControl(edit);
    edit->Inner()->OwnClipboard = c.OwnClipboard;
    // An inner edit that pastes itself must find nothing to paste: text
    // another test left on the clipboard would change it and start editing.
    if (OpenClipboard(form->Handle())) {
      EmptyClipboard();
      CloseClipboard();
    }
    SendMessageW(edit->Inner()->Handle(), c.Msg, 0, 0);
    EXPECT_EQ(edit->Operations, c.Operations);
    EXPECT_EQ(edit->ModifiedAfterEnter(), c.Editing);
  }
}

// A context menu asked for on the inner edit is asked again of the editor,
// with the editor's window as its source; the editor takes the focus.
TEST(cxCustomEditControl, TheInnerEditsContextMenuIsTheEditors) {
  // The request stops at the editor: its parent never hears of it.
  class TCtlMenuLogPanel : public TPanel {
   public:
    using TPanel::TPanel;
    int ContextMenus = 0;
    void WndProc(TMessage& Message) override {
      if (Message.Msg == WM_CONTEXTMENU) ++ContextMenus;
      TPanel::WndProc(Message);
    }
  };
  Owned<TForm> form = MakeCtlForm();
  auto* panel = static_cast<TCtlMenuLogPanel*>(Make<TCtlMenuLogPanel>(form.get()));
  panel->SetParent(form.get());
  panel->SetBounds(0, 0, 300, 50);
  auto* edit = static_cast<TCtlInnerHostEdit*>(Make<TCtlInnerHostEdit>(form.get()));
  edit->SetParent(panel);
  edit->SetBounds(10, 10, 150, 24);
  TButton* other = Make<TButton>(form.get());
  other->SetParent(form.get());
  other->SetBounds(10, 60, 80, 24);
  ShowCtlForm(form.get());
  FocusCtlControl(other);
  const HWND inner = edit->Inner()->Handle();
  SendMessageW(inner, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(inner), MAKELPARAM(-1, -1));
  EXPECT_EQ(edit->ContextMenuSources, (std::vector<WPARAM>{reinterpret_cast<WPARAM>(edit->Handle())}));
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(panel->ContextMenus, 0);
}

// While hooked every message of the inner edit passes the editor's hook;
// unhooking gives the window its own procedure back.
TEST(cxCustomEditControl, TheInnerEditWindowHook) {
  Owned<TForm> form = MakeCtlForm();
  auto* edit =
      static_cast<TCtlInnerHostEdit*>(TcxCustomEditClass::Of<TCtlInnerHostEdit>().Create(form.get(), true));
  edit->SetParent(form.get());
  edit->SetBounds(10, 10, 150, 24);
  ShowCtlForm(form.get());
  const HWND inner = edit->Inner()->Handle();
  const LONG_PTR before = GetWindowLongPtrW(inner, GWLP_WNDPROC);
  edit->HookInnerEditWindow();
  EXPECT_NE(GetWindowLongPtrW(inner, GWLP_WNDPROC), before);
  SendMessageW(inner, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"hooked"));
  EXPECT_EQ(edit->HookedMessages, 1);
  EXPECT_EQ(edit->Inner()->Text(), String(L"hooked"));
  edit->UnhookInnerEditWindow();
  EXPECT_EQ(GetWindowLongPtrW(inner, GWLP_WNDPROC), before);
  SendMessageW(inner, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"free"));
  EXPECT_EQ(edit->HookedMessages, 1);

  // Activation by a key hooks for its duration only; the key reaches the text.
  TcxCustomEditData* data = nullptr;
  edit->ActivateByKey(L'z', data);
  EXPECT_GT(edit->HookedMessages, 1);
  EXPECT_EQ(GetWindowLongPtrW(inner, GWLP_WNDPROC), before);
  // An in-place editor with an inner edit leaves Tab to it.
  EXPECT_EQ(SendMessageW(edit->Handle(), WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB, 0);
}

// An editor whose width follows its buttons keeps its anchored edge (or
// centre, the half width rounded up) in place while it grows and shrinks.
TEST(cxCustomEditControl, AutomaticWidthKeepsTheAnchor) {
  struct TCase {
    TAlignment Alignment;
    bool Anchored;
  } cases[] = {{taRightJustify, true}, {taCenter, true}, {taRightJustify, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "alignment " << int(c.Alignment) << ", anchored " << c.Anchored);
    Owned<TForm> form = MakeCtlForm();
    auto* edit = static_cast<TCtlAnchoredEdit*>(Make<TCtlAnchoredEdit>(form.get()));
    edit->Horz = c.Anchored;
    edit->SetParent(form.get());
    edit->Style()->SetBorderStyle(ebsSingle);
    edit->Style()->SetTransparentBorder(false);
    edit->Properties()->Alignment()->SetHorz(c.Alignment);
    edit->SetBounds(100, 10, 60, 24);
    TcxEditButton* button = edit->Properties()->Buttons()->Add();
    button->SetWidth(20);
    edit->Properties()->SetButtonsViewStyle(bvsButtonsAutoWidth);
    ShowCtlForm(form.get());
    PumpQueuedMessages();
    const int left = edit->Left();
    const int width = edit->Width();
    ASSERT_EQ(width, 2 + 20);
    auto keptPoint = [&] {
      return c.Alignment == taCenter ? edit->Left() + (edit->Width() + 1) / 2 : edit->Left() + edit->Width();
    };
    const int kept = keptPoint();
    for (int buttonWidth : {45, 30, 21}) {
      button->SetWidth(buttonWidth);
      PumpQueuedMessages();
      EXPECT_EQ(edit->Width(), 2 + buttonWidth);
      if (c.Anchored)
        EXPECT_EQ(keptPoint(), kept);
      else
        EXPECT_EQ(edit->Left(), left);
    }
  }
}

// A client-aligned editor keeps the size its parent gives it.
TEST(cxCustomEditControl, AClientAlignedEditorIsNotSizedByItsButtons) {
  Owned<TForm> form = MakeCtlForm();
  TcxCustomEdit* edit = Make<TcxCustomEdit>(form.get());
  edit->SetParent(form.get());
  edit->SetAlign(alClient);
  edit->Properties()->Buttons()->Add()->SetWidth(20);
  edit->Properties()->SetButtonsViewStyle(bvsButtonsAutoWidth);
  ShowCtlForm(form.get());
  PumpQueuedMessages();
  EXPECT_EQ(edit->Width(), form->ClientWidth());
  EXPECT_EQ(edit->Height(), form->ClientHeight());
}

// The copy of a data-bound editor (a grid cell painted from the editor)
// shows the stored value, not the one being edited.
TEST(cxCustomEditControl, ACopyOfADataBoundEditorPaintsTheStoredValue) {
  Owned<TForm> form = MakeCtlForm();
  TcxCustomEdit* edit = Make<TCtlBoundEdit>(form.get());
  edit->SetParent(form.get());
  edit->SetBounds(10, 10, 120, 24);
  edit->SetEditValue(Variant(L"editing"));
  ShowCtlForm(form.get());
  PumpQueuedMessages();
  TCtlCopyViewData::Conversions = 0;
  HDC dc = CreateCompatibleDC(nullptr);
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 120, 24);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  TControlState state = edit->ControlState();
  state.Include(csPaintCopy);
  edit->SetControlState(state);
  edit->PaintTo(dc, 0, 0);
  state.Exclude(csPaintCopy);
  edit->SetControlState(state);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  EXPECT_EQ(TCtlCopyViewData::Conversions, 1);
  EXPECT_EQ(VarToStr(TCtlCopyViewData::LastDrawValue), String(L"stored"));
}

// Moving the pointer from one button to the next repaints those two
// buttons, not the whole editor.
TEST(cxCustomEditControl, HoveringRepaintsOnlyTheButtonsThatChanged) {
  Owned<TForm> form = MakeCtlForm();
  TcxCustomEdit* edit = Make<TcxCustomEdit>(form.get());
  edit->SetParent(form.get());
  edit->SetAutoSize(false);
  edit->SetBounds(10, 10, 150, 24);
  edit->Properties()->Buttons()->Add()->SetWidth(20);
  edit->Properties()->Buttons()->Add()->SetWidth(20);
  ShowCtlForm(form.get());
  PumpQueuedMessages();
  TcxCustomEditViewInfo* viewInfo = edit->EditViewInfo();
  ASSERT_EQ(viewInfo->ButtonCount(), 2);
  const TRect first = viewInfo->ButtonsInfo[0]->Bounds;
  const TRect second = viewInfo->ButtonsInfo[1]->Bounds;
  auto over = [edit](const TRect& r) {
    const TPoint at = edit->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    return TPointerEvent{at.X, at.Y, 0};
  };
  ASSERT_TRUE(SendMouseInput({over(first)}));
  ASSERT_EQ(viewInfo->SelectedButton, 0);
  ValidateRect(edit->Handle(), nullptr);
  ASSERT_TRUE(SendMouseInput({over(second)}));
  ASSERT_EQ(viewInfo->SelectedButton, 1);
  RECT dirty{};
  ASSERT_TRUE(GetUpdateRect(edit->Handle(), &dirty, FALSE));
  const TRect both(std::min(first.Left, second.Left), std::min(first.Top, second.Top),
                   std::max(first.Right, second.Right), std::max(first.Bottom, second.Bottom));
  EXPECT_EQ(TRect(dirty.left, dirty.top, dirty.right, dirty.bottom), both);
  ValidateRect(edit->Handle(), nullptr);
}

// An anchored editor whose width follows its buttons stores its anchor, not
// its width; loaded elsewhere, it keeps the stored right edge. Without
// automatic sizing the width is stored as usual.
TEST(cxCustomEditControl, StoredGeometryOfAnAnchoredEditor) {
  auto text = [](TComponent* AComponent) {
    Owned<TMemoryStream> binary(Make<TMemoryStream>()), out(Make<TMemoryStream>());
    WriteComponentToStream(binary.get(), AComponent);
    binary->SetPosition(0);
    ObjectBinaryToText(binary.get(), out.get());
    return std::string(static_cast<const char*>(out->Memory()), static_cast<size_t>(out->Size()));
  };
  Owned<TForm> form = MakeCtlForm();
  auto* edit = static_cast<TCtlAnchoredEdit*>(Make<TCtlAnchoredEdit>(form.get()));
  edit->SetName(L"Anchored");
  edit->SetParent(form.get());
  edit->Style()->SetBorderStyle(ebsSingle);
  edit->Style()->SetTransparentBorder(false);
  edit->Properties()->Alignment()->SetHorz(taRightJustify);
  edit->SetBounds(100, 10, 60, 24);
  edit->Properties()->Buttons()->Add()->SetWidth(20);
  edit->Properties()->SetButtonsViewStyle(bvsButtonsAutoWidth);
  ShowCtlForm(form.get());
  PumpQueuedMessages();
  const int right = edit->Left() + edit->Width();
  const std::string written = text(edit);
  EXPECT_NE(written.find("AnchorX = " + std::to_string(right)), std::string::npos) << written;
  EXPECT_EQ(written.find("Width ="), std::string::npos) << written;
  // Automatic sizing gives the height back on loading: it is not written.
  EXPECT_EQ(written.find("Height ="), std::string::npos) << written;

  // Loaded with a wider button into an editor placed elsewhere.
  Owned<TMemoryStream> binary(Make<TMemoryStream>());
  WriteComponentToStream(binary.get(), edit);
  binary->SetPosition(0);
  Owned<TForm> other = MakeCtlForm();
  auto* read = static_cast<TCtlAnchoredEdit*>(Make<TCtlAnchoredEdit>(other.get()));
  read->SetParent(other.get());
  read->Style()->SetBorderStyle(ebsSingle);
  read->Style()->SetTransparentBorder(false);
  read->Properties()->Alignment()->SetHorz(taRightJustify);
  read->Properties()->Buttons()->Add()->SetWidth(40);
  read->Properties()->SetButtonsViewStyle(bvsButtonsAutoWidth);
  ReadComponentFromStream(binary.get(), read);
  ShowCtlForm(other.get());
  PumpQueuedMessages();
  EXPECT_EQ(read->Width(), 2 + 40);
  EXPECT_EQ(read->Left() + read->Width(), right);

  edit->SetAutoSize(false);
  EXPECT_NE(text(edit).find("Width = "), std::string::npos);
  EXPECT_NE(text(edit).find("Height = " + std::to_string(edit->Height())), std::string::npos);
}

// A stored anchor is read as it was written, whatever its value: one at the
// far left of the coordinates places the editor there, not, wrapped round,
// at the far right.
TEST(cxCustomEditControl, AnAnchorAtTheLimitOfTheCoordinatesIsNotWrappedRound) {
  Owned<TForm> form = MakeCtlForm();
  auto* edit = static_cast<TCtlAnchoredEdit*>(Make<TCtlAnchoredEdit>(form.get()));
  edit->SetName(L"Anchored");
  edit->SetParent(form.get());
  edit->Properties()->Alignment()->SetHorz(taRightJustify);
  edit->SetBounds(100, 10, 60, 24);
  edit->Properties()->Buttons()->Add()->SetWidth(20);
  edit->Properties()->SetButtonsViewStyle(bvsButtonsAutoWidth);
  ShowCtlForm(form.get());
  PumpQueuedMessages();
  Owned<TMemoryStream> binary(Make<TMemoryStream>()), text(Make<TMemoryStream>());
  WriteComponentToStream(binary.get(), edit);
  binary->SetPosition(0);
  ObjectBinaryToText(binary.get(), text.get());
  std::string written(static_cast<const char*>(text->Memory()), static_cast<size_t>(text->Size()));
  const std::string key = "AnchorX = ";
  const size_t at = written.find(key);
  ASSERT_NE(at, std::string::npos) << written;
  const size_t end = written.find_first_of("\r\n", at);
  written.replace(at + key.size(), end - at - key.size(), "-2147483648");
  Owned<TMemoryStream> edited(Make<TMemoryStream>()), read(Make<TMemoryStream>());
  edited->Write(written.data(), static_cast<int>(written.size()));
  edited->SetPosition(0);
  ObjectTextToBinary(edited.get(), read.get());
  read->SetPosition(0);

  Owned<TForm> other = MakeCtlForm();
  auto* loaded = static_cast<TCtlAnchoredEdit*>(Make<TCtlAnchoredEdit>(other.get()));
  loaded->SetParent(other.get());
  loaded->Properties()->Alignment()->SetHorz(taRightJustify);
  loaded->Properties()->Buttons()->Add()->SetWidth(20);
  loaded->Properties()->SetButtonsViewStyle(bvsButtonsAutoWidth);
  ReadComponentFromStream(read.get(), loaded);
  ShowCtlForm(other.get());
  PumpQueuedMessages();
  EXPECT_GT(loaded->Width(), 0);
  EXPECT_LT(loaded->Left(), 0);
}

// An automatically sized editor without a window yet answers the height it
// takes, not the one it was made with: the window is made first.
TEST(cxCustomEditControl, AnAutoSizedEditorAnswersItsAutomaticHeight) {
  Owned<TForm> form = MakeCtlForm();
  TcxCustomEdit* edit = Make<TcxCustomEdit>(form.get());
  edit->SetParent(form.get());
  edit->Properties()->Buttons()->Add()->SetKind(bkGlyph);
  TBitmap* glyph = edit->Properties()->Buttons()->Items(0)->Glyph();
  glyph->SetSize(16, 60);
  ASSERT_FALSE(edit->HandleAllocated());
  const int made = edit->TControl::Height();
  const int answered = edit->Height();
  EXPECT_TRUE(edit->HandleAllocated());
  EXPECT_EQ(answered, edit->TControl::Height());
  EXPECT_GE(answered, 60) << "made " << made;
  // Without automatic sizing the height is the one given.
  edit->SetAutoSize(false);
  edit->SetHeight(20);
  EXPECT_EQ(edit->Height(), 20);
}

// While a host shows its in-place editor, the form's tab order goes through
// the editor, not the host; with the editor hidden the host is back.
TEST(cxCustomEditControl, AShownInplaceEditorStandsForItsHostInTheTabOrder) {
  Owned<TForm> form = MakeCtlForm();
  TPanel* host = Make<TPanel>(form.get());
  host->SetParent(form.get());
  host->SetBounds(0, 0, 300, 60);
  host->SetTabStop(true);
  TcxCustomEdit* edit = TcxCustomEditClass::Of<TcxCustomEdit>().Create(form.get(), true);
  edit->SetParent(host);
  edit->SetBounds(10, 10, 120, 24);
  for (bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "editor shown" : "editor hidden");
    edit->SetVisible(shown);
    Owned<TList> list(Make<TList>());
    form->GetTabOrderList(list.get());
    EXPECT_EQ(list->IndexOf(host) >= 0, !shown);
  }
}

// A registered spell checker hears the editor's focus, its typing after the
// editor's own handling (not a key the editor consumed), its context menu
// request (which it then takes) and its end.
TEST(cxCustomEditControl, ARegisteredSpellCheckerHearsFocusTypingAndTheEnd) {
  struct TCheckerLog : IcxSpellChecker {
    std::vector<std::string> Calls;
    TWinControl* StartedWith = nullptr;
    void CheckStart(TWinControl* AInnerControl) override {
      Calls.push_back("start");
      StartedWith = AInnerControl;
    }
    void CheckFinish() override { Calls.push_back("finish"); }
    // The marker key that ends each burst of input is left out.
    void KeyDown(TWinControl*, Word& Key, TShiftState) override {
      if (Key != VK_F13) Calls.push_back("down " + std::to_string(Key));
    }
    void KeyUp(TWinControl*, Word& Key, TShiftState) override {
      if (Key != VK_F13) Calls.push_back("up " + std::to_string(Key));
    }
    void KeyPress(TWinControl*, Char& Key) override { Calls.push_back("press " + std::to_string(int(Key))); }
    bool QueryPopup(TControl*, const TPoint&) override {
      Calls.push_back("popup");
      return true;
    }
    void Destroying(TcxCustomEdit*) override { Calls.push_back("destroying"); }
  } checker;
  cxSpellCheckerHooks().Checker = &checker;
  TFinally unregister{[] { cxSpellCheckerHooks() = TcxSpellCheckerHooks(); }};

  Owned<TForm> form = MakeCtlForm();
  TcxCustomEdit* edit = Make<TcxCustomEdit>(form.get());
  edit->SetParent(form.get());
  edit->SetBounds(10, 10, 120, 24);
  edit->Properties()->SetClearKey(ShortCut(VK_DELETE, TShiftState()));
  TButton* other = Make<TButton>(form.get());
  other->SetParent(form.get());
  other->SetBounds(10, 60, 80, 24);
  ShowCtlForm(form.get());
  FocusCtlControl(edit);
  EXPECT_EQ(checker.StartedWith, edit);

  const HWND wnd = edit->Handle();
  PressCtlKey('A');
  PressCtlKey(VK_DELETE);  // the clear key: its press is consumed, its release is not
  // Sent: the answer (taken) is what keeps the system's own menu away.
  EXPECT_EQ(SendMessageW(wnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(wnd), MAKELPARAM(20, 20)), 1);
  FocusCtlControl(other);
  TObject::Free(edit);
  EXPECT_EQ(checker.Calls, (std::vector<std::string>{"start", "down 65", "press 97", "up 65", "up 46", "popup",
                                                     "finish", "destroying"}));
}

// An in-place editor lays out with the content parameters its host set on
// it; a standalone editor keeps those of its kind.
TEST(cxCustomEditControl, AnInplaceEditorLaysOutWithItsHostsContentParameters) {
  for (bool inplace : {true, false}) {
    SCOPED_TRACE(inplace ? "in place" : "standalone");
    Owned<TForm> form = MakeCtlForm();
    TcxCustomEdit* edit = TcxCustomEditClass::Of<TcxCustomEdit>().Create(form.get(), inplace);
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 120, 24);
    edit->HandleNeeded();
    ASSERT_TRUE(edit->ContentParamsInitialized());
    EXPECT_TRUE(edit->ContentParams.Options.Contains(ecoOffsetButtonContent));
    edit->ContentParams.Options = TcxEditContentOptions{ecoShowFocusRectWhenInplace};
    edit->ContentParams.ExternalBorderBounds = TRect(0, 0, 120, 24);
    edit->RefreshHotStateAtCursor();
    const TcxCustomEditViewInfo* viewInfo = edit->EditViewInfo();
    EXPECT_EQ(viewInfo->OffsetButtonContent, !inplace);
    EXPECT_EQ(viewInfo->PaintOptions.Contains(epoHasExternalBorder), inplace);
    EXPECT_EQ(viewInfo->PaintOptions.Contains(epoShowFocusRectWhenInplace), inplace);
    EXPECT_EQ(viewInfo->WindowHandle, edit->Handle());
  }
}

// The container makes its view info and state styles before the editor has
// its properties; they are still of the classes the kind's properties name.
TEST(cxCustomEditControl, TheViewInfoAndStylesAreOfTheClassesThePropertiesName) {
  Owned<TcxCustomEdit> edit{Make<TCtlOwnClassesEdit>(nullptr)};
  EXPECT_NE(dynamic_cast<TCtlOwnViewInfo*>(edit->EditViewInfo()), nullptr);
  EXPECT_NE(dynamic_cast<TCtlOwnStyle*>(edit->Style()), nullptr);
  EXPECT_NE(dynamic_cast<TCtlOwnStyle*>(edit->StyleFocused()), nullptr);
}
