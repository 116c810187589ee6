// Small geometry shared by the look-and-feel painters' own sources (not public).
#pragma once

#include "platform/core/System.h"

#include <climits>

// R with every side moved inwards by ADelta (outwards for a negative one).
inline TRect Shrunk(const TRect& R, int ADelta) {
  return TRect(R.Left + ADelta, R.Top + ADelta, R.Right - ADelta, R.Bottom - ADelta);
}

// The sides of R, worked out in 64 bits and brought back into the int range:
// a rectangle reaching past both ends of the range (a view scrolled far out)
// is wider than an int holds, and its width would wrap round to a negative
// one, sizing its glyph as if it had none.
inline int WidthOf(const TRect& R) {
  const long long width = static_cast<long long>(R.Right) - R.Left;
  return static_cast<int>(width > INT_MAX ? INT_MAX : width < INT_MIN ? INT_MIN : width);
}
inline int HeightOf(const TRect& R) {
  const long long height = static_cast<long long>(R.Bottom) - R.Top;
  return static_cast<int>(height > INT_MAX ? INT_MAX : height < INT_MIN ? INT_MIN : height);
}
