/*
 * Builds the bus dialog and keeps three views of one specification, such as DATA:D0,D1, in step:
 * the text field, the alias field and the list of included nets. The shared state is m_busText.
 * Typing, or picking a listed bus, sets it first, and RefreshLists then rebuilds the lists from
 * it; moving nets goes the other way, from the included list through BuildBusFromIncludedList back
 * to the text. ApplyField finally gives the specification to a bus and takes the renaming back
 * when foreign nets touch that bus. The same form serves the command, a reduced variant without
 * net lists, and the inspector.
 */
#include "commands/d_busdialog.h"

#include "commands/bustools.h"
#include "commands/d_bus.h"
#include "commands/undo.h"
#include "controls/iconset.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/busnames.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_bus.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_net.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "u_ctrl/commandpopup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace BusDialog {

constexpr int FontSize = 13;

void SetFontSize(QWidget* widget, bool bold = false)
{
  QFont font = widget->font();
  font.setPointSize(FontSize);
  font.setBold(bold);
  widget->setFont(font);
}

QTreeWidget* MakeNetList(QWidget* parent, const QString& header, const char* name)
{
  auto* tree = new QTreeWidget(parent);
  tree->setObjectName(QLatin1String(name));
  tree->setHeaderLabels({header});
  // Several nets can be marked and then moved with one press of an arrow button.
  tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tree->setAlternatingRowColors(true);
  tree->setRootIsDecorated(false);
  SetFontSize(tree);
  return tree;
}

QPushButton* MakeMoveButton(QWidget* parent, const QString& text, const char* name)
{
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QLatin1String(name));
  SetFontSize(button, true);
  return button;
}

// Returns the first top-level item whose text matches exactly, upper and lower case being
// distinct, or null when there is none.
QTreeWidgetItem* FindItem(const QTreeWidget* tree, const QString& text, int column = 0)
{
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (tree->topLevelItem(i)->text(column) == text)
      return tree->topLevelItem(i);
  return nullptr;
}

// The item's constructor appends it to the tree, which then owns it.
void AddNetItem(QTreeWidget* tree, const QString& name)
{
  auto* item = new QTreeWidgetItem(tree, QStringList{name});
  item->setIcon(0, GetSvgIcon(QStringLiteral("Net")));
}

// Takes the item out of its list and puts it into the other list, unless one of that
// name is there already.
void MoveItem(QTreeWidget* from, QTreeWidget* to, QTreeWidgetItem* item)
{
  // The name is copied first because the next line destroys the item. Callers must not use the
  // item pointer after this call.
  const QString name = item->text(0);
  // takeTopLevelItem hands ownership to the caller, so the item has to be deleted here. The other
  // list gets a new item instead of this one.
  delete from->takeTopLevelItem(from->indexOfTopLevelItem(item));
  if (!FindItem(to, name))
    AddNetItem(to, name);
}

// Strips from the end as long as the last character is one of the given ones, in whatever order
// they come: "D0,[" with ",[" becomes "D0". An empty text stays empty.
QString RemoveTrailing(QString text, const QString& characters)
{
  while (!text.isEmpty() && characters.contains(text.back()))
    text.chop(1);
  return text;
}

} // namespace BusDialog

using namespace BusDialog;

// ---------------------------------------------------------------------------------
// The form

