// REMOVEMODEL: remove SPICE model.
#pragma once

#include "commands/commands.h"

#include <QString>

class oInstance;

class cCmdRemoveSpice : public cCommand
{
public:
  cCmdRemoveSpice();
  eCommandState Start() override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState WordParameter(const QString& text) override;

private:
  void RemoveFromDeviceSet();
  eCommandState RemoveFromPart(oInstance* instance);
};

// The digital source file a part names, as a path inside the schematic's folder; empty
// when the name is absolute or leads out of that folder, so that removing a model
// never offers to delete a file elsewhere.
QString ResolveDigitalSourceFile(const QString& schematicFolder, const QString& name);
