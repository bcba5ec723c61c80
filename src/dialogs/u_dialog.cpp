#include "dialogs/u_dialog.h"

#include "commands/scriptreader.h"
#include "cstools.h"
#include "dialogs/placewidget.h"
#include "editor/currentwindow.h"

#include <QPushButton>
#include <QVBoxLayout>

cDialog::cDialog(QWidget* parent, const QString& title, int flags, bool withLayout)
    : QDialog(parent ? parent : GetDialogParent()), flags(flags)
{
  if (flags & DialogNoButtons)
    this->flags |= DialogNoCancel | DialogNoOk;
  setWindowTitle(title);
  setModal(!(flags & DialogModeless));
  if (withLayout) {
    outerLayout = new QVBoxLayout(this);
    contentLayout = new QVBoxLayout;
    outerLayout->addLayout(contentLayout);
  }
  if (!(this->flags & DialogModeless)) {
    if (!(this->flags & DialogNoOk)) {
      okButton = EnsureButtonBox()->addButton(QDialogButtonBox::Ok);
      okCaption = okButton->text();
      connect(okButton, &QPushButton::clicked, this, &cDialog::Ok);
      okButton->setDefault(true);
    }
    if (!(this->flags & DialogNoCancel)) {
      cancelButton = EnsureButtonBox()->addButton(QDialogButtonBox::Cancel);
      connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    }
  }
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  // An unnamed dialog never reads or writes a remembered size.
  setObjectName(QStringLiteral(""));
}

void cDialog::SetDialogName(const QString& name, const QSize& defaultSize)
{
  setObjectName(name);
  if (!sizeGiven)
    resize(defaultSize);
}

QDialogButtonBox* cDialog::EnsureButtonBox()
{
  if (!buttonBox) {
    buttonBox = new QDialogButtonBox(this);
    if (outerLayout) {
      outerLayout->addSpacing(10);
      outerLayout->addWidget(buttonBox);
    }
  }
  return buttonBox;
}

QPushButton* cDialog::AddButton(const QString& text, QDialogButtonBox::ButtonRole role)
{
  return EnsureButtonBox()->addButton(text, role);
}

bool cDialog::Execute(const QPoint& position)
{
  cBusyCursor normalCursor(false);
  if (position == QPoint(-1, -1))
    PlaceWidgetOnScreen(this, !sizeGiven, savedRect);
  else
    move(position);
  const int result = exec();
  if (result == QDialog::Rejected && IsScriptRunning())
    CancelCommands();
  return result == QDialog::Accepted;
}

void cDialog::Ok()
{
  accept();
}
