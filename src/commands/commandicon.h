// The icon a command's record carries, for menus that offer the command's work.
#pragma once

#include <QIcon>

// An empty icon for codes without a record or without an icon.
QIcon GetCommandIcon(int code);
