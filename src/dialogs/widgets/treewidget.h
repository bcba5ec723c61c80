// The program's tree widget: a QTreeWidget with a name under which its state is
// saved.
#pragma once

#include <QString>
#include <QTreeWidget>

class cTreeWidget : public QTreeWidget
{
  Q_OBJECT
public:
  explicit cTreeWidget(QWidget* parent = nullptr, const QString& name = QString());
  ~cTreeWidget() override;
};
