// Builds the program's built-in skin stream from its readable description
// (resources/skins/DefaultUserSkin.txt): groups, elements, their settings and
// properties, and a PNG strip per image drawn here for its states. The output
// depends on nothing but the description: the same bytes on every target.
//
//   skingen <description> <output> [<fingerprint output>]
//
// The fingerprint output holds the stream's fingerprint (skins/dxSkinsFingerprint.h),
// 8 bytes little-endian: start-up checks the stream against it.
#include "skins/dxSkinsFingerprint.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// ---- PNG: RGBA, stored (uncompressed) deflate blocks ----------------------

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  // Complementing on entry and again on return cancels out between calls, so an earlier result
  // passed as crc carries the sum on over further bytes; the default 0 starts the register at all
  // ones.
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // The subtraction turns the low bit into a mask of all ones or all zeros, so the reflected
    // polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// PNG and zlib numbers are big-endian, unlike the skin stream itself, whose integers Writer puts
// out low byte first.
void PutBE(Bytes& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

// The CRC covers the type and the data but not the length, so those two are joined in body first.
// The type must have at least four characters.
void Chunk(Bytes& out, const char* type, const Bytes& data) {
  PutBE(out, uint32_t(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  PutBE(out, Crc32(body.data(), body.size()));
}

struct Pixel {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<Pixel> pixels;
  Picture(int w, int h) : width(w), height(h), pixels(size_t(w) * h) {}
  // No bounds check here; the size_t cast makes the index multiply in the wider type. Drawing code
  // that may step outside goes through set instead.
  Pixel& at(int x, int y) { return pixels[size_t(y) * width + x]; }
  // Clips against the whole strip, not against one frame: a look has to keep its marks inside its
  // own frame, or they land in the neighbouring one.
  void set(int x, int y, Pixel p) {
    if (x >= 0 && y >= 0 && x < width && y < height) at(x, y) = p;
  }
};

// ---- Deflate: LZ77 matches and the fixed Huffman codes of RFC 1951 ----------
//
// Compressed rather than stored: the skin's pictures are flat colours and
// gradients, and a stored stream makes them eight times larger (the program's
// image, and the bytes start-up checks, grow with them). One block, greedy
// matching over a 32 KB window.

class TBitWriter {
 public:
  // Keeps a reference to the output, which must outlive the writer. The last bits reach it only
  // when Flush is called.
  explicit TBitWriter(Bytes& out) : out_(out) {}
  // `count` bits of `value`, least significant first (extra bits, headers).
  void Put(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1u);
  }
  // A Huffman code, most significant bit first.
  void Code(uint32_t code, int length) {
    // On a byte boundary, Code(0x30, 8) sends the bits 0,0,1,1,0,0,0,0, and as bytes fill from the
    // low end the stored byte is 0x0C.
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1u);
  }
  // Bit calls this for each full byte, Deflate once at the end to pad the last partial byte with
  // zero bits. With nothing pending it adds no byte.
  void Flush() {
    if (used_ > 0) out_.push_back(current_);
    current_ = 0;
    used_ = 0;
  }

 private:
  void Bit(uint32_t bit) {
    current_ |= uint8_t(bit << used_);
    if (++used_ == 8) Flush();
  }
  Bytes& out_;
  uint8_t current_ = 0;
  int used_ = 0;
};

// Symbols 0 to 255 are literal bytes, 256 ends the block and 257 upwards are match lengths. Each
// range has its own code width, so a decoder can tell them apart from the leading bits.
void PutLiteralOrLength(TBitWriter& w, int symbol) {
  if (symbol < 144) w.Code(0x30 + symbol, 8);
  else if (symbol < 256) w.Code(0x190 + symbol - 144, 9);
  else if (symbol < 280) w.Code(symbol - 256, 7);
  else w.Code(0xC0 + symbol - 280, 8);
}

// Splits length and distance into a code for the largest base not above the value, plus the
// remainder in extra bits. Length 20 takes base 19: symbol 269 and the value 1 in 2 bits. Distance
// 100 takes base 97: code 13 and the value 3 in 5 bits.
void PutMatch(TBitWriter& w, int length, int distance) {
  static const int lengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static const int lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static const int distanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                       193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  static const int distanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  // Searching from the top gives 258 its own entry without extra bits, not 227 plus 31. The length
  // must be at least 3, and the distance below at least 1, or the search would run off the front
  // of its table.
  int l = 28;
  while (lengthBase[l] > length) --l;
  PutLiteralOrLength(w, 257 + l);
  w.Put(uint32_t(length - lengthBase[l]), lengthExtra[l]);
  int d = 29;
  while (distanceBase[d] > distance) --d;
  w.Code(uint32_t(d), 5);
  w.Put(uint32_t(distance - distanceBase[d]), distanceExtra[d]);
}

// Candidates come from hash chains: head holds the latest position for each hash of three bytes,
// and previous links a position to the one before it with the same hash, in a ring of one slot per
// window position. Empty input gives just the block header and the end symbol.
Bytes Deflate(const Bytes& data) {
  constexpr int kWindow = 32768, kMinMatch = 3, kMaxMatch = 258, kMaxChain = 128;
  constexpr uint32_t kHashSize = 1u << 15;
  std::vector<int> head(kHashSize, -1), previous(kWindow, -1);
  auto hashAt = [&data](size_t i) {
    // Reads three bytes, so the caller must make sure that i + 2 is in range. Different triples
    // may share a hash; that costs only time, since the search compares the bytes themselves.
    return ((uint32_t(data[i]) << 10) ^ (uint32_t(data[i + 1]) << 5) ^ data[i + 2]) & (kHashSize - 1);
  };
  auto insert = [&](size_t i) {
    if (i + kMinMatch > data.size()) return;
    const uint32_t h = hashAt(i);
    // The old head has to be saved as the link before it is overwritten, or the chain would be
    // lost.
    previous[i % kWindow] = head[h];
    head[h] = int(i);
  };
  Bytes out;
  TBitWriter w(out);
  w.Put(1, 1);   // the last block
  w.Put(1, 2);   // fixed codes
  size_t i = 0;
  while (i < data.size()) {
    int bestLength = 0, bestDistance = 0;
    if (i + kMinMatch <= data.size()) {
      // The end of the data also bounds the match, so the comparison below cannot read past it.
      const size_t limit = std::min<size_t>(kMaxMatch, data.size() - i);
      int candidate = head[hashAt(i)];
      for (int chain = 0; candidate >= 0 && chain < kMaxChain; ++chain) {
        const size_t from = size_t(candidate);
        // Chains run from newer to older positions, so the first candidate that is too far away
        // ends the search.
        if (i - from > size_t(kWindow - 1)) break;
        // The match may run past position i into the bytes it describes. A run of one repeated
        // byte is thus coded at distance 1, and a decoder copying byte by byte rebuilds it.
        size_t n = 0;
        while (n < limit && data[from + n] == data[i + n]) ++n;
        // Strictly greater keeps the nearest of equally long matches, which needs no more extra
        // distance bits than a farther one.
        if (int(n) > bestLength) {
          bestLength = int(n);
          bestDistance = int(i - from);
          if (n == limit) break;
        }
        // The end of a chain is -1, which stops the loop through its condition.
        const int next = previous[from % kWindow];
        if (next >= candidate) break;   // the slot was reused by a later position
        candidate = next;
      }
    }
    if (bestLength >= kMinMatch) {
      PutMatch(w, bestLength, bestDistance);
      // Positions inside the match are entered too, so that a later match can start in the middle
      // of this one.
      for (int k = 0; k < bestLength; ++k) insert(i + size_t(k));
      i += size_t(bestLength);
    } else {
      PutLiteralOrLength(w, data[i]);
      insert(i);
      ++i;
    }
  }
  // The end-of-block symbol has to come before the flush, which pads the final byte.
  PutLiteralOrLength(w, 256);
  w.Flush();
  return out;
}

// Each row is a filter byte followed by its RGBA pixels. The rows are compressed as one zlib
// stream (two header bytes, deflate data, Adler-32) that goes into a single IDAT chunk.
Bytes EncodePng(const Picture& picture) {
  Bytes raw;
  for (int y = 0; y < picture.height; ++y) {
    // Filter 0 means the row's bytes are the plain pixel values, with no prediction from
    // neighbours.
    raw.push_back(0);
    for (int x = 0; x < picture.width; ++x) {
      const Pixel& p = picture.pixels[size_t(y) * picture.width + x];
      raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
    }
  }
  Bytes z = {0x78, 0x01};
  const Bytes compressed = Deflate(raw);
  z.insert(z.end(), compressed.begin(), compressed.end());
  // Adler-32 is taken over the uncompressed rows, not over the deflate output. Both sums stay
  // below 65521, so each fits the 16 bits it gets when they are packed.
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PutBE(z, (b << 16) | a);

  Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes header;
  PutBE(header, uint32_t(picture.width));
  PutBE(header, uint32_t(picture.height));
  // 8 bits per channel and colour type 6 (RGBA), matching the four bytes written per pixel; then
  // the standard compression and filter methods, not interlaced.
  header.insert(header.end(), {8, 6, 0, 0, 0});
  Chunk(out, "IHDR", header);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  return out;
}

// ---- Description -------------------------------------------------------------

[[noreturn]] void Fail(int line, const std::string& what) {
  // The exception ends the run: main prints the message and returns 1. Lines count from 1.
  throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// "#RRGGBB", "none", "default" or a decimal platform colour value.
int32_t ParseColor(const std::string& text, int line) {
  // Both named values lie above 0x00FFFFFF, so no "#RRGGBB" colour can collide with them.
  if (text == "none") return 0x1FFFFFFF;
  if (text == "default") return 0x20000000;
  if (text.size() == 7 && text[0] == '#') {
    // Red moves to the low byte and blue to the third: "#102030" becomes 0x302010. ToRgb takes
    // colours apart in this same order.
    const unsigned v = std::stoul(text.substr(1), nullptr, 16);
    return int32_t(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
  }
  Fail(line, "not a colour: " + text);
}

// The top byte is ignored, so as a base colour "none" would draw as white and "default" as black.
Rgb ToRgb(int32_t color) { return {color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF}; }

// Takes exactly count numbers and fails otherwise, also on empty text. An item that is no number
// makes std::stoi throw, and that message carries no line number.
std::vector<int> ParseInts(const std::string& text, char separator, size_t count, int line) {
  std::vector<int> values;
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, separator)) values.push_back(std::stoi(item));
  if (values.size() != count) Fail(line, "expected " + std::to_string(count) + " numbers: " + text);
  return values;
}

struct Property {
  // The value stays text until WriteProperties encodes it by its class; the line is kept so that
  // errors found then can still name their place.
  std::string cls, name, value;
  int line = 0;
};

struct Image {
  std::string look;  // empty: no picture
  int width = 0, height = 0;
  int margins[4] = {0, 0, 0, 0};
  bool vertical = false;
  // One bit per state, numbered as in ParseStates; 1 is "normal" alone.
  uint16_t states = 1;
  int stretch = 0;
  int32_t gradientBegin = 0x1FFFFFFF, gradientEnd = 0x1FFFFFFF;
  int gradientMode = 0;
};

struct Element {
  std::string name;
  // These three are only written to the stream and do not affect the pictures, which take their
  // colours from base.
  int32_t color = 0x20000000, textColor = 0x20000000, border = 0x1FFFFFFF;
  // Red is the low byte, so this default is "#A0B4C8" in the description's notation.
  int32_t base = 0x00C8B4A0;
  // Applies to both the image and the glyph.
  int imageCount = 1;
  int offset[4] = {0, 0, 0, 0};
  int minSize[2] = {0, 0};
  Image image, glyph;
  std::vector<Property> properties;
};

struct Group {
  std::string name;
  std::vector<Element> elements;
  std::vector<Property> properties;
};

struct Skin {
  std::string name;
  // Vectors rather than maps: the stream keeps the order of the description.
  std::vector<std::pair<std::string, int32_t>> colors;
  std::vector<Group> groups;
};

// "normal,hot,disabled" gives 1 + 2 + 8 = 11. Repeated names do no harm, and their order is lost:
// DrawStrip draws frames by rising state number.
uint16_t ParseStates(const std::string& text, int line) {
  static const std::map<std::string, int> names = {
      {"normal", 0}, {"hot", 1},         {"pressed", 2}, {"disabled", 3},      {"active", 4},      {"focused", 5},
      {"droppeddown", 6}, {"checked", 7}, {"hotcheck", 8}, {"activedisabled", 9}, {"checkpressed", 10}};
  uint16_t states = 0;
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, ',')) {
    auto it = names.find(item);
    if (it == names.end()) Fail(line, "unknown state " + item);
    states |= uint16_t(1u << it->second);
  }
  return states;
}

