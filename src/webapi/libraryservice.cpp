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
