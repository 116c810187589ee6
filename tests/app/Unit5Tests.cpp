// The main window built from its stored definition, as the program builds it.
#include "app/Unit5.h"
#include "bars/controls/dxBarDockControl.h"
#include "bars/controls/dxBarHintWindow.h"
#include "bars/controls/dxBarItemControls.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/model/dxBarToolbars.h"
#include "foundation/cxControlsTimer.h"
#include "foundation/cxControlsTracking.h"
#include "tests/support/MessagePump.h"
#include "tests/support/MouseInput.h"
#include "tests/app/AppTestSupport.h"
#include "tests/bars/controls/dxBarHintTimersHeld.h"

#include "platform/core/Streams.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/Jpeg.h"
#include "tests/support/TestWindowPixels.h"
#include "tests/support/ThreadWindows.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// An image list and a picture read straight from their stored bytes.
class TStoredImageList : public TImageList {
 public:
  using TImageList::TImageList;
  using TCustomImageList::ReadData;
};

class TStoredPicture : public TPicture {
 public:
  using TPicture::ReadData;
};

Owned<TMemoryStream> StreamOf(const std::vector<Byte>& bytes) {
  auto stream = Own(Make<TMemoryStream>());
  if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
  stream->SetPosition(0);
  return stream;
}

Owned<TForm5> NewStoredForm5() { return Own(static_cast<TForm5*>(TForm5::StaticClass()->NewInstance(nullptr))); }

// The stored form shown in a 900x500 window in front, its first paint done.
Owned<TForm5> ShowStoredForm5() {
  auto form = NewStoredForm5();
  form->SetWindowState(wsNormal);
  form->SetBounds(20, 20, 900, 500);
  form->Show();
  SetForegroundWindow(form->WindowHandle());
  PumpQueuedMessages();
  return form;
}

TdxBarControl* ToolbarOf(TForm5* AForm) {
  return dynamic_cast<TdxBarControl*>(AForm->ExpMenu->Control()->BarControlObject());
}

TEST(Form5Definition, SetsTheStoredFormValues) {
  auto form = NewStoredForm5();
  EXPECT_EQ(form->Name(), L"Form5");
  EXPECT_EQ(form->Caption(), L"岚泽家具生产设计系统3.0");
  EXPECT_EQ(form->WindowState(), wsMaximized);
  EXPECT_EQ(form->Left(), 0);
  EXPECT_EQ(form->Top(), 0);
  EXPECT_EQ(form->ClientWidth(), 873);
  EXPECT_EQ(form->ClientHeight(), 401);
  EXPECT_EQ(form->Color(), clBtnFace);
  EXPECT_FALSE(form->OldCreateOrder());
  EXPECT_EQ(form->PixelsPerInch(), 96);
  EXPECT_EQ(form->TextHeight(), 13);
  TFont* font = form->Font();
  EXPECT_EQ(font->Name(), L"Tahoma");
  EXPECT_EQ(font->Height(), -11);
  EXPECT_EQ(font->Charset(), DEFAULT_CHARSET);
  EXPECT_EQ(font->Color(), clWindowText);
  EXPECT_TRUE(font->Style().Empty());
  // Created hidden: the program's message loop shows it.
  EXPECT_FALSE(form->Visible());
}

TEST(Form5Definition, HoldsTheToolbarGlyphs) {
  auto form = NewStoredForm5();
  TImageList* images = form->SmallImages;
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(images->Name(), L"SmallImages");
  EXPECT_EQ(images->Owner(), form.get());
  EXPECT_EQ(form->FindComponent(L"SmallImages"), images);
  EXPECT_EQ(images->Count(), 149);
  EXPECT_EQ(images->Width(), 16);
  EXPECT_EQ(images->Height(), 16);
  EXPECT_EQ(images->BkColor(), clNone);

  // Exactly the generated glyphs (compared as the list stores them).
  auto stored = Own(Make<TStoredImageList>(nullptr));
  auto bytes = StreamOf(ResourceBytes(L"SMALLIMAGES"));
  stored->ReadData(bytes.get());
  ASSERT_EQ(stored->Count(), 149);
  EXPECT_TRUE(images->Equal(stored.get()));
}

