// The simulation dialog of a schematic: the analysis and its parameters as texts,
// which the SPICE deck writer reads. It is not modal and lives as long as its
// schematic.
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class oSchematicBase;

// What a simulation run is asked to do, every value as the user typed it (numbers
// with SI prefixes and units), and the analysis statement made of them for the deck.
struct cSimulationSettings {
  // "OP", "DC", "AC" or "TRAN".
  QString analysisType = QStringLiteral("OP");
  QString dcSource;
  QString dcStart;
  QString dcStop;
  QString points;
  // "DEC", "OCT" or "LIN".
  QString acSweep = QStringLiteral("DEC");
  QString acStart;
  QString acStop;
  QString tranStart;
  QString tranStop;
  // Empty when the simulator chooses the step itself.
  QString tranMaxStep;
  QString analysisStatement;
};

class cSimulateDialog : public QDialog
{
  Q_OBJECT
public:
  explicit cSimulateDialog(oSchematicBase* schematic, QWidget* parent = nullptr);
  ~cSimulateDialog() override;

  // The schematic's dialog, made on its first use.
  static cSimulateDialog* ForSchematic(oSchematicBase* schematic, QWidget* parent);

  // Readies the dialog for a run; without a simulator to run it says so, closes and
  // answers false.
  bool Prepare();
  // The settings take over what the fields show.
  void TakeOverSettings();
  cSimulationSettings& GetSettings() { return settings; }
  // The fields show the settings.
  void ShowSettings();

  QComboBox* GetTypeBox() const { return typeBox; }
  QLineEdit* GetField(const char* name) const;

private:
  oSchematicBase* schematic;
  cSimulationSettings settings;
  QComboBox* typeBox = nullptr;
  QComboBox* sweepBox = nullptr;
};
