// Findings of the electrical rule check and the program's list of them, which keeps
// the user's approvals from one check to the next and in the schematic file.
#pragma once

#include "checks/errorbase.h"
#include "geometry/primitiv.h"
#include "model/o_sheet.h"

#include <QString>
#include <QStringList>

#include <cstdint>

#include <vector>

class oSchematic;

// One finding. It is known by its text form: two findings with the same text form are
// the same finding, which is how an approval outlives a run and the file.
class cErcError : public cError
{
public:
  // An area is absent when its centre x holds this value.
  static constexpr int32_t NoArea = INT32_MIN;

  // A finding of a check: active. Areas not known get NoArea in all four fields.
  cErcError(int code, const cSheetID& sheet, int32_t x, int32_t y, int32_t halfWidth, int32_t halfHeight,
            int32_t boardX, int32_t boardY, int32_t boardHalfWidth, int32_t boardHalfHeight,
            const QString& s1 = QString(), const QString& s2 = QString(), const QString& s3 = QString(),
            const QString& s4 = QString(), const QString& s5 = QString(), const QString& s6 = QString());
  // A finding rebuilt from its text form is approved. Its own text form is made from the
  // fields read, so that an approval stored in an equivalent form ("43.180", fewer
  // fields) matches the finding of a run and is written in the form a run gives.
  explicit cErcError(const QString& textForm);

  QString GetTextForm() const;
  // The text form of the finding that the text describes.
  static QString CanonicalTextForm(const QString& textForm);
  int GetCode() const { return m_code; }
  const cSheetID& GetSheet() const { return m_sheet; }
  int32_t GetX() const { return m_x; }
  int32_t GetY() const { return m_y; }
  // The seven text fields: the module name, then the message arguments s1 to s6.
  static constexpr int TextFieldCount = 7;
  QString GetTextField(int index) const;

  int GetType() const override;
  int GetState() const override { return m_state; }
  void SetState(int state) override { m_state = state; }
  bool GetSchematicArea(int32_t& left, int32_t& bottom, int32_t& right, int32_t& top) const override;
  bool GetBoardArea(int32_t& left, int32_t& bottom, int32_t& right, int32_t& top) const override;
  // The code, and the sheet number as the location.
  QString GetText(int& code, int& location) const override;
  // The finished message.
  QString GetDescription(int& location) const override;
  QString GetSignatureText() const override { return GetTextForm(); }

  // The program's one table of check texts: row 0 empty, rows 1 to 24 the design rule
  // kind names, 30 to 50 the warnings, 52 to 68 the errors, 70 to 83 the consistency
  // messages, untranslated; an empty text for any other row.
  static QString GetTableText(int row);
  // The row of a finding code's message; 0 for a code of no table.
  static int GetTableRow(int code);

  // The sheet lists move findings between sheets.
  void SetSheet(const cSheetID& sheet);

private:
  int m_code = 0;
  cSheetID m_sheet;
  int32_t m_x = 0;
  int32_t m_y = 0;
  int32_t m_halfWidth = 0;
  int32_t m_halfHeight = 0;
  int32_t m_boardX = 0;
  int32_t m_boardY = 0;
  int32_t m_boardHalfWidth = 0;
  int32_t m_boardHalfHeight = 0;
  QString m_args[6];
  int m_state = ERROR_STATE_ACTIVE;
};

// The findings of one check run. The list owns what it holds; the error handler takes
// them out of it, and what is left is deleted with the list.
class cErcErrorList : public std::vector<cErcError*>
{
public:
  cErcErrorList() = default;
  cErcErrorList(const cErcErrorList&) = delete;
  cErcErrorList& operator=(const cErcErrorList&) = delete;
  virtual ~cErcErrorList();
};

// The findings of the schematic shown or checked last; it owns them.
class cErcErrorHandler : public cErrorHandler
{
public:
  static cErcErrorHandler& Instance();

  cErcErrorHandler() = default;
  ~cErcErrorHandler() override;

  int GetErrorCount(bool notApprovedOnly) const override;
  cErcError* GetError(int index) const override;
  void RemoveError(int index) override;
  // Deletes every finding, except the approved ones unless all is set.
  void ClearErrors(bool all) override;
  // Takes the finding over.
  void AddError(cErcError* error);

