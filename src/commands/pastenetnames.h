// The review of net names before a schematic file or design block is merged: a table
// of every pasted net (and board-only signal) with the name it will get and why, and
// the small prompt that renames one of them.
#pragma once

#include "dialogs/u_dialog.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// Old (pasted) name to the name it will have in the drawing.
using cNetNameMap = QMap<QString, QString>;

class cPasteFromFileDialog : public cDialog
{
  Q_OBJECT
public:
  enum eColumn : int {
    colOldName = 0,
    colNewName = 1,
    colLabel = 2,
    colSupply = 3,
    colBus = 4,
    colPowerPin = 5,
    colConnect = 6,
    colKey = 7,
    columnCount = 8,
  };

  // The sets hold old names, except existingNames, which are the nets and signals of
  // the drawing the paste goes into.
  cPasteFromFileDialog(QWidget* parent, const QSet<QString>& existingNames, const cNetNameMap& netMap,
                       const QSet<QString>& labelNets, const QSet<QString>& supplyNets,
                       const QSet<QString>& busNets, const QSet<QString>& powerPinNames);

  // The names as the rows have them now.
  cNetNameMap GetNetNameMap() const;
  QTreeWidget* GetTable() const { return table; }

public slots:
  void EditNetName(QTreeWidgetItem* item, int column);

private:
  void SetFlag(QTreeWidgetItem* item, int column, bool on);

  QSet<QString> existing;
  QTreeWidget* table = nullptr;
};

class cPasteFromFileNetName : public cDialog
{
  Q_OBJECT
public:
  // names: every new name of the table as it stood when the prompt opened.
  cPasteFromFileNetName(QWidget* parent, const QString& name, const QStringList& names);

  QString GetName() const;
  QLineEdit* GetEdit() const { return edit; }

public slots:
  void Ok() override;

private:
  QString original;
  QStringList allNames;
  QLineEdit* edit = nullptr;
};
