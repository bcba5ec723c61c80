/*
 * Edits the attributes of one device in a table with a row per technology and, right of the
 * technology names in column 0, a column per attribute. Values travel as prefixed text: the first
 * character tells constant (C) from variable (V), the rest is the value. A small second dialog
 * asks for name, value, kind and scope, and its result changes only the table and a modified flag.
 * The device is written when ApplyToDevice runs, so a caller has to call it after the dialog is
 * accepted. A column added just to open the change dialog stays provisional until the user
 * confirms it.
 */
#include "commands/d_attribute_device.h"

#include "dialogs/u_attribute.h"
#include "dialogs/widgets/popupmenu.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_attribute.h"
#include "model/o_device.h"
#include "texttools.h"
#include "u_ctrl/commandtext.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace DevAttributeDetail {

// Asks for the table's current cell. It must differ from -1, which ChangeAttribute takes as a
// request for a new attribute.
constexpr int CurrentCell = -99;

// Anything that doesn't start with C counts as variable, including the "_" used for cells without
// a value.
bool IsConstantText(const QString& prefixedValue)
{
  return prefixedValue.startsWith(QLatin1Char('C'));
}

} // namespace DevAttributeDetail

using namespace DevAttributeDetail;

// ---------------------------------------------------------------------------------
// cDevAttrItem

cDevAttrItem::cDevAttrItem(const QString& prefixedValue)
{
  // Without the editable flag a double click can't start Qt's in-place editor, so it is free to
  // open the change dialog.
  setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  SetPrefixedValue(prefixedValue);
}

// Rebuilds the prefix from the flag, so "C5V" comes back as "C5V", but a cell filled with "_"
// comes back as "V": variable with an empty text.
QString cDevAttrItem::GetPrefixedValue() const
{
  return QLatin1Char(variable ? 'V' : 'C') + text();
}

// Drops exactly one character, whatever it is, so callers must always pass a prefix: "C100" shows
// 100 as constant, while a bare "100" would show 00.
void cDevAttrItem::SetPrefixedValue(const QString& prefixedValue)
{
  variable = !IsConstantText(prefixedValue);
  setText(prefixedValue.mid(1));
  // A constant value stands out, so that the user sees what the schematic may not
  // override without asking.
  setBackground(variable ? QBrush() : QBrush(QColor(Qt::lightGray)));
  setForeground(QBrush(QColor(Qt::black)));
}

// ---------------------------------------------------------------------------------
// cMenuDevAttributes

cMenuDevAttributes::cMenuDevAttributes(QWidget* parent, const QString& deviceSetName, oDevice* device)
    : cDialog(parent, TR("Attributes of %1").arg(deviceSetName + QStringLiteral(" (%1)").arg(device ? device->GetName() : QString()))),
      table(new QTableWidget), device(device)
{
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->verticalHeader()->hide();
  // Turns right clicks into the customContextMenuRequested signal that opens ContextMenu.
  table->setContextMenuPolicy(Qt::CustomContextMenu);
  table->setColumnCount(1);
  table->setHorizontalHeaderLabels({TR("Technologies")});
  GetContentLayout()->addWidget(table);

  const QStringList technologies = device ? device->GetTechnologies() : QStringList();
  // The rows must exist before the attribute columns are added, because AddColumn fills a cell for
  // each row it finds. Without a device the table has no rows.
  table->setRowCount(technologies.size());
  if (device)
    for (const QString& attribute : device->GetAttributeNames(false))
      AddColumn(attribute);
  for (int row = 0; row < technologies.size(); ++row) {
    // The underscore is only there for the item to cut off: a technology "LS" goes in as "_LS" and
    // shows as LS. An empty technology name is shown in its quoted form, which ApplyToDevice and
    // SelectAttribute have to take into account.
    table->setItem(row, 0, new cDevAttrItem(QLatin1Char('_') + QuoteEmptyText(technologies[row])));
    const QHash<QString, QString> values = device->GetTechnologyAttributes(technologies[row], true, false);
    for (int column = table->columnCount() - 1; column > 0; --column) {
      const QString header = table->horizontalHeaderItem(column)->text();
      // An attribute this technology has no entry for gets "_", an empty variable value.
      SetCell(row, column, values.value(header, QStringLiteral("_")));
    }
  }
  FitColumns();
  if (table->rowCount() > 0)
    table->setCurrentCell(0, 0);

  QPushButton* newButton = AddButton(TR("&New"), QDialogButtonBox::ActionRole);
  changeButton = AddButton(TR("&Change"), QDialogButtonBox::ActionRole);
  delButton = AddButton(TR("&Del"), QDialogButtonBox::ActionRole);
  connect(newButton, &QPushButton::clicked, this, &cMenuDevAttributes::New);
  connect(changeButton, &QPushButton::clicked, this, &cMenuDevAttributes::Change);
  connect(delButton, &QPushButton::clicked, this, qOverload<>(&cMenuDevAttributes::Del));
  connect(table, &QTableWidget::itemDoubleClicked, this, &cMenuDevAttributes::Change);
  connect(table, &QWidget::customContextMenuRequested, this, &cMenuDevAttributes::ContextMenu);
  connect(table, &QTableWidget::currentCellChanged, this, &cMenuDevAttributes::UpdateButton);
  // The current cell was set before the signal was connected, so the buttons need this first
  // update by hand.
  UpdateButton();
  SetDialogName(QStringLiteral("MenuDevAttributes"), QSize(408, 300));
}