TEST(Form5Definition, ExitHandlerIsPublishedAndClosesTheForm) {
  auto form = NewStoredForm5();
  const TPublishedMethod* method = TForm5::StaticClass()->FindMethod(L"btnExitClick");
  ASSERT_NE(method, nullptr);
  // Bound the way the component stream binds an OnClick by name.
  const TNotifyEvent click = TNotifyEvent::FromMethod(TMethod{method->Code, form.get(), method->Signature});
  ASSERT_TRUE(click.Assigned());

  form->SetWindowState(wsNormal);
  form->Show();
  ASSERT_TRUE(IsWindowVisible(form->Handle()));
  click(form.get());
  // Not the application's main form here: closing hides it.
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(IsWindowVisible(form->Handle()));
}

TEST(Form5Definition, HoldsTheToolbarWithItsElevenButtons) {
  auto form = NewStoredForm5();
  TdxBarManager* manager = form->BarManager;
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->Owner(), form.get());
  EXPECT_EQ(manager->Images(), form->SmallImages);
  EXPECT_EQ(manager->Bars()->DockControls(dsTop)->DockSize(), 27);
  ASSERT_EQ(manager->Bars()->Count(), 1);
  EXPECT_EQ(manager->Bars()->Items(0), form->ExpMenu);
  // Link order, which differs from the item order of the fields.
  TdxBarButton* const links[] = {form->btnChangePwd, form->btnChangeUser, form->btnLogout, form->dxBarButton1,
                                 form->dxBarButton7, form->dxBarButton9,  form->dxBarButton12, form->btnConfig2,
                                 form->btnPassword,  form->btnHelp,       form->btnExit};
  TdxBarItemLinks* itemLinks = form->ExpMenu->ItemLinks();
  ASSERT_EQ(itemLinks->Count(), 11);
  for (int i = 0; i < 11; ++i) {
    ASSERT_NE(links[i], nullptr) << i;
    EXPECT_EQ(itemLinks->Items(i)->Item(), links[i]) << i;
    EXPECT_EQ(itemLinks->Items(i)->BeginGroup(), i == 4 || i == 8 || i == 10) << i;
  }
  EXPECT_EQ(form->dxBarButton1->Index(), 6);
  EXPECT_EQ(form->btnExit->Caption(), L"退出系统");
}

TEST(Form5Definition, ExitButtonClosesTheForm) {
  auto form = NewStoredForm5();
  form->SetWindowState(wsNormal);
  form->Show();
  form->btnHelp->Click();
  EXPECT_TRUE(form->Visible());
  form->btnExit->Click();
  EXPECT_FALSE(form->Visible());
}

TEST(Form5Definition, IsKnownToTheComponentStream) {
  EXPECT_EQ(GetClass(L"TForm5"), TForm5::StaticClass());
  EXPECT_EQ(GetClass(L"TImageList"), TImageList::StaticClass());
  EXPECT_EQ(GetClass(L"TdxBarManager"), TdxBarManager::StaticClass());
  EXPECT_EQ(GetClass(L"TdxBarButton"), TdxBarButton::StaticClass());
}

TEST(BackgroundPictureData, ReadsBackAsAJpegPicture) {
  auto picture = Own(Make<TStoredPicture>());
  auto bytes = StreamOf(ResourceBytes(L"BACKGROUND"));
  picture->ReadData(bytes.get());
  auto* jpeg = dynamic_cast<TJPEGImage*>(picture->Graphic());
  ASSERT_NE(jpeg, nullptr);
  EXPECT_EQ(jpeg->Width(), 1600);
  EXPECT_EQ(jpeg->Height(), 862);
  EXPECT_FALSE(jpeg->ProgressiveEncoding());
  EXPECT_EQ(bytes->Position(), bytes->Size());
  jpeg->DIBNeeded();   // decodes
}

// A thousand main windows built, shown, painted and freed leave no GDI object,
// window or image list behind. (GetGuiResources answers 0 under Wine, so the
// objects are counted where the library creates and deletes them.)
TEST(Form5Lifetime, AThousandFormsLeaveNoHandles) {
  auto canvas = Own(Make<TBitmap>());
  canvas->SetPixelFormat(pf32bit);
  canvas->SetSize(900, 420);
  {
    auto warmup = NewStoredForm5();  // caches filled once (fonts, brushes, classes)
    warmup->SetWindowState(wsNormal);
    warmup->Show();
    warmup->PaintTo(canvas->Canvas(), 0, 0);
  }
  const long gdi = GdiAccounting::Live();
  const long lists = ImgListLiveHandles();
  const int windows = ThreadTopLevelWindowCount();
  for (int i = 0; i < 1000; ++i) {
    auto form = NewStoredForm5();
    form->SetWindowState(wsNormal);
    form->Show();
    form->PaintTo(canvas->Canvas(), 0, 0);
    ASSERT_EQ(form->SmallImages->Count(), 149);
  }
  EXPECT_EQ(GdiAccounting::Live(), gdi);
  EXPECT_EQ(ImgListLiveHandles(), lists);
  EXPECT_EQ(ThreadTopLevelWindowCount(), windows);
}

}  // namespace

