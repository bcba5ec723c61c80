/*
 * Binds keys to command text, either from the words of a command line or through two dialogs. On
 * the command line, WordParameter collects the key and the command, and Finish passes that one
 * pair to the editor window. In the dialogs, AfterParameters fills the list from the window's
 * pairs and hands the full set back if it was changed and confirmed. Assignments travel as a flat
 * string list with key text and command text alternating. The list gives the editor dialog every
 * pair but the edited one, then rebuilds itself from the result, so hidden built-in entries
 * survive an edit.
 */
#include "commands/d_assign.h"

#include "commands/u_fkeys.h"
#include "editor/editorwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "texttools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QPushButton>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <Qt>

namespace AssignCommand {

// The end of a command text that marks an assignment the editor brings itself.
constexpr QChar BuiltInMarker = QChar(0x0003);

bool IsBuiltIn(const QString& command)
{
  return command.endsWith(BuiltInMarker);
}

QString WithoutMarker(const QString& command)
{
  // The marker is one character at the very end, so cutting the last character is enough. A text
  // without it comes back unchanged, an empty one included.
  return IsBuiltIn(command) ? command.left(command.length() - 1) : command;
}

// The key name before its modifiers: "Ctrl+F10" becomes "F10Ctrl".
QString KeySortText(const QString& key)
{
  // The last plus sign splits the text, so several modifiers stay together in their order:
  // "Ctrl+Shift+F1" becomes "F1Ctrl+Shift".
  const int plus = key.lastIndexOf(QLatin1Char('+'));
  return plus < 0 ? key : key.mid(plus + 1) + key.left(plus);
}

// Index for index the order of modifierBoxes in the editor dialog, which is walked in step with
// this table. Reorder both together, or a box would stand for the wrong bit.
const int ModifierBits[4] = {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier};

} // namespace AssignCommand

using namespace AssignCommand;

// ---------------------------------------------------------------------------------
// The command

cCmdAssign::cCmdAssign()
{
}

cCommand::eCommandState cCmdAssign::Start()
{
  return csContinue;
}

cCommand::eCommandState cCmdAssign::WordParameter(const QString& text)
{
  // The first word is taken as the key and must parse, or the command stops. All words after it
  // belong to the command text.
  if (!m_haveKey) {
    // The parser says what is wrong with the key.
    if (!ParseFunctionKey(text, true, false))
      return csError;
    m_text1 = text;
    m_haveKey = true;
    return csNotForMe;
  }
  // The further words are joined by single blanks: "window" and "fit" become "window fit".
  if (!m_text2.isEmpty())
    m_text2 += QLatin1Char(' ');
  m_text2 += text;
  return csNotForMe;
}

cCommand::eCommandState cCmdAssign::AfterParameters()
{
  if (editorWindow) {
    cMenuAssign dialog(editorWindow, editorWindow->GetKeyAssignments());
    // A dialog that was cancelled, or confirmed without a change, leaves the window's table alone.
    // The pairs passed on are the complete set, built-in ones included, while Finish passes a
    // single pair.
    if (dialog.Execute(QPoint(-1, -1)) && dialog.IsModified())
      editorWindow->ApplyKeyAssignments(dialog.GetPairs(), false);
  }
  // Reached after a confirmed dialog as well as after a cancelled one. The assignments have been
  // handed over by now, so this result doesn't affect them.
  return Error(QString());
}

void cCmdAssign::Finish()
{
  if (!m_haveKey)
    return;
  // No command text unbinds the key.
  if (cEditorWindow* window = GetEditorWindow())
    window->ApplyKeyAssignments(QStringList{m_text1, m_text2}, true);
}

// ---------------------------------------------------------------------------------
// The list

cAssignListItem::cAssignListItem(QTreeWidget* tree, const QString& key, const QString& command)
    : QTreeWidgetItem(tree), key(key), command(command)
{
  // The two blanks keep the right-aligned key apart from the command column. They exist in the
  // shown text alone; sorting and GetPairs use the key field. That field must be set before the
  // body runs, because setting a text in a sorted tree can trigger a comparison at once.
  setText(0, key + QStringLiteral("  "));
  setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
  setText(1, command);
  // Hiding has an effect only on an item that already belongs to a tree, which the base
  // constructor has seen to.
  setHidden(IsBuiltIn(command));
}

