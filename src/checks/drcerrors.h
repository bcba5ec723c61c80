// The findings of the design rule check and the program's one list of them, which all
// boards share.
#pragma once

#include <vector>

class oAny;

// One finding: its kind, the layers it lies on, the objects it names and whether the
// user approved it.
class cDrcPolygon
{
public:
  enum eState : int { ERROR_STATE_ACTIVE = 0, ERROR_STATE_PROCESSED = 1, ERROR_STATE_APPROVED = 2 };

  explicit cDrcPolygon(int kind) : m_kind(kind) {}
  virtual ~cDrcPolygon() = default;
  cDrcPolygon(const cDrcPolygon&) = delete;
  cDrcPolygon& operator=(const cDrcPolygon&) = delete;

  int GetKind() const { return m_kind; }
  int GetState() const { return m_state; }
  void SetState(int state) { m_state = state; }
  int GetLayer() const { return m_layer; }
  int GetSecondLayer() const { return m_secondLayer; }
  oAny* GetFirstObject() const { return m_first; }
  oAny* GetSecondObject() const { return m_second; }

private:
  friend class cDrcErrorHandler;

  int m_kind;
  int m_state = ERROR_STATE_ACTIVE;
  int m_layer = 0;
  int m_secondLayer = 255;
  oAny* m_first = nullptr;
  oAny* m_second = nullptr;
};

class cDrcErrorHandler
{
public:
  static cDrcErrorHandler& Instance();

  cDrcErrorHandler() = default;
  ~cDrcErrorHandler();
  cDrcErrorHandler(const cDrcErrorHandler&) = delete;
  cDrcErrorHandler& operator=(const cDrcErrorHandler&) = delete;

  // Takes the finding over; it starts active.
  void AddError(cDrcPolygon* finding, int layer, oAny* first, oAny* second, int secondLayer);
  int GetErrorCount(bool notApprovedOnly) const;
  // Null for an index out of range.
  cDrcPolygon* GetError(int index) const;
  // Deletes every finding, approved ones too: their approval comes back from the
  // signatures the board stores. The list counts as checked unless asked otherwise.
  void ClearErrors(bool invalidate);
  bool IsValid() const { return m_valid; }

private:
  std::vector<cDrcPolygon*> m_errors;
  bool m_valid = false;
};
