#include "platform/WinApi.h"
#include "editors/family/cxButtons.h"
#include "editors/family/cxLookAndFeelRadioButton.h"

#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxLookAndFeelPaintersNative.h"
#include "foundation/cxLookAndFeelPaintersStandard.h"
#include "foundation/dxThemeManager.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/MouseInput.h"
#include "tests/support/TestDib.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace {

// A strip of square sub-images, each filled with its own colour.
Owned<TBitmap> ButtonTestStrip(int ASize, std::vector<TColor> AColors) {
  auto bitmap = MakeOwned<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(ASize * int(AColors.size()), ASize);
  for (size_t i = 0; i < AColors.size(); ++i) {
    bitmap->Canvas()->Brush()->SetColor(AColors[i]);
    bitmap->Canvas()->FillRect(TRect(int(i) * ASize, 0, int(i + 1) * ASize, ASize));
  }
  // Transparent corners: the bottom-left pixel names the transparent colour.
  for (size_t i = 0; i < AColors.size(); ++i)
    SetPixelV(bitmap->Canvas()->Handle(), int(i) * ASize, ASize - 1, RGB(255, 0, 255));
  return bitmap;
}

class TButtonDib : public TTestDib {
 public:
  using TTestDib::TTestDib;
  COLORREF At(int x, int y) const {
    const DWORD raw = RawAt(x, y);
    return RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
  }
  bool SameAs(const TButtonDib& AOther) const {
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < Width(); ++x)
        if (At(x, y) != AOther.At(x, y)) return false;
    return true;
  }
};

// The button as its window draws it: the system button asks its owner to
// draw into the given DC, with the pushed and focus states it keeps.
void PrintButton(TcxCustomButton* AButton, TButtonDib& ADib) {
  SendMessageW(AButton->WindowHandle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(ADib.DC()), PRF_CLIENT);
}

// From the mouse: the pointer moves to the point of the button, then the left
// button goes down or up as the message names it (WM_MOUSEMOVE: neither);
// the capture decides who gets it.
void SendButtonMouse(TcxCustomButton* AButton, UINT AMessage, TPoint AClient) {
  const TPoint screen = AButton->ClientToScreen(AClient);
  const DWORD buttons = AMessage == WM_LBUTTONDOWN ? MOUSEEVENTF_LEFTDOWN
                        : AMessage == WM_LBUTTONUP ? MOUSEEVENTF_LEFTUP
                                                   : 0;
  ASSERT_TRUE(SendMouseInput({{screen.X, screen.Y, 0}, {screen.X, screen.Y, buttons}}));
}

void ClickButton(TcxCustomButton* AButton, TPoint AClient) {
  SendButtonMouse(AButton, WM_MOUSEMOVE, AClient);
  SendButtonMouse(AButton, WM_LBUTTONDOWN, AClient);
  SendButtonMouse(AButton, WM_LBUTTONUP, AClient);
  PumpQueuedMessages();
}

struct TButtonClickLog : TObject {
  int Clicks = 0;
  int Popups = 0;
  TPoint PopupPoint;
  TPopupMenu* Menu = nullptr;
  void Clicked(TObject*) { ++Clicks; }
  // Unless the test closes the menu itself, the menu loop ends at the
  // Escape key typed as the menu opens.
  bool ClosesItself = true;
  void Popped(TObject*) {
    ++Popups;
    PopupPoint = Menu->PopupPoint();
    if (!ClosesItself) return;
    const std::vector<INPUT> escape = KeyInputs({{WORD(VK_ESCAPE), false}, {WORD(VK_ESCAPE), true}});
    SendInput(UINT(escape.size()), const_cast<INPUT*>(escape.data()), sizeof(INPUT));
  }
};

// Buttons on a shown form, with a drop-down menu that closes itself.
struct TButtonForm {
  Owned<TForm> Form{Make<TForm>(nullptr, 0)};
  TPopupMenu* Menu;
  TButtonClickLog Log;

  TButtonForm() {
    Form->SetBounds(40, 40, 360, 240);
    Form->SetColor(clLime);
    Menu = Make<TPopupMenu>(Form.get());
    auto* item = Make<TMenuItem>(Menu);
    item->SetCaption(L"Entry");
    Menu->Items()->Add(item);
    Menu->OnPopup = TNotifyEvent::Bind<&TButtonClickLog::Popped>(&Log);
    Log.Menu = Menu;
    Form->Show();
    PumpQueuedMessages();
  }
  TcxButton* Add(int ALeft, int ATop, int AWidth = 90, int AHeight = 30) {
    auto* button = Make<TcxButton>(Form.get());
    button->SetParent(Form.get());
    button->SetBounds(ALeft, ATop, AWidth, AHeight);
    button->OnClick = TNotifyEvent::Bind<&TButtonClickLog::Clicked>(&Log);
    button->HandleNeeded();
    return button;
  }
};

}  // namespace

// ---- glyph

TEST(cxButtonGlyph, NumGlyphsFollowTheStrip) {
  struct TCase {
    int Width, Height, NumGlyphs;
  } cases[] = {{64, 16, 4}, {48, 16, 3}, {32, 16, 2}, {16, 16, 1}, {80, 16, 1}, {20, 16, 1}};
  for (const TCase& c : cases) {
    auto glyph = MakeOwned<TcxButtonGlyph>(nullptr);
    auto bitmap = MakeOwned<TBitmap>();
    bitmap->SetSize(c.Width, c.Height);
    glyph->SetGlyph(bitmap.get());
    EXPECT_EQ(glyph->NumGlyphs(), c.NumGlyphs) << c.Width << "x" << c.Height;
    EXPECT_EQ(glyph->GlyphSize().cx, c.Width / c.NumGlyphs) << c.Width << "x" << c.Height;
  }
  auto glyph = MakeOwned<TcxButtonGlyph>(nullptr);
  for (auto [given, kept] : {std::pair{0, 1}, {2, 2}, {3, 3}, {7, 4}}) {
    glyph->SetNumGlyphs(given);
    EXPECT_EQ(glyph->NumGlyphs(), kept) << given;
  }
}

// A list image is cut into NumGlyphs like a strip; the images made of it go
// when it goes (index -1 or no list), and the shared list with them.
TEST(cxButtonGlyph, AListImageIsCutByNumGlyphsAndItsImagesGoWithIt) {
  auto owner = MakeOwned<TComponent>(nullptr);
  auto* images = Make<TImageList>(owner.get(), 32, 16);
  TObjectPtr<TBitmap> bitmap(Make<TBitmap>());
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(32, 16);
  images->Add(bitmap.get(), nullptr);
  auto glyph = MakeOwned<TcxButtonGlyph>(nullptr);
  glyph->SetImageList(images);
  glyph->SetImageIndex(0);
  EXPECT_EQ(glyph->GlyphSize(), TSize(32, 16));
  glyph->SetNumGlyphs(2);
  EXPECT_EQ(glyph->GlyphSize(), TSize(16, 16));
  for (bool dropTheList : {false, true}) {
    glyph->CreateButtonImage(cxbsNormal);
    ASSERT_NE(glyph->GlyphList(), nullptr) << dropTheList;
    if (dropTheList)
      glyph->SetImageList(nullptr);
    else
      glyph->SetImageIndex(-1);
    EXPECT_EQ(glyph->GlyphList(), nullptr) << dropTheList;
    EXPECT_EQ(glyph->SlotOf(0), -1) << dropTheList;
    EXPECT_EQ(cxButtonGlyphCache()->ListCount(), 0) << dropTheList;
    EXPECT_EQ(glyph->GlyphSize(), TSize(0, 0)) << dropTheList;
    glyph->SetImageList(images);
    glyph->SetImageIndex(0);
  }
}