bool cAssignListItem::operator<(const QTreeWidgetItem& other) const
{
  const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
  const auto* item = dynamic_cast<const cAssignListItem*>(&other);
  // The command column, and items of another type, compare by their shown text.
  if (column != 0 || !item)
    return QTreeWidgetItem::operator<(other);
  // Natural order puts F9 before F10, where a plain text comparison would put F10 first.
  return CompareNatural(KeySortText(key), KeySortText(item->key)) < 0;
}

cMenuAssign::cMenuAssign(QWidget* parent, const QStringList& pairs) : cDialog(parent, TR("Assign"))
{
  SetDialogName(QStringLiteral("Assign"), QSize(408, 408));
  tree = new QTreeWidget(this);
  tree->setColumnCount(2);
  tree->setHeaderLabels({TR("Key"), TR("Command")});
  tree->setRootIsDecorated(false);
  tree->setAlternatingRowColors(true);
  tree->setSortingEnabled(true);
  tree->sortByColumn(0, Qt::AscendingOrder);
  GetContentLayout()->addWidget(tree);
  auto* buttons = new QHBoxLayout;
  QPushButton* newButton = new QPushButton(TR("&New"), this);
  QPushButton* changeButton = new QPushButton(TR("&Change"), this);
  QPushButton* deleteButton = new QPushButton(TR("&Del"), this);
  for (QPushButton* button : {newButton, changeButton, deleteButton}) {
    // Push buttons in a dialog are auto-default, so without this the Enter key could press one of
    // them.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  buttons->addStretch();
  GetContentLayout()->addLayout(buttons);
  connect(newButton, &QPushButton::clicked, this, &cMenuAssign::New);
  connect(changeButton, &QPushButton::clicked, this, &cMenuAssign::Change);
  connect(deleteButton, &QPushButton::clicked, this, &cMenuAssign::Delete);
  connect(tree, &QTreeWidget::itemDoubleClicked, this, &cMenuAssign::Change);
  Fill(pairs, QString());
}

void cMenuAssign::Fill(const QStringList& pairs, const QString& current)
{
  // Deletes every item, so item pointers taken before this call are dead afterwards.
  tree->clear();
  QTreeWidgetItem* chosen = nullptr;
  // A key without a command at the end of the list is left out: of five strings, only those at 0
  // to 3 make entries.
  for (int i = 0; i + 1 < pairs.size(); i += 2) {
    auto* item = new cAssignListItem(tree, pairs.at(i), pairs.at(i + 1));
    if (!current.isEmpty() && pairs.at(i) == current)
      chosen = item;
  }
  // Without a match, the first entry in sorted order that isn't hidden becomes current, so that a
  // built-in one isn't picked unseen.
  if (!chosen)
    for (int i = 0; i < tree->topLevelItemCount() && !chosen; ++i)
      if (!tree->topLevelItem(i)->isHidden())
        chosen = tree->topLevelItem(i);
  if (chosen)
    tree->setCurrentItem(chosen);
  tree->resizeColumnToContents(0);
  tree->setFocus();
}

QStringList cMenuAssign::GetPairs() const
{
  QStringList pairs;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (const auto* item = dynamic_cast<const cAssignListItem*>(tree->topLevelItem(i)))
      pairs << item->GetKey() << item->GetCommand();
  return pairs;
}

void cMenuAssign::Edit(const cAssignListItem* item)
{
  // The editor looks for a clash of keys in these pairs. The edited item must be missing from
  // them, or keeping its key would count as a clash with itself. For a new assignment item is null
  // and all pairs go in.
  QStringList others;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (const auto* other = dynamic_cast<const cAssignListItem*>(tree->topLevelItem(i)); other && other != item)
      others << other->GetKey() << other->GetCommand();
  cMenuChangeAssign editor(this, item ? item->GetKey() : QString(), item ? item->GetCommand() : QString(), others);
  if (!editor.Execute(QPoint(-1, -1)))
    return;
  // Fill deletes the item that was edited, so item must not be used from here on.
  Fill(editor.GetPairs(), editor.GetKey());
  modified = true;
}

void cMenuAssign::New()
{
  Edit(nullptr);
}

void cMenuAssign::Change()
{
  if (const auto* item = dynamic_cast<const cAssignListItem*>(tree->currentItem()))
    Edit(item);
}

void cMenuAssign::Delete()
{
  // Deleting an item also takes it out of its tree, and with that out of GetPairs.
  if (QTreeWidgetItem* item = tree->currentItem()) {
    delete item;
    modified = true;
  }
}

// ---------------------------------------------------------------------------------
// The editor of one assignment

cMenuChangeAssign::cMenuChangeAssign(QWidget* parent, const QString& key, const QString& command,
                                     const QStringList& others)
    : cDialog(parent, key.isEmpty() ? TR("New key assignment") : TR("Change key assignment")), pairs(others)
{
  auto* keyGroup = new QGroupBox(TR("&Key"), this);
  auto* keyLayout = new QVBoxLayout(keyGroup);
  keyBox = new QComboBox(keyGroup);
  // A new assignment starts on an empty entry, which Ok refuses, so that a key has to be chosen
  // deliberately.
  if (key.isEmpty())
    keyBox->addItem(QString());
  keyBox->addItems(GetKeyNames());
  keyLayout->addWidget(keyBox);
  GetContentLayout()->addWidget(keyGroup);

  auto* modifierGroup = new QGroupBox(TR("Modifier"), this);
  auto* modifierLayout = new QHBoxLayout(modifierGroup);
  const QString names[4] = {TR("&Shift"), TR("&Ctrl"), TR("&Alt"), QStringLiteral("Meta")};
  for (int i = 0; i < 4; ++i) {
    modifierBoxes[i] = new QCheckBox(names[i], modifierGroup);
    modifierLayout->addWidget(modifierBoxes[i]);
  }
  // Meta is kept for a key that has it, but never offered.
  modifierBoxes[3]->setVisible(false);
  GetContentLayout()->addWidget(modifierGroup);

  auto* label = new QLabel(TR("Assigned comman&d"), this);
  commandEdit = new QLineEdit(WithoutMarker(command), this);
  label->setBuddy(commandEdit);
  GetContentLayout()->addWidget(label);
  GetContentLayout()->addWidget(commandEdit);

  if (key.isEmpty()) {
    keyBox->setCurrentIndex(0);
    return;
  }
  const int code = ParseFunctionKey(key, false, false);
  int modifiers = 0;
  // modifiers gathers all four bits, whether the key has them or not, to mask them off below. For
  // "Ctrl+F10" the Ctrl box is ticked and the name looked up in the list is that of F10 alone.
  for (int i = 0; i < 4; ++i) {
    modifierBoxes[i]->setChecked(code & ModifierBits[i]);
    modifiers |= ModifierBits[i];
  }
  const QString name = FormatKeyModifiers(code & ~modifiers, true);
  for (int i = keyBox->count() - 1; i >= 0; --i)
    if (keyBox->itemText(i) == name) {
      keyBox->setCurrentIndex(i);
      break;
    }
  commandEdit->setFocus();
}

void cMenuChangeAssign::Ok()
{
  if (keyBox->currentText().isEmpty()) {
    ShowError(TR("No key has been selected.\n\nPlease make a selection in the 'Key' field."));
    keyBox->setFocus();
    return;
  }
  // The bare key from the list and the ticked boxes make one code, and formatting that code gives
  // the key text. The search for a clash below compares exact texts, so it depends on this one
  // spelling.
  int code = ParseFunctionKey(keyBox->currentText(), false, true);
  for (int i = 0; i < 4; ++i)
    if (modifierBoxes[i]->isChecked())
      code |= ModifierBits[i];
  const QString key = FormatKeyModifiers(code, false);
  const QString command = commandEdit->text();
  if (command.isEmpty()) {
    ShowError(TR("No command has been entered.\n\nPlease enter a command in the 'Assigned command' field."));
    commandEdit->setFocus();
    return;
  }
  // A plain letter is offered by the list, but only Ctrl or Alt make it a key of its
  // own; the parser says so.
  if (!ParseFunctionKey(key, true, false))
    return;
  for (int i = 0; i + 1 < pairs.size(); i += 2) {
    if (pairs.at(i) != key)
      continue;
    const int answer =
      ShowMessage(mkWarning | mbYes | mbNo | mbCancel,
                  TR("'%1' is already used for '%2'.\n\nOverwrite assignment?").arg(key, WithoutMarker(pairs.at(i + 1))));
    // No leaves the dialog open for another key. Any answer but Yes, Cancel included, closes it
    // without a result, and pairs is still untouched.
    if (answer == mbNo)
      return;
    if (answer != mbYes) {
      reject();
      return;
    }
    // The overwritten pair goes before the new one is appended; otherwise the key would stand in
    // the list twice. The loop has to end here, as the indices have shifted.
    pairs.erase(pairs.begin() + i, pairs.begin() + i + 2);
    break;
  }
  pairs << key << command;
  keyText = key;
  accept();
}
