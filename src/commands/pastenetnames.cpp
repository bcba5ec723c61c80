/*
 * Shows the nets about to be pasted with their old and new names and lets the user rename them one
 * at a time. Each row keeps its old name in a hidden key column, from which the resulting map is
 * read back. Flag columns tell what a net is tied to and whether its new name will join it to a
 * net of the drawing. A click on a new name opens a small prompt, which checks the name before the
 * row takes it over.
 */
#include "commands/pastenetnames.h"

#include "controls/iconset.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/namecheck.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSize>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace PasteNetNames {

// Flag columns: icon and tooltip of the flag that is on.
struct tFlag {
  int column;
  // A pointer, so the icon is read when a flag is set and not when the table of flags is built.
  const QIcon* icon;
  // Kept untranslated; SetFlag passes it through TR each time it is used.
  const char* tooltip;
};

} // namespace PasteNetNames

cPasteFromFileDialog::cPasteFromFileDialog(QWidget* parent, const QSet<QString>& existingNames,
                                           const cNetNameMap& netMap, const QSet<QString>& labelNets,
                                           const QSet<QString>& supplyNets, const QSet<QString>& busNets,
                                           const QSet<QString>& powerPinNames)
    // The caption is the program's own word for the operation and stays as it is.
    : cDialog(parent, QStringLiteral("Paste from file")), existing(existingNames)
{
  QVBoxLayout* layout = GetContentLayout();
  layout->addWidget(new QLabel(TR("Net names:"), this));
  table = new QTreeWidget(this);
  table->setRootIsDecorated(false);
  table->setColumnCount(columnCount);
  table->setHeaderLabels({TR(" Old name "), TR(" New name "), QStringLiteral(" "), QStringLiteral(" "),
                          QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QString()});
  QHeaderView* header = table->header();
  header->setStretchLastSection(false);
  // The loop relies on the flag columns being numbered without a gap from colLabel to colConnect.
  for (int column = colLabel; column <= colConnect; ++column) {
    header->setSectionResizeMode(column, QHeaderView::Fixed);
    table->setColumnWidth(column, 22);
  }
  layout->addWidget(table);

  for (auto it = netMap.constBegin(); it != netMap.constEnd(); ++it) {
    const QString& oldName = it.key();
    const QString& newName = it.value();
    auto* item = new QTreeWidgetItem(table);
    // The old name is shown only where it meets a name of the drawing.
    item->setText(colOldName, existing.contains(oldName) ? oldName : QString());
    item->setText(colNewName, newName);
    // The visible old name may be blank, so the full one is kept here for GetNetNameMap.
    item->setText(colKey, oldName);
    SetFlag(item, colLabel, labelNets.contains(oldName));
    SetFlag(item, colSupply, supplyNets.contains(oldName));
    SetFlag(item, colBus, busNets.contains(oldName));
    SetFlag(item, colPowerPin, powerPinNames.contains(oldName));
    // This flag depends on the new name, the four before it on the old one. That is why a rename
    // has to refresh this flag alone.
    SetFlag(item, colConnect, existing.contains(newName));
    // Hierarchical names, bus members and power pins are bound to their names.
    if (newName.contains(QLatin1Char(':')) || busNets.contains(oldName) || powerPinNames.contains(oldName))
      item->setDisabled(true);
  }
  table->setColumnHidden(colKey, true);
  // Sorting is turned on after the rows are filled, so they do not move while their texts are
  // being set. Rows with a blank old name come first.
  table->setSortingEnabled(true);
  table->sortByColumn(colOldName, Qt::AscendingOrder);
  connect(table, &QTreeWidget::itemClicked, this, &cPasteFromFileDialog::EditNetName);
  SetDialogName(QStringLiteral("Paste"), QSize(408, 408));
}

void cPasteFromFileDialog::SetFlag(QTreeWidgetItem* item, int column, bool on)
{
  using PasteNetNames::tFlag;
  static const tFlag flags[] = {
    {colLabel, &SvgIcons::Label, "Net has a label"},
    {colSupply, &SvgIcons::HasSupply, "Net has a supply pin"},
    {colBus, &SvgIcons::Bus, "Net from a bus"},
    {colPowerPin, &SvgIcons::Pin, "Net has unconnected power pin(s)"},
    {colConnect, &SvgIcons::WillConnect, "Net will connect to drawing"},
  };
  // A column that is not in the table of flags is left untouched.
  for (const tFlag& flag : flags) {
    if (flag.column != column)
      continue;
    item->setIcon(column, on ? *flag.icon : SvgIcons::Empty);
    item->setToolTip(column, on ? TR(flag.tooltip) : QString());
    // The text makes the column sortable by the flag; it is not meant to be read.
    item->setText(column, on ? QStringLiteral("1") : QStringLiteral("0"));
  }
}

// Rows are read by their key, so the sort order does not matter. Disabled rows are included with
// the names they came with.
cNetNameMap cPasteFromFileDialog::GetNetNameMap() const
{
  cNetNameMap map;
  for (int i = 0; i < table->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = table->topLevelItem(i);
    map.insert(item->text(colKey), item->text(colNewName));
  }
  return map;
}

void cPasteFromFileDialog::EditNetName(QTreeWidgetItem* item, int column)
{
  if (!item || column != colNewName || item->isDisabled())
    return;
  // The list also holds this row's own name, which the prompt exempts by comparing with the
  // original.
  QStringList names;
  for (int i = 0; i < table->topLevelItemCount(); ++i)
    names << table->topLevelItem(i)->text(colNewName);
  cPasteFromFileNetName prompt(this, item->text(colNewName), names);
  if (!prompt.Execute(QPoint(-1, -1)))
    return;
  // With sorting on, a new text can move the row. The item pointer stays valid through that, where
  // a row index would not.
  item->setText(colNewName, prompt.GetName());
  SetFlag(item, colConnect, existing.contains(prompt.GetName()));
}

cPasteFromFileNetName::cPasteFromFileNetName(QWidget* parent, const QString& name, const QStringList& names)
    : cDialog(parent, TR("Rename pasted net")), original(name), allNames(names)
{
  auto* grid = new QGridLayout;
  grid->setSpacing(4);
  grid->addWidget(new QLabel(TR("New name:"), this), 0, 0);
  edit = new QLineEdit(this);
  // QLineEdit does not take ownership of a validator, so the shared instance can serve other
  // fields too.
  edit->setValidator(cObjectNameValidator::Instance());
  edit->setText(name);
  grid->addWidget(edit, 0, 1);
  GetContentLayout()->addLayout(grid);
  edit->setFocus();
}

QString cPasteFromFileNetName::GetName() const
{
  return edit->text();
}

void cPasteFromFileNetName::Ok()
{
  const QString text = edit->text();
  QString message;
  // An empty message means the name is accepted. Keeping the old name passes, while a name held by
  // another pasted net is refused, with case taken into account. A name that exists only in the
  // drawing is allowed: the row then shows that the net will connect.
  if (IsValidObjectName(text, TR("net name"), &message, ncmNoColon) && text != original && allNames.contains(text))
    message = TR("Net name '%1' already exists!").arg(text);
  if (message.isEmpty()) {
    cDialog::Ok();
    return;
  }
  // Ok goes back to the prompt for a correction; Cancel gives up the rename.
  if (ShowMessage(mkError | mbOk | mbCancel, message) != mbOk)
    reject();
}
