#include "skins/dxSkinsCoreContainer.h"

#include "foundation/cxClasses.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "skins/dxSkinsCoreDraw.h"

IMPLEMENT_CLASS(TdxSkinBinaryWriter, TObject, nullptr)
IMPLEMENT_CLASS(TdxSkinBinaryReader, TObject, nullptr)

RESOURCESTRING(sdxSkinNoSkinInContainer, 64903, "The skin container holds no skin")

TdxSkinBinaryWriter::TdxSkinBinaryWriter(TStream* AStream) : FStream(AStream), FHeaderOffset(AStream->Position()) {
  dxSkinWriteHeader(FStream);
  dxSkinWriteInteger(FStream, 0);
}

void TdxSkinBinaryWriter::AddSkin(TdxSkin* ASkin) {
  const Int64 position = FStream->Position();
  // A skin written in part is no entry: the next one is written in its place,
  // or the reader would stop at it and never find the skins added after it.
  bool written = false;
  TFinally rewind{[&] {
    if (!written) FStream->Seek(position, soBeginning);
  }};
  dxSkinWriteInteger(FStream, 0);
  ASkin->SaveToStream(FStream);
  written = true;
  const Int64 size = FStream->Position() - position - 4;
  FStream->Seek(position, soBeginning);
  dxSkinWriteInteger(FStream, int(size));
  // The count is rewritten here rather than when the writer goes: a
  // destructor could not report a failed write, and the container would be
  // taken for written. The header itself was written whole at the start.
  FStream->Seek(FHeaderOffset + 4 + 6 + 8, soBeginning);
  dxSkinWriteInteger(FStream, FCount + 1);
  ++FCount;
  // A caller that goes on writing must not overwrite the first entry.
  FStream->Seek(position + 4 + size, soBeginning);
}

TdxSkinBinaryReader::TdxSkinBinaryReader(TStream* AStream) : FStream(AStream) {
  TdxSkinReader reader(AStream);
  double version = 0;
  // Containers begin at version 1.01: a header of 1.0 or less holds no table.
  if (!reader.ReadHeader(version) || !(version > 1.0) || reader.Remaining() < 4) return;
  const int count = reader.ReadInteger();
  for (int i = 0; i < count; ++i) {
    if (reader.Remaining() < 4) break;
    const int size = reader.ReadInteger();
    const Int64 position = AStream->Position();
    if (size < 0 || size > reader.Remaining()) break;
    // The skin's header and name are read inside the entry: a name that runs
    // past it is no skin of this entry.
    TdxSkinPartStream entry(AStream);
    entry.Initialize(position, position + size);
    TdxSkinReader entryReader(&entry);
    double entryVersion = 0;
    String name;
    try {
      if (!entryReader.ReadHeader(entryVersion)) break;
      name = entryReader.ReadString();
    } catch (Exception&) {
      break;
    }
    FTable.push_back({name, position, size});
    AStream->Seek(position + size, soBeginning);
  }
}

bool TdxSkinBinaryReader::LoadSkin(TdxSkin* ASkin, int ASkinIndex) {
  if (ASkinIndex < 0 || ASkinIndex >= Count()) return false;
  const TEntry& entry = FTable[ASkinIndex];
  // The skin is read through a window of the entry's stored size, so that no
  // read goes on into the next entry; a skin that ends before the window does
  // is as damaged as one that would run past it.
  TdxSkinPartStream window(FStream);
  window.Initialize(entry.Position, entry.Position + entry.Size);
  window.Seek(0, soBeginning);
  ASkin->ReadSkinStream(&window, true);
  return true;
}

bool TdxSkinBinaryReader::LoadSkin(TdxSkin* ASkin, const String& ASkinName) {
  // Any letter matches in either case, not only the ASCII ones: a name is
  // compared as the user reads it.
  int index = ASkinName.empty() ? 0 : -1;
  for (int i = 0; i < Count() && index < 0; ++i)
    if (AnsiSameText(FTable[i].Name, ASkinName)) index = i;
  return LoadSkin(ASkin, index);
}

void TdxSkin::SaveToBinaryStream(TStream* AStream) {
  TdxSkinBinaryWriter writer(AStream);
  writer.AddSkin(this);
}

void TdxSkin::SaveToBinaryFile(const String& AFileName) {
  dxSkinWriteFile(AFileName, [this](TStream* AStream) { SaveToBinaryStream(AStream); });
}

void TdxSkin::LoadFromBinaryStream(TStream* AStream) {
  TdxSkinBinaryReader reader(AStream);
  if (!reader.LoadSkin(this, 0)) throw EdxSkin(cxLookUpResourceString(&sdxSkinNoSkinInContainer));
}

void TdxSkin::LoadFromBinaryFile(const String& AFileName) {
  TFileStream stream(AFileName, fmOpenRead | fmShareDenyNone);
  LoadFromBinaryStream(&stream);
}
