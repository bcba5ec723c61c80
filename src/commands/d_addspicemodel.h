// MAPTOMODEL: attach a SPICE model to a part of a schematic, or (driven by ADDMODEL) to
// the device set the library editor edits. The dialog takes the user through two steps:
// the model is written or loaded, checked and saved ("Load Model"), then every pin of
// the device's gates is mapped to an input of the model ("Map Pins") and the mapping is
// attached inside an undo step.
#pragma once

#include "commands/commands.h"
#include "dialogs/u_dialog.h"
#include "model/spicemappingrules.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class QComboBox;
class QCheckBox;
class QEvent;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QVBoxLayout;
class QWidget;
class cCmdAddSpiceModelDialog;
class oDevice;
class oDeviceSet;
class oInstance;
class oPart;
class oSpicePinMapping;

class cCmdAddSpiceModel : public cCommand
{
public:
  cCmdAddSpiceModel();
  // The dialog goes with the command.
  ~cCmdAddSpiceModel() override;

  eCommandState Start() override;
  eCommandState AfterParameters() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;

  // A placed instance (schematic) or a gate of the current device set (library editor);
  // opens the dialog for it.
  eCommandState ChooseObject(cEditorWindow* window, oAny* object);
  void OpenDialog();
  void BeginUndoStep();
  void EndUndoStep();

  // Gives every instance's part the attributes and a copy of the picked part's
  // mapping in one step, which is undone whole when a sheet refuses a part.
  bool SpreadMapping(const QSet<oInstance*>& instances);
  // A digital source that is not mapped as a subcircuit.
  bool HasMisprefixedDigitalSource(const std::shared_ptr<oSpicePinMapping>& mapping) const;

  cCmdAddSpiceModelDialog* GetDialog() const { return dialog; }
  oInstance* GetInstance() const { return instance; }
  oPart* GetPart() const { return part; }
  oDevice* GetDevice() const { return device; }
  oDeviceSet* GetDeviceSet() const { return deviceSet; }
  bool IsLibraryMode() const { return libraryMode; }
  bool GoesOn() const { return goOn; }
  int GetPinCount() const { return pinCount; }

private:
  friend class cCmdAddSpiceModelDialog;

  QPointer<cCmdAddSpiceModelDialog> dialog;
  // The window the object was chosen in.
  cEditorWindow* window = nullptr;
  oInstance* instance = nullptr;
  oPart* part = nullptr;
  oDevice* device = nullptr;
  oDeviceSet* deviceSet = nullptr;
  bool goOn = false;
  int pinCount = 0;
  bool libraryMode = false;
};

namespace Ui {

// The controls of the MAPTOMODEL dialog with their names, texts and sizes.
class cAddSpiceModelDialog
{
public:
  void setupUi(QWidget* form);
  void retranslateUi(QWidget* form);

  QGridLayout* gridLayout = nullptr;
  QWidget* widget = nullptr;
  QVBoxLayout* verticalLayout = nullptr;
  QTabWidget* modelTabWidget = nullptr;
  QWidget* modelFileTab = nullptr;
  QWidget* mappingTab = nullptr;
  QLabel* label_4 = nullptr;
  QComboBox* modelTypeDrop = nullptr;
  QLabel* modelNameLbl = nullptr;
  QLineEdit* modelName = nullptr;
  QPushButton* loadModelBtn = nullptr;
  QLabel* saveInLbl = nullptr;
  QCheckBox* saveLocBox1 = nullptr;
  QCheckBox* saveLocBox2 = nullptr;
  QPlainTextEdit* spiceModelText = nullptr;
  QLabel* label_3 = nullptr;
  QLineEdit* partReference = nullptr;
  QTableView* mapTable = nullptr;
  QPlainTextEdit* spiceModelText2 = nullptr;
  QPushButton* okBtn = nullptr;
};

} // namespace Ui

// The text both model editors of a new dialog show.
extern const char* const SpiceModelTemplate;

class cCmdAddSpiceModelDialog : public cDialog
{
  Q_OBJECT
public:
  cCmdAddSpiceModelDialog(cCmdAddSpiceModel* command, cEditorWindow* parent);
  ~cCmdAddSpiceModelDialog() override;

  void Init();
  // The mapping in effect with the prefix, model name, SPICEEXTRA and model text.
  void GetCurrentValues(std::shared_ptr<oSpicePinMapping>& mapping, QString& prefix, QString& name,
                        QString& extra, QString& text) const;
  // The part's SPICEPREFIX, else its mapping's; the device set's mapping's.
  QString GetCurrentPrefix() const;
  void FillFields(const std::shared_ptr<oSpicePinMapping>& mapping, const QString& name, const QString& text);
  // Shows the dialog and passes the first step at once for an intrinsic device.
  void ShowAndConfirmIntrinsic();
  eSpiceModelKind GetModelKind() const;
  bool SaveModel();
  // The ".mdl.tmp" files written and checked, in paths.
  bool VerifyAndWriteModel(QStringList& paths);

  QStringList GetModelInputs() const;
  bool BuildPinTable(bool completeMappingApplies);
  void OfferSpreadMapping(bool offer);
  int CollectSameDeviceInstances(QSet<oInstance*>& instances) const;
  void RefreshSpiceFlags();

  const Ui::cAddSpiceModelDialog& Form() const { return form; }
  QStandardItemModel* GetPinTableModel() const { return pinTableModel; }
  bool IsModelAccepted() const { return modelAccepted; }

public slots:
  bool handleSelectionChanged(int index);
  bool AttachModel();
  bool CheckOk();
  void LoadModel();

protected:
  bool eventFilter(QObject* object, QEvent* event) override;

private:
  // Takes back what the drawing's undo log recorded since the mark.

  cCmdAddSpiceModel* command;
  cEditorWindow* editorWindow;
  QStandardItemModel* pinTableModel = nullptr;
  bool modelAccepted = false;
  Ui::cAddSpiceModelDialog form;
  QList<tSpicePinRow> pinRows;
};
