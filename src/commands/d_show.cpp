/*
 * Looks up object names typed after SHOW, or the object under a click, and highlights what was
 * found on the canvas as the window's pseudo object. Names gather word by word and are displayed
 * together when the line ends. Names that the edited object does not hold go to a list dialog if
 * the drawing has a schematic, and otherwise to an error message. The window keeps only a pointer
 * to the shown container, so both command and dialog take it off the canvas before they clear or
 * free it. The command also owns the per-sheet containers that list entries point to, so these
 * must outlive the dialog.
 */
#include "commands/d_show.h"

#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/primitiv.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_any.h"
#include "model/o_basegroup.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_module.h"
#include "model/o_schema.h"
#include "model/o_schematicgroup.h"
#include "model/o_sheet.h"
#include "model/properties.h"
#include "texttools.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSize>
#include <QString>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

// The Ctrl bit of a click's flags: the clicked object joins or leaves what is shown.
constexpr uint32_t kShowToggleFlag = 0x4000000;

// The sheet an object lies on, or null.
oAny* SheetOf(oAny* object)
{
  // The walk starts with the object itself, so a sheet is its own answer.
  for (oAny* each = object; each; each = each->Parent())
    if (each->ToSheet())
      return each;
  return nullptr;
}

// Groups are shown through what they hold: each group in the container gives way to
// its members that are no groups, those of its sub-groups included; a group on one
// sheet gives only the members on that sheet.
void ExpandGroups(oContainer& container)
{
  // A copy, because the loop removes from and adds to the container it goes through.
  const std::vector<oAny*> items = container.GetItems();
  for (oAny* item : items) {
    QSet<oAny*> members;
    if (oBaseGroup* group = item->ToBaseGroup()) {
      members = group->GetObjectsRecursive();
    } else if (oSheetGroup* sheetGroup = item->ToSheetGroup()) {
      for (oAny* member : sheetGroup->GetGroup()->GetObjectsRecursive())
        if (SheetOf(member) == sheetGroup->Parent())
          members.insert(member);
    } else {
      continue;
    }
    // The group goes first, then its members come in unless they are there already. With G holding
    // R1 and R2, a container of G and R1 ends as R1 and R2, with no second R1.
    container.RemoveFirst(item);
    for (oAny* member : members)
      if (!container.Contains(member))
        container.Add(member);
  }
}

// Half a box's size plus this on each side is what a chosen entry shows around it.
constexpr int32_t kShowMargin = 812800;

// The values are column indexes, so the header labels must be set in this order; columnCount stays
// last to give the number of columns.
enum { colName, colType, colSheet, columnCount };

// Every sheet of the schematic, then those of each module in turn.
std::vector<oSheet*> AllSheets(const oSchematic* schematic)
{
  std::vector<oSheet*> sheets;
  const auto take = [&sheets](const cObjectList& list) {
    for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
      if (oSheet* sheet = object->ToSheet())
        sheets.push_back(sheet);
  };
  take(schematic->GetSheets());
  for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetModules())); oAny* object = it.Current(); it.Next())
    if (oModule* module = object->ToModule())
      take(module->GetSheets());
  return sheets;
}

} // namespace

// ---------------------------------------------------------------------------------
// The match list

cShowMenuItem::cShowMenuItem(QTreeWidget* tree, oAny* object, const QString& name, const cSheetID& sheet)
    : QTreeWidgetItem(tree), m_object(object)
{
  // Stays empty for a name without an object.
  QString type;
  if (object) {
    if (object->ToInstance())
      type = TR("Gate");
    else if (object->ToPart())
      type = TR("Part");
    else if (object->ToNet())
      type = TR("Net");
    else if (object->ToBus())
      type = TR("Bus");
    else if (object->ToSheetGroup() || object->ToSchematicGroup())
      type = TR("Group");
    else {
      type = TR("Unknown");
      std::fprintf(stderr, "Unknown item '%s' on sheet %s\n", name.toLocal8Bit().constData(),
                   SheetText(sheet).toLocal8Bit().constData());
    }
  }
  SetTexts(name, type, sheet);
}

cShowMenuItem::cShowMenuItem(QTreeWidgetItem* parent, oAny* object, const QString& name, const cSheetID& sheet)
    : QTreeWidgetItem(parent), m_object(object)
{
  SetTexts(name, QString(), sheet);
}

