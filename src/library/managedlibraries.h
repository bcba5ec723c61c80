// Whether the managed libraries this program knows by URN may be edited.
#pragma once

#include <QString>

// True for an empty URN (a library file); for a managed library its editable flag;
// false for a URN no managed library has.
bool IsManagedLibraryEditable(const QString& urn);
// Makes a managed library known under the URN with its editable flag, or forgets it.
void RegisterManagedLibrary(const QString& urn, bool editable);
void ForgetManagedLibrary(const QString& urn);

// Whether the user may add content to the managed folder of that identifier: the
// settings mark the user as its owner or as a member.
bool UserMayEditManagedFolder(const QString& folder);
