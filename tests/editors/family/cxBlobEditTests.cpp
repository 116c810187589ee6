/*
 * Tests the BLOB editor from its settings up to the popup on a live window. The first tests call
 * properties objects and free functions directly, without a form: defaults, kind resolution,
 * display texts, closing keys and button layout. The later ones put an editor on an active form,
 * open its popup, send real key and mouse input, pump messages until the expected state shows, and
 * then read the editor's value. A last group binds handlers that free the editor, its form or its
 * settings in the middle of such an operation, and requires the next editor to go on taking text.
 * The order of focusing, binding and closing matters in these, as input is queued and handlers
 * count their calls.
 */
#include "editors/family/cxBlobEdit.h"

#include "editors/core/cxEditConsts.h"
#include "editors/family/cxButtons.h"
#include "editors/family/cxEditRepositoryItemKinds.h"
#include "foundation/cxClasses.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/core/Streams.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Forms.h"
#include "tests/editors/core/cxEditTypingSupport.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"
#include "tests/support/TestWindowPixels.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A data binding's answers: which kind of BLOB, whether data is there.
class TBlobTestProvider : public TcxCustomEditDefaultValuesProvider {
 public:
  TBlobTestProvider() : TcxCustomEditDefaultValuesProvider(nullptr) {}
  TcxBlobKind DefaultBlobKind() override { return Kind; }
  bool IsDataAvailable() override { return Available; }
  bool IsBlob() override { return Blob; }
  // The initial values describe a field with data at hand but no particular kind, so a case sets
  // just the answers it varies.
  TcxBlobKind Kind = bkNone;
  bool Available = true;
  bool Blob = false;
};

// A BLOB editor on an active form; input comes from the real keyboard.
struct TBlobOnForm : cxtest::TEditTyping {
  // This struct doesn't free the editor. Some tests have it freed by a handler, after which this
  // pointer dangles and helpers that read it, such as PressToClose, must not be called.
  TcxBlobEdit* Blob;
  // Handle() has the window made now rather than at first use, and the pump then works off the
  // messages this queued, so that a test's own input starts from a settled editor.
  explicit TBlobOnForm(TcxBlobEditKind AKind = bekMemo) {
    Blob = Make<TcxBlobEdit>(Active.Form.get());
    Blob->SetParent(Active.Form.get());
    Blob->SetBounds(10, 10, 150, 24);
    Blob->Properties()->SetBlobEditKind(AKind);
    Blob->Handle();
    PumpQueuedMessages();
  }
  // Returns once the popup reports itself open. The assertion ends this helper, not the calling
  // test, so a test that goes on to use the popup's content checks the pointers itself.
  void Open() {
    Blob->SetDroppedDown(true);
    ASSERT_TRUE(PumpUntil([&] { return Blob->DroppedDown(); }));
  }
  // Null while the popup content is something other than a memo. It is looked up afresh on each
  // call because a change of kind replaces the storage object.
  TcxPopupMemo* Memo() const { return dynamic_cast<TcxPopupMemo*>(Blob->Storage()); }
  // Types into the open popup memo; the marker key proves it all arrived.
  void TypeInMemo(std::wstring_view AText) {
    // Dropping the popup down does not by itself promise that the memo has the keyboard, so focus
    // is set before the text goes out.
    FocusInner(Memo());
    Type(AText);
  }
  // A key that closes the popup: no marker can follow it into the memo.
  void PressToClose(WORD AKey, std::vector<WORD> AModifiers = {}) {
    // Modifiers go down in the given order and come up in reverse around the key: Ctrl+Enter
    // becomes Ctrl down, Enter down, Enter up, Ctrl up. The whole chord is sent as one batch, and
    // the closed popup is what proves its arrival. The wait reads the editor, so this is only for
    // tests in which the editor survives the closing.
    std::vector<INPUT> inputs;
    for (WORD m : AModifiers) inputs.push_back(cxtest::KeyInput(m, false));
    inputs.push_back(cxtest::KeyInput(AKey, false));
    inputs.push_back(cxtest::KeyInput(AKey, true));
    for (auto it = AModifiers.rbegin(); it != AModifiers.rend(); ++it) inputs.push_back(cxtest::KeyInput(*it, true));
    cxtest::SendInputs(inputs);
    ASSERT_TRUE(PumpUntil([&] { return !Blob->DroppedDown(); }));
  }
};

// Gives the bytes of a bitmap file in memory, the form in which a picture value reaches the
// editor. The string is built with an explicit length because the bytes contain zeros, at which a
// plain C string would end.
AnsiString BlobTestBitmapBytes(int AWidth, int AHeight) {
  TObjectPtr<TBitmap> bitmap(Make<TBitmap>());
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(AWidth, AHeight);
  bitmap->Canvas()->Brush()->SetColor(clRed);
  bitmap->Canvas()->FillRect(TRect(0, 0, AWidth, AHeight));
  TObjectPtr<TMemoryStream> stream(Make<TMemoryStream>());
  bitmap->SaveToStream(stream.get());
  return AnsiString(static_cast<const char*>(stream->Memory()), static_cast<size_t>(stream->Size()));
}

}  // namespace