// The images made of a list image are kept until the glyph changes; a change
// of the list itself (an image replaced, the list emptied and filled at
// another size) is a change of the glyph: what is drawn next is the list's
// image as it is now, never the one kept from before.
TEST(cxButtonGlyph, AChangedListImageIsDrawnAnew) {
  const TColor red = TColor(RGB(200, 0, 0)), blue = TColor(RGB(0, 0, 200));
  auto owner = MakeOwned<TComponent>(nullptr);
  auto* images = Make<TImageList>(owner.get(), 16, 16);
  images->Add(ButtonTestStrip(16, {red}).get(), nullptr);
  auto glyph = MakeOwned<TcxButtonGlyph>(nullptr);
  glyph->SetImageList(images);
  glyph->SetImageIndex(0);
  auto shownAt = [&](int AX, int AY) {
    TButtonDib dib(30, 30);
    auto canvas = MakeOwned<TCanvas>();
    canvas->SetHandle(dib.DC());
    auto cx = MakeOwned<TcxCanvas>(canvas.get());
    glyph->DrawImage(cx.get(), TPoint{2, 2}, cxbsNormal);
    canvas->SetHandle(nullptr);
    return dib.At(AX, AY);
  };
  ASSERT_EQ(shownAt(10, 10), COLORREF(red));
  images->Replace(0, ButtonTestStrip(16, {blue}).get(), nullptr);
  EXPECT_EQ(shownAt(10, 10), COLORREF(blue)) << "an image replaced";
  images->SetWidth(24);
  images->SetHeight(24);
  images->Add(ButtonTestStrip(24, {red}).get(), nullptr);
  EXPECT_EQ(glyph->GlyphSize(), TSize(24, 24));
  EXPECT_EQ(shownAt(23, 23), COLORREF(red)) << "the list filled again at another size";
  EXPECT_EQ(glyph->GlyphList()->Width(), 24);
}

// A button's image comes from its action's list; the list may be freed
// while the button stays (a shared list replaced) and the button's window is
// made only later, by showing it or by a new Kind: the glyph lets the list
// go as it is freed and makes no image from it.
TEST(cxButtonGlyph, AnActionsImageListFreedBeforeTheWindowIsLetGo) {
  for (bool remade : {false, true}) {
    SCOPED_TRACE(remade ? "the window made anew, disabled" : "the window made first");
    THeapGuard heap;
    auto form = MakeOwned<TForm>(nullptr, 0);
    auto* images = Make<TImageList>(form.get(), 16, 16);
    TObjectPtr<TBitmap> bitmap(Make<TBitmap>());
    bitmap->SetSize(16, 16);
    images->Add(bitmap.get(), nullptr);
    auto* actions = Make<TActionList>(form.get());
    actions->SetImages(images);
    auto* action = Make<TAction>(form.get());
    action->SetActionList(actions);
    action->SetImageIndex(0);
    action->SetEnabled(!remade);
    auto* button = Make<TcxButton>(form.get());
    button->SetParent(form.get());
    button->SetAction(action);
    ASSERT_EQ(button->ButtonGlyph()->ImageList(), images);
    if (remade) {
      form->Show();
      PumpQueuedMessages();
    }
    TObject::Free(images);
    EXPECT_EQ(button->ButtonGlyph()->ImageList(), nullptr);
    EXPECT_EQ(button->ButtonGlyph()->GlyphSize(), TSize(0, 0));
    if (remade) button->SetKind(cxbkDropDown);
    form->Show();
    PumpQueuedMessages();
    button->Repaint();
  }
}

TEST(cxButtonGlyph, LayoutTable) {
  const TRect client(10, 20, 110, 50);   // 100 x 30
  struct TCase {
    const char* Name;
    TButtonLayout Layout;
    int Margin, Spacing;
    TPoint Glyph;
    TRect Text;
  } cases[] = {
      // A third of the free 44 pixels each side and between.
      {"centred", blGlyphLeft, -1, -1, {10 + 14, 20 + 7}, {10 + 44, 20 + 7, 10 + 84, 20 + 21}},
      {"given spacing", blGlyphLeft, -1, 4, {10 + 20, 20 + 7}, {10 + 40, 20 + 7, 10 + 80, 20 + 21}},
      // Spacing (100 - 21 - 40) div 2 = 19 between the text and the glyph.
      {"given margin", blGlyphRight, 5, -1, {10 + 79, 20 + 7}, {10 + 20, 20 + 7, 10 + 60, 20 + 21}},
      {"top", blGlyphTop, 2, 1, {10 + 42, 20 + 2}, {10 + 30, 20 + 19, 10 + 70, 20 + 33}},
      {"bottom", blGlyphBottom, 2, 1, {10 + 42, 20 + 12}, {10 + 30, 20 - 3, 10 + 70, 20 + 11}},
  };
  for (const TCase& c : cases) {
    const TcxButtonGlyphLayout layout =
        cxCalcButtonGlyphLayout(client, TPoint{0, 0}, TSize{16, 16}, TSize{40, 14}, c.Layout, c.Margin, c.Spacing);
    EXPECT_EQ(layout.GlyphPos, c.Glyph) << c.Name;
    EXPECT_EQ(layout.TextBounds, c.Text) << c.Name;
  }
  // No caption: no spacing; the pressed shift moves both.
  const TcxButtonGlyphLayout alone =
      cxCalcButtonGlyphLayout(client, TPoint{1, 1}, TSize{16, 16}, TSize{0, 0}, blGlyphLeft, -1, 4);
  EXPECT_EQ(alone.Spacing, 0);
  EXPECT_EQ(alone.GlyphPos, TPoint(10 + 42 + 1, 20 + 7 + 1));
  // A margin and a spacing at the top of their range put glyph and caption
  // beyond the button, not back inside it.
  const int most = std::numeric_limits<int>::max();
  auto outside = [&](const TRect& R) {
    return R.Right <= client.Left || R.Left >= client.Right || R.Bottom <= client.Top || R.Top >= client.Bottom;
  };
  for (TButtonLayout order : {blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom}) {
    SCOPED_TRACE(int(order));
    const TcxButtonGlyphLayout beyond =
        cxCalcButtonGlyphLayout(client, TPoint{0, 0}, TSize{16, 16}, TSize{40, 14}, order, most, most);
    EXPECT_TRUE(outside(TRect(beyond.GlyphPos.X, beyond.GlyphPos.Y, beyond.GlyphPos.X + 16, beyond.GlyphPos.Y + 16)));
    EXPECT_TRUE(outside(beyond.TextBounds));
  }
}

TEST(cxButtonGlyph, StateImagesComeFromTheirSubImage) {
  const TColor red = TColor(RGB(200, 0, 0)), green = TColor(RGB(0, 160, 0)), blue = TColor(RGB(0, 0, 200));
  auto canvasFor = [](TButtonDib& ADib) {
    auto canvas = MakeOwned<TCanvas>();
    canvas->SetHandle(ADib.DC());
    return canvas;
  };
  struct TCase {
    const char* Name;
    std::vector<TColor> Strip;
    TcxButtonState State;
    COLORREF Shown;
  } cases[] = {
      {"pressed, two glyphs", {red, green}, cxbsPressed, COLORREF(red)},
      {"pressed, three glyphs", {red, green, blue}, cxbsPressed, COLORREF(blue)},
      {"disabled, two glyphs", {red, green}, cxbsDisabled, COLORREF(green)},
      {"hot", {red, green, blue}, cxbsHot, COLORREF(red)},
  };
  for (const TCase& c : cases) {
    auto glyph = MakeOwned<TcxButtonGlyph>(nullptr);
    glyph->SetGlyph(ButtonTestStrip(16, c.Strip).get());
    TButtonDib dib(20, 20);
    auto canvas = canvasFor(dib);
    auto cx = MakeOwned<TcxCanvas>(canvas.get());
    glyph->DrawImage(cx.get(), TPoint{2, 2}, c.State);
    canvas->SetHandle(nullptr);
    EXPECT_EQ(dib.At(10, 10), c.Shown) << c.Name;
    // The transparent corner lets the background through.
    EXPECT_EQ(dib.At(2, 17), RGB(0, 0, 0)) << c.Name;
  }
  // One glyph: the disabled image is the glyph drawn disabled, not the glyph.
  auto glyph = MakeOwned<TcxButtonGlyph>(nullptr);
  glyph->SetGlyph(ButtonTestStrip(16, {red}).get());
  TButtonDib dib(20, 20);
  auto canvas = canvasFor(dib);
  auto cx = MakeOwned<TcxCanvas>(canvas.get());
  glyph->DrawImage(cx.get(), TPoint{2, 2}, cxbsDisabled);
  canvas->SetHandle(nullptr);
  EXPECT_NE(dib.At(10, 10), COLORREF(red));
  EXPECT_NE(dib.At(10, 10), RGB(0, 0, 0));
}