// Serves the image and the glyph alike; for the glyph the caller has already cut off the "glyph."
// prefix.
void ParseImageKey(Image& image, const std::string& key, const std::string& value, int line) {
  if (key == "look") {
    image.look = value;
  } else if (key == "size") {
    const auto v = ParseInts(value, 'x', 2, line);
    image.width = v[0];
    image.height = v[1];
  } else if (key == "margins") {
    const auto v = ParseInts(value, ',', 4, line);
    for (int i = 0; i < 4; ++i) image.margins[i] = v[i];
  } else if (key == "layout") {
    image.vertical = value == "vertical";
  } else if (key == "states") {
    image.states = ParseStates(value, line);
  } else if (key == "stretch") {
    // Any other value counts as 0, without an error.
    image.stretch = value == "tile" ? 1 : value == "noresize" ? 2 : 0;
  } else if (key == "gradient") {
    std::stringstream stream(value);
    std::string a, b, mode;
    // The form is begin,end,mode. A missing mode stays empty and gives 0, while both colours are
    // required because ParseColor rejects an empty text.
    std::getline(stream, a, ',');
    std::getline(stream, b, ',');
    std::getline(stream, mode, ',');
    image.gradientBegin = ParseColor(a, line);
    image.gradientEnd = ParseColor(b, line);
    image.gradientMode = mode == "vertical" ? 1 : mode == "forward" ? 2 : mode == "backward" ? 3 : 0;
  } else {
    Fail(line, "unknown key " + key);
  }
}

