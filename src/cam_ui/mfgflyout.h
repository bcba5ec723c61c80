// The board editor's manufacturing fly-out: the board as the manufacturer will make it
// (top, bottom, drills), its figures and its drill table, kept in step with the edited
// board, with the drills of a table row pointed at in the editor and the drill table,
// DXF and picture exports. Each board editor window owns one; it lives as long as the
// window. Main thread only.
#pragma once

#include "cam_ui/drilldrawcontainer.h"
#include "cam_ui/manufacturingflyoutwidget.h"

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <vector>

class QMouseEvent;
class QShowEvent;
class QStandardItemModel;
class cBoardPropertiesModel;
class cDrawWindow;
class cDrillCollector;
class cEditorWindow;
class cFlyOutsInterface;
class cMfgPreviewColors;

enum MfgUpdateType : int {
  MfgUpdateManual = 0,
  MfgUpdateLive = 1,
};

class cManufacturingFlyOut : public ManufacturingFlyOutWidget {
  Q_OBJECT
public:
  // The role under which column 0 of a drill table row keeps its drill group and
  // column 1 the drill shown of it.
  static constexpr int DrillGroupRole = Qt::UserRole + 1;

  explicit cManufacturingFlyOut(cEditorWindow* window);
  ~cManufacturingFlyOut() override;

  // Emits BoardDataDirtyChanged only for a change.
  void SetBoardDataDirty(bool dirty);
  bool IsBoardDataDirty() const { return boardDataDirty; }
  MfgUpdateType GetUpdateType() const { return updateType; }
  // The colours of the window's board; null without a board.
  cMfgPreviewColors* GetPreviewColors() const;

  cFlyOutsInterface* GetInterface() const { return flyOutsInterface; }
  cBoardPropertiesModel* GetBoardPropertiesModel() const { return boardPropertiesModel; }
  QStandardItemModel* GetDrillTableModel() const { return drillTableModel; }
  cDrillCollector* GetDrillCollector() const { return drillCollector.get(); }
  const oDrillDrawContainer& GetDrillHighlight() const { return drillHighlight; }
  // The drill kinds listed together (empty: each by itself) and the merge tolerance
  // (-1 merges nothing).
  const std::vector<int32_t>& GetDrillTypes() const { return drillTypes; }
  int32_t GetDrillTolerance() const { return drillTolerance; }

  // Shows the drills of the drill table row in the editor: all of them (showAll), or
  // the drill step places on from the one shown, wrapping around.
  void StepDrillHighlight(int row, bool showAll, int step);

  // The preview as it is exported, saved under a name the user gives.
  void ExportImage();
  // The board pictures of both sides for uploads; null pixmaps without an outline.
  void GetBoardImages(QPixmap& top, QPixmap& bottom);
  void GetSilkscreenImages(QPixmap& top, QPixmap& bottom);

signals:
  void UpdateTypeChanged(MfgUpdateType Previous, MfgUpdateType New);
  void BoardDataDirtyChanged(bool Dirty);

public slots:
  void ChooseSoldermaskColor() override;
  void ChooseSilkscreenColor() override;
  void ChooseBackgroundColor() override;
  void ChooseCopperColor() override;
  void ChooseSubstrateColor() override;
  void SetColorsDefault() override;
  // Right edge at the side tool bar's left edge, top 5 pixels below the bar's.
  void UpdatePosition();
  void SetUpdateType(MfgUpdateType New);
  // The drill table as a document, written where the user says unless NoFileDialog;
  // the content is returned whether or not it could be written.
  QByteArray ExportDrillTableJson(bool NoFileDialog = false);
  QByteArray ExportDrillTableCsv(bool NoFileDialog = true);

private slots:
  void UpdateDrillTableProperties();
  void UpdateDrillTable();
  void UpdateInfoTable();
  void BoardEditEvent(bool SetDirty = true);
  void ExportDxf();

protected:
  // A shown live fly-out catches up with the board at once.
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  void Connect();
  void ConnectDrills();
  void ShowPreview();
  void ChooseColor(const QColor& current, const QString& title, bool alpha,
                   void (ManufacturingFlyOutWidget::*changed)(QColor));
  void WriteDrillTableRow(int row, const tDrillGroup& group);
  std::vector<tDrillGroup> GetTableDrillGroups() const;
  QString ProposedFileName(const char* extension) const;
  // Writes an export's content where the user says; false only when it could not be
  // written.
  void SaveDrillTable(const QByteArray& content, const char* extension, const QString& filter);
  // The highlight triggers work while no command or SHOW runs.
  bool CanHighlightDrills() const;
  void RemoveDrillHighlight();
  void StepSelectedRows(bool showAll, int step);
  void InstallPseudoObject(oAny* object, const cTransformation& placement);
  void FollowCommand();
  // The highlight names objects of the board as it was: it goes when the board
  // changes.
  void DropStaleDrillHighlight();

  QPoint pressPosition;
  QList<QMetaObject::Connection> heldConnections;
  cFlyOutsInterface* flyOutsInterface = nullptr;
  cEditorWindow* editorWindow = nullptr;
  QPointer<cDrawWindow> drawWindow;
  cBoardPropertiesModel* boardPropertiesModel = nullptr;
  QStandardItemModel* drillTableModel = nullptr;
  std::unique_ptr<cDrillCollector> drillCollector;
  bool boardDataDirty = false;
  MfgUpdateType updateType = MfgUpdateManual;
  std::vector<int32_t> drillTypes;
  int32_t drillTolerance = 0;
  oDrillDrawContainer drillHighlight;
  // What this fly-out installed on the canvas last, null when nothing.
  oAny* installedHighlight = nullptr;
};
