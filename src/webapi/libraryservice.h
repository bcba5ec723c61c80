// The library web service as the program reaches it: the sign-in that its pages need.
// Its addresses are endpoints (webapi/endpoints.h), its library URNs those of urns.h.
#pragma once

#include "urns.h"
#include "webapi/endpoints.h"

#include <QString>

namespace LibraryService {
// The service answers only a signed-in user with a connection.
bool IsSignedInAndOnline();
}
