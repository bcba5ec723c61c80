/*
 * Shows one condition as a line of boxes and writes it out as text. Choosing a property decides
 * which value input, operators and negation box are offered. A change to a box reports to the tab
 * when updateCounter is 0, so code that changes several boxes raises the counter first and lowers
 * it at the end. The buttons go through the tab's composer, because adding, removing or shifting
 * affects neighbouring rows too.
 */
#include "UI/Common/filterconditionrow.h"

#include "Document/DesignDocument.h"
#include "UI/Common/designmanagerfiltertab.h"
#include "UI/Common/filtercomposer.h"
#include "controls/iconset.h"
#include "UI/QueryFilter/filterproperties.h"
#include "kelvoassert.h"
#include "model/o_drawin.h"
#include "model/o_pad.h"
#include "model/o_schema.h"
#include "model/o_via.h"
#include "model/objecttypes.h"
#include "UI/QueryFilter/o_queryfilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QSize>
#include <QSizePolicy>
#include <QStyleOptionViewItem>

ComboView::ComboView(QWidget* parent) : QListView(parent) {}

// Starts from the base options, so only alignment and icon position differ from a plain list.
QStyleOptionViewItem ComboView::viewOptions() const
{
  QStyleOptionViewItem options = QListView::viewOptions();
  options.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  options.decorationAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  options.decorationPosition = QStyleOptionViewItem::Left;
  return options;
}

void SelectComboItemByText(QComboBox* combo, const QString& text)
{
  if (!combo)
    return;
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
      // A changed index fires the combo's signal, and through it a row's slots. Callers that must
      // stay quiet raise the row's counter beforehand.
      combo->setCurrentIndex(i);
      return;
    }
}

namespace FilterRowDetail {

// Functions and flags: the criteria written without an operator.
bool IsFunctionOrFlag(const FilterPropertyInfo* info)
{
  // LoadExpression tests the same bound of 12 when it sets the NOT box, so the two must change
  // together. A null property counts as one with an operator.
  return info && info->code > 12;
}

QPushButton* MakeRowButton(QWidget* parent, const char* name)
{
  auto* button = new QPushButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setFlat(true);
  button->setFixedSize(25, 26);
  return button;
}

void SetRowButtonIcon(QPushButton* button, const QIcon& icon, const QSize& size)
{
  button->setText(QString());
  button->setIcon(icon);
  button->setIconSize(size);
  button->setFixedSize(25, 25);
}

QComboBox* MakeRowCombo(QWidget* parent, const char* name)
{
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QLatin1String(name));
  combo->setFixedHeight(26);
  combo->setMinimumWidth(40);
  return combo;
}

}  // namespace FilterRowDetail

// The order matters: the document decides which properties are listed, and the widgets must exist
// before they are filled. Signals are connected last, so filling the boxes triggers no slot, and
// SlotTypeChanged is called by hand to set up the first property. The row has no parent until a
// layout takes it.
FilterConditionRow::FilterConditionRow(DesignManagerFilterTab* tab, IDesignDocument* document) : tab(tab)
{
  using namespace FilterRowDetail;
  SetDocument(document);
  BuildForm();
  SetRowButtonIcon(btnLeftIndent, SvgIcons::FilterOutdent, QSize(20, 20));
  SetRowButtonIcon(btnRightIndent, SvgIcons::FilterIndent, QSize(20, 20));
  SetRowButtonIcon(btnAdd, SvgIcons::FilterPlus, QSize(16, 16));
  SetRowButtonIcon(btnRemove, SvgIcons::FilterMinus, QSize(16, 16));
  negationCheckbox->hide();
  negationCheckbox->setChecked(false);
  dropCondTarget->setView(new ComboView(dropCondTarget));
  FillPropertyList();
  SetIndentLevel(0);
  RaiseUpdateCounter();
  SlotTypeChanged(dropCondType->currentText());
  // A plain decrement, since LowerUpdateCounter would notify the tab about a row still under
  // construction. SlotTypeChanged takes the counter from 1 to 2 and back to 1, so it stays quiet
  // as well.
  --updateCounter;

  connect(dropCondType, qOverload<const QString&>(&QComboBox::currentIndexChanged), this,
          &FilterConditionRow::SlotTypeChanged);
  connect(dropCondField, &QLineEdit::textChanged, this, &FilterConditionRow::SlotFieldChanged);
  connect(dropCondTarget, qOverload<const QString&>(&QComboBox::currentIndexChanged), this,
          &FilterConditionRow::SlotTargetDropChanged);
  connect(dropCondOp1, qOverload<const QString&>(&QComboBox::currentIndexChanged), this,
          &FilterConditionRow::SlotOp1Changed);
  connect(dropCondOp3, qOverload<const QString&>(&QComboBox::currentIndexChanged), this,
          &FilterConditionRow::SlotOp3Changed);
  connect(dropCondOp2, qOverload<const QString&>(&QComboBox::currentIndexChanged), this,
          &FilterConditionRow::SlotOp2Changed);
  connect(negationCheckbox, &QCheckBox::stateChanged, this, &FilterConditionRow::SlotUnaryNegationChanged);
  connect(btnAdd, &QPushButton::clicked, this, &FilterConditionRow::SlotBtnPlusClicked);
  connect(btnRemove, &QPushButton::clicked, this, &FilterConditionRow::SlotBtnMinusClicked);
  connect(btnLeftIndent, &QPushButton::clicked, this, &FilterConditionRow::SlotBtnOutdent);
  connect(btnRightIndent, &QPushButton::clicked, this, &FilterConditionRow::SlotBtnIndent);
}