// Walks one properties object through its initial values, the button of each fixed kind, and a
// copy by Assign. The steps build on each other: the kind left by one is the starting point of the
// next.
TEST(cxBlobEditProperties, DefaultsAssignRegistrationAndTheKindsButton) {
  Owned<TcxBlobEditProperties> p = MakeOwned<TcxBlobEditProperties>(nullptr);
  EXPECT_TRUE(p->AlwaysSaveData());
  EXPECT_TRUE(p->ApplyStyleToButtons());
  EXPECT_EQ(p->BlobEditKind(), bekAuto);
  EXPECT_EQ(p->BlobPaintStyle(), TcxBlobPaintStyle::bpsIcon);
  EXPECT_TRUE(p->ImmediatePopup());
  EXPECT_TRUE(p->MemoWantTabs());
  EXPECT_TRUE(p->MemoWantReturns());
  EXPECT_TRUE(p->PictureAutoSize());
  EXPECT_EQ(p->PopupMinWidth(), 160);
  EXPECT_EQ(p->PopupMinHeight(), 140);
  EXPECT_EQ(p->PopupWidth(), 250);
  EXPECT_EQ(p->PopupHeight(), 200);
  EXPECT_EQ(p->PictureGraphicClass(), TBitmap::StaticClass());
  EXPECT_TRUE(p->DropsDownOnTextClick());

  // The kinds that open a popup, memo and picture, show a down arrow; OLE and BLOB show an
  // ellipsis. Each change of kind must update the existing first button.
  const struct {
    TcxBlobEditKind kind;
    TcxEditButtonKind button;
  } kinds[] = {{bekMemo, bkDown}, {bekOle, bkEllipsis}, {bekPict, bkDown}, {bekBlob, bkEllipsis}};
  for (const auto& c : kinds) {
    p->SetBlobEditKind(c.kind);
    EXPECT_EQ(p->Buttons()->Items(0)->Kind(), c.button) << EnumName(c.kind);
  }
  // The loop ended on bekBlob, so the operations are those of that kind; the special feature below
  // is read after switching to bekPict.
  EXPECT_EQ(p->GetSupportedOperations(), (TcxEditSupportedOperations{esoEditing, esoHotTrack}));
  p->SetBlobEditKind(bekPict);
  EXPECT_TRUE(p->GetSpecialFeatures().Contains(esfBlobEditValue));

  // The copy starts with its own defaults, and the source is moved away from them first.
  // AlwaysSaveData, for one, goes from true to false, so a property that Assign left out would
  // show up as its default.
  Owned<TcxBlobEditProperties> copy = MakeOwned<TcxBlobEditProperties>(nullptr);
  p->SetAlwaysSaveData(false);
  p->SetBlobPaintStyle(TcxBlobPaintStyle::bpsText);
  p->SetMemoMaxLength(12);
  p->SetMemoScrollBars(ssVertical);
  p->SetPictureGraphicClassName(L"TJPEGImage");
  copy->Assign(p.get());
  EXPECT_FALSE(copy->AlwaysSaveData());
  EXPECT_EQ(copy->BlobEditKind(), bekPict);
  EXPECT_EQ(copy->BlobPaintStyle(), TcxBlobPaintStyle::bpsText);
  EXPECT_EQ(copy->MemoMaxLength(), 12);
  EXPECT_EQ(copy->MemoScrollBars(), ssVertical);
  EXPECT_EQ(copy->PictureGraphicClassName(), L"TJPEGImage");

  EXPECT_EQ(cxEditPropertiesRegistry()->GetDescriptionByClass(TcxBlobEditProperties::StaticClass()), L"BlobEdit");
  EXPECT_EQ(cxEditPropertiesRegistry()->GetHintByClass(TcxBlobEditProperties::StaticClass()),
            L"Represents the BLOB editor");
  // Stops here on null, as the next lines dereference the list. The painting test relies on the
  // same 18 by 16 size and on two of these indexes.
  ASSERT_NE(cxBlobImages(), nullptr);
  EXPECT_EQ(cxBlobImages()->Count(), 8);
  EXPECT_EQ(cxBlobImages()->Width(), 18);
  EXPECT_EQ(cxBlobImages()->Height(), 16);
}

// Without a provider, or with one that names no kind, auto becomes bekBlob; otherwise the data's
// kind decides. While the provider has no data available the kind stays bekAuto, which leaves it
// open to be resolved later.
TEST(cxBlobEditProperties, AutoKindIsFixedQuietlyFromTheDataOrAsBlob) {
  const struct {
    bool provider;
    bool available;
    TcxBlobKind data;
    TcxBlobEditKind expected;
  } cases[] = {
      {false, true, bkNone, bekBlob},   {true, true, bkNone, bekBlob},  {true, true, bkBlob, bekBlob},
      {true, true, bkGraphic, bekPict}, {true, true, bkMemo, bekMemo},  {true, true, bkOle, bekOle},
      {true, false, bkMemo, bekAuto},
  };
  for (const auto& c : cases) {
    Owned<TcxBlobEditProperties> p = MakeOwned<TcxBlobEditProperties>(nullptr);
    Owned<TBlobTestProvider> provider = MakeOwned<TBlobTestProvider>();
    provider->Kind = c.data;
    provider->Available = c.available;
    // The provider is attached before the change counter, so the count covers the resolution
    // alone. It must stay 0: fixing the kind is not a change the application is told about.
    if (c.provider) p->AssignDefaultValuesProviderQuietly(provider.get());
    TChangeCounter changes;
    p->OnPropertiesChanged = changes.Event();
    cxResolveAutoBlobEditKind(p.get());
    EXPECT_EQ(p->BlobEditKind(), c.expected) << EnumName(c.data) << " " << c.available;
    EXPECT_EQ(changes.Count, 0);
    // The provider is declared after the properties and so is destroyed first; detaching it keeps
    // them from holding a pointer to a dead object.
    p->AssignDefaultValuesProviderQuietly(nullptr);
  }

  // The value source asks the same resolution: a memo is text unless its field is a BLOB.
  Owned<TcxBlobEditProperties> p = MakeOwned<TcxBlobEditProperties>(nullptr);
  Owned<TBlobTestProvider> provider = MakeOwned<TBlobTestProvider>();
  provider->Kind = bkMemo;
  p->AssignDefaultValuesProviderQuietly(provider.get());
  EXPECT_EQ(p->GetEditValueSource(false), evsText);
  provider->Blob = true;
  EXPECT_EQ(p->GetEditValueSource(false), evsValue);
  p->AssignDefaultValuesProviderQuietly(nullptr);
}