// Works line by line, with the last group and its last element as the only context: elements join
// the latest group, and properties the latest element or group depending on their indent.
Skin Parse(std::istream& in) {
  Skin skin;
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    // The input is opened in binary mode, so a description with CRLF line ends still carries its
    // carriage returns here.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const size_t indent = text.find_first_not_of(' ');
    // A '#' starts a comment only as the first character after the indent, so colour values later
    // in a line are unaffected.
    if (indent == std::string::npos || text[indent] == '#') continue;
    std::stringstream stream(text.substr(indent));
    std::string word;
    stream >> word;
    if (word == "skin") {
      stream >> skin.name;
    } else if (word == "color") {
      std::string name, value;
      stream >> name >> value;
      skin.colors.push_back({name, ParseColor(value, line)});
    } else if (word == "group") {
      skin.groups.push_back({});
      stream >> skin.groups.back().name;
    } else if (word == "property") {
      if (skin.groups.empty()) Fail(line, "property outside a group");
      Property property;
      property.line = line;
      stream >> property.cls >> property.name;
      // Takes the rest of the line, so a value may contain blanks; only those in front of it are
      // dropped.
      std::getline(stream >> std::ws, property.value);
      Group& group = skin.groups.back();
      // Indented under an element: the element's; else the group's.
      if (indent >= 4 && !group.elements.empty())
        group.elements.back().properties.push_back(property);
      else
        group.properties.push_back(property);
    } else if (word == "element") {
      if (skin.groups.empty()) Fail(line, "element outside a group");
      Element element;
      stream >> element.name;
      std::string pair;
      // Pairs are split at blanks, so no value, list of states included, may contain one.
      while (stream >> pair) {
        const size_t eq = pair.find('=');
        if (eq == std::string::npos) Fail(line, "expected key=value: " + pair);
        std::string key = pair.substr(0, eq), value = pair.substr(eq + 1);
        if (key == "color") element.color = ParseColor(value, line);
        else if (key == "textcolor") element.textColor = ParseColor(value, line);
        else if (key == "border") element.border = ParseColor(value, line);
        else if (key == "base") element.base = ParseColor(value, line);
        else if (key == "images") element.imageCount = std::stoi(value);
        else if (key == "offset") {
          const auto v = ParseInts(value, ',', 4, line);
          for (int i = 0; i < 4; ++i) element.offset[i] = v[i];
        } else if (key == "minsize") {
          const auto v = ParseInts(value, 'x', 2, line);
          element.minSize[0] = v[0];
          element.minSize[1] = v[1];
        } else if (key.rfind("glyph.", 0) == 0) {
          // This test comes before the fallback, which would report the prefixed key as unknown.
          ParseImageKey(element.glyph, key.substr(6), value, line);
        } else {
          // Keys that belong to neither the element nor the glyph end up here, and ParseImageKey
          // rejects those it does not know.
          ParseImageKey(element.image, key, value, line);
        }
      }
      // Done after all pairs are read, so the order of keys does not matter. A glyph with a look
      // gets the same frames as the image, whatever its own states key said.
      if (!element.glyph.look.empty()) element.glyph.states = element.image.states;
      skin.groups.back().elements.push_back(element);
    } else {
      Fail(line, "unknown line: " + word);
    }
  }
  return skin;
}

