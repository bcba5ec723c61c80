/*
 * Collects the name of a library, board or schematic from the command line or a file dialog and
 * opens it when the command ends. WordParameter settles the name together with its extension, and
 * Finish works from that pair: an empty extension there means a library name that still lacks its
 * directory and .lbr. AfterParameters takes the same way with an empty word, which brings up the
 * library dialog.
 */
#include "commands/d_open.h"

#include "dialogs/filedialog.h"
#include "directories.h"
#include "files.h"
#include "kelvoassert.h"
#include "filelocation.h"
#include "library/lbrtoc.h"
#include "messages.h"
#include "UI/ControlPanel/u_panel.h"
#include "urns.h"

namespace OpenCommandDetail {

bool IsExtension(const QString& extension, const char* wanted)
{
  return extension.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

}  // namespace OpenCommandDetail

using namespace OpenCommandDetail;

cCmdOpen::cCmdOpen() = default;

cCommand::eCommandState cCmdOpen::Start()
{
  m_name.clear();
  m_extension.clear();
  return csContinue;
}

cCommand::eCommandState cCmdOpen::WordParameter(const QString& text)
{
  m_name = text;
  // Set before the early return, because Finish chooses how to open by it: a new-drawing name
  // ending in .brd would otherwise be completed as a library.
  m_extension = GetFileExtension(text);
  if (text.startsWith(QChar(1)) || IsUrn(text))
    return csFinished;
  QString chosen;
  bool answered = false;
  if (text.isEmpty() || IsExtension(m_extension, ".lbr")) {
    answered = AskFileName(chosen, TR("Open"), QStringLiteral("Directories.Lbr"), GetLibraryDirectories(), text,
                           QStringLiteral(".lbr"), 0);
  } else if (IsExtension(m_extension, ".sch") || IsExtension(m_extension, ".brd")) {
    answered = AskFileName(chosen, TR("Open"), QStringLiteral("Project.Dir"), GetProjectDirectory(), text,
                           m_extension.toLower(), 0);
  } else {
    // Anything else is taken for the name of a library.
    m_extension.clear();
    return csFinished;
  }
  if (!answered)
    return Error(QString());
  m_name = chosen;
  return csFinished;
}

cCommand::eCommandState cCmdOpen::AfterParameters()
{
  return WordParameter(QString());
}

void cCmdOpen::Finish()
{
  if (m_name.isEmpty())
    return;
  EndProgress();
  cFileLocation location;
  bool withLocation = false;
  // The first library found stands for the URN. The extension is taken again from its path, since
  // the one WordParameter stored came from the URN text.
  if (IsUrn(m_name)) {
    const QList<cLibraryUniqueIdentifier> found = FindLibrariesByUrn(m_name, false);
    if (found.isEmpty()) {
      ShowError(TR("No library found with URN '%1'.").arg(m_name));
      return;
    }
    location = found.first();
    withLocation = true;
    m_name = GetLocationFilePath(location);
    m_extension = GetFileExtension(m_name);
  }
  // The name rcl is completed against the library directories and becomes a path ending in
  // rcl.lbr. m_extension itself stays empty, so the next test has to accept an empty one as a
  // library.
  if (m_extension.isEmpty())
    m_name = AddFileExtension(MakeAbsolutePath(m_name, GetLibraryDirectories()), QStringLiteral(".lbr"));
  // The extensions are compared without regard to case, so that X.BRD opens as the
  // file dialog found it.
  if (m_extension.isEmpty() || IsExtension(m_extension, ".lbr"))
    OpenFileWindow(cControlPanel::Instance(), m_name, 0, false, GetQueue(), 0, QString(), withLocation ? location : cFileLocation());
  else if (IsExtension(m_extension, ".sch") || IsExtension(m_extension, ".brd"))
    OpenFileWindow(cControlPanel::Instance(), m_name, 0, false, GetQueue());
}
