// The header pane of the Gerber group: output type, file prefix (%PREFIX), the Gerber
// job file and the coordinate format. Each user action writes its key into the group
// at once; loading writes nothing, and the format keys are only written into a
// "format_specifier" object the group already has.
#pragma once

#include "cam_ui/UI/detailpaneform.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class TWIGerberJobContainer;

class JobHeaderDetails : public CamGroupHeaderPane {
  Q_OBJECT
public:
  explicit JobHeaderDetails(QWidget* parent = nullptr);

  // A value no entry carries leaves its list as the reset left it.
  void LoadFromJob() override;

private slots:
  void on_cbOutputType_activated(QString Text);
  void on_cbJobFile_clicked();
  void on_cbInteger_activated(QString Value);
  void on_cbDecimal_activated(QString Value);

private:
  TWIGerberJobContainer* Gerber() const;
  // "Example: " with the digits 1..n, a point and 1..m of the two lists.
  void UpdateFormatPreview();

  QComboBox* cbOutputType = nullptr;
  QCheckBox* cbJobFile = nullptr;
  QComboBox* cbInteger = nullptr;
  QComboBox* cbDecimal = nullptr;
  QLabel* lblFormatPreview = nullptr;
};
