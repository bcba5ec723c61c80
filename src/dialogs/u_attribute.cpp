/*
 * Lets the user edit a list of attributes and describes where each one comes from. The owner fills
 * the list with AddAttribute(); New() and Change() hand a row to Edit(), which runs
 * cMenuAttrChange on it. That dialog checks the name and writes back through SetTexts(), which
 * also works out the row's origin icons, colours and editability again. Each row keeps its initial
 * name, value and display mode, so the owner can read the outcome from GetChanges(), deletedNames
 * and modified. The rows only point to the map of global values, which therefore has to outlive
 * them.
 */
#include "dialogs/u_attribute.h"

#include "controls/iconset.h"
#include "dialogs/widgets/treewidget.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_attribute.h"
#include "texttools.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace AttributeDialogs {
// Indexed by the display mode in the low flag bits, so the order is fixed. The texts are only
// marked here and translated when used.
const char* const DisplayNames[] = {QT_TR_NOOP("off"), QT_TR_NOOP("value"), QT_TR_NOOP("name"), QT_TR_NOOP("both")};

QString DisplayName(int mode)
{
  return mode >= 0 && mode < 4 ? TR(DisplayNames[mode]) : QString();
}
}  // namespace AttributeDialogs

void GetAttributeOrigin(int flags, const QString& defaultValue, const QString& value, bool variable,
                        const QString& globalValue, QIcon& originIcon, QIcon& overwriteIcon, QString& originText)
{
  static const struct {
    const char* text;
    const char* icon;
  } origins[] = {{QT_TR_NOOP("Globally defined by board"), "Brd"},
                 {QT_TR_NOOP("Globally defined by schematic"), "Sch"},
                 {QT_TR_NOOP("Defined by library"), "Lbr"},
                 {QT_TR_NOOP("Defined by part"), "WindowSymbol"},
                 {QT_TR_NOOP("Defined by element"), "WindowPackage"}},
    overwrites[] = {{QT_TR_NOOP("redefined by library (with same value)"), "AttrOverwriteLbrEqual"},
                    {QT_TR_NOOP("redefined by library (with different value)"), "AttrOverwriteLbr"},
                    {QT_TR_NOOP("redefined by part"), "AttrOverwritePart"},
                    {QT_TR_NOOP("redefined by part (overwrites constant value)"), "AttrOverwritePartConst"}};
  // Both numbers count from 1, and a kind of 0 means that nothing is redefined. A global
  // definition wins as origin; what the library, part or element adds to it shows up as the kind.
  int origin = 0;
  if (flags & afGlobal)
    origin = (flags & afBoard) ? 1 : 2;
  else
    origin = (flags & afLibrary) ? 3 : (flags & afPart) ? 4 : 5;
  int kind = 0;
  if ((flags & afGlobal) && (flags & afLibrary))
    kind = globalValue == defaultValue ? 1 : 2;
  // Replaces a kind set above. With afGlobal, afLibrary and afPart, global value "5", library
  // value "10" and value "7", the kind goes from 2 to 3, or to 4 for a constant attribute.
  if ((flags & afLibrary) && (flags & (afPart | afElement)) && value != defaultValue)
    kind = variable ? 3 : 4;
  // Kind 0 together with afGlobal means the library has no part in it, so the value is compared
  // with the global one.
  if (kind == 0 && (flags & afGlobal) && (flags & (afPart | afElement)) && value != globalValue)
    kind = 3;
  originText = TR(origins[origin - 1].text);
  originIcon = GetSvgIcon(QString::fromLatin1(origins[origin - 1].icon));
  // Clears an icon the caller may still hold from an earlier call, as kind 0 assigns none.
  overwriteIcon = QIcon();
  if (kind) {
    originText += QStringLiteral(",\n") + TR(overwrites[kind - 1].text);
    overwriteIcon = GetSvgIcon(QString::fromLatin1(overwrites[kind - 1].icon));
  }
}

