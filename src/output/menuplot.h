// The legacy CAM processor: one sectioned job and one loaded board or schematic, a page
// per section, and the run of one section or the whole job through the legacy plot
// run. The window stays hidden; the CAM user interface drives it as an exporter and
// reads its section summaries.
#pragma once

#include "cfgparser.h"
#include "dialogs/u_dialog.h"
#include "model/layerset.h"
#include "output/camjob.h"

#include <QItemDelegate>
#include <QMenu>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QTabWidget;
class cJobHandler;
class cJobSection;
class cMenuPlot;
class cPlotContext;
class cPlotDevice;
class cStackedWidget;

// The summary of one section, copied out to callers.
struct cPlotSectionInfo {
  QString name;
  QString device;
  std::vector<int32_t> layers;
  QString output;
  int32_t mirror = 0;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  bool rotate = false;
  bool upsideDown = false;
};

// The device names of the description file.
class cDeviceComboBox : public cComboBox {
  Q_OBJECT
public:
  cDeviceComboBox(const QString& descriptionFile, QString* device);

  void StoreValue() override;
  void Refresh() override;

  // A section that names its device keeps its own values on the page's first check.
  bool keepSectionValues = false;

private:
  QString* device;
};

// The sheets of the loaded schematic, bound to the section's sheet index.
class cSheetComboBox : public cComboBox {
  Q_OBJECT
public:
  explicit cSheetComboBox(int* sheet);

  void StoreValue() override;
  int GetSheetCount() const { return sheetCount; }
  void SetSheetCount(int count) { sheetCount = count; }

public slots:
  void PropagateValue();

private:
  int* sheet;
  int sheetCount = 0;
};

// The layers of a section: the selection is the section's layer set, column 2 its
// colour entries.
class cPlotLayerList : public QTreeWidget {
  Q_OBJECT
public:
  cPlotLayerList(cLayerSet* layers, unsigned char* colors, QWidget* parent = nullptr);

  cLayerSet* GetLayers() const { return layers; }
  unsigned char* GetColors() const { return colors; }

public slots:
  void ReadSelection();
  void SetNewColorValue(QTreeWidgetItem* item, int column);

private:
  cLayerSet* layers;
  unsigned char* colors;
};

// Only the colour column can be edited, with numbers 0 to 255.
class cPlotLayerDelegate : public QItemDelegate {
  Q_OBJECT
public:
  explicit cPlotLayerDelegate(QObject* parent = nullptr);
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// One section of the job as a page of the window's tab widget: a view of the section
// in which only the colour column can be edited.
class cMenuPlotSection : public QWidget {
  Q_OBJECT
public:
  // A position of -1 puts the page at the end.
  cMenuPlotSection(QTabWidget* tabs, cMenuPlot* window, cJobSection* section, int position);

  // Shows what the section and the loaded drawing hold now.
  void Refresh(cPlotContext* context);
  void UpdateForDevice();
  void FillLayerList(cPlotLayerList* list, cPlotContext* context, bool allLayers);
  void FillSheetBox(cSheetComboBox* box, int current, int count);

  cJobSection* GetSection() const { return section; }
  QString GetDeviceText() const;
  cDeviceComboBox* GetDeviceBox() const { return deviceBox; }
  cPlotLayerList* GetLayerList() const { return layerList; }
  cSheetComboBox* GetSheetBox() const { return sheetBox; }
  QCheckBox* GetShowOnlySelected() const { return showOnlySelected; }
  QWidget* GetOutputEdit() const { return outputEdit; }
  QWidget* GetWheelEdit() const { return wheelEdit; }
  QWidget* GetRackEdit() const { return rackEdit; }
  QWidget* GetScaleEdit() const { return scaleEdit; }
  cStackedWidget* GetFieldStack() const { return fieldStack; }
  cStackedWidget* GetLabelStack() const { return labelStack; }
  cStackedWidget* GetOffsetStack() const { return offsetStack; }
  cStackedWidget* GetToleranceStack() const { return toleranceStack; }
  cStackedWidget* GetEmulateStack() const { return emulateStack; }
  cStackedWidget* GetSheetStack() const { return sheetStack; }
  QWidget* GetDrawFlashGroup() const { return drawFlashGroup; }
  QWidget* GetDrillGroup() const { return drillGroup; }
  QWidget* GetPenGroup() const { return penGroup; }
  QWidget* GetPageGroup() const { return pageGroup; }
  QWidget* GetEmulateGroup() const { return emulateGroup; }
  QWidget* GetOffsetGroup() const { return offsetGroup; }
  QWidget* GetSheetGroup() const { return sheetGroup; }

public slots:
  void SetTabLabel();
  bool slotCheckPlotDevice();
  void slotGetWheelFileName();
  void slotGetRackFileName();
  void slotGetOutputFileName();
  void slotShowOnlySelected(bool checked);

private:
  QTabWidget* tabs;
  cMenuPlot* window;
  cJobSection* section;
  QString descriptionFile;
  cStringEditI18N* nameEdit = nullptr;
  cDeviceComboBox* deviceBox = nullptr;
  cStackedWidget* labelStack = nullptr;
  cStackedWidget* fieldStack = nullptr;
  QWidget* wheelLabel = nullptr;
  QWidget* rackLabel = nullptr;
  QWidget* scaleLabel = nullptr;
  cStringEdit* wheelEdit = nullptr;
  cStringEdit* rackEdit = nullptr;
  cRealEdit* scaleEdit = nullptr;
  cStringEdit* outputEdit = nullptr;
  cStackedWidget* offsetStack = nullptr;
  QGroupBox* offsetGroup = nullptr;
  cStackedWidget* toleranceStack = nullptr;
  QGroupBox* drawFlashGroup = nullptr;
  QGroupBox* drillGroup = nullptr;
  QGroupBox* penGroup = nullptr;
  QGroupBox* pageGroup = nullptr;
  cStackedWidget* emulateStack = nullptr;
  QGroupBox* emulateGroup = nullptr;
  cPlotLayerList* layerList = nullptr;
  cStackedWidget* sheetStack = nullptr;
  QGroupBox* sheetGroup = nullptr;
  cSheetComboBox* sheetBox = nullptr;
  QCheckBox* showOnlySelected = nullptr;
  cPlotContext* context = nullptr;
};

class cMenuPlot : public QWidget, public cCfgParser, public CamExporter::ICamExporter {
  Q_OBJECT
public:
  cMenuPlot(const QString& path, bool newJob);
  ~cMenuPlot() override;

