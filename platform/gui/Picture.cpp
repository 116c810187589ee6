// TGraphic's common behaviour, TPicture with the registry of graphic classes
// and file formats, and the graphics module's start-up and shutdown.
#include "platform/gui/Graphics.h"
#include "platform/gui/GraphicsInternal.h"
#include "platform/gui/Jpeg.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

#include "platform/core/Filer.h"

#include <memory>
#include <vector>

namespace {

using TStreamPtr = TObjectPtr<TStream>;

// The returned pointer owns the stream, so the file is closed when the caller's scope ends, also
// when decoding throws.
TStreamPtr OpenFile(const String& fileName, Word mode) {
  return TStreamPtr(Make<TFileStream>(fileName, mode));
}

// One row per extension. A class may have several rows, as TMetafile has for emf and wmf.
struct TFileFormat {
  String Extension;   // lower case, no dot
  String Description;
  TClass GraphicClass;
};

struct TClipboardFormat {
  Word Format;
  TClass GraphicClass;
};

// The list is built on the first call, so it exists however early a format is registered. Callers
// get the list itself and change it in place.
std::vector<TFileFormat>& FileFormats() {
  static std::vector<TFileFormat> formats;
  return formats;
}

std::vector<TClipboardFormat>& ClipboardFormats() {
  static std::vector<TClipboardFormat> formats;
  return formats;
}

TClass ClassForExtension(const String& extension) {
  for (const TFileFormat& f : FileFormats())
    if (SameText(f.Extension, extension)) return f.GraphicClass;
  return nullptr;
}

TClass ClassForClipboardFormat(Word format) {
  for (const TClipboardFormat& f : ClipboardFormats())
    if (f.Format == format) return f.GraphicClass;
  return nullptr;
}

// The cast is unchecked, so graphicClass must descend from TGraphic; the registration methods
// enforce this for registry entries. The caller owns the new object until TakeGraphic accepts it.
TGraphic* NewGraphic(TClass graphicClass) {
  return static_cast<TGraphic*>(graphicClass->NewInstance(nullptr));
}

TBytes SavedBytes(TGraphic* graphic) {
  auto* stream = Make<TMemoryStream>();
  TStreamPtr guard(stream);
  graphic->SaveToStream(stream);
  const auto* p = static_cast<const Byte*>(stream->Memory());
  // The bytes are copied out here because the guard frees the stream on return.
  return TBytes(p, p + stream->Size());
}

}  // namespace

// ---------------------------------------------------------------------------
// TGraphic
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TGraphic, TPersistent, nullptr)

void TGraphic::LoadFromFile(const String& fileName) {
  TStreamPtr stream = OpenFile(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream.get());
}

void TGraphic::SaveToFile(const String& fileName) {
  // Encoded before the file is truncated: an encoding that fails leaves the
  // old file whole instead of a cut-off one in its place.
  TObjectPtr<TMemoryStream> encoded(Make<TMemoryStream>());
  SaveToStream(encoded.get());
  encoded->SaveToFile(fileName);
}

void TGraphic::LoadFromClipboardFormat(Word, HANDLE, HPALETTE) {
  throw EInvalidGraphic(L"Unsupported clipboard format");
}

void TGraphic::SaveToClipboardFormat(Word&, HANDLE&, HPALETTE&) {
  throw EInvalidGraphic(L"Unsupported clipboard format");
}

// Runs from the cheapest test to the dearest: null or a different class, same object, emptiness,
// and only then both graphics encoded and compared byte by byte. Two empty graphics of the same
// class are equal, and an empty one is never encoded here.
bool TGraphic::Equals(TGraphic* graphic) {
  if (!graphic || graphic->ClassType() != ClassType()) return false;
  if (graphic == this) return true;
  if (Empty() || graphic->Empty()) return Empty() == graphic->Empty();
  return SavedBytes(this) == SavedBytes(graphic);
}

void TGraphic::SetSize(int width, int height) {
  SetWidth(width);
  SetHeight(height);
}

void TGraphic::SetTransparent(bool value) {
  // Setting the value it already has neither marks the graphic modified nor fires OnChange.
  if (value == transparent_) return;
  transparent_ = value;
  Changed(this);
}

// The two directions differ: true goes through Changed and notifies even if the flag was already
// set, while false clears the flag silently.
void TGraphic::SetModified(bool value) {
  if (value) Changed(this);
  else modified_ = false;
}

void TGraphic::Changed(TObject*) {
  // Set before the handler runs, so the handler already sees the graphic as modified.
  modified_ = true;
  if (OnChange.Assigned()) OnChange(this);
}