TEST(cxBlobEditProperties, DisplayTextsByKindAndPaintStyle) {
  using S = TcxBlobPaintStyle;
  const Variant twoLines(String(L"第一行\r\nsecond"));
  // A memo held as bytes, as a BLOB field gives it.
  const AnsiString text = "first\nsecond";
  // The bounds are inclusive: the 12 characters of the text give an array from 0 to 11.
  Variant bytes = VarArrayCreate({0, static_cast<int>(text.size()) - 1}, varByte);
  for (int i = 0; i < static_cast<int>(text.size()); ++i) VarArrayPut(bytes, Variant(static_cast<Byte>(text[i])), i);
  // A memo's default text is in capitals when there is a value and in small letters when there is
  // none. Text style cuts at the first line break, be it CR LF, LF alone or CR alone, unless the
  // full text is asked for. Icon style leaves a memo's text empty, yet a picture still answers
  // "(PICTURE)" under it.
  const struct {
    TcxBlobEditKind kind;
    S style;
    Variant value;
    bool fullText;
    const wchar_t* expected;
  } cases[] = {
      {bekMemo, S::bpsDefault, Variant(String(L"x")), false, L"(MEMO)"},
      {bekMemo, S::bpsDefault, Unassigned(), false, L"(memo)"},
      {bekMemo, S::bpsText, twoLines, false, L"第一行"},
      {bekMemo, S::bpsText, twoLines, true, L"第一行\r\nsecond"},
      {bekMemo, S::bpsIcon, twoLines, false, L""},
      {bekMemo, S::bpsText, Null(), false, L""},
      {bekMemo, S::bpsText, bytes, false, L"first"},
      {bekMemo, S::bpsText, Variant(AnsiString("ansi\rtext")), false, L"ansi"},
      {bekPict, S::bpsIcon, Variant(String(L"x")), false, L"(PICTURE)"},
      {bekOle, S::bpsDefault, Variant(String(L"x")), false, L"OLE"},
      {bekBlob, S::bpsText, Variant(String(L"x")), false, L"BLOB"},
  };
  // One object serves all rows, so each row sets both kind and style and inherits nothing from the
  // row before.
  Owned<TcxBlobEditProperties> p = MakeOwned<TcxBlobEditProperties>(nullptr);
  for (const auto& c : cases) {
    p->SetBlobEditKind(c.kind);
    p->SetBlobPaintStyle(c.style);
    EXPECT_EQ(p->GetDisplayText(c.value, c.fullText), c.expected) << Utf8(c.expected);
  }
  // The short text of a value: "(picture)" for an empty picture.
  p->SetBlobEditKind(bekPict);
  p->SetBlobPaintStyle(S::bpsDefault);
  EXPECT_EQ(cxBlobEditDisplayText(p.get(), Null(), false), L"(picture)");

  // Only equal memo texts shown as text compare equal.
  p->SetBlobEditKind(bekMemo);
  p->SetBlobPaintStyle(S::bpsText);
  // The comparison is case-sensitive, as "a" and "A" show. In icon style even identical texts
  // count as different, because the text isn't what is displayed.
  EXPECT_TRUE(p->CompareDisplayValues(Variant(String(L"a")), Variant(String(L"a"))));
  EXPECT_FALSE(p->CompareDisplayValues(Variant(String(L"a")), Variant(String(L"A"))));
  p->SetBlobPaintStyle(S::bpsIcon);
  EXPECT_FALSE(p->CompareDisplayValues(Variant(String(L"a")), Variant(String(L"a"))));
}

// Maps a key pressed in the popup to the result it closes with, 0 meaning that the popup stays
// open.
TEST(cxBlobEditPopup, KeysGiveTheModalResult) {
  // Escape cancels even with alwaysSave set. F4 and Alt with an arrow close too, but alwaysSave
  // picks between mrOk and mrCancel. Ctrl+Enter gives mrOk regardless of it, while plain Enter
  // does so only if returnCloses is set. Alt+F4 gives 0 and is left for others to handle.
  const struct {
    Word key;
    TShiftState shift;
    bool returnCloses;
    bool alwaysSave;
    int expected;
  } cases[] = {
      {VK_ESCAPE, {}, false, true, mrCancel},      {VK_F4, {}, false, true, mrOk},
      {VK_F4, {}, false, false, mrCancel},         {VK_F4, {ssAlt}, false, true, 0},
      {VK_UP, {ssAlt}, false, true, mrOk},         {VK_DOWN, {ssAlt}, false, false, mrCancel},
      {VK_DOWN, {}, false, true, 0},               {VK_RETURN, {}, false, true, 0},
      {VK_RETURN, {ssCtrl}, false, false, mrOk},   {VK_RETURN, {}, true, false, mrOk},
      {L'A', {}, true, true, 0},
  };
  for (const auto& c : cases) {
    // The function takes the key by reference and clears it when it has used it, hence the copy of
    // the table's value. F4 comes back as 0, while Alt+F4 comes back still as VK_F4.
    Word key = c.key;
    EXPECT_EQ(cxBlobPopupKeyToModalResult(key, c.shift, c.returnCloses, c.alwaysSave), c.expected) << c.key;
    EXPECT_EQ(key, c.expected ? 0 : c.key) << c.key;
  }
}

