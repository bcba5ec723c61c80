// The dialogs in which a user sets up an autorouter run: the main setup with the general
// parameters, the parameter pages of the routing variants, the follow-me parameters, and
// the declaration of BGA elements with their escape settings.
#pragma once

#include "autorouter/arbga_settings.h"
#include "autorouter/arparams.h"
#include "dialogs/u_dialog.h"
#include "model/layerselect.h"

#include <QList>
#include <QListWidgetItem>
#include <QString>
#include <QTreeWidgetItem>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class cAutoMain;
class cButtonGroup;
class cDrawWindow;
class cEditorWindow;
class cLayerInfo;
class oBoard;
class oDrawing;
class oElement;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTimerEvent;
class QTreeWidget;

// ---------------------------------------------------------------------------
// Shared pieces of the parameter dialogs.

// Internal length units per shown grid unit, and the unit's name: mil for a drawing
// whose grid unit is mil or inch, else mm.
double ArDialogUnitFactor(const oDrawing* drawing);
QString ArDialogUnitName(const oDrawing* drawing);
// The folder of the drawing's file.
QString ArDialogFolder(const oDrawing* drawing);
// The control file to read (it must exist) or write (an existing one is confirmed),
// chosen by the user in the folder of the drawing's file; empty when cancelled.
QString AskArControlFile(const oDrawing* drawing, bool save, const QString& proposedName = QString());
// Reads a control file into a copy of the list; the list changes only when it was read.
bool LoadArControlFile(const QString& path, tArPassList& list, bool extended);

// One row per signal layer 1 to 16 that the drawing has: the number (right-aligned), the
// layer's name and the control the maker gives for it. Up to 8 rows stand in columns 0
// to 2; more are split into (n + 1) / 2 rows there and the rest in columns 3 to 5. The
// row after the last one takes all extra height. Answers the number of rows.
int AddArLayerRows(QGridLayout* grid, const oDrawing* drawing, const std::function<QWidget*(int layer)>& makeControl);

// A preferred-direction box bound to one PrefDir byte: the items are the direction codes
// of the shared table in its order; a byte that is no item's code shows the first item.
class cArDirectionComboBox : public cComboBox
{
  Q_OBJECT
public:
  cArDirectionComboBox(uint8_t* code, bool withAuto);

  // The code of the selected item goes into the bound byte.
  void StoreValue() override;
  // Binds the box to another byte and shows its code.
  void BindCode(uint8_t* code);
  static int IndexOfCode(uint8_t code, bool withAuto);

private:
  uint8_t* boundCode;
  bool withAuto;
};

// The main setup's direction box: "-", "|", "/", "\", "*", "N/A" and "Auto".
class cMainMenuAutoPrefDirComboBox : public cArDirectionComboBox
{
  Q_OBJECT
public:
  explicit cMainMenuAutoPrefDirComboBox(uint8_t* code) : cArDirectionComboBox(code, true) {}
};

// The pages' direction box: the same without "Auto".
class cMenuAutoPrefDirComboBox : public cArDirectionComboBox
{
  Q_OBJECT
public:
  explicit cMenuAutoPrefDirComboBox(uint8_t* code) : cArDirectionComboBox(code, false) {}
};

// "Low", "Medium", "High" bound to an int; a value of 3 or more shows "Low".
class cMenuAutoEffortComboBox : public cComboBox
{
  Q_OBJECT
public:
  explicit cMenuAutoEffortComboBox(int* effort);
  void StoreValue() override;
  void BindEffort(int* target) { effort = target; }

private:
  int* effort;
};

// "Round" (1) or "Octagon" (2, shown for every other value) bound to tpViaShape.
class cMenuAutoShapeComboBox : public cComboBox
{
  Q_OBJECT
public:
  explicit cMenuAutoShapeComboBox(tArPassParams* head);
  void StoreValue() override;

private:
  tArPassParams* head;
};

// ---------------------------------------------------------------------------
// The main setup dialog.

// The highest number of running threads the thread box offers: the global pool's maximum
// when the first main setup dialog was built; 0 before.
extern int initialMaxThreads;

class cMainMenuAuto : public cDialog
{
  Q_OBJECT
public:
  // The summary describes the board's existing jobs, empty without any.
  cMainMenuAuto(cEditorWindow* editor, const QString& summary);
  ~cMainMenuAuto() override;

