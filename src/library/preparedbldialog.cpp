#include "library/preparedbldialog.h"

#include "kelvoassert.h"
#include "model/o_designblock.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

cPrepareDblDialog::cPrepareDblDialog(oDesignblock* block, QWidget* parent)
  : cDialog(parent, TR("Modify Design block")), block(block)
{
  QVBoxLayout* layout = GetContentLayout();
  description = new QPlainTextEdit(this);
  description->setObjectName(QStringLiteral("description"));
  if (block)
    description->setPlainText(block->GetDescription());
  auto* label = new QLabel(TR("&Description:"), this);
  label->setBuddy(description);
  if (layout) {
    layout->addWidget(label);
    layout->addWidget(description);
  }
}

QString cPrepareDblDialog::GetFileName() const
{
  return block ? block->GetFileName() : QString();
}

void cPrepareDblDialog::Ok()
{
  // The block marks itself modified only when the text really changed.
  if (block)
    block->ChangeDescription(description->toPlainText());
  cDialog::Ok();
}