// ---- Pictures ------------------------------------------------------------------

// Integer arithmetic only (factors in thousandths): the pictures must come out
// the same whatever floating-point unit the generator was built for.
Pixel Shade(Rgb c, int factor, uint8_t alpha = 255) {
  // Below 1000 the channel is scaled towards black, above it moves that share of the way to white;
  // adding 500 rounds. For 100, factor 800 gives 80, and 1450 gives 100 + (155 * 450 + 500) / 1000
  // = 170.
  auto f = [factor](int v) {
    const int value = factor >= 1000 ? v + ((255 - v) * (factor - 1000) + 500) / 1000 : (v * factor + 500) / 1000;
    return uint8_t(std::min(255, std::max(0, value)));
  };
  return {f(c.r), f(c.g), f(c.b), alpha};
}

// How a state changes the base colour, in thousandths.
int StateFactor(int state) {
  switch (state) {
    case 1: return 1350;   // hot
    case 2: return 800;    // pressed
    case 3: return 1550;   // disabled
    case 4: return 1100;   // active
    case 7: return 900;    // checked
    case 8: return 1200;   // hot checked
    // States without a factor of their own, such as focused, look the same as normal.
    default: return 1000;
  }
}

Rgb Grey(Rgb c) {
  const int v = (c.r + c.g + c.b) / 3;
  return {v, v, v};
}

