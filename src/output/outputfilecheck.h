// Which files an output may write: none that holds a design or that the program or
// the run reads. Shared by the legacy devices, the CAM jobs and EXPORT, so that all of
// them give one answer for one file, by its name and by the file its links lead to.
#pragma once

#include <QString>
#include <QStringList>

namespace OutputFileCheck {
// The suffix (with its point, as the name spells it) that marks a file no output may
// replace: a design file or a backup copy of one, a file the program reads (a job, a
// project, a script, a user program, design rules, an aperture wheel or drill rack, an
// info file) or a program; empty when the name has none of them.
QString ForbiddenSuffix(const QString& fileName);
// A board, schematic or library file or one of their backup copies, by its suffix.
bool IsDesignSuffix(const QString& suffix);
// The file that writing the name replaces: absolute, with every link followed, also
// one that leads to a file or folder not there yet; for a name that does not exist, the
// part of it that does exist is resolved and the rest appended, cleaned.
QString ResolvedPath(const QString& fileName);
// The files that belong to a drawing: its own and, for a board or a schematic, the
// other of the pair.
QStringList DrawingFiles(const QString& drawingFile);
// The files of the drawings that the editor windows show, each with its pair.
QStringList OpenDrawingFiles();
// Why the output may not write a file of that name by its suffix alone, or empty.
QString SuffixRefusal(const QString& output, const QString& name, const QString& ownSuffix = QString());
// Why the output may not write the file at the path, or empty when it may. The name
// is the file as the output names it, for the message; kept are the files the run
// needs besides the forbidden suffixes (the open drawings, a job's own file), compared
// with their links followed and, where both exist, as files on the disk (a hard link).
// A suffix that the output writes by its nature (the ".scr" of an exported script, the
// ".gpi" of a photoplotter's info file) is allowed as ownSuffix.
QString Refusal(const QString& output, const QString& name, const QString& path, const QStringList& kept,
                const QString& ownSuffix = QString());
// The same for a name that is its path.
inline QString Refusal(const QString& output, const QString& path, const QStringList& kept,
                       const QString& ownSuffix = QString())
{
  return Refusal(output, path, path, kept, ownSuffix);
}
} // namespace OutputFileCheck
