// EXPORT: export data.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdExport : public cCommand
{
public:
  // The kinds in table order; kindNone while none is chosen.
  enum eKind { kindScript, kindDirectory, kindNetlist, kindSpiceNetlist, kindPartlist, kindPinlist, kindNetScript,
               kindImage, kindNone };

  cCmdExport();
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  void Finish() override;

private:
  // Writes the export once; the error state when it failed.
  eCommandState Export();
  eCommandState ExportFile();

  int kind = kindNone;
  QString fileName;
  QString resolution;
  bool monochrome = false;
  bool windowOnly = false;
  bool ask = false;
  bool done = false;
};
