// The bus search: connections of different signals that run side by side, their end
// points lined up in the same rows or columns of the routing grid, get consecutive group
// numbers in their segments; the Busses pass routes them by these numbers.
#pragma once

#include <cstdint>
#include <vector>

class cAutoMain;
struct tSegment;

// Rows and columns each of the tables hold.
constexpr int kArBusTableSize = 16369;

// The group numbers used (0 when there is no bus, when the job was told to stop, or when
// the routing area has more rows or columns than the tables hold); -1 when memory ran
// out.
int SearchBusses(cAutoMain& job, int columns, int rows);

// The search's working set, for one search.
class cBusSearch {
public:
  // One contact point of a segment. Line kind 0 is a row, 1 a column.
  struct tEndpoint {
    uint16_t signal = 0;
    // 0 free, 1 in a bus, 2 of class none, 3 no bus candidate.
    uint8_t state = 0;
    // 99 not classified yet, 0 row-aligned, 1 column-aligned, 2 none.
    uint8_t cls = 99;
    tSegment* segment = nullptr;
    int16_t row = 0, column = 0;
    tEndpoint* next[2] = {};
    tEndpoint* nextSame[2] = {};
    tEndpoint* prevSame[2] = {};
  };

  cBusSearch(cAutoMain& job, int columns, int rows);
  // False when the area is too large for the tables.
  bool Fits() const;
  bool Allocate();
  // False when the job was told to stop.
  bool CollectEndpoints();
  bool AddEndpoint(uint16_t signal, tSegment* segment, int32_t x, int32_t y, bool candidate);
  void InsertInLine(int kind, tEndpoint* record);
  // Classifies and groups; false when the job was told to stop.
  bool FindBusses();
  void ClassifyEndpoints(tEndpoint* record);
  void CountSignalInLines(uint16_t signal);
  int CountInLine(int kind, int index) const;
  bool WalkLine(int kind, int index);
  bool ExtendBus(int kind, int index);
  void MarkChain(int kind, tEndpoint* record);
  bool ChainBack(int kind, tEndpoint* record);
  void AssignBusNumber(tEndpoint* record);

  int Counter() const { return m_counter; }
  bool Started() const { return m_started; }
  const std::vector<tEndpoint>& Endpoints() const { return m_records; }

private:
  tEndpoint* Head(int kind, int index) const { return kind == 0 ? m_rows[size_t(index)] : m_columns[size_t(index)]; }
  int Coordinate(int kind, const tEndpoint* r) const { return kind == 0 ? r->column : r->row; }
  void Mark(int kind, const tEndpoint* r);
  bool Marked(int kind, const tEndpoint* r) const;
  void ClearMarks();
  void LinkSameSignal();

  cAutoMain& m_job;
  int m_maxColumn, m_maxRow;
  std::vector<tEndpoint> m_records;
  std::vector<tEndpoint*> m_rows, m_columns;
  // The mark and count tables: a half per line kind, indexed by the other coordinate.
  std::vector<uint8_t> m_marks;
  std::vector<uint16_t> m_counts;
  std::vector<int> m_markedIndex;
  std::vector<std::vector<tEndpoint*>> m_bySignal;
  int m_countedSignal = -1;
  int m_counter = 0;
  bool m_started = false;
};
