/*
 * Turns condition rows into filter text and filter text back into rows, using the list of rows
 * that the tab owns. LoadExpression appends rows from parsed conditions and a skeleton, the
 * expression with each condition replaced by its number. BuildLayout then places the rows on
 * screen, and ComposeText reads them back as text. Adding, removing and shifting rows end in
 * AfterRowEdit, which first settles the operators each row shows and then tells the tab. Except
 * for MaxIndent, work on the rows needs both a tab and a document.
 */
#include "UI/Common/filtercomposer.h"

#include "Document/DesignDocument.h"
#include "UI/Common/designmanagerfiltertab.h"
#include "UI/Common/filterconditionrow.h"
#include "UI/QueryFilter/filterproperties.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/objecttypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QVBoxLayout>

#include <algorithm>

FilterComposer::FilterComposer(QWidget* parent) : QWidget(parent) {}

void FilterComposer::SetFilterTab(DesignManagerFilterTab* newTab)
{
  tab = newTab;
}

// A null document, or one that is not an oDrawing, leaves the derived pointers null. Rows already
// made keep the document they were built with.
void FilterComposer::SetDocument(IDesignDocument* newDocument)
{
  document = newDocument;
  drawing = dynamic_cast<oDrawing*>(newDocument);
  schematic = drawing ? drawing->GetSchematic() : nullptr;
  board = drawing ? drawing->GetBoard() : nullptr;
}

// Points at the tab's own list, so a change made through it is seen by the tab at once. It is null
// without a tab, so callers check before they dereference it.
QList<FilterConditionRow*>* FilterComposer::Rows() const
{
  return tab ? &tab->GetConditionRows() : nullptr;
}

void FilterComposer::BuildLayout()
{
  if (!IsReady())
    return;
  if (!rowLayout) {
    rowLayout = new QVBoxLayout(this);
    rowLayout->setAlignment(Qt::AlignTop);
    rowLayout->setSpacing(0);
    setMinimumHeight(20);
  }
  QList<FilterConditionRow*>& rows = *Rows();
  if (rows.isEmpty())
    rows.append(new FilterConditionRow(tab, document));
  // Rows are created without a parent; inserting them here makes the composer their parent. Rows
  // from LoadExpression first reach the layout in this loop.
  for (int i = 0; i < rows.size(); ++i)
    rowLayout->insertWidget(i, rows.at(i));
  UpdateOperatorVisibility();
}

void FilterComposer::ClearRows()
{
  if (!IsReady())
    return;
  QList<FilterConditionRow*>& rows = *Rows();
  while (!rows.isEmpty()) {
    // The row leaves the list before it is deleted, so the list never holds a dangling pointer.
    // Deletion is immediate here, unlike in RemoveRow, so a row's own signal handler must not lead
    // to this method.
    FilterConditionRow* row = rows.takeFirst();
    if (rowLayout)
      rowLayout->removeWidget(row);
    delete row;
  }
}

// Visibility comes first because ConditionText writes only the operators that are shown. The tab
// is used unchecked: callers have already passed IsReady.
void FilterComposer::AfterRowEdit()
{
  UpdateOperatorVisibility();
  tab->UpdateFromComposer();
}

void FilterComposer::AddRowAfter(FilterConditionRow* row)
{
  if (!IsReady())
    return;
  QList<FilterConditionRow*>& rows = *Rows();
  const int position = rows.indexOf(row);
  if (position < 0)
    return;
  auto* added = new FilterConditionRow(tab, document);
  added->SetIndentLevel(row->GetIndentLevel());
  // Index 1 is Name in the list that FillPropertyList builds. The change already notifies the tab
  // once, before the new row is in the list; AfterRowEdit notifies it again afterwards.
  added->TypeCombo()->setCurrentIndex(1);
  // The new row takes over a block nested below the old one: levels 0, 1 become 0, 0, 1.
  rows.insert(position + 1, added);
  if (rowLayout) {
    const int shown = rowLayout->indexOf(row);
    rowLayout->insertWidget(shown < 0 ? rowLayout->count() : shown + 1, added);
  }
  AfterRowEdit();
}

