/*
 * Works out, in plain integers, which row and column a point in a dock belongs to and where the
 * toolbars of a row stand. Row sizes become bands, each band splits into three parts, and both the
 * search for a row and the reverse step back to a point read those same parts, so the two depend
 * on one split. The row arrangement is separate: it takes columns with their size limits and
 * stored positions and returns placements, keeping nothing between calls.
 */
#include "bars/controls/dxBarDockLayout.h"

#include <algorithm>

int TdxDockRowsGeometry::CalcRowsSize() const {
  int size = 0;
  for (int s : RowSizes) size += s;
  return size;
}

TdxDockSpan TdxDockRowsGeometry::RowBand(int ARow) const {
  if (ARow < 0 || ARow >= RowCount()) return {};
  int start = 0;
  // Counted back from the far edge, the last row ends at ClientAcross: with 60 across and rows of
  // 20 and 30, row 0 spans 10 to 30 and row 1 spans 30 to 60.
  if (StackFromFarEdge && !NearSide) {
    start = ClientAcross;
    for (int i = ARow; i < RowCount(); ++i) start -= RowSizes[i];
  } else {
    for (int i = 0; i < ARow; ++i) start += RowSizes[i];
  }
  return {start, start + RowSizes[ARow]};
}

// Indexes before the first and past the last row get bands of ZoneSize outside the rows, which
// RowGap needs at both ends. On a near side with ZoneSize 15, a band from 20 to 45 splits at 25
// and 30.
TdxDockSpan TdxDockRowsGeometry::RowZone(int ARow, int APart) const {
  TdxDockSpan band;
  const int rows = CalcRowsSize();
  if (ARow < 0)
    band = NearSide ? TdxDockSpan{-ZoneSize, 0} : TdxDockSpan{ClientAcross - rows - ZoneSize, ClientAcross - rows};
  else if (ARow >= RowCount())
    band = NearSide ? TdxDockSpan{rows, rows + ZoneSize} : TdxDockSpan{ClientAcross, ClientAcross + ZoneSize};
  else
    band = RowBand(ARow);
  // C++ division truncates toward zero, as the line placement wants.
  const int line = NearSide ? band.Start + (ZoneSize - 5) / 2 : band.End - (ZoneSize - 5) / 2 - 5;
  switch (APart) {
    case 0: return {band.Start, line};
    case 1: return {line, line + 5};
    default: return {line + 5, band.End};
  }
}

TdxDockRowTarget TdxDockRowsGeometry::FindRowIndex(int AAcross) const {
  if (RowCount() == 0) return {0, true};
  TdxDockRowTarget target;
  bool found = false;
  for (int b = -1; b < RowCount() && !found; ++b)
    for (int part = 0; part < 3 && !found; ++part)
      if (RowZone(b, part).Contains(AAcross)) {
        // Past the line the target is already the next row: on a near side with rows of 20 and 30
        // and ZoneSize 15, 3 gives row 0, 8 a new row 1, and 12 the existing row 1.
        target = {part == 0 ? b : b + 1, part == 1};
        found = true;
      }
  // Part 0 of band -1 yields row -1, which is no index, so it is treated like a point outside the
  // zones.
  if (!found || target.Row < 0) target = {AAcross < CalcRowsSize() ? 0 : RowCount(), true};
  if (target.Row >= RowCount()) target.NewRow = true;
  return target;
}

int TdxDockRowsGeometry::RowGap(int ARow, bool AOnLine) const {
  if (AOnLine && ARow != RowCount()) {
    const TdxDockSpan line = RowZone(ARow - 1, 1);
    return (line.Start + line.End) / 2;
  }
  int a = RowZone(ARow - 1, 2).Start;
  const TdxDockSpan next = RowZone(ARow, 0);
  const int b = next.End;
  // The half before the row is no longer than the half inside it.
  if (next.Start - a > b - next.Start) a = next.Start - (b - next.Start);
  // With those same sizes, row 1 off the line has a raised from 10 to 15 and b at 25, giving 20,
  // which FindRowIndex maps back to row 1.
  return (a + b) / 2;
}

int dxDockStoredRowIndex(int AStoredRow, int ARowCount, int ABarCount) {
  // The result may lie past the last row: stored row 7 with 2 rows and 5 bars gives 4.
  const int highest = std::max(ARowCount, ABarCount - 1);
  return std::clamp(AStoredRow, 0, std::max(highest, 0));
}

// An equal position counts as a hit: 50 among 0, 50 and 120 gives 1, while 130 gives 3, the end.
int dxDockFindColIndex(const std::vector<int>& AStoredPositions, int AAlong) {
  for (size_t i = 0; i < AStoredPositions.size(); ++i)
    if (AStoredPositions[i] >= AAlong) return static_cast<int>(i);
  return static_cast<int>(AStoredPositions.size());
}

namespace {

int ThicknessOf(const TdxDockColumnInput& ACol, int ALength, bool AFull) {
  if (AFull && !ACol.MultiRow) return ACol.FullThickness;
  return ACol.ThicknessFor ? ACol.ThicknessFor(ALength) : ACol.FullThickness;
}

}  // namespace