void cBusDialog::SetupUi(QWidget* dialog, QVBoxLayout* layout)
{
  dialog->resize(520, 582);
  dialog->setMinimumWidth(520);

  auto* filterRow = new QHBoxLayout;
  lbl_alias_3 = new QLabel(TR("Available Busses:"), dialog);
  lbl_alias_3->setObjectName(QStringLiteral("lbl_alias_3"));
  lbl_alias_3->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  SetFontSize(lbl_alias_3);
  filterDrop = new QComboBox(dialog);
  filterDrop->setObjectName(QStringLiteral("filterDrop"));
  filterDrop->addItem(TR("Predefined Busses"));
  filterDrop->addItem(TR("In Design"));
  SetFontSize(filterDrop);
  filterRow->addWidget(lbl_alias_3);
  filterRow->addWidget(filterDrop, 1);
  layout->addLayout(filterRow);

  tree_busList = new QTreeWidget(dialog);
  tree_busList->setObjectName(QStringLiteral("tree_busList"));
  tree_busList->setHeaderLabels({TR("Alias"), TR("Nets")});
  tree_busList->setAlternatingRowColors(true);
  tree_busList->setRootIsDecorated(false);
  tree_busList->setContextMenuPolicy(Qt::CustomContextMenu);
  SetFontSize(tree_busList);
  layout->addWidget(tree_busList, 1);

  // Everything below the bus list sits in this pane, so the reduced form can strip its rows and
  // change its stretch without touching the list above.
  backPane = new QWidget(dialog);
  backPane->setObjectName(QStringLiteral("backPane"));
  auto* pane = new QVBoxLayout(backPane);
  pane->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(backPane, 2);

  auto* aliasRow = new QHBoxLayout;
  lbl_alias = new QLabel(TR("Alias"), backPane);
  lbl_alias->setObjectName(QStringLiteral("lbl_alias"));
  SetFontSize(lbl_alias);
  line_alias = new QLineEdit(backPane);
  line_alias->setObjectName(QStringLiteral("line_alias"));
  SetFontSize(line_alias);
  btn_pdbAdd = new QPushButton(TR("Save as Predfined Bus"), backPane);
  btn_pdbAdd->setObjectName(QStringLiteral("btn_pdbAdd"));
  SetFontSize(btn_pdbAdd);
  aliasRow->addWidget(lbl_alias);
  aliasRow->addWidget(line_alias, 1);
  aliasRow->addWidget(btn_pdbAdd);
  pane->addLayout(aliasRow);

  auto* nameRow = new QHBoxLayout;
  lbl_name = new QLabel(TR("Specification"), backPane);
  lbl_name->setObjectName(QStringLiteral("lbl_name"));
  SetFontSize(lbl_name);
  line_name = new QLineEdit(backPane);
  line_name->setObjectName(QStringLiteral("line_name"));
  line_name->setToolTip(TR("BUSNAME:RANGENETS[0..31],REGNET1,REGNET2,!OVERBAR"));
  SetFontSize(line_name);
  checkbox_prefixNets = new QCheckBox(TR("Prefix Nets"), backPane);
  checkbox_prefixNets->setObjectName(QStringLiteral("checkbox_prefixNets"));
  SetFontSize(checkbox_prefixNets);
  nameRow->addWidget(lbl_name);
  nameRow->addWidget(line_name, 1);
  nameRow->addWidget(checkbox_prefixNets);
  pane->addLayout(nameRow);

  auto* moves = new QHBoxLayout;
  tree_availNets = MakeNetList(backPane, TR("Available"), "tree_availNets");
  auto* buttons = new QVBoxLayout;
  btn_availAdd1 = MakeMoveButton(backPane, TR(" > "), "btn_availAdd1");
  btn_availRemove1 = MakeMoveButton(backPane, TR(" < "), "btn_availRemove1");
  btn_availAddAll = MakeMoveButton(backPane, TR(" >> "), "btn_availAddAll");
  btn_availRemoveAll = MakeMoveButton(backPane, TR("<<"), "btn_availRemoveAll");
  buttons->addStretch(1);
  for (QPushButton* button : {btn_availAdd1, btn_availRemove1, btn_availAddAll, btn_availRemoveAll})
    buttons->addWidget(button);
  buttons->addStretch(1);
  tree_included = MakeNetList(backPane, TR("Included"), "tree_included");
  moves->addWidget(tree_availNets, 1);
  moves->addLayout(buttons);
  moves->addWidget(tree_included, 1);
  pane->addLayout(moves, 1);
  // The row is remembered because the reduced form has to hide its widgets and take it out of the
  // pane.
  movesRow = moves;

  auto* labelLine = new QHBoxLayout;
  checkbox_placeLabel = new QCheckBox(TR("Place label"), backPane);
  checkbox_placeLabel->setObjectName(QStringLiteral("checkbox_placeLabel"));
  SetFontSize(checkbox_placeLabel);
  btn_ok = new QPushButton(TR("  Ok  "), backPane);
  btn_ok->setObjectName(QStringLiteral("btn_ok"));
  btn_ok->setDefault(true);
  SetFontSize(btn_ok);
  // The size is fixed only after the text and font are set, since the size hint depends on both.
  btn_ok->setFixedSize(btn_ok->sizeHint());
  btn_cancel = new QPushButton(TR("Cancel"), backPane);
  btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
  btn_cancel->setMaximumHeight(32);
  SetFontSize(btn_cancel);
  labelLine->addWidget(checkbox_placeLabel);
  labelLine->addStretch(1);
  labelLine->addWidget(btn_ok);
  labelLine->addWidget(btn_cancel);
  pane->addLayout(labelLine);
  labelRow = labelLine;
}

// ---------------------------------------------------------------------------------
// The dialog

