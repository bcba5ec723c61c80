// The search field above the program's filterable lists: the typed text becomes a
// case-insensitive filter expression at once; a popup chooses the columns searched and
// how the text is read (whole word, regular expression).
#pragma once

#include "spice_simulation/popup.h"

#include <QFlags>
#include <QObject>
#include <QRegExp>
#include <QValidator>
#include <QWidget>

class InputDebouncer;
class QAbstractButton;
class QAction;
class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class SearchBox;
class SearchOptionsPopup;

// Valid patterns are acceptable, all others intermediate: anything can be typed.
class RegExpPatternValidator : public QValidator {
  Q_OBJECT
public:
  explicit RegExpPatternValidator(QObject* parent = nullptr) : QValidator(parent) {}
  State validate(QString& input, int& position) const override;
};

// Keeps a widget's enabled state as it is fixed here.
class BlockEnableChangeEventFilter : public QObject {
  Q_OBJECT
public:
  BlockEnableChangeEventFilter(bool enabled, QObject* parent) : QObject(parent), enabled(enabled) {}
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool enabled;
};

class SearchWidget : public QWidget {
  Q_OBJECT
  Q_PROPERTY(Options options READ GetOptions WRITE SetOptions)
  Q_PROPERTY(Options enabledOptions READ GetEnabledOptions WRITE SetEnabledOptions)
public:
  enum Option { OptionNone = 0, OptionRegExp = 1, OptionWholeWord = 2 };
  Q_DECLARE_FLAGS(Options, Option)
  Q_FLAG(Options)

  explicit SearchWidget(QWidget* parent = nullptr);

  Options GetOptions() const { return options; }
  Options GetEnabledOptions() const { return enabledOptions; }
  void AddFilterColumn(int column, bool checked, const QString& text);
  void ClearFilterColumns();
  QRegExp FilterRegExp() const { return filter; }
  SearchBox* GetSearchBox() const { return searchBox; }
  SearchOptionsPopup* GetPopup() const { return popup; }
  QAction* GetWholeWordIndicator() const { return wholeWordIndicator; }
  QAction* GetRegExpIndicator() const { return regExpIndicator; }

signals:
  void FilterColumnChanged(int Index, bool Enabled);
  void FilterChanged(QRegExp RegExp);
  void OptionsChanged(SearchWidget::Options Value);
  void EnabledOptionsChanged(SearchWidget::Options Value);

public slots:
  void Clear();
  void SetOptions(SearchWidget::Options Value);
  // Also switches both options off.
  void SetEnabledOptions(SearchWidget::Options Value);

protected slots:
  void EmitFilterChanged();
  void OnSearchBoxTextChanged(const QString& Text);
  void OnRegExpToggled(bool Checked);
  void OnWholeWordToggled(bool Checked);

private slots:
  // One usage event per search, a second after the typing stopped.
  void AnalyticsFilterChanged();

private:
  QHBoxLayout* horizontalLayout;
  SearchBox* searchBox;
  Options options = OptionNone;
  Options enabledOptions = Options(OptionRegExp | OptionWholeWord);
  QRegExp filter;
  RegExpPatternValidator* validator;
  QAction* wholeWordIndicator;
  QAction* regExpIndicator;
  SearchOptionsPopup* popup;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SearchWidget::Options)

// Which columns the search covers and how the text is read.
class SearchOptionsPopup : public cPopup {
  Q_OBJECT
public:
  explicit SearchOptionsPopup(QWidget* parent = nullptr);

  // A column check box, three to a row.
  void AddIncludeOption(int id, bool checked, const QString& text);
  void ClearIncludeOptions();
  QGroupBox* GetIncludeBox() const { return includeBox; }
  QButtonGroup* GetIncludeGroup() const { return includeGroup; }
  QPushButton* GetWholeWordButton() const { return wholeWordButton; }
  QPushButton* GetRegExpButton() const { return regExpButton; }

signals:
  void RegExpToggled(bool Enabled);
  void WholeWordToggled(bool Enabled);
  void IncludeToggled(int Index, bool Checked);

public slots:
  void SetOptions(SearchWidget::Options Value);
  void SetEnabledOptions(SearchWidget::Options Value);
  void UnlockButton();
  // The last checked column cannot be unchecked.
  void LockLastButton();
  // Checking the title checks every column; it always ends checked.
  void IncludeAll(bool Checked);
  void UpdateIncludeGroupBoxChecked(int id, bool Checked);

protected:
  // Placed with an offset of (-12, +14) after being kept on the screen.
  void showEvent(QShowEvent* event) override;

private slots:
  void OptionToggled(QAbstractButton* OptionButton, bool checked);

private:
  int columns = 3;
  BlockEnableChangeEventFilter* enableFilter;
  QButtonGroup* includeGroup;
  QCheckBox* locked = nullptr;
  QGroupBox* includeBox;
  QGridLayout* includeGrid;
  QGroupBox* optionsBox;
  QPushButton* wholeWordButton;
  QPushButton* regExpButton;
  QButtonGroup* optionGroup;
};
