// VALUE: define the value of an object.
#pragma once

#include "commands/commands.h"

#include <QString>

#include <cstdint>

class oAny;
class oDrawing;

class cCmdValue : public cCommand
{
public:
  cCmdValue();
  eCommandState Start() override;
  eCommandState AfterParameters() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;

  // The inspector's entry: the prompt for the one selected object, in one undo step.
  void EditSelection();

private:
  // Whether the object's value may change; refuses elements of parts inside module
  // instances and asks for parts without a user-definable value. On yes, the object
  // may be replaced by the schematic part that stands behind an element.
  bool MayChange(oAny*& object);
  void SetValue(const QString& text);
  void Prompt(bool showTarget);
  // Sets the device set's user-value flag in one undo step; false when it had that
  // state already.
  bool SetUserValue(bool on);

  oAny* m_target = nullptr;
  bool m_valueGiven = false;
  QString m_pending;
};

// Opens the value prompt for the drawing's one selected part or element.
void EditValueOfSelection(oDrawing* drawing);
