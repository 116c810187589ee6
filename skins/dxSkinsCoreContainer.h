// The multi-skin container: a skin stream header, a count, then each skin
// stream behind its size.
#pragma once

#include "skins/dxSkinsCore.h"

#include <vector>

class TdxSkinBinaryWriter : public TObject {
  DECLARE_CLASS(TdxSkinBinaryWriter, TObject)
  // Writes the header with a count of 0 at the stream's position.
  explicit TdxSkinBinaryWriter(TStream* AStream);
  // Appends the skin and brings the header's count up to date, leaving the
  // stream at the container's end. Every write happens here, so a failed one
  // reaches the caller; freeing the writer writes nothing. A skin that fails
  // to be written leaves no entry: the next one is written where it began.
  void AddSkin(TdxSkin* ASkin);
  int Count() const { return FCount; }

 private:
  TStream* FStream;
  Int64 FHeaderOffset;
  int FCount = 0;
};

class TdxSkinBinaryReader : public TObject {
  DECLARE_CLASS(TdxSkinBinaryReader, TObject)
  // Reads the table from the stream's position; a stream that is no container
  // gives an empty table, an entry that does not fit or is no skin ends it.
  explicit TdxSkinBinaryReader(TStream* AStream);

  int Count() const { return int(FTable.size()); }
  const String& SkinName(int AIndex) const { return FTable[AIndex].Name; }
  // Reads the skin within its entry, leaving the stream at the entry's end;
  // a skin that does not fill its entry exactly raises EdxSkin and changes
  // nothing.
  bool LoadSkin(TdxSkin* ASkin, int ASkinIndex);
  // An empty name stands for the first skin; names compare ignoring case.
  bool LoadSkin(TdxSkin* ASkin, const String& ASkinName);

 private:
  struct TEntry {
    String Name;
    Int64 Position;
    Int64 Size;
  };
  TStream* FStream;
  std::vector<TEntry> FTable;
};
