// The items of the CAM window's job tree: a container per output group of the JSON
// job (and one for the sections of a legacy job) with a detail item per output. Each
// item owns the JSON of what it stands for; the window reads the job back from them,
// validates them through the parsers they hand out and converts their lengths when the
// user switches units.
#pragma once

#include <QJsonObject>
#include <QStringList>
#include <QTreeWidgetItem>

#include <memory>

class QIcon;
class QTreeWidget;
class UnitConverterPair;

namespace JSONParser {
class IOutputParser;
}

// The window tells items apart by these type numbers; 1004 is not used.
enum eCamJobItemType {
  CamItemGerberContainer = 1001,
  CamItemGerberDetail = 1002,
  CamItemDrillContainer = 1003,
  CamItemOldCamContainer = 1005,
  CamItemOldCamDetail = 1006,
  CamItemExcellonDetail = 1007,
  CamItemAutoExcellonDetail = 1008,
  CamItemDrawingContainer = 1009,
  CamItemDxfDetail = 1010,
  CamItemAssemblyContainer = 1011,
  CamItemBomDetail = 1012,
  CamItemPickAndPlaceDetail = 1013,
};

class Job : public QTreeWidgetItem {
public:
  Job(int type, QTreeWidget* view);
  Job(int type, QTreeWidgetItem* parent);

  // The order of these operations is part of the items' contract with the window.
  virtual void SetJson(const QJsonObject& json) = 0;
  // What the item contributes to the job.
  virtual QJsonObject GetJson() const = 0;
  virtual bool GetRotate() const;
  virtual bool GetMirror() const;
  virtual bool GetUpsideDown() const;
  virtual bool IsPositivePolarity() const;
  // A new parser without JSON, owned by the caller; null for items that need no check.
  virtual std::unique_ptr<JSONParser::IOutputParser> CreateParser() const;
  virtual void ConvertUnits(const UnitConverterPair& converter) = 0;
  // Shows the icon as the item widget of column 0; the view deletes the one before.
  virtual void SetIconWidget(const QIcon& icon, int size);
  // No messages: no tooltip and no icon (a container's own icon goes too); otherwise
  // the warning icon with the messages as its tooltip.
  virtual void SetErrors(const QStringList& messages);

protected:
  // An empty label in column 0, which takes the place of any icon.
  void ClearIconWidget();
};

class JobContainer : public Job {
public:
  JobContainer(int type, QTreeWidget* view);
};

// Paths of the status marks in the CAM resource bundle.
QString CamSourceSetupIconPath();
QString CamWarningIconPath();
QString CamUpdateIconPath();