void FilterConditionRow::BuildForm()
{
  using namespace FilterRowDetail;
  setObjectName(QStringLiteral("FilterConditionRow"));
  setMinimumSize(200, 30);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  btnLeftIndent = MakeRowButton(this, "btnLeftIndent");
  btnRightIndent = MakeRowButton(this, "btnRightIndent");
  spacer = new QWidget(this);
  spacer->setObjectName(QStringLiteral("spacer"));
  dropCondOp1 = MakeRowCombo(this, "dropCondOp1");
  negationCheckbox = new QCheckBox(this);
  negationCheckbox->setObjectName(QStringLiteral("negationCheckbox"));
  negationCheckbox->setStyleSheet(QStringLiteral("margin-right: 10; margin-left: 4;"));
  dropCondType = MakeRowCombo(this, "dropCondType");
  dropCondOp2 = MakeRowCombo(this, "dropCondOp2");
  dropCondTarget = MakeRowCombo(this, "dropCondTarget");
  dropCondField = new QLineEdit(this);
  dropCondField->setObjectName(QStringLiteral("dropCondField"));
  dropCondField->setFixedHeight(26);
  dropCondField->setMinimumWidth(30);
  dropCondOp3 = MakeRowCombo(this, "dropCondOp3");
  btnAdd = MakeRowButton(this, "btnAdd");
  btnRemove = MakeRowButton(this, "btnRemove");
  // The order in this list is the order of the widgets from left to right.
  for (QWidget* widget : std::initializer_list<QWidget*>{btnLeftIndent, btnRightIndent, spacer, dropCondOp1,
                                                         negationCheckbox, dropCondType, dropCondOp2, dropCondTarget,
                                                         dropCondField, dropCondOp3, btnAdd, btnRemove})
    layout->addWidget(widget);
  // The joining operators and the property name are words of the language itself.
  dropCondOp1->addItems({QStringLiteral("AND"), QStringLiteral("OR")});
  dropCondOp3->addItems({QStringLiteral("AND"), QStringLiteral("OR")});
  negationCheckbox->setText(tr("NOT"));
  btnLeftIndent->setToolTip(tr("Outdent"));
  btnRightIndent->setToolTip(tr("Indent"));
  btnAdd->setToolTip(tr("Add a condition below"));
  btnRemove->setToolTip(tr("Remove this condition"));
}

// The four fixed names come first and are offered for every document; names from the registry
// follow if they apply to the schematic or board. Positions matter: the constructor starts with
// index 0, ObjectType, and AddRowAfter picks index 1, Name.
void FilterConditionRow::FillPropertyList()
{
  dropCondType->clear();
  QStringList names{QStringLiteral("ObjectType"), QStringLiteral("Name"), QStringLiteral("Value"),
                    QStringLiteral("InFilter")};
  if (schematic || board)
    for (const auto& entry : FilterPropertyRegistry::Instance().GetProperties())
      if (!names.contains(entry.first) &&
          oQueryFilter::IsPropertyApplicable(schematic != nullptr, board != nullptr, entry.second))
        names << entry.first;
  dropCondType->addItems(names);
  dropCondType->setCurrentIndex(0);
}