void FilterComposer::RemoveRow(FilterConditionRow* row)
{
  if (!IsReady())
    return;
  QList<FilterConditionRow*>& rows = *Rows();
  const int position = rows.indexOf(row);
  if (position < 0 || rows.size() < 2)
    return;
  // The block under the removed row moves up one level, so no gap in depth is left. Removing the
  // second row of levels 0, 1, 2, 1 gives 0, 1, 1. The loop must run while the row is still in the
  // list, since it counts from its position.
  for (int i = position + 1; i < rows.size() && rows.at(i)->GetIndentLevel() > row->GetIndentLevel(); ++i)
    rows.at(i)->SetIndentLevel(rows.at(i)->GetIndentLevel() - 1);
  rows.removeAt(position);
  if (rowLayout)
    rowLayout->removeWidget(row);
  row->hide();
  row->deleteLater();
  AfterRowEdit();
}

void FilterComposer::IndentFollowing(FilterConditionRow* row)
{
  ShiftFollowing(row, 0, +1);
}

void FilterComposer::OutdentFollowing(FilterConditionRow* row)
{
  ShiftFollowing(row, 2, -1);
}

// The row's own level must already be changed, since the limit counts from the new level. Both
// callers thus move just the rows that were deeper than the old level: indenting a row from 1 to 2
// shifts followers at 2 or more, and outdenting one from 2 to 1 shifts followers at 3 or more.
void FilterComposer::ShiftFollowing(FilterConditionRow* row, int minimumDepth, int step)
{
  if (!IsReady())
    return;
  QList<FilterConditionRow*>& rows = *Rows();
  const int position = rows.indexOf(row);
  if (position < 0)
    return;
  for (int i = position + 1; i < rows.size() && rows.at(i)->GetIndentLevel() >= row->GetIndentLevel() + minimumDepth; ++i)
    rows.at(i)->SetIndentLevel(rows.at(i)->GetIndentLevel() + step);
  AfterRowEdit();
}

int FilterComposer::MaxIndent(FilterConditionRow* row) const
{
  if (!tab)
    return 0;
  const QList<FilterConditionRow*>& rows = *Rows();
  const int position = rows.indexOf(row);
  if (position <= 0)
    return 0;
  return rows.at(position - 1)->GetIndentLevel() + 1;
}

// Gives each join between two rows a single operator box. Where the next row is shallower, the
// operator belongs to that next row's first box; otherwise it is the upper row's last box. With
// levels 0, 1, 0, the first row shows its last operator, the second shows none and the third shows
// its first. LoadExpression fills the boxes by the same rule.
void FilterComposer::UpdateOperatorVisibility()
{
  if (!IsReady())
    return;
  const QList<FilterConditionRow*>& rows = *Rows();
  for (int i = 0; i < rows.size(); ++i) {
    FilterConditionRow* row = rows.at(i);
    const int level = row->GetIndentLevel();
    row->HideFirstOperator();
    row->ShowLastOperator();
    if (i > 0 && rows.at(i - 1)->GetIndentLevel() > level) {
      row->ShowFirstOperator();
      row->ShowLastOperator();
    }
    if (i + 1 < rows.size() && rows.at(i + 1)->GetIndentLevel() < level)
      row->HideLastOperator();
    if (i + 1 == rows.size())
      row->HideLastOperator();
  }
}