void cShowMenuItem::SetTexts(const QString& name, const QString& type, const cSheetID& sheet)
{
  setText(colName, name);
  setText(colType, type);
  setText(colSheet, SheetText(sheet));
  setTextAlignment(colSheet, Qt::AlignRight | Qt::AlignVCenter);
}

bool cShowMenuItem::operator<(const QTreeWidgetItem& other) const
{
  // Compares by the column the tree is sorted by, ignoring case; an item outside a tree compares
  // by name.
  const QTreeWidget* tree = treeWidget();
  const int column = tree ? tree->sortColumn() : colName;
  return MakeNaturalSortKey(text(column).toUpper()) < MakeNaturalSortKey(other.text(column).toUpper());
}

QString cShowMenuItem::SheetText(const cSheetID& sheet)
{
  if (sheet.number <= 0)
    return QStringLiteral("-");
  // CurrentItemChanged reads the sheet back from this text, so the format must stay one that
  // ParseSheetText can undo.
  return sheet.ToString(QStringLiteral("%2:%1"));
}

cSheetID cShowMenuItem::ParseSheetText(const QString& text)
{
  // A module name is never empty, so a colon in front is part of no module reference.
  const int colon = text.lastIndexOf(QLatin1Char(':'));
  // Splits at the last colon: "AMP:3" gives sheet 3 of module AMP, and "A:B:3" gives sheet 3 of
  // "A:B". Text without a colon is a bare number, and "-" fails the conversion and gives 0.
  if (colon > 0)
    return cSheetID(text.mid(colon + 1).toInt(), text.left(colon));
  return cSheetID(text.toInt(), QString());
}

cShowMenu::cShowMenu(cDrawWindow* drawWindow, bool zoom)
    : cDialog(drawWindow, QStringLiteral("Show"), DialogNoButtons), m_drawWindow(drawWindow), m_zoom(zoom)
{
  m_tree = new QTreeWidget(this);
  m_tree->setColumnCount(columnCount);
  m_tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Sheet")});
  m_tree->setAlternatingRowColors(true);
  m_tree->setRootIsDecorated(true);
  m_tree->setItemsExpandable(true);
  m_tree->setSortingEnabled(true);
  m_tree->sortByColumn(colName, Qt::AscendingOrder);
  m_tree->header()->setStretchLastSection(false);
  if (GetContentLayout())
    GetContentLayout()->addWidget(m_tree);
  QPushButton* close = AddButton(TR("Close"), QDialogButtonBox::AcceptRole);
  connect(close, &QPushButton::clicked, this, &cDialog::Ok);
  // The selection, not the current entry: the tree makes its first entry current when
  // it takes the focus, and that alone must not jump to another sheet.
  connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &cShowMenu::CurrentItemChanged);
  // Closing the dialog clears the canvas at once; the destructor's second call then finds nothing
  // shown.
  connect(this, &QDialog::finished, this, [this] { RemoveShown(); });
  SetDialogName(QStringLiteral("Show"), QSize());
}

cShowMenu::~cShowMenu()
{
  RemoveShown();
}

