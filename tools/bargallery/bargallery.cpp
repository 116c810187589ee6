// The main window's toolbar and an open menu in every bar look and in the
// built-in skin, each as the screen shows it, one PNG per look; and a table
// of the skin bar painter's parts in their states, drawn on DIB sections.
//
//   bargallery [output folder]        (default: the current folder)
//
// Run it on a display (a private X server under Wine will do): the windows
// are shown and read back from the screen.
#include "platform/WinApi.h"

#include "app/ProgramModules.h"
#include "app/Unit5.h"
#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarDockControl.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/model/dxBar.h"
#include "bars/model/dxBarPopupMenus.h"
#include "foundation/cxLookAndFeels.h"
#include "foundation/dxGDIPlusClasses.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Modules.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Graphics.h"
#include "skins/bars/dxSkinsdxBarPainter.h"
#include "skins/dxSkinInfo.h"
#include "skins/dxSkinsDefaultPainters.h"

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Each round empties the queue, and the next picks up what the handlers posted meanwhile. Windows
// hands out WM_PAINT only when nothing else is queued, so the painting comes last in a round. The
// loop never waits: a timer that is not yet due stays unserved.
void PumpGallery() {
  MSG msg;
  for (int round = 0; round < 4; ++round)
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
}

// What the screen shows of a window, with its frame.
TBitmap* CaptureWindow(HWND AWnd) {
  // The pixels come from the screen's device context, so whatever lies over the window is copied
  // too, and the window must have been painted before the call. Callers therefore pump messages
  // first. The caller owns the bitmap.
  const TRect r = dxBarGetWindowRect(AWnd);
  TBitmap* bitmap = Make<TBitmap>(r.Width(), r.Height());
  bitmap->SetPixelFormat(pf32bit);
  HDC screen = GetDC(nullptr);
  BitBlt(bitmap->Canvas()->Handle(), 0, 0, r.Width(), r.Height(), screen, r.Left, r.Top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

// Works only on a 32-bit bitmap, since it steps four bytes per pixel, and changes it in place. GDI
// drawing does not maintain the fourth byte, so every alpha is set to 255 before the copy to PNG;
// left at zero, those pixels would come out transparent.
void SavePng(TBitmap* ABitmap, const String& AFile) {
  for (int row = 0; row < ABitmap->Height(); ++row) {
    auto* pixel = static_cast<unsigned char*>(ABitmap->ScanLine(row));
    for (int x = 0; x < ABitmap->Width(); ++x) pixel[x * 4 + 3] = 255;
  }
  TObjectPtr<TdxPNGImage> png(Make<TdxPNGImage>());
  png->Assign(ABitmap);
  png->SaveToFile(AFile);
  std::wprintf(L"%ls\n", AFile.c_str());
}

// A white 32-bit page with the labels' font.
TBitmap* NewSheet(int AWidth, int AHeight, int AFontHeight) {
  // The caller owns the sheet. It has to be 32-bit because SavePng writes an alpha byte for each
  // pixel. A negative AFontHeight gives the character height without the internal leading, as in a
  // LOGFONT.
  TBitmap* sheet = Make<TBitmap>(AWidth, AHeight);
  sheet->SetPixelFormat(pf32bit);
  TCanvas* c = sheet->Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(TRect(0, 0, AWidth, AHeight));
  c->Font()->SetName(L"Tahoma");
  c->Font()->SetHeight(AFontHeight);
  return sheet;
}

// One output picture: the file name is appended to the folder as it stands, and Skin is null for a
// look that is chosen by Style alone.
struct TLook {
  const wchar_t* File;
  const wchar_t* Label;
  TdxBarManagerStyle Style;
  const wchar_t* Skin;
};

const TLook kLooks[] = {
    {L"bars-standard.png", L"Standard", bmsStandard, nullptr},
    {L"bars-enhanced.png", L"Enhanced", bmsEnhanced, nullptr},
    {L"bars-flat.png", L"Flat", bmsFlat, nullptr},
    {L"bars-xp.png", L"XP (visual styles)", bmsXP, nullptr},
    {L"bars-office2003.png", L"Office 2003", bmsOffice11, nullptr},
    {L"bars-userskin.png", L"Built-in skin", bmsUseLookAndFeel, dxSkinsUserSkinPainterName},
};

// The toolbar's dock and the open menu side by side, labelled.
void DrawLook(TForm5* AForm, TdxBarPopupMenu* AMenu, const TLook& ALook, const String& AFolder) {
  // The manager is shared by all looks, so the skin name is written every time, empty where the
  // look has none; a name from an earlier look cannot carry over.
  TdxBarManager* manager = AForm->BarManager;
  manager->LookAndFeel()->SetNativeStyle(false);
  manager->LookAndFeel()->SetSkinName(ALook.Skin ? String(ALook.Skin) : String());
  manager->SetStyle(ALook.Style);
  PumpGallery();
  auto* dock = dynamic_cast<TdxDockControl*>(manager->Bars()->DockControls(dsTop)->DockControlObject());
  const TRect formRect = dxBarGetWindowRect(AForm->WindowHandle());
  // The call must return with the menu still open, because the code below selects an entry in it
  // and captures it. The dock is also read from the screen while the menu is up, so the offset
  // from the form's corner matters: a menu over the dock would appear in the dock's picture.
  AMenu->PopupEx(formRect.Left + 40, formRect.Top + 120, 0, 0, false, nullptr, false);
  PumpGallery();
  IdxBarControl* window = AMenu->SubMenuControl();
  auto* menu = window ? dynamic_cast<TdxBarSubMenuControl*>(window->BarControlObject()) : nullptr;
  if (menu) {
    // The second entry hot, as under the pointer.
    if (menu->ItemLinks()->VisibleItemCount() > 1)
      if (auto* hot = dynamic_cast<TdxBarItemControl*>(menu->ItemLinks()->VisibleItems(1)->Control()))
        menu->SetSelectedItemControl(hot);
    // The selection has to be painted before the capture, hence the order: select, repaint, pump.
    menu->Repaint();
    PumpGallery();
  }
  // The toolbar's third button hot, as under the pointer.
  if (IdxBarControl* toolbarWindow = AForm->ExpMenu->Control())
    if (auto* toolbar = dynamic_cast<TdxBarControl*>(toolbarWindow->BarControlObject()))
      if (AForm->ExpMenu->ItemLinks()->VisibleItemCount() > 2)
        if (auto* hot = dynamic_cast<TdxBarItemControl*>(AForm->ExpMenu->ItemLinks()->VisibleItems(2)->Control())) {
          static_cast<TCustomdxBarControl*>(toolbar)->SetSelectedItemControl(hot);
          toolbar->Repaint();
          PumpGallery();
        }
  TObjectPtr<TBitmap> dockShot(CaptureWindow(dock->WindowHandle()));
  // Without a menu window a 1x1 bitmap takes its place, so the size sums and copies below need no
  // special case.
  TObjectPtr<TBitmap> menuShot(menu ? CaptureWindow(menu->WindowHandle()) : Make<TBitmap>(1, 1));
  // Hidden only after both captures, and before the toolbar floats, so that the menu cannot cover
  // the floating window.
  if (menu) menu->Hide();
  PumpGallery();
  // The toolbar floating, with its caption.
  TdxBar* bar = AForm->ExpMenu;
  // The bar's control is asked for again after the docking change instead of reusing the pointer
  // from above.
  bar->SetDockingStyle(dsNone);
  PumpGallery();
  IdxBarControl* floatingWindow = bar->Control();
  auto* floating = floatingWindow ? dynamic_cast<TdxBarControl*>(floatingWindow->BarControlObject()) : nullptr;
  TObjectPtr<TBitmap> floatShot(floating ? CaptureWindow(floating->WindowHandle()) : Make<TBitmap>(1, 1));
  // Docked again for the next look, which expects the toolbar in the top dock.
  bar->SetDockingStyle(dsTop);
  PumpGallery();
  constexpr int kLabel = 22, kGap = 12;
  // For a 700x30 dock, a 150x200 menu and a floating bar 60 high, the sheet is 700 + 24 = 724 wide
  // and 22 + 30 + 12 + 200 + 12 = 276 high. The lower row starts at y = 64, the menu at x = 12 and
  // the floating bar at x = 174.
  const int width = std::max(dockShot->Width(), menuShot->Width()) + 2 * kGap;
  const int height = kLabel + dockShot->Height() + kGap + std::max(menuShot->Height(), floatShot->Height()) + kGap;
  TObjectPtr<TBitmap> sheet(NewSheet(width, height, -12));
  TCanvas* c = sheet->Canvas();
  // The painter's class name in the label shows which painter the style really led to.
  c->TextOut(kGap, 4, String(ALook.Label) + L" (" + manager->DefaultPainter()->ClassName() + L")");
  BitBlt(c->Handle(), kGap, kLabel, dockShot->Width(), dockShot->Height(), dockShot->Canvas()->Handle(), 0, 0,
         SRCCOPY);
  BitBlt(c->Handle(), kGap, kLabel + dockShot->Height() + kGap, menuShot->Width(), menuShot->Height(),
         menuShot->Canvas()->Handle(), 0, 0, SRCCOPY);
  BitBlt(c->Handle(), 2 * kGap + menuShot->Width(), kLabel + dockShot->Height() + kGap, floatShot->Width(),
         floatShot->Height(), floatShot->Canvas()->Handle(), 0, 0, SRCCOPY);
  SavePng(sheet.get(), AFolder + ALook.File);
}

// One row per part of the skin bar painter, one cell per state.
void DrawSkinTable(const String& AFolder) {
  TObjectPtr<TdxBarSkinPainter> painter(Make<TdxBarSkinPainter>(TdxSkinsUserSkinPainter::Instance()));
  TdxSkinLookAndFeelPainterInfo* info = painter->SkinInfo();
  // Without skin data no table is written, and the run still counts as successful.
  if (!info) return;
  // Indexed by the numeric state, so the names must follow the order of TdxSkinElementState and
  // cover dxSkinElementStateCount entries.
  static const wchar_t* const kStateNames[] = {L"normal", L"hot", L"pressed", L"disabled", L"active", L"focused",
                                               L"dropped", L"checked", L"hotcheck", L"actdis", L"chkpress"};
  struct TRow {
    const wchar_t* Name;
    std::function<void(HDC, const TRect&, TdxSkinElementState)> Draw;
  };
  // Binds an element and an image index into a row's drawing function. The inner lambda copies
  // both, because the parameters are gone by the time the row is drawn.
  auto element = [](TdxSkinElement* AElement, int AImage = 0) {
    return [AElement, AImage](HDC DC, const TRect& R, TdxSkinElementState S) {
      TdxBarSkinPainter::DrawSkinElement(AElement, DC, R, AImage, S);
    };
  };
  const TRow rows[] = {
      {L"toolbar", element(info->Bar)},
      {L"toolbar, vertical", element(info->BarVertical)},
      {L"main menu", element(info->MainMenu)},
      {L"dock", element(info->Dock)},
      {L"status bar", element(info->FormStatusBar)},
      {L"customize mark", element(info->BarCustomize)},
      {L"drag gripper", element(info->BarDrag)},
      {L"separator", element(info->BarSeparator)},
      {L"selected item (glyph frame)", element(info->LinkSelected)},
      {L"selected main-menu item", element(info->MainMenuLinkSelected)},
      {L"floating toolbar", element(info->FloatingBar)},
      {L"caption button", [&](HDC DC, const TRect& R, TdxSkinElementState S) {
         // Two layers: the button follows the cell's state, while the glyph on top stays normal in
         // every column.
         TdxBarSkinPainter::DrawSkinElement(info->DockControlWindowButton, DC, R, 0, S);
         TdxBarSkinPainter::DrawSkinElement(info->DockControlWindowButtonGlyphs, DC, R, 2, esNormal);
       }},
      {L"MDI close", element(info->BarMDIButtonClose)},
      {L"menu", element(info->PopupMenu)},
      {L"menu side strip", element(info->PopupMenuSideStrip)},
      {L"selected menu item", element(info->PopupMenuLinkSelected)},
      {L"split menu item label", element(info->PopupMenuSplitButton)},
      {L"split menu item arrow", element(info->PopupMenuSplitButton2)},
      {L"menu check mark", element(info->PopupMenuCheck, 1)},
      {L"menu separator", element(info->PopupMenuSeparator)},
      {L"menu expand button", element(info->PopupMenuExpandButton)},
      {L"screen tip", element(info->ScreenTipWindow)},
  };
  constexpr int kLabelWidth = 200, kCellWidth = 64, kCellHeight = 30, kHeader = 24;
  const int count = static_cast<int>(std::size(rows));
  const int width = kLabelWidth + dxSkinElementStateCount * kCellWidth;
  const int height = kHeader + count * kCellHeight;
  TObjectPtr<TBitmap> sheet(NewSheet(width, height, -11));
  TCanvas* c = sheet->Canvas();
  for (int s = 0; s < dxSkinElementStateCount; ++s) c->TextOut(kLabelWidth + s * kCellWidth + 4, 6, kStateNames[s]);
  for (int i = 0; i < count; ++i) {
    const int y = kHeader + i * kCellHeight;
    c->Brush()->SetColor(clWhite);
    c->TextOut(6, y + 8, rows[i].Name);
    for (int s = 0; s < dxSkinElementStateCount; ++s) {
      // Three pixels stay free on each side. Row 0, state 1 spans x 267 to 325 and y 27 to 51, a
      // cell of 58x24.
      const TRect cell(kLabelWidth + s * kCellWidth + 3, y + 3, kLabelWidth + (s + 1) * kCellWidth - 3,
                       y + kCellHeight - 3);
      // IntersectClipRect can only shrink the clip region. Without the restore after each cell,
      // the second cell would meet the first one's clip and nothing more would be drawn.
      const int saved = SaveDC(c->Handle());
      IntersectClipRect(c->Handle(), cell.Left, cell.Top, cell.Right, cell.Bottom);
      rows[i].Draw(c->Handle(), cell, static_cast<TdxSkinElementState>(s));
      RestoreDC(c->Handle(), saved);
    }
  }
  SavePng(sheet.get(), AFolder + L"bars-userskin-elements.png");
}

int Run(const String& AFolder) {
  Application->Initialize();
  // The smart pointer frees the form when Run ends, also by an exception, and so before wmain
  // finalizes the modules.
  TObjectPtr<TForm5> form(static_cast<TForm5*>(TForm5::StaticClass()->NewInstance(nullptr)));
  form->SetBounds(30, 30, 720, 420);
  form->Show();
  PumpGallery();
  // A menu of the main window's own items: a checked one, a disabled one, a group line.
  TdxBarManager* manager = form->BarManager;
  auto* menu = Make<TdxBarPopupMenu>(form.get());
  // Missing buttons are skipped, which shifts the later ones up. With all five present, the group
  // line falls before btnHelp, at index 3.
  for (TdxBarButton* button : {form->btnChangePwd, form->btnChangeUser, form->btnConfig2, form->btnHelp,
                               form->btnExit})
    if (button) menu->ItemLinks()->Add(button);
  if (menu->ItemLinks()->Count() > 3) menu->ItemLinks()->Items(3)->SetBeginGroup(true);
  (void)manager;
  // All looks use the same form and menu, one after the other; DrawLook hides the menu and docks
  // the toolbar again before it returns.
  for (const TLook& look : kLooks) DrawLook(form.get(), menu, look, AFolder);
  DrawSkinTable(AFolder);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  String folder = argc > 1 ? String(argv[1]) : String();
  // File names are appended directly, so "out" becomes "out\". An empty folder stays empty and
  // gives names relative to the current folder.
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  // Stays 1 unless Run returns, so a caught exception ends in a failing exit code. Module start-up
  // is inside the try block and is reported the same way.
  int result = 1;
  try {
    InitializeModules(ProgramModules());
    result = Run(folder);
  } catch (Exception& e) {
    std::fwprintf(stderr, L"bargallery: %ls\n", e.Message.c_str());
  }
  FinalizeModules();
  return result;
}
