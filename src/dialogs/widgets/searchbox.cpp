/*
 * An editable combo box passes each text change on at once and records the text as history, newest
 * first, when Return is pressed or the debouncer fires. Choosing an older entry moves it to the
 * top and announces its text again. The history is reordered with the box's signals blocked, so
 * its slots do not react to their own edits.
 */
#include "dialogs/widgets/searchbox.h"

#include "controls/iconset.h"
#include "dialogs/widgets/inputdebouncer.h"
#include "kelvoassert.h"

#include <QCursor>
#include <QLineEdit>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyleOptionToolButton>
#include <QStylePainter>

SearchIcon::SearchIcon(QWidget* parent) : QAbstractButton(parent)
{
  setIcon(GetSvgIcon(QStringLiteral("Search")));
}

void SearchIcon::SetHasMenu(bool menu)
{
  hasMenu = menu;
  update();
}

QSize SearchIcon::sizeHint() const
{
  // The fallback matters to SearchBox, which takes its text margin from this width: an icon
  // without a size would leave the text under the button.
  const QSize actual = icon().actualSize(windowHandle(), QSize(16, 16), QIcon::Normal, QIcon::Off);
  return actual.isValid() && !actual.isEmpty() ? actual : QSize(16, 16);
}

void SearchIcon::paintEvent(QPaintEvent* event)
{
  Q_UNUSED(event);
  QStylePainter painter(this);
  QStyleOptionToolButton option;
  option.initFrom(this);
  option.subControls = QStyle::SC_ToolButton;
  option.icon = icon();
  option.iconSize = iconSize();
  option.arrowType = Qt::NoArrow;
  option.rect = rect();
  option.font = font();
  if (hasMenu)
    option.features |= QStyleOptionToolButton::HasMenu;
  option.state |= QStyle::State_AutoRaise;
  option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
  painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

SearchBox::SearchBox(QWidget* parent)
    : QComboBox(parent), matchFlags(Qt::MatchFixedString), debouncer(new InputDebouncer(1000, this))
{
  setEditable(true);
  lineEdit()->ensurePolished();
  icon = new SearchIcon(this);
  connect(icon, &QAbstractButton::clicked, this, &SearchBox::EmitSearchIconTriggered);
  lineEdit()->setTextMargins(icon->sizeHint().width() + 8, 0, 0, 0);
  lineEdit()->setPlaceholderText(Translate("SearchBox", "Search", nullptr));
  lineEdit()->setClearButtonEnabled(true);
  // The combo box must not add entries by itself on Return; onReturnPressed alone decides what
  // enters the history and where.
  setInsertPolicy(QComboBox::NoInsert);
  connect(this, &QComboBox::editTextChanged, debouncer, &InputDebouncer::Input);
  connect(debouncer, &InputDebouncer::Output, this, &SearchBox::onReturnPressed);
  connect(this, &QComboBox::editTextChanged, this, &SearchBox::textChanged);
  connect(this, &QComboBox::editTextChanged, this, &SearchBox::UpdateStyle);
  connect(this, &SearchBox::textChanged, this, &SearchBox::UpdateStyle);
  connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, &SearchBox::OnCurrentIndexChanged);
  connect(lineEdit(), &QLineEdit::returnPressed, this, &SearchBox::onReturnPressed);
}

void SearchBox::SetIconHasMenu(bool hasMenu)
{
  icon->SetHasMenu(hasMenu);
}

bool SearchBox::IconHasMenu() const
{
  return icon->HasMenu();
}

void SearchBox::resizeEvent(QResizeEvent* event)
{
  QComboBox::resizeEvent(event);
  QRect area = rect();
  // The icon covers the strip the text margin keeps free. With a 16 pixel icon the margin is 24
  // and the right edge 27.
  area.setRight(lineEdit()->textMargins().left() + 3);
  icon->setGeometry(area);
}

void SearchBox::EmitSearchIconTriggered()
{
  const QRect local = icon->rect();
  const QRect global(icon->mapToGlobal(local.topLeft()), icon->mapToGlobal(local.bottomRight()));
  const QPoint cursor = QCursor::pos();
  // A mouse click opens the popup at the cursor; a click made by keyboard or code, with the cursor
  // elsewhere, opens it at the icon's centre.
  emit searchIconTriggered(global.contains(cursor) ? cursor : global.center());
}

void SearchBox::onReturnPressed()
{
  const QString text = currentText();
  if (text.isEmpty()) {
    setFocus(Qt::OtherFocusReason);
    return;
  }
  const QSignalBlocker blocker(this);
  const int found = findText(text, matchFlags);
  if (found == 0)
    return;
  if (found < 0) {
    insertItem(0, text);
    setCurrentIndex(0);
  } else if (found != currentIndex()) {
    // With "a", "b", "c" listed and the first current, typing "C" finds index 2 under the default
    // flags, which ignore case; the list becomes "C", "a", "b".
    removeItem(found);
    insertItem(0, text);
    setCurrentIndex(0);
  } else {
    insertItem(found, text);
    setCurrentIndex(found);
  }
}

void SearchBox::OnCurrentIndexChanged(int Index)
{
  // -1 means no entry, and entry 0 is already on top.
  if (Index <= 0)
    return;
  // The text is read before the removal, after which Index names another entry.
  const QString text = itemText(Index);
  {
    const QSignalBlocker blocker(this);
    removeItem(Index);
    insertItem(0, text);
    setCurrentIndex(0);
  }
  emit textChanged(text);
}

void SearchBox::UpdateStyle()
{
  const QString sheet = styleSheet();
  // A changed property alone does not restyle a widget; taking the sheet off and putting it back
  // makes its selectors be evaluated again.
  setStyleSheet(QString());
  setProperty("acceptableInput", lineEdit()->hasAcceptableInput());
  setStyleSheet(sheet);
}