TEST(cxBlobEditPopup, ButtonsStandBesideTheSizeGrip) {
  // h = 20: grip at the bottom right; OK stands h div 3 left of Cancel.
  TcxBlobPopupButtonsLayout bottom =
      cxCalcBlobPopupButtons(TRect(230, 180, 246, 196), ecoBottomRight, 250, 26, 60, 20, true);
  // Cancel ends at 227, 3 short of the grip's left edge at 230, and starts 60 earlier at 167. OK
  // ends 20 div 3 = 6 before that, at 161, and starts at 101.
  EXPECT_EQ(bottom.Cancel, TRect(167, 175, 227, 195));
  EXPECT_EQ(bottom.Ok, TRect(101, 175, 161, 195));
  EXPECT_TRUE(bottom.AnchorBottom);
  // Grip at the top left: Cancel keeps a margin from the right edge.
  TcxBlobPopupButtonsLayout top = cxCalcBlobPopupButtons(TRect(2, 2, 18, 18), ecoTopLeft, 250, 26, 60, 20, false);
  // The right margin is again 6: 250 - 6 = 244, less the width of 60 gives 184. The top is half of
  // what the 26 high strip leaves over, (26 - 20) / 2 = 3. The last argument asks for no OK
  // button, so its rectangle stays empty.
  EXPECT_EQ(top.Cancel, TRect(184, 3, 244, 23));
  EXPECT_TRUE(top.Ok.IsEmpty());
  EXPECT_FALSE(top.AnchorBottom);
  // Each of the two buttons counts as 66, its width of 60 plus the gap of 20 div 3 = 6. The scroll
  // bar width is read from the system because it varies with the machine: at 17 the result is 17 +
  // 132 + 10 = 159.
  EXPECT_EQ(cxBlobPopupMinWidth(20, 60, 2), GetSystemMetrics(SM_CXVSCROLL) + 2 * 66 + 10);
}

// Opens the same editor three times, each round starting from the value the previous one left, and
// closes it by Ctrl+Enter, Escape and F4.
TEST(cxBlobEdit, PopupMemoKeepsTypedChineseOnOkAndDropsItOnEscape) {
  TBlobOnForm t;
  t.Open();
  TcxPopupMemo* memo = t.Memo();
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->Parent(), t.Blob->PopupWindow());
  ASSERT_NE(t.Blob->CancelButton(), nullptr);
  EXPECT_EQ(t.Blob->CancelButton()->Caption(), L"&Cancel");
  ASSERT_NE(t.Blob->OkButton(), nullptr);
  // OK is disabled until the content has changed; the same button is checked again once text has
  // been typed.
  EXPECT_FALSE(t.Blob->OkButton()->Enabled());

  t.TypeInMemo(L"胡桃木");
  t.Press(VK_RETURN);  // the memo wants returns: a new line
  t.Type(L"樱桃木");
  EXPECT_TRUE(t.Blob->DroppedDown());
  EXPECT_TRUE(t.Blob->OkButton()->Enabled());
  // EditingValue already shows the memo's pending text while the popup is open. EditValue is read
  // after the closing, which is when the text is taken over.
  EXPECT_EQ(t.Blob->EditingValue(), Variant(String(L"胡桃木\r\n樱桃木")));
  t.PressToClose(VK_RETURN, {VK_CONTROL});
  EXPECT_EQ(t.Blob->EditValue(), Variant(String(L"胡桃木\r\n樱桃木")));
  EXPECT_TRUE(t.Blob->ModifiedAfterEnter());

  // Escape cancels even though closing otherwise keeps the data.
  t.Open();
  // A new opening loads the memo from the stored value, with its line break intact.
  EXPECT_EQ(t.Memo()->Lines()->Text(), L"胡桃木\r\n樱桃木");
  t.TypeInMemo(L"松");
  t.PressToClose(VK_ESCAPE);
  EXPECT_EQ(t.Blob->EditValue(), Variant(String(L"胡桃木\r\n樱桃木")));

  // F4 closes and keeps the change while AlwaysSaveData is set.
  t.Open();
  t.TypeInMemo(L"橡");
  t.PressToClose(VK_F4);
  // Looks for the character anywhere in the text, so the test doesn't depend on where the caret
  // stands, or what is selected, when the popup opens.
  EXPECT_EQ(VarToStr(t.Blob->EditValue()).find(L"橡") != String::npos, true);
}

// Clicks the real buttons with the mouse, and on the way checks that the popup window takes over
// the editor's font size.
TEST(cxBlobEdit, OkAndCancelButtonsKeepOrDropTheChange) {
  TBlobOnForm t;
  t.Blob->SetEditValue(Variant(String(L"old")));
  TObjectPtr<TFont> font(Make<TFont>());
  // Starting from the font in use means that the size is the one thing that differs.
  font->Assign(t.Blob->Style()->GetVisibleFont());
  font->SetSize(13);
  t.Blob->Style()->SetFont(font.get());
  // Cancel must come first. Had OK run before it, "new" would already be in the stored value and
  // the Cancel round would find it there.
  for (bool ok : {false, true}) {
    t.Open();
    EXPECT_EQ(t.Blob->PopupWindow()->Font()->Size(), 13);
    t.TypeInMemo(L"new");
    TcxButton* button = ok ? t.Blob->OkButton() : t.Blob->CancelButton();
    ASSERT_TRUE(button->Visible());
    // BoundsRect is relative to the button's parent, so it is the parent that converts the centre
    // to screen coordinates.
    const TRect r = button->BoundsRect();
    const TPoint centre = button->Parent()->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    cxtest::ClickAt(centre);
    ASSERT_TRUE(PumpUntil([&] { return !t.Blob->DroppedDown(); }));
    const String value = VarToStr(t.Blob->EditValue());
    EXPECT_EQ(value.find(L"new") != String::npos, ok) << Utf8(value);
  }
}