void cShowMenu::FitColumns()
{
  // Wide enough for the entries of a group too, once it is opened.
  m_tree->expandAll();
  // Frame and scroll bar count too, so that the columns fit beside a vertical scroll bar.
  int width = 2 * m_tree->frameWidth() + m_tree->verticalScrollBar()->sizeHint().width();
  for (int column = 0; column < columnCount; ++column) {
    m_tree->resizeColumnToContents(column);
    width += m_tree->columnWidth(column);
  }
  m_tree->collapseAll();
  m_tree->setMinimumWidth(width);
  m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void cShowMenu::RemoveShown()
{
  // Clears the canvas only if it still shows this dialog's entry, and does so before the container
  // is freed, since the window may point into it.
  if (m_shown && m_drawWindow && m_drawWindow->GetPseudoObject() == m_shown)
    m_drawWindow->SetPseudoObject(nullptr, true, false, IdentityTransformation, false);
  m_shown = nullptr;
  m_container.reset();
}

void cShowMenu::CurrentItemChanged()
{
  auto* item = dynamic_cast<cShowMenuItem*>(m_tree->currentItem());
  if (!item || !m_drawWindow)
    return;
  const cSheetID sheet = cShowMenuItem::ParseSheetText(item->text(colSheet));
  // Names found nowhere and the top entry of a group have "-" as their sheet: they clear the
  // highlight and leave the edited sheet as it is.
  if (sheet.number <= 0) {
    RemoveShown();
    return;
  }
  cEditorWindow* editor = m_drawWindow->GetEditorWindow();
  // If the sheet cannot be opened, the entry shown before stays.
  if (!editor || !editor->EditSheet(sheet))
    return;
  oAny* object = item->GetObject();
  if (!object) {
    RemoveShown();
    return;
  }
  const cBox box = object->GetBoundingBox();
  // The sum is taken in 64 bits: edges at 2000000000 and 2100000000 add up to more than 32 bits
  // hold, while their centre, 2050000000, fits again.
  const int32_t cx = int32_t((int64_t(box.left) + box.right) / 2);
  const int32_t cy = int32_t((int64_t(box.bottom) + box.top) / 2);
  // A box 1000000 wide gives 500000 + 812800 = 1312800 to each side of the centre.
  const int32_t halfWidth = int32_t((int64_t(box.right) - box.left) / 2) + kShowMargin;
  const int32_t halfHeight = int32_t((int64_t(box.top) - box.bottom) / 2) + kShowMargin;
  m_drawWindow->SetViewArea(cx - halfWidth, cx + halfWidth, cy - halfHeight, cy + halfHeight);
  m_drawWindow->InvalidateAll(false);

  // Must come before the new container is made, because it frees m_container.
  RemoveShown();
  oAny* shown = object;
  if (object->ToSheetGroup() || object->ToBaseGroup()) {
    m_container = std::make_unique<oContainer>();
    m_container->Add(object);
    ExpandGroups(*m_container);
    shown = m_container.get();
  }
  m_shown = shown;
  m_drawWindow->SetPseudoObject(shown, true, false, IdentityTransformation, false);
  if (m_zoom) {
    const cBox fitted = shown->GetBoundingBox();
    // A box with its edges the wrong way round is not used, and the centred view set above
    // remains.
    if (fitted.left <= fitted.right && fitted.bottom <= fitted.top)
      m_drawWindow->SetViewArea(fitted.left, fitted.right, fitted.bottom, fitted.top);
  }
}

// ---------------------------------------------------------------------------------
// The command

cCmdShow::cCmdShow() = default;

cCmdShow::~cCmdShow()
{
  // The window may still point to m_objects, which is about to be destroyed with the command.
  ResetShown();
}

cCommand::eCommandState cCmdShow::Start()
{
  m_picked = nullptr;
  SetPrompt(TR("Left-click to select object to show (or type object name)"));
  return csContinue;
}

cCommand::eCommandState cCmdShow::WordParameter(const QString& text)
{
  // Only the display step reads the flag, so "@" works before or after the names. It stays set for
  // later lines of the same command.
  if (text == QLatin1String("@")) {
    m_zoom = true;
    return csContinue;
  }
  return NameParameter(text);
}

cCommand::eCommandState cCmdShow::NameParameter(const QString& text)
{
  // True only once a line has been displayed. In "R1 R2" both names therefore add to one result,
  // and the first name of the next line starts afresh.
  if (m_resultShown)
    ResetShown();
  const QString name = ToUpperAscii(text);
  m_names << name;
  oDrawing* drawing = GetDrawing();
  oAny* current = drawing ? drawing->GetCurrentObject() : nullptr;
  oEditable* editable = current ? current->ToEditable() : nullptr;
  // Without an editable object the summary is empty and the name counts as not found.
  const QString summary = editable ? editable->FindObjectsByPattern(name, &m_objects) : QString();
  ExpandGroups(m_objects);
  if (!summary.isEmpty()) {
    const bool first = m_found.isEmpty();
    m_found += QLatin1Char(' ') + name;
    // One name found shows its own summary; from the second on, the status lists the names, as in
    // " R1 R2".
    m_status = first ? summary : m_found;
  } else {
    m_notFound += QLatin1Char(' ') + name;
  }
  return csContinue;
}

cCommand::eCommandState cCmdShow::AfterParameters()
{
  DisplayResult();
  return csContinue;
}

void cCmdShow::DisplayResult()
{
  m_resultShown = true;
  // Both parts can run for one line: with R1 found and X9 not, R1 is highlighted and X9 still gets
  // reported.
  if (!m_found.isEmpty()) {
    if (drawWindow) {
      drawWindow->SetPseudoObject(&m_objects, true, false, IdentityTransformation, false);
      if (m_zoom && !m_objects.Empty()) {
        const cBox box = m_objects.GetBoundingBox();
        drawWindow->SetViewArea(box.left, box.right, box.bottom, box.top);
      }
    }
    ShowStatusMessage(m_status);
  }
  if (!m_notFound.isEmpty()) {
    oDrawing* drawing = GetDrawing();
    if (drawing && drawing->GetSchematic() && drawWindow)
      ShowMatchList();
    else
      ShowMessage(mkError | mbOk, TR("Not found: %1").arg(m_notFound));
  }
}

void cCmdShow::ShowMatchList()
{
  cShowMenu menu(drawWindow, m_zoom);
  // Each name was stored after a blank, so the empty piece before the first one is skipped.
  for (const QString& name : m_notFound.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    AddMatches(menu, name);
  menu.FitColumns();
  menu.Execute();
}

void cCmdShow::AddMatches(cShowMenu& menu, const QString& name)
{
  const oSchematic* schematic = GetDrawing()->GetSchematic();
  const std::vector<oSheet*> sheets = AllSheets(schematic);
  bool matched = false;
  // Sheets are searched first. Only a name that matches on none of them is tried as a group, and
  // failing that it gets an entry without a sheet.
  for (oSheet* sheet : sheets) {
    oContainer found;
    sheet->FindObjectsByPattern(name, &found);
    for (oAny* object : found.GetItems()) {
      new cShowMenuItem(menu.GetTree(), object, object->GetName(), sheet->GetSheetID());
      matched = true;
    }
  }
  if (matched)
    return;
  oAny* group = schematic->FindGroup(name);
  if (!group) {
    new cShowMenuItem(menu.GetTree(), nullptr, name, cSheetID());
    return;
  }
  auto* groupItem = new cShowMenuItem(menu.GetTree(), group, group->GetName(), cSheetID());
  oBaseGroup* baseGroup = group->ToBaseGroup();
  // A selectable group lies on one sheet, which its own sheet group already shows.
  if (!baseGroup || baseGroup->IsSelectable())
    return;
  const QSet<oAny*> members = baseGroup->GetObjectsRecursive();
  for (oSheet* sheet : sheets) {
    auto container = std::make_unique<oContainer>();
    for (oAny* member : members)
      if (SheetOf(member) == sheet)
        container->Add(member);
    // A group with members on sheets 1 and 3 gets two entries below it, and none for sheet 2.
    if (container->Empty())
      continue;
    const cSheetID id = sheet->GetSheetID();
    new cShowMenuItem(groupItem, container.get(),
                      QStringLiteral("SubGroup:") + id.ToString(QStringLiteral("%2:%1")), id);
    // The entry keeps a bare pointer, so the command takes the container over. Its address holds
    // when the vector grows, as only the owning pointers move.
    m_groupContainers.push_back(std::move(container));
  }
}

cCommand::eCommandState cCmdShow::Click(int32_t x, int32_t y, uint32_t flags)
{
  // A plain click drops the old result even when it hits nothing.
  if (!(flags & kShowToggleFlag))
    ResetShown();
  oAny* picked = PickObject(x, y, cLayerSet(), cLayerSet(), 0, 116, false);
  if (!picked)
    return csContinue;
  m_picked = picked;
  // A wire shows its signal, net or bus: the nearest owner with a name.
  oAny* object = picked->GetPropertyOwner(pkName, false);
  // Buses and sheet groups are shown through a search for their name, just as if it had been
  // typed.
  if (object->ToBus() || object->ToSheetGroup()) {
    NameParameter(object->GetName());
    DisplayResult();
    return csContinue;
  }
  if (m_objects.Remove(object))
    m_status = object->GetInfoText();
  else
    m_status.clear();
  // Any text would do: DisplayResult only tests that it is not empty before it puts m_objects on
  // the canvas.
  m_found = QStringLiteral("Container");
  DisplayResult();
  if (m_status.isEmpty())
    ShowStatusMessage(QString());
  return csContinue;
}

void cCmdShow::Reset(bool, bool discard)
{
  // Without discard the highlight and the collected names stay.
  if (!discard)
    return;
  ResetShown();
  ShowStatusMessage(QString());
}

void cCmdShow::ResetShown()
{
  // The window lets go before the container is emptied, and a pseudo object set by someone else is
  // left alone.
  if (drawWindow && drawWindow->GetPseudoObject() == &m_objects)
    drawWindow->SetPseudoObject(nullptr, true, false, IdentityTransformation, false);
  m_picked = nullptr;
  m_objects.Clear();
  m_names.clear();
  m_found.clear();
  m_notFound.clear();
  m_status.clear();
  m_resultShown = false;
  // Entries of a match list point to these containers, so this must not run while such a list is
  // open.
  m_groupContainers.clear();
}