void TGraphic::ReadData(TStream* stream) { LoadFromStream(stream); }
void TGraphic::WriteData(TStream* stream) { SaveToStream(stream); }

void TGraphic::DefineProperties(TFiler* filer) {
  bool write;
  // Against an ancestor graphic, only a difference is stored. With an ancestor of another kind the
  // data is always written; with none, only when the graphic is not empty.
  if (auto* ancestor = dynamic_cast<TGraphic*>(filer->Ancestor())) write = !Equals(ancestor);
  else write = filer->Ancestor() != nullptr || !Empty();
  filer->DefineBinaryProperty(L"Data", [this](TStream* s) { ReadData(s); },
                              [this](TStream* s) { WriteData(s); }, write);
}

// ---------------------------------------------------------------------------
// TPicture
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TPicture, TPersistent, ConstructPlain<TPicture>)

TPicture::TPicture() = default;

TPicture::~TPicture() { TObject::Free(graphic_); }

// Takes ownership of the graphic; null empties the picture. The new graphic is in place before the
// old one is freed, and Changed comes last, so a handler never finds a freed graphic here. The
// argument must not be the graphic already held, as that one is freed.
void TPicture::TakeGraphic(TGraphic* graphic) {
  TGraphic* old = graphic_;
  graphic_ = graphic;
  // Later edits inside the graphic now surface as the picture's own OnChange. Callers load the
  // graphic before this binding, so loading does not notify through the picture.
  if (graphic_) graphic_->OnChange = TNotifyEvent::Bind<&TPicture::Changed>(this);
  TObject::Free(old);
  Changed(this);
}

// Stores a copy, so the caller keeps its own object. The copy is complete before the old graphic
// goes, so a failed Assign leaves the picture as it was, and passing the picture's own graphic
// works too.
void TPicture::SetGraphic(TGraphic* value) {
  TGraphic* copy = nullptr;
  if (value) {
    copy = NewGraphic(value->ClassType());
    try {
      copy->Assign(value);
    } catch (...) {
      TObject::Free(copy);
      throw;
    }
  }
  TakeGraphic(copy);
}

// Keeps a graphic of this class or a descendant. Anything else is discarded, not converted, and
// replaced by a new instance.
void TPicture::ForceType(TClass graphicClass) {
  if (graphic_ && graphic_->InheritsFrom(graphicClass)) return;
  TakeGraphic(NewGraphic(graphicClass));
}

// Asking is not a pure read: on a picture holding an icon this drops the icon, installs a new
// bitmap and fires OnChange. The picture still owns the result, which lasts until its graphic is
// replaced. Icon and Metafile work the same way.
TBitmap* TPicture::Bitmap() {
  ForceType(TBitmap::StaticClass());
  return static_cast<TBitmap*>(graphic_);
}

TIcon* TPicture::Icon() {
  ForceType(TIcon::StaticClass());
  return static_cast<TIcon*>(graphic_);
}

TMetafile* TPicture::Metafile() {
  ForceType(TMetafile::StaticClass());
  return static_cast<TMetafile*>(graphic_);
}

int TPicture::Width() const { return graphic_ ? graphic_->Width() : 0; }
int TPicture::Height() const { return graphic_ ? graphic_->Height() : 0; }

void TPicture::Assign(TPersistent* source) {
  // A null source clears the picture, and so does a source picture that holds no graphic, through
  // SetGraphic.
  if (!source) TakeGraphic(nullptr);
  else if (auto* picture = dynamic_cast<TPicture*>(source)) SetGraphic(picture->graphic_);
  else if (auto* graphic = dynamic_cast<TGraphic*>(source)) SetGraphic(graphic);
  else inherited::Assign(source);
}

void TPicture::AssignTo(TPersistent* dest) {
  // The held graphic must be of the destination's class or a descendant; a bitmap going to a TIcon
  // is left to the inherited method.
  if (graphic_ && dynamic_cast<TGraphic*>(dest) && graphic_->InheritsFrom(dest->ClassType()))
    dest->Assign(graphic_);
  else
    inherited::AssignTo(dest);
}

void TPicture::Changed(TObject*) {
  if (OnChange.Assigned()) OnChange(this);
}

void TPicture::LoadFromFile(const String& fileName) {
  // "Photo.JPG" gives ".JPG", then "JPG", then "jpg", the form the registry holds. The class is
  // chosen by the name alone, not by the file's contents.
  String ext = ExtractFileExt(fileName);
  if (!ext.empty() && ext[0] == L'.') ext.erase(0, 1);
  ext = LowerCase(ext);
  TClass graphicClass = ClassForExtension(ext);
  if (!graphicClass) throw EInvalidGraphic(L"Unknown picture file extension (." + ext + L")");
  TGraphic* graphic = NewGraphic(graphicClass);
  try {
    graphic->LoadFromFile(fileName);
  } catch (...) {
    TObject::Free(graphic);
    throw;
  }
  // Reached only after a complete load, so a failed one leaves the previous graphic in place.
  TakeGraphic(graphic);
}

