// One line of the filter composer: the operator that joins it to the rows around it,
// the property, the comparison or negation and the value of one condition, with its
// indentation (the depth of parentheses) and the buttons that add, remove, indent and
// outdent rows.
#pragma once

#include <QListView>
#include <QString>
#include <QWidget>

class DesignManagerFilterTab;
class FilterComposer;
class IDesignDocument;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class oBoard;
class oDrawing;
class oSchematic;
struct FilterPropertyInfo;

// The drop-down list of a row's values: text and icon to the left.
class ComboView : public QListView {
  Q_OBJECT
public:
  explicit ComboView(QWidget* parent = nullptr);

protected:
  QStyleOptionViewItem viewOptions() const override;
};

class FilterConditionRow : public QWidget {
  Q_OBJECT
public:
  FilterConditionRow(DesignManagerFilterTab* tab, IDesignDocument* document);

  void SetDocument(IDesignDocument* document);
  int GetIndentLevel() const { return indentLevel; }
  void SetIndentLevel(int level);
  // Function and flag properties take a negation instead of an operator.
  void ConfigureForProperty(const FilterPropertyInfo* property);
  void ShowFirstOperator();
  void HideFirstOperator();
  void ShowLastOperator();
  void HideLastOperator();
  bool IsFirstOperatorShown() const { return firstOperatorShown; }
  bool IsLastOperatorShown() const { return lastOperatorShown; }
  void SetFieldText(const QString& text);
  // The row's criterion with the operators it shows, as "AND (Width >= 0.2mm) OR".
  QString ConditionText() const;
  QString ValueText() const;
  // Whether the level is allowed: from 0 to the level of the row above plus one.
  bool IsLevelAllowed(int level) const;

  QComboBox* TypeCombo() const { return dropCondType; }
  QComboBox* FirstOperatorCombo() const { return dropCondOp1; }
  QComboBox* OperatorCombo() const { return dropCondOp2; }
  QComboBox* LastOperatorCombo() const { return dropCondOp3; }
  QComboBox* TargetCombo() const { return dropCondTarget; }
  QLineEdit* FieldEdit() const { return dropCondField; }
  QCheckBox* NegationBox() const { return negationCheckbox; }
  QWidget* Spacer() const { return spacer; }
  QPushButton* AddButton() const { return btnAdd; }
  QPushButton* RemoveButton() const { return btnRemove; }
  QPushButton* IndentButton() const { return btnRightIndent; }
  QPushButton* OutdentButton() const { return btnLeftIndent; }
  int GetUpdateCounter() const { return updateCounter; }
  void RaiseUpdateCounter() { ++updateCounter; }
  // Back at 0, the tab hears that the conditions changed.
  void LowerUpdateCounter();
  void LowerUpdateCounterQuietly()
  {
    if (updateCounter > 0)
      --updateCounter;
  }

public slots:
  void SlotTypeChanged(const QString& text);
  void SlotFieldChanged(const QString& text);
  void SlotTargetDropChanged(const QString& text);
  void SlotOp1Changed(const QString& text);
  void SlotOp3Changed(const QString& text);
  void SlotOp2Changed(const QString& text);
  void SlotUnaryNegationChanged(int state);
  void SlotBtnPlusClicked();
  void SlotBtnMinusClicked();
  void SlotBtnOutdent();
  void SlotBtnIndent();

private:
  void BuildForm();
  void FillPropertyList();
  void NotifyTab();
  FilterComposer* Composer() const;

  DesignManagerFilterTab* tab = nullptr;
  IDesignDocument* document = nullptr;
  oDrawing* drawing = nullptr;
  oSchematic* schematic = nullptr;
  oBoard* board = nullptr;
  int indentLevel = 0;
  int updateCounter = 0;
  bool firstOperatorShown = true;
  bool lastOperatorShown = true;

  QHBoxLayout* layout = nullptr;
  QPushButton* btnLeftIndent = nullptr;
  QPushButton* btnRightIndent = nullptr;
  QWidget* spacer = nullptr;
  QComboBox* dropCondOp1 = nullptr;
  QCheckBox* negationCheckbox = nullptr;
  QComboBox* dropCondType = nullptr;
  QComboBox* dropCondOp2 = nullptr;
  QComboBox* dropCondTarget = nullptr;
  QLineEdit* dropCondField = nullptr;
  QComboBox* dropCondOp3 = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnRemove = nullptr;
};

// Selects the first item whose text equals the text ignoring case; none leaves the combo
// as it is.
void SelectComboItemByText(QComboBox* combo, const QString& text);