bool IsValidAttributeName(const QString& name, bool report)
{
  for (int i = 0; i < name.size(); ++i) {
    const QChar c = name[i];
    // The code limit is needed because isLetterOrNumber() also accepts letters such as "Ä".
    const bool allowed = c.unicode() <= 126 && (c.isLetterOrNumber() || QStringLiteral("_-#").contains(c)) &&
                         !(i == 0 && c == QLatin1Char('-'));
    if (allowed)
      continue;
    // "AB C" fails at index 2; justified to a width of 3, the caret stands below the blank.
    if (report) {
      // The name is escaped for the rich text; the caret counts its own characters.
      ShowMessage(mkError | mbOk,
                  TR("<pre>%1\n%2</pre><br>Invalid character in attribute name.")
                    .arg(EscapeForRichText(name), QStringLiteral("^").rightJustified(i + 1)),
                  true);
    }
    return false;
  }
  return true;
}

bool AskForceOverwrite(const QString& name)
{
  return ShowMessage(mkWarning | mbYes | mbNo, TR("The attribute '%1' is defined constant.\n\nForce overwrite?").arg(name)) ==
         mbYes;
}

QValidator::State cAttrNameValidator::validate(QString& text, int& position) const
{
  Q_UNUSED(position);
  text = ToUpperAscii(text);
  // Intermediate lets the user empty the field while typing, whereas Invalid makes the line edit
  // refuse the input. That an empty name is not stored is seen to in cMenuAttrChange::Ok().
  if (text.isEmpty())
    return Intermediate;
  return IsValidAttributeName(text, false) ? Acceptable : Invalid;
}

cAttrNameValidator* GetAttrNameValidator()
{
  // Has no parent, and a line edit does not take ownership of its validator, so closing a dialog
  // leaves it intact for the next one.
  static cAttrNameValidator* validator = new cAttrNameValidator;
  return validator;
}

// ---------------------------------------------------------------------------
// cAttrListItem

cAttrListItem::cAttrListItem(QTreeWidget* tree, int listMode, int flags, const QString& name,
                             const QString& defaultValue, const QString& value, bool variable,
                             const cAttributeValues* globalValues)
    : QTreeWidgetItem(tree), globalRow(listMode == alGlobal), variable(variable),
      own(!(flags & afLibrary) && !(listMode == alElement && (flags & afPart))), globalValues(globalValues),
      initialName(name), initialValue(value), defaultValue(defaultValue), initialDisplayMode(flags & afDisplayMask),
      displayMode(flags & afDisplayMask), flags(flags)
{
  const QPalette palette = tree ? tree->palette() : QPalette();
  normal = palette.color(QPalette::Text);
  const QColor background = palette.color(QPalette::Base);
  // Darkens the lighter of the two colours to half its brightness, since black would stay black.
  // Black text on white gives a medium grey, and a dark palette gives a duller form of its light
  // text.
  dimmed = (background.value() > normal.value() ? background : normal).darker(200);
  // Comes last because SetTexts() uses the two colours as well as the flags and default value.
  SetTexts(name, value, displayMode);
}

cAttrListItem::~cAttrListItem() = default;

bool cAttrListItem::IsLocked() const
{
  // afInModule alone does not lock a row: 0x2080 (module and element) stays editable, 0x2040
  // (module and part) is locked.
  return (flags & afInModule) && (flags & (afLibrary | afPart | afSchematic));
}

int cAttrListItem::GetChanges() const
{
  // Compares with the initial state, so a value changed and changed back counts as unchanged. A
  // new value and a new display mode together give 2 | 4 = 6; a new row has an empty initial name
  // and so reports bit 1 once it is named.
  int changes = 0;
  if (GetName() != initialName)
    changes |= 1;
  if (GetValue() != initialValue)
    changes |= 2;
  if (!globalRow && displayMode != initialDisplayMode)
    changes |= 4;
  return changes;
}

