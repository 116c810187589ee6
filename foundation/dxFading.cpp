/*
 * Fades objects between two pictures, stepped by one timer that all running fades share. Fade asks
 * the object for its images, builds an element, puts it in the list, and lets it attach itself and
 * show the starting picture; each timer pass then steps the elements, and a finished one leaves
 * the list, shows its end picture and detaches. Every repaint calls back into the object, which
 * may start, reverse or end fades or free itself, so much of the order here exists to survive
 * that. The list holds running fades, and FFinishing holds those in the middle of their last
 * repaint.
 */
#include "foundation/dxFading.h"

#include "platform/core/Exceptions.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Messaging.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(TdxFadingElement, TcxIUnknownObject, nullptr)
IMPLEMENT_CLASS(TdxFadingList, TList, (ConstructPlain<TdxFadingList>))
IMPLEMENT_CLASS(TdxFader, TObject, (ConstructPlain<TdxFader>))
IMPLEMENT_CLASS(TdxFadingObjectHelper, TcxIUnknownObject, (ConstructPlain<TdxFadingObjectHelper>))

namespace {

constexpr UINT_PTR kFadingTimerId = 1;

TdxFader* gFader = nullptr;
// Start-ups not yet matched by a shutdown; gFader exists while this is above zero.
int gFadingInitCount = 0;

// Zero and negative counts mean "use the default", while larger ones are cut to the maximum.
// FrameCount relies on this for its positive result.
int LimitFrameCount(int AValue, int ADefault) {
  return AValue > 0 ? std::min(AValue, dxFadingMaxAnimationFrameCount) : ADefault;
}

}  // namespace

// ---------------------------------------------------------------------------
// TdxFadingElement
// ---------------------------------------------------------------------------

TdxFadingElement::TdxFadingElement(TdxFader* AOwner, TObject* AElement, TdxFadingState AState,
                                   TBitmap* AFadeOutImage, TBitmap* AFadeInImage, int AFadeInAnimationFrameCount,
                                   int AFadeInAnimationFrameDelay, int AFadeOutAnimationFrameCount,
                                   int AFadeOutAnimationFrameDelay)
    : FElement(AElement),
      FFadingObject(dynamic_cast<IdxFadingObject*>(AElement)),
      FOwner(AOwner),
      FState(AState) {
  // Counts and delays are settled before any image is made. A delay below the minimum takes the
  // default and is not raised to the minimum; one above the maximum is cut to it.
  FFadeInAnimationFrameCount = LimitFrameCount(AFadeInAnimationFrameCount, dxFadeInDefaultAnimationFrameCount);
  FFadeInAnimationFrameDelay = AFadeInAnimationFrameDelay >= dxFadingMinAnimationFrameDelay
                                   ? std::min(AFadeInAnimationFrameDelay, dxFadingMaxAnimationFrameDelay)
                                   : dxFadeInDefaultAnimationFrameDelay;
  FFadeOutAnimationFrameDelay = AFadeOutAnimationFrameDelay < dxFadingMinAnimationFrameDelay
                                    ? dxFadeOutDefaultAnimationFrameDelay
                                    : std::min(AFadeOutAnimationFrameDelay, dxFadingMaxAnimationFrameDelay);
  FFadeOutAnimationFrameCount = LimitFrameCount(AFadeOutAnimationFrameCount, dxFadeOutDefaultAnimationFrameCount);
  // The destructor does not run when a constructor raises, so an image already made has to be
  // freed here.
  try {
    FFadeOutImage = CreateImage(AFadeOutImage);
    FFadeInImage = CreateImage(AFadeInImage);
  } catch (...) {
    FreeAndNil(FFadeOutImage);
    FreeAndNil(FFadeInImage);
    throw;
  }
  // Needs FState and both delays, which are set by now.
  ResetDelay();
}

TdxFadingElement::~TdxFadingElement() {
  FreeAndNil(FFadingWorkImage);
  FreeAndNil(FFadeInImage);
  FreeAndNil(FFadeOutImage);
}

TdxGPImage* TdxFadingElement::CreateImage(TBitmap* ABitmap) {
  TdxRGBColors bits;
  TdxGPImage::GetBitmapBits(ABitmap, bits);
  // GDI drawing leaves alpha 0 behind: such pixels were meant to be seen.
  for (RGBQUAD& q : bits)
    if (q.rgbReserved == 0 && (q.rgbBlue | q.rgbGreen | q.rgbRed) != 0) q.rgbReserved = 255;
  return TdxGPImage::CreateFromPattern(ABitmap->Width(), ABitmap->Height(), bits,
                                       ABitmap->PixelFormat() == pf32bit);
}

int TdxFadingElement::FrameCount() const {
  return FState == fsFadeIn ? FFadeInAnimationFrameCount : FFadeOutAnimationFrameCount;
}

