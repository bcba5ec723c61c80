// The header pane of the drill group: the Excellon number format all drill outputs
// share, the drill prefix (%DRILLPREFIX) and the warning that the drill outputs miss
// part of the board's layer stack. Loading writes nothing; a pick in either format list
// writes both numbers.
#pragma once

#include "cam_ui/UI/detailpaneform.h"

#include <QString>

class QComboBox;
class QLabel;
class QWidget;

class DrillHeaderDetails : public CamGroupHeaderPane {
  Q_OBJECT
public:
  explicit DrillHeaderDetails(QWidget* parent = nullptr);

  // Both lists start at "3"; a number no entry carries, or no number, keeps them there.
  void LoadFromJob() override;
  void ShowStackupWarning(bool show);
  bool IsStackupWarningShown() const;

private slots:
  void OnPrecisionChanged();

private:
  void UpdateFormatPreview();

  QComboBox* cbInteger = nullptr;
  QComboBox* cbDecimal = nullptr;
  QLabel* lblFormatPreview = nullptr;
  QWidget* widgetWarning = nullptr;
};
