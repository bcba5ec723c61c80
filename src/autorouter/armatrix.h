// The routing matrix of a job: one state byte and one signed cost byte per cell of the
// routing grid and routed layer, in one flat array.
#pragma once

#include <QMutex>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class cFile;
class cLayerSet;

// The highest column and row index of the matrix.
constexpr int kArMatrixMaxIndex = 0x3FFF;
// The most columns and rows of grid cells a matrix holds (it keeps a margin).
constexpr int kArMatrixMaxCells = kArMatrixMaxIndex - 5;
// The state of a terminal cell, and what the checked reads give outside the matrix.
constexpr uint8_t kArTerminal = 5;

// State byte bits.
constexpr uint8_t kArWireMark = 0x04;
constexpr uint8_t kArViaMark = 0x08;
constexpr uint8_t kArWireCount = 0x03;
constexpr uint8_t kArViaCount = 0x30;
constexpr uint8_t kArDiagonalCount = 0xC0;

// The matrix is kept in square tiles of cells for the repaint of a region: a tile is
// the unit that is cleared, painted anew and compared with the last full painting.
constexpr int kArTileShift = 3;
constexpr int kArTileSize = 1 << kArTileShift;
// Overflow bits of one tile: which saturated counts the painting of the tile met.
constexpr uint8_t kArTileWireOverflow = 1;
constexpr uint8_t kArTileViaOverflow = 2;
constexpr uint8_t kArTileDiagonalOverflow = 4;

// The cells one step of the painter reached: the box around them, empty (x1 > x2)
// when it reached none.
struct tArCellBox {
  int16_t x1 = 1, y1 = 1, x2 = 0, y2 = 0;
  bool Empty() const { return x1 > x2; }
};

// The tiles the painter reached while it was set, each once, in the order met, and
// the box of the cells reached since BeginBox.
class cArTileSet
{
public:
  void Reset(int tileCount)
  {
    if (m_stamps.size() != size_t(tileCount)) {
      m_stamps.assign(size_t(tileCount), 0);
      m_stamp = 0;
    }
    if (++m_stamp == 0) {
      std::fill(m_stamps.begin(), m_stamps.end(), 0u);
      m_stamp = 1;
    }
    tiles.clear();
  }
  void Add(int tile, int x, int y)
  {
    uint32_t& stamp = m_stamps[size_t(tile)];
    if (stamp != m_stamp) {
      stamp = m_stamp;
      tiles.push_back(tile);
    }
    if (box.Empty()) {
      box.x1 = box.x2 = int16_t(x);
      box.y1 = box.y2 = int16_t(y);
    } else {
      box.x1 = std::min(box.x1, int16_t(x));
      box.y1 = std::min(box.y1, int16_t(y));
      box.x2 = std::max(box.x2, int16_t(x));
      box.y2 = std::max(box.y2, int16_t(y));
    }
  }
  void BeginBox() { box = tArCellBox(); }
  std::vector<int> tiles;
  tArCellBox box;

private:
  std::vector<uint32_t> m_stamps;
  uint32_t m_stamp = 0;
};

class cArMatrix
{
public:
  // The engine's wave list as ResetWaveStates hands it the start cells; false refuses.
  using tStartCell = std::function<bool(int16_t x, int16_t y, uint8_t layer)>;

  // The mutex is the job's, taken while the matrix is allocated and freed; may be null.
  explicit cArMatrix(QMutex* jobMutex = nullptr) : m_mutex(jobMutex) {}

  bool AllocMatrix(int nx, int ny, int lastLayer);
  void FreeMatrix();
  void ClearMatrix();
  // The matrix as it is now, for RestoreMatrix. What changes afterwards is noted cell by
  // cell, so that a probe that writes a few cells does not copy the whole matrix twice;
  // a bulk change or too many notes turn the notes into a full copy.
  bool SaveMatrix();
  bool RestoreMatrix();

