// The library web service as the program reaches it: the addresses of the service and
// of its package generator and package search pages, and the sign-in that its pages
// need. The setting "Web.LibraryService" replaces the service's address.
#pragma once

#include <QPoint>
#include <QString>

// Without a trailing "/".
QString GetLibraryServiceUrl();
// The page that makes a new package with its 3D model in a managed folder.
QString GetPackageGeneratorUrl();
// The package generator's page of one 3D package asset:
// "/package-generator/v1/index.html?assetid=<id>&mode=<mode>&disableIpcForking=<flag>&hub=<hub>".
// Mode 2 views the package, 3 edits it; hub -1 names no managed folder.
QString GetPackageGeneratorAssetUrl(const QString& assetId, int mode, bool disableIpcForking, int hub);
// The page that searches the service's packages.
QString GetPackageSearchUrl();
// The technical-support page of the library service, named in messages that ask the
// user to report a failure.
QString GetTechnicalSupportUrl();
// The service's online editor page of a managed library, by its asset id.
QString GetLibraryEditorUrl(const QString& assetId);
// The service's page of a 3D package: "/packages/<asset id>-<name>", the name
// percent-encoded.
QString GetPackagePageUrl(const QString& assetId, const QString& name);
// The service's page of a managed folder: "/hubs/<id>-<name>", both percent-encoded.
QString GetHubPageUrl(const QString& folderId, const QString& name);

// "urn:velm.kelvo:library:" followed by the library id.
QString BuildLibraryUrn(const QString& id);
// The id after that prefix; a null text for a URN without it.
QString LibraryIdFromUrn(const QString& urn);

namespace LibraryService {
// The service answers only a signed-in user with a connection.
bool IsSignedInAndOnline();
}

// The prompt for the pages that need a signed-in user.
class cLoginMessageDialog
{
public:
  // True at once when the user is signed in and online; otherwise says that the user
  // must sign in first and answers whether the user is signed in and online then.
  static bool Exec(const QPoint& position = QPoint(-1, -1));
};
