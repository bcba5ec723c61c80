// Small helpers the controls share with the rest of the program when they build
// command text or name library objects.
#pragma once

#include "model/o_librar.h"

// The reference that identifies a library: its own when either text is set, else the
// one its file location stands for.
cLibraryRef GetNamePair(const oLibrary* library);