// A step deeper opens two parentheses, one before the condition and one after its operator, so
// each level left closes two. Conditions A, B, C at levels 0, 1, 0 joined by AND give "((A) AND
// ((B))) AND (C)". A step opens just one pair whatever its size, so a row may lie at most one
// level below the row above.
QString FilterComposer::ComposeText() const
{
  if (!IsReady())
    return QString();
  const QList<FilterConditionRow*>& rows = *Rows();
  QString result;
  for (int i = 0; i < rows.size(); ++i) {
    const int level = rows.at(i)->GetIndentLevel();
    QString text = rows.at(i)->ConditionText().trimmed();
    QString head, tail;
    // The joining operators are split off so that parentheses can be put between them and the
    // condition.
    if (text.startsWith(QLatin1String("AND "), Qt::CaseInsensitive) ||
        text.startsWith(QLatin1String("OR "), Qt::CaseInsensitive)) {
      const int blank = text.indexOf(QLatin1Char(' '));
      head = text.left(blank);
      text = text.mid(blank + 1).trimmed();
    }
    if (text.endsWith(QLatin1String(" AND"), Qt::CaseInsensitive) ||
        text.endsWith(QLatin1String(" OR"), Qt::CaseInsensitive)) {
      const int blank = text.lastIndexOf(QLatin1Char(' '));
      tail = text.mid(blank + 1).trimmed();
      text = text.left(blank).trimmed();
    }
    if (i + 1 < rows.size()) {
      const int next = rows.at(i + 1)->GetIndentLevel();
      if (level < next)
        text = QStringLiteral(" (") + text + QLatin1Char(' ') + tail + QStringLiteral(" (");
      else if (level == next)
        text = text + QLatin1Char(' ') + tail + QLatin1Char(' ');
      else
        text += QStringLiteral("))").repeated(level - next);
    } else {
      // The last row closes all levels still open, which relies on the first row being at level 0.
      text += QStringLiteral("))").repeated(level);
    }
    result = (result + QLatin1Char(' ') + head + QLatin1Char(' ') + text).trimmed();
    result.replace(QStringLiteral("  "), QStringLiteral(" "));
    result.replace(QStringLiteral("( ("), QStringLiteral("(("));
    result.replace(QStringLiteral(") )"), QStringLiteral("))"));
    result = result.trimmed();
  }
  return result;
}

int FilterComposer::IndexPosition(const QString& skeleton, int index)
{
  const QRegularExpression number(QStringLiteral("(?<!\\d)%1(?!\\d)").arg(index));
  const QRegularExpressionMatch match = number.match(skeleton);
  return match.hasMatch() ? match.capturedStart() : -1;
}

QList<int> FilterComposer::ConditionLevels(const QString& skeleton, int count)
{
  QList<int> levels;
  for (int i = 0; i < count; ++i) {
    const int position = IndexPosition(skeleton, i);
    // A number that is absent counts as depth 0, because the text before it is then empty.
    const QString before = skeleton.left(std::max(position, 0));
    levels << int(before.count(QLatin1Char('('))) - int(before.count(QLatin1Char(')')));
  }
  if (levels.isEmpty())
    return levels;
  // Depth is measured from the first condition, so parentheses around the whole expression add no
  // indentation. In "(0 AND (1)) OR 2" the raw depths 1, 2, 0 become 0, 1, 0.
  const int base = levels.first();
  for (int& level : levels)
    level = std::max(level - base, 0);
  for (int i = 1; i < levels.size(); ++i) {
    if (levels[i] <= levels[i - 1] + 1)
      continue;
    // A jump of more than one level is reduced to one, and later conditions at least as deep as
    // the old level move by the same amount: 0, 3, 4, 0 becomes 0, 1, 2, 0.
    const int old = levels[i];
    const int shift = old - (levels[i - 1] + 1);
    levels[i] = levels[i - 1] + 1;
    for (int j = i + 1; j < levels.size(); ++j)
      if (levels[j] >= old)
        levels[j] = std::max(levels[j] - shift, 0);
  }
  return levels;
}

