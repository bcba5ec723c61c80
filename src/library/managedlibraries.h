// The managed libraries this program knows by URN, and whether each may be edited.
#pragma once

#include "filelocation.h"

#include <QList>
#include <QString>

// True for an empty URN (a library file); for a managed library its editable flag;
// false for a URN no managed library has.
bool IsManagedLibraryEditable(const QString& urn);
// Makes a managed library known under the URN, or forgets it (with its locations).
void RegisterManagedLibrary(const QString& urn, bool editable);
void ForgetManagedLibrary(const QString& urn);

// Where the library of a URN can be opened: the locations made known for it, in the
// order they were added; none for an unknown URN.
void AddManagedLibraryLocation(const QString& urn, const cFileLocation& location);
QList<cFileLocation> FindLibrariesByUrn(const QString& urn);
// The name a location is shown with: a managed library's own display name, else its
// path.
QString GetLibraryDisplayName(const cFileLocation& location);

// Whether the user may add content to the managed folder of that identifier: the
// settings mark the user as its owner or as a member.
bool CanWriteManagedFolder(const QString& folder);
