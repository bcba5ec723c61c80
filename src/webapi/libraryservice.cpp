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

using namespace LibraryService;

bool cLoginMessageDialog::Exec(const QPoint& position)
{
  Q_UNUSED(position);
  if (IsSignedInAndOnline())
    return true;
  // The sign-in itself belongs to the account page of the web services; this prompt
  // only tells the user what is missing.
  ShowMessage(mkInfo | mbOk, TR("This function needs a connection to the web services.\n\n"
                               "Please sign in to your account and try again."));
  return IsSignedInAndOnline();
}

QString BuildLibraryUrn(const QString& id)
{
  return QStringLiteral("urn:velm.kelvo:library:") + id;
}

QString LibraryIdFromUrn(const QString& urn)
{
  const QString prefix = QStringLiteral("urn:velm.kelvo:library:");
  return urn.startsWith(prefix) ? urn.mid(prefix.size()) : QString();
}