  bool Contains(int x, int y, int l) const { return x >= 0 && y >= 0 && l >= 0 && x <= m_maxX && y <= m_maxY && l < m_layers; }
  uint8_t GetCell(int x, int y, int l) const { return m_cells[Address(x, y, l)]; }
  void SetCell(int x, int y, int l, uint8_t value) { Write(Address(x, y, l)) = value; }
  uint8_t GetCellChecked(int x, int y, int l) const { return Contains(x, y, l) ? GetCell(x, y, l) : kArTerminal; }
  void SetCellState(int x, int y, int l, uint8_t state);
  void GetCellLayers(int x, int y, uint8_t* states, int8_t* costs) const;
  int8_t GetCost(int x, int y, int l) const { return int8_t(m_cells[Address(x, y, l) + m_layers]); }
  void AddCost(int x, int y, int l, int delta)
  {
    if (delta == 0 || !Contains(x, y, l) || !Reach(x, y))
      return;
    uint8_t& cost = Write(Address(x, y, l) + size_t(m_layers));
    // A cost factor may take the whole 32 bits; beyond 255 a step saturates all the same.
    const int step = std::max(-255, std::min(255, delta));
    cost = uint8_t(int8_t(std::max(-128, std::min(127, int(int8_t(cost)) + step))));
  }
  void AddCostBox(int x1, int y1, int x2, int y2, int l, int delta);
  void MarkCell(int x, int y, int l) { Write(Address(x, y, l)) |= kArWireMark | kArViaMark; }
  void MarkWireCell(int x, int y, int l) { Write(Address(x, y, l)) |= kArWireMark; }
  void MarkViaCell(int x, int y, int l) { Write(Address(x, y, l)) |= kArViaMark; }
  bool TryMarkViaCell(int x, int y, int l);
  void ClearViaMark(int x, int y, int l) { Write(Address(x, y, l)) &= uint8_t(~kArViaMark); }
  uint8_t PromoteTerminal(int x, int y, int l);
  // The state and cost bytes of the cell (state low, cost high); a free cell gets the mark.
  uint16_t ProbeCell(int x, int y, int l, uint8_t mark);
  void ReadNeighbourhood(int x, int y, int l);
  // Only the cell's states on all layers into the neighbourhood buffer, all that
  // ViaPossible reads, for a caller that reads the planar neighbours itself.
  void ReadCellLayerStates(int x, int y)
  {
    const uint8_t* cell = &m_cells[Address(x, y, 0)];
    std::copy(cell, cell + m_layers, m_neighbourhood.layerStates);
  }
  // The flat cells for a search that walks them by address: a cell's state byte is at
  // CellAddress, its cost byte Layers() further; a column step is ColumnStride bytes,
  // a row step RowStride. Writes go through SetCellAt, which the snapshot notes.
  const uint8_t* CellData() const { return m_cells.data(); }
  void SetCellAt(size_t address, uint8_t value) { Write(address) = value; }
  size_t CellAddress(int x, int y, int l) const { return Address(x, y, l); }
  ptrdiff_t ColumnStride() const { return ptrdiff_t(2 * m_layers); }
  ptrdiff_t RowStride() const { return ptrdiff_t(m_rowLength) * ColumnStride(); }
  void ClearWaveStates(int x1, int y1, int x2, int y2);
  bool ResetWaveStates(const tStartCell& start);
  void CountObjects(int x1, int y1, int x2, int y2);
  // False when a saturated count could not be taken back exactly.
  bool UncountObjects(int x1, int y1, int x2, int y2);
  void CountDiagonal(int x1, int y1, int x2, int y2);
  bool UncountDiagonal(int x1, int y1, int x2, int y2);
  void ResetPaintedBox();
  void SetLayerFlags(const cLayerSet& layers);
  void SetLayerFlag(int layer, bool on) { m_layerFlags[layer] = on ? 1 : 0; }
  bool LayerFlag(int layer) const { return m_layerFlags[layer] != 0; }

