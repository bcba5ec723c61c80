// The object that the control panel's own pages (the About page, the start page) read
// the program's facts from on their web channel, under the name "KelvoApi": the
// signed-in user, the connection, the data-use choices, the recent designs and the
// generated 3D models, with the status tags the start page matches its content
// against; and through which they sign in and out, go online or offline and open files.
#pragma once

#include "webapi/webapiinterface.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class cUserSession;
class cWebAPI;

class cControlPanelAPIInterface : public cWebAPIInterfaceBasic {
  Q_OBJECT
  Q_PROPERTY(QString FullName READ GetFullName NOTIFY Changed)
  Q_PROPERTY(QString Version READ GetVersion CONSTANT)
  Q_PROPERTY(bool Valid READ IsValid NOTIFY Changed)
  Q_PROPERTY(bool Online READ IsOnline WRITE setOnline NOTIFY Changed)
  Q_PROPERTY(bool Connection READ HasConnection NOTIFY ConnectionChanged)
  Q_PROPERTY(bool GoogleAnalyticsEnabled READ IsGoogleAnalyticsEnabled NOTIFY Changed)
  Q_PROPERTY(bool Communication READ GetCommunication NOTIFY Changed)
  Q_PROPERTY(QString Lang READ GetLang NOTIFY Changed)
  Q_PROPERTY(QDateTime ReleaseDate READ GetReleaseDate NOTIFY Changed)
  Q_PROPERTY(QString StartPageDir READ GetStartPageDir NOTIFY Changed)
  Q_PROPERTY(QJsonObject ReleaseNotes READ GetReleaseNotes CONSTANT)
  Q_PROPERTY(QString OS READ GetOS CONSTANT)
  Q_PROPERTY(QStringList Tags READ GetTags NOTIFY Changed)
  Q_PROPERTY(QStringList RecentFiles READ GetRecentFiles NOTIFY RecentFilesChanged)
  Q_PROPERTY(QStringList Generated3dFiles READ GetGenerated3dFiles NOTIFY Generated3dFilesChanged)
public:
  explicit cControlPanelAPIInterface(QObject* parent = nullptr);

  // openExternalWebPage is the base's: web and mail addresses only.
  // Stores the three data-use choices with the account; the page gets no answer.
  Q_INVOKABLE void SetCommunication(bool Communication, bool DesktopAnalyticsProgram, bool GoogleAnalytics);
  Q_INVOKABLE void SetKelvoRc(const QString& Key, const QString& Value);
  Q_INVOKABLE QString GetKelvoRc(const QString& Key);
  Q_INVOKABLE void OpenAbout();
  Q_INVOKABLE void OpenProject(const QString& Path);
  Q_INVOKABLE void OpenEditor(const QString& Path);
  // A folder opens as a project, anything else in the editor that fits it.
  Q_INVOKABLE void Open(const QString& Path);
  Q_INVOKABLE void SetUpdateAvailable(const QString& Version, const QString& Url = QString(),
                                      const QString& Text = QString());
  Q_INVOKABLE void SignIn();
  // Whether the user was signed out; while not connected it only offers to go online.
  Q_INVOKABLE bool SignOut();
  Q_INVOKABLE void OpenInFileManager(const QString& Path);
  Q_INVOKABLE void Delete3dJob(const QString& id);

  QString GetFullName() const;
  QString GetVersion() const;
  bool IsValid() const;
  bool IsOnline() const;
  // Online goes online (the sign-in window to the front when it is open), offline
  // leaves the session offline.
  void setOnline(bool online);
  // Signed in and online (connection state 4).
  bool HasConnection() const;
  bool IsGoogleAnalyticsEnabled() const;
  // The stored choice, not the account's.
  bool GetCommunication() const;
  QString GetLang() const;
  // The program's build date and time.
  QDateTime GetReleaseDate() const;
  QString GetStartPageDir() const;
  // The notices of the program's release-notes resource ("license" and "notes"), read
  // anew each time; an empty object when it cannot be read or is no JSON object.
  QJsonObject GetReleaseNotes() const;
  // The start page's download key of this platform.
  QString GetOS() const;
  // Platform, online, signed in, connection known, communication and analytics
  // choices, and the interface language, in that order.
  QStringList GetTags() const;
  QStringList GetRecentFiles() const { return recentFiles; }
  // One JSON text per 3D model job: "filePath", "id", "status" and "date".
  QStringList GetGenerated3dFiles() const { return generated3dFiles; }

signals:
  void Changed();
  void ConnectionChanged();
  void RecentFilesChanged();
  void UpdateAvailable(QString Version, QString Url, QString Text);
  void Generated3dFilesChanged();

private slots:
  void Make3dJobStatusChanged();

private:
  void ReadRecentDesigns();

  cUserSession* session;
  cWebAPI* api;
  QStringList recentFiles;
  QStringList generated3dFiles;
};
