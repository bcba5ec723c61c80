#include "commands/d_launch.h"
#include "webapi/loginwindow.h"

#include "dialogs/u_dialog.h"
#include "editor/editorwindow.h"
#include "editor/windowfiles.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "library/managedlibraries.h"
#include "library/packageweb.h"
#include "messages.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "webapi/googleanalytics.h"
#include "webapi/libraryservice.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <algorithm>
#include <vector>

namespace LaunchCommand {

const char* const FolderPrefix = "Lbr.Folder.";

struct tFolder {
  QString name;
  QString id;
};

// The managed folders the user may add content to.
std::vector<tFolder> WritableFolders()
{
  cSettingsStore& store = GetDefaultSettingsStore();
  const QString prefix = QLatin1String(FolderPrefix);
  std::vector<tFolder> folders;
  for (const QString& key : store.GetList(prefix)) {
    if (!key.contains(QLatin1String(".name")))
      continue;
    const QString id = QString(key).remove(QLatin1String(".name"));
    if (UserMayEditManagedFolder(id))
      folders.push_back({store.GetString(prefix + key), id});
  }
  std::stable_sort(folders.begin(), folders.end(),
                   [](const tFolder& a, const tFolder& b) { return a.name < b.name; });
  return folders;
}

} // namespace LaunchCommand

using namespace LaunchCommand;

cCmdLaunch::cCmdLaunch()
{
}

cCommand::eCommandState cCmdLaunch::Start()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return Error(QString());
  const oLibrary* library = drawing->GetLibrary();
  const oDeviceSet* deviceSet = drawing->GetCurrentDeviceSet();
  m_library = library && drawing->GetRootObject() == library;
  m_deviceSet = deviceSet != nullptr;
  if (deviceSet)
    m_text1 = TR("Create new package variant for %1").arg(deviceSet->GetName());
  else if (m_library)
    m_text1 = TR("Import package for %1").arg(library->GetName());
  else
    return Error(TR("The Launch command can only be used in a library or device!"));
  m_handler = [this](const QString& text) { return ParseLaunchType(text); };
  return csContinue;
}

cCommand::eCommandState cCmdLaunch::WordParameter(const QString& text)
{
  const auto handler = m_handler;
  m_handler = [this](const QString& word) {
    m_list << word;
    return csContinue;
  };
  return handler(text);
}

cCommand::eCommandState cCmdLaunch::ParseLaunchType(const QString& text)
{
  if (text == QLatin1String("package3d-generator")) {
    GoogleAnalytics::Instance().SendEvent(QStringLiteral("package3d"), QStringLiteral("generate"), QString(), 0);
    m_url = QUrl(GetPackageGeneratorUrl());
    m_search = false;
    return csContinue;
  }
  if (text == QLatin1String("package3d-web-search")) {
    GoogleAnalytics::Instance().SendEvent(QStringLiteral("package3d"), QStringLiteral("search"), QString(), 0);
    m_url = QUrl(GetPackageSearchUrl());
    m_search = true;
    return csContinue;
  }
  return Error(TR("Invalid '%1' argument for Launch command.").arg(text));
}

QString cCmdLaunch::ChooseManagedFolder(const QString& preselected)
{
  const std::vector<tFolder> folders = WritableFolders();
  if (folders.empty()) {
    ShowError(TR("You are not the owner or a member of any managed folder.\n\n"
                 "Please create a managed folder on the library web service before you generate or add a 3D "
                 "package."));
    return QString();
  }
  int row = 0;
  for (size_t i = 0; i < folders.size(); ++i)
    if (folders[i].id == preselected)
      row = int(i);
  if (folders.size() > 1) {
    QStringList names;
    for (const tFolder& folder : folders)
      names << folder.name;
    const QString service = GetLibraryServiceUrl();
    cPromptListDialog prompt(drawWindow, TR("Select managed folder for Package"),
                             TR("Choose the managed folder for the new package, or create a new managed folder on "
                                "<a href=\"%1\">%1</a>.")
                               .arg(service.toHtmlEscaped()),
                             names, row);
    if (!prompt.Execute(QPoint(-1, -1)) || prompt.GetCurrentRow() < 0)
      return QString();
    row = prompt.GetCurrentRow();
  }
  return folders[size_t(row)].id;
}

cCommand::eCommandState cCmdLaunch::AfterParameters()
{
  if (m_url.isEmpty())
    return Error(QString());
  QString folder = m_list.value(0);
  const QString preselected = m_list.value(1);
  if (!cLoginMessageDialog(nullptr).Execute())
    return Error(QString());
  if (folder.isEmpty() && !m_search) {
    folder = ChooseManagedFolder(preselected);
    if (folder.isEmpty())
      return Error(QString());
  }
  if (!folder.isEmpty()) {
    QUrlQuery query(m_url);
    query.addQueryItem(QStringLiteral("hub"), QString::fromLatin1(QUrl::toPercentEncoding(folder)));
    m_url.setQuery(query);
  }
  cMenuPackageWeb page(drawWindow, m_text1, m_url, cDialog::DialogNoOk);
  if (!page.Execute(QPoint(-1, -1)))
    return Error(QString());
  m_text2 = page.GetSelectedAsset();
  m_launched = true;
  return csFinished;
}

void cCmdLaunch::Finish()
{
  // A line ended by ";" finishes without the launch: there is nothing to hand on.
  if (!m_launched)
    return;
  if (m_deviceSet) {
    if (editorWindow)
      editorWindow->QueueCommandWithName(cmdPackage, m_text2);
    return;
  }
  if (auto* library = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".lbr"), false)))
    library->QueueCommandWithName(cmdCopy, m_text2);
}