cCmdBusDialog::cCmdBusDialog(cDrawWindow* parent, cEditorWindow* editor, cCmdBus* command, int flags,
                             QObject* inspector)
    : cDialog(parent, TR("Bus"), flags | DialogNoButtons), m_inspector(inspector), m_command(command),
      m_parentWindow(parent), m_editor(editor), m_reduced(command && command->IsDialogByQuestionMark())
{
  setWindowTitle(TR("Bus"));
  m_form.SetupUi(this, GetContentLayout());
  // The reduced form loses the net lists and the button row, so it gets by with a much lower
  // minimum height.
  setMinimumSize(520, m_reduced ? 280 : 543);
  m_form.line_alias->clear();
  m_form.line_name->clear();

  connect(m_form.filterDrop, qOverload<int>(&QComboBox::currentIndexChanged), this, &cCmdBusDialog::FilterChanged);
  connect(m_form.tree_busList, &QTreeWidget::itemClicked, this, &cCmdBusDialog::BusListItemClicked);
  connect(m_form.tree_busList, &QWidget::customContextMenuRequested, this, &cCmdBusDialog::BusListRightClickMenu);
  // textEdited fires for the user's typing only. The handlers can therefore call setText on these
  // fields without being entered again.
  connect(m_form.line_alias, &QLineEdit::textEdited, this, &cCmdBusDialog::ChangeAlias);
  connect(m_form.line_alias, &QLineEdit::editingFinished, this, &cCmdBusDialog::AliasFieldChanged);
  connect(m_form.btn_pdbAdd, &QPushButton::released, this, &cCmdBusDialog::SavePdbToKelvoRc);
  connect(m_form.line_name, &QLineEdit::textEdited, this, &cCmdBusDialog::ChangeName);
  connect(m_form.line_name, &QLineEdit::editingFinished, this, &cCmdBusDialog::NameFieldChanged);
  // Unlike textEdited, stateChanged also fires when code changes the box, which is why
  // SetPrefixCheckBox needs m_prefixGuard.
  connect(m_form.checkbox_prefixNets, &QCheckBox::stateChanged, this, &cCmdBusDialog::PrefixCheckboxChanged);
  if (m_reduced) {
    // Hiding goes one layout deeper than the row itself, because the four arrow buttons sit in a
    // column nested in movesRow. Stretches have neither widget nor layout and are passed over.
    for (QLayout* row : {m_form.movesRow, m_form.labelRow})
      for (int i = 0; i < row->count(); ++i) {
        if (QWidget* widget = row->itemAt(i)->widget())
          widget->hide();
        if (QLayout* inner = row->itemAt(i)->layout())
          for (int j = 0; j < inner->count(); ++j)
            if (QWidget* widget = inner->itemAt(j)->widget())
              widget->hide();
      }
    if (auto* pane = qobject_cast<QVBoxLayout*>(m_form.backPane->layout())) {
      pane->removeItem(m_form.movesRow);
      pane->removeItem(m_form.labelRow);
    }
    // What is left of the pane needs no more room than its two rows.
    GetContentLayout()->setStretchFactor(m_form.backPane, 0);
  } else {
    // These buttons are hidden in the reduced form, so they are connected only in the full one.
    connect(m_form.btn_availAdd1, &QPushButton::released, this, &cCmdBusDialog::AddObjects);
    connect(m_form.btn_availRemove1, &QPushButton::released, this, &cCmdBusDialog::RemoveObjects);
    connect(m_form.btn_availAddAll, &QPushButton::released, this, &cCmdBusDialog::AddAllObjects);
    connect(m_form.btn_availRemoveAll, &QPushButton::released, this, &cCmdBusDialog::RemoveAllObjects);
    connect(m_form.btn_ok, &QPushButton::released, this, &cCmdBusDialog::OkBtn);
    connect(m_form.btn_cancel, &QPushButton::released, this, &cCmdBusDialog::CancelBtn);
  }
  m_form.checkbox_prefixNets->setChecked(false);
  m_form.filterDrop->setCurrentIndex(0);
  // The dialog filters its own events, so eventFilter sees key presses before the dialog's normal
  // handling does.
  installEventFilter(this);
  SetPrefixCheckBox();
}

cCmdBusDialog::~cCmdBusDialog()
{
  // The rows taken out of the reduced form's layout are no longer deleted with it.
  if (m_reduced) {
    // Deleting a row also deletes the layout nested in it, but not the widgets, which are children
    // of backPane.
    delete m_form.movesRow;
    delete m_form.labelRow;
  }
}

// Null without a parent window; callers have to test the result.
oDrawing* cCmdBusDialog::GetDrawingOfParent() const
{
  return m_parentWindow ? m_parentWindow->GetDrawing() : nullptr;
}

bool cCmdBusDialog::IsPlaceLabelChecked() const
{
  return m_form.checkbox_placeLabel->isChecked();
}

// Sets the dialog's text and, when there is a command, the command's bus name together, so that
// both hold the same specification.
void cCmdBusDialog::SetSpecification(const QString& text)
{
  m_busText = text;
  if (m_command)
    m_command->SetBusName(text);
}