// The cast relies on every cell, technology names included, being created as a cDevAttrItem.
// Header items are plain table items and must not be read through here. Returns null where there
// is no cell.
cDevAttrItem* cMenuDevAttributes::GetCell(int row, int column) const
{
  return static_cast<cDevAttrItem*>(table->item(row, column));
}

void cMenuDevAttributes::SetCell(int row, int column, const QString& prefixedValue)
{
  if (cDevAttrItem* cell = GetCell(row, column))
    cell->SetPrefixedValue(prefixedValue);
  else
    table->setItem(row, column, new cDevAttrItem(prefixedValue));
}

// Appends at the right end and returns the new index, which is at least 1 since column 0 holds the
// technologies. Each row gets an empty variable cell at once, so that later code finds one.
int cMenuDevAttributes::AddColumn(const QString& name)
{
  const int column = table->columnCount();
  table->insertColumn(column);
  table->setHorizontalHeaderItem(column, new QTableWidgetItem(name));
  for (int row = 0; row < table->rowCount(); ++row)
    SetCell(row, column, QStringLiteral("_"));
  return column;
}

// Only widens columns to fit their header and never narrows one, so a width the user has enlarged
// stays.
void cMenuDevAttributes::FitColumns()
{
  QHeaderView* header = table->horizontalHeader();
  for (int column = 0; column < table->columnCount(); ++column) {
    const int wanted = header->sectionSizeHint(column);
    if (table->columnWidth(column) < wanted)
      table->setColumnWidth(column, wanted);
  }
}

// Searches the attribute columns only; column 0 is never a match. The column given as except is
// skipped, so an attribute being changed doesn't collide with its own name; -1 skips none.
// Comparison is case sensitive.
int cMenuDevAttributes::FindColumn(const QString& name, int except) const
{
  for (int column = table->columnCount() - 1; column > 0; --column)
    if (column != except && table->horizontalHeaderItem(column)->text() == name)
      return column;
  return -1;
}

// Accepting leaves the device as it is; the table contents reach it through ApplyToDevice.
void cMenuDevAttributes::Ok()
{
  accept();
}

// Column 0 and "no current cell" (-1) both disable Change and Del, as neither is an attribute.
void cMenuDevAttributes::UpdateButton()
{
  const bool attributeColumn = table->currentColumn() > 0;
  if (changeButton)
    changeButton->setEnabled(attributeColumn);
  if (delButton)
    delButton->setEnabled(attributeColumn);
}

void cMenuDevAttributes::New()
{
  ChangeAttribute(-1, -1);
}

void cMenuDevAttributes::Change()
{
  ChangeAttribute(CurrentCell, -1);
}

