// The library editor's 3D packages on the online circuit service's package generator:
// viewing and editing a 3D package there, replacing it by a copy of a public package
// chosen there, bringing what the page saved into the edited library, and the 3D
// package's page of the library site in the system's browser.
#pragma once

#include <QString>

class QNetworkReply;
class oPackage3d;

// Refuses, with a message, a 3D package that references a managed footprint with local
// edits; otherwise opens the editing page. Nothing for a null package.
void EditPackage3d(oPackage3d* package3d);
// The viewing page, which local edits do not block.
void ViewPackage3d(oPackage3d* package3d);
// Downloads the package of the URN and lets the 3D package's library take it over,
// under that URN; returns when the download has ended or the user cancelled it.
void ReplacePackage3d(oPackage3d* package3d, const QString& urn);
// The end of that download: the library takes the downloaded 3D package in one undo
// step, or the user is told why not and nothing changes.
void FinishPackage3dReplacement(QNetworkReply* reply, const QString& urn, oPackage3d* package3d);
// COPY of the asset in the first open library editor window; nothing without one.
void AddAssetToLibraryEditor(const QString& urn);
// The library site's page of the 3D package, in the system's browser.
void OpenPackage3dPage(const QString& urn, const QString& name);

// The managed folder the pages get for the 3D package: -1 without a library, the
// folder of the library's entry in the table of contents, -2 when the table does not
// know the library.
int GetPackage3dHubId(const oPackage3d* package3d);