  // ---- the tiles, for painting a region anew
  int TileColumns() const { return m_tileColumns; }
  int TileRows() const { return m_tileRows; }
  int TileCount() const { return m_tileColumns * m_tileRows; }
  int TileOf(int x, int y) const { return (y >> kArTileShift) * m_tileColumns + (x >> kArTileShift); }
  // While a mask is set (one byte per tile), the painter writes only into the tiles
  // it marks; null lets it write everywhere.
  void SetPaintClip(const uint8_t* tiles);
  // Whether the painter may write any cell of the box (columns x1..x2, rows y1..y2)
  // or has to reach them for the recorder.
  bool BoxWritable(int x1, int y1, int x2, int y2) const;
  // The clip lifted for a while and set again as it was, its sums kept.
  const uint8_t* SuspendClip()
  {
    const uint8_t* clip = m_clip;
    m_clip = nullptr;
    return clip;
  }
  void ResumeClip(const uint8_t* clip) { m_clip = clip; }
  // Whether BoxWritable answers true for every box: nothing is left out for a clip.
  bool Unclipped() const { return m_recorder || !m_clip; }
  // While set, every cell the painter reaches adds its tile, written or not.
  void SetTouchRecorder(cArTileSet* recorder) { m_recorder = recorder; }
  // The mask the painter writes under, null without one.
  const uint8_t* PaintClip() const { return m_clip; }
  // Whether the painter reaches cells with a recorder set.
  bool Recording() const { return m_recorder != nullptr; }
  // The marks into the cells of columns x1..x2 of row y on each layer of the list below
  // the matrix's layer count, as the painter marks one cell after the other.
  void MarkRun(int x1, int x2, int y, const uint8_t* layers, int layerCount, uint8_t marks)
  {
    const size_t stride = size_t(2 * m_layers);
    for (int i = 0; i < layerCount; ++i) {
      if (layers[i] >= m_layers)
        continue;
      for (size_t a = Address(x1, y, layers[i]), end = a + size_t(x2 - x1 + 1) * stride; a < end; a += stride)
        Write(a) |= marks;
    }
  }
  // Whether the painter reaching the cell would neither write it nor record it.
  bool ClipsOut(int x, int y) const { return !m_recorder && m_clip && !m_clip[TileOf(x, y)]; }
  // The painter reaches a cell of the matrix: whether it may write it.
  bool Reach(int x, int y)
  {
    if (!m_recorder && !m_clip)
      return true;
    const int tile = TileOf(x, y);
    if (m_recorder)
      m_recorder->Add(tile, x, y);
    return !m_clip || m_clip[tile] != 0;
  }
  // The copy of the cells as the last painting left them; false when memory ran out.
  bool KeepReference();
  void DropReference() { m_reference = std::vector<uint8_t>(); }
  bool HasReference() const { return !m_reference.empty() && m_reference.size() == m_cells.size(); }
  // Marks (1) the tiles whose cells differ from the copy.
  void MarkChangedTiles(std::vector<uint8_t>& tiles) const;
  // Every byte of the marked tiles' cells to 0.
  void ClearTiles(const std::vector<uint8_t>& tiles);
  // The marked tiles' cells into the copy.
  void KeepReferenceTiles(const std::vector<uint8_t>& tiles);
  // The counts record per tile which overflow they met from here on; tiles (null for
  // all) start without any.
  void BeginTileOverflow(const std::vector<uint8_t>* tiles);
  // The overflow flags become what the tiles recorded.
  void EndTileOverflow();

  bool SaveMatrixParams(cFile& file) const;
  bool LoadMatrixParams(cFile& file);

  // The neighbourhood buffer: the eight neighbours' and the cell's states on its layer,
  // the cell's states on all layers, then the same costs.
  struct tNeighbourhood {
    uint8_t states[9];
    uint8_t layerStates[16];
    int8_t costs[9];
    int8_t layerCosts[16];
  };
  const tNeighbourhood& Neighbourhood() const { return m_neighbourhood; }