// Draws one frame with its top left corner at x0, y0. Pixels it does not touch stay fully
// transparent, as the picture began. The index selects the variant for looks that have several,
// such as check and plusminus.
void DrawFrame(Picture& p, int x0, int y0, int w, int h, const std::string& look, Rgb base, int state, int index) {
  const int f = StateFactor(state);
  // Must come before the colours below, which are all derived from base.
  if (state == 3) base = Grey(base);
  // The edge darkens and lightens with the state: factor 742 when hot, 440 when pressed.
  const Pixel edge = Shade(base, std::min(1000, 550 * f / 1000));
  const Pixel light = Shade(base, 1450);
  // Runs from the top factor in the first row to the bottom one in the last, then applies the
  // state. A hot button goes from 1300 * 1350 / 1000 = 1755 to 1242. The max avoids dividing by
  // zero in a frame one row high.
  auto fillGradient = [&](int top, int bottom) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        p.set(x0 + x, y0 + y, Shade(base, (top + (bottom - top) * y / std::max(1, h - 1)) * f / 1000));
  };
  auto frame = [&](Pixel c) {
    for (int x = 0; x < w; ++x) {
      p.set(x0 + x, y0, c);
      p.set(x0 + x, y0 + h - 1, c);
    }
    for (int y = 0; y < h; ++y) {
      p.set(x0, y0 + y, c);
      p.set(x0 + w - 1, y0 + y, c);
    }
  };
  const Pixel ink = state == 3 ? Pixel{150, 150, 150, 255} : Shade(base, 300);
  const int cx = x0 + w / 2, cy = y0 + h / 2;
  if (look == "panel") {
    fillGradient(1150, 950);
    frame(edge);
  } else if (look == "fill") {
    fillGradient(1000, 1000);
  } else if (look == "button") {
    fillGradient(1300, 920);
    frame(edge);
    for (int x = 1; x < w - 1; ++x) p.set(x0 + x, y0 + 1, light);
    // Rounded corners: the corner pixels stay see-through.
    for (int dx : {0, w - 1})
      for (int dy : {0, h - 1}) p.at(x0 + dx, y0 + dy) = Pixel{};
  } else if (look == "line") {
    for (int x = 0; x < w; ++x) p.set(x0 + x, cy, edge);
    for (int y = 0; y < h; ++y) p.set(cx, y0 + y, edge);
  } else if (look == "hline") {
    for (int x = 0; x < w; ++x) p.set(x0 + x, cy, edge);
  } else if (look == "vline") {
    for (int y = 0; y < h; ++y) p.set(cx, y0 + y, edge);
  } else if (look == "grip") {
    for (int y = 2; y + 1 < h; y += 3)
      for (int x = 2; x + 1 < w; x += 3) p.set(x0 + x, y0 + y, edge);
  } else if (look == "check" || look == "radio") {
    const bool round = look == "radio";
    for (int y = 1; y < h - 1; ++y)
      for (int x = 1; x < w - 1; ++x) {
        // Twice the distance from the centre, squared: whole numbers.
        const int dx = 2 * x - (w - 1), dy = 2 * y - (h - 1);
        const int r2 = dx * dx + dy * dy;
        // The doubled radius is w - 2, so the disc stays clear of the frame's outer pixels. Only
        // the width enters, so a radio frame should be square.
        if (round && r2 > (w - 2) * (w - 2)) continue;
        // The ring is whatever lies farther than w / 2 - 2.2 from the centre; the factor 5,
        // squared to 25, keeps that fraction whole. At width 13 the test is 25 * r2 > 43 * 43: on
        // the centre row the pixel at x = 1 (r2 100) is ring, the one at x = 2 (r2 64) is filling.
        const bool border = round ? 25 * r2 > (5 * w - 22) * (5 * w - 22)
                                  : (x == 1 || y == 1 || x == w - 2 || y == h - 2);
        // White cannot get lighter, so only states with a factor below 1000 show in the filling:
        // pressed gives 204.
        p.set(x0 + x, y0 + y, border ? edge : Shade({255, 255, 255}, std::min(1000, f)));
      }
    // Index 0 leaves the box empty, 1 draws the tick or the dot, and 2 a filled square of 5 by 5
    // pixels.
    if (index == 1) {
      if (round) {
        for (int y = -2; y <= 2; ++y)
          for (int x = -2; x <= 2; ++x)
            if (x * x + y * y <= 5) p.set(cx + x, cy + y, ink);
      } else {
        // A short falling stroke and then a long rising one, each two pixels thick; they meet in
        // column cx - 1.
        for (int i = 0; i < 3; ++i) p.set(cx - 3 + i, cy + i - 1, ink), p.set(cx - 3 + i, cy + i, ink);
        for (int i = 0; i < 5; ++i) p.set(cx - 1 + i, cy + 1 - i, ink), p.set(cx - 1 + i, cy + 2 - i, ink);
      }
    } else if (index == 2) {
      for (int y = cy - 2; y <= cy + 2; ++y)
        for (int x = cx - 2; x <= cx + 2; ++x) p.set(x, y, Shade(base, 700));
    }
  } else if (look == "down" || look == "up" || look == "left" || look == "right") {
    for (int i = 0; i < 4; ++i)
      for (int j = -3 + i; j <= 3 - i; ++j) {
        // The rows of the arrow are 7, 5, 3 and 1 pixels long; i runs from the base to the tip,
        // and the look decides which way that points.
        if (look == "down") p.set(cx + j, cy - 1 + i, ink);
        if (look == "up") p.set(cx + j, cy + 1 - i, ink);
        if (look == "right") p.set(cx - 1 + i, cy + j, ink);
        if (look == "left") p.set(cx + 1 - i, cy + j, ink);
      }
  } else if (look == "cross") {
    for (int i = -3; i <= 3; ++i) {
      p.set(cx + i, cy + i, ink);
      p.set(cx + i, cy - i, ink);
      // The same diagonals shifted by one pixel, which doubles the thickness of the strokes.
      p.set(cx + i + 1, cy + i, ink);
      p.set(cx + i + 1, cy - i, ink);
    }
  } else if (look == "dots") {
    for (int i = -4; i <= 4; i += 4)
      for (int k = 0; k < 4; ++k) p.set(cx + i + (k & 1), cy + (k >> 1), ink);
  } else if (look == "plusminus") {
    // The horizontal bar is common to all indexes; index 0 adds the vertical one and so becomes
    // the plus.
    frame(edge);
    for (int i = -2; i <= 2; ++i) p.set(cx + i, cy, ink);
    if (index == 0)
      for (int i = -2; i <= 2; ++i) p.set(cx, cy + i, ink);
  } else if (look == "indicator") {
    // One small mark per image index.
    for (int i = 0; i <= index % 4 + 1; ++i) p.set(x0 + 2 + i, cy, ink);
    for (int i = 0; i < 3; ++i) p.set(cx, cy - 1 + i, ink);
  } else if (look == "shadow") {
    // Black whose opacity falls across the shorter side: over 5 rows of a wide frame, alpha goes
    // from 80 to 24. The state plays no part.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) p.set(x0 + x, y0 + y, Pixel{0, 0, 0, uint8_t(80 - 70 * (w > h ? y : x) / std::max(1, (w > h ? h : w)))});
  } else if (look == "clock") {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int dx = 2 * x - (w - 1), dy = 2 * y - (h - 1);
        const int r2 = dx * dx + dy * dy;
        // A disc of doubled radius w - 2 with a rim one and a half pixels wide, the doubled radii
        // differing by 3.
        if (r2 <= (w - 2) * (w - 2)) p.set(x0 + x, y0 + y, r2 > (w - 5) * (w - 5) ? edge : Shade(base, 1400));
      }
  } else {
    // The look's name is checked only here, while drawing, so this message has no line number.
    throw std::runtime_error("unknown look " + look);
  }
}