// With nothing to accept, the popup has no OK button at all rather than a disabled one, and its
// other button is labelled as closing instead of cancelling.
TEST(cxBlobEdit, ReadOnlyPopupOffersOnlyCloseAndAReadOnlyMemo) {
  TBlobOnForm t;
  t.Blob->SetEditValue(Variant(String(L"kept")));
  t.Blob->Properties()->SetReadOnly(true);
  t.Open();
  ASSERT_NE(t.Blob->CancelButton(), nullptr);
  EXPECT_EQ(t.Blob->CancelButton()->Caption(), L"&Close");
  EXPECT_EQ(t.Blob->OkButton(), nullptr);
  EXPECT_TRUE(t.Memo()->Properties()->ReadOnly());
  // The keys really reach the memo and must leave its text alone. F4 follows because it is a
  // closing that would otherwise store a change.
  t.TypeInMemo(L"x");
  EXPECT_EQ(t.Memo()->Lines()->Text(), L"kept");
  t.PressToClose(VK_F4);
  EXPECT_EQ(t.Blob->EditValue(), Variant(String(L"kept")));
}

namespace {
// Overrides nothing: the test compares addresses to see that this very painter was passed on. The
// instance is static and so outlives the editors that point to it.
class TBlobTestSkin : public TcxCustomLookAndFeelPainter {};
const TBlobTestSkin BlobTestSkin;
}  // namespace

TEST(cxBlobEdit, PopupButtonsWearTheEditorsSkin) {
  TBlobOnForm t;
  t.Blob->Style()->LookAndFeel()->SetSkinPainter(&BlobTestSkin);
  t.Blob->ShortRefreshContainer(false);
  t.Open();
  // Checked before the buttons, so that a skin which didn't reach the editor itself isn't mistaken
  // for one the popup failed to pass on.
  ASSERT_EQ(t.Blob->EditViewInfo()->Painter, &BlobTestSkin);
  for (TcxButton* button : {t.Blob->OkButton(), t.Blob->CancelButton()}) {
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->LookAndFeel()->SkinPainter(), &BlobTestSkin);
  }
  t.PressToClose(VK_ESCAPE);
  t.Blob->Style()->LookAndFeel()->SetSkinPainter(nullptr);
}

// The character is sent to the closed editor but has to end up in the memo, which the keystroke
// itself brings up.
TEST(cxBlobEdit, ACharacterTypedIntoTheClosedEditorReplacesTheMemoText) {
  TBlobOnForm t;
  t.Blob->SetEditValue(Variant(String(L"long text")));
  t.Blob->Properties()->SetMemoAutoReplace(true);
  t.FocusInner(t.Blob);
  cxtest::SendInputs(UnicodeTextInputs(L"z"));
  // The order of the conditions matters: Memo() may be null until the popup is up, and is tested
  // before it is used. Waiting for exactly "z" also shows that the old text was replaced, not
  // added to.
  ASSERT_TRUE(PumpUntil([&] { return t.Blob->DroppedDown() && t.Memo() && t.Memo()->Lines()->Text() == L"z"; }));
  // The memo must count as modified although the character was first received by the editor; F4
  // then stores it.
  EXPECT_TRUE(t.Memo()->ModifiedAfterEnter());
  t.PressToClose(VK_F4);
  EXPECT_EQ(t.Blob->EditValue(), Variant(String(L"z")));
}

// Keeps one editor through a readable picture, unreadable bytes, a memo and a kind without popup
// content, to show that nothing of one stage is left in the next.
TEST(cxBlobEdit, PicturePopupTakesThePictureSizeAndAKindChangeReplacesTheContent) {
  TBlobOnForm t(bekPict);
  t.Blob->SetEditValue(Variant(BlobTestBitmapBytes(100, 80)));
  t.Open();
  // This pointer is used again over the following openings, which works because the popup keeps
  // its content object while the kind stays the same. It must not be used after the switch to
  // bekMemo below.
  auto* image = dynamic_cast<TcxPopupImage*>(t.Blob->Storage());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Picture()->Width(), 100);
  TSize content;
  t.Blob->GetPopupContentSize(content);
  // The content is the picture plus 4 in each direction: 100 by 80 becomes 104 by 84.
  EXPECT_EQ(content, TSize(104, 84));
  // Loading the value into the popup is not an edit.
  EXPECT_FALSE(image->EditModified());
  t.PressToClose(VK_ESCAPE);

  // Bytes that are no picture show an empty popup, never the last record's
  // picture; the menu offers Load and Save again once they are allowed again.
  t.Blob->SetEditValue(Variant(AnsiString("not a picture")));
  t.Blob->Properties()->SetShowExPopupItems(false);
  t.Open();
  EXPECT_EQ(image->Picture()->Graphic(), nullptr);
  EXPECT_FALSE(image->ImageProperties()->PopupMenuLayout()->MenuItems().Contains(pmiLoad));
  t.PressToClose(VK_ESCAPE);
  t.Blob->Properties()->SetShowExPopupItems(true);
  t.Open();
  EXPECT_TRUE(image->ImageProperties()->PopupMenuLayout()->MenuItems().Contains(pmiSave));
  t.PressToClose(VK_ESCAPE);
  // Showing an empty popup for these bytes must not clear them: the stored value is as it was set.
  EXPECT_EQ(t.Blob->EditValue(), Variant(AnsiString("not a picture")));

  t.Blob->Properties()->SetBlobEditKind(bekMemo);
  t.Open();
  EXPECT_NE(t.Memo(), nullptr);
  t.PressToClose(VK_ESCAPE);

  // A kind without a popup content opens nothing, not the last content.
  t.Blob->Properties()->SetBlobEditKind(bekOle);
  // Open() can't be used here, as it asserts that the popup appears. The pump gives a delayed
  // opening the chance to show before the check.
  t.Blob->SetDroppedDown(true);
  PumpQueuedMessages();
  EXPECT_FALSE(t.Blob->DroppedDown());
}

