/*
 * Answers the HTTP requests of a sign-in by their path, with a JSON check result, a sign-in page
 * or a plain page. The page is built from the fields and flags as they stand when the request
 * comes in, so a test sets them beforehand. Sign makes the page's hash, and the header and target
 * lookups read back what the server recorded.
 */
#include "signin_service_fake.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QUrlQuery>

namespace SignInServiceFake {

// Byte i is (i * 37 + 11) mod 256, so the key starts 11, 48, 85 and is the same in every run. Its
// 128 bytes are exactly one SHA-512 block, which HMAC uses without hashing or padding it.
QByteArray TestKey()
{
  QByteArray key;
  for (int i = 0; i < 128; ++i)
    key.append(static_cast<char>((i * 37 + 11) & 0xff));
  return key;
}

// Resolves entities and drops tags: "Ada &amp; Co" becomes "Ada & Co" and "<b>Byron</b>" becomes
// "Byron".
QString Plain(const QString& html)
{
  return QTextDocumentFragment::fromHtml(html).toPlainText();
}

QByteArray JsText(const QString& text)
{
  // A JSON string is a JavaScript string.
  const QByteArray wrapped = QJsonDocument(QJsonObject{{QStringLiteral("v"), text}}).toJson(QJsonDocument::Compact);
  // Cuts the 5 bytes {"v": off the front and the closing brace off the end, keeping the quotes:
  // for ab the 10 bytes {"v":"ab"} leave the 4 bytes "ab".
  return wrapped.mid(5, wrapped.size() - 6);
}

} // namespace SignInServiceFake

tSignInServiceFake::tSignInServiceFake()
{
  // The factor 7 keeps the two tokens' numbers apart even when both are taken in the same
  // millisecond.
  fields.accessToken = QStringLiteral("access-") + QString::number(QDateTime::currentMSecsSinceEpoch());
  fields.sessionToken = QStringLiteral("session-") + QString::number(QDateTime::currentMSecsSinceEpoch() * 7);
}

QString tSignInServiceFake::TestKeyDigits()
{
  return QString::fromLatin1(SignInServiceFake::TestKey().toHex());
}

QString tSignInServiceFake::Sign(const tSignInFields& f, const QString& nonce, const QByteArray& key)
{
  using SignInServiceFake::Plain;
  // The texts are joined without separators, so their order is part of what is signed; the nonce
  // follows them as it came, not passed through Plain.
  const QString text = Plain(f.userId) + Plain(f.userName) + Plain(f.email) + Plain(f.firstName) +
                       Plain(f.lastName) + Plain(f.accessToken) + Plain(f.entitlements) + Plain(f.sessionToken);
  return QString::fromLatin1(
    QMessageAuthenticationCode::hash(text.toUtf8() + nonce.toUtf8(), key, QCryptographicHash::Sha512).toHex());
}

QByteArray RecordedHeader(const tHttpRecorded& request, const QByteArray& name)
{
  for (const QByteArray& line : request.headers.split('\n')) {
    const int colon = line.indexOf(':');
    // Only the first colon splits the line, so a value may hold colons itself; trimming also
    // removes the carriage return left by the split. Names compare without regard to case.
    if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
      return line.mid(colon + 1).trimmed();
  }
  return QByteArray();
}

QByteArray tSignInServiceFake::LastHeader(const QString& pathPrefix, const QByteArray& name) const
{
  // Searches from the newest request back and stops at the first path that matches, even if that
  // request lacks the header; older ones are then not consulted.
  for (int i = server.Recorded().size() - 1; i >= 0; --i)
    if (server.Recorded().at(i).path.startsWith(pathPrefix))
      return RecordedHeader(server.Recorded().at(i), name);
  return QByteArray();
}

QStringList tSignInServiceFake::Targets(const QString& pathPrefix) const
{
  QStringList targets;
  for (const tHttpRecorded& request : server.Recorded())
    if (request.path.startsWith(pathPrefix))
      targets << request.path;
  return targets;
}

QByteArray tSignInServiceFake::Answer(const tHttpRequest& request)
{
  using SignInServiceFake::JsText;
  const QUrl url(request.path);
  const QString path = url.path();
  if (path == QLatin1String("/content/actions/loginCheck"))
    return HttpReply("200 OK", "Content-Type: application/json\r\n",
                     checkSaysSignedIn ? "{\"signedIn\": true}" : "{\"signedIn\": false}");
  if (path == QLatin1String("/content/actions/login")) {
    const QString nonce = QUrlQuery(url).queryItemValue(QStringLiteral("nonce"));
    QString hash = Sign(fields, nonce, SignInServiceFake::TestKey());
    // Swapping the first digit between 0 and 1 always changes the hash, yet keeps its length and
    // its hexadecimal form.
    if (spoilHash)
      hash[0] = hash[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    lastHash = hash;
    // The C locale keeps the day and month names English on any machine, as a cookie date needs:
    // the default expiry gives "Wed, 01 Jan 2031 10:00:00 GMT".
    const QByteArray expires =
      QLocale::c().toString(cookieExpiry.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
    const QByteArray page =
      "<!DOCTYPE html><html><head><title>Sign in to Kelvo</title>"
      "<script src=\"qrc:///qtwebchannel/qwebchannel.js\"></script></head>"
      "<body style=\"font-family: sans-serif\"><h1>Sign in to Kelvo</h1>"
      "<p>Signed in as <b>ada@example.org</b>.</p><p id=\"state\">waiting</p>"
      "<script>var api = null;"
      "if (typeof qt !== 'undefined') new QWebChannel(qt.webChannelTransport, function (channel) {"
      "  api = channel.objects.webAPIInterface; document.getElementById('state').textContent = 'connected'; });"
      "function report() { api.setEntitlements(" +
      JsText(fields.userId) + ", " + JsText(fields.userName) + ", " + JsText(fields.email) + ", " +
      JsText(fields.firstName) + ", " + JsText(fields.lastName) + ", " + JsText(fields.accessToken) + ", " +
      JsText(fields.entitlements) + ", " + JsText(hash) + ", " + JsText(fields.sessionToken) +
      "); }</script></body></html>";
    return HttpReply("200 OK",
                     "Content-Type: text/html; charset=utf-8\r\nSet-Cookie: CS_SESSION=" + fields.sessionToken.toUtf8() +
                       "; Path=/; Expires=" + expires + "\r\n",
                     page);
  }
  return HttpReply("200 OK", "Content-Type: text/html; charset=utf-8\r\n",
                   "<html><body><p id=\"path\">" + path.toHtmlEscaped().toUtf8() + "</p></body></html>");
}
