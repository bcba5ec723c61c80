#include "UI/Inspector/inspector.h"

#include "UI/Inspector/drawinginspector.h"
#include "UI/Inspector/multianypropertiesinspector.h"
#include "UI/Inspector/selectedobjectswidget.h"
#include "UI/Inspector/singleanypropertiesinspector.h"
#include "model/o_any.h"

cInspectorViewState::cInspectorViewState()
{
  for (int type : {37, 1, 10, 31, 36, 0, 15, 16, 3, 4, 14, 35, 32, 33, 21, 34, 5, 28, 12, 6, 23, 27, 13, 11, 17, 8, 9, 26})
    shownTypes.Insert(type);
  // Attributes are many and rarely edited, so their section starts folded.
  folded[sectionAttributes] = true;
}

cInspector* cInspector::CreateForObject(oAny* object, const cInspectorViewState& state, bool dialogMode)
{
  if (oDrawing* drawing = object ? object->ToDrawing() : nullptr)
    return new cDrawingInspector(drawing, state);
  return new cSingleAnyPropertiesInspector(nullptr, object, state, dialogMode);
}

cInspector* cInspector::CreateForObjects(const QList<oAny*>& objects, const cInspectorViewState& state, bool dialogMode)
{
  // The Properties dialog is one object's: the page of several always applies at once.
  (void)dialogMode;
  return new cMultiAnyPropertiesInspector(nullptr, objects, state, false);
}

void RetireInspectorWidget(QWidget* widget)
{
  widget->hide();
  for (cSelectedItemsTableModel* model : widget->findChildren<cSelectedItemsTableModel*>())
    model->SetObjects(QList<oAny*>());
  widget->deleteLater();
}
