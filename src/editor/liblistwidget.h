// A list of one kind of library object in the library editor: the name in a stretching
// first column, a marker column sized to its contents beside it.
#pragma once

#include <QString>
#include <QTreeWidget>

class cLibListWidget : public QTreeWidget {
  Q_OBJECT
public:
  // title: the header of the name column ("Device", "Footprint", ...).
  cLibListWidget(const QString& title, QWidget* parent = nullptr);
};
