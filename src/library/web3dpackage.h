// The web pages of 3D packages: the library service's 3D package editor and viewer and
// the package page of an asset on the library site. The editor and viewer pages come
// with the web services' embedded pages; until then only the checks made before opening
// them run.
#pragma once

#include <QString>

class oPackage3d;

// Refuses, with a message, a 3D package that references a footprint with local edits;
// does nothing for none. True when the editor was (or would be) opened.
bool OpenWeb3dPackageEditor(oPackage3d* package3d);
void ShowWeb3dPackageViewer(oPackage3d* package3d);
// Opens the package's page of the library site in the system's browser.
void ViewPackage3dOnWeb(const oPackage3d* package3d);
