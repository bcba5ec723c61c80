// The plot page's one object on its web channel, "KelvoSim": it hands the page the plot
// data and writes the schematic's result labels for the sample under the mouse.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>

class cSimulateDialog;

class cSimulationJS : public QObject {
  Q_OBJECT
  Q_PROPERTY(QJsonObject SimData READ SimData NOTIFY Changed)
public:
  using tResultTable = QMap<QString, QVector<float>>;

  // Text that does not parse as JSON gives an empty document.
  cSimulationJS(const QString& plotData, cSimulateDialog* dialog);

  QJsonObject SimData() const { return document.object(); }
  // Replaces the data and tells the page to read it again.
  void SetSimData(const QString& plotData);

  // The page's report of the hovered sample; -1 means none. The mode and the series
  // name the page sends along do not change what is written.
  Q_INVOKABLE void ResetSimLabels(int Index, bool DigitalMode, QString SeriesName);

signals:
  void Changed();

private:
  QJsonDocument document;
  const tResultTable* voltageTable = nullptr;
  const tResultTable* currentTable = nullptr;
  cSimulateDialog* dialog = nullptr;
};
