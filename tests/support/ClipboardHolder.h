// Another program holding the clipboard open: a thread of its own opens it
// for a window of its own and keeps it open until the object goes.
#pragma once

#include "platform/WinApi.h"

#include <atomic>
#include <thread>

class TClipboardHolder {
 public:
  TClipboardHolder() {
    FThread = std::thread([this] {
      HWND window = CreateWindowW(L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
      FState = OpenClipboard(window) ? kHolding : kRefused;
      FState.notify_all();
      FState.wait(kHolding);
      CloseClipboard();
      DestroyWindow(window);
    });
    FState.wait(kStarting);
  }
  ~TClipboardHolder() {
    if (FState == kHolding) {
      FState = kReleasing;
      FState.notify_all();
    }
    FThread.join();
  }
  TClipboardHolder(const TClipboardHolder&) = delete;
  TClipboardHolder& operator=(const TClipboardHolder&) = delete;
  bool Holding() const { return FState == kHolding; }

 private:
  enum : int { kStarting, kHolding, kRefused, kReleasing };
  std::atomic<int> FState{kStarting};
  std::thread FThread;
};
