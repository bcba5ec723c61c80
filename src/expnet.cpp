#include "expnet.h"

#include "kelvoassert.h"
#include "messages.h"

#include <QString>

// None of the formats is written yet: each says so, and the command reports the export
// as failed instead of leaving an empty file as if it were the result.
namespace TextExports {
bool NotAvailable(const QString& name)
{
  ShowError(TR("The %1 export is not available yet.").arg(name));
  return false;
}
}  // namespace TextExports

bool ExportNetlist(cFile&, oAny*)
{
  return TextExports::NotAvailable(TR("netlist"));
}

bool ExportSpiceNetlist(cFile&, oAny*)
{
  return TextExports::NotAvailable(TR("SPICE netlist"));
}

bool ExportPartList(cFile&, oAny*)
{
  return TextExports::NotAvailable(TR("part list"));
}

bool ExportPinList(cFile&, oAny*)
{
  return TextExports::NotAvailable(TR("pin list"));
}

bool ExportNetScript(cFile&, oDrawing*)
{
  return TextExports::NotAvailable(TR("net script"));
}

bool ExportLibraryDirectory(cFile&, oDrawing*)
{
  return TextExports::NotAvailable(TR("library directory"));
}

bool ExportLibraryScript(cFile&, oDrawing*)
{
  return TextExports::NotAvailable(TR("library script"));
}
