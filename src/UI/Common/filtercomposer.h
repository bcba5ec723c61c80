// The column of condition rows that shows a filter expression: indentation stands for
// parentheses, and each row shows the operators that join it to its neighbours. The
// composer turns the rows into expression text and an expression back into rows.
#pragma once

#include "UI/QueryFilter/o_queryfilter.h"

#include <QList>
#include <QString>
#include <QWidget>

class DesignManagerFilterTab;
class FilterConditionRow;
class IDesignDocument;
class QVBoxLayout;
class oBoard;
class oDrawing;
class oSchematic;

class FilterComposer : public QWidget {
  Q_OBJECT
public:
  explicit FilterComposer(QWidget* parent = nullptr);

  void SetFilterTab(DesignManagerFilterTab* tab);
  void SetDocument(IDesignDocument* document);
  DesignManagerFilterTab* GetFilterTab() const { return tab; }

  // Lays the tab's rows out, making one row when there is none.
  void BuildLayout();
  void ClearRows();
  void AddRowAfter(FilterConditionRow* row);
  // The row leaves the list and the layout at once and is deleted on a later turn of
  // the event loop: its own button's signal may be what asked for the removal.
  void RemoveRow(FilterConditionRow* row);
  void IndentFollowing(FilterConditionRow* row);
  void OutdentFollowing(FilterConditionRow* row);
  // The level of the row above plus one; 0 for the first row or one not listed.
  int MaxIndent(FilterConditionRow* row) const;
  void UpdateOperatorVisibility();
  QString ComposeText() const;
  void LoadExpression(const QList<FilterCondition>& conditions, const QString& skeleton);

  // The depth of each condition in the skeleton, with steps deeper than one level
  // brought up to one level below the condition before.
  static QList<int> ConditionLevels(const QString& skeleton, int count);
  // The operator written before or after condition i in the skeleton; empty for none.
  static QString OperatorBefore(const QString& skeleton, int index);
  static QString OperatorAfter(const QString& skeleton, int index);
  // Where the number of the condition stands in the skeleton, as a whole number: 1 is
  // not found inside 11; -1 when absent.
  static int IndexPosition(const QString& skeleton, int index);

private:
  // Moves the rows after the row by step levels, as long as they lie at least minimumDepth
  // levels below it: the block the row opens.
  void ShiftFollowing(FilterConditionRow* row, int minimumDepth, int step);
  bool IsReady() const { return tab && document; }
  QList<FilterConditionRow*>* Rows() const;
  void AfterRowEdit();

  DesignManagerFilterTab* tab = nullptr;
  IDesignDocument* document = nullptr;
  oDrawing* drawing = nullptr;
  oSchematic* schematic = nullptr;
  oBoard* board = nullptr;
  QVBoxLayout* rowLayout = nullptr;
};