void TPicture::SaveToFile(const String& fileName) {
  // Without a graphic no file is created. The extension is not looked up: the held graphic is
  // saved as it is, whatever the name says.
  if (graphic_) graphic_->SaveToFile(fileName);
}

void TPicture::LoadFromClipboardFormat(Word format, HANDLE data, HPALETTE palette) {
  TClass graphicClass = ClassForClipboardFormat(format);
  if (!graphicClass) throw EInvalidGraphic(L"Unsupported clipboard format");
  TGraphic* graphic = NewGraphic(graphicClass);
  try {
    graphic->LoadFromClipboardFormat(format, data, palette);
  } catch (...) {
    TObject::Free(graphic);
    throw;
  }
  TakeGraphic(graphic);
}

void TPicture::SaveToClipboardFormat(Word& format, HANDLE& data, HPALETTE& palette) {
  // With no graphic the three output arguments keep the caller's values.
  if (graphic_) graphic_->SaveToClipboardFormat(format, data, palette);
}

bool TPicture::SupportsClipboardFormat(Word format) { return ClassForClipboardFormat(format) != nullptr; }

// The stored form: a length byte, the class name in ASCII, then the graphic's
// own data. An empty name stands for no graphic.
void TPicture::ReadData(TStream* stream) {
  Byte length = 0;
  stream->ReadBuffer(&length, 1);
  std::string name(length, '\0');
  if (length) stream->ReadBuffer(name.data(), length);
  // A stored empty name replaces whatever the picture held, rather than leaving it alone.
  if (name.empty()) {
    TakeGraphic(nullptr);
    return;
  }
  const String className(name.begin(), name.end());
  // Only registered classes can be created from a stream, so GraphicsInitialize has to run before
  // pictures are read.
  TClass graphicClass = FindGraphicClass(className);
  if (!graphicClass) throw EInvalidGraphic(L"Graphic class " + className + L" is not registered");
  TGraphic* graphic = NewGraphic(graphicClass);
  try {
    graphic->ReadData(stream);
  } catch (...) {
    TObject::Free(graphic);
    throw;
  }
  TakeGraphic(graphic);
}

void TPicture::WriteData(TStream* stream) {
  std::string name;
  if (graphic_)
    for (Char c : graphic_->ClassName()) name += static_cast<char>(c);
  // Clamped before the cast, which would otherwise wrap: a length of 300 would become 44 and no
  // longer match the bytes that follow.
  const Byte length = static_cast<Byte>(std::min<size_t>(name.size(), 255));
  stream->WriteBuffer(&length, 1);
  if (length) stream->WriteBuffer(name.data(), length);
  if (graphic_) graphic_->WriteData(stream);
}

void TPicture::DefineProperties(TFiler* filer) {
  bool write;
  if (TPersistent* ancestor = filer->Ancestor()) {
    write = true;
    if (auto* picture = dynamic_cast<TPicture*>(ancestor)) {
      TGraphic* other = picture->graphic_;
      // The pointer test also covers two empty pictures. If only one side has a graphic the data
      // is written, so a picture emptied relative to its ancestor is stored as an empty name.
      write = !(graphic_ == other || (graphic_ && other && graphic_->Equals(other)));
    }
  } else {
    write = graphic_ != nullptr;
  }
  filer->DefineBinaryProperty(L"Data", [this](TStream* s) { ReadData(s); },
                              [this](TStream* s) { WriteData(s); }, write);
}

// ---- Registry -------------------------------------------------------------------

void TPicture::RegisterFileFormat(const String& extension, const String& description,
                                  TClass graphicClass) {
  // NewGraphic casts without a check and relies on this test.
  if (!graphicClass || !graphicClass->InheritsFrom(TGraphic::StaticClass()))
    throw EInvalidGraphic(L"Invalid graphic class");
  String ext = LowerCase(extension);
  if (!ext.empty() && ext[0] == L'.') ext.erase(0, 1);
  // Registering an extension again replaces its entry in place, so its position, and with it the
  // order of filters, stays the same.
  for (TFileFormat& f : FileFormats())
    if (f.Extension == ext) {
      f.Description = description;
      f.GraphicClass = graphicClass;
      return;
    }
  FileFormats().push_back({ext, description, graphicClass});
}

