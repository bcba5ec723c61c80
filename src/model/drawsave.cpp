// Writing a drawing as a design document: into a file through a temporary file, into
// an open file, or into a text.
#include "model/drawfile.h"

#include "commands/undo.h"
#include "cstools.h"
#include "files.h"
#include "filelocation.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/parsexml.h"
#include "UI/textwindow.h"
#include "UI/ControlPanel/u_panel.h"

#include <memory>

namespace DrawSave {

// One row for each feature that gets a compatibility note. A row turns into a note only when the
// writer recorded its feature as used while the drawing was written, so adding a row has no effect
// unless some writing code marks that feature.
struct cCompatibilityNote {
  eXmlUsed feature;
  const char* version;
  // Null leaves the minversion attribute out of the note.
  const char* minVersion;
  // Goes into the document as it stands, so it must already be valid XML text. It ends with a line
  // break because the closing tag is appended directly behind it.
  const char* lines;
};

// In the order they are written.
const cCompatibilityNote Notes[] = {
  {xuMultiLineText, "6.3", "6.2.2",
   "Since Version 6.2.2 text objects can contain more than one line,\n"
   "which will not be processed correctly with this version.\n"},
  {xuOnlineLibraryIds, "8.2", nullptr,
   "Since Version 8.2, KELVO supports online libraries. The ids\n"
   "of those online libraries will not be understood (or retained)\n"
   "with this version.\n"},
  {xuMcadSync, "8.3", nullptr,
   "Since Version 8.3, KELVO supports Halcyn synchronisation.\n"
   "This feature will not be available in this version and saving\n"
   "the document will break the link to the Halcyn PCB feature.\n"},
  {xuUrns, "8.3", nullptr,
   "Since Version 8.3, KELVO supports URNs for individual library\n"
   "assets (packages, symbols, and devices). The URNs of those assets\n"
   "will not be understood (or retained) with this version.\n"},
  {xuPackages3d, "8.3", nullptr,
   "Since Version 8.3, KELVO supports the association of 3D packages\n"
   "with devices in libraries, schematics, and board files. Those 3D\n"
   "packages will not be understood (or retained) with this version.\n"},
  {xuPersistentGroups, "9.5", nullptr,
   "Since Version 9.5, KELVO supports persistent groups with\n"
   "schematics, and board files. Those persistent groups\n"
   "will not be understood (or retained) with this version.\n"},
  {xuOverridden3dPackages, "9.4", nullptr,
   "Since Version 9.4, KELVO supports the overriding of 3D packages\n"
   "in schematics and board files. Those overridden 3d packages\n"
   "will not be understood (or retained) with this version.\n"},
  {xuSpice, "8.4", nullptr,
   "Since Version 8.4, KELVO supports properties for SPICE simulation. \n"
   "Probes in schematics and SPICE mapping objects found in parts and library devices\n"
   "will not be understood with this version. Update KELVO to the latest version\n"
   "for full support of SPICE simulation. \n"},
  {xuQueryFilters, "9.5", nullptr,
   "Since Version 9.5, KELVO supports Filter expressions saved in design. \n"
   "Filters found in the design will not be understood with this version. Update KELVO to the latest version\n"
   "for full support of Filters and Filter expressions. \n"},
  {xuLabelAlign, "9.0", nullptr,
   "Since Version 9.0, KELVO supports the align property for labels. \n"
   "Labels in schematic will not be understood with this version. Update KELVO to the latest version \n"
   "for full support of labels. \n"},
  {xuLocked, "8.5", nullptr,
   "Since Version 8.5, KELVO supports locking for holes, vias, wires and polygons. \n"
   "The locking property on all objects of these types will not be understood in this version. \n"},
};

// The attribute text has to bring its own leading space, since it is put straight behind the
// element name. An empty text means there is nothing to store, and no element is written.
void WriteSetting(cXmlWriter& writer, const QString& attribute)
{
  if (!attribute.isEmpty())
    writer << "<setting" << attribute << "/>\n";
}

}  // namespace DrawSave

void oDrawing::WriteXmlSettings(cXmlWriter& writer) const
{
  static const char* const verticalTexts[] = {"up", "down", nullptr};
  DrawSave::WriteSetting(writer, XmlBoolAttribute("alwaysvectorfont", m_alwaysVectorFont, -1));
  // Written only when set, so a document without this setting stands for false. The old format
  // leaves it out even when it is set.
  if (m_keepOldVectorFont && !writer.Omits(xoKeepOldVectorFont))
    DrawSave::WriteSetting(writer, XmlBoolAttribute("keepoldvectorfont", true, -1));
  DrawSave::WriteSetting(writer, XmlEnumAttributeFromTable("verticaltext", m_verticalText, verticalTexts, -1));
}