// An image with an alpha channel, from a strip or from the library's image
// list: its half-transparent pixels blend with what is under them, enabled
// and disabled alike, and the disabled look is grey, without a tint.
TEST(cxButtonGlyph, AnAlphaImageBlendsItsSoftPixels) {
  auto strip = MakeOwned<TBitmap>();
  strip->SetPixelFormat(pf32bit);
  strip->SetSize(16, 16);
  for (int y = 0; y < 16; ++y) {
    auto* row = static_cast<DWORD*>(strip->ScanLine(y));
    for (int x = 0; x < 16; ++x)
      // Premultiplied: half-transparent red in the middle, clear around it,
      // an opaque green column at the right.
      row[x] = x >= 12 ? 0xFF00A000u : x >= 4 && y >= 4 && y < 12 ? 0x80800000u : 0u;
  }
  auto list = MakeOwned<TcxImageList>(nullptr, 16, 16);
  list->Add(strip.get(), nullptr);
  for (bool fromList : {false, true})
    for (TcxButtonState state : {cxbsNormal, cxbsDisabled}) {
      SCOPED_TRACE(std::string(fromList ? "list, " : "strip, ") + (state == cxbsNormal ? "enabled" : "disabled"));
      auto glyph = MakeOwned<TcxButtonGlyph>(nullptr);
      if (fromList) {
        glyph->SetImageList(list.get());
        glyph->SetImageIndex(0);
      } else {
        glyph->SetGlyph(strip.get());
      }
      TButtonDib dib(20, 20);
      auto canvas = MakeOwned<TCanvas>();
      canvas->SetHandle(dib.DC());
      canvas->Brush()->SetColor(clWhite);
      canvas->FillRect(TRect(0, 0, 20, 20));
      auto cx = MakeOwned<TcxCanvas>(canvas.get());
      glyph->DrawImage(cx.get(), TPoint{2, 2}, state);
      canvas->SetHandle(nullptr);
      const COLORREF soft = dib.At(10, 10);
      // Half of white shows through: no channel is dark.
      EXPECT_GT(GetGValue(soft), 0x60);
      EXPECT_GT(GetBValue(soft), 0x60);
      if (state == cxbsNormal) {
        EXPECT_GT(GetRValue(soft), 0xF0);
      }
      EXPECT_EQ(dib.At(3, 3), RGB(255, 255, 255)) << "the clear pixels show the background";
      if (state != cxbsDisabled) continue;
      for (COLORREF grey : {soft, dib.At(16, 10)}) {
        EXPECT_LE(std::abs(int(GetRValue(grey)) - int(GetGValue(grey))), 8) << std::hex << grey;
        EXPECT_LE(std::abs(int(GetBValue(grey)) - int(GetGValue(grey))), 8) << std::hex << grey;
      }
    }
}

TEST(cxButtonGlyphCache, ListsAreSharedBySizeAndFreedWithTheLastGlyph) {
  ASSERT_EQ(cxButtonGlyphCache(), nullptr);
  auto first = MakeOwned<TcxButtonGlyph>(nullptr);
  auto second = MakeOwned<TcxButtonGlyph>(nullptr);
  auto other = MakeOwned<TcxButtonGlyph>(nullptr);
  ASSERT_NE(cxButtonGlyphCache(), nullptr);
  first->SetGlyph(ButtonTestStrip(16, {clRed, clGreen}).get());
  second->SetGlyph(ButtonTestStrip(16, {clBlue}).get());
  other->SetGlyph(ButtonTestStrip(24, {clBlue}).get());
  const int a = first->CreateButtonImage(cxbsNormal);
  const int b = first->CreateButtonImage(cxbsDisabled);
  const int c = second->CreateButtonImage(cxbsNormal);
  other->CreateButtonImage(cxbsNormal);
  ASSERT_NE(first->GlyphList(), nullptr);
  EXPECT_EQ(first->GlyphList(), second->GlyphList());
  EXPECT_NE(first->GlyphList(), other->GlyphList());
  EXPECT_EQ(cxButtonGlyphCache()->ListCount(), 2);
  EXPECT_EQ(first->GlyphList()->Count(), 3);
  EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{0, 1, 2}));
  // A new glyph releases its images; their slots go to the next image made.
  TcxGlyphList* shared = first->GlyphList();
  first->SetGlyph(ButtonTestStrip(16, {clYellow}).get());
  EXPECT_EQ(shared->Count(), 1);
  EXPECT_EQ(first->CreateButtonImage(cxbsNormal), 0);
  EXPECT_EQ(shared->ImageCount(), 3) << "freed slots are reused, not appended";
  first.reset();
  second.reset();
  EXPECT_EQ(cxButtonGlyphCache()->ListCount(), 1);
  other.reset();
  EXPECT_EQ(cxButtonGlyphCache(), nullptr);
}

// ---- colours and state

TEST(cxButtonColors, StateColoursFallBackAsTheLookExpects) {
  auto button = MakeOwned<TcxButton>(nullptr);
  TcxButtonColors* colors = button->Colors();
  EXPECT_EQ(colors->GetStateColor(cxbsHot), clDefault);
  colors->SetColor(cxbcHot, clRed);
  colors->SetColor(cxbcDefault, clBlue);
  colors->SetColor(cxbcNormalText, clYellow);
  struct TCase {
    TcxButtonState State;
    TColor Face, Text;
  } cases[] = {
      {cxbsHot, clRed, clYellow},
      {cxbsNormal, clBlue, clYellow},   // an unassigned Normal takes Default
      {cxbsDefault, clBlue, clYellow},   // an unassigned DefaultText takes NormalText
      {cxbsPressed, clDefault, clYellow},   // others take the stored Normal
      {cxbsDisabled, clDefault, clYellow},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(colors->GetStateColor(c.State), c.Face) << int(c.State);
    EXPECT_EQ(colors->GetStateTextColor(c.State), c.Text) << int(c.State);
  }
  // clNone unassigns; the set is the designer's only.
  colors->SetColor(cxbcHot, clNone);
  EXPECT_FALSE(colors->AssignedColors().Contains(cxbcHot));
  EXPECT_EQ(colors->Hot(), clDefault);
  colors->SetAssignedColors(TcxButtonAssignedColors());
  EXPECT_TRUE(colors->AssignedColors().Contains(cxbcDefault)) << "ignored at run time";
  // A popup menu of another kind is kept as none.
  auto notAMenu = MakeOwned<TComponent>(nullptr);
  button->SetPopupMenuComponent(notAMenu.get());
  EXPECT_EQ(button->PopupMenuComponent(), nullptr);
  auto menu = MakeOwned<TPopupMenu>(nullptr);
  button->SetPopupMenuComponent(menu.get());
  EXPECT_EQ(button->PopupMenuComponent(), menu.get());
  // The platform's setter reaches the same slot.
  button->SetPopupMenuComponent(nullptr);
  button->SetPopupMenu(menu.get());
  EXPECT_EQ(button->PopupMenuComponent(), menu.get());
  EXPECT_EQ(button->PopupMenu(), menu.get());
  menu.reset();
  EXPECT_EQ(button->PopupMenuComponent(), nullptr) << "the menu told the button it went";
  // Margin accepts -1 and above only.
  button->SetMargin(-2);
  EXPECT_EQ(button->Margin(), -1);
  button->SetMargin(3);
  EXPECT_EQ(button->Margin(), 3);
}