void TdxFadingElement::ResetDelay() {
  const int delay = FState == fsFadeIn ? FFadeInAnimationFrameDelay : FFadeOutAnimationFrameDelay;
  // Turns the delay into timer ticks, rounded down: a delay of three and a half intervals gives 3.
  // The minimum of 1 also keeps Tick from dividing by zero.
  FFadingDelayCount = std::max(1, delay / dxFadingTimerInterval);
  FFadingDelayIndex = 0;
}

int TdxFadingElement::CalculateAlpha(TdxFadingState AState, int AFrameCount, int AStage) {
  // With 5 frames the step is 51: fading in gives 51, 102 up to 255, fading out 204, 153 down to
  // 0. Counts that do not divide evenly stop short: 10 frames give a step of 25 and end at 250, a
  // gap closed by the end picture from Finalize. The limits matter for a single frame, where the
  // step is 256.
  const int step = 256 / std::max(AFrameCount, 1);
  return AState == fsFadeIn ? std::min(255, step * AStage) : std::max(0, 255 - step * AStage);
}

// Takes ownership of AImage. The new image is in place before the old one is freed, so the member
// does not point to a dead image.
void TdxFadingElement::SetWorkImage(TdxGPImage* AImage) {
  TdxGPImage* old = FFadingWorkImage;
  FFadingWorkImage = AImage;
  TObject::Free(old);
}

void TdxFadingElement::Initialize() {
  FFadingObject->AttachFadingData(this);
  // A fade starts from the picture it is leaving: fading in begins with the fade-out image. The
  // clone keeps both originals intact for later compositions.
  SetWorkImage((FState == fsFadeIn ? FFadeOutImage : FFadeInImage)->Clone());
  // Last: the object may end the fade from here.
  FFadingObject->RefreshFadingFrame();
}

void TdxFadingElement::Finalize() {
  // Shows the pure end picture, since the last composed frame may fall short of it. FinishElement
  // has already taken this element off the list, so finding the object there means that a newer
  // fade has begun.
  SetWorkImage((FState == fsFadeIn ? FFadeInImage : FFadeOutImage)->Clone());
  FFadingObject->RefreshFadingFrame();
  // That repaint may have started the object's next fade (the mouse came back
  // as this one ended), whose frames are attached now and stay so.
  if (!FObjectGone && !FOwner->Contains(FElement)) FFadingObject->DetachFadingData();
}

void TdxFadingElement::SetState(TdxFadingState AValue) {
  if (AValue == FState) return;
  const int newCount = AValue == fsFadeIn ? FFadeInAnimationFrameCount : FFadeOutAnimationFrameCount;
  // Halfway back takes as long as the way there took: the stage maps over.
  // Rounding to nearest, ties to even (the default rounding mode).
  FStage = static_cast<int>(std::nearbyint((1.0 - double(FStage) / (FrameCount() + 1)) * newCount));
  FState = AValue;
  ResetDelay();
}

bool TdxFadingElement::Tick() {
  // With a delay count of 3 the index runs 1, 2, 0, so the picture changes on every third timer
  // tick.
  FFadingDelayIndex = (FFadingDelayIndex + 1) % FFadingDelayCount;
  if (FFadingDelayIndex != 0) return true;
  // The last frame stays up for one more delay before false tells DoTimer to finish the element.
  // It is not finished here, because that would free the object whose method is running.
  if (FStage >= FrameCount()) return false;
  ++FStage;
  SetWorkImage(FFadeOutImage->MakeComposition(FFadeInImage, static_cast<Byte>(CalculateAlpha(FState, FrameCount(), FStage))));
  // Last: the object may end the fade from here.
  FFadingObject->RefreshFadingFrame();
  return true;
}

bool TdxFadingElement::PaintFadingFrame(HDC DC, const TRect& R) {
  if (!FFadingWorkImage) return false;
  FFadingWorkImage->Draw(DC, R);
  return true;
}

bool TdxFadingElement::GetFadingFrame(TdxGPImage*& AImage) {
  // The image is only lent: the next step frees it, so it must not be kept beyond the current
  // paint.
  AImage = FFadingWorkImage;
  return AImage != nullptr;
}

// ---------------------------------------------------------------------------
// TdxFadingList
// ---------------------------------------------------------------------------

TdxFadingList::~TdxFadingList() { Clear(); }

// Frees the elements without telling their objects. TdxFader::Clear is the way to end fades with a
// last repaint and a detach.
void TdxFadingList::Clear() {
  while (Count() > 0) {
    auto* element = static_cast<TdxFadingElement*>(Last());
    Delete(Count() - 1);
    TObject::Free(element);
  }
  TList::Clear();
}

