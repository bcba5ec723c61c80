// The managed libraries this program knows by URN, and whether each may be edited.
#pragma once

#include <QString>

// True for an empty URN (a library file); for a managed library its editable flag;
// false for a URN no managed library has.
bool IsManagedLibraryEditable(const QString& urn);
// Makes a managed library known under the URN, or forgets it.
void RegisterManagedLibrary(const QString& urn, bool editable);
void ForgetManagedLibrary(const QString& urn);