  // The results, ready once the dialog is constructed.
  enum : int { doneSelect = 100, doneNewJobs = 102, doneContinue = 103 };
  int doneCode = 0;
  tArPassList params;
  int effort = 0;
  bool autoGrid = false;
  int vorUdodadVariant = 0;
  bool continueJob = false;
  bool vorUdodadChecked = false;
  double unitFactor = kArUnitsPerMm;

  cArDirectionComboBox* GetDirectionBox(int layer) const { return layer >= 1 && layer <= 16 ? directionBoxes[layer - 1] : nullptr; }
  QGroupBox* GetDirectionsGroup() const { return directionsGroup; }
  QWidget* GetSettingsPanel() const { return settingsPanel; }
  cMenuAutoEffortComboBox* GetEffortBox() const { return effortBox; }
  cCheckBox* GetAutoGridBox() const { return autoGridBox; }
  cRealEdit* GetGridEdit() const { return gridEdit; }
  QLabel* GetGridLabel() const { return gridLabel; }
  QLabel* GetUnitLabel() const { return unitLabel; }
  cCheckBox* GetVorUdodadBox() const { return vorUdodadBox; }
  cCheckBox* GetContinueBox() const { return continueBox; }
  cSpinBox* GetThreadBox() const { return threadBox; }
  QPushButton* GetSelectButton() const { return selectButton; }
  QPushButton* GetLoadButton() const { return loadButton; }
  QPushButton* GetSaveButton() const { return saveButton; }

public slots:
  void Ok() override;
  void SelectArea();
  void SwitchGridSelection();
  void GridChanged(double v);
  void SwitchExistingJob();
  void EffortChanged(int index);
  void VoronoiVariantChanged();
  void MaxThreadsValueChanged(int Value);
  void Load();
  void Save();

private:
  tArPassParams& Head() { return params.front(); }
  void ShowGridRow();

  cEditorWindow* editor;
  QPushButton* selectButton = nullptr;
  QPushButton* loadButton = nullptr;
  QPushButton* saveButton = nullptr;
  cRealEdit* gridEdit = nullptr;
  cMenuAutoEffortComboBox* effortBox = nullptr;
  QGroupBox* directionsGroup = nullptr;
  QWidget* settingsPanel = nullptr;
  QLabel* gridLabel = nullptr;
  QLabel* unitLabel = nullptr;
  cSpinBox* threadBox = nullptr;
  cCheckBox* autoGridBox = nullptr;
  cCheckBox* vorUdodadBox = nullptr;
  cCheckBox* continueBox = nullptr;
  cArDirectionComboBox* directionBoxes[16] = {};
};

// ---------------------------------------------------------------------------
// The parameter pages of a routing job.

// What the pages need from the dialog that holds their tab widget.
class cMenuAutoPageOwner : public cDialog
{
  Q_OBJECT
public:
  using cDialog::cDialog;

signals:
  // After passes were added or removed: every page renews its tab text.
  void SetTabLabels();

public slots:
  virtual void Load() = 0;
  virtual void Save() = 0;
  virtual void SendAddTab() = 0;
  virtual void SendDelTab() = 0;
};

// The tab "General": the preferred directions, the routing grid and the via shape of
// the head record.
class cMenuAutoPageGeneral : public QWidget
{
  Q_OBJECT
public:
  cMenuAutoPageGeneral(QTabWidget* tabs, tArPassParams* head, const oDrawing* drawing, cMenuAutoPageOwner* owner);

  double unitFactor;

public slots:
  void GridChanged(double v);

private:
  tArPassParams* head;
};

// The tab of one routing pass, at the tab index of its pass number.
class cMenuAutoPagePass : public QWidget
{
  Q_OBJECT
public:
  cMenuAutoPagePass(QTabWidget* tabs, tArPassParams* pass, const oDrawing* drawing, bool useVorUdodad,
                    cMenuAutoPageOwner* owner);

  // A label and an integer edit bound to the record's field, range 0 to maximum, on the
  // current row; then the next row.
  void AddValueRow(const QString& label, int32_t tArPassParams::*field, int maximum);
  void AddValueRow(const QString& label, uint32_t tArPassParams::*field, int maximum);

