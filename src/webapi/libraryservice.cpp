#include "webapi/libraryservice.h"

#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "webapi/usersession.h"
#include "webapi/webapi.h"

#include <QString>
#include <QUrl>

namespace LibraryService {

bool IsSignedInAndOnline()
{
  return cUserSession::Instance().IsSignedIn() && cWebAPI::Instance().GetConnectionState() == cWebAPI::StateConnected;
}

} // namespace LibraryService

QString BuildLibraryUrn(const QString& id)
{
  return QStringLiteral("urn:velm.kelvo:library:") + id;
}

QString LibraryIdFromUrn(const QString& urn)
{
  const QString prefix = QStringLiteral("urn:velm.kelvo:library:");
  return urn.startsWith(prefix) ? urn.mid(prefix.size()) : QString();
}
