// A list of one kind of library object in the library editor: the name in a stretching
// first column, a marker column sized to its contents beside it. A right click offers
// the current row's menu; files dragged onto the list are handled as on the canvas.
#pragma once

#include <QString>
#include <QTreeWidget>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QFocusEvent;
class QPoint;
class cDrawWindow;

class cLibListWidget : public QTreeWidget {
  Q_OBJECT
public:
  // canvas: the canvas of the same core, which takes the drops. title: the header of
  // the name column ("Device", "Footprint", ...).
  cLibListWidget(cDrawWindow* canvas, const QString& title, QWidget* parent = nullptr);

  // Set by gaining the focus: the next pressed row becomes current.
  bool IsSelectOnPress() const { return selectOnPress; }

public slots:
  // The current row's menu at the position; nothing without a current row or entries.
  void slotContextMenu(const QPoint& pos);

protected:
  void focusInEvent(QFocusEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void RowPressed(QTreeWidgetItem* item);

  cDrawWindow* canvas;
  bool selectOnPress = false;
};