TEST(Form5Window, ToolbarDocksAtTheTopAndItsExitButtonClosesTheWindow) {
  auto form = NewStoredForm5();
  form->SetWindowState(wsNormal);
  form->SetBounds(20, 20, 900, 500);
  form->Show();
  PumpQueuedMessages();
  TdxBarManager* manager = form->BarManager;
  auto* top = dynamic_cast<TdxDockControl*>(manager->Bars()->DockControls(dsTop)->DockControlObject());
  ASSERT_NE(top, nullptr);
  auto* toolbar = ToolbarOf(form.get());
  ASSERT_NE(toolbar, nullptr);
  ASSERT_TRUE(toolbar->HandleAllocated());
  EXPECT_EQ(GetParent(toolbar->WindowHandle()), top->WindowHandle());
  // One row: the dock is as thick as the toolbar, the toolbar as its tallest
  // button and the two-pixel border on each side (27 with the stored fonts'
  // metrics; the fonts that stand in for them here may be a pixel lower).
  int tallest = 0;
  for (int i = 0; i < 11; ++i) tallest = std::max(tallest, form->ExpMenu->ItemLinks()->Items(i)->ItemRect().Height());
  EXPECT_EQ(top->Height(), toolbar->Height());
  EXPECT_EQ(tallest + 4, toolbar->Height());
  EXPECT_GE(toolbar->Height(), 26);
  EXPECT_EQ(0, top->Top());
  EXPECT_EQ(form->ClientWidth(), toolbar->Width());  // a whole-row toolbar
  // Every one of the eleven buttons has its place on the row.
  for (int i = 0; i < 11; ++i) EXPECT_FALSE(form->ExpMenu->ItemLinks()->Items(i)->ItemRect().IsEmpty()) << i;

  // A click on "退出系统" from the mouse: the bars' mouse hook and the
  // toolbar see the press and release as they see a user's.
  const TRect exitRect = form->ExpMenu->ItemLinks()->Items(10)->ItemRect();
  const TPoint screen =
      toolbar->ClientToScreen(TPoint((exitRect.Left + exitRect.Right) / 2, (exitRect.Top + exitRect.Bottom) / 2));
  // The window goes with the release, and the thread has no window left to
  // read a marker after it: the wait is for the window to go.
  TakeForegroundAt(POINT{screen.X, screen.Y});
  std::vector<INPUT> click = ClickInputs(POINT{screen.X, screen.Y});
  ASSERT_EQ(SendInput(UINT(click.size()), click.data(), sizeof(INPUT)), click.size());
  EXPECT_TRUE(PumpMessagesUntil([&] { return !form->Visible(); }));
}