// The strip: ImageCount blocks of one frame per state, along the layout axis.
Bytes DrawStrip(const Image& image, int imageCount, int32_t base) {
  int states[16], count = 0;
  for (int s = 0; s < 11; ++s)
    if (image.states & (1u << s)) states[count++] = s;
  // An empty state mask still yields one normal frame per image, so the strip never loses its
  // images.
  if (count == 0) states[count++] = 0;
  const int frames = imageCount * count;
  Picture picture(image.vertical ? image.width : image.width * frames, image.vertical ? image.height * frames : image.height);
  for (int i = 0; i < imageCount; ++i)
    for (int k = 0; k < count; ++k) {
      // All states of one image come first, then the next image: with three states, the third
      // state of the second image is frame 1 * 3 + 2 = 5.
      const int n = i * count + k;
      DrawFrame(picture, image.vertical ? 0 : n * image.width, image.vertical ? n * image.height : 0, image.width,
                image.height, image.look, ToRgb(base), states[k], i);
    }
  return EncodePng(picture);
}

// ---- Stream ----------------------------------------------------------------------

struct Writer {
  Bytes out;
  void Int(int32_t v) {
    // Shifting the unsigned value fixes the order as low byte first on any machine, negative
    // numbers included.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  }
  void Byte(uint8_t v) { out.push_back(v); }
  void Str(const std::string& s) {
    // The length goes in front and no terminator follows, so any bytes may occur in the text.
    Int(int32_t(s.size()));
    out.insert(out.end(), s.begin(), s.end());
  }
  void Rect(const int* r) {
    for (int i = 0; i < 4; ++i) Int(r[i]);
  }
};

// The value has no size of its own: its class name decides how many bytes follow. A class without
// an encoding here must therefore fail rather than be skipped.
void WriteProperties(Writer& w, const std::vector<Property>& properties) {
  w.Int(int32_t(properties.size()));
  for (const Property& p : properties) {
    w.Str(p.cls);
    w.Str(p.name);
    if (p.cls == "TdxSkinIntegerProperty") w.Int(std::stoi(p.value));
    else if (p.cls == "TdxSkinBooleanProperty") w.Byte(p.value == "true" ? 1 : 0);
    else if (p.cls == "TdxSkinColor") w.Int(ParseColor(p.value, p.line));
    else if (p.cls == "TdxSkinStringProperty") w.Str(p.value);
    else Fail(p.line, "unsupported property class " + p.cls);
  }
}

void WriteImage(Writer& w, const Image& image, int imageCount, int32_t base) {
  w.Rect(image.margins);
  w.Byte(image.vertical ? 1 : 0);
  // The state mask goes out as two bytes, low byte first.
  w.out.push_back(uint8_t(image.states));
  w.out.push_back(uint8_t(image.states >> 8));
  w.Byte(uint8_t(image.stretch));
  w.Int(image.gradientBegin);
  w.Int(image.gradientEnd);
  w.Byte(uint8_t(image.gradientMode));
  // The settings above are written even without a picture; a length of 0 then stands in for the
  // PNG, so the record keeps its layout.
  if (image.look.empty()) {
    w.Int(0);
    return;
  }
  const Bytes png = DrawStrip(image, imageCount, base);
  w.Int(int32_t(png.size()));
  w.out.insert(w.out.end(), png.begin(), png.end());
}

// The order of the calls is the file format: each list has its count in front, and nothing marks
// where a field starts. Adding or moving a write shifts everything after it for the reader.
Bytes WriteSkin(const Skin& skin) {
  Writer w;
  // The length of the tag that follows, in the same form that Str writes.
  w.Int(6);
  w.out.insert(w.out.end(), {'d', 'x', 'S', 'k', 'i', 'n'});
  const double version = 1.02;
  const auto* v = reinterpret_cast<const uint8_t*>(&version);
  w.out.insert(w.out.end(), v, v + 8);
  w.Str(skin.name);
  w.Int(int32_t(skin.colors.size()));
  for (const auto& [name, value] : skin.colors) {
    w.Str("TdxSkinColor");
    w.Str(name);
    w.Int(value);
  }
  w.Int(0);  // no properties of the skin itself
  w.Int(int32_t(skin.groups.size()));
  for (const Group& group : skin.groups) {
    w.Str(group.name);
    w.Int(int32_t(group.elements.size()));
    for (const Element& e : group.elements) {
      w.Str(e.name);
      w.Int(e.color);
      w.Byte(255);
      w.Int(e.imageCount);
      w.Rect(e.offset);
      // The glyph comes before the image. Both strips are drawn from the element's one base colour
      // and image count.
      WriteImage(w, e.glyph, e.imageCount, e.base);
      WriteImage(w, e.image, e.imageCount, e.base);
      static const char* const sides[4] = {"Left", "Top", "Right", "Bottom"};
      // The description has a single border colour per element, which is repeated for all four
      // sides.
      for (const char* side : sides) {
        w.Str("TdxSkinBorder");
        w.Str(side);
        w.Int(e.border);
        w.Int(1);
      }
      w.Int(e.textColor);
      w.Int(e.minSize[0]);
      w.Int(e.minSize[1]);
      WriteProperties(w, e.properties);
    }
    WriteProperties(w, group.properties);
  }
  return w.out;
}

}  // namespace

// Returns 2 for wrong usage, 1 for any error reported by exception and 0 on success.
int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: skingen <description> <output> [<fingerprint output>]\n");
    return 2;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot open ") + argv[1]);
    // The stream is completed in memory before the output is opened, so an error in the
    // description leaves an existing output file untouched.
    const Bytes data = WriteSkin(Parse(in));
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    if (argc == 4) {
      // Computed over the same buffer that was written, so it covers the complete stream.
      const uint64_t fingerprint = dxSkinsFingerprint(data.data(), data.size());
      char bytes[8];
      // Shifts rather than a memory copy keep the low byte first whatever the machine's own byte
      // order.
      for (int i = 0; i < 8; ++i) bytes[i] = char(fingerprint >> (8 * i));
      std::ofstream digest(argv[3], std::ios::binary | std::ios::trunc);
      digest.write(bytes, 8);
      if (!digest) throw std::runtime_error(std::string("cannot write ") + argv[3]);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "skingen: %s\n", e.what());
    return 1;
  }
  return 0;
}
