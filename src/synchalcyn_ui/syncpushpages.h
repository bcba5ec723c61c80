// The sync window's push pages: the push page lists the board's components with their
// 3D packages and takes the version description; the two progress pages follow the push
// while it starts and while the service translates it.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QWidget>

#include <exception>

class QPlainTextEdit;
class QPushButton;
class QTreeView;
class oHalcynSyncModel;

// The elements of the model's board, one row each in the board's order, with their
// name, footprint and whether a 3D package comes along. The rows are read when the
// list is made: the push page makes a new one every time it is shown.
class cComponentListModel : public QAbstractTableModel
{
  Q_OBJECT
public:
  enum eColumn { NameColumn, FootprintColumn, Package3dColumn, ColumnCount };

  cComponentListModel(oHalcynSyncModel* model, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  struct tRow {
    QString name;
    QString footprint;
    bool has3dPackage = false;
  };
  oHalcynSyncModel* model;
  QList<tRow> rows;
};

class cPushToHalcynWidget : public QWidget
{
  Q_OBJECT
public:
  cPushToHalcynWidget(oHalcynSyncModel* model, QWidget* parent);
  // Before the page shows: an empty description and the components as they are now.
  void Prepare();
  QTreeView* GetComponentView() const { return componentView; }

private:
  void PushClicked();
  // The board cannot be pushed: nothing has been sent.
  void RefusePush(const std::exception& error);
  void PushToHalcynError(std::exception_ptr eptr);

  oHalcynSyncModel* model;
  QTreeView* componentView;
  QPlainTextEdit* descriptionEdit;
  QPushButton* pushButton;
  cComponentListModel* components = nullptr;
};

class cPushInitProgressWidget : public QWidget
{
  Q_OBJECT
public:
  cPushInitProgressWidget(oHalcynSyncModel* model, QWidget* parent);

private:
  oHalcynSyncModel* model;
};

class cPushProgressWidget : public QWidget
{
  Q_OBJECT
public:
  cPushProgressWidget(oHalcynSyncModel* model, QWidget* parent);

private:
  oHalcynSyncModel* model;
};
