// What the commands that prepare parts for SPICE simulation share in choosing a part.
#pragma once

#include "commands/commands.h"

#include <QString>

class oInstance;

namespace SpicePicking {

// True, after the command's error, when its window shows a read-only resource or
// example, which these commands do not change.
bool RefuseReadOnlyDocument(cCommand& command);

// The part instance a typed word names on the drawing's current sheet. Otherwise null
// with the state the command answers: a name that is not found is reported and the
// command keeps waiting; a name of anything else ends it.
oInstance* FindNamedInstance(cCommand& command, const QString& word, cCommand::eCommandState& state);

} // namespace SpicePicking
