/*
 * Shows the technologies as a sorted check list with a line for typing new ones. The constructor
 * fills the list, Ok moves typed names into it through CheckName, and GetCheckedNames reads the
 * result back from the check marks, which are the only place where the choice is kept.
 */
#include "commands/d_technologydialog.h"

#include "dialogs/widgets/treewidget.h"
#include "dialogs/widgets/treewidgetitemalnum.h"
#include "kelvoassert.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSize>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

QValidator::State cTechnologyValidator::validate(QString& text, int&) const
{
  for (QChar& c : text) {
    const ushort code = c.unicode();
    // A blank passes here, unlike in the command's own check, because it separates several names
    // in the line.
    if (code < 32 || code >= 127 || code == ';')
      return Invalid;
    // The text is changed in place, so the edit line shows the capital at once: "hc" becomes "HC".
    if (code >= 'a' && code <= 'z')
      c = QChar(code - 'a' + 'A');
  }
  return Acceptable;
}

cMenuTechnology::cMenuTechnology(QWidget* parent, const QString& title, const QStringList& names,
                                 const QStringList& checked)
    : cDialog(parent, TR("Technologies of %1").arg(title)), list(new cTreeWidget), newEdit(new QLineEdit)
{
  list->setObjectName(QStringLiteral("technologies"));
  list->setColumnCount(1);
  list->setHeaderLabels({TR("Technologies")});
  list->setAlternatingRowColors(true);
  list->setRootIsDecorated(false);
  QStringList all = names;
  // Checked names missing from the offered ones get a row too; otherwise GetCheckedNames would
  // lose them.
  for (const QString& name : checked)
    if (!all.contains(name))
      all << name;
  for (const QString& name : all) {
    auto* item = new cTreeWidgetItemAlnum(list, name);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, checked.contains(name) ? Qt::Checked : Qt::Unchecked);
  }
  list->setSortingEnabled(true);
  list->sortItems(0, Qt::AscendingOrder);
  GetContentLayout()->addWidget(list);

  newEdit->setObjectName(QStringLiteral("new"));
  newEdit->setValidator(new cTechnologyValidator(newEdit));
  auto* row = new QHBoxLayout;
  row->addWidget(new cBuddyLabel(TR("&New"), newEdit));
  row->addWidget(newEdit);
  GetContentLayout()->addLayout(row);
  newEdit->setFocus();
  SetDialogName(QStringLiteral("Technology"), QSize(576, 576));
}

QStringList cMenuTechnology::GetCheckedNames() const
{
  QStringList names;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->checkState(0) == Qt::Checked)
      names << list->topLevelItem(i)->text(0);
  return names;
}

void cMenuTechnology::CheckName(const QString& name)
{
  QTreeWidgetItem* found = nullptr;
  for (int i = 0; i < list->topLevelItemCount() && !found; ++i)
    if (list->topLevelItem(i)->text(0) == name)
      found = list->topLevelItem(i);
  if (!found) {
    found = new cTreeWidgetItemAlnum(list, name);
    found->setFlags(found->flags() | Qt::ItemIsUserCheckable);
    list->sortItems(0, Qt::AscendingOrder);
  }
  found->setCheckState(0, Qt::Checked);
  list->setCurrentItem(found);
}

void cMenuTechnology::Ok()
{
  const QStringList typed = newEdit->text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // Only an empty line closes the dialog. "HC  LS" checks HC and LS, clears the line and stays
  // open, so a second OK is needed; a line of blanks adds nothing and is just cleared.
  if (newEdit->text().isEmpty()) {
    cDialog::Ok();
    return;
  }
  for (const QString& name : typed)
    CheckName(name);
  newEdit->clear();
}
