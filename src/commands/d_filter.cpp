/*
 * Runs a query filter and makes the objects it finds the current group. The expression comes
 * quoted or from a saved filter, local or global. The parameter methods only record the input and
 * move m_state: 0 at the start, 1 after RUN, 2 after G, 3 with a name, 4 with an expression.
 * Finish then looks up the expression and runs it.
 */
#include "commands/d_filter.h"

#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_any.h"
#include "model/o_drawin.h"
#include "model/o_group.h"
#include "UI/QueryFilter/o_queryfilter.h"

#include <QList>
#include <QString>

#include <vector>

cCmdFilter::cCmdFilter() = default;

cCmdFilter::~cCmdFilter() = default;

cCommand::eCommandState cCmdFilter::Start()
{
  m_state = 0;
  m_name.clear();
  m_global = false;
  return csContinue;
}

cCommand::eCommandState cCmdFilter::WordParameter(const QString& text)
{
  if (m_state == 0 && text.compare(QLatin1String("RUN"), Qt::CaseInsensitive) == 0) {
    m_state = 1;
    m_expression.clear();
    return csContinue;
  }
  if (m_state == 1) {
    m_global = false;
    // G directly after RUN is always the global switch, so FILTER RUN G G runs the global filter
    // named G.
    if (text.compare(QLatin1String("G"), Qt::CaseInsensitive) == 0) {
      m_global = true;
      m_state = 2;
      return csContinue;
    }
  }
  if (m_state == 1 || m_state == 2) {
    m_name = text;
    m_state = 3;
    return csFinished;
  }
  Error(TR("Unknown argument %1 to filter command").arg(text));
  m_state = 0;
  return csError;
}

cCommand::eCommandState cCmdFilter::QuotedParameter(const QString& text)
{
  // Checked against the current drawing before it is stored, so state 4 implies an accepted
  // expression.
  if (!oQueryFilter::IsValidExpression(text, GetDrawing()))
    return Error(TR("Invalid Filter expression %1").arg(text));
  m_expression = text;
  m_state = 4;
  return csFinished;
}

QString cCmdFilter::FindExpression() const
{
  const oDrawing* drawing = GetDrawing();
  if (m_state == 4)
    return m_expression;
  if (m_state != 3 || m_name.isEmpty() || !drawing)
    return QString();
  QString expression;
  if (m_global) {
    expression = oQueryFilter::FindGlobalFilter(drawing, m_name);
  } else if (const oQueryFilter* saved = drawing->FindQueryFilter(m_name)) {
    expression = saved->GetExpression();
  }
  // Run recognises a failed lookup by a null string, so an empty result is turned into a null one
  // here.
  return expression.isEmpty() ? QString() : expression;
}

void cCmdFilter::Finish()
{
  Run(FindExpression());
}

void cCmdFilter::Run(const QString& expression)
{
  oDrawing* drawing = GetDrawing();
  if (expression.isNull() || !drawing) {
    ShowError(TR("Filter %1 not found, operation cancelled. Supported formats: \n  FILTER RUN [G] "
                 "<filtername>\n  FILTER RUN '<expression>'")
                .arg(m_name));
    return;
  }
  oQueryFilter filter(drawing, expression);
  QList<FilterResult> results;
  filter.Apply(results);
  std::vector<oAny*> objects;
  objects.reserve(size_t(results.size()));
  for (const FilterResult& result : results)
    objects.push_back(result.object);
  // The window may still show the group of an earlier run, so it lets go before the drawing
  // replaces that group.
  if (drawWindow && drawWindow->GetPseudoObject())
    drawWindow->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
  drawing->SetGroup(nullptr);
  drawing->ClearSelection();
  oAny* edited = drawing->GetCurrentObject();
  // The old group and selection are gone by now, even if nothing is being edited or the filter
  // found nothing.
  if (edited) {
    drawing->SetGroup(new oGroup(edited, true));
    drawing->SelectObjects(objects);
    edited->SetFlags(0x400);
    if (drawWindow) {
      drawWindow->SetPseudoObject(drawing->GetGroup(), false, false, IdentityTransformation, false);
      drawWindow->SetRubberBandBox(drawing->GetGroup()->GetBoundingBox(), false);
    }
  }
  drawing->NotifyObserversOfObject(cEvent(evNone));
  ShowStatusMessage(TR("Filter run with %1 results").arg(results.size()));
}