bool cCmdBusDialog::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == this && event->type() == QEvent::KeyPress) {
    // Inside the inspector there is no dialog to cancel: rejecting would only hide the
    // editor from the panel.
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !m_inspector)
      reject();
    // Every key press that reaches the dialog itself ends here, not just Escape, so the base class
    // does not get to act on it.
    return true;
  }
  return cDialog::eventFilter(watched, event);
}

// ---- Refresh

void cCmdBusDialog::RefreshLists(bool writeField)
{
  // Rebuilds all three lists from m_busText. With writeField false the specification field is left
  // alone, which matters while the user types: the field may hold an unfinished "D[0" while
  // m_busText holds "D". The alias field is rewritten in either case.
  if (m_inspector)
    for (QWidget* widget : {static_cast<QWidget*>(m_form.checkbox_placeLabel), static_cast<QWidget*>(m_form.btn_ok),
                            static_cast<QWidget*>(m_form.btn_cancel), static_cast<QWidget*>(m_form.btn_pdbAdd)})
      widget->hide();
  // The label box gets its starting state once only; later refreshes keep what the user chose.
  if (m_firstRefresh) {
    const bool full = !m_inspector && !m_reduced;
    m_form.checkbox_placeLabel->setVisible(full);
    m_form.checkbox_placeLabel->setCheckable(true);
    m_form.checkbox_placeLabel->setChecked(full);
  }
  // Clearing deletes the items, so item pointers collected before a refresh are dangling after it.
  m_form.tree_busList->clear();
  m_form.tree_availNets->clear();
  m_form.tree_included->clear();
  oDrawing* drawing = GetDrawingOfParent();
  if (oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr) {
    const oBus* bus = sheet->FindBusByName(m_busText, nullptr);
    // A bus that has just a placeholder name starts with an empty specification. The placeholder
    // is kept in m_excludedNet so that FillAvailable does not offer it as a net.
    if (bus && bus->HasPlaceholderName()) {
      m_excludedNet = m_busText;
      m_busText.clear();
    }
    FillBusList();
    // The available list must be filled before FillIncluded runs, because that method finds its
    // nets there and moves them across.
    FillAvailable();
    cBusName name(m_busText);
    name.Parse();
    if (writeField)
      m_form.line_name->setText(m_busText);
    m_form.line_alias->setText(name.GetSynonym());
    FillIncluded(writeField);
  }
  m_firstRefresh = false;
  SetPrefixCheckBox();
}

// Lists either the predefined buses, for filter entry 0, or the named buses on the sheets of the
// current schematic.
void cCmdBusDialog::FillBusList()
{
  if (m_form.filterDrop->currentIndex() == 0) {
    for (const tPredefinedBus& bus : ListPredefinedBuses(FindBusCommandPopup(m_editor)))
      new QTreeWidgetItem(m_form.tree_busList, QStringList{bus.alias, bus.busText});
    return;
  }
  oDrawing* drawing = GetDrawingOfParent();
  const oSchematicBase* schematic = drawing ? drawing->GetCurrentSchematicBase() : nullptr;
  if (!schematic)
    return;
  QStringList synonyms;
  // The iterator wants a list it could change, hence the cast; the loop only reads.
  for (cObjectListIterator sheets(const_cast<cObjectList&>(schematic->GetSheets())); oAny* sheet = sheets.Current();
       sheets.Next())
    for (cObjectListIterator busses(sheet->ToSheet()->GetBusses()); oAny* object = busses.Current(); busses.Next()) {
      const oBus* bus = object->ToBus();
      if (!bus || bus->HasPlaceholderName())
        continue;
      cBusName name(bus->GetName());
      name.Parse();
      // Buses that share an alias are listed once, with the first one found. Buses without an
      // alias are all listed.
      if (!name.GetSynonym().isEmpty()) {
        if (synonyms.contains(name.GetSynonym()))
          continue;
        synonyms << name.GetSynonym();
      }
      new QTreeWidgetItem(m_form.tree_busList,
                          QStringList{name.GetSynonym(), name.ComposeText(QString(), QString(), QString())});
    }
}

// Offers each net name once, however many sheets carry it, and leaves out the placeholder name
// held in m_excludedNet.
void cCmdBusDialog::FillAvailable()
{
  oDrawing* drawing = GetDrawingOfParent();
  const oSchematicBase* schematic = drawing ? drawing->GetCurrentSchematicBase() : nullptr;
  if (!schematic)
    return;
  for (cObjectListIterator sheets(const_cast<cObjectList&>(schematic->GetSheets())); oAny* sheet = sheets.Current();
       sheets.Next())
    for (cObjectListIterator nets(sheet->ToSheet()->GetNets()); oAny* net = nets.Current(); nets.Next())
      if (net->GetName() != m_excludedNet && !FindItem(m_form.tree_availNets, net->GetName()))
        AddNetItem(m_form.tree_availNets, net->GetName());
}

