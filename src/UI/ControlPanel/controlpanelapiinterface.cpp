/*
 * Answers the pages' property reads and calls by passing them on to the user session, the web API,
 * the settings and the control panel. Most values are fetched at each read; only the recent
 * designs and the 3D job texts are kept as copies, renewed before their change signal goes out.
 * Changes in the session and the connection are passed on as this object's own signals, which tell
 * a page to read its properties again.
 */
#include "UI/ControlPanel/controlpanelapiinterface.h"

#include "application/version.h"
#include "editor/aboutkelvodialog.h"
#include "editor/windowfiles.h"
#include "filelocation.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "languages.h"
#include "legacyobserverhelper.h"
#include "webapi/loginwindow.h"
#include "messages.h"
#include "synchalcyn_ui/make3djobs.h"
#include "UI/ControlPanel/u_panel.h"
#include "webapi/googleanalytics.h"
#include "webapi/startpagecontent.h"
#include "webapi/usersession.h"
#include "webapi/webapi.h"
#include "webapi/webapiengine.h"
#include "webapi/webuserconfiguration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonDocument>
#include <QMenuBar>

cControlPanelAPIInterface::cControlPanelAPIInterface(QObject* parent)
    : cWebAPIInterfaceBasic(parent), session(&cUserSession::Instance()), api(&cWebAPI::Instance())
{
  connect(session, &cUserSession::Changed, this, &cControlPanelAPIInterface::Changed);
  connect(api, &cWebAPI::ConnectionChanged, this, &cControlPanelAPIInterface::ConnectionChanged);
  // Online and Tags depend on the connection but announce themselves through Changed alone, so a
  // connection change has to raise both signals.
  connect(this, &cControlPanelAPIInterface::ConnectionChanged, this, &cControlPanelAPIInterface::Changed);
  connect(GetSettingsObserver(), &cLegacyObserverHelper::RecentFilesChanged, this, [this](const QString& category) {
    if (category != QLatin1String(".dsn"))
      return;
    // The copy is renewed before the signal, since a page answers the signal by reading
    // GetRecentFiles, which returns the copy.
    ReadRecentDesigns();
    emit RecentFilesChanged();
  });
  // The signals report only later changes, so both lists are filled once here.
  ReadRecentDesigns();
  connect(&cMake3dJobs::Instance(), &cMake3dJobs::JobStatusChanged, this,
          &cControlPanelAPIInterface::Make3dJobStatusChanged);
  generated3dFiles = cMake3dJobs::Instance().GetStatusTexts();
}

void cControlPanelAPIInterface::ReadRecentDesigns()
{
  recentFiles = ReadRecentFiles(QStringLiteral(".dsn"));
}

void cControlPanelAPIInterface::Make3dJobStatusChanged()
{
  generated3dFiles = cMake3dJobs::Instance().GetStatusTexts();
  emit Generated3dFilesChanged();
}

void cControlPanelAPIInterface::SetCommunication(bool Communication, bool DesktopAnalyticsProgram,
                                                 bool GoogleAnalytics)
{
  // On the heap because it must live until the callback of Save has come. The callback releases
  // it, or the line after Save does when Save returns false; deleteLater lets code still running
  // on the object finish first.
  auto* configuration = new cWebUserConfiguration;
  configuration->SetCommunication(Communication);
  configuration->SetDesktopAnalyticsProgram(DesktopAnalyticsProgram);
  configuration->SetGoogleAnalytics(GoogleAnalytics);
  // The user chose: a later load must not take the choice for one never made.
  configuration->SetCommunicationUpdated(true);
  if (!configuration->Save([configuration](const QStringList&) { configuration->deleteLater(); }))
    configuration->deleteLater();
}

void cControlPanelAPIInterface::SetKelvoRc(const QString& Key, const QString& Value)
{
  KelvoRc.Set(Key, Value);
}

QString cControlPanelAPIInterface::GetKelvoRc(const QString& Key)
{
  return KelvoRc.GetString(Key, QString());
}

void cControlPanelAPIInterface::OpenAbout()
{
  // Existing, unlike Instance in the calls below, does not create a panel for the sake of the
  // dialog; the parent may then be null.
  cAboutKelvoDialog dialog(cControlPanel::Existing());
  dialog.Run();
}

void cControlPanelAPIInterface::OpenProject(const QString& Path)
{
  // Not forced: the open project is closed first, and if the user refuses that, it stays open. The
  // page is not told which happened.
  cControlPanel::Instance()->OpenProject(Path, false);
}

void cControlPanelAPIInterface::OpenEditor(const QString& Path)
{
  OpenFileWindow(cControlPanel::Instance(), Path, 0, false, nullptr, 0, QString(), cFileLocation());
}

void cControlPanelAPIInterface::Open(const QString& Path)
{
  // A path that names nothing on disk is no folder, so it goes to the editor as well.
  if (!Path.isEmpty() && QFileInfo(Path).isDir())
    OpenProject(Path);
  else
    OpenEditor(Path);
}

void cControlPanelAPIInterface::SetUpdateAvailable(const QString& Version, const QString& Url, const QString& Text)
{
  // Nothing is stored: a listener that connects after this call does not learn of the update.
  emit UpdateAvailable(Version, Url, Text);
}

void cControlPanelAPIInterface::SignIn()
{
  GoogleAnalytics::Instance().SendEvent(QStringLiteral("controlpanel"), QStringLiteral("click"),
                                        QStringLiteral("sign-in"), 0);
  cLoginWindow* window = cLoginWindow::Instance();
  // A sign-in started from a page shows the sign-in page alone, without menus.
  QMenuBar* menus = window->menuBar();
  // deleteLater takes effect only back in the event loop, so the bar is hidden first to keep it
  // out of the window shown below.
  menus->hide();
  menus->deleteLater();
  window->show();
}

