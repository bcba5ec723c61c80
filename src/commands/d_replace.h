// REPLACE: gives a part another device or an element another footprint, keeping its
// name, place and connections; in a design pair the exchange goes through the library
// update, which keeps both drawings alike.
#pragma once

#include "commands/commands.h"

#include <QHash>
#include <QString>

#include <memory>

class oAny;
class oBoard;
class oDevice;
class oDrawing;
class oElement;
class oPackage;
class oPackage3d;
class oPart;
class oSchematic;
class oSchematicBase;

class cCmdReplace : public cCommand
{
public:
  cCmdReplace();

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  void Finish() override;

  // The replacement of one clicked or named object, each in its own undo step.
  void ReplaceObject(oAny* object);
  // Pairs the element's connected pads with pads of the chosen footprint, by name or by
  // position; false when one has no counterpart.
  bool MatchContacts(const oElement* element, QHash<QString, QString>& map, bool byNames) const;
  // Every element, placed gate and module instance of the selection, in one undo step.
  void ReplaceSelection();

private:
  void ReplacePart(oPart* part);
  void ReplaceElement(oElement* element);
  // The choice's entry in the REPLACE pop-up of the window.
  void AddPopupAlias(const QString& name, const oAny* asset);

  oSchematicBase* m_schematicBase = nullptr;
  oSchematic* m_schematic = nullptr;
  oBoard* m_board = nullptr;
  oDevice* m_device = nullptr;
  QString m_technology;
  oPackage* m_package = nullptr;
  // The library drawing the chosen device or package lives in, kept while they are.
  std::shared_ptr<oDrawing> m_libraryDrawing;
  oPackage3d* m_package3d = nullptr;
  QString m_package3dText;
  QString m_deviceName;
  QString m_partName;
  bool m_boardMode = false;
};

// Builds REPLACE for the drawing's window, lets the user choose in the chooser, and
// replaces every object of the selection.
void RunReplaceOnSelection(oDrawing* drawing);
