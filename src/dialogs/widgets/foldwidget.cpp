/*
 * Builds a panel from a header row, with an arrow button and a title, and a content widget below
 * it that is shown or hidden. The folded flag holds the state: Toggle and SetFolded change it, and
 * UpdateFoldState applies it to the content, the listeners and the arrow. The panel takes over the
 * content it is given and tracks it through a QPointer, which turns null if the content is
 * destroyed elsewhere.
 */
#include "dialogs/widgets/foldwidget.h"

#include "kelvoassert.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

cFoldWidget::cFoldWidget(const QString& title, QWidget* content, bool folded, QWidget* parent)
    : QWidget(parent), title(title), folded(folded)
{
  // The form, with the object names style sheets address.
  setObjectName(QStringLiteral("FoldWidget"));
  resize(400, 300);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  setWindowTitle(Translate("FoldWidget", "Form", nullptr));
  gridLayout = new QGridLayout(this);
  gridLayout->setObjectName(QStringLiteral("gridLayout"));
  gridLayout->setSpacing(0);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  gridLayout_2 = new QGridLayout;
  gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
  gridLayout_2->setSpacing(0);
  gridLayout->addLayout(gridLayout_2, 0, 0);
  containerWidget = new QWidget(this);
  containerWidget->setObjectName(QStringLiteral("containerWidget"));
  horizontalLayout = new QHBoxLayout(containerWidget);
  horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
  horizontalLayout->setSpacing(0);
  horizontalLayout->setContentsMargins(0, 0, 0, 0);
  hideButton = new QToolButton(containerWidget);
  hideButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  hideButton->setCheckable(true);
  hideButton->setText(QString());
  titleLabel = new QLabel(Translate("FoldWidget", "Title", nullptr), containerWidget);
  titleLabel->setObjectName(QStringLiteral("titleLabel"));

  titleLabel->setText(title);
  hideButton->setObjectName(QStringLiteral("foldHideButton"));
  hideButton->setStyleSheet(QStringLiteral("padding-bottom: 5px; max-width: 20px;"));
  // Set before toggled is connected; otherwise checking the button of a panel that starts open
  // would run Toggle and fold it.
  hideButton->setChecked(!folded);
  gridLayout_2->setContentsMargins(0, 0, 0, 0);
  horizontalLayout->addWidget(hideButton);
  horizontalLayout->addWidget(titleLabel);
  containerWidget->setStyleSheet(QStringLiteral("background-color: #FAFAFA; max-height: 28px;"));
  gridLayout_2->addWidget(containerWidget, 0, 0);
  if (content) {
    this->content = content;
    gridLayout_2->addWidget(content, 1, 0);
  }
  UpdateFoldState();
  connect(hideButton, &QToolButton::toggled, this, &cFoldWidget::Toggle);
}

cFoldWidget::~cFoldWidget()
{
  if (content)
    content->deleteLater();
}

// Toggled goes out on each call, even if the state stayed the same, and before the arrow turns.
// IsFolded already gives the new state to a listener.
void cFoldWidget::UpdateFoldState()
{
  if (content)
    content->setVisible(!folded);
  emit Toggled();
  hideButton->setArrowType(folded ? Qt::RightArrow : Qt::DownArrow);
}

// Flips the flag instead of reading the button, whose checked look may differ. After
// SetFolded(true) on an open panel the button is still checked; the next click unchecks it and the
// panel opens.
void cFoldWidget::Toggle()
{
  folded = !folded;
  UpdateFoldState();
}

void cFoldWidget::SetFolded(bool fold)
{
  folded = fold;
  UpdateFoldState();
}

void cFoldWidget::SetTitle(const QString& newTitle)
{
  title = newTitle;
  titleLabel->setText(newTitle);
}

void cFoldWidget::SetWidget(QWidget* newContent)
{
  // Deleting the content it keeps would leave a dangling pointer behind.
  if (newContent != content) {
    if (content)
      content->deleteLater();
    content = newContent;
    if (newContent) {
      newContent->setParent(this);
      gridLayout_2->addWidget(newContent, 1, 0);
    }
  }
  // setParent hides a widget, so this call is also what shows new content in an open panel.
  UpdateFoldState();
}
