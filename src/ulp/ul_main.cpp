#include "ulp/ul_main.h"

#include "kelvoassert.h"
#include "messages.h"

#include <QFileInfo>

#include <memory>

namespace UlpState {
cUlpRunner* runner = nullptr;
std::unique_ptr<cUlpRunContext> context;
bool running = false;
} // namespace UlpState

cUlpRunner* SetUlpRunner(cUlpRunner* runner)
{
  cUlpRunner* previous = UlpState::runner;
  UlpState::runner = runner;
  return previous;
}

void CreateUlpRunContext(const QStringList& arguments, oDrawing* drawing, cEditorWindow* window)
{
  UlpState::context = std::make_unique<cUlpRunContext>();
  UlpState::context->arguments = arguments;
  UlpState::context->drawing = drawing;
  UlpState::context->window = window;
}

int RunUlp()
{
  cUlpRunContext* context = UlpState::context.get();
  if (!context)
    return -1;
  int level = -1;
  if (UlpState::runner) {
    UlpState::running = true;
    level = UlpState::runner->Run(*context);
    UlpState::running = false;
  }
  const QString name = QFileInfo(context->GetFileName()).fileName();
  if (level == 0)
    ShowStatusMessage(TR("%1: finished").arg(name));
  else if (level > 0)
    ShowStatusMessage(TR("%1: finished (errorlevel %2)").arg(name).arg(level));
  else
    ShowStatusMessage(TR("%1: canceled").arg(name));
  return level;
}

QString GetUlpExitCommand()
{
  return UlpState::context ? UlpState::context->exitCommand : QString();
}

QString GetUlpUsageText()
{
  if (!UlpState::context || !UlpState::runner)
    return QString();
  return UlpState::runner->GetUsageText(*UlpState::context);
}

void ReleaseUlpRunContext()
{
  UlpState::context.reset();
}

bool IsUlpRunning()
{
  return UlpState::running;
}

QString GetUlpFileName()
{
  return UlpState::context ? UlpState::context->GetFileName() : QString();
}