// Real pointer input over the toolbar; the hint timers are run as their
// window timers would run them, and only so, so nothing waits for the clock.
TEST(Form5Window, HoveredButtonsShowTheirCaptionAsHintAndButtonsWithoutAHintNone) {
  const TdxBarHintTimersHeld hintTimersHeld;
  auto form = NewStoredForm5();
  form->SetWindowState(wsNormal);
  form->SetBounds(20, 20, 900, 500);
  form->Show();
  PumpQueuedMessages();
  auto* toolbar = ToolbarOf(form.get());
  ASSERT_NE(toolbar, nullptr);
  SetForegroundWindow(form->WindowHandle());
  struct Case {
    int Link;
    const wchar_t* Hint;  // null: the button has none
  } const cases[] = {{0, L"订单查询"}, {5, nullptr}, {4, L"材料库"}, {3, nullptr}, {6, nullptr}, {10, L"退出系统"}};
  const COLORREF background = static_cast<COLORREF>(ColorToRGB(clInfoBk));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Link);
    TdxBarItemLink* link = form->ExpMenu->ItemLinks()->Items(c.Link);
    const TRect r = link->ItemRect();
    const TPoint at = toolbar->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    SendPointer(at.X, at.Y, 0);
    ASSERT_TRUE(PumpMessagesUntil([&] { return toolbar->SelectedLink() == link; }));
    PumpQueuedMessages();
    // The first hover waits for the delay; once a hint has shown, the next
    // button's follows at once, as long as the pointer goes from button to button.
    const TdxBarHintTimers& timers = dxBarHintTimers();
    const bool delayed = timers.HintTimer != 0 && !timers.HintTimerHides;
    if (&c == cases) {
      ASSERT_TRUE(delayed) << "hovering asks for the hint after the delay";
    }
    if (delayed) dxBarHintTimerFired(timers.HintTimer);
    PumpQueuedMessages();
    auto* window = dynamic_cast<TdxBarHintWindow*>(dxBarHintWindow());
    ASSERT_NE(window, nullptr);
    if (!c.Hint) {
      EXPECT_FALSE(window->IsVisible());
      continue;
    }
    ASSERT_TRUE(window->IsVisible());
    EXPECT_EQ(window->Caption(), c.Hint);
    RECT bounds;
    GetWindowRect(window->WindowHandle(), &bounds);
    EXPECT_GT(bounds.top, at.Y) << "below the cursor";
    UpdateWindow(window->WindowHandle());
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, bounds.left + 2, bounds.top + 3), background);
    EXPECT_EQ(GetPixel(screen, bounds.right - 3, bounds.bottom - 4), background);
    ReleaseDC(nullptr, screen);
  }
  form->Close();
  PumpQueuedMessages();
}

namespace {

// The picture's rectangle and the docks' in the form's client area.
struct TUnit5Layout {
  TRect Picture, TopDock, BottomDock;
};

TUnit5Layout Unit5LayoutOf(TForm5* AForm) {
  auto dockRect = [AForm](TdxBarDockingStyle AStyle) {
    auto* dock = dynamic_cast<TdxDockControl*>(AForm->BarManager->Bars()->DockControls(AStyle)->DockControlObject());
    return dock ? dock->BoundsRect() : TRect();
  };
  return {AForm->cxImage1->BoundsRect(), dockRect(dsTop), dockRect(dsBottom)};
}

}  // namespace

// The toolbar dragged by its grip to the bottom edge docks there, and back at
// the top again; each time the picture takes the room between the docks.
TEST(Form5Window, ThePictureMakesRoomForTheToolbarWhereverItIsDragged) {
  auto form = ShowStoredForm5();
  TdxBarManager* manager = form->BarManager;
  // The docking delay never passes by itself: the steps fire it.
  manager->SetWaitForDockingTime(1000000);
  const int clientHeight = form->ClientHeight();
  struct TCase {
    const char* Name;
    TdxBarDockingStyle Side;
    int DropY;  // in the form's client area
  } const cases[] = {{"to the bottom", dsBottom, clientHeight - 6}, {"back to the top", dsTop, 4}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* toolbar = ToolbarOf(form.get());
    ASSERT_NE(toolbar, nullptr);
    // The grip: just left of the buttons, a few pixels down.
    const TPoint grip = toolbar->ClientToScreen(TPoint(-1, 3));
    const TPoint drop = form->ClientToScreen(TPoint(form->ClientWidth() / 3, c.DropY));
    // Pressed on the grip, moved in two steps and released, each step sent
    // from inside the drag's own loop as the hand goes on while it runs; the
    // docking delay is over once the pointer rests at the drop point.
    bool moving = false;
    TInputScript script({
        [&] { return MouseInputs({{grip.X, grip.Y, 0}, {grip.X, grip.Y, MOUSEEVENTF_LEFTDOWN}}); },
        [&] {
          moving = manager->Bars()->IsMoving();
          return MouseInputs({{drop.X, drop.Y - 30, 0}});
        },
        [&] { return MouseInputs({{drop.X, drop.Y, 0}}); },
        [&] {
          if (dxBarDockingDelayPending()) dxBarDockingTimerFired();
          return MouseInputs({{drop.X, drop.Y, MOUSEEVENTF_LEFTUP}});
        },
    });
    ASSERT_TRUE(script.Run());
    ASSERT_TRUE(PumpMessagesUntil([&] { return !manager->Bars()->IsMoving(); }));
    PumpQueuedMessages();
    EXPECT_TRUE(moving);
    ASSERT_EQ(form->ExpMenu->DockingStyle(), c.Side);
    const TUnit5Layout layout = Unit5LayoutOf(form.get());
    EXPECT_EQ(layout.Picture.Top, layout.TopDock.Bottom);
    EXPECT_EQ(layout.Picture.Bottom, layout.BottomDock.Top);
    EXPECT_EQ(layout.BottomDock.Bottom, clientHeight);
    EXPECT_GT((c.Side == dsTop ? layout.TopDock : layout.BottomDock).Height(), 20);
  }
}

