/*
 * Builds a table of parts against assembly variants as a working copy of the design and writes it
 * back in one pass. The constructor fills the cells from the schematic or module; the slots then
 * change only cells, header titles and the two records of renamed and deleted variants. Apply
 * turns that state into design changes in a fixed order: deletions, renames, new definitions, then
 * the cell values. A variant is addressed by its logical header section, section s owning table
 * group s - 1, while the visual positions hold nothing but the order the user dragged. The strip
 * and the table adjust each other's widths, and alignmentGuard stops that from looping.
 */
#include "commands/d_variantdialog.h"
#include "commands/d_variant.h"

#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_instan.h"
#include "model/o_list.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_variant.h"
#include "settings.h"
#include "texttools.h"
#include "u_ctrl/commandtext.h"

#include <QFont>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QSize>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace VariantDialog {

// Clearing just the editable flag leaves the cell enabled and selectable, so a click on it still
// reaches StartEditor.
QTableWidgetItem* ReadOnlyItem(const QString& text)
{
  auto* item = new cTableWidgetItemAlnum(text);
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

// The box shows the state; the cell sorts as the text "1" or "0" would, which the
// narrow column does not show.
class cPopulateItem : public cTableWidgetItemAlnum {
public:
  explicit cPopulateItem(bool populated)
  {
    setFlags((flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    setCheckState(populated ? Qt::Checked : Qt::Unchecked);
  }
  QVariant data(int role) const override
  {
    // Hides any text beside the check box. The check state has a role of its own and still comes
    // from the base class.
    if (role == Qt::DisplayRole)
      return QVariant();
    return QTableWidgetItem::data(role);
  }
  // Unchecked is the smaller enum value, so parts left out sort before populated ones in ascending
  // order.
  bool operator<(const QTableWidgetItem& other) const override { return checkState() < other.checkState(); }
};

QTableWidgetItem* PopulateItem(bool populated)
{
  return new cPopulateItem(populated);
}

// Decides whether a variant's Value cell may be typed into. A missing part or a part without a
// device set counts as no.
bool IsUserValue(const oPart* part)
{
  const oDeviceSet* set = part ? part->GetDeviceSet() : nullptr;
  return set && set->GetUserValue();
}

QString TrimmedName(const QLineEdit* edit)
{
  return edit->text().trimmed();
}

bool ContainsIgnoringCase(const QStringList& names, const QString& name)
{
  for (const QString& other : names)
    if (other.compare(name, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

} // namespace VariantDialog

// ---------------------------------------------------------------------------------
// cTableWidgetItemAlnum

cTableWidgetItemAlnum::cTableWidgetItemAlnum(const QString& text) : QTableWidgetItem(text)
{
}

bool cTableWidgetItemAlnum::operator<(const QTableWidgetItem& other) const
{
  // Both sides are upper-cased first, so r2 and R2 rank as equal and case does not disturb the
  // natural order.
  return MakeNaturalSortKey(text().toUpper()) < MakeNaturalSortKey(other.text().toUpper());
}

// ---------------------------------------------------------------------------------
// cVariantHeader

cVariantHeader::cVariantHeader(QWidget* parent) : QTableWidget(0, 1, parent)
{
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The strip has no scroll bars of its own to drag; its horizontal position is driven by the
  // table's scroll bar, which the dialog connects to it.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalHeader()->hide();
  QHeaderView* sections = horizontalHeader();
  sections->setDefaultAlignment(Qt::AlignCenter);
  sections->setSectionsClickable(true);
  sections->setSectionsMovable(true);
  sections->setHighlightSections(false);
  setHorizontalHeaderItem(0, new QTableWidgetItem(TR("Parts")));
  // Limits the widget to the height of its header plus the frame, so no empty row area appears
  // under the titles.
  setMaximumHeight(sections->sizeHint().height() + style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
  connect(sections, &QHeaderView::sectionMoved, this, &cVariantHeader::ProcessHeaderMove);
  connect(sections, &QHeaderView::sectionClicked, this, &cVariantHeader::SetSelected);
}

// from and to are visual positions. A move that touches position 0 is reversed at once, any other
// is passed on so that the table's columns can follow.
void cVariantHeader::ProcessHeaderMove(int section, int from, int to)
{
  Q_UNUSED(section);
  if (undoingMove)
    return;
  // Both ends need the test: dragging "Parts" away has from 0, while dropping a variant in front
  // of it has to 0.
  if (from == 0 || to == 0) {
    // "Parts" stays over the fixed columns.
    undoingMove = true;
    // moveSection emits sectionMoved again before it returns. undoingMove makes that nested call a
    // no-op; without it the reversal would itself be reversed.
    horizontalHeader()->moveSection(to, from);
    undoingMove = false;
    return;
  }
  emit VariantMoved(from, to);
}

// Takes a logical section, so a selection survives dragging. Section 0 and numbers out of range
// are ignored and leave the earlier selection as it was.
void cVariantHeader::SetSelected(int section)
{
  if (section <= 0 || section >= columnCount())
    return;
  selected = section;
  for (int i = 0; i < columnCount(); ++i)
    if (QTableWidgetItem* item = horizontalHeaderItem(i)) {
      QFont font = item->font();
      font.setWeight(i == selected ? 75 : 50);
      item->setFont(font);
    }
}

// ---------------------------------------------------------------------------------
// cTechnologySelector

cTechnologySelector::cTechnologySelector(QTableWidgetItem* cell, const QStringList& technologies,
                                         const QString& selected, QWidget* parent)
    : QComboBox(parent), cell(cell)
{
  addItems(technologies);
  // findText gives -1 for an unknown text; the first entry is taken then, so the box does not open
  // without a selection.
  setCurrentIndex(std::max(0, findText(selected)));
  // activated reports only a choice by the user, so the setCurrentIndex call above stores nothing.
  // It also fires when the entry already shown is picked again.
  connect(this, qOverload<int>(&QComboBox::activated), this, &cTechnologySelector::StoreSelection);
}

void cTechnologySelector::StoreSelection(int index)
{
  if (index >= 0)
    emit StoreTechnology(cell, itemText(index));
}

// ---------------------------------------------------------------------------------
// cMenuVariantsNew and cMenuVariantsRename

cMenuVariantsNew::cMenuVariantsNew(QWidget* parent, const QStringList& variants)
    : cDialog(parent, TR("New assembly variant")), variants(variants), nameEdit(new QLineEdit)
{
  auto* grid = new QGridLayout;
  grid->setSpacing(4);
  grid->addWidget(new QLabel(TR("Name:")), 0, 0);
  grid->addWidget(nameEdit, 0, 1);
  // With no variant to copy from, the box is not created and copyBox stays null, which GetCopyFrom
  // answers with an empty name.
  if (!variants.isEmpty()) {
    copyBox = new QComboBox;
    // The blank first entry is the preselected one and means "do not copy".
    copyBox->addItem(QString());
    copyBox->addItems(variants);
    grid->addWidget(new QLabel(TR("Copy from:")), 1, 0);
    grid->addWidget(copyBox, 1, 1);
  }
  GetContentLayout()->addLayout(grid);
  nameEdit->setFocus();
}

QString cMenuVariantsNew::GetCopyFrom() const
{
  return copyBox ? copyBox->currentText() : QString();
}

// name is set only once every check has passed, so after a refusal GetName still gives the earlier
// value. The stored name is the trimmed one: " A " becomes "A".
bool cMenuVariantsNew::AcceptItems(bool report)
{
  if (!cDialog::AcceptItems(report))
    return false;
  const QString typed = VariantDialog::TrimmedName(nameEdit);
  if (typed.isEmpty()) {
    ShowError(TR("Please enter a name for the new assembly variant!"));
    return false;
  }
  // Names that differ only in case count as the same variant here, so "lowcost" is refused beside
  // "LowCost".
  if (VariantDialog::ContainsIgnoringCase(variants, typed)) {
    ShowError(TR("There is already an assembly variant by this name!"));
    return false;
  }
  name = typed;
  return true;
}

cMenuVariantsRename::cMenuVariantsRename(QWidget* parent, const QString& oldName, const QStringList& others)
    : cDialog(parent, TR("Rename assembly variant")), oldName(oldName), others(others), nameEdit(new QLineEdit(oldName))
{
  auto* grid = new QGridLayout;
  grid->setSpacing(4);
  grid->addWidget(new QLabel(TR("New name:")), 0, 0);
  grid->addWidget(nameEdit, 0, 1);
  GetContentLayout()->addLayout(grid);
  nameEdit->setFocus();
}

bool cMenuVariantsRename::AcceptItems(bool report)
{
  if (!cDialog::AcceptItems(report))
    return false;
  const QString typed = VariantDialog::TrimmedName(nameEdit);
  if (typed.isEmpty()) {
    ShowError(TR("Please enter a new name for the assembly variant!"));
    return false;
  }
  // A change of case only is a rename like any other.
  if (typed.compare(oldName, Qt::CaseInsensitive) != 0 && VariantDialog::ContainsIgnoringCase(others, typed)) {
    ShowError(TR("There is already an assembly variant by this name!"));
    return false;
  }
  // An unchanged name is accepted too; RenameVariant treats it as nothing to do.
  name = typed;
  return true;
}

// ---------------------------------------------------------------------------------
// cMenuVariants

cMenuVariants::cMenuVariants(QWidget* parent, oDrawing* drawing, bool moduleVariants)
    : cDialog(parent, QString()), drawing(drawing), header(new cVariantHeader), table(new QTableWidget)
{
  // The dialog may be opened from either editor. The schematic is the given drawing or its
  // partner, and the board is looked up the same way below; either may stay null.
  oDrawing* schematicDrawing = drawing && drawing->GetSchematic() ? drawing : drawing ? drawing->GetPartner() : nullptr;
  schematic = schematicDrawing ? schematicDrawing->GetSchematic() : nullptr;
  if (drawing)
    board = drawing->GetBoard() ? drawing->GetBoard() : drawing->GetPartner() ? drawing->GetPartner()->GetBoard() : nullptr;
  // The main schematic is the default. Only a request for module variants while a module is
  // current switches the dialog to that module, and schematic then still points to the main one.
  schematicBase = schematic;
  if (moduleVariants && schematicDrawing)
    if (oModule* module = schematicDrawing->GetCurrentModule())
      schematicBase = module;
  setWindowTitle(moduleVariants && schematicBase && schematicBase != static_cast<oSchematicBase*>(schematic)
                   ? TR("Module assembly variants of %1").arg(schematicBase->GetName())
                   : TR("Main assembly variants"));
  // These two numbers define the whole column layout used by GroupColumn. With a schematic, place
  // 2 of group 1 is column 5 + 1 * 3 + 2 = 10.
  fixedColumns = schematicBase ? 5 : 3;
  columnsPerVariant = schematicBase ? 3 : 2;

  QVBoxLayout* layout = GetContentLayout();
  layout->setSpacing(0);
  layout->addWidget(header);
  layout->addWidget(table);

  table->verticalHeader()->hide();
  table->setColumnCount(fixedColumns);
  QStringList titles{TR("Sheet"), TR("Name"), TR("Value")};
  if (schematicBase)
    titles << TR("Technology") << TR("Description");
  table->setHorizontalHeaderLabels(titles);
  table->horizontalHeader()->setSectionsMovable(false);
  // Editing by double click or key is off, so cells open only through StartEditor, which decides
  // by column and part.
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);

  if (schematicBase) {
    const std::vector<oPart*> parts = VariantCommand::PartsOf(schematicBase);
    for (oPart* part : parts) {
      const oDevice* device = part->GetDevice();
      // Parts without a package get no row, so StoreCellValues never touches their variant
      // entries.
      if (!device || !device->GetPackage())
        continue;
      // A set, because a part can have several gates on one sheet: three gates on sheet 2 give one
      // "2".
      QSet<int> sheets;
      for (cObjectListIterator it(const_cast<cObjectList&>(schematicBase->GetSheets())); oAny* sheet = it.Current();
           it.Next())
        for (cObjectListIterator gates(sheet->ToSheet()->GetInstances()); oAny* gate = gates.Current(); gates.Next())
          if (gate->ToInstance() && gate->ToInstance()->GetPart() == part)
            sheets.insert(schematicBase->GetSheetNumber(sheet->ToSheet()));
      QStringList sheetTexts;
      for (int number : sheets)
        sheetTexts << QString::number(number);
      const int row = table->rowCount();
      table->insertRow(row);
      table->setItem(row, 0, VariantDialog::ReadOnlyItem(sheetTexts.join(QLatin1Char(','))));
      table->setItem(row, 1, VariantDialog::ReadOnlyItem(part->GetName()));
      table->setItem(row, 2, VariantDialog::ReadOnlyItem(part->GetOwnValue()));
      // In the variant columns an empty cell stands for the part's own technology. A technology
      // that is itself empty therefore needs a visible form, which UnquoteEmptyText turns back
      // when it is stored.
      table->setItem(row, 3, VariantDialog::ReadOnlyItem(QuoteEmptyText(part->GetOwnTechnology())));
      const oDeviceSet* set = part->GetDeviceSet();
      table->setItem(row, 4, VariantDialog::ReadOnlyItem(set ? GetFirstPlainTextLine(set->GetDescription()) : QString()));
    }
  }
  table->resizeColumnToContents(0);
  table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);

  if (schematicBase)
    for (const QString& name : schematicBase->GetVariantNames(false)) {
      AddVariantColumns(name, QString(), schematicBase->FindVariantDef(name));
      // renames maps the name a variant had at opening to its present name, starting as identity.
      // A variant created in the dialog gets no entry, and that is how the later steps tell the
      // two kinds apart.
      renames.insert(name, name);
    }
  // Rows may be in any order, since PartOfRow and FindRow go by the name in column 1 and not by
  // row number.
  table->sortItems(1, Qt::AscendingOrder);
  table->resizeRowsToContents();
  // The resize signals are connected only below, so the first alignment has to be asked for.
  AlignHeader();

  // Widths flow both ways: a resized table column widens its title in the strip, and a resized
  // title widens a table column through ResizeListHeader.
  connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { AlignHeader(); });
  connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, header->horizontalScrollBar(),
          &QScrollBar::setValue);
  connect(header->horizontalHeader(), &QHeaderView::sectionResized, this, &cMenuVariants::ResizeListHeader);
  connect(table, &QTableWidget::cellClicked, this, &cMenuVariants::StartEditor);
  // Leaving a cell closes the technology chooser, so at most one is open.
  connect(table, &QTableWidget::currentCellChanged, this, [this] { EndEditor(); });
  connect(header, &cVariantHeader::VariantMoved, this, &cMenuVariants::MoveVariant);

  connect(AddButton(TR("&New..."), QDialogButtonBox::ActionRole), &QPushButton::clicked, this,
          &cMenuVariants::NewVariant);
  connect(AddButton(TR("&Rename..."), QDialogButtonBox::ActionRole), &QPushButton::clicked, this,
          &cMenuVariants::RenameVariant);
  connect(AddButton(TR("&Delete"), QDialogButtonBox::ActionRole), &QPushButton::clicked, this,
          &cMenuVariants::DeleteVariant);
  SetDialogName(QStringLiteral("Variants"), QSize(576, 576));
}

QStringList cMenuVariants::GetVariantNames() const
{
  QStringList names;
  const QHeaderView* sections = header->horizontalHeader();
  // Walks the visual positions and maps each to its logical section, which yields the order after
  // dragging. It starts at 1 because "Parts" is held at position 0.
  for (int visual = 1; visual < header->columnCount(); ++visual)
    if (const QTableWidgetItem* item = header->horizontalHeaderItem(sections->logicalIndex(visual)))
      names << item->text();
  return names;
}

// Exact comparison is enough, as the names looked up come from these same titles. The result is a
// logical group and does not change when the variant is dragged.
int cMenuVariants::FindGroup(const QString& name) const
{
  for (int section = 1; section < header->columnCount(); ++section)
    if (header->horizontalHeaderItem(section)->text() == name)
      return section - 1;
  return -1;
}

int cMenuVariants::FindRow(const QString& partName) const
{
  for (int row = 0; row < table->rowCount(); ++row)
    if (table->item(row, 1) && table->item(row, 1)->text() == partName)
      return row;
  return -1;
}

// Null when the part has no row, the variant has no section, or place is 2 in a table without
// Technology columns.
QTableWidgetItem* cMenuVariants::GetCell(const QString& partName, const QString& variant, int place) const
{
  const int row = FindRow(partName);
  const int group = FindGroup(variant);
  return row < 0 || group < 0 || place >= columnsPerVariant ? nullptr : table->item(row, GroupColumn(group, place));
}

oPart* cMenuVariants::PartOfRow(int row) const
{
  const QTableWidgetItem* name = table->item(row, 1);
  return name && schematicBase ? schematicBase->FindPart(name->text()) : nullptr;
}

// Appends one header section and its group of table columns. It does not match the strip's widths,
// so a caller has to run AlignHeader afterwards.
void cMenuVariants::AddVariantColumns(const QString& name, const QString& copyFrom, const oVariantDef* definition)
{
  const int section = header->columnCount();
  header->setColumnCount(section + 1);
  auto* title = new QTableWidgetItem(name);
  header->setHorizontalHeaderItem(section, title);
  const int copyGroup = copyFrom.isEmpty() ? -1 : FindGroup(copyFrom);
  const int group = section - 1;
  const int first = GroupColumn(group, 0);
  // With sorting on, setItem could move the row being filled and the remaining cells would land
  // beside another part. The former setting returns at the end.
  const bool sorting = table->isSortingEnabled();
  table->setSortingEnabled(false);
  table->setColumnCount(first + columnsPerVariant);
  QStringList titles{QString(), TR("Value")};
  if (schematicBase)
    titles << TR("Technology");
  for (int place = 0; place < columnsPerVariant; ++place)
    table->setHorizontalHeaderItem(first + place, new QTableWidgetItem(titles.at(place)));
  // The check box column is as wide as the header is high and cannot be resized by hand.
  table->horizontalHeader()->setSectionResizeMode(first, QHeaderView::Fixed);
  table->setColumnWidth(first, table->horizontalHeader()->height());
  for (int row = 0; row < table->rowCount(); ++row) {
    bool populated = true;
    QString value;
    QString technology;
    // Copies what the dialog shows now, including edits not yet applied, rather than what the
    // source variant's definition holds.
    if (copyGroup >= 0) {
      populated = table->item(row, GroupColumn(copyGroup, 0))->checkState() == Qt::Checked;
      value = table->item(row, GroupColumn(copyGroup, 1))->text();
      if (schematicBase)
        technology = table->item(row, GroupColumn(copyGroup, 2))->text();
    } else if (definition) {
      const oPart* part = PartOfRow(row);
      if (const oVariant* entry = part ? part->FindVariantOfDef(definition) : nullptr) {
        populated = entry->GetPopulate();
        // Only differences from the part are shown. An entry with value "10k" on a part whose own
        // value is "10k" leaves the cell empty, and one with "22k" shows "22k".
        if (!entry->GetValue().isNull() && entry->GetValue() != part->GetOwnValue())
          value = entry->GetValue();
        if (!entry->GetTechnology().isNull() && entry->GetTechnology() != part->GetOwnTechnology())
          technology = QuoteEmptyText(entry->GetTechnology());
      }
    }
    table->setItem(row, first, VariantDialog::PopulateItem(populated));
    auto* valueCell = new cTableWidgetItemAlnum(value);
    // Without a user value the cell cannot be typed into; SetTechnology may still fill it from the
    // program.
    if (!VariantDialog::IsUserValue(PartOfRow(row)))
      valueCell->setFlags(valueCell->flags() & ~Qt::ItemIsEditable);
    table->setItem(row, first + 1, valueCell);
    if (schematicBase)
      table->setItem(row, first + 2, VariantDialog::ReadOnlyItem(technology));
  }
  table->setSortingEnabled(sorting);
}

// Sets each strip section to the summed width of the table columns below it. The sums go by
// logical column, so dragging does not affect them.
void cMenuVariants::AlignHeader()
{
  if (alignmentGuard)
    return;
  // setColumnWidth on the strip emits sectionResized, which calls ResizeListHeader. The raised
  // guard keeps that call from changing the table in return.
  ++alignmentGuard;
  const QHeaderView* columns = table->horizontalHeader();
  int fixedWidth = 0;
  for (int column = 0; column < fixedColumns; ++column)
    fixedWidth += columns->sectionSize(column);
  header->setColumnWidth(0, fixedWidth);
  for (int section = 1; section < header->columnCount(); ++section) {
    int width = 0;
    for (int place = 0; place < columnsPerVariant; ++place)
      width += columns->sectionSize(GroupColumn(section - 1, place));
    header->setColumnWidth(section, width);
  }
  --alignmentGuard;
}

void cMenuVariants::ResizeListHeader(int section, int oldSize, int newSize)
{
  if (alignmentGuard)
    return;
  ++alignmentGuard;
  // The last table column under the section takes the change.
  const int column = section == 0 ? fixedColumns - 1 : GroupColumn(section - 1, columnsPerVariant - 1);
  const int minimum = table->horizontalHeader()->minimumSectionSize();
  // Applies the difference, not the new size: a title dragged from 200 to 230 takes an 80 wide
  // column to 110. The header's minimum size is the lower bound.
  table->setColumnWidth(column, std::max(minimum, table->columnWidth(column) + newSize - oldSize));
  --alignmentGuard;
}

void cMenuVariants::NewVariant()
{
  cMenuVariantsNew dialog(this, GetVariantNames());
  if (!dialog.Execute())
    return;
  // The definition is null because the variant exists only in the dialog; Apply creates it.
  AddVariantColumns(dialog.GetName(), dialog.GetCopyFrom(), nullptr);
  header->SetSelected(header->columnCount() - 1);
  AlignHeader();
  // The new columns are at the far right of the logical order, so the table scrolls to its end to
  // bring the last columns into view.
  table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
}

void cMenuVariants::RenameVariant()
{
  const int section = header->GetSelected();
  if (section <= 0) {
    ShowError(TR("Please select a variant to rename!"));
    return;
  }
  QTableWidgetItem* title = header->horizontalHeaderItem(section);
  QStringList others = GetVariantNames();
  // The variant's own title is taken out, so the others hold only names it could clash with.
  others.removeAll(title->text());
  cMenuVariantsRename dialog(this, title->text(), others);
  if (!dialog.Execute() || dialog.GetName() == title->text())
    return;
  // Updates the entry that currently leads to this title, keeping its opening name as key:
  // renaming A to B and then B to C leaves A -> C. A variant created in the dialog matches nothing
  // here and needs only its title changed.
  for (auto it = renames.begin(); it != renames.end(); ++it)
    if (it.value() == title->text())
      it.value() = dialog.GetName();
  title->setText(dialog.GetName());
}

void cMenuVariants::DeleteVariant()
{
  const int section = header->GetSelected();
  if (section <= 0) {
    ShowError(TR("Please select a variant to delete!"));
    return;
  }
  const QString name = header->horizontalHeaderItem(section)->text();
  if (ShowMessage(mkWarning | mbYes | mbNo, TR("Really delete variant '%1'?").arg(name)) != mbYes)
    return;
  // editingCell may lie in a column about to go. Closing the chooser first keeps the pointer from
  // outliving its item.
  EndEditor();
  const int first = GroupColumn(section - 1, 0);
  // Each removal shifts the following columns down by one, so the same index is removed again.
  // With 5 fixed columns and 3 per variant, section 2 starts at column 8, and removing column 8
  // three times clears the group.
  for (int place = 0; place < columnsPerVariant; ++place)
    table->removeColumn(first);
  header->removeColumn(section);
  // The later sections have moved down by one, so the old number would now point to another
  // variant.
  header->ResetSelection();
  for (auto it = renames.begin(); it != renames.end(); ++it)
    if (it.value() == name) {
      // Records the opening name, which the design still uses, even if the variant was renamed
      // first. A variant created in the dialog is not found and leaves no trace for Apply.
      deleted.insert(it.key());
      renames.erase(it);
      break;
    }
  AlignHeader();
}

void cMenuVariants::StartEditor(int row, int column)
{
  if (!schematicBase || column < fixedColumns)
    return;
  oPart* part = PartOfRow(row);
  if (!part)
    return;
  // The offset within the group: with 5 fixed columns and 3 per variant, column 9 gives (9 - 5) %
  // 3 = 1, the Value cell. Place 0 needs no editor, its check box is toggled directly.
  const int place = (column - fixedColumns) % columnsPerVariant;
  QTableWidgetItem* cell = table->item(row, column);
  if (place == 1) {
    if (VariantDialog::IsUserValue(part))
      table->editItem(cell);
  } else if (place == 2 && part->GetDevice()) {
    EndEditor();
    QStringList technologies = part->GetDevice()->GetTechnologies(true);
    std::sort(technologies.begin(), technologies.end(), [](const QString& a, const QString& b) {
      return MakeNaturalSortKey(a) < MakeNaturalSortKey(b);
    });
    // An empty cell means the part's own technology, so that one is preselected.
    const QString selected = cell->text().isEmpty() ? QuoteEmptyText(part->GetOwnTechnology()) : cell->text();
    auto* selector = new cTechnologySelector(cell, technologies, selected);
    connect(selector, &cTechnologySelector::StoreTechnology, this, &cMenuVariants::SetTechnology);
    // The table takes ownership of the selector, which is why it is created without a parent and
    // never deleted here.
    table->setCellWidget(row, column, selector);
    editingCell = cell;
    selector->showPopup();
  }
}

void cMenuVariants::EndEditor()
{
  if (!editingCell)
    return;
  QTableWidgetItem* cell = editingCell;
  // Cleared before the widget goes, so a nested call finds nothing left to close. Row and column
  // are asked of the cell itself, which stays right if rows were reordered.
  editingCell = nullptr;
  table->removeCellWidget(cell->row(), cell->column());
}

// Changes cells only, not the design. Choosing a technology also replaces the Value cell to its
// left with the device's default value for it; if that default is empty, the present value stays.
void cMenuVariants::SetTechnology(QTableWidgetItem* cell, const QString& text)
{
  cell->setText(text);
  const oPart* part = PartOfRow(cell->row());
  const oDevice* device = part ? part->GetDevice() : nullptr;
  if (!device)
    return;
  const QString value = device->GetDefaultValue(UnquoteEmptyText(text));
  if (!value.isEmpty())
    if (QTableWidgetItem* valueCell = table->item(cell->row(), cell->column() - 1))
      valueCell->setText(value);
}

// from and to are visual header positions, both at least 1, since ProcessHeaderMove has already
// turned back moves that involve position 0.
void cMenuVariants::MoveVariant(int from, int to)
{
  // The table's groups follow the header's sections, column by column.
  QHeaderView* columns = table->horizontalHeader();
  const int fromFirst = fixedColumns + (from - 1) * columnsPerVariant;
  const int toFirst = fixedColumns + (to - 1) * columnsPerVariant;
  ++alignmentGuard;
  for (int place = 0; place < columnsPerVariant; ++place) {
    // Moving right, each step takes the group's first column to the end of the target group, and
    // the next column slides into its place. With groups abc def and from 1, to 2: bcdefa, cdefab,
    // defabc. Moving left, the columns not yet moved keep their positions, so both indices advance
    // with place.
    if (from < to)
      columns->moveSection(fromFirst, toFirst + columnsPerVariant - 1);
    else
      columns->moveSection(fromFirst + place, toFirst + place);
  }
  --alignmentGuard;
  AlignHeader();
}

// The order matters: deletions free their names for renames and new variants, and every listed
// variant must have its final name and a definition before StoreCellValues looks it up.
void cMenuVariants::Apply()
{
  if (!schematicBase)
    return;
  EndEditor();
  const QStringList names = GetVariantNames();
  const bool mainSchematic = schematicBase == static_cast<oSchematicBase*>(schematic);
  // A reference to the live settings, so later reads of currentVariant see the changes made in
  // between.
  cDrawingSettings& settings = schematic->GetOwnerDrawing()->GetSettings();
  oDrawing* boardDrawing = board ? board->GetOwnerDrawing() : nullptr;

  // Deleted variants go as VARIANT -name would take them.
  for (const QString& name : deleted) {
    oVariantDef* definition = schematicBase->FindVariantDef(name);
    if (!definition)
      continue;
    if (mainSchematic) {
      // If the variant being deleted is the current one, every part returns to the default before
      // the definition goes.
      if (settings.currentVariant.compare(definition->GetName(), Qt::CaseInsensitive) == 0) {
        for (oPart* part : VariantCommand::PartsOf(schematic))
          part->SetVariant(nullptr, true, true);
        schematic->GetOwnerDrawing()->SetCurrentVariant(QString(""), true, true, true);
      }
    } else if (oModule* module = schematicBase->ToModule()) {
      // Instances of the module that use this variant fall back to none, so that they do not keep
      // pointing to a removed definition.
      for (oModInst* instance : schematic->GetModuleInstances(module))
        if (instance->GetVariantDef() == definition)
          instance->ChangeModuleVariant(nullptr);
    }
    // The parts' entries refer to the definition, so they are removed before it.
    for (oPart* part : VariantCommand::PartsOf(schematicBase))
      if (oVariant* entry = part->FindVariantOfDef(definition))
        part->RemoveChild(entry, true);
    schematicBase->RemoveChild(definition, true);
  }

  // Every renamed definition is found by its opening name before any is renamed, and
  // each first takes a name no other has: so two variants may exchange their names.
  std::vector<std::pair<oVariantDef*, QString>> renamed;
  for (auto it = renames.constBegin(); it != renames.constEnd(); ++it)
    if (it.key() != it.value())
      if (oVariantDef* definition = schematicBase->FindVariantDef(it.key()))
        renamed.emplace_back(definition, it.value());
  // Read after the deletions, so it starts from whatever variant is current by then.
  QString currentAfter = settings.currentVariant;
  for (std::size_t i = 0; i < renamed.size(); ++i) {
    // The current variant is kept by name and has to follow a rename. The match is made before
    // this definition takes its temporary name.
    if (mainSchematic && settings.currentVariant.compare(renamed[i].first->GetName(), Qt::CaseInsensitive) == 0)
      currentAfter = renamed[i].second;
    renamed[i].first->ChangeName(QStringLiteral("\x01%1").arg(i));
  }
  // To exchange A and B, both definitions hold temporary names at this point, so neither
  // assignment meets the other's old name.
  for (const auto& rename : renamed)
    rename.first->ChangeName(rename.second);
  if (mainSchematic && currentAfter != settings.currentVariant) {
    // The schematic's and the board's drawing each keep their own copy of the current variant
    // name, so both are changed.
    schematic->GetOwnerDrawing()->ModifyObject(schematic->GetOwnerDrawing(),
                                              [&settings, currentAfter] { settings.currentVariant = currentAfter; });
    if (boardDrawing)
      boardDrawing->ModifyObject(boardDrawing, [boardDrawing, currentAfter] {
        boardDrawing->GetSettings().currentVariant = currentAfter;
      });
  }

  // After the renames, a title without a definition can only be a variant created in the dialog.
  // Run earlier, this loop would take a renamed variant for a new one.
  for (const QString& name : names)
    if (!schematicBase->FindVariantDef(name)) {
      auto* definition = new oVariantDef();
      definition->SetName(name);
      schematicBase->Add(definition);
    }

  StoreCellValues();
  if (board)
    board->ReorderVariantDefs(names);
  // The entries may have been added, changed or removed above, so the current variant is set again
  // on every part, even if its name is the same. A name without a definition gives null, the
  // default.
  if (mainSchematic) {
    oVariantDef* current = schematic->FindVariantDef(settings.currentVariant);
    for (oPart* part : VariantCommand::PartsOf(schematic))
      part->SetVariant(current, true, true);
    schematic->SetCurrentVariant(settings.currentVariant, true, true);
  }
  if (board && boardDrawing)
    board->SetCurrentVariant(boardDrawing->GetSettings().currentVariant, true);
}

// Brings each part's entries in line with the table. An entry is kept only where a variant differs
// from the part, so a row that matches again loses the one it had.
void cMenuVariants::StoreCellValues()
{
  const QStringList names = GetVariantNames();
  // The order is handed over only when the table lists exactly as many variants as there are
  // definitions.
  if (names.size() == schematicBase->GetVariantDefs().Count())
    schematicBase->SetVariantDefOrder(names);
  for (const QString& name : names) {
    oVariantDef* definition = schematicBase->FindVariantDef(name);
    const int group = FindGroup(name);
    if (!definition || group < 0)
      continue;
    for (int row = 0; row < table->rowCount(); ++row) {
      oPart* part = PartOfRow(row);
      if (!part)
        continue;
      const bool populated = table->item(row, GroupColumn(group, 0))->checkState() == Qt::Checked;
      const QString value = table->item(row, GroupColumn(group, 1))->text();
      const QString technology = schematicBase ? table->item(row, GroupColumn(group, 2))->text() : QString();
      const QString ownValue = part->GetOwnValue();
      const QString ownTechnology = QuoteEmptyText(part->GetOwnTechnology());
      // An empty cell counts as the part's own value. For a populated part with own value "10k", a
      // cell that is empty or reads "10k" needs no entry, while "22k" does. An unpopulated part
      // always needs one.
      const bool needed = !populated || (!value.isEmpty() && value != ownValue) ||
                          (!technology.isEmpty() && technology != ownTechnology);
      oVariant* entry = part->FindVariantOfDef(definition);
      if (needed) {
        // An entry stores complete data, so empty cells are filled from the part: leaving out a
        // "10k" part with an empty cell stores not populated, "10k" and its own technology.
        const QString newValue = value.isEmpty() ? ownValue : value;
        // The comparison uses the quoted form, as the cell does; what is stored is the plain
        // technology.
        const QString newTechnology = technology.isEmpty() || technology == ownTechnology
                                        ? part->GetOwnTechnology()
                                        : UnquoteEmptyText(technology);
        if (entry) {
          entry->Set(populated, newValue, newTechnology);
        } else {
          auto* added = new oVariant();
          added->Init(definition, populated, newValue, newTechnology);
          part->Add(added);
        }
      } else if (entry) {
        part->RemoveChild(entry, true);
      }
    }
  }
}
