// The controller of the CAM processor window: everything of the window that touches
// files, the board and the CAM machinery. It loads the board a job runs on, loads, saves
// and remembers jobs (JSON files, the built-in templates and legacy sectioned jobs) and
// runs the job into a folder or a ZIP archive. The control panel creates it and keeps
// the one shown.
#pragma once

#include "cam_ui/camexportwidget.h"
#include "cam_ui/parser/item/filefunctionjsonparser.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <cstdint>

class Job;
class QCloseEvent;
class QPixmap;
class QWidget;
class SymbolReplacer;
class cRotation;
class cCamJob;
class cMenuPlot;
class oDrawing;

namespace Layers {
class LayerManager;
}

// What a CAM processor window starts on: the board's file, how the job is opened and
// the drawing's name. The window keeps it and reads nothing from it.
struct tCamJobRecord {
  // The value an editor's CAM command opens a window with.
  static constexpr int FromEditor = 0x100;

  QString path;
  int flags = 0;
  QString name;
};

// The usable folders of a list separated by ";": empty parts dropped, path variables
// expanded, each folder once (first occurrence), folders that do not exist left out.
QStringList SplitDirectoryList(const QString& folders);

// The built-in job for a board's copper layers (ascending), compared exactly; the empty
// template for any other stack.
QString CamJobTemplateForCopperLayers(const std::vector<uint32_t>& layers);

// The preview rotation of an output: a quarter turn for "rotate" (three quarters with
// "mirror" as well), a half turn more for "upside_down", the mirror bit for "mirror".
cRotation ComputeItemRotation(const Job* item);

// The description of a job file as the control panel labels it: the JSON job's
// description in the user interface's language (else English), the legacy job's
// description, else an empty text.
QString GetCamJobDescription(const QString& path);

class cCamExporterInterface : public CAMExportWidget {
  Q_OBJECT
public:
  cCamExporterInterface(const tCamJobRecord& record, QWidget* parent = nullptr);
  ~cCamExporterInterface() override;

  const tCamJobRecord& GetRecord() const { return record; }
  // The local CAM job folders, separated by ";" as the CAM folder setting holds them:
  // one submenu of "Local CAM Jobs" per usable folder. Called once, before the window
  // is shown.
  void SetCamFolderText(const QString& folders);
  QString GetCamFolderText() const { return camFolders; }

  oDrawing* GetBoard() const { return board; }
  Layers::LayerManager* GetLayerManager() const { return layerManager; }
  QString GetOutputLocation() const { return outputLocation; }
  cMenuPlot* GetLegacyWindow() const { return legacyWindow.get(); }

  // The registries: a new object of the class registered for the name, or null.
  std::unique_ptr<IUnitConverter> CreateUnitConverter(const QString& name) const;
  std::unique_ptr<cFileFunctionJsonParser> CreateFileFunctionParser(const QString& name) const;
  // The short file-function text "%FF" stands for, from the output's "config"; empty
  // for a function without parser or a config that does not parse.
  QString BuildFileFunction(const QJsonObject& output) const;

  // The file names of the panes. The resolver holds the group prefixes, the board's
  // name and extension and, with a current output, its name.
  std::shared_ptr<SymbolReplacer> CreateNameResolver() const;
  // Given from and to texts stand in place of the current output's span.
  QString ReplaceNamePlaceholders(const QString& format);
  QString ReplaceNamePlaceholders(const QString& format, const QString& fromLayer);
  QString ReplaceNamePlaceholders(const QString& format, const QString& fromLayer, const QString& toLayer);
  static QString BuildName(const QJsonObject& output);
  // The decimal layer of "layers" under the key when it is above 0, else empty.
  static QString BuildDrillLayer(const QString& key, const QJsonObject& output);
  static QString BuildDrillFROMLayer(const QJsonObject& output);
  static QString BuildDrillTOLayer(const QJsonObject& output);