// A move the toolbar reads only after the cursor jumped off it (queued while
// the cursor was still over "退出系统", read after the mouse watch saw the
// cursor go) makes nothing hot; and the toolbar is watched again the next
// time the cursor comes, so that leaving then clears the hot state too.
TEST(Form5Window, AMoveReadAfterTheCursorLeftTheToolbarLeavesNoButtonHot) {
  auto form = ShowStoredForm5();
  auto* toolbar = ToolbarOf(form.get());
  ASSERT_NE(toolbar, nullptr);
  auto* watched = dynamic_cast<IcxMouseTrackingCaller*>(toolbar);
  ASSERT_NE(watched, nullptr);
  const HWND bar = toolbar->WindowHandle();
  auto centre = [&](int ALink) {
    const TRect r = form->ExpMenu->ItemLinks()->Items(ALink)->ItemRect();
    return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  };
  // The mouse goes there.
  auto hover = [&](int ALink) {
    const TPoint screen = toolbar->ClientToScreen(centre(ALink));
    ASSERT_TRUE(SendMouseInput({{screen.X, screen.Y, 0}}));
  };
  // The mouse watch's tick, as its timer delivers it.
  auto watchTick = [&] {
    if (TMouseTrackingTimer* timer = cxMouseTrackingTimerOf(watched))
      PostMessageW(cxGetTimerWindowHandle(), WM_TIMER, timer->EventID(), 0);
    PumpQueuedMessages();
  };
  const TPoint picture = form->cxImage1->ClientToScreen(TPoint(200, 200));
  TdxBarItemLink* exitLink = form->ExpMenu->ItemLinks()->Items(10);
  for (int link : {0, 4, 8, 10}) hover(link);
  ASSERT_EQ(toolbar->SelectedLink(), exitLink);

  // The jump: one more move over the button is still queued when the cursor
  // is already on the picture and the watch sees it leave. The move is
  // posted: the mouse cannot leave a move behind the pointer on purpose.
  const TPoint stale = centre(10);
  PostMessageW(bar, WM_MOUSEMOVE, 0, MAKELPARAM(stale.X, stale.Y));
  SetCursorPos(picture.X, picture.Y);
  watchTick();
  const TPoint onPicture = form->cxImage1->ScreenToClient(picture);
  PostMessageW(form->cxImage1->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(onPicture.X, onPicture.Y));
  PumpQueuedMessages();
  watchTick();
  EXPECT_EQ(toolbar->SelectedLink(), nullptr) << "a button stayed hot after the cursor left";

  // Back over a button and off again: the watch sees this leave too.
  hover(2);
  ASSERT_EQ(toolbar->SelectedLink(), form->ExpMenu->ItemLinks()->Items(2));
  SetCursorPos(picture.X, picture.Y);
  watchTick();
  EXPECT_EQ(toolbar->SelectedLink(), nullptr) << "the toolbar was not watched when the cursor came back";
  form->Close();
  PumpQueuedMessages();
}

namespace {

// An image-list entry's pixels as the system list keeps them: straight
// colours with their alpha, top row first.
std::vector<RGBQUAD> Unit5EntryPixels(TCustomImageList* AImages, int AIndex) {
  IMAGEINFO info{};
  std::vector<RGBQUAD> pixels;
  if (!ImageList_GetImageInfo(reinterpret_cast<HIMAGELIST>(AImages->Handle()), AIndex, &info)) return pixels;
  const int w = info.rcImage.right - info.rcImage.left, h = info.rcImage.bottom - info.rcImage.top;
  BITMAP bm{};
  GetObjectW(info.hbmImage, sizeof bm, &bm);
  std::vector<RGBQUAD> all(size_t(bm.bmWidth) * bm.bmHeight);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = bm.bmWidth;
  bi.bmiHeader.biHeight = -bm.bmHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, info.hbmImage, 0, bm.bmHeight, all.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels.push_back(all[size_t(info.rcImage.top + y) * bm.bmWidth + info.rcImage.left + x]);
  return pixels;
}

// The idle toolbar's lighter look of an opaque channel: 30 % of the way to white.
int Unit5Lightened(int AChannel) { return AChannel + (255 - AChannel) * 3 / 10; }

}  // namespace

