// The objects that the program's embedded pages call on their web channel: the calls
// every page shares, and the sign-in page's, which hands a checked sign-in to the user
// session.
#pragma once

#include <QByteArray>
#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

class cWebAPIInterfaceBasic : public QObject {
  Q_OBJECT
public:
  explicit cWebAPIInterfaceBasic(QObject* parent = nullptr);

  // The window that shows the page; it is closed when the page starts the application.
  void SetHostWidget(QWidget* widget);
  QWidget* GetHostWidget() const { return hostWidget; }

  Q_INVOKABLE QString version() const;
  // Hands a web or mail address to the desktop's browser; false when the desktop
  // cannot open it. Other schemes (local files, programs' own schemes) are refused:
  // a page must not start programs on the user's computer.
  Q_INVOKABLE bool openExternalWebPage(const QString& url);

public slots:
  // Closes the host window (which may postpone it) and forgets it.
  void startApplication();

private:
  QPointer<QWidget> hostWidget;
};

class cWebAPIInterface : public cWebAPIInterfaceBasic {
  Q_OBJECT
public:
  explicit cWebAPIInterface(QObject* parent = nullptr);

  // A new nonce of 100 letters and digits for the sign-in address; the report must be
  // signed over it.
  QString NewNonce();
  QString GetNonce() const { return nonce; }
  QNetworkCookie GetSessionCookie() const { return sessionCookie; }

  // The sign-in page's report of a completed sign-in, signed with the key shared with
  // the sign-in service over the fields' plain texts and the nonce. A report that
  // passes goes to the user session, which is then online; either way the nonce is
  // used up and the host window closes.
  Q_INVOKABLE void setEntitlements(const QString& UserId, const QString& UserName, const QString& EmailId,
                                   const QString& FirstName, const QString& LastName, const QString& AccessToken,
                                   const QString& Entitlements, const QString& Hash,
                                   const QString& ContentServerSession);

public slots:
  // Keeps the last cookie named exactly "CS_SESSION" that the page's profile received.
  void cookieAdded(const QNetworkCookie& cookie);

private:
  QString nonce;
  QNetworkCookie sessionCookie;
};

// The program's client secrets for the web services. They are configuration of the
// deployment, kept in the credential store, never in the program or the settings file;
// they are read when needed and never kept, shown or logged.
class cWebAPISecretsPrivate {
public:
  // The name the sign-in report key is kept under in the credential store (as 256
  // hexadecimal digits).
  static QString SignInReportKeyName();
  // The 128-byte key; empty when none (or a malformed one) is configured.
  static QByteArray SignInReportKey();
};