// Sorts the nets of m_busText into the included list. Nets found among the available ones are
// collected and moved together; a net that no sheet has is added directly, so a bus can name nets
// that do not exist yet.
void cCmdBusDialog::FillIncluded(bool writeField)
{
  cBusName name(m_busText);
  name.Parse();
  QList<QTreeWidgetItem*> marked;
  for (const auto& member : name.GetMembers())
    for (const QString& net : member->GetNetNames()) {
      if (net.isEmpty())
        continue;
      if (QTreeWidgetItem* item = FindItem(m_form.tree_availNets, net)) {
        // A net named twice must be collected once only: MoveItem deletes the item, and a second
        // entry would point to freed memory.
        if (!marked.contains(item))
          marked << item;
      } else if (!FindItem(m_form.tree_included, net)) {
        AddNetItem(m_form.tree_included, net);
      }
    }
  if (!marked.isEmpty())
    MoveToIncluded(marked, writeField);
}

// ---- Moving nets

QString cCmdBusDialog::AddNetToSpecification(const QString& net)
{
  // Returns the specification extended by the net, the unchanged text when the net is already a
  // member in whatever case, or a null string when the extended text is not valid. m_busText
  // itself is not changed.
  cBusName name(m_busText);
  if (name.Parse())
    for (const auto& member : name.GetMembers())
      for (const QString& memberNet : member->GetNetNames())
        if (memberNet.compare(net, Qt::CaseInsensitive) == 0)
          return m_busText;
  // A comma goes between members. Text without members and without a colon is treated as an alias
  // and gets a colon; after an existing colon, or in empty text, the net follows directly, so ""
  // and CLK give "CLK".
  QString separator;
  if (!name.GetMembers().empty())
    separator = QStringLiteral(",");
  else if (!m_busText.isEmpty() && !m_busText.contains(QLatin1Char(':')))
    separator = QStringLiteral(":");
  QString candidate = m_busText + separator + net;
  if (!ValidateBusSpecification(candidate, false, false))
    return QString();
  return candidate;
}

// Moves the items up to the first one that AddNetToSpecification refuses; those before it stay
// moved. The text is rebuilt once after the loop, and not at all when nothing moved.
void cCmdBusDialog::MoveToIncluded(const QList<QTreeWidgetItem*>& items, bool writeField)
{
  const QString start = m_busText;
  int moved = 0;
  for (QTreeWidgetItem* item : items) {
    if (AddNetToSpecification(item->text(0)).isNull())
      break;
    MoveItem(m_form.tree_availNets, m_form.tree_included, item);
    ++moved;
  }
  if (moved > 0)
    BuildBusFromIncludedList(start, writeField);
}

// The text is rebuilt after each item, each time with the alias of the text before. Moving deletes
// just the item at hand, so the remaining pointers in the list stay valid.
void cCmdBusDialog::MoveToAvailable(const QList<QTreeWidgetItem*>& items)
{
  for (QTreeWidgetItem* item : items) {
    MoveItem(m_form.tree_included, m_form.tree_availNets, item);
    BuildBusFromIncludedList(m_busText, true);
  }
}

// Makes the specification from the included list, in list order, and takes only the alias from
// busText. With "DATA:D0" given and D0 and CLK in the list, the text is "DATA:D0,CLK" before
// compacting. Text that does not parse is kept as it was joined.
void cCmdBusDialog::BuildBusFromIncludedList(const QString& busText, bool writeField)
{
  // The given text is read here, before SetSpecification changes m_busText, because
  // MoveToAvailable passes m_busText itself by reference.
  cBusName given(busText);
  const bool parsed = given.Parse();
  QString text = parsed && !given.GetSynonym().isEmpty() ? given.GetSynonym() + QLatin1Char(':') : QString();
  QStringList names;
  for (int i = 0; i < m_form.tree_included->topLevelItemCount(); ++i)
    names << m_form.tree_included->topLevelItem(i)->text(0);
  text += names.join(QLatin1Char(','));
  cBusName built(text);
  if (built.Parse())
    text = built.CompactText(given);
  if (writeField)
    m_form.line_name->setText(text);
  SetSpecification(text);
  SetPrefixCheckBox();
}

void cCmdBusDialog::AddObjects()
{
  QList<QTreeWidgetItem*> items = m_form.tree_availNets->selectedItems();
  MoveToIncluded(items, true);
  RefreshLists(true);
  emit Changed();
}

void cCmdBusDialog::AddAllObjects()
{
  // The items are gathered before moving, since every move removes a row and shifts the indices
  // behind it.
  QList<QTreeWidgetItem*> items;
  for (int i = 0; i < m_form.tree_availNets->topLevelItemCount(); ++i)
    items << m_form.tree_availNets->topLevelItem(i);
  MoveToIncluded(items, true);
  RefreshLists(true);
  emit Changed();
}