// While the children write themselves, features get marked as used on the writer.
// WriteCompatibilityNotes depends on those marks, so this has to run first and with the same
// writer.
void oDrawing::WriteXml(cXmlWriter& writer) const
{
  writer << "<drawing>\n<settings>\n";
  WriteXmlSettings(writer);
  writer << "</settings>\n";
  m_grid.WriteXml(writer);
  writer << "<layers>\n";
  // The iterator takes a non-const list, hence the cast; the loops here only call WriteXml on the
  // objects.
  for (cObjectListIterator it(const_cast<cObjectList&>(m_layers)); oAny* layer = it.Current(); it.Next())
    layer->WriteXml(writer);
  writer << "</layers>\n";
  for (cObjectListIterator it(const_cast<cObjectList&>(m_rootObjects)); oAny* root = it.Current(); it.Next())
    root->WriteXml(writer);
  // An empty list leaves no filters element behind.
  if (!m_queryFilters.IsEmpty() && !writer.Omits(xoQueryFilters)) {
    writer << "<filters>\n";
    for (cObjectListIterator it(const_cast<cObjectList&>(m_queryFilters)); oAny* filter = it.Current(); it.Next())
      filter->WriteXml(writer);
    writer << "</filters>\n";
    // Marked inside the branch, so that a document whose filters were omitted carries no note
    // about them.
    writer.SetUsed(xuQueryFilters);
  }
  writer << "</drawing>\n";
}

void oDrawing::WriteCompatibilityNotes(cXmlWriter& writer) const
{
  // The notes are collected first because the enclosing element may only be opened once it is
  // known that at least one feature was used.
  QString notes;
  for (const DrawSave::cCompatibilityNote& note : DrawSave::Notes) {
    if (!writer.WasUsed(note.feature))
      continue;
    // Multi-line text, for example, gives version 6.3 with minversion 6.2.2, while a locked object
    // gives version 8.5 and no minversion.
    notes += QStringLiteral("<note version=\"%1\"").arg(QLatin1String(note.version));
    if (note.minVersion)
      notes += QStringLiteral(" minversion=\"%1\"").arg(QLatin1String(note.minVersion));
    notes += QStringLiteral(" severity=\"warning\">\n") + QLatin1String(note.lines) + QStringLiteral("</note>\n");
  }
  if (!notes.isEmpty())
    writer << "<compatibility>\n" << notes << "</compatibility>\n";
}

// The flag only selects the version in the root element, 7.7.0 or 9.6.2. What the content leaves
// out depends on the omits set on the writer beforehand, so a caller writing the old format must
// have called SetOmits with the same flag.
void oDrawing::WriteXmlDocument(cXmlWriter& writer, bool oldFormat) const
{
  writer << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  writer << "<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n";
  if (oldFormat)
    writer << "<kelvo version=\"" << OldDesignFileVersion << "\">\n";
  else
    writer << QStringLiteral("<kelvo version=\"%1.%2.%3\">\n").arg(DesignFileMajor).arg(DesignFileMinor).arg(DesignFilePatch);
  WriteXml(writer);
  WriteCompatibilityNotes(writer);
  writer << "</kelvo>\n";
}

namespace DrawSave {

void SetOmits(cXmlWriter& writer, bool oldFormat, bool omitUrns)
{
  if (oldFormat) {
    // Everything newer than the old format, except the team-space element, which the
    // old format simply never carried.
    for (eXmlOmit feature : {xoPackageUrns, xoSymbolUrns, xoOnlineLibraryIds, xoPackages3d, xoPersistentGroups,
                             xoMcadSync, xoKeepOldVectorFont, xoLabelAlign, xoSplines, xoSpice, xoQueryFilters,
                             xoLocked})
      writer.SetOmit(feature);
  } else if (omitUrns) {
    // Reached for the current format only; the old format's list above already contains the symbol
    // URNs, so omitUrns makes no difference there.
    writer.SetOmit(xoSymbolUrns);
  }
}

}  // namespace DrawSave