TEST(cxButtonInput, ClickWithTheMouseDrawsThePressedFaceAndClicksOnce) {
  TButtonForm form;
  TcxButton* button = form.Add(20, 20);
  button->LookAndFeel()->SetNativeStyle(false);
  button->LookAndFeel()->SetKind(lfStandard);
  button->Colors()->SetColor(cxbcNormal, TColor(RGB(200, 0, 0)));
  button->Colors()->SetColor(cxbcPressed, TColor(RGB(0, 0, 200)));
  TButtonDib dib(90, 30);
  PrintButton(button, dib);
  EXPECT_EQ(dib.At(8, 5), RGB(200, 0, 0));
  SendButtonMouse(button, WM_MOUSEMOVE, TPoint{10, 10});
  SendButtonMouse(button, WM_LBUTTONDOWN, TPoint{10, 10});
  PrintButton(button, dib);
  EXPECT_EQ(dib.At(8, 5), RGB(0, 0, 200));
  EXPECT_EQ(form.Log.Clicks, 0);
  SendButtonMouse(button, WM_LBUTTONUP, TPoint{10, 10});
  PumpQueuedMessages();
  EXPECT_EQ(form.Log.Clicks, 1);
  PrintButton(button, dib);
  EXPECT_EQ(dib.At(8, 5), RGB(200, 0, 0));
}

TEST(cxButtonInput, EachLookDrawsTheFaceOfItsPainter) {
  TButtonForm form;
  TcxButton* button = form.Add(20, 20);
  // What a painter draws for a plain button of this size and state.
  auto painted = [](TcxCustomLookAndFeelPainterClass APainter, TcxButtonState AState, TButtonDib& ADib) {
    auto canvas = MakeOwned<TCanvas>();
    canvas->SetHandle(ADib.DC());
    auto cx = MakeOwned<TcxCanvas>(canvas.get());
    APainter->DrawButton(cx.get(), TRect(0, 0, 90, 30), L"", AState, true, clDefault, clDefault, false, false);
    canvas->SetHandle(nullptr);
  };
  struct TCase {
    const char* Name;
    TcxLookAndFeelKind Kind;
    bool Native;
    TcxCustomLookAndFeelPainterClass Expected;
  } cases[] = {
      {"classic", lfStandard, false, TcxStandardLookAndFeelPainter::Instance()},
      {"visual styles", lfStandard, true,
       dxIsThemeUsableFor(totButton) ? TcxWinXPLookAndFeelPainter::Instance()
                                     : TcxStandardLookAndFeelPainter::Instance()},
      // Buttons never draw in the Office 2003 style.
      {"Office 2003", lfOffice11, false,
       dxIsThemeUsableFor(totButton) ? TcxWinXPLookAndFeelPainter::Instance()
                                     : TcxStandardLookAndFeelPainter::Instance()},
  };
  for (const TCase& c : cases) {
    button->LookAndFeel()->SetKind(c.Kind);
    button->LookAndFeel()->SetNativeStyle(c.Native);
    EXPECT_EQ(button->GetPainter(), c.Expected) << c.Name;
    for (TcxButtonState state : {cxbsNormal, cxbsPressed}) {
      if (state == cxbsPressed) {
        SendButtonMouse(button, WM_MOUSEMOVE, TPoint{10, 10});
        SendButtonMouse(button, WM_LBUTTONDOWN, TPoint{10, 10});
      }
      TButtonDib shown(90, 30), expected(90, 30);
      PrintButton(button, shown);
      // A focused button draws as the default one, one under the pointer hot.
      const TcxButtonState drawn = button->GetButtonState();
      EXPECT_EQ(drawn == cxbsPressed, state == cxbsPressed) << c.Name;
      painted(c.Expected, drawn, expected);
      // Inside the face, away from the focus rectangle and from the edges
      // that a themed button blends over its parent.
      for (TPoint p : {TPoint{20, 8}, TPoint{45, 15}, TPoint{70, 22}})
        EXPECT_EQ(shown.At(p.X, p.Y), expected.At(p.X, p.Y)) << c.Name << " " << int(state) << " at " << p.X;
    }
    SendButtonMouse(button, WM_LBUTTONUP, TPoint{10, 10});
    PumpQueuedMessages();
  }
}

// The caption is drawn in the button's font colour unless a text colour is
// assigned for the state; a disabled caption takes the look's disabled colour.
TEST(cxButtonInput, TheCaptionTakesTheFontColourUnlessATextColourIsAssigned) {
  TButtonForm form;
  TcxButton* button = form.Add(20, 20);
  button->LookAndFeel()->SetNativeStyle(false);
  button->LookAndFeel()->SetKind(lfStandard);
  button->SetCaption(L"WWWW");
  const COLORREF red = RGB(200, 0, 0), blue = RGB(0, 0, 200);
  button->Font()->SetColor(TColor(red));
  auto inked = [&](COLORREF AColor) {
    TButtonDib dib(90, 30);
    PrintButton(button, dib);
    int count = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 90; ++x) count += dib.At(x, y) == AColor;
    return count;
  };
  EXPECT_GT(inked(red), 0) << "the font colour";
  button->Colors()->SetColor(cxbcNormalText, TColor(blue));
  EXPECT_GT(inked(blue), 0) << "an assigned text colour";
  EXPECT_EQ(inked(red), 0) << "an assigned text colour";
  button->SetEnabled(false);
  EXPECT_EQ(inked(red), 0) << "disabled";
  EXPECT_GT(inked(ColorToRGB(clBtnShadow)), 0) << "disabled";
}

TEST(cxButtonInput, DrawParamsColourTheFaceAndTheArrowPart) {
  TButtonForm form;
  TcxButton* button = form.Add(20, 20, 100, 30);
  button->SetKind(cxbkDropDownButton);
  button->LookAndFeel()->SetNativeStyle(false);
  button->LookAndFeel()->SetKind(lfStandard);
  struct TPainted : TObject {
    void Params(TcxCustomButton*, TcxButtonState AState, TColor& AColor, TFont*) {
      AColor = AState == cxbsNormal || AState == cxbsDefault ? TColor(RGB(0, 150, 0)) : TColor(RGB(150, 0, 150));
    }
  } painted;
  button->OnGetDrawParams = TcxButtonGetDrawParamsEvent::Bind<&TPainted::Params>(&painted);
  TButtonDib dib(100, 30);
  PrintButton(button, dib);
  EXPECT_EQ(dib.At(6, 5), RGB(0, 150, 0)) << "main part";
  EXPECT_EQ(dib.At(95, 5), RGB(0, 150, 0)) << "arrow part";
}

