// The simulation dialog of a schematic: the analysis and its parameters as texts,
// which the SPICE deck writer reads. It is not modal and lives as long as its
// schematic.
#pragma once

#include "model/o_simparams.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class oSchematicBase;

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
  // The simulation parameters take over what the fields show.
  void TakeOverSettings();
  // The one record of the program, which the dialog copies into and out of.
  tSimulationParameters& GetSettings() { return SimulationParameters; }
  // The fields show the simulation parameters.
  void ShowSettings();

  QComboBox* GetTypeBox() const { return typeBox; }
  QLineEdit* GetField(const char* name) const;

private:
  oSchematicBase* schematic;
  QComboBox* typeBox = nullptr;
  QComboBox* sweepBox = nullptr;
};