namespace {

struct TBlobFreer : cxtest::TEditFreer {
  // Fits the inherited freeing to the signature of the picture event, freeing whichever object
  // raised it.
  void FreeOnAssignPicture(TObject* Sender, TPicture*) { Free(Sender); }
};

}  // namespace

// Taking a pasted picture over from the popup runs the application's handlers
// (editing allowed, the picture assigned); each may free the editor. Closed by
// F4 or by the OK button, nothing of the editor runs on, and typing into the
// next editor works.
TEST(cxBlobEdit, AHandlerMayFreeTheEditorWhileThePopupsPictureIsTakenOver) {
  enum TClosing { F4, OkButton };
  // Bind attaches the case's handler to the editor made for that round. FreeAtCall picks the call
  // that frees: the last case lets the first question about editing pass and frees at the second,
  // once the picture has been assigned.
  struct Case {
    const char* Name;
    std::function<void(TcxBlobEdit*, TBlobFreer&)> Bind;
    TClosing Closing;
    int FreeAtCall = 1;
  } cases[] = {
      {"picture assigned, F4",
       [](TcxBlobEdit* ABlob, TBlobFreer& AFreer) {
         ABlob->Properties()->OnAssignPicture =
             TcxImageAssignPictureEvent::Bind<&TBlobFreer::FreeOnAssignPicture>(&AFreer);
       },
       F4},
      {"picture assigned, OK",
       [](TcxBlobEdit* ABlob, TBlobFreer& AFreer) {
         ABlob->Properties()->OnAssignPicture =
             TcxImageAssignPictureEvent::Bind<&TBlobFreer::FreeOnAssignPicture>(&AFreer);
       },
       OkButton},
      {"editing asked before the value is taken",
       [](TcxBlobEdit* ABlob, TBlobFreer& AFreer) {
         cxtest::BindFreeingHandler(ABlob, cxtest::TFreeingEvent::Editing, AFreer);
       },
       F4},
      {"editing asked after the picture is assigned",
       [](TcxBlobEdit* ABlob, TBlobFreer& AFreer) {
         cxtest::BindFreeingHandler(ABlob, cxtest::TFreeingEvent::Editing, AFreer);
       },
       OkButton, 2},
  };
  // Its width of 30 differs from the 100 of the stored picture, so the wait after the paste can
  // tell that the new picture has arrived.
  TObjectPtr<TBitmap> pasted(Make<TBitmap>());
  pasted->SetPixelFormat(pf24bit);
  pasted->SetSize(30, 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TBlobOnForm t(bekPict);
    TcxTextEdit* next = Make<TcxTextEdit>(t.Active.Form.get());
    next->SetParent(t.Active.Form.get());
    next->SetBounds(10, 160, 150, 24);
    t.Blob->SetEditValue(Variant(BlobTestBitmapBytes(100, 80)));
    t.Blob->Properties()->SetPictureAutoSize(false);
    t.Open();
    auto* image = dynamic_cast<TcxPopupImage*>(t.Blob->Storage());
    ASSERT_NE(image, nullptr);
    // Shift+Insert goes to whichever window has the focus, so the paste waits until the image has
    // it.
    ASSERT_TRUE(PumpUntil([&] { return image->Focused(); }));
    Clipboard()->Assign(pasted.get());
    cxtest::SendInputs({cxtest::KeyInput(VK_SHIFT, false), cxtest::KeyInput(VK_INSERT, false),
                        cxtest::KeyInput(VK_INSERT, true), cxtest::KeyInput(VK_SHIFT, true)});
    ASSERT_TRUE(PumpUntil([&] { return image->Picture()->Width() == 30; }));
    // The handler is bound after opening and pasting. Bound earlier, it could be called by those
    // steps and would free the editor before the closing under test, or throw off FreeAtCall.
    TBlobFreer freer;
    freer.FreeAtCall = c.FreeAtCall;
    c.Bind(t.Blob, freer);
    // Follows the editor's life from here on, as the raw pointer can't tell whether its object
    // still exists.
    TcxObjectLinkScope alive(t.Blob);
    // The keys are sent directly instead of through PressToClose, whose wait would read the freed
    // editor.
    if (c.Closing == F4) {
      cxtest::SendInputs({cxtest::KeyInput(VK_F4, false), cxtest::KeyInput(VK_F4, true)});
    } else {
      TcxButton* ok = t.Blob->OkButton();
      ASSERT_TRUE(ok && ok->Enabled());
      cxtest::ClickAt(ok->ClientToScreen(TPoint(ok->Width() / 2, ok->Height() / 2)));
    }
    cxtest::ExpectFreedAndTypingGoesOn(t, alive, freer, next);
  }
  // The clipboard is shared by the whole desktop, so the test's bitmap is not left on it.
  Clipboard()->Clear();
}