// ---------------------------------------------------------------------------
// TdxFader
// ---------------------------------------------------------------------------

TdxFader::TdxFader() : FList(Make<TdxFadingList>()) {}

TdxFader::~TdxFader() {
  try {
    Clear();
  } catch (...) {
    // Shutting down: whatever an object raised, the fades end here.
  }
  // Elements still finishing belong to calls further up the stack; those
  // calls end without this fader.
  if (FWindow) {
    // The timer goes before the window that receives it. Both stay until here, even if Clear was
    // cut short by an exception.
    KillTimer(FWindow, kFadingTimerId);
    DeallocateHWnd(FWindow);
    FWindow = nullptr;
  }
  // Elements left behind by an interrupted Clear are freed along with the list.
  FreeAndNil(FList);
}

bool TdxFader::IsReady() {
  bool allowed = FState == fasEnabled;
  // The default state follows the user's menu animation setting. It is asked for on each Fade, so
  // a change takes effect with the next one.
  if (FState == fasDefault) {
    BOOL animation = FALSE;
    allowed = SystemParametersInfoW(SPI_GETMENUANIMATION, 0, &animation, 0) && animation;
  }
  if (!allowed || !dxIsGdiPlusReady()) return false;
  HDC screen = GetDC(nullptr);
  const int bits = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  return bits > 16;
}

void TdxFader::SetMaxAnimationCount(int AValue) {
  // A limit of 0 is allowed: a new fade is then finished as soon as it has been started, and the
  // object goes straight to its end picture.
  AValue = std::clamp(AValue, 0, 20);
  if (AValue == FMaxAnimationCount) return;
  FMaxAnimationCount = AValue;
  CheckList();
}

// Objects are matched by address. AElement is null when nothing is found.
bool TdxFader::Find(TObject* AObject, TdxFadingElement*& AElement) {
  for (int i = 0; i < FList->Count(); ++i)
    if (FList->Items(i)->FElement == AObject) {
      AElement = FList->Items(i);
      return true;
    }
  AElement = nullptr;
  return false;
}

bool TdxFader::Contains(TObject* AObject) {
  TdxFadingElement* element;
  return Find(AObject, element);
}

void TdxFader::FadeIn(TObject* AObject) { Fade(AObject, fsFadeIn); }

void TdxFader::FadeOut(TObject* AObject) { Fade(AObject, fsFadeOut); }

void TdxFader::Fade(TObject* AObject, TdxFadingState AState) {
  if (!AObject || !IsReady()) return;
  auto* object = dynamic_cast<IdxFadingObject*>(AObject);
  if (!object) return;
  {
    // The object's own answer may free it (a check that ends in its removal).
    TAliveScope alive{AObject};
    if (!object->IsFadingAllowed() || !alive) return;
  }
  TdxFadingElement* element;
  // A running fade is turned round from where it stands, without asking for new images.
  if (Find(AObject, element)) {
    element->SetState(AState);
    return;
  }
  TBitmap* fadeOutImage = nullptr;
  TBitmap* fadeInImage = nullptr;
  int fadeInCount = dxFadeInDefaultAnimationFrameCount, fadeInDelay = dxFadeInDefaultAnimationFrameDelay;
  int fadeOutCount = dxFadeOutDefaultAnimationFrameCount, fadeOutDelay = dxFadeOutDefaultAnimationFrameDelay;
  try {
    // Making the images is the object's own drawing: it may free the object,
    // or start the object's fade (a nested loop that sees the mouse).
    TAliveScope alive{AObject};
    object->ProvideFadingImages(fadeOutImage, fadeInImage, fadeInCount, fadeInDelay, fadeOutCount, fadeOutDelay);
    if (!alive) {
      // No fade for a freed object; the images it handed over are still ours to free.
    } else if (Find(AObject, element)) {
      element->SetState(AState);
    } else if (fadeOutImage && fadeInImage && !fadeOutImage->Empty() && !fadeInImage->Empty()) {
      element = Make<TdxFadingElement>(this, AObject, AState, fadeOutImage, fadeInImage, fadeInCount, fadeInDelay,
                                     fadeOutCount, fadeOutDelay);
      // In the list before the object hears of it, so that a Remove from
      // inside its first repaint finds it.
      AddElement(element);
      // The repaint in here may finish and free the element, so it is not used after this call.
      element->Initialize();
      CheckList();
    }
  } catch (...) {
    TObject::Free(fadeOutImage);
    TObject::Free(fadeInImage);
    throw;
  }
  // The bitmaps are freed whether or not a fade came of them: the element works on images it built
  // from their pixels.
  TObject::Free(fadeOutImage);
  TObject::Free(fadeInImage);
}

void TdxFader::AddElement(TdxFadingElement* AElement) {
  FList->Add(AElement);
  UpdateTimer();
}