// A removed net that is on no sheet vanishes altogether: the refresh fills the available list from
// the nets of the sheets alone.
void cCmdBusDialog::RemoveObjects()
{
  MoveToAvailable(m_form.tree_included->selectedItems());
  RefreshLists(true);
  emit Changed();
}

void cCmdBusDialog::RemoveAllObjects()
{
  QList<QTreeWidgetItem*> items;
  for (int i = 0; i < m_form.tree_included->topLevelItemCount(); ++i)
    items << m_form.tree_included->topLevelItem(i);
  MoveToAvailable(items);
  RefreshLists(true);
  emit Changed();
}

// ---- Typing

void cCmdBusDialog::NameFieldChanged()
{
  // Runs when editing ends, by Enter or loss of focus. A trailing comma or bracket is dropped from
  // the field; if the rest is not valid it stays visible there, while m_busText keeps the last
  // accepted specification.
  QString text = RemoveTrailing(RemoveTrailing(m_form.line_name->text(), QStringLiteral(",")), QStringLiteral("["));
  text = text.trimmed();
  m_form.line_name->setText(text);
  if (!ValidateBusSpecification(text, true, false))
    return;
  m_busText = text;
  m_form.line_name->setText(text);
  emit Changed();
}

// ChangeAlias has already updated the specification with every keystroke, so only the signal is
// left to send.
void cCmdBusDialog::AliasFieldChanged()
{
  emit Changed();
}

// Cleans the typed text, then takes it over if its finished part is valid. Spaces and semicolons
// go, and surplus colons are reduced: "A: B;" becomes "A:B" and "A:B:C" becomes "A:BC". Returns
// false, with m_busText untouched, when the text is refused.
bool cCmdBusDialog::ChangeName(const QString& typed)
{
  QString text = typed;
  QString copy = typed;
  copy.remove(QLatin1Char(' '));
  while (copy.contains(QStringLiteral("::")))
    copy.replace(QStringLiteral("::"), QStringLiteral(":"));
  copy.remove(QLatin1Char(';'));
  copy = copy.trimmed();
  if (copy.count(QLatin1Char(':')) > 1)
    copy.remove(copy.lastIndexOf(QLatin1Char(':')), 1);
  if (copy != text) {
    text = copy;
    // setText puts the cursor at the end, so its position is saved and restored, limited to the
    // length of the shortened text.
    const int cursor = m_form.line_name->cursorPosition();
    m_form.line_name->setText(copy);
    m_form.line_name->setCursorPosition(std::min(cursor, int(copy.size())));
  }
  if (text == m_busText)
    return true;
  // Cuts what is still being typed, so that half a range does not count as an error. "D[0.." loses
  // its dots, then everything from the unclosed bracket on, and "D" is checked; "A[0..3],B[1" is
  // checked as "A[0..3],B".
  text = RemoveTrailing(text, QStringLiteral(",.["));
  const int open = text.lastIndexOf(QLatin1Char('['));
  if (open >= 0 && open > text.lastIndexOf(QLatin1Char(']')))
    text = text.left(open);
  if (!ValidateBusSpecification(text, true, true))
    return false;
  m_busText = text;
  // The field is not written, or the part cut off above would disappear under the user's hands.
  RefreshLists(false);
  return true;
}

// Exchanges, adds or removes the alias in front of the members. Characters that have a meaning in
// a specification are taken out of the typed alias first.
bool cCmdBusDialog::ChangeAlias(const QString& typed)
{
  QString text = typed;
  for (const QChar c : {QLatin1Char(':'), QLatin1Char(','), QLatin1Char('['), QLatin1Char(']'), QLatin1Char(';')})
    text.remove(c);
  text = text.trimmed();
  if (text != typed)
    m_form.line_alias->setText(text);
  cBusName name(m_busText);
  name.Parse();
  const QString old = name.GetSynonym();
  if (text == old)
    return true;
  // For "DATA:D0,D1" the colon is at 4. The alias ADDR gives "ADDR" plus the text from 4 on,
  // "ADDR:D0,D1"; an emptied alias leaves the text from 5 on, "D0,D1". Without an old alias the
  // new one is put in front with a colon.
  const int colon = m_busText.indexOf(QLatin1Char(':'));
  QString busText;
  if (!text.isEmpty() && !old.isEmpty())
    busText = text + m_busText.mid(colon);
  else if (!text.isEmpty())
    busText = text + QLatin1Char(':') + m_busText;
  else
    busText = m_busText.mid(colon + 1);
  m_form.line_name->setText(busText);
  SetSpecification(busText);
  // The members are the same as before, so no list refresh is needed, but whether they carry the
  // prefix depends on the new alias.
  SetPrefixCheckBox();
  return true;
}

