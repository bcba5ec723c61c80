#include "webapi/libraryservice.h"

#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "webapi/webapi.h"

#include <QString>
#include <QUrl>

namespace LibraryService {

const char* const AddressKey = "Web.LibraryService";
const char* const DefaultAddress = "https://library.velmonte.com";

bool IsSignedInAndOnline()
{
  const cWebAPI& api = cWebAPI::Instance();
  return api.IsSignedIn() && api.GetState() == cWebAPI::StateConnected;
}

} // namespace LibraryService

using namespace LibraryService;

QString GetLibraryServiceUrl()
{
  QString address = KelvoRc.GetStringWithDefault(QString::fromLatin1(AddressKey), DefaultAddress);
  while (address.endsWith(QLatin1Char('/')))
    address.chop(1);
  return address;
}

QString GetPackageGeneratorUrl()
{
  return GetLibraryServiceUrl() + QStringLiteral("/package-generator/index.html?mode=3");
}

QString GetPackageGeneratorAssetUrl(const QString& assetId, int mode, bool disableIpcForking, int hub)
{
  // Filled in one pass, so that a marker inside the asset id is not filled again.
  return (GetLibraryServiceUrl() +
          QStringLiteral("/package-generator/v1/index.html?assetid=%1&mode=%2&disableIpcForking=%3&hub=%4"))
    .arg(QString::fromLatin1(QUrl::toPercentEncoding(assetId)), QString::number(mode),
         disableIpcForking ? QStringLiteral("true") : QStringLiteral("false"), QString::number(hub));
}

QString GetPackageSearchUrl()
{
  return GetLibraryServiceUrl() + QStringLiteral("/package-search/index.html");
}

QString GetTechnicalSupportUrl()
{
  return GetLibraryServiceUrl() + QStringLiteral("/support");
}

QString GetLibraryEditorUrl(const QString& assetId)
{
  return GetLibraryServiceUrl() + QStringLiteral("/library-editor/") +
         QString::fromLatin1(QUrl::toPercentEncoding(assetId));
}

QString GetPackagePageUrl(const QString& assetId, const QString& name)
{
  return GetLibraryServiceUrl() + QStringLiteral("/packages/") + assetId + QLatin1Char('-') +
         QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QString GetHubPageUrl(const QString& folderId, const QString& name)
{
  return GetLibraryServiceUrl() + QStringLiteral("/hubs/") + QString::fromLatin1(QUrl::toPercentEncoding(folderId)) +
         QLatin1Char('-') + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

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
