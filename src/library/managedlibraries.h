// Whether the user may edit managed libraries and the managed folders that hold them.
#pragma once

#include <QString>

class cLibraryRef;

// The user-language member "editable" of a library reference: true without a URN;
// otherwise the editability of the first available library the table of contents
// finds for the reference, and false when it finds none (a managed library without a
// local copy cannot be changed by user programs).
bool IsLibraryRefEditable(const cLibraryRef& reference);

// Whether the user may add content to the managed folder of that identifier: the
// library settings mark the user as its owner or as a member.
bool UserMayEditManagedFolder(const QString& folder);
