/*
 * Strips the SPICE model from a part or from the device set being edited. For a device set Start
 * does the work at once and finishes; otherwise a click or a name picks an instance and
 * RemoveFromPart handles its part. That method refuses mappings that come from the library, offers
 * to delete the digital source file, then clears mapping and attributes in one undo step.
 */
#include "commands/d_removespice.h"

#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_any.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/o_spicepinmapping.h"
#include "model/o_sheet.h"
#include "texttools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace RemoveSpice {
// The attributes that make up a part's SPICE model, removed in this order.
const char* const Attributes[] = {"SPICEMODEL", "SPICEPREFIX", "SPICEEXTRA", "SPICEGROUND",
                                  "KELVO_DIGITAL_SOURCE_FILE"};
// The pick mask of gate instances.
constexpr int InstancePick = 116;
}  // namespace RemoveSpice

QString ResolveDigitalSourceFile(const QString& schematicFolder, const QString& name)
{
  // Tested before joining, because an absolute name put behind the folder would look like a path
  // inside it.
  if (name.isEmpty() || schematicFolder.isEmpty() || QDir::isAbsolutePath(name) || QDir::isAbsolutePath(QDir::fromNativeSeparators(name)))
    return QString();
  const QString folder = QDir::cleanPath(QFileInfo(schematicFolder).absoluteFilePath());
  // cleanPath resolves "..": in /p/amp the name "../x.txt" gives /p/x.txt and is refused,
  // "sub/../a.txt" gives /p/amp/a.txt and passes. The slash in the comparison keeps
  // "../amp2/a.txt" out, which shares only the letters.
  const QString path = QDir::cleanPath(folder + QLatin1Char('/') + QDir::fromNativeSeparators(name));
  if (!path.startsWith(folder + QLatin1Char('/')))
    return QString();
  return path;
}

cCmdRemoveSpice::cCmdRemoveSpice() = default;

cCommand::eCommandState cCmdRemoveSpice::Start()
{
  SetPrompt(TR("Select part to remove SPICE attributes"));
  oDrawing* drawing = GetDrawing();
  if (drawing && drawing->GetCurrentDeviceSet()) {
    RemoveFromDeviceSet();
    return csFinished;
  }
  return csContinue;
}

cCommand::eCommandState cCmdRemoveSpice::Click(int32_t x, int32_t y, uint32_t flags)
{
  Q_UNUSED(flags);
  oAny* picked = PickObject(x, y, cLayerSet(), cLayerSet(), 0, RemoveSpice::InstancePick, false);
  // A click that hits no instance leaves the command waiting for the next one.
  if (!picked || !picked->ToInstance())
    return csContinue;
  return RemoveFromPart(picked->ToInstance());
}

cCommand::eCommandState cCmdRemoveSpice::WordParameter(const QString& text)
{
  oDrawing* drawing = GetDrawing();
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  QString message;
  oAny* found = sheet ? sheet->FindObjectByName(ToUpperAscii(text), message) : nullptr;
  // An unknown name, or no sheet at all, keeps the command going; a name that belongs to something
  // other than an instance returns csError.
  if (!found) {
    Error(QString());
    return csContinue;
  }
  if (!found->ToInstance())
    return csError;
  return RemoveFromPart(found->ToInstance());
}

void cCmdRemoveSpice::RemoveFromDeviceSet()
{
  oDrawing* drawing = GetDrawing();
  oDeviceSet* set = drawing->GetCurrentDeviceSet();
  drawing->BeginUndoStep(GetCommandLine(QString()));
  // The set's own setter records no undo; the step takes the change as a whole.
  ModifyObjectUndoable(set, [set] { set->SetSpicePinMapping(nullptr); });
  drawing->EndUndoStep();
  ShowMessage(mkInfo | mbOk, TR("SPICE attributes and mappings removed"));
}

cCommand::eCommandState cCmdRemoveSpice::RemoveFromPart(oInstance* instance)
{
  oPart* part = instance->GetPart();
  if (!part)
    return csContinue;
  const oDeviceSet* set = part->GetDeviceSet();
  // The part merely uses the complete mapping of its device set, so clearing the part would not
  // remove it. A part with its own mapping, or a set with an incomplete one, goes on.
  if (!part->HasOwnSpicePinMapping() && set && set->GetSpicePinMapping() && set->GetSpicePinMapping()->IsComplete()) {
    ShowError(TR("This part was mapped in a library.  To remove the mapping, please edit the part within the "
                 "library."));
    return csError;
  }
  oDrawing* drawing = GetDrawing();
  // Read before the attributes are deleted below, as this one is among them.
  const QString sourceName = part->GetAttribute(QStringLiteral("KELVO_DIGITAL_SOURCE_FILE"), false);
  const QString sourceFile =
    ResolveDigitalSourceFile(GetDirectoryPart(drawing->GetFilePath()), sourceName);
  if (!sourceFile.isEmpty() && QFileInfo(sourceFile).isFile()) {
    const QString question = TR("This part had a digital source input data file associated with it.  Would you "
                                "also like to delete this data file? [") +
                             sourceName + QLatin1Char(']');
    // Cancel only keeps the file; the model is removed either way. The deletion happens outside
    // the undo step.
    if (ShowMessage(mkWarning | mbOk | mbCancel, question) == mbOk)
      QFile::remove(sourceFile);
  }
  drawing->BeginUndoStep(GetCommandLine(QString()));
  part->SetSpicePinMapping(nullptr);
  for (const char* name : RemoveSpice::Attributes)
    part->DeleteAttribute(QLatin1String(name));
  drawing->EndUndoStep();
  // Follows the removal so that the flags are updated from the part without its model.
  instance->UpdateSpiceFlags();
  ShowMessage(mkInfo | mbOk, TR("SPICE mapping removed"));
  return csFinished;
}