// Serves both adding and changing. Row CurrentCell takes row and column from the table, another
// negative row means a new attribute with the current row as its technology. A column of 0 or less
// also means new, so a double click on a technology name opens the dialog for a new attribute.
void cMenuDevAttributes::ChangeAttribute(int Row, int Column)
{
  if (Row == CurrentCell) {
    Row = table->currentRow();
    Column = table->currentColumn();
  } else if (Row < 0) {
    Row = table->currentRow();
    Column = -1;
  }
  const bool changing = Column > 0 && Column < table->columnCount();
  QString name;
  // A new attribute starts as variable with an empty value.
  QString previous = QStringLiteral("V");
  if (changing) {
    name = table->horizontalHeaderItem(Column)->text();
    if (const cDevAttrItem* cell = GetCell(Row, Column))
      previous = cell->GetPrefixedValue();
  }
  const QTableWidgetItem* technologyCell = Row >= 0 ? table->item(Row, 0) : nullptr;
  const QString technology = technologyCell ? technologyCell->text() : QString();

  // A refused name brings the dialog back with what the user entered.
  QString shownName = name;
  QString shownValue = previous;
  int shownScope = cMenuDevAttrChange::scopeCurrent;
  for (;;) {
    cMenuDevAttrChange dialog(this, shownName, shownValue, changing, technology);
    dialog.GetScopeBox()->setCurrentIndex(shownScope);
    if (!dialog.Execute())
      break;
    const QString newName = dialog.GetName();
    const QString newValue = dialog.GetPrefixedValue();
    // When changing, the attribute's own column is left out of the search; otherwise a provisional
    // column is, if there is one. On a clash the loop opens the dialog again with the user's
    // entries.
    if (FindColumn(newName, changing ? Column : provisionalColumn) > 0) {
      ShowError(TR("Attribute name '%1' is already in use!").arg(newName));
      shownName = newName;
      shownValue = newValue;
      shownScope = dialog.GetScope();
      continue;
    }
    // The column the dialog was opened for stays now that the user confirmed it.
    if (provisionalColumn) {
      provisionalColumn = 0;
      modified = true;
    }
    const int scope = dialog.GetScope();
    // A new attribute has just two scopes, current and all, so anything but current fills every
    // row. With current, the other rows keep the empty variable value from AddColumn.
    if (!changing) {
      modified = true;
      const int column = AddColumn(newName);
      if (scope == cMenuDevAttrChange::scopeCurrent) {
        if (Row >= 0)
          SetCell(Row, column, newValue);
      } else {
        for (int row = 0; row < table->rowCount(); ++row)
          SetCell(row, column, newValue);
      }
    } else {
      // Confirming the old value still matters for a wider scope: with "all", rows holding other
      // values are overwritten. For the same-value scope, prefix and text must both match, so if
      // previous is "V5", a row with "C5" stays untouched.
      if (newValue != previous || scope != cMenuDevAttrChange::scopeCurrent) {
        for (int row = 0; row < table->rowCount(); ++row) {
          const bool here = scope == cMenuDevAttrChange::scopeAll ||
                            (scope == cMenuDevAttrChange::scopeCurrent && row == Row) ||
                            (scope == cMenuDevAttrChange::scopeSameValue && GetCell(row, Column) &&
                             GetCell(row, Column)->GetPrefixedValue() == previous);
          if (here)
            SetCell(row, Column, newValue);
        }
        modified = true;
      }
      if (newName != name) {
        table->horizontalHeaderItem(Column)->setText(newName);
        modified = true;
      }
    }
    break;
  }
  // Reached with a provisional column only after a cancel, since confirming sets it to 0. The
  // column vanishes again and the table is as it was before SelectAttribute.
  if (provisionalColumn) {
    table->removeColumn(provisionalColumn);
    provisionalColumn = 0;
  }
  FitColumns();
  UpdateButton();
}

// A click outside the cells counts as row 0, column 0 and so offers only New. New is entry 0 in
// both lists, which lets one switch serve both menus.
void cMenuDevAttributes::ContextMenu(const QPoint& Pos)
{
  int row = 0, column = 0;
  if (const QTableWidgetItem* item = table->itemAt(Pos)) {
    row = item->row();
    column = item->column();
  }
  const QString entries[] = {TR("&New"), TR("&Change"), TR("&Del"), QString()};
  const QString newOnly[] = {TR("&New"), QString()};
  cPopupMenu menu(column > 0 ? entries : newOnly);
  if (!menu.Execute())
    return;
  switch (menu.GetIndex()) {
  case 0:
    // Column 0 asks for a new attribute, while the clicked row still supplies the technology for
    // the "current" scope.
    ChangeAttribute(row, 0);
    break;
  case 1:
    ChangeAttribute(row, column);
    break;
  case 2:
    Del(column);
    break;
  default:
    break;
  }
}

void cMenuDevAttributes::Del()
{
  Del(CurrentCell);
}

// Removes the attribute for all technologies at once, after asking. Column 0 and indexes out of
// range are ignored, so the technology names can't be deleted.
void cMenuDevAttributes::Del(int Column)
{
  if (Column == CurrentCell)
    Column = table->currentColumn();
  if (Column <= 0 || Column >= table->columnCount())
    return;
  const QString header = table->horizontalHeaderItem(Column)->text();
  if (ShowMessage(mkWarning | mbYes | mbNo, TR("Delete attribute '%1'?").arg(header)) != mbYes)
    return;
  table->removeColumn(Column);
  modified = true;
  UpdateButton();
}

// Preselects an attribute and opens the change dialog for it. An unknown technology falls back to
// row 0, which is why the search stops at row 1. An unknown attribute gets a provisional column
// that lasts only if the user confirms.
void cMenuDevAttributes::SelectAttribute(const QString& name, const QString& technology)
{
  if (name.isEmpty())
    return;
  const QString shown = QuoteEmptyText(technology);
  int row = 0;
  for (int candidate = table->rowCount() - 1; candidate >= 1; --candidate)
    if (table->item(candidate, 0) && table->item(candidate, 0)->text() == shown) {
      row = candidate;
      break;
    }
  int column = FindColumn(name, -1);
  if (column < 0) {
    column = AddColumn(name);
    provisionalColumn = column;
    FitColumns();
  }
  table->setCurrentCell(row, column);
  // Change runs from the event loop, not inside this call, and reads the current cell set just
  // above. With this dialog as context, the timer does nothing once the dialog is gone.
  QTimer::singleShot(0, this, &cMenuDevAttributes::Change);
}

