/*
 * Settles which one of several paths to take, and asks through a list when there is more than one.
 */
#include "library/librarychoice.h"

#include "dialogs/u_dialog.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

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
    list->addItem(QDir::toNativeSeparators(location));
  list->setCurrentRow(0);
  dialog.GetContentLayout()->addWidget(list);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &cDialog::Ok);
  if (!dialog.Execute(QPoint(-1, -1)) || list->currentRow() < 0)
    return false;
  // The path is taken by row from the caller's list, since the items show native separators. The
  // widget is not sorted, so row and index agree.
  chosen = locations.at(list->currentRow());
  return true;
}
