// The addresses of the maker's web services. One deployment of them serves the whole
// run: the one GetDevEnvironment selects, production for ordinary users. No other code
// builds a service's host name; it takes the complete address (or template) from here
// and adds only its own request's path or query.
//
// The hosts of every service and deployment slot come from the deployment table: the
// one compiled into the program, or the file "deployments.json" in the configuration
// folder when it is there (the same form: an object per service, an address per slot).
#pragma once

#include <QJsonObject>
#include <QString>

// The deployment table in force: the file's when it is there and readable, else the
// built-in one. A file that is not a JSON object is reported in the log and ignored.
QJsonObject GetDeploymentTable();
// The path of the file that replaces the built-in table.
QString GetDeploymentFilePath();
// Puts another table in force for the rest of the run (a null object: read the file or
// the built-in one again); every endpoint is resolved anew. For set-ups that point the
// program at a service of their own.
void SetDeploymentTable(const QJsonObject& table);
// The base address of the service in that slot, without a trailing "/"; empty when the
// table has none.
QString GetDeploymentAddress(const QString& service, const QString& slot);
// Drops every resolved endpoint, so the next call resolves it again (for tests that
// change the environment or the table).
void ForgetEndpoints();
// Counts the times the endpoints were forgotten or the table replaced: users that keep
// an address see from it that they must take it anew.
int GetEndpointGeneration();

QString GetContentApiUrl();
// The host of the content API, fully decoded: the domain of its session cookie.
QString GetContentApiHost();
QString GetLoginUrl();
QString GetLoginCheckUrl();
// Scheme, host and port of the sign-in check: where a test of the connection goes.
QString GetLoginCheckOrigin();
QString GetZuntServiceUrl();
// The web front end of the cloud hubs. Its first host label is a generic one, which the
// address of a particular hub replaces by the hub's short name.
QString GetHubSiteUrl();
QString GetHalcynStreamerDownloadUrl();
QString GetHalcynStreamerContentUrl();
QString GetNewsServerUrl();
QString GetLibraryServiceUrl();
// The hub page template: "%1" the hub's number in decimal, "%2" its name.
QString GetHubPageUrl();
// The page of a 3D package: the asset id as it is, the name percent-encoded.
QString GetPackagePageUrl(const QString& assetId, const QString& name);
// The online editor of a managed library, by its asset id.
QString GetLibraryEditorUrl(const QString& assetId);
// The page that makes a new package with its 3D model in a managed folder.
QString GetPackageGeneratorUrl();
// The page that searches the service's packages.
QString GetPackageSearchUrl();
// The package generator's page of one asset. Mode 2 views the package, 3 edits it; hub
// -1 names no managed folder.
QString GetPackageGeneratorAssetUrl(const QString& assetId, int mode, bool disableIpcForking, int hub);
// The technical-support page, named in messages that ask the user to report a failure.
QString GetSupportPageUrl();
