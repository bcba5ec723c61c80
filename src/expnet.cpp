#include "expnet.h"

#include "kelvoassert.h"
#include "messages.h"

#include <QString>

// The netlist formats are not written yet: each says so, and the command reports the export
// as failed instead of leaving an empty file as if it were the result.
namespace TextExports {
bool NotAvailable(const QString& name)
{
  ShowError(TR("The %1 export is not available yet.").arg(name));
  return false;
}
}  // namespace TextExports

QString ExportText::Padded(const QString& text, int width)
{
  return text.leftJustified(width, QLatin1Char(' '));
}

void ExportText::Put(std::FILE* file, const QString& text)
{
  std::fputs(text.toLocal8Bit().constData(), file);
}

bool ExportSpiceNetlist(cFile&, oAny*)
{
  return TextExports::NotAvailable(TR("SPICE netlist"));
}