  cCheckBox* GetActiveBox() const { return activeBox; }
  QPushButton* GetAddButton() const { return addButton; }
  QPushButton* GetDelButton() const { return delButton; }

public slots:
  void SetTabLabel();

private:
  QGroupBox* group = nullptr;
  QGridLayout* grid = nullptr;
  int column = 0;
  int row = 0;
  QTabWidget* tabs;
  tArPassParams* pass;
  bool activeValue = false;
  cCheckBox* activeBox = nullptr;
  QPushButton* addButton = nullptr;
  QPushButton* delButton = nullptr;
};

// ---------------------------------------------------------------------------
// The routing variants dialog: one row per job of the run, refreshed once a second; the
// variants can be edited, duplicated and deleted before they are started.

class cRoutersDialog : public cMenuAutoPageOwner
{
  Q_OBJECT
public:
  // The list is the caller's; Duplicate appends to it and Delete removes (and deletes)
  // the jobs it takes out. started: the jobs run or ran already; autoFinish: the dialog
  // accepts itself with the best variant once every variant is completed; bgaMode: the
  // list holds BGA escape jobs.
  cRoutersDialog(cDrawWindow* editor, QList<cAutoMain*>* jobs, bool started, bool autoFinish, bool bgaMode);
  ~cRoutersDialog() override;

  // Results for the caller.
  uint32_t keepJobFiles = 0;
  cAutoMain* currentJob = nullptr;

  // The row of the best variant: complete before incomplete, then more routed
  // connections, then fewer vias; the earlier on a tie. Failed jobs are left out; -1
  // when none is left.
  static int BestVariant(const QList<cAutoMain*>& jobs);
  // The row text of a job.
  static QString RowText(cAutoMain* job);
  // What the refresh timer does every second. With autoFinish, once no job waits or
  // runs, the best variant is accepted (every one failed: the dialog is rejected).
  void RefreshJobs();

  QListWidget* GetList() const { return list; }
  QPushButton* GetStartButton() const { return startButton; }
  QPushButton* GetPagesButton() const { return pagesButton; }
  QPushButton* GetDuplicateButton() const { return duplicateButton; }
  QPushButton* GetDeleteButton() const { return deleteButton; }
  QWidget* GetButtonGroup() const;
  QTabWidget* GetPages() const { return pages; }
  const tArPassList& GetWorkParams() const { return workParams; }
  const QString& GetControlFileName() const { return controlFileName; }
  int GetCurrentRow() const { return currentRow; }
  int GetCurrentTab() const { return currentTab; }
  bool IsStarted() const { return started; }

public slots:
  void Load() override;
  void Save() override;
  void DuplicateThread();
  void DeleteThread();
  void UpdateList();
  void SetCurrentRow(int Row);
  void StartStopAllThreads();
  void Maximize();
  void SendAddTab() override;
  void SendDelTab() override;
  void CurrentTabChanged();

protected:
  bool event(QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

private:
  oDrawing* Drawing() const;
  // The pages of the current variant for workParams, at the right of the pane.
  void BuildPages();
  void DestroyPages();
  void RebuildPages();
  // Events 1002 (add) and 1003 (delete) on the pass of the current page.
  void ChangePasses(bool add);
  void StoreWorkParams();

  cDrawWindow* editor;
  QList<cAutoMain*>* jobs;
  QListWidget* list = nullptr;
  QString controlFileName;
  int currentRow = -1;
  int timerId = 0;
  bool started = false;
  bool autoFinish = false;
  bool bgaMode = false;
  bool busy = false;
  int currentTab = 0;
  QWidget* pane = nullptr;
  QPushButton* startButton = nullptr;
  QPushButton* pagesButton = nullptr;
  QPushButton* duplicateButton = nullptr;
  QPushButton* deleteButton = nullptr;
  cButtonGroup* buttonGroup = nullptr;
  QTabWidget* pages = nullptr;
  tArPassList workParams;
};

// ---------------------------------------------------------------------------
// The follow-me dialog.

class cFollowMeDialog : public cDialog
{
  Q_OBJECT
public:
  cFollowMeDialog(cEditorWindow* editor, const tArPassList& list);
  ~cFollowMeDialog() override;

