// Small helpers the controls share with the rest of the program when they build
// command text or name library objects.
#pragma once

#include "model/o_librar.h"

#include <QString>

class oDeviceSet;
class oElement;
class oPart;

// Command text writes an empty name as two apostrophes; "''" alone stands for the
// empty name, every other text for itself.
QString QuoteEmptyText(const QString& text);
QString UnquoteEmptyText(const QString& text);

// The second text of a pair: the name of a library reference.
QString GetPairSecond(const cLibraryRef& pair);

// The reference that identifies a library: its own when either text is set, else the
// one its file location stands for.
cLibraryRef GetNamePair(const oLibrary* library);

// The prefix that PREFIX sets on a device set.
QString GetDevicePrefix(const oDeviceSet* deviceSet);

// The stored 3D-package URN texts of an element and of a schematic part, as the design
// file had them, whether or not a 3D package is bound.
QString GetAssetRefPrimaryText(const oElement* element);
QString GetAssetRefSecondaryText(const oPart* part);