// Every glyph of the main toolbar, idle and hot, shows only the colours of its
// image-list entry: opaque pixels as the entry has them (lightened when idle),
// the others between the entry's colour, the button's background and the hot
// glyph's shadow; never colours of their own at the edge of the image's mask.
TEST(Form5Window, ToolbarGlyphsShowOnlyTheColoursOfTheirImagesIdleAndHot) {
  auto form = ShowStoredForm5();
  auto* toolbar = ToolbarOf(form.get());
  ASSERT_NE(toolbar, nullptr);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  constexpr int kTolerance = 3;
  for (const bool hot : {false, true}) {
    for (int i = 0; i < form->ExpMenu->ItemLinks()->Count(); ++i) {
      SCOPED_TRACE(std::string(hot ? "hot " : "idle ") + std::to_string(i));
      TdxBarItemLink* link = form->ExpMenu->ItemLinks()->Items(i);
      const int index = link->Item()->ImageIndex();
      if (index < 0) continue;
      const TRect r = link->ItemRect();
      const TPoint at = hot ? TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2) : TPoint(-1, -1);
      const TPoint screen = hot ? toolbar->ClientToScreen(at) : form->cxImage1->ClientToScreen(TPoint(200, 200));
      ASSERT_TRUE(SendMouseInput({{screen.X, screen.Y, 0}}));
      // Off the toolbar, the mouse watch's check, as its timer would run it.
      if (!hot && toolbar->SelectedLink())
        if (TMouseTrackingTimer* timer = cxMouseTrackingTimerOf(dynamic_cast<IcxMouseTrackingCaller*>(toolbar)))
          PostMessageW(cxGetTimerWindowHandle(), WM_TIMER, timer->EventID(), 0);
      PumpQueuedMessages();
      ASSERT_EQ(toolbar->SelectedLink(), hot ? link : nullptr);
      TTestWindowPixels pixels(toolbar->WindowHandle());
      auto* control = dynamic_cast<TdxBarItemControl*>(link->Control());
      ASSERT_NE(control, nullptr);
      const TRect g = control->ViewInfo()->ImageBounds;
      const std::vector<RGBQUAD> entry = Unit5EntryPixels(form->SmallImages, index);
      ASSERT_EQ(entry.size(), size_t(g.Width()) * g.Height());
      const COLORREF back = pixels.At(g.Left - 2, (g.Top + g.Bottom) / 2);
      // A hot glyph is raised one pixel up and left above its shadow.
      const int raised = hot ? 1 : 0;
      int wrong = 0;
      for (int y = 0; y < g.Height(); ++y)
        for (int x = 0; x < g.Width(); ++x) {
          const RGBQUAD e = entry[size_t(y) * g.Width() + x];
          const COLORREF drawn = pixels.At(g.Left + x - raised, g.Top + y - raised);
          const int channels[3][4] = {{GetRValue(drawn), GetRValue(back), GetRValue(shadow), e.rgbRed},
                                      {GetGValue(drawn), GetGValue(back), GetGValue(shadow), e.rgbGreen},
                                      {GetBValue(drawn), GetBValue(back), GetBValue(shadow), e.rgbBlue}};
          for (const auto& c : channels) {
            const int own = hot ? c[3] : Unit5Lightened(c[3]);
            bool ok;
            if (e.rgbReserved == 255) {
              ok = std::abs(c[0] - own) <= kTolerance;
            } else {
              int low = std::min(c[1], c[2]), high = std::max(c[1], c[2]);
              if (e.rgbReserved > 0) low = std::min({low, c[3]}), high = std::max({high, own});
              ok = c[0] >= low - kTolerance && c[0] <= high + kTolerance;
            }
            if (!ok && ++wrong <= 3)
              ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(GetRValue(drawn)) << "," << int(GetGValue(drawn))
                            << "," << int(GetBValue(drawn)) << " (entry " << int(e.rgbRed) << "," << int(e.rgbGreen)
                            << "," << int(e.rgbBlue) << " alpha " << int(e.rgbReserved) << ")";
          }
        }
      EXPECT_EQ(wrong, 0);
    }
  }
  form->Close();
  PumpQueuedMessages();
}