  // The working copy; its first record is the Follow-me record (empty without one).
  const tArPassList& GetWorkingCopy() const { return workingCopy; }
  QTabWidget* GetTabs() const { return tabs; }

public slots:
  void Ok() override;
  void Load();
  void Save();

private:
  void Build();

  cEditorWindow* editor;
  QTabWidget* tabs = nullptr;
  QGridLayout* grid = nullptr;
  tArPassList workingCopy;
  int column = 0;
  int row = 0;
};

// ---------------------------------------------------------------------------
// The BGA setup dialogs.

// A declared BGA: 0 none yet, 1 switched off ("BGA_BACKUP"), 2 switched on ("BGA").
class cBGAListItem : public QListWidgetItem
{
public:
  cBGAListItem(const QString& name, int32_t state);
  int32_t GetState() const { return state; }
  void SetState(int32_t value);

private:
  int32_t state = 0;
};

class cBgaDialog : public cDialog
{
  Q_OBJECT
public:
  // The map belongs to the caller; the dialog fills and changes it.
  cBgaDialog(cEditorWindow* editor, oBoard* board, tBgaSettingsMap* settings);

  QListWidget* GetElementList() const { return elementList; }
  QListWidget* GetBgaList() const { return bgaList; }
  QPushButton* GetAddButton() const { return addButton; }
  QPushButton* GetRemoveButton() const { return removeButton; }
  QPushButton* GetEditButton() const { return editButton; }

public slots:
  void SlotAddBga();
  void SlotRemoveBga();
  void SlotEditBga();
  void SlotClicked(QListWidgetItem* Item);

private:
  oBoard* board;
  tBgaSettingsMap* settings;
  cEditorWindow* editor;
  QListWidget* elementList;
  QListWidget* bgaList;
  QPushButton* addButton;
  QPushButton* removeButton;
  QPushButton* editButton;
};

// One signal of a BGA: its name, how many of the element's SMD pads it reaches, and the
// signal layers it may use, ascending.
class cBGATreeItem : public QTreeWidgetItem
{
public:
  cBGATreeItem(const QString& name, int32_t padCount, const std::vector<int32_t>& layers, int available);
  const std::vector<int32_t>& GetLayers() const { return layers; }
  void SetLayers(const std::vector<int32_t>& value) { layers = value; }
  QString GetSignalName() const { return text(0); }
  int32_t GetPadCount() const { return padCount; }
  bool operator<(const QTreeWidgetItem& other) const override;

private:
  int32_t padCount;
  std::vector<int32_t> layers;
};

// Writes the layer column of the item.
void SetLayerText(cBGATreeItem* item, const std::vector<int32_t>& layers, int available);

class cOneBgaDialog : public cDialog
{
  Q_OBJECT
public:
  cOneBgaDialog(QWidget* parent, cEditorWindow* editor, oBoard* board, const QString& title, oElement* element,
                tBgaSettings* record);

  bool microVias;
  bool changed = false;

  QTreeWidget* GetTree() const { return tree; }
  QPushButton* GetEditButton() const { return editButton; }
  cCheckBox* GetMicroViaBox() const { return microViaBox; }
  // The layers 1 to 16 of the drawing's layer table that are used and active.
  int GetAvailableCount() const;

  // One row per signal that reaches an SMD pad of the element, in name order.
  void FillSignalTree();
  // The tree's layer lists into the record, the shorter lists winning.
  void StoreTreeLayers();

public slots:
  void SlotEditLayerBga();
  void MicroViasChanged(bool on);

private:
  const cLayerInfo& LayerTable() const;

  tBgaSettings* record;
  QTreeWidget* tree;
  cEditorWindow* editor;
  QPushButton* editButton;
  cCheckBox* microViaBox;
  oBoard* board;
  oElement* element;
};

// The layer chooser of the selected signals of a BGA.
class cBGALayerSelect : public cLayerSelect
{
  Q_OBJECT
public:
  // A message is shown as a warning before the chooser opens.
  cBGALayerSelect(cEditorWindow* editor, cLayerInfo* layerTable, const cBGATreeItem* item, const QString& message);

  std::vector<int32_t> chosenLayers;

public slots:
  void Ok() override;
};