void TPicture::RegisterClipboardFormat(Word format, TClass graphicClass) {
  if (!graphicClass || !graphicClass->InheritsFrom(TGraphic::StaticClass()))
    throw EInvalidGraphic(L"Invalid graphic class");
  for (TClipboardFormat& f : ClipboardFormats())
    if (f.Format == format) {
      f.GraphicClass = graphicClass;
      return;
    }
  ClipboardFormats().push_back({format, graphicClass});
}

void TPicture::UnregisterGraphicClass(TClass graphicClass) {
  if (!graphicClass) return;
  // Descendants of the class go too. Pictures already holding such a graphic keep it.
  std::erase_if(FileFormats(), [&](const TFileFormat& f) { return f.GraphicClass->InheritsFrom(graphicClass); });
  std::erase_if(ClipboardFormats(),
                [&](const TClipboardFormat& f) { return f.GraphicClass->InheritsFrom(graphicClass); });
}

// Both lists are searched, so a class registered for the clipboard alone can still be read from a
// stream.
TClass TPicture::FindGraphicClass(const String& className) {
  for (const TFileFormat& f : FileFormats())
    if (SameText(f.GraphicClass->Name, className)) return f.GraphicClass;
  for (const TClipboardFormat& f : ClipboardFormats())
    if (SameText(f.GraphicClass->Name, className)) return f.GraphicClass;
  return nullptr;
}

String GraphicFilter(TClass graphicClass) {
  String filters, masks;
  int count = 0;
  for (const TFileFormat& f : FileFormats()) {
    if (graphicClass && !f.GraphicClass->InheritsFrom(graphicClass)) continue;
    if (count) {
      filters += L'|';
      masks += L';';
    }
    filters += f.Description + L" (*." + f.Extension + L")|*." + f.Extension;
    masks += L"*." + f.Extension;
    ++count;
  }
  // For TMetafile, with the formats registered below: "All (*.emf;*.wmf)|*.emf;*.wmf|Enhanced
  // Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf". A single match gets no "All" entry, and no
  // match gives an empty string.
  return count > 1 ? L"All (" + masks + L")|" + masks + L"|" + filters : filters;
}

// Matches the exact class, not descendants, and the first registration wins: emf for TMetafile,
// jpg for TJPEGImage.
String GraphicExtension(TClass graphicClass) {
  for (const TFileFormat& f : FileFormats())
    if (f.GraphicClass == graphicClass) return f.Extension;
  return String();
}

String GraphicFileMask(TClass graphicClass) {
  String masks;
  for (const TFileFormat& f : FileFormats()) {
    // A null class lets every format through.
    if (graphicClass && !f.GraphicClass->InheritsFrom(graphicClass)) continue;
    if (!masks.empty()) masks += L';';
    masks += L"*." + f.Extension;
  }
  return masks;
}

// ---- Module start-up --------------------------------------------------------------

void GraphicsInitialize() {
  InitializeGraphicsDefaults();
  // The component stream writes colours and character sets by name.
  RegisterIntegerConsts(ColorTypeInfo(), IdentToColor, ColorToIdent);
  RegisterIntegerConsts(FontCharsetTypeInfo(), IdentToCharset, CharsetToIdent);
  // The order counts: it is the order of the filter entries, and the first extension of a class is
  // the one GraphicExtension returns.
  TPicture::RegisterFileFormat(L"bmp", L"Bitmaps", TBitmap::StaticClass());
  TPicture::RegisterFileFormat(L"ico", L"Icons", TIcon::StaticClass());
  TPicture::RegisterFileFormat(L"emf", L"Enhanced Metafiles", TMetafile::StaticClass());
  TPicture::RegisterFileFormat(L"wmf", L"Metafiles", TMetafile::StaticClass());
  TPicture::RegisterFileFormat(L"jpg", L"JPEG Image File", TJPEGImage::StaticClass());
  TPicture::RegisterFileFormat(L"jpeg", L"JPEG Image File", TJPEGImage::StaticClass());
  TPicture::RegisterClipboardFormat(CF_BITMAP, TBitmap::StaticClass());
  TPicture::RegisterClipboardFormat(CF_ENHMETAFILE, TMetafile::StaticClass());
  TPicture::RegisterClipboardFormat(CF_METAFILEPICT, TMetafile::StaticClass());
}

void GraphicsFinalize() {
  UnregisterIntegerConsts(ColorTypeInfo());
  UnregisterIntegerConsts(FontCharsetTypeInfo());
  // The lists are emptied but still exist, so later lookups find nothing and GraphicsInitialize
  // can fill them again.
  FileFormats().clear();
  ClipboardFormats().clear();
}
