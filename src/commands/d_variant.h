// VARIANT: manage assembly variants.
#pragma once

#include "commands/commands.h"

#include <QString>

#include <vector>

class oBoard;
class oPart;
class oDrawing;
class oSchematic;
class oSchematicBase;
class oVariantDef;

namespace VariantCommand {
// The parts of a schematic or module in list order.
std::vector<oPart*> PartsOf(const oSchematicBase* base);
} // namespace VariantCommand

class cCmdVariant : public cCommand
{
public:
  cCmdVariant();
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  void Finish() override;

  // A forced variant event in the schematic's log and, with a board, in the board's,
  // so that undo and redo bring the current-variant display of both editors up to date.
  // A module's variants record nothing.
  void RecordVariantState();
  // The editor windows of the schematic and of the board announce the changed variant
  // organisation.
  void NotifyVariantChange();
  // Each reports its refusals as a command error and answers false then.
  bool CreateVariant(const QString& name);
  bool RemoveVariant(const QString& name);
  bool SwitchVariant(const QString& name);
  bool SetPartVariant(const QString& name);

  oSchematicBase* GetSchematicBase() const { return schematicBase; }
  oSchematic* GetSchematic() const { return schematic; }
  oBoard* GetBoard() const { return board; }

private:
  // The schematic's drawing and the board's drawing, each when there is one.
  oDrawing* GetBoardDrawing() const;
  bool IsMainSchematic() const;
  eCommandState FillParameter(const QString& text);
  // Makes the main schematic's variant current (null: the default) in both drawings.
  void MakeCurrent(oVariantDef* definition);
  void RunDialog();

  oSchematicBase* schematicBase = nullptr;
  oSchematic* schematic = nullptr;
  oBoard* board = nullptr;
  int sign = 0;
  QString variantName;
  QString partName;
  bool populate = false;
  bool populateGiven = false;
  QString value;
  QString technology;
  // A refusal met while the undo step is open, shown once the step has closed.
  QString failure;
};
