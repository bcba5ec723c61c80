// Joining board signals under one name, as NAME and the paint roller ask for it.
#pragma once

#include <QString>

class oBoard;

// Joins the signals named in the blank-separated list under the name in `name`: each
// other listed signal is merged into the one of that name (renamed to it when there is
// none yet). `name` holds the name the signals ended under. False when a listed signal
// does not exist or a merge fails.
bool ConnectSignals(oBoard* board, const QString& names, QString& name, bool withUndo);