  int MaxX() const { return m_maxX; }
  int MaxY() const { return m_maxY; }
  int Layers() const { return m_layers; }
  size_t SizeInBytes() const { return m_cells.size(); }
  bool HasMatrix() const { return !m_cells.empty(); }
  bool WireOverflow() const { return m_wireOverflow; }
  bool ViaOverflow() const { return m_viaOverflow; }
  bool DiagonalOverflow() const { return m_diagonalOverflow; }
  bool OutOfMemory() const { return m_outOfMemory; }
  // Whether the last AllocMatrix failed because the grid had more columns or rows than
  // a matrix holds, which no memory would change.
  bool ExceededLimit() const { return m_exceededLimit; }
  // Before the matrix is painted anew.
  void ClearOverflowFlags()
  {
    m_wireOverflow = m_viaOverflow = m_diagonalOverflow = false;
    inexactRemovals = 0;
  }
  // Signals taken out of the matrix while a saturated count could not be taken back;
  // from the third on the matrix is painted anew instead.
  uint8_t inexactRemovals = 0;
  // The box the painter touched since the last reset.
  int16_t paintedX1 = kArMatrixMaxIndex, paintedY1 = kArMatrixMaxIndex, paintedX2 = 0, paintedY2 = 0;

private:
  // Every write of a cell byte goes through here, so that the notes since SaveMatrix
  // hold the byte it overwrites.
  uint8_t& Write(size_t address)
  {
    if (m_noting)
      Note(address);
    return m_cells[address];
  }
  void Note(size_t address);
  // The notes become a full copy of the saved matrix; before a bulk change.
  void CopyNotedSnapshot();
  size_t Address(int x, int y, int l) const { return (size_t(y) * size_t(m_rowLength) + size_t(x)) * size_t(2 * m_layers) + size_t(l); }
  // Clips a box to the matrix; false when nothing is left.
  bool Clip(int& x1, int& y1, int& x2, int& y2) const;
  template <class BoxWork> void ForClippedBox(int x1, int y1, int x2, int y2, BoxWork cells);
  template <class CellChange> void ForBox(int x1, int y1, int x2, int y2, CellChange change);
  // ForBox for a change that leaves every state byte without one of the marks as it is:
  // the rows are read eight bytes at a time and only cells with a mark are handed on.
  template <class CellChange> void ForMarkedBox(int x1, int y1, int x2, int y2, uint8_t marks, CellChange change);
  // One step of a saturating count; an overflow sets the flag and, while recorded,
  // the tile's bit.
  void CountUp(uint8_t& cell, int shift, bool& overflow, int x, int y, uint8_t tileBit);
  // The bytes of one row of a tile: the cells of columns x1..x2 of row y.
  size_t RowBytes(int x1, int x2) const { return size_t(x2 - x1 + 1) * size_t(2 * m_layers); }
  template <class RowWork> void ForTileRows(int tile, RowWork work) const;

  QMutex* m_mutex;
  std::vector<uint8_t> m_cells;
  // Per byte of a row: 0xFF under a state byte, 0 under a cost byte; eight bytes more.
  std::vector<uint8_t> m_stateBytes;
  std::vector<uint8_t> m_snapshot;
  bool m_haveSnapshot = false;
  // While set, the saved matrix is the cells with m_notes (address << 8 | old byte)
  // written back from the last to the first.
  bool m_noting = false;
  std::vector<uint64_t> m_notes;
  int m_maxX = -1;
  int m_maxY = -1;
  int m_rowLength = 0;
  int m_layers = 0;
  uint8_t m_lastLayer = 0;
  uint8_t m_layerFlags[16] = {};
  bool m_wireOverflow = false;
  bool m_viaOverflow = false;
  bool m_diagonalOverflow = false;
  bool m_outOfMemory = false;
  bool m_exceededLimit = false;
  tNeighbourhood m_neighbourhood = {};
  int m_tileColumns = 0;
  int m_tileRows = 0;
  const uint8_t* m_clip = nullptr;
  // Marked tiles of the mask summed over the tiles below and left of each corner.
  std::vector<int32_t> m_clipSums;
  cArTileSet* m_recorder = nullptr;
  std::vector<uint8_t> m_reference;
  std::vector<uint8_t> m_tileOverflow;
  bool m_recordTileOverflow = false;
};
