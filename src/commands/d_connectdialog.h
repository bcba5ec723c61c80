// The connect dialog of CONNECT: the free pins, the free pads and the connections of one
// package variant side by side; pins and pads move between them by buttons, double
// clicks and drag and drop, and the connections of another variant can be copied. The
// dialog changes nothing in the design: the command reads the connections back.
#pragma once

#include "dialogs/u_dialog.h"
#include "dialogs/widgets/treewidget.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QTreeWidgetItem;
class oDevice;
class oPackage;

// The pad list and the connection tree: each takes drops from the other one only. A drop
// makes the item under the cursor current (the connection tree needs one there) and says
// so with Dropped; the lists themselves move nothing.
class cTreeWidgetConnect : public cTreeWidget {
  Q_OBJECT
public:
  explicit cTreeWidgetConnect(QWidget* parent = nullptr);

  // The format of the drag data, which names the list a drag comes from.
  static const char* const SourceFormat;

signals:
  void Dropped();

protected:
  QMimeData* mimeData(const QList<QTreeWidgetItem*> items) const override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  bool IsFromOtherList(const QMimeData* data) const;
  bool AcceptsDrag(const QMimeData* data, const QPoint& position) const;
};

class cMenuConnect : public cDialog {
  Q_OBJECT
public:
  // The pins and connections start with the route digit ("0" all, "1" any) before
  // GATE.PIN; the connections come in pairs of that text and the pad names joined by
  // blanks.
  cMenuConnect(QWidget* parent, oDevice* device, const QString& packageName, const QStringList& pins,
               const QStringList& pads, const QStringList& connections);

  // The n-th connection as the tree shows it; false when there is none.
  bool GetConnection(int n, QString& pin, QString& pads, int& route) const;
  // Whether a pin or pad was moved.
  bool IsChanged() const { return changed; }
  // Every pad the other variant connects is a contact of this variant's package.
  static bool IsCopyCompatible(const oDevice* other, const oPackage* package);

  cTreeWidget* GetPinList() const { return pinList; }
  cTreeWidgetConnect* GetPadList() const { return padList; }
  cTreeWidgetConnect* GetConnectionTree() const { return connectionTree; }
  QComboBox* GetCopyBox() const { return copyBox; }

public slots:
  // Connects the current pin to the selected pads; the new connection, or null.
  QTreeWidgetItem* SlotConnect();
  void SlotAppend();
  void SlotDisconnect();
  void SlotClicked(QTreeWidgetItem* item, int column);
  void SlotItemCollapsed(QTreeWidgetItem* item);
  void SlotItemExpanded(QTreeWidgetItem* item);
  void SlotCopy(const QString& text);
  void reject() override;

private:
  void SetPads(QTreeWidgetItem* item, QStringList names);
  void ShowRoute(QTreeWidgetItem* item);
  void BuildCopyBox();
  // Takes the selected pads out of the pad list and answers their names.
  QStringList TakeSelectedPads();
  static QTreeWidgetItem* SelectItemByText(QTreeWidget* list, const QString& text);
  static void MakeFirstCurrent(QTreeWidget* list);

  oDevice* device;
  cTreeWidget* pinList;
  cTreeWidgetConnect* padList;
  cTreeWidgetConnect* connectionTree;
  QLabel* copyLabel = nullptr;
  QComboBox* copyBox;
  bool changed = false;
};
