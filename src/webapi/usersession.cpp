#include "webapi/usersession.h"

#include "webapi/credentialstore.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace UserSessionRecord {

// The fields in the order of the record, under the names they are stored with.
const struct {
  const char* key;
  QString tUserRecord::*field;
} Fields[] = {
  {"userId", &tUserRecord::userId},           {"userName", &tUserRecord::userName},
  {"firstName", &tUserRecord::firstName},     {"lastName", &tUserRecord::lastName},
  {"email", &tUserRecord::email},             {"accessToken", &tUserRecord::accessToken},
  {"sessionToken", &tUserRecord::sessionToken}, {"sessionExpiry", &tUserRecord::sessionExpiry},
  {"signInTime", &tUserRecord::signInTime},
};

QString Encode(const tUserRecord& record)
{
  QJsonObject object;
  for (const auto& field : Fields)
    object.insert(QLatin1String(field.key), record.*field.field);
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

tUserRecord Decode(const QString& text)
{
  tUserRecord record;
  const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
  for (const auto& field : Fields)
    record.*field.field = object.value(QLatin1String(field.key)).toString();
  return record;
}

} // namespace UserSessionRecord

cUserSession& cUserSession::Instance()
{
  static cUserSession* session = new cUserSession;
  return *session;
}

cUserSession::cUserSession()
{
  const QString stored = cCredentialStore::Instance().Read(StoreName());
  if (!stored.isEmpty()) {
    record = UserSessionRecord::Decode(stored);
    signedIn = true;
  }
}

QString cUserSession::StoreName()
{
  return QStringLiteral("Web.Session");
}

QString cUserSession::GetFullName() const
{
  if (record.firstName.isEmpty() || record.lastName.isEmpty())
    return record.firstName + record.lastName;
  return record.firstName + QLatin1Char(' ') + record.lastName;
}

void cUserSession::Save() const
{
  cCredentialStore& store = cCredentialStore::Instance();
  if (signedIn)
    store.Store(StoreName(), UserSessionRecord::Encode(record));
  else
    store.Remove(StoreName());
}

bool tUserRecord::operator==(const tUserRecord& other) const
{
  for (const auto& field : UserSessionRecord::Fields)
    if (this->*field.field != other.*field.field)
      return false;
  return true;
}

void cUserSession::SetUser(const tUserRecord& user)
{
  if (signedIn && online && user == record)
    return;
  record = user;
  signedIn = true;
  online = true;
  Save();
  emit Changed();
}

void cUserSession::SignOut()
{
  record = tUserRecord();
  signedIn = false;
  online = false;
  Save();
  emit Changed();
}

void cUserSession::GoOnline()
{
  if (!signedIn || online)
    return;
  online = true;
  emit Changed();
}

void cUserSession::GoOffline()
{
  online = false;
  emit Changed();
}
