// REMOVE: deletes one thing the user names: a design, library or other file on disk, a
// sheet of the schematic or of a module, a module with its instances, or a device set,
// symbol, footprint or 3D package of the edited library.
#pragma once

#include "commands/commands.h"

#include <QString>

class oDrawing;

class cCmdRemove : public cCommand
{
public:
  cCmdRemove();
  eCommandState Start() override;
  // The one name; further words of the line are dropped.
  eCommandState WordParameter(const QString& text) override;
  // No name on the line: asks for one.
  eCommandState AfterParameters() override;
  void Finish() override;

  // True when the extension is a sheet reference and a schematic sheet is edited: the
  // request was then handled, whether the sheet went or a message said why not.
  bool RemoveSheet(const QString& name, const QString& extension);
  // False when the drawing is no library; otherwise the name was handled. kind: the
  // kind word of the object found.
  bool RemoveLibraryObject(const QString& name, QString& kind);

private:
  void RemoveFile(const QString& path, const QString& kind);
  void RemoveModule(const QString& name);

  QString m_text;
};

// Removes what the name designates in the drawing's editor window, as REMOVE does.
void RunRemoveCommand(oDrawing* drawing, const QString& name);