void cAttrListItem::SetTexts(const QString& name, const QString& value, int mode)
{
  // A constant value becomes editable once it differs from its default: with default "10", the
  // value "10" is closed and "12" is open.
  valueEditable = variable || value != defaultValue;
  setText(0, name);
  setText(1, value.isNull() ? QString() : value);
  if (!globalRow) {
    QString globalValue;
    // Looked up under the new name, so renaming a row can set or clear afGlobal. Without a map the
    // flag stays as it was passed in.
    if (globalValues) {
      const auto global = globalValues->find(name);
      if (global != globalValues->end()) {
        flags |= afGlobal;
        globalValue = global.value();
      } else {
        flags &= ~afGlobal;
      }
    }
    QIcon origin, overwrite;
    QString tip;
    GetAttributeOrigin(flags, defaultValue, value, variable, globalValue, origin, overwrite, tip);
    setIcon(3, origin);
    setIcon(4, overwrite);
    setToolTip(3, tip);
    setToolTip(4, tip);
    // Only this member follows the change; the display bits in flags keep the initial mode.
    displayMode = mode;
    setText(2, AttributeDialogs::DisplayName(mode));
  }
  setForeground(0, own ? normal : dimmed);
  setForeground(1, valueEditable ? normal : dimmed);
  setForeground(2, displayEditable ? normal : dimmed);
}

// ---------------------------------------------------------------------------
// cMenuAttributes

cMenuAttributes::cMenuAttributes(QWidget* parent, const QString& objectName, int mode,
                                 const cAttributeValues* globalValues, int flags)
    : cDialog(parent, objectName == QLatin1String("*") ? TR("Global Attributes") : TR("Attributes of %1").arg(objectName),
              flags),
      globalList(objectName == QLatin1String("*")), mode(mode & ~alGlobal),
      tree(new cTreeWidget(nullptr,
                           QStringLiteral("Attribute.Header%1").arg(objectName == QLatin1String("*") ? 'G' : 'A'))),
      globalValues(globalValues)
{
  // The column count has to agree with SetTexts(), which fills columns 2 to 4 only for rows
  // outside the global list.
  if (globalList) {
    tree->setColumnCount(2);
    tree->setHeaderLabels({TR("Name"), TR("Value")});
  } else {
    tree->setColumnCount(5);
    tree->setHeaderLabels({TR("Name"), TR("Value"), TR("Display"), QString(), QString()});
    tree->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    tree->header()->setSectionResizeMode(4, QHeaderView::ResizeToContents);
  }
  tree->setRootIsDecorated(false);
  tree->header()->setSortIndicator(0, Qt::AscendingOrder);
  // Rows move as their names are set, so an index for GetItem() holds only until the next change.
  tree->setSortingEnabled(true);
  GetContentLayout()->addWidget(tree);
  newButton = AddButton(TR("&New"), QDialogButtonBox::ActionRole);
  changeButton = AddButton(TR("&Change"), QDialogButtonBox::ActionRole);
  delButton = AddButton(TR("&Del"), QDialogButtonBox::ActionRole);
  connect(newButton, &QPushButton::clicked, this, &cMenuAttributes::New);
  connect(changeButton, &QPushButton::clicked, this, &cMenuAttributes::Change);
  connect(delButton, &QPushButton::clicked, this, &cMenuAttributes::Del);
  connect(tree, &QTreeWidget::itemDoubleClicked, this, &cMenuAttributes::Change);
  connect(tree, &QTreeWidget::currentItemChanged, this, &cMenuAttributes::CurrentChanged);
  // Sets the buttons for the empty list, before any row has become current.
  CurrentChanged(nullptr);
  SetDialogName(QStringLiteral("Attributes"), QSize(408, 408));
}

void cMenuAttributes::AddAttribute(int flags, const QString& name, const QString& defaultValue, const QString& value,
                                   bool variable)
{
  new cAttrListItem(tree, globalList ? alGlobal : mode, flags, name, defaultValue, value, variable, globalValues);
  // Each call makes the first row in sort order current, so SelectAttribute() has to follow the
  // last AddAttribute().
  tree->setCurrentItem(tree->topLevelItem(0));
}

