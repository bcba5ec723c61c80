// A tree item that sorts its texts as people read numbers: "Layer 2" before "Layer 10",
// whatever the case.
#pragma once

#include <QString>
#include <QTreeWidgetItem>

class QTreeWidget;

class cTreeWidgetItemAlnum : public QTreeWidgetItem {
public:
  // A null text leaves its column unset.
  cTreeWidgetItemAlnum(QTreeWidget* tree, const QString& text0 = QString(), const QString& text1 = QString(),
                       const QString& text2 = QString());

  bool operator<(const QTreeWidgetItem& other) const override;
};