// ---- The bus list

void cCmdBusDialog::BusListItemClicked(QTreeWidgetItem* item, int)
{
  if (!item)
    return;
  // The second column holds the whole specification, alias included, so both parts are taken from
  // it and not from the first column.
  const QStringList parts = item->text(1).split(QLatin1Char(':'));
  const QString alias = parts.size() == 2 ? parts.at(0) : QString();
  const QString members = parts.size() == 2 ? parts.at(1) : parts.at(0);
  m_form.line_alias->setText(alias);
  const QString busText = alias.isEmpty() ? members : alias + QLatin1Char(':') + members;
  m_form.line_name->setText(busText);
  SetSpecification(busText);
  SetPrefixCheckBox();
  // The refresh clears the bus list and with it the clicked item, so the item must not be used
  // from here on.
  RefreshLists(false);
  emit Changed();
}

void cCmdBusDialog::FilterChanged(int)
{
  RefreshLists(false);
}

// Only predefined buses can be removed, so there is no menu for the buses of the design or for
// empty space below the rows.
bool cCmdBusDialog::BusListRightClickMenu(const QPoint& point)
{
  if (m_form.filterDrop->currentIndex() != 0 || !m_form.tree_busList->itemAt(point))
    return false;
  QMenu menu(this);
  QAction* remove = menu.addAction(QStringLiteral("remove"));
  if (menu.exec(m_form.tree_busList->viewport()->mapToGlobal(point) + QPoint(0, 50)) == remove)
    RemovePdbFromKelvoRc();
  return true;
}

// Stores the field's text, in upper case, under its alias. An entry is found by its alias, so a
// bus without one is refused.
void cCmdBusDialog::SavePdbToKelvoRc()
{
  QString text = m_form.line_name->text().toUpper();
  if (!ValidateBusSpecification(text, false, false))
    return;
  cBusName name(text);
  name.Parse();
  const QString alias = name.GetSynonym();
  if (alias.isEmpty()) {
    ShowError(TR("Predefined busses need an alias"));
    return;
  }
  const int number = FindPredefinedBusIndex(alias);
  // An index within the count belongs to an existing entry, which is replaced only after the user
  // agrees; a higher one is a new entry and needs no question.
  if (number <= CountPredefinedBuses() &&
      ShowMessage(mkWarning | mbOk | mbCancel,
                  TR("A predefined bus named %1 already exists.  Would you like to replace the existing bus?")
                    .arg(alias)) != mbOk)
    return;
  StorePredefinedBus(number, alias, text);
  const bool listed = m_form.filterDrop->currentIndex() == 0;
  // Deleting null does nothing, so an alias that is not in the list yet needs no test.
  if (listed)
    delete FindItem(m_form.tree_busList, alias);
  // The popup writes the whole store when it changes: it must hold the new entry too,
  // whatever the list shows, or its next save loses it.
  cMenuCommandPopup* popup = FindBusCommandPopup(m_editor);
  // The old entry is removed before the new one is added, so that a replaced bus does not appear
  // twice.
  if (popup)
    popup->RemoveEntry(alias);
  if (listed && !FindItem(m_form.tree_busList, alias))
    new QTreeWidgetItem(m_form.tree_busList, QStringList{alias, text});
  if (popup)
    popup->AddAlias(alias, text);
  // When the list showed the buses of the design, this triggers FilterChanged, which loads the
  // stored ones. When it already showed the predefined buses no signal comes, hence the direct
  // insertion above.
  m_form.filterDrop->setCurrentIndex(0);
}

// Works on the one selected row. The alias is read before the item is deleted, and the popup drops
// its entry as well, since its next save would otherwise write the bus back.
void cCmdBusDialog::RemovePdbFromKelvoRc()
{
  const QList<QTreeWidgetItem*> selected = m_form.tree_busList->selectedItems();
  if (m_form.filterDrop->currentIndex() != 0 || selected.size() != 1)
    return;
  const QString alias = selected.front()->text(0);
  RemovePredefinedBus(FindPredefinedBusIndex(alias));
  delete selected.front();
  if (cMenuCommandPopup* popup = FindBusCommandPopup(m_editor))
    popup->RemoveEntry(alias);
}

// ---- Prefix

bool cCmdBusDialog::AllNetsHavePrefix() const
{
  // True for "DATA:DATA_D0,DATA_D1", where each member name starts with the alias and an
  // underscore, in whatever case. An empty or unparsable text, a missing alias or a missing member
  // gives false.
  const QString text = m_busText.trimmed();
  if (text.isEmpty())
    return false;
  cBusName name(text);
  if (!name.Parse() || name.GetSynonym().isEmpty() || name.GetMembers().empty())
    return false;
  const QString prefix = name.GetSynonym() + QLatin1Char('_');
  for (const auto& member : name.GetMembers())
    if (!member->GetName().startsWith(prefix, Qt::CaseInsensitive))
      return false;
  return true;
}