namespace {

// Frees what a case names from the first call of the picture class handler.
struct TBlobGraphicClassFreer : TObject {
  TObject* Victim = nullptr;
  int Calls = 0;
  void GraphicClass(TObject*, bool, TClass&) {
    // Frees on the first call alone: when the victim is the repository item the editor lives on
    // and may ask again, and a second free would hit a dead object. The class argument is left as
    // it came.
    if (++Calls == 1) TObject::Free(Victim);
  }
};

}  // namespace

// Without a fixed picture class, opening a picture popup asks the
// application's handler for the class to read the value in; the handler may
// free the editor, its form or the repository item whose settings it has.
// The opening ends, or goes on with the editor's own settings: nothing freed
// is touched, and typing into the next editor works.
TEST(cxBlobEdit, AGraphicClassHandlerThatFreesWhatThePopupNeedsEndsTheOpening) {
  enum TVictim { Editor, Form, RepositoryItem };
  const std::pair<const char*, TVictim> cases[] = {
      {"the editor", Editor}, {"the form", Form}, {"the repository item", RepositoryItem}};
  for (const auto& [name, victim] : cases) {
    SCOPED_TRACE(name);
    // Declared ahead of the form and the editors, so it is destroyed after them and covers their
    // whole life.
    THeapGuard guard;
    TNamedCase named(name);
    cxtest::TEditTyping t;
    TForm* form = t.Active.Form.get();
    cxtest::TEditAboveNext<TcxBlobEdit, TcxEditRepositoryBlobItem> f(form, victim == RepositoryItem);
    f.Properties->SetBlobEditKind(bekPict);
    // With no class set, the popup has to ask the handler. The editor is focused next because F4
    // comes in as real keyboard input.
    f.Properties->SetPictureGraphicClass(nullptr);
    t.FocusInner(f.Edit);
    TBlobGraphicClassFreer freer;
    // For the form, release() gives up the smart pointer's ownership; otherwise the form would be
    // deleted a second time at the end of the round.
    freer.Victim = victim == Editor ? static_cast<TObject*>(f.Edit)
                   : victim == Form ? static_cast<TObject*>(t.Active.Form.release())
                                    : static_cast<TObject*>(f.Item);
    TObjectWatch gone(freer.Victim);
    f.Edit->OnGetGraphicClass = TcxImageEditGraphicClassEvent::Bind<&TBlobGraphicClassFreer::GraphicClass>(&freer);
    cxtest::SendInputs(cxtest::KeyTapInputs({VK_F4}));
    ASSERT_TRUE(PumpUntil([&] { return !gone.Alive(); }));
    // Messages posted during the interrupted opening run now, while the guard is watching, so late
    // use of a freed object shows up as well.
    PumpQueuedMessages();
    EXPECT_EQ(freer.Calls, 1);
    // The form takes both editors with it, which leaves nothing to type into.
    if (victim == Form) continue;
    TcxCustomTextEdit* typed = f.Next;
    // Here the editor outlives the item and must have dropped its reference to it. The handler is
    // removed and the popup closed, as the opening may have gone through, before the next editor
    // gets the focus.
    if (victim == RepositoryItem) {
      EXPECT_EQ(f.Edit->RepositoryItem(), nullptr);
      f.Edit->OnGetGraphicClass = nullptr;
      f.Edit->SetDroppedDown(false);
    }
    t.FocusInner(typed);
    t.Type(L"42");
    EXPECT_EQ(t.InnerText(), L"42");
  }
}

// Compares the window's actual pixels with the image list's own drawing for the icon, and counts
// dark pixels for the text.
TEST(cxBlobEditPainting, IconStyleDrawsTheKindsIconAndTextStyleItsFirstLine) {
  TBlobOnForm t(bekAuto);
  t.Blob->Style()->SetColor(clWhite);
  t.Blob->Style()->SetTextColor(clBlack);
  PumpQueuedMessages();
  auto* info = static_cast<TcxBlobEditViewInfo*>(t.Blob->EditViewInfo());
  // A standalone editor's data is a memo.
  EXPECT_EQ(t.Blob->Properties()->BlobEditKind(), bekMemo);
  for (bool hasValue : {false, true}) {
    t.Blob->SetEditValue(hasValue ? Variant(String(L"text")) : Null());
    PumpQueuedMessages();
    // A memo has two icons, 2 for an empty value and 3 for one with data. This is asserted first
    // because the index is then used to draw the expected image.
    ASSERT_EQ(info->ImageIndex, hasValue ? 3 : 2);
    // The icon as the image list draws it on the editor's white.
    TObjectPtr<TBitmap> expected(Make<TBitmap>());
    expected->SetPixelFormat(pf24bit);
    expected->SetSize(18, 16);
    expected->Canvas()->Brush()->SetColor(clWhite);
    expected->Canvas()->FillRect(TRect(0, 0, 18, 16));
    cxBlobImages()->Draw(expected->Canvas(), 0, 0, info->ImageIndex);
    // Taken after the pump, when the repaint caused by the new value has been done. The icon must
    // match in all 288 pixels, with no tolerance for colour.
    TTestWindowPixels shown(t.Blob->Handle());
    int differing = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 18; ++x)
        if (shown.At(info->IconRect.Left + x, info->IconRect.Top + y) !=
            static_cast<COLORREF>(expected->Canvas()->GetPixel(x, y)))
          ++differing;
    EXPECT_EQ(differing, 0) << hasValue;
  }

  t.Blob->Properties()->SetBlobPaintStyle(TcxBlobPaintStyle::bpsText);
  t.Blob->SetEditValue(Variant(String(L"WWW\r\nsecond")));
  PumpQueuedMessages();
  // -1 means no icon: text style shows the first line in its place.
  EXPECT_EQ(info->ImageIndex, -1);
  EXPECT_EQ(info->Text, L"WWW");
  TTestWindowPixels shown(t.Blob->Handle());
  // Counts pixels with a red part below 96. The white background has 255 and the lighter edges of
  // smoothed letters stay above the limit, so what counts is the black of the strokes. A low
  // minimum keeps the check independent of the font.
  int dark = 0;
  for (int y = info->TextRect.Top; y < info->TextRect.Bottom; ++y)
    for (int x = info->TextRect.Left; x < info->TextRect.Right; ++x)
      if (GetRValue(shown.At(x, y)) < 96) ++dark;
  EXPECT_GT(dark, 10);
}