  // Writes the job as indented JSON in UTF-8; false, with a message, when the file
  // cannot be written, and then the saved state stays as it was.
  bool WriteJobFile(const QString& path, const QJsonObject& job);
  // Before another job replaces this one and on close: true when the caller may go on.
  bool MaybeSaveChanges();

public slots:
  void OnRequestSelectBoardFilePath(const QString& path = QString());
  void LoadBoardFile(const QString& path);
  void LoadCamFromFile(const QString& path);
  void OnRequestSelectCamJobFile();
  bool OnRequestSaveToFile(const QJsonObject& job);
  void OnRequestSaveFile(const QJsonObject& job);
  void OnRequestProcessJob(const QJsonObject& job, bool CreateZIP, bool ExportLegacy, bool ExportToProjectDir);
  void OnRequestSelectOutputLocation(bool CreateZip = false, bool ExportToProjectDir = false);
  void OnRequestUpdateUnitConverter(const QString& fromUnit, const QString& toUnit);
  void OnExportToProjectDirectoryClicked(bool clicked);
  void OnKelvoRcChanged();
  void OnRequestCloseOldWindow();

  void LoadOldCamJob();
  void OnSelectDetailJobFromOldCam(size_t index);
  void onRequestRemoveDetailJob(QTreeWidgetItem* item);
  void OnRequestRemoveAllOldCamSections();
  void OnItemsUpgraded();

  // The panes' requests, answered before the emitting call returns.
  void OnRequestLayersWindow(std::vector<uint> LayersNumber);
  void OnLayersSelected();
  void OnRequestBoardPreview(std::vector<uint> LayersNumber, bool IncludeBoardShape, bool IncludeMilling,
                             const Job* Item);
  void OnRequestBoardPreview(std::vector<uint> LayersNumber, bool IncludeBoardShape, bool IncludeMilling);
  void OnRequestDrillPreview(uint FromLayer, uint ToLayer, const Job* Item);
  void OnRequestLayerPreset(QString Preset, std::vector<uint> LayersNumber);
  void OnRequestParsedLayersInfo(std::vector<uint> LayersNumber);
  void OnRequestCreateDrillsBasedOnStackup();
  void OnRequestNameResolution(QString FormattedName);
  void OnRequestAutoDrillInfoByLayers();
  void OnCheckForJobWarnings();
  void OnRequestCheckDetailWarnings(JSONParser::IOutputParser& Parser, QJsonObject Output);
  void OnExportGerberPreviewImage(QPixmap Picture);

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void ConnectSignals();
  // The Gerber pane is made anew with every job; its requests are connected each time.
  void ConnectGerberPaneSignals();
  // The output of the current tree item, or null.
  Job* GetCurrentOutputItem() const;
  std::vector<std::pair<int32_t, int32_t>> GetBoardDrillSpans() const;
  void RegisterUnitConverters();
  void RegisterFileFunctionParsers();
  void FillAuthor();
  void LoadInitialBoardAndJob();
  void OpenBoardDrawing();
  void CreateLayerManager();
  void ResetWindowForJob();
  void ApplyJobToWindow(const QJsonObject& job);
  QString BoardStatusText() const;
  QString ProposeSaveName() const;
  void LoadRecentJobs();
  void StoreRecentJobs();

  void RunExport(const QJsonObject& job, bool createZip, bool exportLegacy);
  bool AskOverwrite(const QStringList& existing);
  bool ReportMissingDirectories(const QStringList& failed);
  bool PackZipArchive(const QString& zipPath, const QString& folder);
  // With warned, the box bears the warning icon: the text says what the run left out.
  void ShowCompletionMessage(const QString& text, const QString& folder, bool offerCheckBox, bool warned = false);

  void CreateLegacyCamWindow();
  void ShowLegacySections();
  void WarnLegacySectionsNotSaved();
  std::shared_ptr<CamExporter::ICamExporter> GetLegacyExporter() const;

  tCamJobRecord record;
  QString camFolders;
  std::unique_ptr<cCamJob> camJob;
  QString outputLocation;
  Layers::LayerManager* layerManager = nullptr;
  oDrawing* board = nullptr;
  std::shared_ptr<cMenuPlot> legacyWindow;
  std::map<QString, std::function<IUnitConverter*()>> unitConverters;
  cFileFunctionParserFactory fileFunctionParsers;
};