TdxDockRowArrangement dxArrangeDockRow(const std::vector<TdxDockColumnInput>& AColumns, int ALength, int ARowTop,
                                       bool AAutoAlign) {
  TdxDockRowArrangement result;
  const int n = static_cast<int>(AColumns.size());
  if (n == 0) return result;
  std::vector<TdxDockColumnPlacement>& placed = result.Columns;
  placed.resize(n);
  // Entry i is the least offset that leaves the columns before i their minimum or full sizes.
  std::vector<int> minBefore(n + 1, 0), maxBefore(n + 1, 0);
  for (int i = 0; i < n; ++i) {
    placed[i].Pos = AColumns[i].Pos;
    minBefore[i + 1] = minBefore[i] + AColumns[i].MinSize;
    maxBefore[i + 1] = maxBefore[i] + AColumns[i].MaxSize;
  }
  const int total = maxBefore[n];
  int& rowThickness = result.Thickness;
  if (AColumns[0].WholeRow) {
    const TdxDockColumnInput& c = AColumns[0];
    TdxDockColumnPlacement& p = placed[0];
    p.Left = 0;
    p.Top = ARowTop;
    p.Width = std::max(c.MinSize, ALength);
    p.Height = ThicknessOf(c, p.Width, false) + c.OffsetsAcross;
    p.Truncated = !(c.MultiRow || p.Width >= c.MaxSize);
    rowThickness = p.Height;
  } else if (ALength >= total) {
    int limit = ALength;
    // Goes from the last column back, so a column yields only to the one after it. With length
    // 300, full sizes 100 and 80 and places 50 and 120, the second stays at 120 and the first
    // moves to 20.
    for (int i = n - 1; i >= 0; --i) {
      const TdxDockColumnInput& c = AColumns[i];
      TdxDockColumnPlacement& p = placed[i];
      p.Top = ARowTop;
      p.Width = c.MaxSize;
      p.Height = ThicknessOf(c, p.Width, true) + c.OffsetsAcross;
      int x = c.Pos;
      // Compared without the sum: a place stored near the top of its range would wrap past it.
      if (x > limit - p.Width) x = limit - p.Width;
      // limit is at least maxBefore[i + 1] here, so this floor cannot cause an overlap.
      if (x < maxBefore[i]) x = maxBefore[i];
      p.Left = x;
      limit = x;
      rowThickness = std::max(rowThickness, p.Height);
    }
  } else {
    int limit = ALength;
    // With length 150, sizes 40 to 100 and 30 to 80, and places 0 and 90, the second column gets
    // 60 and the first the remaining 90.
    for (int i = n - 1; i >= 0; --i) {
      const TdxDockColumnInput& c = AColumns[i];
      TdxDockColumnPlacement& p = placed[i];
      int pos = std::min(std::max(p.Pos, minBefore[i]), maxBefore[i]);
      if (i > 0 && AColumns[i - 1].Moving) {
        // The toolbar after a dragged one is pushed, never overlapped.
        const long long q =
            static_cast<long long>(std::max(minBefore[i - 1], AColumns[i - 1].Pos)) + AColumns[i - 1].MaxSize;
        // A dragged toolbar at 20 with full size 60 brings a neighbour at 100 back to 80; the new
        // place is also returned in Pos.
        if (q < pos) {
          p.Pos = static_cast<int>(q);
          pos = static_cast<int>(q);
        }
      }
      const int room = limit - pos;
      if (room < c.MaxSize) {
        p.Truncated = !(c.MultiRow || c.MinSize == c.MaxSize);
        p.Width = std::max(c.MinSize, room);
        p.Height = ThicknessOf(c, p.Width, false);
      } else {
        p.Width = c.MaxSize;
        p.Height = ThicknessOf(c, p.Width, true);
      }
      // The first column absorbs the length left over, even beyond its MaxSize.
      if (i == 0) p.Width = std::max(p.Width, limit);
      p.Left = std::min(std::max(limit - p.Width, minBefore[i]), maxBefore[i]);
      p.Top = ARowTop;
      p.Height += c.OffsetsAcross;
      limit -= p.Width;
      rowThickness = std::max(rowThickness, p.Height);
    }
  }
  for (int i = 0; i < n; ++i) {
    TdxDockColumnPlacement& p = placed[i];
    // Runs forward because each Left needs the previous column's final width.
    if (AColumns[i].UseRestSpace || AAutoAlign) p.Left = i == 0 ? 0 : placed[i - 1].Left + placed[i - 1].Width;
    if (AColumns[i].UseRestSpace)
      p.Width = std::max(AColumns[i].MinSize, (i + 1 == n ? ALength : placed[i + 1].Left) - p.Left);
  }
  for (int i = 0; i < n; ++i) {
    TdxDockColumnPlacement& p = placed[i];
    // The steps above may have moved Left, so the cut width is measured again to the dock's end.
    if (p.Truncated && i + 1 == n) p.Width = std::max(AColumns[i].MinSize, ALength - p.Left);
    p.Height = rowThickness;
  }
  return result;
}
