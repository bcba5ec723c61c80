// The header pane of the drill group: the prefix of its file names and the warning that
// the drill outputs miss part of the board's layer stack. For now it shows the prefix
// as it stands.
#pragma once

#include "cam_ui/UI/detailpaneform.h"

class QLabel;

class DrillHeaderDetails : public CamGroupHeaderPane {
  Q_OBJECT
public:
  explicit DrillHeaderDetails(QWidget* parent = nullptr);

  void ShowStackupWarning(bool show);
  bool IsStackupWarningShown() const;

private:
  QWidget* widgetWarning = nullptr;
};
