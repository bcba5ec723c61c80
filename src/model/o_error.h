// The findings of the last design or electrical rule check seen as objects, so that a
// user program can loop over them like over the objects of a drawing.
#pragma once

#include "model/o_any.h"

#include <QString>

#include <cstdint>

class cBox;
class cDrcPolygon;
class cErcError;
class cError;
class cErrorHandler;

// One loop over the program's list of findings: of the electrical rule check for a
// schematic, else of the design rule check. It owns no finding and lies in no drawing.
class oError : public oAnyPseudo
{
public:
  enum eMode { emDrc, emErc };

  explicit oError(oAny* owner);

  KELVO_OBJECT_CAST(Error)
  int GetLayer() const override;
  QString GetTypeName() const override { return QStringLiteral("Error"); }

  // Steps to the next finding; false when there is none.
  bool Next();

  eMode GetMode() const { return m_mode; }
  cError* GetCurrent() const { return m_current; }
  cDrcPolygon* GetCurrentDrcError() const { return m_drcError; }
  cErcError* GetCurrentErcError() const { return m_ercError; }

  // What the finding's description gives: the text, the code and a second value (the
  // layer in its low byte for a design rule finding, the sheet for an electrical one).
  const QString& GetErrorDescription() const { return m_description; }
  int GetCode() const { return m_code; }
  int GetSecondValue() const { return m_secondValue; }
  int GetSheetNumber() const { return m_mode == emErc ? m_secondValue : 0; }
  // The module name (0) and the arguments s1 to s6 (1 to 6) of an electrical finding;
  // empty for a design rule finding.
  QString GetTextField(int index) const;
  // The position: an electrical finding's own, else the centre of the box, 0 without one.
  int32_t GetX() const;
  int32_t GetY() const;
  // The box of the current design rule finding; null for an electrical one.
  const cBox* GetDrcArea() const;

  // The interpreter sets the switch while it reads members: 2 for the second area.
  void SetModeSwitch(int value) { m_modeSwitch = value; }
  int GetModeSwitch() const { return m_modeSwitch; }

  // Handed on to the current finding.
  int GetType() const;
  int GetState() const;
  QString GetSignature() const;
  // The schematic area of an electrical finding unless the switch asks for the second
  // area; the board area otherwise.
  bool GetArea(int32_t& left, int32_t& bottom, int32_t& right, int32_t& top) const;

private:
  eMode m_mode;
  cErrorHandler* m_list;
  int m_index = -1;
  cError* m_current = nullptr;
  cDrcPolygon* m_drcError = nullptr;
  cErcError* m_ercError = nullptr;
  QString m_description;
  int m_code = 0;
  int m_secondValue = 0;
  int m_modeSwitch = 0;
};
