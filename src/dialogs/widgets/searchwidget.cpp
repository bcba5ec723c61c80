/*
 * Turns the typed text and the chosen options into a QRegExp and emits it on each change of
 * either. Text changes go straight from the search box to OnSearchBoxTextChanged. Option changes
 * start at a popup button or in SetOptions and end in OptionsChanged, which rebuilds the filter
 * and sets the popup's buttons to match. Column choices pass through as FilterColumnChanged
 * without touching the expression. The popup itself keeps at least one checked column from being
 * unchecked and its two options from staying on together.
 */
#include "dialogs/widgets/searchwidget.h"

#include "controls/iconset.h"
#include "dialogs/widgets/inputdebouncer.h"
#include "dialogs/widgets/searchbox.h"
#include "kelvoassert.h"
#include "webapi/googleanalytics.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Uses the same case and syntax settings as the filter, so a pattern acceptable here is valid
// there too. "(" is intermediate on the way to "(a)"; calling it invalid would make the line edit
// refuse the key.
QValidator::State RegExpPatternValidator::validate(QString& input, int& position) const
{
  Q_UNUSED(position);
  return QRegExp(input, Qt::CaseInsensitive, QRegExp::RegExp2).isValid() ? Acceptable : Intermediate;
}

// EnabledChange arrives after the state has changed, so the filter sets it back. That sends a
// nested EnabledChange, which finds the state right and ends the recursion. To really change a
// watched widget, take the filter off first, as LockLastButton does.
bool BlockEnableChangeEventFilter::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::EnabledChange) {
    if (auto* widget = qobject_cast<QWidget*>(watched)) {
      if (widget->isEnabled() != enabled)
        widget->setEnabled(enabled);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// SearchWidget

SearchWidget::SearchWidget(QWidget* parent)
    : QWidget(parent), horizontalLayout(new QHBoxLayout(this)), searchBox(new SearchBox),
      validator(new RegExpPatternValidator(this)), popup(new SearchOptionsPopup(this))
{
  if (objectName().isEmpty())
    setObjectName(QStringLiteral("SearchWidget"));
  resize(400, 26);
  horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  horizontalLayout->setSpacing(6);
  horizontalLayout->setContentsMargins(0, 0, 0, 0);
  searchBox->setObjectName(QStringLiteral("searchBox"));
  horizontalLayout->addWidget(searchBox);
  setWindowTitle(Translate("SearchWidget", "Form", nullptr));

  connect(searchBox, &SearchBox::searchIconTriggered, popup, &cPopup::ShowAt);
  connect(popup, &SearchOptionsPopup::RegExpToggled, this, &SearchWidget::OnRegExpToggled);
  connect(popup, &SearchOptionsPopup::WholeWordToggled, this, &SearchWidget::OnWholeWordToggled);
  connect(popup, &SearchOptionsPopup::IncludeToggled, this, &SearchWidget::FilterColumnChanged);
  connect(searchBox, &SearchBox::textChanged, this, &SearchWidget::OnSearchBoxTextChanged);
  auto* debouncer = new InputDebouncer(1000, this);
  connect(searchBox, &SearchBox::textChanged, debouncer, &InputDebouncer::Input);
  connect(debouncer, &InputDebouncer::Output, this, &SearchWidget::AnalyticsFilterChanged);
  connect(this, &SearchWidget::OptionsChanged, this, &SearchWidget::EmitFilterChanged);
  // The buttons follow the options and the options follow the buttons. The circle ends because
  // SetOptions ignores an equal value and setChecked emits nothing when the state stays.
  connect(this, &SearchWidget::OptionsChanged, popup, &SearchOptionsPopup::SetOptions);
  connect(this, &SearchWidget::EnabledOptionsChanged, popup, &SearchOptionsPopup::SetEnabledOptions);
  searchBox->SetIconHasMenu(true);
  wholeWordIndicator =
    searchBox->lineEdit()->addAction(GetSvgIcon(QStringLiteral("WholeWord")), QLineEdit::TrailingPosition);
  regExpIndicator =
    searchBox->lineEdit()->addAction(GetSvgIcon(QStringLiteral("RegEx")), QLineEdit::TrailingPosition);
  wholeWordIndicator->setVisible(false);
  regExpIndicator->setVisible(false);
}

void SearchWidget::AddFilterColumn(int column, bool checked, const QString& text)
{
  popup->AddIncludeOption(column, checked, text);
}

void SearchWidget::ClearFilterColumns()
{
  popup->ClearIncludeOptions();
}

void SearchWidget::Clear()
{
  searchBox->clear();
  // The history goes with clear(); the typed text only with this.
  searchBox->clearEditText();
}

void SearchWidget::OnSearchBoxTextChanged(const QString& Text)
{
  QString pattern = Text;
  // Plain text is escaped, then its asterisks become wildcards: "r.1*" is escaped to "r\.1\*" and
  // ends as "r\.1.*", where the dot is literal. With OptionRegExp the text is used as typed, so
  // receivers can get a filter whose isValid() is false.
  if (!(options & OptionRegExp)) {
    pattern = QRegExp::escape(Text);
    while (pattern.contains(QLatin1String("\\*")))
      pattern.replace(QLatin1String("\\*"), QLatin1String(".*"));
    // The neighbours must be an edge or a non-word character: "R1" is found in "R1 x" but not in
    // "R12" or "R1_a". Empty text stays unwrapped, since wrapped it would no longer match a plain
    // word such as "abc".
    if ((options & OptionWholeWord) && !pattern.isEmpty())
      pattern = QStringLiteral("(?:^|\\W)%1(?:$|\\W)").arg(pattern);
  }
  filter = QRegExp(pattern, Qt::CaseInsensitive, QRegExp::RegExp2);
  emit FilterChanged(filter);
}

void SearchWidget::EmitFilterChanged()
{
  OnSearchBoxTextChanged(searchBox->currentText());
}

void SearchWidget::OnRegExpToggled(bool Checked)
{
  // The validator is in place only while the text is read as an expression; otherwise every text
  // is acceptable.
  searchBox->setValidator(Checked ? validator : nullptr);
  searchBox->UpdateStyle();
  SetOptions(Checked ? options | OptionRegExp : options & ~Options(OptionRegExp));
}

void SearchWidget::OnWholeWordToggled(bool Checked)
{
  SetOptions(Checked ? options | OptionWholeWord : options & ~Options(OptionWholeWord));
}

// When called from code, the validator follows indirectly: OptionsChanged checks the popup's
// button, whose toggle calls OnRegExpToggled.
void SearchWidget::SetOptions(SearchWidget::Options Value)
{
  if (Value == options)
    return;
  options = Value;
  wholeWordIndicator->setVisible(Value & OptionWholeWord);
  regExpIndicator->setVisible(Value & OptionRegExp);
  emit OptionsChanged(Value);
}

void SearchWidget::SetEnabledOptions(SearchWidget::Options Value)
{
  if (Value == enabledOptions)
    return;
  enabledOptions = Value;
  emit EnabledOptionsChanged(Value);
  // A button that is now hidden could otherwise leave its option on with no way for the user to
  // clear it. Setting the value already in force returns earlier and keeps the options.
  SetOptions(OptionNone);
}

// Reports which option was on, not the text; the regular expression takes precedence in the label.
void SearchWidget::AnalyticsFilterChanged()
{
  const char* label = (options & OptionRegExp) ? "regexp" : (options & OptionWholeWord) ? "whole_word" : "no_options";
  GoogleAnalytics::Instance().SendEvent(QStringLiteral("designmanager"), QStringLiteral("search"),
                                        QString::fromLatin1(label), 0);
}

// ---------------------------------------------------------------------------
// SearchOptionsPopup

SearchOptionsPopup::SearchOptionsPopup(QWidget* parent)
    : cPopup(parent), enableFilter(new BlockEnableChangeEventFilter(true, this)), includeGroup(new QButtonGroup(this)),
      includeBox(new QGroupBox(Translate("SearchOptionsPopup", "Include", nullptr))), includeGrid(new QGridLayout),
      optionsBox(new QGroupBox(Translate("SearchOptionsPopup", "Options", nullptr))),
      wholeWordButton(new QPushButton(GetSvgIcon(QStringLiteral("WholeWord")),
                                      Translate("SearchOptionsPopup", "Match whole word", nullptr))),
      regExpButton(new QPushButton(GetSvgIcon(QStringLiteral("RegEx")),
                                   Translate("SearchOptionsPopup", "Use regular expressions", nullptr))),
      optionGroup(new QButtonGroup(this))
{
  // Not exclusive, so several columns can be checked together.
  includeGroup->setExclusive(false);
  includeBox->setCheckable(true);
  includeBox->setChecked(true);
  includeBox->setLayout(includeGrid);
  includeBox->hide();
  wholeWordButton->setCheckable(true);
  regExpButton->setCheckable(true);
  auto* optionsGrid = new QGridLayout(optionsBox);
  optionsGrid->addWidget(wholeWordButton, 0, 0);
  optionsGrid->addWidget(regExpButton, 0, 1);
  optionGroup->setExclusive(false);
  optionGroup->addButton(wholeWordButton);
  optionGroup->addButton(regExpButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(includeBox);
  layout->addWidget(optionsBox);

  // Lock and title are updated before the signal goes out, so a receiver that looks at the popup
  // finds them matching the new choice.
  connect(includeGroup, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    LockLastButton();
    UpdateIncludeGroupBoxChecked(id, checked);
    emit IncludeToggled(id, checked);
  });
  connect(includeBox, &QGroupBox::toggled, this, &SearchOptionsPopup::IncludeAll);
  connect(optionGroup, qOverload<QAbstractButton*, bool>(&QButtonGroup::buttonToggled), this,
          &SearchOptionsPopup::OptionToggled);
  connect(wholeWordButton, &QPushButton::toggled, this, &SearchOptionsPopup::WholeWordToggled);
  connect(regExpButton, &QPushButton::toggled, this, &SearchOptionsPopup::RegExpToggled);
}

void SearchOptionsPopup::AddIncludeOption(int id, bool checked, const QString& text)
{
  auto* box = new QCheckBox(text, this);
  // Checked before it joins the group, so adding a column emits no IncludeToggled for its initial
  // state.
  box->setChecked(checked);
  // A QGroupBox disables its children when its title is unchecked, which happens here as soon as
  // one column is off. The filter keeps the boxes usable.
  box->installEventFilter(enableFilter);
  includeGroup->addButton(box, id);
  // The count before adding gives the cell: the fifth box has n = 4 and goes to row 1, column 1.
  const int n = includeGrid->count();
  includeGrid->addWidget(box, n / columns, n % columns);
  // With a single column there is nothing to choose, so the group stays hidden.
  includeBox->setVisible(includeGroup->buttons().size() > 1);
  LockLastButton();
}

void SearchOptionsPopup::ClearIncludeOptions()
{
  // The locked box is among those deleted below; the pointer must not outlive it.
  locked = nullptr;
  // A widget refuses a second layout while it has one, so the old grid goes first. Deleting it
  // leaves the check boxes alive; they are removed one by one.
  delete includeGrid;
  includeGrid = new QGridLayout;
  includeBox->setLayout(includeGrid);
  for (QAbstractButton* button : includeGroup->buttons()) {
    // Deletion waits for the event loop; a box left in the group would still be counted by
    // LockLastButton.
    includeGroup->removeButton(button);
    button->deleteLater();
  }
  includeBox->hide();
}

void SearchOptionsPopup::UnlockButton()
{
  if (!locked)
    return;
  locked->removeEventFilter(enableFilter);
  locked->setEnabled(true);
  locked->installEventFilter(enableFilter);
}

// Starts from the unlocked state and counts again. With A and B checked, unchecking B leaves one,
// so A is disabled; checking C then makes two and A stays enabled. Nothing is locked when no
// column is checked.
void SearchOptionsPopup::LockLastButton()
{
  UnlockButton();
  const QList<QAbstractButton*> buttons = includeGroup->buttons();
  if (buttons.size() < 2)
    return;
  QAbstractButton* only = nullptr;
  int checked = 0;
  for (QAbstractButton* button : buttons)
    if (button->isChecked()) {
      only = button;
      ++checked;
    }
  if (checked != 1)
    return;
  locked = qobject_cast<QCheckBox*>(only);
  // With the filter still on, the box would be enabled again at once.
  locked->removeEventFilter(enableFilter);
  locked->setEnabled(false);
}

// The title is checked only when all columns are: one unchecked column settles it, while a checked
// one needs a look at the others. Unblocked, setChecked(false) would reach IncludeAll, which
// checks the title again.
void SearchOptionsPopup::UpdateIncludeGroupBoxChecked(int id, bool Checked)
{
  Q_UNUSED(id);
  const QSignalBlocker blocker(includeBox);
  if (!Checked) {
    includeBox->setChecked(false);
    return;
  }
  for (QAbstractButton* button : includeGroup->buttons())
    if (!button->isChecked())
      return;
  includeBox->setChecked(true);
}

void SearchOptionsPopup::IncludeAll(bool Checked)
{
  const QSignalBlocker blocker(includeBox);
  if (Checked) {
    // The box locked as the last one may be unchecked again once all are checked. Only columns
    // that were off emit IncludeToggled.
    UnlockButton();
    for (QAbstractButton* button : includeGroup->buttons())
      button->setChecked(true);
  }
  includeBox->setChecked(true);
}

// Works as an exclusive group that also allows no choice. Unchecking the other button emits its
// own toggled signal, which clears that flag in SearchWidget too.
void SearchOptionsPopup::OptionToggled(QAbstractButton* OptionButton, bool checked)
{
  if (!checked)
    return;
  for (QAbstractButton* button : optionGroup->buttons())
    if (button != OptionButton)
      button->setChecked(false);
}

// The order counts when both flags are given (3): whole word is checked last, which unchecks the
// regular expression and leaves 2.
void SearchOptionsPopup::SetOptions(SearchWidget::Options Value)
{
  regExpButton->setChecked(Value & SearchWidget::OptionRegExp);
  wholeWordButton->setChecked(Value & SearchWidget::OptionWholeWord);
}

void SearchOptionsPopup::SetEnabledOptions(SearchWidget::Options Value)
{
  regExpButton->setVisible(Value & SearchWidget::OptionRegExp);
  wholeWordButton->setVisible(Value & SearchWidget::OptionWholeWord);
}

void SearchOptionsPopup::showEvent(QShowEvent* event)
{
  cPopup::showEvent(event);
  move(pos() + QPoint(-12, 14));
}
