#include "u_ctrl/objectproperties.h"

#include "UI/Inspector/inspector.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "model/o_any.h"
#include "model/properties.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

cMenuObjectProperties::cMenuObjectProperties(QWidget* parent, oAny* object)
  : cDialog(parent, TR("Properties")), object(object)
{
  QPushButton* apply = AddButton(TR("&Apply"), QDialogButtonBox::ApplyRole);
  connect(apply, &QPushButton::clicked, this, &cMenuObjectProperties::Apply);
  if (cDrawWindow* canvas = object ? object->GetDrawWindow() : nullptr)
    SetSavedRect(canvas->GetObjectScreenRect(object));
  delete content;
  content = cInspector::CreateForObject(object, cInspectorViewState(), true);
  if (QVBoxLayout* layout = GetContentLayout())
    layout->addWidget(content);
  // Polygons and wires are brought up to date once the user is done with the object,
  // not after every applied value.
  DeferredObjectUpdate = 1;
}

void cMenuObjectProperties::Apply()
{
  // The page applies and stays; only an answer that it may close ends the dialog.
  if (content && content->ApplyAndRebuild())
    accept();
}

void cMenuObjectProperties::Ok()
{
  if (!content || content->Apply())
    cDialog::Ok();
}

void cMenuObjectProperties::done(int result)
{
  cDialog::done(result);
  DeferredObjectUpdate = 0;
}