// Taking typed memo text over from the popup, closed by Ctrl+Enter, Escape
// or the OK button, runs the application's handlers (validation too, with
// ImmediatePost); each may free the editor. Nothing of the editor
// runs on (its memory is poisoned), and typing into the next editor works.
TEST(cxBlobEdit, AHandlerMayFreeTheEditorWhileThePopupsMemoTextIsTakenOver) {
  enum TClosing { CtrlEnter, Escape, OkButton };
  using cxtest::TFreeingEvent;
  // Escape is paired with the closed-up event, which is raised even when the text is dropped. The
  // remaining cases close in a way that accepts the text.
  const struct {
    const char* Name;
    TFreeingEvent Event;
    TClosing Closing;
  } cases[] = {
      {"change, Ctrl+Enter", TFreeingEvent::Change, CtrlEnter},
      {"value changed, OK", TFreeingEvent::EditValueChanged, OkButton},
      {"validate, Ctrl+Enter", TFreeingEvent::Validate, CtrlEnter},
      {"closed up, OK", TFreeingEvent::CloseUp, OkButton},
      {"closed up, Escape", TFreeingEvent::CloseUp, Escape},
      {"editing, Ctrl+Enter", TFreeingEvent::Editing, CtrlEnter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    THeapGuard guard;
    TNamedCase named(c.Name);
    TBlobOnForm t;
    TcxTextEdit* next = Make<TcxTextEdit>(t.Active.Form.get());
    next->SetParent(t.Active.Form.get());
    next->SetBounds(10, 160, 150, 24);
    // Makes closing the popup post the value at once, which is what brings validation into the
    // takeover.
    t.Blob->Properties()->SetImmediatePost(true);
    t.Blob->SetEditValue(Variant(String(L"old")));
    t.FocusInner(t.Blob);
    t.Open();
    t.TypeInMemo(L"new");
    // Bound after the typing, so that the events counted are those of the closing and not those of
    // opening or editing.
    cxtest::TEditFreer freer;
    cxtest::BindFreeingHandler(t.Blob, c.Event, freer);
    TcxObjectLinkScope alive(t.Blob);
    if (c.Closing == OkButton) {
      TcxButton* ok = t.Blob->OkButton();
      ASSERT_TRUE(ok && ok->Enabled());
      cxtest::ClickAt(ok->ClientToScreen(TPoint(ok->Width() / 2, ok->Height() / 2)));
    } else if (c.Closing == CtrlEnter) {
      cxtest::SendInputs({cxtest::KeyInput(VK_CONTROL, false), cxtest::KeyInput(VK_RETURN, false),
                          cxtest::KeyInput(VK_RETURN, true), cxtest::KeyInput(VK_CONTROL, true)});
    } else {
      cxtest::SendInputs(cxtest::KeyTapInputs({VK_ESCAPE}));
    }
    cxtest::ExpectFreedAndTypingGoesOn(t, alive, freer, next);
  }
}

// Opening the popup by F4 or Alt+Down runs the application's handler as the
// popup is made; it may free the editor, of either kind: the opening ends,
// and typing into the next editor works.
TEST(cxBlobEdit, AnInitPopupHandlerThatFreesTheEditorEndsTheOpening) {
  // Runs both kinds with both key combinations, four rounds in all, as each kind makes its own
  // popup content.
  for (TcxBlobEditKind kind : {bekMemo, bekPict}) {
    for (bool altDown : {false, true}) {
      SCOPED_TRACE(testing::Message() << (kind == bekMemo ? "memo" : "picture") << (altDown ? ", Alt+Down" : ", F4"));
      // The helper is given a way to make the editor, the event whose handler frees it, and the
      // input that sets it off. The kind is set before the value so that the value is taken as
      // that kind. For Alt+Down, Alt is held around the whole tap, since Down alone does not open
      // the popup.
      cxtest::ExpectInputMayFreeEditor(
          [kind](TForm* AForm) {
            auto* blob = Make<TcxBlobEdit>(AForm);
            blob->Properties()->SetBlobEditKind(kind);
            blob->SetEditValue(kind == bekMemo ? Variant(String(L"胡桃木")) : Variant(BlobTestBitmapBytes(20, 10)));
            return blob;
          },
          cxtest::TFreeingEvent::InitPopup,
          altDown ? std::vector<INPUT>{cxtest::KeyInput(VK_MENU, false), cxtest::KeyInput(VK_DOWN, false),
                                       cxtest::KeyInput(VK_DOWN, true), cxtest::KeyInput(VK_MENU, true)}
                  : cxtest::KeyTapInputs({VK_F4}));
    }
  }
}
