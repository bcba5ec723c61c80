// The program's icon set, loaded once from SVG files and kept for the whole run.
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// Loads every icon of the program's icon table from programFolder + "/bin/icons/".
// True when no file was missing.
bool LoadSvgIconSet(const QString& programFolder);

// Loads the named SVG files from a folder. Missing files are counted: the first four
// are logged as "Missing SVG icon: <path>", the fifth as "Missing SVG icon: ...",
// later ones not at all. True when none was missing.
bool LoadSvgIconFiles(const QString& folder, const QStringList& fileNames);

// The loaded icon of that file name (without ".svg"); a null icon when it was not loaded.
QIcon GetSvgIcon(const QString& name);