// Writes every row back, whether or not something was modified. Each technology gets a complete
// set with one entry per remaining column, so cells that never had a value go out as "V".
void cMenuDevAttributes::ApplyToDevice()
{
  if (!device)
    return;
  for (int row = table->rowCount() - 1; row >= 0; --row) {
    const QTableWidgetItem* technologyCell = table->item(row, 0);
    if (!technologyCell)
      continue;
    QString technology = UnquoteEmptyText(technologyCell->text());
    // Qt tells a null string from an empty one; the nameless technology is passed on as empty, not
    // null.
    if (technology.isNull())
      technology = QStringLiteral("");
    // Rows whose technology the device doesn't have are passed over.
    if (!device->HasTechnology(technology))
      continue;
    QHash<QString, QString> attributes;
    for (int column = 1; column < table->columnCount(); ++column)
      if (const cDevAttrItem* cell = GetCell(row, column))
        attributes.insert(table->horizontalHeaderItem(column)->text(), cell->GetPrefixedValue());
    device->SetTechnologyAttributes(technology, attributes);
  }
}

// ---------------------------------------------------------------------------------
// cMenuDevAttrChange

cMenuDevAttrChange::cMenuDevAttrChange(QWidget* parent, const QString& name, const QString& prefixedValue,
                                       bool changing, const QString& technology)
    : cDialog(parent, changing ? TR("Change attribute") : TR("New attribute")), changing(changing),
      nameEdit(new cLineEdit), valueEdit(new cLineEdit), kindBox(new QComboBox), scopeBox(new QComboBox)
{
  auto* fields = new QWidget;
  auto* grid = new QGridLayout(fields);
  grid->setContentsMargins(0, 0, 0, 0);
  nameEdit->setValidator(GetAttrNameValidator());
  nameEdit->setText(name);
  // The prefix isn't shown in the edit field; it goes into the kind box and GetPrefixedValue puts
  // it back.
  valueEdit->setText(prefixedValue.mid(1));
  // The keywords of the command line, untranslated as they are typed there.
  kindBox->addItems({QStringLiteral("constant"), QStringLiteral("variable")});
  kindBox->setCurrentIndex(IsConstantText(prefixedValue) ? 0 : 1);
  scopeBox->addItem(TR("current (%1)").arg(technology));
  // This entry shifts the indexes: "all" is 2 when changing but 1 for a new attribute. GetScope
  // returns the bare index, so its result has to be read together with the mode.
  if (changing)
    scopeBox->addItem(TR("all with same value"));
  scopeBox->addItem(TR("all"));
  grid->addWidget(new QLabel(TR("Name")), 0, 0);
  grid->addWidget(nameEdit, 0, 1);
  grid->addWidget(new QLabel(TR("Value")), 1, 0);
  grid->addWidget(valueEdit, 1, 1);
  grid->addWidget(kindBox, 2, 1);
  grid->addWidget(new QLabel(TR("Technologies")), 3, 0);
  grid->addWidget(scopeBox, 3, 1);
  GetContentLayout()->addWidget(fields);
  (changing ? valueEdit : nameEdit)->setFocus();
  SetDialogName(QStringLiteral("DevAttrChange"), QSize());
}

// Names are compared and stored in upper case: typing "tol" gives TOL, which then clashes with an
// existing TOL.
QString cMenuDevAttrChange::GetName() const
{
  return ToUpperAscii(nameEdit->text());
}

QString cMenuDevAttrChange::GetPrefixedValue() const
{
  return QLatin1Char(kindBox->currentIndex() == 0 ? 'C' : 'V') + valueEdit->text();
}

int cMenuDevAttrChange::GetScope() const
{
  return scopeBox->currentIndex();
}

// Each early return keeps the dialog open with the entries intact; an empty name does so without a
// message. VALUE is let through although other reserved names are refused. Whether the name is
// already taken is checked later, in ChangeAttribute, which knows the columns.
void cMenuDevAttrChange::Ok()
{
  if (!AcceptItems(true))
    return;
  const QString name = GetName();
  if (name.isEmpty())
    return;
  if (IsReservedAttributeName(name) && name != QLatin1String("VALUE")) {
    ShowError(TR("Reserved attribute name: '%1'").arg(name));
    return;
  }
  accept();
}