bool cControlPanelAPIInterface::SignOut()
{
  // Asks only when somebody is signed in. A refusal returns before the analytics event is sent and
  // before the profiles are cleared.
  if (api->GetConnectionState() == cWebAPI::StateConnected) {
    if (session->IsSignedIn() &&
        ShowMessage(mkWarning | mbYes | mbNo, TR("Do you really want to sign out?")) != mbYes)
      return false;
    GoogleAnalytics::Instance().SendEvent(QStringLiteral("controlpanel"), QStringLiteral("click"),
                                          QStringLiteral("sign-out"), 0);
    if (cWebAPIEngine* engine = api->GetEngine())
      engine->ClearProfiles();
    session->SignOut();
    return true;
  }
  // A yes starts going online, but the result is still false because nobody was signed out; the
  // page has to call again once connected.
  if (ShowMessage(mkWarning | mbYes | mbNo, TR("To Sign Out Kelvo must be Online. Do you want to go online?")) ==
      mbYes)
    setOnline(true);
  return false;
}

void cControlPanelAPIInterface::OpenInFileManager(const QString& Path)
{
  // An absolute path that is not a file gets the message; an empty path, or a relative one that
  // finds no file, is ignored silently.
  if (!Path.isEmpty() && QFileInfo(Path).isFile())
    ShowInExplorer(Path);
  else if (!Path.isEmpty() && QDir::isAbsolutePath(Path))
    ShowError(TR("This file may have been moved or deleted."));
}

void cControlPanelAPIInterface::Delete3dJob(const QString& id)
{
  // The kept job texts are not touched here; they follow when JobStatusChanged arrives.
  cMake3dJobs::Instance().DeleteJob(id);
}

QString cControlPanelAPIInterface::GetFullName() const
{
  return session->GetFullName();
}

QString cControlPanelAPIInterface::GetVersion() const
{
  return GetVersionString();
}

bool cControlPanelAPIInterface::IsValid() const
{
  return session->IsSignedIn();
}

bool cControlPanelAPIInterface::IsOnline() const
{
  return session->IsOnline();
}

void cControlPanelAPIInterface::setOnline(bool online)
{
  if (online) {
    // With the sign-in window already open, it is only brought up: the offline setting and the
    // connection stay as they are.
    if (cLoginWindow::Exists()) {
      cLoginWindow::Instance()->show();
      return;
    }
    // Cleared before the event is sent, since the setting decides whether the event may go out;
    // going offline uses the reverse order.
    KelvoRc.Set(QStringLiteral("Option.Offline"), QStringLiteral("0"));
    GoogleAnalytics::Instance().SendEvent(QStringLiteral("controlpanel"), QStringLiteral("click"),
                                          QStringLiteral("go-online"), 0);
    api->RefreshConnectionState();
    return;
  }
  // Sent while the setting still lets it go out.
  GoogleAnalytics::Instance().SendEvent(QStringLiteral("controlpanel"), QStringLiteral("click"),
                                        QStringLiteral("go-offline"), 0);
  KelvoRc.Set(QStringLiteral("Option.Offline"), QStringLiteral("1"));
  session->GoOffline();
}

bool cControlPanelAPIInterface::HasConnection() const
{
  return api->GetConnectionState() == cWebAPI::StateConnected;
}

bool cControlPanelAPIInterface::IsGoogleAnalyticsEnabled() const
{
  return !GoogleAnalytics::Instance().IsDisabled();
}

bool cControlPanelAPIInterface::GetCommunication() const
{
  // A new configuration object for each read, so no older choice is held here.
  return cWebUserConfiguration().GetCommunication();
}

QString cControlPanelAPIInterface::GetLang() const
{
  return GetUiLanguage();
}

QDateTime cControlPanelAPIInterface::GetReleaseDate() const
{
  return GetBuildDateTime();
}

QString cControlPanelAPIInterface::GetStartPageDir() const
{
  // The resource folder's own path: made absolute against the working folder it would
  // name a folder on disk that does not exist.
  return GetStartPageResourceDir().path();
}

QJsonObject cControlPanelAPIInterface::GetReleaseNotes() const
{
  QFile file(QStringLiteral(":/resources/release-notes.json"));
  if (!file.open(QIODevice::ReadOnly))
    return QJsonObject();
  // Broken text gives a null document, and object() of that or of an array is empty, so no
  // separate check is needed.
  return QJsonDocument::fromJson(file.readAll()).object();
}

QString cControlPanelAPIInterface::GetOS() const
{
  return QStringLiteral("lin");
}

QStringList cControlPanelAPIInterface::GetTags() const
{
  // Always seven entries. "connected" asks less than HasConnection: any known state gives it, so
  // it can stand beside a false Connection property. Online, signed out, with a known state and
  // both choices off, the list is lin, online, signedout, connected, opt-in-disabled, ga-disabled
  // and then the language.
  return {GetOS(),
          IsOnline() ? QStringLiteral("online") : QStringLiteral("offline"),
          IsValid() ? QStringLiteral("signedin") : QStringLiteral("signedout"),
          api->GetConnectionState() != cWebAPI::StateUnknown ? QStringLiteral("connected")
                                                              : QStringLiteral("disconnected"),
          GetCommunication() ? QStringLiteral("opt-in-enabled") : QStringLiteral("opt-in-disabled"),
          IsGoogleAnalyticsEnabled() ? QStringLiteral("ga-enabled") : QStringLiteral("ga-disabled"),
          GetLang()};
}
