#include "commands/d_window.h"

#include "editor/drawwindow.h"
#include "kelvoassert.h"

#include <QLocale>

const char* const cCmdWindow::OptionKeywords[] = {"FIT", "FLIP", nullptr};

cCmdWindow::cCmdWindow() = default;

cCommand::eCommandState cCmdWindow::Start()
{
  if (!drawWindow)
    return NotAvailable();
  return csContinue;
}

cCommand::eCommandState cCmdWindow::WordParameter(const QString& text)
{
  if (!drawWindow)
    return NotAvailable();
  if (!text.isEmpty() && QStringLiteral("FIT").startsWith(text, Qt::CaseInsensitive)) {
    drawWindow->FitDrawing(false);
    drawWindow->Redraw(true);
    return csFinished;
  }
  bool number = false;
  double factor = QLocale::c().toDouble(text, &number);
  if (!number)
    factor = QLocale::system().toDouble(text, &number);
  if (!number || !(factor > 0))
    return Error(TR("Invalid window option: %1").arg(text));
  drawWindow->ZoomBy(factor);
  drawWindow->Redraw(true);
  return csFinished;
}

cCommand::eCommandState cCmdWindow::AfterParameters()
{
  return csFinished;
}