  // The text forms of the approved findings, in list order.
  QStringList GetApprovedErrors() const;
  // The list then holds the approved findings of the schematic and nothing else.
  void SetApprovedErrors(const QStringList& texts, const oSchematic* schematic);
  // Every finding whose text form is one of the texts becomes approved, every other
  // one active.
  void ApplyApprovedErrors(const QStringList& texts);
  // Whether the list was last handed the approvals of this schematic: only then are
  // its approvals the schematic's, to be stored with it.
  bool HoldsApprovalsOf(const oSchematic* schematic) const { return schematic && schematic == m_schematic; }
  void ForgetSchematic(const oSchematic* schematic);

  // Ends a check run of the schematic: an approval survives exactly when the run found
  // the same finding again; the run's findings move into the list, leaving it empty.
  void TakeOverErrors(cErcErrorList& run, const oSchematic* schematic);

  // The sheet fields follow the schematic's sheets.
  void SheetInserted(const cSheetID& sheet);
  void SheetRemoved(const cSheetID& sheet);
  void SheetMoved(const cSheetID& from, const cSheetID& to);
  void RemoveModuleErrors(const QString& module);

private:
  std::vector<cErcError*> m_errors;
  const oSchematic* m_schematic = nullptr;
};

// ---- Where a finding is shown ----
// The look-ups below read the design and change nothing.

class oBoard;
class oInstance;
class oPart;
class oSchematicBase;
class oSegment;
class oSheet;
class oWire;

// A place to show: a centre and two half extents in internal units. "None" holds NoArea
// in all four fields; callers test x alone.
struct cErcLocation {
  int32_t x = cErcError::NoArea;
  int32_t y = cErcError::NoArea;
  int32_t halfWidth = cErcError::NoArea;
  int32_t halfHeight = cErcError::NoArea;

  bool IsNone() const { return x == cErcError::NoArea; }
};

// The half size of the box around a net segment, a pin or a board signal: 1.27 mm.
constexpr int32_t kErcMarkHalfSize = 406400;

// The first sheet of the schematic or module, in order, whose net of that name gives a
// location through one of its segments; sheet 0 of the top schematic and none when no
// sheet does.
cErcLocation LocateNet(const oSchematicBase* container, const QString& name, cSheetID& sheet);
// The placed gate of the part on the sheet given, or, without one, on the first sheet of
// the part's schematic or module that places a gate of it; the box is the gate's own.
// Answers the sheet given, or the one found (null when the part is placed nowhere).
oSheet* LocatePart(const oPart* part, oSheet* sheet, cErcLocation& location);
// The pin's connection point on the sheet.
tPoint GetPinPosition(const oInstance* instance, const oAny* pin);
// The first wire of the segment, else its first junction, else its first pin reference.
cErcLocation LocateSegment(const oSegment* segment);
// The first wire or via of the board's signal of that name.
cErcLocation LocateSignal(const oBoard* board, const QString& name);

// The wires of one net segment as an undirected graph, split into the pieces that are
// connected through shared end points. Only wires count; ends meet when both
// coordinates are equal.
class cSegmentWireGraph
{
public:
  struct tEdge;
  struct tNode {
    int32_t x = 0;
    int32_t y = 0;
    std::vector<tEdge*> edges;
    int piece = 0;
  };
  struct tEdge {
    const oWire* wire = nullptr;
    tNode* first = nullptr;
    tNode* second = nullptr;
  };
  struct tPiece {
    // Cleared on the largest piece, which stands for the segment itself.
    bool reported = true;
    int32_t x = 0;
    int32_t y = 0;
    std::vector<tEdge*> edges;
  };

  explicit cSegmentWireGraph(const oSegment* segment) : m_segment(segment) {}
  cSegmentWireGraph(const cSegmentWireGraph&) = delete;
  cSegmentWireGraph& operator=(const cSegmentWireGraph&) = delete;
  ~cSegmentWireGraph() { Clear(); }

  // The number of pieces, 0 for a segment without wires. With more than one, the pieces
  // list holds one piece per number.
  int Build();
  void Clear();

  const std::vector<tNode*>& GetNodes() const { return m_nodes; }
  const std::vector<tEdge*>& GetEdges() const { return m_edges; }
  const std::vector<tPiece*>& GetPieces() const { return m_pieces; }

private:
  tNode* ProvideNode(int32_t x, int32_t y);
  void Spread(tNode* start, int piece);

  const oSegment* m_segment;
  std::vector<tNode*> m_nodes;
  std::vector<tEdge*> m_edges;
  std::vector<tPiece*> m_pieces;
};
