// The figures of the board that the fly-out's "Board" page shows: outline, stack-up,
// components, pads, drills and routing, in a fixed tree of groups and rows. The model
// keeps no figure: each row asks the drill collector through its getter whenever the
// view paints the cell, and the collector computes a family of figures on the first
// question after the board changed.
#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class cDrillCollector;

// How a row's value is shown: column 1 metric, column 2 imperial.
enum eBoardPropertyKind : int {
  bpkGroup = 0,   // both empty
  bpkCount = 2,   // the integer; imperial empty
  bpkLength = 3,  // internal units: mm and in
  bpkArea = 4,    // square internal units: mm2 and in2
  bpkDensity = 5, // per square centimetre: cm-2 and in-2
  bpkValue = 6,   // the value as it is; imperial empty
};

// One row of the tree; it owns its children.
class cBoardPropertyItem {
public:
  using tGetter = std::function<QVariant()>;

  // Appended to the parent's children, when there is a parent.
  cBoardPropertyItem(const QString& label, int kind, cBoardPropertyItem* parent, tGetter getter);
  ~cBoardPropertyItem();
  cBoardPropertyItem(const cBoardPropertyItem&) = delete;
  cBoardPropertyItem& operator=(const cBoardPropertyItem&) = delete;

  // Column 0 the label, 1 and 2 the value as the kind shows it; empty otherwise.
  QString Cell(int column) const;

  int row = -1;
  cBoardPropertyItem* parent = nullptr;
  std::vector<cBoardPropertyItem*> children;
  QString label;
  int kind = bpkGroup;
  tGetter getter;
};

class cBoardPropertiesModel : public QAbstractItemModel {
  Q_OBJECT
public:
  // The collector stays the caller's.
  cBoardPropertiesModel(cDrillCollector* collector, QObject* parent);
  ~cBoardPropertiesModel() override;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
  void BuildTree();
  cBoardPropertyItem* ItemOf(const QModelIndex& index) const;

  cBoardPropertyItem* root = nullptr;
  cDrillCollector* collector = nullptr;
};