  virtual bool ShowActivity(const QString& message);
  virtual void ShowProgress(int total, int current);
  virtual QString GetWindowTitle(bool withPath) const;
  virtual bool IsJobFile(const QString& path) const;

  // Project file.
  bool WriteSectionHeader(std::FILE* stream, const QString& label, const QString& type = QString()) override;
  bool ParseParameter(const QString& name, const QString& value, const QString& index) override;

  // Exporter.
  void Export() override;
  QStringList GetOutputFiles() const override;
  void SetOutputFileName() override;

  void OpenFile(const QString& path, bool newJob);
  bool LoadJob(const QString& path, bool newJob);
  void LoadDrawing(const QString& path);
  void ClearJob();
  void RebuildPages();
  void RefreshPages();
  // With a section: that one only; otherwise every section of the job in order.
  void RunSections(cJobSection* only);
  bool SetupDevice(cJobSection* section, bool report, bool copy);
  bool CheckOutput();
  bool CheckWheel();
  bool CheckRack();
  bool CheckLayers();
  bool CheckLayerSetup();
  bool CheckPosCoord();
  bool EnsureDrawing();
  QStringList GetOutputFileNames();
  void SetOutputDirectory(const QString& folder);

  bool IsJobLoaded() const { return jobLoaded; }
  bool IsNewJob() const { return newJob; }
  bool IsRunning() const { return running; }
  int GetSectionCount() const;
  std::vector<cPlotSectionInfo> GetSectionInfos() const { return sectionInfos; }
  cPlotSectionInfo GetSectionInfo(int n) const;
  void SelectSection(int n);

  cJobHandler* GetJob() const { return job.get(); }
  cPlotContext* GetPlotContext() const { return plotContext.get(); }
  cPlotDevice* GetDevice() const { return device.get(); }
  const QString& GetDrawingPath() const { return drawingPath; }
  QTabWidget* GetTabs() const { return tabs; }
  QMenu* GetVariantMenu() const { return variantMenu; }
  cMenuPlotSection* GetPage(int n) const;
  cMenuPlotSection* CurrentPage() const;

signals:
  void CloseRequested();

public slots:
  void OpenBrd();
  void OpenSch();
  void OpenDrl();
  void OpenWhl();
  void OpenCam();
  void OpenRecentFile(const QString& Name);
  bool SaveCamAs();
  void SelectVariant(QAction* action = nullptr);
  void TabChanged(int Index);
  void LayerDeselectAll();
  void AddSection();
  void DelSection();
  void ProcessSection();
  void ProcessAll();
  void EditDescription();
  bool PerformShowActivity(const QString& Message);
  void PerformShowProgress(int Total, int Current);

protected slots:
  void closeEvent(QCloseEvent* event) override;

public slots:
  QString ParseFileName(const QString& Name);

private:
  void BuildMenus();
  void AddSectionInfo(int index, cMenuPlotSection* page);
  void OpenTextFile(const QString& path);

  QTabWidget* tabs = nullptr;
  std::unique_ptr<cJobHandler> job;
  bool newJob = true;
  bool jobLoaded = false;
  QString drawingPath;
  std::unique_ptr<cPlotContext> plotContext;
  std::unique_ptr<cPlotDevice> device;
  cLayerSet layerSelection;
  std::vector<cPlotSectionInfo> sectionInfos;
  QStringList outputFiles;
  QMenu* variantMenu = nullptr;
  QMenu* fileMenu = nullptr;
  QMenu* layerMenu = nullptr;
  // Pages are views of the sections a run uses: nothing may change the job, the
  // drawing or the device while it runs.
  bool running = false;
};

// The one window of the process; null for a design block or without "kelvo.def".
std::shared_ptr<cMenuPlot> GetCamProcessor(const QString& path, bool newJob, const QString& variant);
void ResetCamProcessor();
// Drops the process's window unless it runs; the next request creates it anew. The
// window is a widget: it must go before the application does.
void ReleaseCamProcessor();
// Whether the file reads as a legacy CAM job.
bool IsLegacyCamJob(const QString& path);
