// MANUFACTURING: manufacturing tools & preview.
#pragma once

#include "commands/commands.h"

#include <QString>
#include <vector>

class cCmdMfg : public cCommand
{
public:
  cCmdMfg();
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  void Finish() override;

private:
  void OpenCamProcessor();
  void OneClickExport();
  // Whether the CAM processor may start on the board as it is saved.
  bool ConfirmSavedForCam();
  bool ConfirmSavedForExport();
  bool Save();

  // 0 the fly-out, 1 the CAM processor, 2 the one-click export.
  int mode = 0;
};

// The built-in CAM job for the copper layers (ascending); empty for a stackup that
// one-click export does not support.
QString ChooseOneClickTemplate(const std::vector<int>& copperLayers);
// "board_yyyy-MM-dd.zip" beside the board, for today.
QString DefaultArchiveName(const QString& boardFile);