void cMenuAttributes::SelectAttribute(const QString& name)
{
  if (name.isEmpty())
    return;
  const QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive, 0);
  if (found.size() == 1) {
    tree->setCurrentItem(found.first());
    return;
  }
  auto* row = new cAttrListItem(tree, globalList ? alGlobal : mode, 0, QString(), QString(), QString(), true, nullptr);
  // Sets the cell alone and leaves the initial name empty, so the row counts as new in
  // GetChanges() and Del().
  row->setText(0, name);
  tree->setCurrentItem(row);
}

cAttrListItem* cMenuAttributes::GetItem(int index) const
{
  // Null past the last row, which callers can use to end a loop. The cast relies on the tree
  // holding nothing but cAttrListItem rows.
  return static_cast<cAttrListItem*>(tree->topLevelItem(index));
}

void cMenuAttributes::Ok()
{
  accept();
}

void cMenuAttributes::CurrentChanged(QTreeWidgetItem* Item)
{
  auto* row = static_cast<cAttrListItem*>(Item);
  changeButton->setEnabled(!row || !row->IsFixed());
  delButton->setEnabled(row && !row->IsFixed() && row->IsOwn() && !row->IsLocked());
}

void cMenuAttributes::New()
{
  // The list modes have the values of the origin flags (alPart 64 is afPart, alElement 128 is
  // afElement), so the mode also serves as the new row's flags, with display "off". The row is in
  // the tree before the dialog opens, and Edit() deletes it again on cancel.
  auto* row =
    new cAttrListItem(tree, globalList ? alGlobal : mode, mode, QString(), QString(), QString(), true, globalValues);
  Edit(row, false);
}

void cMenuAttributes::Change()
{
  auto* row = static_cast<cAttrListItem*>(tree->currentItem());
  // Tested here as well because a double click gets here even while the button is disabled.
  if (row && !row->IsFixed())
    Edit(row, true);
}

void cMenuAttributes::Edit(cAttrListItem* row, bool change)
{
  cMenuAttrChange dialog(this, row, change, globalList, &boardNames, row->IsLocked());
  if (dialog.Execute())
    modified = true;
  else if (!change)
    delete row;
  if (GetOkButton())
    GetOkButton()->setFocus();
}

void cMenuAttributes::Del()
{
  auto* row = static_cast<cAttrListItem*>(tree->currentItem());
  if (!row || !row->IsOwn() || row->IsFixed())
    return;
  // Records the name the row came with: one loaded as "A" and renamed to "B" is noted as "A". A
  // row added in this session has no initial name and leaves no trace.
  if (!row->GetInitialName().isEmpty()) {
    deletedNames << row->GetInitialName();
    modified = true;
  }
  delete row;
  if (GetOkButton())
    GetOkButton()->setFocus();
}

// ---------------------------------------------------------------------------
// cMenuAttrChange