namespace FilterComposerDetail {

// Parentheses next to the operator are skipped, so ") OR (2" gives OR.
QString LeadingOperator(QString text)
{
  text = text.trimmed();
  while (text.startsWith(QLatin1Char(')')) || text.startsWith(QLatin1Char('(')))
    text = text.mid(1).trimmed();
  if (text.startsWith(QLatin1String("AND"), Qt::CaseInsensitive))
    return QStringLiteral("AND");
  if (text.startsWith(QLatin1String("OR"), Qt::CaseInsensitive))
    return QStringLiteral("OR");
  return QString();
}

QString TrailingOperator(QString text)
{
  text = text.trimmed();
  while (text.endsWith(QLatin1Char(')')) || text.endsWith(QLatin1Char('(')))
    text = text.left(text.size() - 1).trimmed();
  if (text.endsWith(QLatin1String("AND"), Qt::CaseInsensitive))
    return QStringLiteral("AND");
  if (text.endsWith(QLatin1String("OR"), Qt::CaseInsensitive))
    return QStringLiteral("OR");
  return QString();
}

}  // namespace FilterComposerDetail

QString FilterComposer::OperatorBefore(const QString& skeleton, int index)
{
  const int position = IndexPosition(skeleton, index);
  return position < 0 ? QString() : FilterComposerDetail::TrailingOperator(skeleton.left(position));
}

QString FilterComposer::OperatorAfter(const QString& skeleton, int index)
{
  const int position = IndexPosition(skeleton, index);
  if (position < 0)
    return QString();
  return FilterComposerDetail::LeadingOperator(skeleton.mid(position + QString::number(index).size()));
}

// Appends to the rows already listed, so a caller that wants to replace them clears them first.
void FilterComposer::LoadExpression(const QList<FilterCondition>& conditions, const QString& skeleton)
{
  if (!IsReady())
    return;
  QList<FilterConditionRow*>& rows = *Rows();
  const QList<int> levels = ConditionLevels(skeleton, conditions.size());
  for (int i = 0; i < conditions.size(); ++i) {
    const FilterCondition& condition = conditions.at(i);
    auto* row = new FilterConditionRow(tab, document);
    row->RaiseUpdateCounter();
    // The type must be chosen first: SlotTypeChanged refills the operator and value boxes, which
    // would discard earlier choices.
    SelectComboItemByText(row->TypeCombo(), condition.name);
    SelectComboItemByText(row->OperatorCombo(), condition.op);
    row->SetIndentLevel(levels.at(i));
    const FilterPropertyInfo* property = GetFilterPropertyInfo(condition.name);
    // A condition whose property is unknown, or is not offered for this document, gets no row.
    if (!property || row->TypeCombo()->currentText().compare(condition.name, Qt::CaseInsensitive) != 0) {
      delete row;
      continue;
    }
    row->ConfigureForProperty(property);
    // Functions and flags have no operator box; an operator other than "=" ticks NOT instead.
    if (property->code > 12)
      row->NegationBox()->setChecked(condition.op != QLatin1String("="));
    if (property->inputKind == FilterPropertyInfo::fiNone || property->inputKind == FilterPropertyInfo::fiText) {
      row->SetFieldText(condition.value);
    } else if (condition.name.compare(QLatin1String("ObjectType"), Qt::CaseInsensitive) == 0) {
      // The language hands object types on as their codes.
      bool isCode = false;
      const int code = condition.value.toInt(&isCode);
      // Spaces are removed because the box lists object types by their compact names.
      QString name = GetObjectTypeName(isCode ? code : FindObjectTypeByCompactName(condition.value));
      name.remove(QLatin1Char(' '));
      SelectComboItemByText(row->TargetCombo(), name);
    } else {
      SelectComboItemByText(row->TargetCombo(), condition.value);
    }
    if (i > 0 && levels.at(i) < levels.at(i - 1)) {
      const QString op = OperatorBefore(skeleton, i);
      if (!op.isEmpty())
        SelectComboItemByText(row->FirstOperatorCombo(), op);
    }
    if (i + 1 < conditions.size() && levels.at(i + 1) >= levels.at(i)) {
      const QString op = OperatorAfter(skeleton, i);
      if (!op.isEmpty())
        SelectComboItemByText(row->LastOperatorCombo(), op);
    }
    // Quiet: the tab lays the rows out and composes once they are all there.
    row->LowerUpdateCounterQuietly();
    rows.append(row);
  }
}
