// RENAME: a device set, symbol, footprint or 3D package of a library, or a module of a
// schematic, gets a new name. A rename cannot be undone: the undo logs are cleared.
#pragma once

#include "commands/commands.h"

#include <QString>

class oAny;
class oLibrary;
class oSchematic;

class cCmdRename : public cCommand
{
public:
  cCmdRename();
  eCommandState Start() override;
  // The first name is the object, the next its new name.
  eCommandState WordParameter(const QString& text) override;
  // The edited object when none was named; the new name is asked for.
  eCommandState AfterParameters() override;

  // False, after the message, when the name is invalid or taken.
  bool RenameObject(const QString& name);

private:
  // "Device", "Symbol", "Footprint", "3D Package" or "Module".
  QString KindOf(const oAny* object) const;
  void ReopenEditor(const QString& name);

  oLibrary* m_library = nullptr;
  oSchematic* m_schematic = nullptr;
  oAny* m_object = nullptr;
};