void TdxFader::FinishElement(TdxFadingElement* AElement, bool ANotify) {
  // Leaves the list before the object is told, so that a fade started from the last repaint
  // becomes a new element and is not mistaken for this one.
  FList->Remove(AElement);
  UpdateTimer();
  if (ANotify && !AElement->FObjectGone) {
    // Off the list, the element can no longer be reached through Find. This entry lets Remove
    // still mark it when its object is destroyed during the repaint.
    FFinishing.push_back(AElement);
    try {
      AElement->Finalize();
    } catch (...) {
      std::erase(FFinishing, AElement);
      TObject::Free(AElement);
      throw;
    }
    std::erase(FFinishing, AElement);
  }
  TObject::Free(AElement);
}

void TdxFader::Remove(TObject* AObject, bool ADestroying) {
  if (!AObject) return;
  TdxFadingElement* element;
  // An object being destroyed gets no last repaint or detach, since calling into it is no longer
  // possible.
  if (Find(AObject, element)) FinishElement(element, !ADestroying);
  // An object that goes while its fade is finishing must not hear from it again.
  if (ADestroying)
    for (TdxFadingElement* finishing : FFinishing)
      if (finishing->FElement == AObject) finishing->FObjectGone = true;
}

void TdxFader::Clear() {
  while (FList->Count() > 0) FinishElement(FList->Items(FList->Count() - 1), true);
}

void TdxFader::CheckList() {
  while (FList->Count() > FMaxAnimationCount) FinishElement(FList->Items(0), true);
  // Finishing goes from the front, so the oldest fades make way for the newest. The count is read
  // again on each round because a finishing object may start or end others.
  UpdateTimer();
}

void TdxFader::UpdateTimer() {
  // The timer runs exactly while there is something to step. If SetTimer fails, the flag stays
  // false and the next call tries again.
  const bool enable = FList->Count() > 0;
  if (enable == FTimerEnabled) return;
  if (enable) {
    // The window is made for the first fade and kept when the timer stops, so later fades use it
    // again.
    if (!FWindow) {
      FWindow = AllocateMessageHWnd([this](TMessage& Message) {
        if (Message.Msg == WM_TIMER && Message.WParam == kFadingTimerId)
          DoTimer();
        else
          Message.Result = DefWindowProcW(FWindow, Message.Msg, Message.WParam, Message.LParam);
      });
    }
    FTimerEnabled = SetTimer(FWindow, kFadingTimerId, dxFadingTimerInterval, nullptr) != 0;
  } else {
    if (FWindow) KillTimer(FWindow, kFadingTimerId);
    FTimerEnabled = false;
  }
}

void TdxFader::DoTimer() {
  // A message loop run from inside a repaint must not step the fades again.
  if (FInTimer) return;
  FInTimer = true;
  try {
    // Works on a copy because repaints add and finish elements, which would shift positions in the
    // live list during the walk.
    const std::vector<TdxFadingElement*> elements(reinterpret_cast<TdxFadingElement* const*>(FList->List()),
                                                  reinterpret_cast<TdxFadingElement* const*>(FList->List()) +
                                                      FList->Count());
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
      // An element finished by an object's repaint is gone already.
      if (FList->IndexOf(*it) < 0) continue;
      if (!(*it)->Tick()) FinishElement(*it, true);
    }
  } catch (...) {
    // Without this reset one exception would leave the flag set, and all later timer ticks would
    // be ignored.
    FInTimer = false;
    throw;
  }
  FInTimer = false;
}

// ---------------------------------------------------------------------------
// TdxFadingObjectHelper
// ---------------------------------------------------------------------------

TdxFadingObjectHelper::~TdxFadingObjectHelper() {
  // Ends a running fade without a callback, since this object is already being torn down. After
  // shutdown there is no fader left to tell.
  if (gFader) gFader->Remove(this, true);
}

void TdxFadingObjectHelper::DrawImage(HDC DC, const TRect& R) {
  // Draws nothing while no fade is attached.
  if (FFadingElementData) FFadingElementData->PaintFadingFrame(DC, R);
}

// ---------------------------------------------------------------------------
// Module start-up and shutdown
// ---------------------------------------------------------------------------

TdxFader* dxGetFaderInstance() { return gFader; }

void dxFadingInitialize() {
  // dxGetFaderInstance returns null before the first start-up and after the last shutdown, so its
  // callers must allow for that.
  if (gFadingInitCount++ > 0) return;
  gFader = Make<TdxFader>();
}

void dxFadingFinalize() {
  // An extra shutdown is ignored, so the count does not drop below zero.
  if (gFadingInitCount == 0 || --gFadingInitCount > 0) return;
  FreeAndNil(gFader);
}