// The result is true on every path and says nothing about success. A write failure is stored on
// the file instead, and Save goes by what Close returns.
bool oDrawing::WriteFile(cFile& file, bool oldFormat, bool omitUrns) const
{
  cBusyCursor busy;
  if (!file.stream)
    return true;
  cXmlWriter writer(file.stream, false);
  writer.Reset();
  DrawSave::SetOmits(writer, oldFormat, omitUrns);
  // Set before the first output, so that the bytes agree with the utf-8 encoding the XML
  // declaration names.
  writer.setCodec("UTF-8");
  writer.setGenerateByteOrderMark(false);
  WriteXmlDocument(writer, oldFormat);
  // The stream buffers its output; without the flush, a failure on the last part would come after
  // the status check below.
  writer.flush();
  // A value that could not be written spoils the whole file: closing it must not put
  // it in the place of the good one.
  if (!writer.GetFormatError().isEmpty())
    ShowError(writer.GetFormatError());
  if (writer.status() != QTextStream::Ok)
    file.SetError(feWrite);
  return true;
}

// Writes the current format with nothing omitted, because SetOmits is not called. The writer works
// on the local text and is gone before that text is returned.
QString oDrawing::WriteString() const
{
  QString text;
  {
    cXmlWriter writer(&text, false);
    writer.Reset();
    WriteXmlDocument(writer, false);
    writer.flush();
  }
  return text;
}

// Takes the lock, writes and closes the file, and only then touches the drawing's state, so a
// failed save leaves name, path and change flags as they were. With adopt the drawing moves to the
// target; without it, a different target just receives a copy.
bool oDrawing::Save(const QString& target, bool adopt, bool backup, QString& errorText, bool oldFormat,
                    bool omitUrns)
{
  cBusyCursor busy;
  const bool sameFile = LeadToSameFile(target, m_filePath);
  // Saving twice to the same file with no change in between makes one backup, not two; a different
  // target gets one regardless of changes.
  const bool makeBackup = backup && (m_changedSinceBackup || !sameFile);
  std::unique_ptr<cLockFile> targetLock;
  cLockFile* lock = nullptr;
  // A name that leads to the drawing's own file through a link shares its lock: a lock
  // of its own would take the drawing's lock for another's. The drawing's own lock
  // object is not made here for a save under another name: it would keep the present
  // path after the drawing's path changed.
  const bool ownLock =
    sameFile || (m_lockFile ? m_lockFile->IsLockOf(target) : cLockFile(m_filePath).IsLockOf(target));
  if (ownLock) {
    lock = GetLockFile();
  } else {
    targetLock = std::make_unique<cLockFile>(target);
    lock = targetLock.get();
  }
  int status = 0;
  if (!lock->Lock(status, errorText))
    return false;
  bool written = false;
  {
    cFile file(target, makeBackup ? "wbOSB" : "wbOS");
    if (!file.stream)
      return false;
    WriteFile(file, oldFormat, omitUrns);
    // Closing is what puts the temporary file in the target's place, so success is known only
    // here.
    written = file.Close() == feNone;
  }
  if (!written)
    return false;

  if (sameFile || adopt)
    m_currentFormat = true;
  if (adopt) {
    // A target ending in amp.brd gives the name amp.
    m_name = StripFileExtension(GetFileNamePart(target));
    m_filePath = target;
    // Empty when the drawing's own lock covered the target, which is then simply kept. Otherwise
    // the old lock is released before the new one moves in, as both use the same member.
    if (targetLock) {
      ReleaseLockFile();
      m_lockFile = std::move(targetLock);
    }
  }
  // After adopting, the paths are equal as well. A copy saved elsewhere leaves the undo position
  // alone, since the drawing's own file was not written.
  if (ComparePaths(m_filePath, target) == 0)
    if (cUndoHandler* undo = GetWindowUndoHandler()) {
      undo->SetSavedPosition();
      undo->UpdateUndoState(0);
    }
  if (adopt || sameFile)
    m_unconfirmedFileName = false;
  oLibrary* library = GetLibrary();
  if (library) {
    // Adopting builds the location from the path alone and so drops the previous one, whereas a
    // managed library saved in place keeps its location and only gets the flag set.
    if (adopt) {
      library->SetFileLocation(cFileLocation(target));
    } else if (sameFile && library->GetFileLocation().IsManaged()) {
      cFileLocation location = library->GetFileLocation();
      location.flag = 1;
      library->SetFileLocation(location);
    }
  }
  NotifyFileSaved(cControlPanel::Existing(), target);
  NotifyFileChanged(target);
  m_changedSinceSave = false;
  // Stays set when no backup was made, so that the next save asking for one still makes it.
  if (makeBackup)
    m_changedSinceBackup = false;
  // Runs last because adopting may have changed the drawing's name, which its library has to
  // share.
  if (library && library->GetName() != m_name)
    library->SetName(m_name);
  return true;
}