// Changes the pointers only. The property list is filled once, in the constructor, and is not
// rebuilt here.
void FilterConditionRow::SetDocument(IDesignDocument* newDocument)
{
  document = newDocument;
  drawing = dynamic_cast<oDrawing*>(newDocument);
  schematic = drawing ? drawing->GetSchematic() : nullptr;
  board = drawing ? drawing->GetBoard() : nullptr;
}

// Neither checks the range nor notifies the tab; the button slots test the level first. The spacer
// grows by 20 pixels a level from a base of 20, so level 2 gives 60.
void FilterConditionRow::SetIndentLevel(int level)
{
  indentLevel = level;
  spacer->setFixedWidth(20 * level + 20);
}

void FilterConditionRow::ConfigureForProperty(const FilterPropertyInfo* property)
{
  if (FilterRowDetail::IsFunctionOrFlag(property)) {
    dropCondOp2->hide();
    negationCheckbox->show();
  } else {
    dropCondOp2->show();
    negationCheckbox->hide();
    // Clears a tick left from a function or flag, so it does not return unseen when such a
    // property is chosen again. If the box was ticked, this fires its signal, which
    // SlotTypeChanged silences with the counter.
    negationCheckbox->setChecked(false);
  }
}

// The flag is kept beside the widget's state because Qt reports a widget as not visible until its
// parents are shown, while ConditionText must work for a row not yet on screen.
void FilterConditionRow::ShowFirstOperator()
{
  dropCondOp1->show();
  firstOperatorShown = true;
}

void FilterConditionRow::HideFirstOperator()
{
  dropCondOp1->hide();
  firstOperatorShown = false;
}

void FilterConditionRow::ShowLastOperator()
{
  dropCondOp3->show();
  lastOperatorShown = true;
}

void FilterConditionRow::HideLastOperator()
{
  dropCondOp3->hide();
  lastOperatorShown = false;
}

// Notifies the tab through textChanged if the text differs and the counter is 0.
void FilterConditionRow::SetFieldText(const QString& text)
{
  dropCondField->setText(text);
}

// Reads the input that matches the property's kind, so a leftover value in the hidden one never
// reaches the expression.
QString FilterConditionRow::ValueText() const
{
  switch (GetFilterPropertyInputKind(dropCondType->currentText())) {
  case FilterPropertyInfo::fiText: return dropCondField->text();
  case FilterPropertyInfo::fiList: return dropCondTarget->currentText();
  default: return QString();
  }
}

// Writes a comparison as "(property operator value)". A function or flag has no operator, and its
// value is left out when empty; negated, a property P with value V and a last operator AND gives
// "(!(P V)) AND". A hidden last operator leaves a trailing blank, which ComposeText trims.
QString FilterConditionRow::ConditionText() const
{
  const QString property = dropCondType->currentText();
  const QString value = ValueText();
  const QString head = firstOperatorShown ? dropCondOp1->currentText() + QLatin1Char(' ') : QString();
  const QString tail = lastOperatorShown ? dropCondOp3->currentText() : QString();
  if (FilterRowDetail::IsFunctionOrFlag(GetFilterPropertyInfo(property))) {
    const bool negated = negationCheckbox->isChecked();
    QString text = head;
    if (negated)
      text += QStringLiteral("(!");
    text += QLatin1Char('(') + property;
    if (!value.isEmpty())
      text += QLatin1Char(' ') + value;
    text += QLatin1Char(')');
    if (negated)
      text += QLatin1Char(')');
    return text + QLatin1Char(' ') + tail;
  }
  return head + QLatin1Char('(') + property + QLatin1Char(' ') + dropCondOp2->currentText() + QLatin1Char(' ') +
         value + QStringLiteral(") ") + tail;
}

// Without a composer the limit is 0, so only level 0 is allowed. The cast is there because
// MaxIndent takes a non-const pointer, which it uses just to find the row in the list.
bool FilterConditionRow::IsLevelAllowed(int level) const
{
  const FilterComposer* composer = Composer();
  const int limit = composer ? composer->MaxIndent(const_cast<FilterConditionRow*>(this)) : 0;
  return level >= 0 && level <= limit;
}

FilterComposer* FilterConditionRow::Composer() const
{
  return tab ? tab->GetComposer() : nullptr;
}

void FilterConditionRow::NotifyTab()
{
  if (tab)
    tab->UpdateFromComposer();
}