TEST(cxButtonInput, SpeedButtonGroupKeepsOneButtonDown) {
  TButtonForm form;
  TcxButton* buttons[3];
  for (int i = 0; i < 3; ++i) {
    buttons[i] = form.Add(10 + i * 100, 10);
    buttons[i]->SetCanBeFocused(false);
    buttons[i]->SetGroupIndex(1);
  }
  auto downs = [&] {
    std::vector<bool> r;
    for (TcxButton* b : buttons) r.push_back(b->Down());
    return r;
  };
  ClickButton(buttons[0], TPoint{10, 10});
  EXPECT_EQ(downs(), (std::vector<bool>{true, false, false}));
  EXPECT_FALSE(buttons[0]->Focused()) << "a speed button that takes no focus";
  ClickButton(buttons[2], TPoint{10, 10});
  EXPECT_EQ(downs(), (std::vector<bool>{false, false, true}));
  // The down button of a group stays down...
  ClickButton(buttons[2], TPoint{10, 10});
  EXPECT_EQ(downs(), (std::vector<bool>{false, false, true}));
  // ...unless all may be up; the option reached the whole group.
  buttons[1]->SetAllowAllUp(true);
  EXPECT_TRUE(buttons[2]->AllowAllUp());
  ClickButton(buttons[2], TPoint{10, 10});
  EXPECT_EQ(downs(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(form.Log.Clicks, 4);
  // Outside a group a button is never down.
  TcxButton* single = form.Add(10, 100);
  single->SetDown(true);
  EXPECT_FALSE(single->Down());
}

// A speed button takes the mouse while it is pressed. Its mouse handlers may
// make it a button that takes the focus (or the other way round) before the
// release: the release still lets the mouse go, so that the next click
// reaches the control under it.
TEST(cxButtonInput, AButtonMadeFocusableWhilePressedLetsTheMouseGo) {
  struct TFocusSwitch : TObject {
    TcxButton* Button = nullptr;
    bool MakeFocusable = true;
    void Switch(TObject*, TMouseButton, TShiftState, int, int) { Button->SetCanBeFocused(MakeFocusable); }
  };
  const struct {
    const char* Name;
    bool MakeFocusable;
    bool OnRelease;
  } cases[] = {
      {"speed button made focusable as it is pressed", true, false},
      {"speed button made focusable as it is released", true, true},
      {"focusable button made a speed button as it is pressed", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TButtonForm form;
    TcxButton* pressed = form.Add(10, 10);
    TcxButton* other = form.Add(120, 10);
    pressed->SetCanBeFocused(!c.MakeFocusable);
    TButtonClickLog otherLog;
    other->OnClick = TNotifyEvent::Bind<&TButtonClickLog::Clicked>(&otherLog);
    TFocusSwitch focusSwitch;
    focusSwitch.Button = pressed;
    focusSwitch.MakeFocusable = c.MakeFocusable;
    (c.OnRelease ? pressed->OnMouseUp : pressed->OnMouseDown) = TMouseEvent::Bind<&TFocusSwitch::Switch>(&focusSwitch);
    ClickButton(pressed, TPoint{10, 10});
    EXPECT_NE(GetCapture(), pressed->Handle()) << "the released button keeps the mouse";
    ClickButton(other, TPoint{10, 10});
    EXPECT_EQ(otherLog.Clicks, 1) << "the next click went elsewhere";
  }
}

TEST(cxButtonInput, TransparentFlatButtonShowsItsParentUntilHot) {
  TButtonForm form;
  TcxButton* button = form.Add(20, 20);
  button->LookAndFeel()->SetNativeStyle(false);
  button->LookAndFeel()->SetKind(lfUltraFlat);
  button->SetCanBeFocused(false);
  button->SpeedButtonOptions()->SetFlat(true);
  button->SpeedButtonOptions()->SetTransparent(true);
  ASSERT_TRUE(button->GetPainter()->IsButtonHotTrack());
  TButtonDib dib(90, 30);
  PrintButton(button, dib);
  EXPECT_EQ(dib.At(45, 15), COLORREF(clLime));
  SendButtonMouse(button, WM_MOUSEMOVE, TPoint{10, 10});
  ASSERT_TRUE(button->InternalState().Contains(bisHot));
  PrintButton(button, dib);
  EXPECT_NE(dib.At(45, 15), COLORREF(clLime));
}

// ---- drop-down menu

TEST(cxButtonDropDown, MenuPositionAndAlignmentAgainstTheWorkArea) {
  const TRect work(0, 0, 800, 600);
  struct TCase {
    const char* Name;
    TRect Button;
    TPopupAlignment Alignment;
    int MenuHeight;
    TPoint Expected;
  } cases[] = {
      {"below, left", {100, 100, 190, 130}, paLeft, 50, {100, 130}},
      {"below, right", {100, 100, 190, 130}, paRight, 50, {190, 130}},
      {"below, centre", {100, 100, 190, 130}, paCenter, 50, {145, 130}},
      // 560 + 60 passes 600: the menu opens above the button.
      {"above", {100, 530, 190, 560}, paLeft, 60, {100, 560 - 60 - 30 - 2}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TcxCustomButton::CalcDropDownMenuPosition(c.Button, c.Alignment, c.MenuHeight, work), c.Expected)
        << c.Name;
  EXPECT_EQ(TcxCustomButton::FitPopupAlignment(TPoint{0, 10}, paLeft, work), paRight);
  EXPECT_EQ(TcxCustomButton::FitPopupAlignment(TPoint{800, 10}, paRight, work), paLeft);
  EXPECT_EQ(TcxCustomButton::FitPopupAlignment(TPoint{400, 10}, paCenter, work), paCenter);
}

TEST(cxButtonDropDown, DropDownKindOpensItsMenuInsteadOfClicking) {
  TButtonForm form;
  TcxButton* button = form.Add(20, 20);
  button->SetKind(cxbkDropDown);
  button->SetDropDownMenu(form.Menu);
  ClickButton(button, TPoint{60, 10});
  ASSERT_TRUE(PumpUntil([&] { return form.Log.Popups == 1; }));
  PumpQueuedMessages();
  EXPECT_EQ(form.Log.Clicks, 0);
  EXPECT_EQ(form.Log.PopupPoint, button->ClientToScreen(TPoint{0, 30}));
  EXPECT_FALSE(button->InternalState().Contains(bisMenuVisible));
  // A handler that takes the drop-down over leaves the menu closed.
  struct THandled : TObject {
    void Popup(TObject*, TPopupMenu*&, bool& AHandled) { AHandled = true; }
  } handled;
  button->OnDropDownMenuPopup = TcxButtonDropDownMenuPopupEvent::Bind<&THandled::Popup>(&handled);
  ClickButton(button, TPoint{60, 10});
  PumpQueuedMessages();
  EXPECT_EQ(form.Log.Popups, 1);
}

TEST(cxButtonDropDown, SplitButtonArrowOpensAndMainPartClicks) {
  TButtonForm form;
  TcxButton* button = form.Add(20, 20, 100, 30);
  button->SetKind(cxbkDropDownButton);
  button->SetDropDownMenu(form.Menu);
  // A press on the arrow part opens the menu at once.
  SendButtonMouse(button, WM_MOUSEMOVE, TPoint{95, 10});
  SendButtonMouse(button, WM_LBUTTONDOWN, TPoint{95, 10});
  ASSERT_TRUE(PumpUntil([&] { return form.Log.Popups == 1; }));
  SendButtonMouse(button, WM_LBUTTONUP, TPoint{95, 10});
  PumpQueuedMessages();
  EXPECT_EQ(form.Log.Clicks, 0);
  // The main part clicks.
  ClickButton(button, TPoint{30, 10});
  EXPECT_EQ(form.Log.Clicks, 1);
  EXPECT_EQ(form.Log.Popups, 1);
  // Alt+Down on the focused button opens the menu.
  SetForegroundWindow(form.Form->WindowHandle());
  button->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == button->WindowHandle(); }));
  std::vector<INPUT> keys = KeysThenMarker({{VK_MENU, false}, {VK_DOWN, false}, {VK_DOWN, true}, {VK_MENU, true}});
  ASSERT_EQ(SendInput(UINT(keys.size()), keys.data(), sizeof(INPUT)), keys.size());
  EXPECT_TRUE(PumpUntil([&] { return form.Log.Popups == 2; }));
  PumpQueuedMessages();
}

TEST(cxButtonDropDown, ArrowClickThatClosesTheMenuDoesNotReopenIt) {
  TButtonForm form;
  TcxButton* button = form.Add(20, 20, 100, 30);
  button->SetKind(cxbkDropDownButton);
  button->SetDropDownMenu(form.Menu);
  // From the mouse: a click on the arrow opens the menu, and a second click
  // on the arrow, given while the menu's loop runs, closes it.
  form.Log.ClosesItself = false;
  const TPoint arrow = button->ClientToScreen(TPoint{95, 10});
  auto clickArrow = [&] { return ClickInputs(POINT{arrow.X, arrow.Y}); };
  TInputScript closing({clickArrow, clickArrow});
  ASSERT_TRUE(closing.Run());
  PumpQueuedMessages();
  EXPECT_EQ(form.Log.Popups, 1);
  EXPECT_FALSE(button->InternalState().Contains(bisMenuVisible));
  // The next click on the arrow opens it again; Escape closes it.
  TInputScript reopening({clickArrow, [] { return KeyInputs({{WORD(VK_ESCAPE), false}, {WORD(VK_ESCAPE), true}}); }});
  ASSERT_TRUE(reopening.Run());
  PumpQueuedMessages();
  EXPECT_EQ(form.Log.Popups, 2);
  EXPECT_FALSE(button->InternalState().Contains(bisMenuVisible));
}

// A drop-down handler may free the menu it is given (a menu built afresh at
// each opening): with no other named, nothing is shown and the button is
// left as it was.
namespace {
struct TButtonMenuFreer : TObject {
  TPopupMenu* Menu = nullptr;
  int Calls = 0;
  void Popup(TObject*, TPopupMenu*&, bool&) {
    ++Calls;
    TObject::Free(std::exchange(Menu, nullptr));
  }
};
}  // namespace

TEST(cxButtonDropDown, AHandlerThatFreesTheMenuItIsGivenShowsNothing) {
  THeapGuard heap;
  TButtonForm form;
  TcxButton* button = form.Add(20, 20);
  button->SetKind(cxbkDropDown);
  button->SetDropDownMenu(form.Menu);
  TButtonMenuFreer freer;
  freer.Menu = form.Menu;
  button->OnDropDownMenuPopup = TcxButtonDropDownMenuPopupEvent::Bind<&TButtonMenuFreer::Popup>(&freer);
  button->DropDown();
  PumpQueuedMessages();
  EXPECT_EQ(freer.Calls, 1);
  EXPECT_EQ(form.Log.Popups, 0);
  EXPECT_EQ(button->DropDownMenu(), nullptr);
  EXPECT_FALSE(button->InternalState().Contains(bisMenuVisible));
}

// A right click on a button that neither handles it nor has a menu asks the
// parent next, as a right click on any child window does; one the button
// answers (its handler, its menu) stays with it.
namespace {
struct TContextPopupLog : TObject {
  int Calls = 0;
  bool Handles = false;
  void Popup(TObject*, TPoint, bool& AHandled) {
    ++Calls;
    AHandled = Handles;
  }
};
}  // namespace

TEST(cxButtonInput, AnUnansweredRightClickAsksTheParent) {
  const struct {
    const char* Name;
    TWinControl* (*Add)(TForm*);
  } kinds[] = {
      {"button", [](TForm* AForm) -> TWinControl* { return Make<TcxButton>(AForm); }},
      {"radio button", [](TForm* AForm) -> TWinControl* { return Make<TcxRadioButton>(AForm); }},
  };
  enum TAnswer { aNone, aHandler, aMenu };
  for (const auto& kind : kinds) {
    for (TAnswer answer : {aNone, aHandler, aMenu}) {
      SCOPED_TRACE(testing::Message() << kind.Name << ", answered by " << int(answer));
      TButtonForm form;
      TContextPopupLog parentLog, ownLog;
      form.Form->OnContextPopup = TContextPopupEvent::Bind<&TContextPopupLog::Popup>(&parentLog);
      TWinControl* control = kind.Add(form.Form.get());
      control->SetParent(form.Form.get());
      control->SetBounds(20, 20, 120, 30);
      ownLog.Handles = answer == aHandler;
      control->OnContextPopup = TContextPopupEvent::Bind<&TContextPopupLog::Popup>(&ownLog);
      if (answer == aMenu) control->SetPopupMenu(form.Menu);
      PumpQueuedMessages();
      const TPoint at = control->ClientToScreen(TPoint{60, 15});
      ASSERT_TRUE(SendMouseClick(POINT{at.X, at.Y}, true));
      PumpQueuedMessages();
      EXPECT_EQ(ownLog.Calls, 1);
      EXPECT_EQ(form.Log.Popups, answer == aMenu ? 1 : 0);
      EXPECT_EQ(parentLog.Calls, answer == aNone ? 1 : 0);
    }
  }
}

TEST(cxButtonInput, AFocusableGroupButtonTogglesOnClicksButNotOnItsAccelerator) {
  TButtonForm form;
  TcxButton* button = form.Add(20, 20);
  button->SetCaption(L"&Go");
  button->SetGroupIndex(1);
  button->SetAllowAllUp(true);
  ClickButton(button, TPoint{10, 10});
  EXPECT_TRUE(button->Down());
  ClickButton(button, TPoint{10, 10});
  EXPECT_FALSE(button->Down());
  EXPECT_EQ(form.Log.Clicks, 2);
  // Alt+G reaches the button as its accelerator: a click, no toggle.
  EXPECT_EQ(SendMessageW(button->WindowHandle(), CM_DIALOGCHAR, L'g', 0), 1);
  EXPECT_EQ(form.Log.Clicks, 3);
  EXPECT_FALSE(button->Down());
  EXPECT_FALSE(button->InternalState().Contains(bisAccelExecute));
}

// ---- handlers that free the button

namespace {

// Frees the button a handler is called for; the freed memory stays filled
// while the test looks on, so whatever of the button runs on afterwards faults.
struct TButtonFreer : TObject {
  TFreedMemoryKept Kept;
  int Calls = 0;
  void Free(TObject* Sender) {
    ++Calls;
    TObject::Free(Sender);
  }
  void FreeOnMouse(TObject* Sender, TMouseButton, TShiftState, int, int) { Free(Sender); }
  void FreeOnDropDown(TObject* Sender, TPopupMenu*&, bool&) { Free(Sender); }
  void FreeOnDrawParams(TcxCustomButton* Sender, TcxButtonState, TColor&, TFont*) {
    if (Calls == 0) Free(Sender);
  }
  // A menu item's handler frees the button the menu drops down from.
  TObject* Button = nullptr;
  void FreeOnMeasure(TObject*, TCanvas*, int&, int&) {
    if (Calls == 0) Free(Button);
  }
};

// The pointer goes back where it was: left over a control, it would leave
// the next test's control hot.
struct TButtonCursorKept {
  POINT At{};
  TButtonCursorKept() { GetCursorPos(&At); }
  ~TButtonCursorKept() { SetCursorPos(At.x, At.y); }
};

}  // namespace

// Whichever input clicks a button (or presses or releases the mouse on it,
// or opens its drop-down menu, painting it pressed), a handler that frees it
// ends the button's part: nothing of it runs on, and the form goes on taking
// input.
TEST(cxButtonInput, AHandlerThatFreesTheButtonEndsItsInput) {
  TButtonCursorKept cursor;
  enum TSetup { Plain, Speed, Grouped, Default, DropDown, Split };
  enum TEvent { Click, MouseDown, MouseUp, DropDownPopup, DrawParams, MenuMeasure };
  enum TInput { Mouse, Accelerator, Space, Enter, AltDown };
  struct TCase {
    const char* Name;
    TSetup Setup;
    TEvent Event;
    TInput Input;
  } cases[] = {
      {"a click", Plain, Click, Mouse},
      {"a speed button's click", Speed, Click, Mouse},
      {"a grouped speed button's click", Grouped, Click, Mouse},
      {"the accelerator", Plain, Click, Accelerator},
      {"Space", Plain, Click, Space},
      {"Enter on the default button", Default, Click, Enter},
      {"a speed button's press", Speed, MouseDown, Mouse},
      {"a release", Plain, MouseUp, Mouse},
      {"a speed button's release", Speed, MouseUp, Mouse},
      {"the drop-down", DropDown, DropDownPopup, Mouse},
      // The menu's height is measured before it opens.
      {"the drop-down menu's measure", DropDown, MenuMeasure, Mouse},
      // The button is painted pressed as its menu opens.
      {"the drop-down's paint, Enter", DropDown, DrawParams, Enter},
      {"the drop-down's paint, the accelerator", DropDown, DrawParams, Accelerator},
      {"the split button's paint, Alt+Down", Split, DrawParams, AltDown},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    cxtest::TActiveForm active;
    TForm* form = active.Form.get();
    TButtonClickLog log;
    auto* other = Make<TcxButton>(form);
    other->SetParent(form);
    other->SetBounds(20, 100, 90, 30);
    other->OnClick = TNotifyEvent::Bind<&TButtonClickLog::Clicked>(&log);
    auto* button = Make<TcxButton>(form);
    button->SetParent(form);
    button->SetBounds(20, 20, 90, 30);
    button->SetCaption(L"&Go");
    if (c.Setup == Speed || c.Setup == Grouped) button->SetCanBeFocused(false);
    if (c.Setup == Grouped) button->SetGroupIndex(1);
    if (c.Setup == Default) button->SetDefault(true);
    auto* menu = Make<TPopupMenu>(form);
    if (c.Setup == DropDown || c.Setup == Split) {
      button->SetKind(c.Setup == DropDown ? cxbkDropDown : cxbkDropDownButton);
      button->SetDropDownMenu(menu);
    }
    PumpQueuedMessages();
    if (c.Input == Space || c.Input == Enter || c.Input == AltDown) {
      button->SetFocus();
      ASSERT_TRUE(PumpUntil([&] { return GetFocus() == button->WindowHandle(); }));
    }
    TButtonFreer freer;
    switch (c.Event) {
      case Click: button->OnClick = TNotifyEvent::Bind<&TButtonFreer::Free>(&freer); break;
      case MouseDown: button->OnMouseDown = TMouseEvent::Bind<&TButtonFreer::FreeOnMouse>(&freer); break;
      case MouseUp: button->OnMouseUp = TMouseEvent::Bind<&TButtonFreer::FreeOnMouse>(&freer); break;
      case DropDownPopup:
        button->OnDropDownMenuPopup = TcxButtonDropDownMenuPopupEvent::Bind<&TButtonFreer::FreeOnDropDown>(&freer);
        break;
      case DrawParams:
        PumpQueuedMessages();
        button->OnGetDrawParams = TcxButtonGetDrawParamsEvent::Bind<&TButtonFreer::FreeOnDrawParams>(&freer);
        break;
      case MenuMeasure: {
        menu->SetOwnerDraw(true);
        auto* item = Make<TMenuItem>(menu);
        item->SetCaption(L"Item");
        menu->Items()->Add(item);
        freer.Button = button;
        item->OnMeasureItem = TMenuMeasureItemEvent::Bind<&TButtonFreer::FreeOnMeasure>(&freer);
        break;
      }
    }
    TAliveScope alive{button};
    switch (c.Input) {
      case Mouse: cxtest::ClickAt(button->ClientToScreen(TPoint{45, 15})); break;
      case Accelerator:
        cxtest::SendInputs({cxtest::KeyInput(VK_MENU, false), cxtest::KeyInput('G', false),
                            cxtest::KeyInput('G', true), cxtest::KeyInput(VK_MENU, true)});
        break;
      case Space: cxtest::SendInputs({cxtest::KeyInput(VK_SPACE, false), cxtest::KeyInput(VK_SPACE, true)}); break;
      case Enter: cxtest::SendInputs({cxtest::KeyInput(VK_RETURN, false), cxtest::KeyInput(VK_RETURN, true)}); break;
      case AltDown:
        cxtest::SendInputs({cxtest::KeyInput(VK_MENU, false), cxtest::KeyInput(VK_DOWN, false),
                            cxtest::KeyInput(VK_DOWN, true), cxtest::KeyInput(VK_MENU, true)});
        break;
    }
    // Through the application's loop, where keys become dialog keys and characters.
    ASSERT_TRUE(WaitUntil([&] { return !alive; }, [] {
      Application->ProcessMessages();
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }));
    PumpQueuedMessages();
    EXPECT_EQ(freer.Calls, 1);
    // The form still takes clicks.
    cxtest::ClickAt(other->ClientToScreen(TPoint{45, 15}));
    EXPECT_TRUE(PumpUntil([&] { return log.Clicks == 1; }));
  }
}

namespace {

// Frees what the case names from the first call of an action's change handler.
struct TGroupActionFreer : TObject {
  std::function<void()> Free;
  int Calls = 0;
  void Changed(TObject*) {
    if (++Calls == 1 && Free) Free();
  }
};

}  // namespace

// A click on a speed button raises the group's down button, whose action
// tells its clients it is no longer checked; the action's change handler may
// free the clicked button (the one the group's notice comes from), the raised
// button, the action or the form. The notice ends there and nothing freed is
// read.
TEST(cxButtonInput, AGroupNoticeEndsWhenARaisedButtonsActionFreesItsSender) {
  TButtonCursorKept cursor;
  enum TVictim { Clicked, Raised, Action, Form };
  const std::pair<const char*, TVictim> cases[] = {
      {"the clicked button", Clicked}, {"the raised button", Raised}, {"the action", Action}, {"the form", Form}};
  for (const auto& [name, victimKind] : cases) {
    SCOPED_TRACE(name);
    THeapGuard guard;
    TNamedCase named(name);
    cxtest::TActiveForm active(TRect(60, 60, 420, 200));
    TForm* form = active.Form.get();
    auto* actions = Make<TActionList>(form);
    auto* action = Make<TAction>(form);
    action->SetActionList(actions);
    // The button told last is the one before the raised one in the parent's
    // list: it reads the notice after the raised button's action ran.
    TcxButton* buttons[3];
    for (int i = 0; i < 3; ++i) {
      buttons[i] = Make<TcxButton>(form);
      buttons[i]->SetParent(form);
      buttons[i]->SetBounds(10 + i * 100, 10, 90, 30);
      buttons[i]->SetGroupIndex(1);
    }
    TcxButton* raised = buttons[1];
    TcxButton* clicked = buttons[2];
    raised->SetAction(action);
    raised->SetDown(true);
    action->SetChecked(true);
    PumpQueuedMessages();
    TGroupActionFreer freer;
    TObjectWatch victim;
    switch (victimKind) {
      case Clicked: victim.Reset(clicked); freer.Free = [&] { TObject::Free(clicked); }; break;
      case Raised: victim.Reset(raised); freer.Free = [&] { TObject::Free(raised); }; break;
      case Action: victim.Reset(action); freer.Free = [&] { TObject::Free(action); }; break;
      case Form: victim.Reset(form); freer.Free = [&] { TObject::Free(active.Form.release()); }; break;
    }
    action->OnChange = TNotifyEvent::Bind<&TGroupActionFreer::Changed>(&freer);
    cxtest::ClickAt(clicked->ClientToScreen(TPoint(45, 15)));
    ASSERT_TRUE(PumpUntil([&] { return freer.Calls > 0; }));
    PumpQueuedMessages();
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_FALSE(victim.Alive());
    if (victimKind == Clicked) {
      EXPECT_FALSE(raised->Down());
    }
  }
}

// A stored definition holds a speed button's Down before its GroupIndex: the
// button of a group stored down reads back down, and one of no group stays up.
TEST(cxButtonStreaming, AGroupButtonStoredDownReadsBackDown) {
  struct TCase {
    const char* Group;
    bool Down;
  } cases[] = {{"1", true}, {"0", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Group);
    const std::string text = std::string("object B: TcxButton\n") +
                             "  SpeedButtonOptions.CanBeFocused = False\n"
                             "  SpeedButtonOptions.Down = True\n"
                             "  SpeedButtonOptions.GroupIndex = " + c.Group + "\nend\n";
    TMemoryStream source, binary;
    source.WriteBuffer(text.data(), static_cast<int>(text.size()));
    source.SetPosition(0);
    ObjectTextToBinary(&source, &binary);
    binary.SetPosition(0);
    Owned<TForm> form{Make<TForm>(nullptr, 0)};
    auto* button = Make<TcxButton>(form.get());
    button->SetParent(form.get());
    {
      TReader reader(&binary);
      reader.ReadRootComponent(button);
    }
    EXPECT_EQ(button->Down(), c.Down);
    EXPECT_EQ(button->SpeedButtonOptions()->Down(), c.Down);
    // Written again, it reads back the same.
    TMemoryStream again;
    WriteComponentToStream(&again, button);
    again.SetPosition(0);
    Owned<TForm> other{Make<TForm>(nullptr, 0)};
    auto* copy = Make<TcxButton>(other.get());
    copy->SetParent(other.get());
    {
      TReader reader(&again);
      reader.ReadRootComponent(copy);
    }
    EXPECT_EQ(copy->Down(), c.Down);
    EXPECT_EQ(copy->GroupIndex(), c.Down ? 1 : 0);
  }
}

// One menu may be a button's context menu and its drop-down menu at once:
// letting go of it in one role keeps the button hearing of its end in the
// other, and the menu freed then leaves neither role naming it.
TEST(cxButtonDropDown, AMenuInBothRolesLetGoInOneIsStillFollowedInTheOther) {
  for (bool dropTheDropDown : {false, true}) {
    SCOPED_TRACE(dropTheDropDown ? "the drop-down menu let go" : "the context menu let go");
    auto button = MakeOwned<TcxButton>(nullptr);
    auto* menu = Make<TPopupMenu>(nullptr);
    button->SetPopupMenuComponent(menu);
    button->SetDropDownMenu(menu);
    if (dropTheDropDown)
      button->SetDropDownMenu(nullptr);
    else
      button->SetPopupMenuComponent(nullptr);
    TObject::Free(menu);
    EXPECT_EQ(button->PopupMenuComponent(), nullptr);
    EXPECT_EQ(button->DropDownMenu(), nullptr);
  }
}

// A platform popup menu asks its item's action for the item's state before it
// takes a shortcut. An update that frees the focused button and disables the
// item leaves the key unanswered by the menu: the button, gone, is not asked
// to handle it after all.
TEST(cxButtonInput, AShortcutWhoseActionUpdateFreesTheButtonEndsThere) {
  struct TFreeOnUpdate : TObject {
    TObject* Victim = nullptr;
    TAction* Action = nullptr;
    void Update(TObject*) {
      if (!Victim) return;
      Action->SetEnabled(false);
      TObject::Free(std::exchange(Victim, nullptr));
    }
  };
  const struct {
    const char* Name;
    bool Radio;
    WORD Modifier;
  } cases[] = {{"button, Ctrl", false, VK_CONTROL},
               {"button, Alt", false, VK_MENU},
               {"radio button, Ctrl", true, VK_CONTROL},
               {"radio button, Alt", true, VK_MENU}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Opened first: the button's memory is out of reach once it is freed.
    THeapGuard guard;
    TButtonForm f;
    TWinControl* button;
    auto* menu = Make<TPopupMenu>(f.Form.get());
    if (c.Radio) {
      auto* radio = Make<TcxRadioButton>(f.Form.get());
      radio->SetParent(f.Form.get());
      radio->SetBounds(10, 10, 120, 24);
      radio->SetPopupMenu(menu);
      button = radio;
    } else {
      TcxButton* plain = f.Add(10, 10);
      plain->SetPopupMenu(menu);
      button = plain;
    }
    auto* item = Make<TMenuItem>(menu);
    menu->Items()->Add(item);
    auto* action = Make<TAction>(f.Form.get());
    action->SetActionList(Make<TActionList>(f.Form.get()));
    action->SetShortCut(ShortCut('K', TShiftState{c.Modifier == VK_CONTROL ? ssCtrl : ssAlt}));
    TFreeOnUpdate freer;
    freer.Action = action;
    freer.Victim = button;
    action->OnUpdate = TNotifyEvent::Bind<&TFreeOnUpdate::Update>(&freer);
    item->SetAction(action);
    cxtest::Activate(f.Form->Handle());
    button->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return button->Focused(); }));
    TObjectWatch alive(button);
    cxtest::PressKey('K', {c.Modifier});
    PumpQueuedMessages();
    EXPECT_FALSE(alive.Alive());
  }
}

