// The pane of one Gerber output of the CAM job editor: its name, Gerber X2 file
// function with the controls of that function, the layers it draws with a preview of
// the board, the file name and the advanced options. Every edit is written into the
// bound item's JSON at once; loading writes nothing.
#pragma once

#include "cam_ui/UI/detailpaneform.h"
#include "cam_ui/editlayersdialog.h"

#include <QJsonObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>
#include <QVector>
#include <QWidget>

#include <functional>
#include <vector>

class Job;
class QAction;
class QCheckBox;
class QComboBox;
class QEvent;
class QGraphicsScene;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QResizeEvent;
class QToolButton;
class QTreeWidget;
class TWIGerberJobDetail;
class cZoomableGraphicsView;

// The rows of the pane's layer tree: a layer of the output, then the board shape and
// the cutouts when they are drawn.
class QTWILayerContainer : public QTreeWidgetItem {
public:
  explicit QTWILayerContainer(const Layers::Layers_Ui::LayerInfo& layer);
  ~QTWILayerContainer() override;
  const Layers::Layers_Ui::LayerInfo& GetLayerInfo() const { return info; }

private:
  Layers::Layers_Ui::LayerInfo info;
};

class QTWIBoardshapeLayerContainer : public QTreeWidgetItem {
public:
  QTWIBoardshapeLayerContainer();
  ~QTWIBoardshapeLayerContainer() override;
};

class QTWIMillingLayerContainer : public QTreeWidgetItem {
public:
  QTWIMillingLayerContainer();
  ~QTWIMillingLayerContainer() override;
};

class GerberJobDetailsWidget : public QWidget {
  Q_OBJECT
public:
  explicit GerberJobDetailsWidget(QWidget* parent = nullptr);
  ~GerberJobDetailsWidget() override;

  // The JSON text of a new output of the file function (one of the pane's 24 names),
  // without its advanced options; an empty text for any other name.
  static QString GetDefaultOutputJson(const QString& fileFunction);

  // Anything but a Gerber output detaches the pane.
  void SetJob(Job* item);
  TWIGerberJobDetail* GetJob() const { return job; }
  void LoadFromJob();
  void ClearJob();
  // The numbers of the tree's layer rows, in tree order.
  std::vector<unsigned int> GetLayerNumbers() const;
  bool IsBoardShapeIncluded() const;
  bool IsCutoutsIncluded() const;
  void SetEditLayersEnabled(bool enabled);
  void SetLayerPresets(const QStringList& names);
  QStringList GetLayerPresets() const { return presets; }
  QMenu* GetLayerPresetsMenu() const { return presetsMenu; }
  QMenu* GetFileFunctionsMenu() const { return fileFunctionsMenu; }
  cZoomableGraphicsView* GetPreviewView() const { return previewView; }

  // A null picture empties the preview; a picture is fitted into the view.
  void SetPreviewImage(const QPixmap& picture);
  QPixmap GetPreviewImage() const { return preview; }
  // The window's answer to RequestParsedLayersInfo.
  void SetLayers(const QVector<Layers::Layers_Ui::LayerInfo>& entries);
  // A selection from the layer dialog or a preset: the output's "layers" in its order.
  void ApplyLayerSelection(const QVector<Layers::Layers_Ui::LayerInfo>& entries);
  QVector<Layers::Layers_Ui::LayerInfo> GetLayerEntries() const { return layerEntries; }

  // Rewrites the output for the file function, keeping the values set before (also
  // those of functions chosen earlier for this output).
  void SelectFileFunction(const QString& name);
  // The milliseconds the "+" button measures its presses with; all panes share it.
  static void SetPressClock(std::function<qint64()> clock);

signals:
  void NewEditLayerWindow(std::vector<unsigned int> LayersNumber);
  void RequestLayerPreset(QString Preset, std::vector<unsigned int> CurrentLayersNumber);
  void RequestNewBoardPreview(std::vector<unsigned int> SelectedLayers, bool IncludeBoardOutline,
                              bool IncludeMillingInfo, const Job* Rotator);
  void RequestParsedLayersInfo(std::vector<unsigned int> LayersNumber);
  void RequestProcessJobDetails();
  void RequestExportImage(QPixmap Image);
  void RequestParseFileName(QString FormattedFileName);

public slots:
  void FileNameResolutionSolved(QString FileNameSolved);
  void ShowLayers();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private slots:
  void on_leSectionName_textEdited(QString NewSectionName);
  void OnFileNameChanged(QString newValue);
  void on_leFileFunctionDescription_textEdited(QString Description);
  void on_cmbLayerType_activated(QString LayerType);
  void on_cmbLayerNumber_activated(QString LayerNumber);
  void on_cmbFromLayer_activated(QString LayerNumber);
  void on_cmbToLayer_activated(QString LayerNumber);
  void on_cmbHoleType_activated(QString HoleType);
  void on_cmbPlating_activated(QString Plating);
  void on_cbNegativePolarity_clicked(bool Checked);
  void on_cbIncludeBoardShape_clicked(bool checked);
  void on_cbIncludeMillingInfo_clicked(bool checked);
  void on_cbMirrorHorizontal_clicked(bool Checked);
  void on_cbMirrorVertical_clicked(bool Checked);
  void on_cbRotate_clicked(bool Checked);
  void onOffsetXUpdated(double newValue);
  void onOffsetYUpdated(double newValue);
  void on_tbtnAdvancedOptions_clicked(bool checked);
  void on_btnExportFile_clicked();
  void on_btnEditLayer_clicked();
  void OnLayerPresetsAction(QAction* PresetAction);

