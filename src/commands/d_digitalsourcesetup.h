// DSOURCESETUP: the stimulus of a digital source part. The user types the rows of
// times and pin levels or loads them from a CSV file; Save Setup writes them as the
// part's data file beside the schematic and makes the part a user map whose model comes
// from its attributes, so the netlist hands that file to the simulator.
#pragma once

#include "commands/commands.h"
#include "dialogs/u_dialog.h"

#include <QList>
#include <QPointer>
#include <QString>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QWidget;
class cCmdDigitalSourceSetupDialog;
class oDrawing;
class oInstance;
class oPart;
class oPin;

class cCmdDigitalSourceSetup : public cCommand
{
public:
  cCmdDigitalSourceSetup();
  ~cCmdDigitalSourceSetup() override;

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;

  // Qualifies the picked instance, runs the dialog and saves what it was accepted with.
  eCommandState CheckSource(oInstance* picked);

  cCmdDigitalSourceSetupDialog* GetDialog() const { return dialog; }

private:
  QPointer<cCmdDigitalSourceSetupDialog> dialog;
};

namespace Ui {

// The controls of the digital source dialog with their names, texts and sizes.
class cDigitalSourceSetup
{
public:
  void setupUi(QWidget* form);

  QLabel* heading = nullptr;
  QTableView* inputTable = nullptr;
  QLabel* note = nullptr;
  QPushButton* loadCsvBtn = nullptr;
  QPushButton* setValueBtn = nullptr;
};

} // namespace Ui

// A data file name stored in a design is used only as a plain name inside the
// schematic's folder; anything that could lead elsewhere counts as no name.
bool IsPlainDataFileName(const QString& name);

class cCmdDigitalSourceSetupDialog : public cDialog
{
  Q_OBJECT
public:
  static constexpr int RowCount = 1000;

  cCmdDigitalSourceSetupDialog(cCmdDigitalSourceSetup* command, QWidget* parent, oDrawing* drawing,
                               oInstance* instance);

  // Collects the pins, builds the table with its headers and loads the existing data file.
  void Init();
  // True when the text may be loaded; otherwise the reason.
  bool CheckCsv(const QString& text, QString& message) const;
  // Loads a checked CSV text into the table.
  void LoadCsvText(const QString& text);
  // The data file's text of the table.
  QString TableToText() const;
  // Saves the setup on the part; false when nothing could be saved.
  bool Apply();
  bool WriteSourceFile();

  int GetColumnCount() const { return columnCount; }
  QStandardItemModel* GetModel() const { return model; }
  const Ui::cDigitalSourceSetup& Form() const { return form; }
  // The schematic's folder, where the data and model files lie.
  QString GetFolder() const;

public slots:
  void OkBtn();
  void LoadCsv();

private:
  void LoadSourceFile();
  QString DataFileAttribute() const;

  cCmdDigitalSourceSetup* command;
  oDrawing* drawing;
  oInstance* instance;
  oPart* part;
  // The pins of the part's gates, gate after gate, each in its symbol's order, with the
  // placed instance of its gate (null when that gate is not placed).
  QList<const oPin*> pins;
  QList<const oInstance*> pinInstances;
  int columnCount = 1;
  QStandardItemModel* model = nullptr;
  Ui::cDigitalSourceSetup form;
};
