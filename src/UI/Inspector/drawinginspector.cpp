#include "UI/Inspector/drawinginspector.h"

#include "dialogs/u_dialog.h"
#include "kelvoassert.h"
#include "model/o_any.h"
#include "model/o_drawin.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

cDrawingInspector::cDrawingInspector(QWidget* parent, oDrawing* drawing, const cInspectorViewState& state)
  : cInspector(parent, state)
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* content = new QWidget(this);
  grid = new QGridLayout(content);
  grid->setContentsMargins(10, 10, 10, 10);
  layout->addWidget(content);
  if (!drawing)
    return;
  const oAny* root = drawing->GetRootObject();
  grid->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg((root ? root->GetTypeName() : drawing->GetTypeName()).toHtmlEscaped()),
                             content),
                  row++, 0, 1, 2);
  const QString file = drawing->GetFilePath();
  AddRow(TR("File"), file.isEmpty() ? TR("(not saved)") : QDir::toNativeSeparators(file));
}

void cDrawingInspector::AddRow(const QString& label, const QString& value)
{
  auto* field = new QLineEdit(value, this);
  field->setReadOnly(true);
  grid->addWidget(new cBuddyLabel(label, field, this), row, 0);
  grid->addWidget(field, row, 1);
  rowLabels << label;
  ++row;
}