  void OnFileFunctionsButtonCopper();
  void OnFileFunctionsButtonPlated();
  void OnFileFunctionsButtonNonPlated();
  void OnFileFunctionsButtonSoldermask();
  void OnFileFunctionsButtonProfile();
  void OnFileFunctionsButtonLegend();
  void OnFileFunctionsButtonOther();
  void OnFileFunctionsButtonArrayDrawing();
  void OnFileFunctionsButtonAssemblyDrawing();
  void OnFileFunctionsButtonCarbonmask();
  void OnFileFunctionsButtonDrillMap();
  void OnFileFunctionsButtonFabricationDrawing();
  void OnFileFunctionsButtonGlue();
  void OnFileFunctionsButtonGoldmask();
  void OnFileFunctionsButtonHeatsinkmask();
  void OnFileFunctionsButtonOtherDrawing();
  void OnFileFunctionsButtonKeepout();
  void OnFileFunctionsButtonPads();
  void OnFileFunctionsButtonPaste();
  void OnFileFunctionsButtonPeelableSoldermask();
  void OnFileFunctionsButtonVcut();
  void OnFileFunctionsButtonSilvermask();
  void OnFileFunctionsButtonTinmask();
  void OnFileFunctionsButtonViaFill();

private:
  void BuildForm();
  void BuildFileFunctionsMenu();
  void SetUpPreview();
  void ResetControls();
  void SetTreeHeader();
  void ShowFileFunction(const QString& stored);
  // The controls of the function (looked up without letter case); false when it has none.
  bool ShowFileFunctionControls(const QString& name);
  void ShowInnerAndHoleRows(const QString& name);
  void HideFunctionControls();
  void ApplyFileFunction(const QString& name);
  void MergeRememberedValues(QJsonObject& object) const;
  void LoadAdvancedOptions();
  void StoreAdvancedOptions();
  void SetAdvancedOptionsExpanded(bool expanded);
  void UpdatePreview();
  void StoreKey(const QString& key, const QJsonValue& value);
  void StoreConfigKey(const QString& key, const QJsonValue& value);

  TWIGerberJobDetail* job = nullptr;
  QVector<Layers::Layers_Ui::LayerInfo> layerEntries;
  QPixmap preview;
  QStringList presets;
  QGraphicsScene* scene = nullptr;
  cZoomableGraphicsView* previewView = nullptr;
  QMenu* previewMenu = nullptr;
  QMenu* fileFunctionsMenu = nullptr;
  QMenu* moreMenu = nullptr;
  QMenu* presetsMenu = nullptr;

  QLineEdit* leSectionName = nullptr;
  QLineEdit* leFileFunction = nullptr;
  QToolButton* btnFileFunctions = nullptr;
  QLabel* lblFileFunctionDescription = nullptr;
  QLineEdit* leFileFunctionDescription = nullptr;
  QLabel* lblLayer = nullptr;
  QComboBox* cmbLayerType = nullptr;
  QLabel* lblLayerNumber = nullptr;
  QComboBox* cmbLayerNumber = nullptr;
  QLabel* lblFromLayer = nullptr;
  QComboBox* cmbFromLayer = nullptr;
  QLabel* lblToLayer = nullptr;
  QComboBox* cmbToLayer = nullptr;
  QLabel* lblHoleType = nullptr;
  QComboBox* cmbHoleType = nullptr;
  QLabel* lblPlating = nullptr;
  QComboBox* cmbPlating = nullptr;
  QCheckBox* cbNegativePolarity = nullptr;
  QTreeWidget* twLayers = nullptr;
  QToolButton* tlbtnAddLayerPresets = nullptr;
  QToolButton* btnEditLayer = nullptr;
  QCheckBox* cbIncludeBoardShape = nullptr;
  QCheckBox* cbIncludeMillingInfo = nullptr;
  QLineEdit* leFilename = nullptr;
  QPushButton* btnExportFile = nullptr;
  QLineEdit* leFilePathResolution = nullptr;
  CamDetailPaneForm::tAdvancedOptions advanced;
};