cMenuAttrChange::cMenuAttrChange(cMenuAttributes* list, cAttrListItem* row, bool change, bool global,
                                 cAttributeValues* boardNames, bool locked)
    : cDialog(list, change ? TR("Change attribute") : TR("New attribute")), list(list), row(row), change(change),
      global(global), nameEdit(new cLineEdit), valueEdit(new cLineEdit), boardNames(boardNames), locked(locked)
{
  auto* fields = new QWidget;
  auto* grid = new QGridLayout(fields);
  grid->setContentsMargins(0, 0, 0, 0);
  nameEdit->setValidator(GetAttrNameValidator());
  grid->addWidget(new QLabel(TR("Name")), 0, 0);
  grid->addWidget(nameEdit, 0, 1);
  grid->addWidget(new QLabel(TR("Value")), 1, 0);
  grid->addWidget(valueEdit, 1, 1);
  // Offered only for an inherited attribute with a default to return to. The test is for null, so
  // an empty default still counts as one.
  if (!global && !locked && !row->IsOwn() && !row->GetDefaultValue().isNull()) {
    userBox = new QComboBox;
    userBox->addItems({TR("default value"), TR("user defined")});
    grid->addWidget(userBox, 2, 1);
    // activated() is emitted for a choice by the user, not for setCurrentIndex(), so
    // ValueChanged() can set the box without starting UserDefined().
    connect(userBox, qOverload<int>(&QComboBox::activated), this, &cMenuAttrChange::UserDefined);
  }
  if (!global) {
    displayBox = new QComboBox;
    // The box index is the display mode itself, and Ok() passes it on unchanged.
    for (int mode = 0; mode < 4; ++mode)
      displayBox->addItem(AttributeDialogs::DisplayName(mode));
    displayBox->setEnabled(row->IsDisplayEditable());
    grid->addWidget(new QLabel(TR("Display")), 3, 0);
    grid->addWidget(displayBox, 3, 1);
  }
  GetContentLayout()->addWidget(fields);
  nameEdit->setEnabled(!locked && row->IsOwn());
  valueEdit->setEnabled(!locked && row->IsValueEditable());
  nameEdit->setText(row->GetName());
  valueEdit->setText(row->GetValue());
  if (displayBox)
    displayBox->setCurrentIndex(row->GetDisplayMode());
  // Called by hand to set the box for the first time, as the signal is connected only afterwards.
  ValueChanged(row->GetValue());
  connect(valueEdit, &QLineEdit::textChanged, this, &cMenuAttrChange::ValueChanged);
  (change ? valueEdit : nameEdit)->setFocus();
  SetDialogName(QStringLiteral("AttributeChange"), QSize());
}

void cMenuAttrChange::ValueChanged(const QString& text)
{
  // The box follows the text: with default "10", typing "12" selects "user defined" and typing
  // "10" again selects "default value".
  if (userBox)
    userBox->setCurrentIndex(text == row->GetDefaultValue() ? 0 : 1);
}

void cMenuAttrChange::UserDefined(int index)
{
  if (index == 1) {
    // A constant value is opened only after a Yes; otherwise the box goes back and the field stays
    // closed.
    if (!row->IsValueEditable() && !AskForceOverwrite(row->GetName())) {
      userBox->setCurrentIndex(0);
      return;
    }
    valueEdit->setEnabled(true);
    return;
  }
  if (!row->GetDefaultValue().isNull())
    valueEdit->setText(row->GetDefaultValue());
  // The row still has its state from before the dialog, so a constant that had not been
  // overwritten is closed again.
  valueEdit->setEnabled(row->IsValueEditable());
}

void cMenuAttrChange::Ok()
{
  if (!AcceptItems(true))
    return;
  const QString name = nameEdit->text();
  if (name.isEmpty())
    return;
  if (IsReservedAttributeName(name)) {
    ShowError(TR("Reserved attribute name: '%1'").arg(name));
    return;
  }
  // Initial names count too: after "A" was renamed to "B", a new "A" is refused. A deleted row is
  // no longer in the list, so its name is free again.
  for (int i = 0; cAttrListItem* other = list->GetItem(i); ++i)
    if (other != row && (other->GetName() == name || other->GetInitialName() == name)) {
      ShowError(TR("Attribute name '%1' is already in use!").arg(name));
      return;
    }
  if (boardNames && boardNames->contains(name)) {
    if (change) {
      ShowError(TR("Attribute name '%1' is already used in the board!").arg(name));
      return;
    }
    if (ShowMessage(mkWarning | mkSecondIsDefault | mbYes | mbNo,
                    TR("The attribute '%1' is already defined in the board with value '%2'!\n\nOverwrite?")
                      .arg(name, boardNames->value(name))) != mbYes)
      return;
    // Otherwise a later Change() of this same row would be refused by the test above.
    boardNames->remove(name);
  }
  // The mode is -1 in the global list, where SetTexts() ignores it. The row is written before the
  // dialog closes, so it is up to date when Edit() sets modified.
  row->SetTexts(name, valueEdit->text(), displayBox ? displayBox->currentIndex() : -1);
  cDialog::Ok();
}
