// The publish window's main page: what is published (the design files always, the
// output of a chosen CAM job on request) and a table of the design's files already in
// the team folder, with their version, date and folder.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <exception>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;
class cKilnorNode;
class cKilnorWipItem;
class cPublishHalcynWindow;
class oHalcynTeamModel;

struct FileInfoRow {
  QString file;
  QString version;
  QString lastEdited;
  QString location;
};

// At most three files are ever listed (board, schematic, CAM archive) and the model
// always reports three rows, so rows change without telling the view: it repaints when
// its updates are switched on again.
class cFileInfoModel : public QAbstractTableModel
{
public:
  explicit cFileInfoModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  void SetHeaders(const QStringList& texts) { headers = texts; }
  void AddRow(const FileInfoRow& row) { rows.append(row); }
  void ClearRows() { rows.clear(); }
  int FileCount() const { return rows.size(); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
  QStringList headers;
  QVector<FileInfoRow> rows;
};

class cPublishMainPageWidget : public QWidget
{
  Q_OBJECT
public:
  cPublishMainPageWidget(oHalcynTeamModel* model, cPublishHalcynWindow* window);

  // Asks for the lineages of the board's and the schematic's published files again.
  void RefreshLineage();
  bool IsDesignChecked() const;
  bool IsManufacturingChecked() const;
  // The CAM job last loaded successfully; an invalid choice afterwards keeps it.
  const QString& GetCamJobPath() const { return camJobPath; }
  const cFileInfoModel* GetFileModel() const { return fileModel; }

public slots:
  void PublishLineageUpdated();
  void ButtonViewOnWebClicked();

private:
  void ManufacturingChanged();
  void ChooseCamJob();
  void UpdateEditLocation();
  FileInfoRow RowOf(const cKilnorWipItem* file, const cKilnorNode* folder) const;

  QCheckBox* designBox;
  QCheckBox* manufacturingBox;
  QLabel* designStatusLabel;
  QPushButton* nextButton;
  QLabel* infoLabel;
  QTableView* table;
  cFileInfoModel* fileModel;
  QPushButton* editLocationButton;
  QPushButton* viewOnWebButton;
  QPushButton* cancelButton;
  oHalcynTeamModel* publishModel;
  QString camJobPath;
  QLabel* camFileLabel;
  QPushButton* camButton;
};