namespace {
// Frees the button's form from the button's click.
struct TFormFreer : TObject {
  TFreedMemoryKept Kept;
  TForm* Form = nullptr;
  int Calls = 0;
  void Clicked(TObject*) {
    if (++Calls == 1) TObject::Free(Form);
  }
};
}  // namespace

// A click handler may free the button's whole form, whatever way the click
// came: nothing of the button or the form is read afterwards (the freed
// memory is poisoned), and another form still takes clicks.
TEST(cxButtonInput, AClickHandlerThatFreesTheFormEndsTheInput) {
  TButtonCursorKept cursor;
  enum TInput { Mouse, Accelerator, Space, Enter };
  const std::pair<const char*, TInput> cases[] = {
      {"mouse", Mouse}, {"accelerator", Accelerator}, {"Space", Space}, {"Enter on the default button", Enter}};
  for (const auto& [name, input] : cases) {
    SCOPED_TRACE(name);
    THeapGuard guard;
    cxtest::TActiveForm active;
    TForm* form = active.Form.get();
    auto* button = Make<TcxButton>(form);
    button->SetParent(form);
    button->SetBounds(20, 20, 90, 30);
    button->SetCaption(L"&Go");
    button->SetDefault(input == Enter);
    PumpQueuedMessages();
    if (input == Space || input == Enter) {
      button->SetFocus();
      ASSERT_TRUE(PumpUntil([&] { return GetFocus() == button->WindowHandle(); }));
    }
    TFormFreer freer;
    freer.Form = active.Form.release();
    button->OnClick = TNotifyEvent::Bind<&TFormFreer::Clicked>(&freer);
    TAliveScope alive{freer.Form};
    switch (input) {
      case Mouse: cxtest::ClickAt(button->ClientToScreen(TPoint{45, 15})); break;
      case Accelerator:
        cxtest::SendInputs({cxtest::KeyInput(VK_MENU, false), cxtest::KeyInput('G', false),
                            cxtest::KeyInput('G', true), cxtest::KeyInput(VK_MENU, true)});
        break;
      case Space: cxtest::SendInputs({cxtest::KeyInput(VK_SPACE, false), cxtest::KeyInput(VK_SPACE, true)}); break;
      case Enter: cxtest::SendInputs({cxtest::KeyInput(VK_RETURN, false), cxtest::KeyInput(VK_RETURN, true)}); break;
    }
    ASSERT_TRUE(WaitUntil([&] { return !alive; }, [] {
      Application->ProcessMessages();
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }));
    PumpQueuedMessages();
    EXPECT_EQ(freer.Calls, 1);
    cxtest::TActiveForm next;
    TButtonClickLog log;
    auto* other = Make<TcxButton>(next.Form.get());
    other->SetParent(next.Form.get());
    other->SetBounds(20, 100, 90, 30);
    other->OnClick = TNotifyEvent::Bind<&TButtonClickLog::Clicked>(&log);
    PumpQueuedMessages();
    cxtest::ClickAt(other->ClientToScreen(TPoint{45, 15}));
    EXPECT_TRUE(PumpUntil([&] { return log.Clicks == 1; }));
  }
}

