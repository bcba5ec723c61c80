// The list of files that a one-click manufacturing export will pack, shown before the
// archive is written; OK goes on, Cancel abandons the export.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QListWidget;

class OneClickMfgOverview : public QDialog
{
  Q_OBJECT
public:
  explicit OneClickMfgOverview(QWidget* parent = nullptr);

  void SetTemplateText(const QString& text);
  void AddFiles(const QStringList& files);

  QListWidget* GetFileList() const { return listFiles; }
  QLabel* GetTemplateLabel() const { return lblTemplate; }

private:
  QListWidget* listFiles = nullptr;
  QLabel* lblTemplate = nullptr;
};
