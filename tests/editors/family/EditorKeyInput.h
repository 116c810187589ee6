// Real keys typed into a shown, active form, through the application's
// message loop: Tab, arrows and accelerators become dialog keys there, as
// they do for a user.
#pragma once

#include "platform/WinApi.h"
#include "platform/gui/Forms.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// An active form that previews keys to see the marker that ends each burst.
struct TEditorKeyForm : TObject {
  cxtest::TActiveForm Active;
  int Markers = 0;

  explicit TEditorKeyForm(const TRect& ABounds) : Active(ABounds) {
    Form()->SetKeyPreview(true);
    Form()->OnKeyDown = TKeyEvent::Bind<&TEditorKeyForm::KeyDown>(this);
  }
  TForm* Form() const { return Active.Form.get(); }
  // The keys, each (virtual key, released), then the marker; returns once all went through.
  void Send(const std::vector<std::pair<WORD, bool>>& AKeys) {
    const int before = Markers;
    std::vector<INPUT> inputs = KeysThenMarker(AKeys, false);
    ASSERT_EQ(SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
    ASSERT_TRUE(WaitUntil([&] { return Markers == before + 1; }, [] {
      Application->ProcessMessages();
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }));
    Application->ProcessMessages();
  }
  void Tap(WORD AKey) { Send({{AKey, false}, {AKey, true}}); }

 private:
  void KeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_F13) ++Markers;
  }
};
