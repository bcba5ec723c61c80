// The library web service as the program reaches it: its library URNs and the sign-in
// that its pages need. Its addresses are endpoints (webapi/endpoints.h).
#pragma once

#include "webapi/endpoints.h"

#include <QString>

// "urn:velm.kelvo:library:" followed by the library id.
QString BuildLibraryUrn(const QString& id);
// The id after that prefix; a null text for a URN without it.
QString LibraryIdFromUrn(const QString& urn);

namespace LibraryService {
// The service answers only a signed-in user with a connection.
bool IsSignedInAndOnline();
}