// Only the step from 1 to 0 notifies, so nested raises lead to one notification at the outermost
// end. A counter already at 0 stays there and nothing is sent.
void FilterConditionRow::LowerUpdateCounter()
{
  if (updateCounter > 0 && --updateCounter == 0)
    NotifyTab();
}

// Rebuilds the inputs for the chosen property. The operator and value lists are refilled, so their
// earlier choices are lost, while text typed in the field is kept. An unknown property leaves the
// row unchanged.
void FilterConditionRow::SlotTypeChanged(const QString& text)
{
  const FilterPropertyInfo* property = GetFilterPropertyInfo(text);
  if (!KELVO_ASSERT(property != nullptr))
    return;
  // Clearing and filling the boxes below fires their signals; with the counter raised, the tab
  // hears of the whole change once, at the end.
  RaiseUpdateCounter();
  switch (property->inputKind) {
  case FilterPropertyInfo::fiList:
    dropCondTarget->show();
    dropCondField->hide();
    break;
  case FilterPropertyInfo::fiText:
    dropCondTarget->hide();
    dropCondField->show();
    break;
  default:
    dropCondTarget->hide();
    dropCondField->hide();
    break;
  }
  dropCondOp2->clear();
  if (property->operators)
    dropCondOp2->addItems(*property->operators);
  if (property->inputKind == FilterPropertyInfo::fiList) {
    dropCondTarget->clear();
    if (text == QLatin1String("ObjectType")) {
      for (const QString& name : GetFilterObjectTypeNames(drawing))
        dropCondTarget->addItem(GetObjectTypeIcon(FindObjectTypeByCompactName(name)), name);
      // The starting choice is Part for a schematic and Device for anything else.
      SelectComboItemByText(dropCondTarget, schematic ? QStringLiteral("Part") : QStringLiteral("Device"));
    } else {
      // List properties other than ObjectType and ViaShape get the pad shapes, so a new list
      // property with other values needs its own branch here.
      const char* const* words = text == QLatin1String("ViaShape") ? ViaShapeNames : PadShapeNames;
      // The name tables end with a null pointer, and empty names in them are not offered.
      for (int i = 0; words[i]; ++i)
        if (*words[i])
          dropCondTarget->addItem(QLatin1String(words[i]));
      if (board)
        dropCondTarget->setCurrentIndex(0);
    }
  }
  ConfigureForProperty(property);
  LowerUpdateCounter();
}

// This slot and the others for the value, operator and NOT boxes follow one rule: they notify the
// tab unless a larger change is in progress.
void FilterConditionRow::SlotFieldChanged(const QString&)
{
  if (updateCounter == 0)
    NotifyTab();
}

void FilterConditionRow::SlotTargetDropChanged(const QString&)
{
  if (updateCounter == 0)
    NotifyTab();
}

void FilterConditionRow::SlotOp1Changed(const QString&)
{
  if (updateCounter == 0)
    NotifyTab();
}

void FilterConditionRow::SlotOp3Changed(const QString&)
{
  if (updateCounter == 0)
    NotifyTab();
}

void FilterConditionRow::SlotOp2Changed(const QString&)
{
  if (updateCounter == 0)
    NotifyTab();
}

// Also reached when ConfigureForProperty clears the tick during a change of property; the raised
// counter keeps it quiet then.
void FilterConditionRow::SlotUnaryNegationChanged(int)
{
  if (updateCounter == 0)
    NotifyTab();
}

void FilterConditionRow::SlotBtnPlusClicked()
{
  if (FilterComposer* composer = Composer())
    composer->AddRowAfter(this);
}

void FilterConditionRow::SlotBtnMinusClicked()
{
  if (FilterComposer* composer = Composer())
    composer->RemoveRow(this);
}

void FilterConditionRow::SlotBtnOutdent()
{
  if (!IsLevelAllowed(indentLevel - 1))
    return;
  // The row's own level changes first, because the composer picks the rows to move by comparing
  // them with the new level. The composer then notifies the tab, so nothing is sent from here.
  SetIndentLevel(indentLevel - 1);
  if (FilterComposer* composer = Composer())
    composer->OutdentFollowing(this);
}

void FilterConditionRow::SlotBtnIndent()
{
  // With the row above at level 1, this row may reach level 2 but not 3; the first row stays at 0.
  if (!IsLevelAllowed(indentLevel + 1))
    return;
  SetIndentLevel(indentLevel + 1);
  if (FilterComposer* composer = Composer())
    composer->IndentFollowing(this);
}
