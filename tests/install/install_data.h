// Where the installation's data lies for the tests: beside the built executable, where
// the build lays it as an installation has it. Tests read the copies there, so that
// what they check is what a user's run of the program finds.
#pragma once

#include "process_runner.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

// The program folder of the built executable ($ZAZEREDA of a run from the build).
inline QString InstalledProgramFolder()
{
  return QFileInfo(KelvoBinary()).canonicalPath();
}

// A file or folder of the installation, named relative to the program folder
// (for example "examples/scripts/examples/kelvo.scr").
inline QString InstalledPath(const QString& relative)
{
  return InstalledProgramFolder() + QLatin1Char('/') + relative;
}

// The source of the installation's data in the tree.
inline QString InstallDataSource()
{
  return QStringLiteral(KELVO_SOURCE_ROOT "/resources/install");
}
