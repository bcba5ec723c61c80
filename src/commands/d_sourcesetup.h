// SOURCESETUP: edit the DC, AC and transient source values of a SPICE voltage or
// current source part. The part's value text is what the netlist gives the simulator.
#pragma once

#include "commands/commands.h"
#include "dialogs/u_dialog.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class QComboBox;
class QEvent;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;
class cCmdSourceSetupDialog;
class oDrawing;
class oInstance;
class oPart;

class cCmdSourceSetup : public cCommand
{
public:
  cCmdSourceSetup();
  ~cCmdSourceSetup() override;

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;

  // Qualifies the picked instance and runs the dialog on its part.
  eCommandState CheckSource(oInstance* picked);
  // Sets the part's value in one undo step; an equal value records nothing.
  void ApplyValue(oPart* target, const QString& text);

  cCmdSourceSetupDialog* GetDialog() const { return dialog; }
  oPart* GetPart() const { return part; }

private:
  oDrawing* drawing = nullptr;
  QString undoDescription;
  oInstance* instance = nullptr;
  oPart* part = nullptr;
  QPointer<cCmdSourceSetupDialog> dialog;
};

namespace Ui {

// The controls of the source dialog with their names, texts and sizes.
class cSourceSetupDialog
{
public:
  void setupUi(QWidget* form);

  QVBoxLayout* verticalLayout = nullptr;
  QGroupBox* groupBox = nullptr;
  QGridLayout* gridLayout = nullptr;
  QLineEdit* dcValue = nullptr;
  QLineEdit* acValue = nullptr;
  QComboBox* tranFunctionDrop = nullptr;
  QStackedWidget* functionParamsStacked = nullptr;
  QWidget* blankStackPage = nullptr;
  QWidget* sineStackPage = nullptr;
  QWidget* expStackPage = nullptr;
  QWidget* pulseStackPage = nullptr;
  QLineEdit* offset = nullptr;
  QLineEdit* amplitude = nullptr;
  QLineEdit* frequency = nullptr;
  QLineEdit* delay = nullptr;
  QLineEdit* theta = nullptr;
  QLineEdit* val1 = nullptr;
  QLineEdit* val2 = nullptr;
  QLineEdit* td1 = nullptr;
  QLineEdit* tau1 = nullptr;
  QLineEdit* td2 = nullptr;
  QLineEdit* tau2 = nullptr;
  QLineEdit* pulseVal1 = nullptr;
  QLineEdit* pulseVal2 = nullptr;
  QLineEdit* pulseDelay = nullptr;
  QLineEdit* pulseRise = nullptr;
  QLineEdit* pulseFall = nullptr;
  QLineEdit* pulseWidth = nullptr;
  QLineEdit* pulsePeriod = nullptr;
  QLabel* hint = nullptr;
  QPushButton* setValueBtn = nullptr;
};

} // namespace Ui

class cCmdSourceSetupDialog : public cDialog
{
  Q_OBJECT
public:
  // command may be null: the dialog then checks and builds the text without applying it.
  cCmdSourceSetupDialog(cCmdSourceSetup* command, QWidget* parent, oPart* part);

  void Init();
  // Fills the fields from a value text as the part holds it.
  void FillFromValue(const QString& value);
  // The value text the fields give.
  QString BuildValueText() const;

  const Ui::cSourceSetupDialog& Form() const { return form; }

public slots:
  void HandleSelectionChanged(int index);
  bool SetValues();

protected:
  bool eventFilter(QObject* object, QEvent* event) override;

private:
  cCmdSourceSetup* command;
  oPart* part;
  Ui::cSourceSetupDialog form;
};