void cCmdBusDialog::SetPrefixCheckBox()
{
  // Ticking the box from code emits stateChanged as well. Without the guard, merely showing the
  // state would rewrite the specification.
  m_prefixGuard = true;
  m_form.checkbox_prefixNets->setChecked(AllNetsHavePrefix());
  m_prefixGuard = false;
}

void cCmdBusDialog::PrefixCheckboxChanged(int state)
{
  if (m_prefixGuard)
    return;
  // In a mixed bus only the members without the prefix get it: ticking turns "DATA:DATA_D0,D1"
  // into "DATA:DATA_D0,DATA_D1". Unticking then gives "DATA:D0,D1".
  const bool all = AllNetsHavePrefix();
  const bool remove = state == Qt::Unchecked && all;
  const bool add = state == Qt::Checked && !all;
  const QString text = m_form.line_name->text().toUpper();
  cBusName name(text);
  if (!text.trimmed().isEmpty() && name.Parse()) {
    if (name.GetSynonym().isEmpty()) {
      ShowError(TR("An alias must be defined before adding or removing the prefix"));
    } else {
      const QString prefix = name.GetSynonym() + QLatin1Char('_');
      QStringList members;
      for (const auto& member : name.GetMembers()) {
        QString stem = member->GetName();
        if (remove && stem.startsWith(prefix))
          stem = stem.mid(prefix.size());
        else if (add && !stem.startsWith(prefix))
          stem = prefix + stem;
        // The member is rebuilt with its old bounds, so the prefix changes the name and leaves the
        // range alone.
        members << cBusMember(stem, member->GetLow(), member->GetHigh()).GetText();
      }
      const QString built = name.GetSynonym() + QLatin1Char(':') + members.join(QLatin1Char(','));
      m_form.line_name->setText(built);
      SetSpecification(built);
    }
  }
  // This also runs after the error above. The refresh ends in SetPrefixCheckBox, which sets the
  // tick back to what the specification really says.
  RefreshLists(false);
  emit Changed();
}

// ---- OK and Cancel

bool cCmdBusDialog::ApplyField(oSegment* segment, const QString& description)
{
  // Validates the field and renames the bus with it. On false the specification is not taken over,
  // and a renaming that failed the net check has been undone.
  QString text = RemoveTrailing(m_form.line_name->text().trimmed(), QStringLiteral(",["));
  m_form.line_name->setText(text);
  oDrawing* drawing = GetDrawingOfParent();
  oBus* bus = segment ? segment->GetBus() : nullptr;
  cUndoHandler* log = m_parentWindow ? &m_parentWindow->GetUndoHandler() : nullptr;
  // Remembered to tell later whether the renaming recorded a step of its own.
  const int position = log ? log->GetUndoPosition() : 0;
  // Inside a step of the caller (the inspector's) the renaming is no step of its own:
  // taking it back must not undo the step before, and must not leave the renaming in.
  const bool nested = log && log->IsRecording();
  const int openEvents = nested ? log->GetOpenEventCount() : 0;
  if (!drawing || !ValidateBusSpecification(text, false, false) ||
      !ApplyBusName(drawing, bus, segment, description, text, true, false))
    return false;
  std::vector<oNet*> foreign;
  oSheet* sheet = drawing->GetCurrentSheet();
  // The segment is asked again, because the bus fetched before the renaming need not be its bus
  // any more.
  if (segment)
    bus = segment->GetBus();
  if (sheet && bus && bus->Parent() && sheet->CollectNetsTouchingBus(bus, foreign) > 0) {
    // Within a caller's step only the events added since openEvents are undone: with 3 open before
    // and 5 now, the last 2 go. Otherwise a whole step is undone, but only if the position has
    // grown; else the undo would hit the user's previous action.
    if (nested)
      log->UndoOpenEventsAfter(openEvents);
    else if (log && log->GetUndoPosition() > position)
      log->Undo(false);
    ShowError(ForeignNetsMessage());
    return false;
  }
  SetSpecification(text);
  return true;
}

void cCmdBusDialog::OkBtn()
{
  if (!m_command)
    return;
  // The dialog closes on success only, so after a refusal the user can correct the text.
  if (ApplyField(m_command->GetSegment(), m_command->GetCommandLine(QString())))
    accept();
}

void cCmdBusDialog::CancelBtn()
{
  reject();
}

// The inspector's way into ApplyField. The new name comes from the field, and outside the
// inspector the call does nothing and returns false.
bool cCmdBusDialog::ApplyToSelectedBus(oWire*, oSegment* segment)
{
  if (!m_inspector)
    return false;
  return ApplyField(segment, TR("Change Properties"));
}
