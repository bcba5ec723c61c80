// The findings of the design rule check and the program's one list of them, which all
// boards share.
#pragma once

#include "checks/errorbase.h"
#include "geometry/primitiv.h"

#include <vector>

class oAny;

// One finding: its kind, the layers it lies on, the objects it names, the box it covers
// and whether the user approved it.
class cDrcPolygon : public cError
{
public:
  explicit cDrcPolygon(int kind) : m_kind(kind) {}
  cDrcPolygon(int kind, const cBox& box) : m_kind(kind), m_box(box) {}

  int GetKind() const { return m_kind; }
  int GetLayer() const { return m_layer; }
  int GetSecondLayer() const { return m_secondLayer; }
  oAny* GetFirstObject() const { return m_first; }
  oAny* GetSecondObject() const { return m_second; }
  const cBox& GetBox() const { return m_box; }

  // The untranslated name of a kind; an empty text for a number of no kind.
  static QString GetKindName(int kind);

  int GetType() const override;
  int GetState() const override { return m_state; }
  void SetState(int state) override { m_state = state; }
  bool GetBoardArea(int32_t& left, int32_t& bottom, int32_t& right, int32_t& top) const override;
  // The code is the kind, the location the layer.
  QString GetText(int& code, int& location) const override;
  QString GetDescription(int& location) const override;
  QString GetSignatureText() const override;

private:
  friend class cDrcErrorHandler;

  int m_kind;
  int m_state = ERROR_STATE_ACTIVE;
  cBox m_box;
  int m_layer = 0;
  int m_secondLayer = 255;
  oAny* m_first = nullptr;
  oAny* m_second = nullptr;
};

class cDrcErrorHandler : public cErrorHandler
{
public:
  static cDrcErrorHandler& Instance();

  cDrcErrorHandler() = default;
  ~cDrcErrorHandler() override;

  // Takes the finding over; it starts active.
  void AddError(cDrcPolygon* finding, int layer, oAny* first, oAny* second, int secondLayer);
  int GetErrorCount(bool notApprovedOnly) const override;
  cDrcPolygon* GetError(int index) const override;
  void RemoveError(int index) override;
  // Deletes every finding, approved ones too: their approval comes back from the
  // signatures the board stores. The list counts as checked unless asked otherwise.
  void ClearErrors(bool invalidate) override;

private:
  std::vector<cDrcPolygon*> m_errors;
};
