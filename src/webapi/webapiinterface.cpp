/*
 * Gives embedded pages their calls into the program and turns the sign-in page's report into a
 * signed-in user. NewNonce must come before the report, because setEntitlements recomputes the
 * report's code over the field texts and that nonce; only a match reaches the user session and
 * sets the connection state. cookieAdded runs separately and supplies just the session's expiry
 * time. Whatever the outcome, the nonce is cleared and the host window is asked to close.
 */
#include "webapi/webapiinterface.h"

#include "application/version.h"
#include "cstools.h"
#include "u_ctrl/textbrowser.h"
#include "webapi/credentialstore.h"
#include "webapi/usersession.h"
#include "webapi/webapi.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDesktopServices>
#include <QMessageAuthenticationCode>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QWidget>
#include <QtGlobal>

namespace WebApiInterfaceParts {

// The report's code is computed over these plain texts and the user record stores the same ones,
// so what was checked is what is kept.
QString PlainText(const QString& html)
{
  // The answer is the server's: a style sheet it links to is read while the text is
  // parsed, and only as a text browser reads a local file.
  const cLocalResourceDocument resources;
  return QTextDocumentFragment::fromHtml(html, &resources).toPlainText();
}

// Compared in full whatever the first difference, so the time taken tells nothing
// about the expected value.
bool SameText(const QByteArray& a, const QByteArray& b)
{
  // Leaving early here reveals only the length, which is no secret: a SHA-512 code in hexadecimal
  // has 128 digits.
  if (a.size() != b.size())
    return false;
  // Differing bits pile up and are never cleared: 'a' (0x61) against 'c' (0x63) leaves 0x02,
  // whatever follows.
  unsigned char difference = 0;
  for (int i = 0; i < a.size(); ++i)
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

} // namespace WebApiInterfaceParts

cWebAPIInterfaceBasic::cWebAPIInterfaceBasic(QObject* parent) : QObject(parent) {}

void cWebAPIInterfaceBasic::SetHostWidget(QWidget* widget)
{
  hostWidget = widget;
}

QString cWebAPIInterfaceBasic::version() const
{
  return GetVersionString();
}

bool cWebAPIInterfaceBasic::openExternalWebPage(const QString& url)
{
  const QUrl address(url, QUrl::TolerantMode);
  // A bare host name without a scheme gives an empty scheme here and is refused.
  const QString scheme = address.scheme().toLower();
  if (!address.isValid() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto")))
    return false;
  return QDesktopServices::openUrl(address);
}

void cWebAPIInterfaceBasic::startApplication()
{
  // Cleared first: a window that closes at once may take this object with it.
  QPointer<QWidget> widget = hostWidget;
  hostWidget = nullptr;
  if (widget)
    widget->close();
}

cWebAPIInterface::cWebAPIInterface(QObject* parent) : cWebAPIInterfaceBasic(parent) {}

QString cWebAPIInterface::NewNonce()
{
  // Replaces an earlier nonce, so a report signed over that one no longer passes.
  nonce = MakeRandomText(100, 62);
  return nonce;
}

void cWebAPIInterface::cookieAdded(const QNetworkCookie& cookie)
{
  if (cookie.name() == QByteArrayLiteral("CS_SESSION"))
    sessionCookie = cookie;
}

void cWebAPIInterface::setEntitlements(const QString& UserId, const QString& UserName, const QString& EmailId,
                                       const QString& FirstName, const QString& LastName,
                                       const QString& AccessToken, const QString& Entitlements,
                                       const QString& Hash, const QString& ContentServerSession)
{
  using WebApiInterfaceParts::PlainText;
  tUserRecord user;
  user.userId = PlainText(UserId);
  user.userName = PlainText(UserName);
  user.email = PlainText(EmailId);
  user.firstName = PlainText(FirstName);
  user.lastName = PlainText(LastName);
  user.accessToken = PlainText(AccessToken);
  user.sessionToken = PlainText(ContentServerSession);
  // The order is part of the agreement with the signer: moving a field makes every report fail.
  // The entitlements are signed but not stored.
  const QString signedText = user.userId + user.userName + user.email + user.firstName + user.lastName +
                             user.accessToken + PlainText(Entitlements) + user.sessionToken;
  const QByteArray key = cWebAPISecretsPrivate::SignInReportKey();
  // Anybody could compute a code made with an empty key, so without a key no report is accepted.
  if (key.isEmpty()) {
    qWarning("The sign-in report key is not configured: the sign-in cannot be checked.");
  } else if (!nonce.isEmpty()) {
    const QByteArray expected =
      QMessageAuthenticationCode::hash(signedText.toUtf8() + nonce.toUtf8(), key, QCryptographicHash::Sha512)
        .toHex();
    if (WebApiInterfaceParts::SameText(expected, Hash.toUtf8())) {
      // A cookie without an expiry date, or none received yet, gives an invalid date and so an
      // empty text.
      const QDateTime expiry = sessionCookie.expirationDate();
      user.sessionExpiry = expiry.isValid() ? expiry.toUTC().toString(Qt::ISODate) : QString();
      user.signInTime = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
      // The user is set before the state, so that whatever reacts to the connection finds the user
      // in place.
      cUserSession::Instance().SetUser(user);
      cWebAPI::Instance().SetConnectionState(cWebAPI::StateConnected);
    }
  }
  // A repeated report finds an empty nonce and is ignored.
  nonce.clear();
  startApplication();
}

QString cWebAPISecretsPrivate::SignInReportKeyName()
{
  return QStringLiteral("Web.SignInReportKey");
}

QByteArray cWebAPISecretsPrivate::SignInReportKey()
{
  const QByteArray digits = cCredentialStore::Instance().Read(SignInReportKeyName()).trimmed().toLatin1();
  const QByteArray key = QByteArray::fromHex(digits);
  // fromHex skips what is not a digit: a text that does not decode whole is no key.
  if (digits.size() != 256 || key.size() != 128 || key.toHex() != digits.toLower())
    return QByteArray();
  return key;
}