// Glyphs of one size share a list: one freed while its images are kept there
// gives its slots to the next glyph, and each glyph left draws its own image,
// for every state it has made, however the slots were handed out again.
TEST(cxButtonGlyphCache, AGlyphFreedWhileItsImagesAreKeptLeavesTheOthersTheirOwn) {
  const TColor red = TColor(RGB(200, 0, 0)), green = TColor(RGB(0, 160, 0)), blue = TColor(RGB(0, 0, 200)),
               yellow = TColor(RGB(200, 200, 0));
  auto shown = [](TcxButtonGlyph* AGlyph, TcxButtonState AState) {
    TButtonDib dib(20, 20);
    auto canvas = MakeOwned<TCanvas>();
    canvas->SetHandle(dib.DC());
    {
      auto cx = MakeOwned<TcxCanvas>(canvas.get());
      AGlyph->DrawImage(cx.get(), TPoint{2, 2}, AState);
    }
    canvas->SetHandle(nullptr);
    return dib.At(10, 10);
  };
  auto kept = MakeOwned<TcxButtonGlyph>(nullptr);
  kept->SetGlyph(ButtonTestStrip(16, {blue, yellow}).get());
  std::vector<TObjectPtr<TcxButtonGlyph>> passing;
  for (TColor color : {red, green}) {
    passing.push_back(MakeOwned<TcxButtonGlyph>(nullptr));
    passing.back()->SetGlyph(ButtonTestStrip(16, {color, color}).get());
    EXPECT_EQ(shown(passing.back().get(), cxbsNormal), COLORREF(color));
    EXPECT_EQ(shown(passing.back().get(), cxbsDisabled), COLORREF(color));
  }
  EXPECT_EQ(shown(kept.get(), cxbsNormal), COLORREF(blue));
  passing.erase(passing.begin());   // the red one goes; its slots come free
  auto next = MakeOwned<TcxButtonGlyph>(nullptr);
  next->SetGlyph(ButtonTestStrip(16, {green, red, green}).get());
  EXPECT_EQ(shown(next.get(), cxbsDisabled), COLORREF(red));
  EXPECT_EQ(shown(next.get(), cxbsPressed), COLORREF(green));
  EXPECT_EQ(shown(kept.get(), cxbsDisabled), COLORREF(yellow));
  EXPECT_EQ(shown(kept.get(), cxbsNormal), COLORREF(blue));
  EXPECT_EQ(shown(passing.front().get(), cxbsNormal), COLORREF(green));
  passing.clear();
  kept.reset();
  EXPECT_EQ(shown(next.get(), cxbsNormal), COLORREF(green));
  next.reset();
  EXPECT_EQ(cxButtonGlyphCache(), nullptr);
}
