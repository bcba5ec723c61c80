#include "library/librarychoice.h"

#include "dialogs/u_dialog.h"
#include "directories.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

QStringList FindLibrariesByName(const QString& name)
{
  QStringList found;
  if (name.isEmpty())
    return found;
  for (const QString& folder : GetLibraryDirectories().split(QLatin1Char(';'), QString::SkipEmptyParts)) {
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.lbr")}, QDir::Files, QDir::Name))
      if (info.completeBaseName().compare(name, Qt::CaseInsensitive) == 0 && !found.contains(info.filePath()))
        found << info.filePath();
  }
  return found;
}

QString GetLibraryDisplayName(const QString& location)
{
  return QDir::toNativeSeparators(location);
}

bool ChooseLibrary(const QStringList& locations, QWidget* parent, const QString& title, const QString& text,
                   QString& chosen)
{
  if (locations.isEmpty())
    return false;
  if (locations.size() == 1) {
    chosen = locations.first();
    return true;
  }
  cDialog dialog(parent, title);
  dialog.GetContentLayout()->addWidget(new QLabel(text, &dialog));
  auto* list = new QListWidget(&dialog);
  for (const QString& location : locations)
    list->addItem(GetLibraryDisplayName(location));
  list->setCurrentRow(0);
  dialog.GetContentLayout()->addWidget(list);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &cDialog::Ok);
  if (!dialog.Execute(QPoint(-1, -1)) || list->currentRow() < 0)
    return false;
  chosen = locations.at(list->currentRow());
  return true;
}
