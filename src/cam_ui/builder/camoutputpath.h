// What the builders of CAM job outputs share when they name their files.
#pragma once

#include <QString>
#include <QStringList>

class oDrawing;
class SymbolReplacer;

namespace CamOutputPath {
// "%E" (the suffix of the board's file, without its dot) and "%N" (the board
// drawing's name); both empty without a board.
void SetBoardSymbols(SymbolReplacer& replacer, const oDrawing* board);
// The file of an expanded name below the output directory, absolute and cleaned. A job
// comes from outside, so its names may point anywhere: one leading separator stands
// for the directory itself (an empty prefix before "/"), but a name that is absolute
// beyond it, or whose cleaned path climbs out of the directory, has no file there and
// the answer is empty. So is it for a name no file may have (HoldsForbiddenCharacter)
// and for a name of a suffix that no output may have (a design file, a job, a project,
// a script, rules: OutputFileCheck::ForbiddenSuffix). Where a name leads through links
// is checked once all the files of a run are known (DesignFilesAmong): the folders are
// made only then.
QString ResolveBelow(const QString& outputDirectory, const QString& fileName);
// A NUL, which the file functions take for the end of the name, half of a surrogate
// pair, which no encoding carries, or a folder or file name longer than the file
// systems take.
bool HoldsForbiddenCharacter(const QString& fileName);
// A board, schematic or library file or a backup copy of one by its suffix, in any
// case.
bool IsDesignFileName(const QString& fileName);
// The files a run needs, which none of its outputs may replace: those of the board and
// its schematic, the job's own file (when it has one) and those of the open drawings.
QStringList KeptFiles(const oDrawing* board, const QString& jobFile = QString());
// The files of the list that a run may not write: the kept files and every file of a
// suffix that no output may have, by its name or by the file its links lead to; in
// list order, each once.
QStringList DesignFilesAmong(const oDrawing* board, const QStringList& files,
                             const QString& jobFile = QString());
// Why a run may not write the file of DesignFilesAmong, naming it as the job does.
QString RefuseFile(const QString& outputDirectory, const QString& file, const oDrawing* board,
                   const QString& jobFile = QString());
// The files the list names more than once, of one output or of several, each once,
// absolute and with their links followed (for a file not there yet, its deepest
// existing folder's): the later write would replace the earlier.
QStringList FilesWrittenTwice(const QStringList& files);
// Whether the path, made absolute and cleaned, is the directory or lies below it.
bool LiesInside(const QString& outputDirectory, const QString& path);
// The files of the list that do not lie inside the directory, in list order.
QStringList FilesOutside(const QString& outputDirectory, const QStringList& files);
// The error of an output whose expanded file name ResolveBelow refused, with the
// reason; every recorder in scope notes it.
QString RefuseName(const QString& output, const QString& fileName);
// For a message whose arguments are filled in before it is translated.
QString TranslateFilled(const char* context, const QString& text);

// Sees the file names refused while it is in scope, so that a run that builds all its
// outputs before it writes any can stop when one of them was refused. Recorders nest:
// each sees every refusal of its scope.
class cRefusedNames {
public:
  cRefusedNames();
  ~cRefusedNames();
  cRefusedNames(const cRefusedNames&) = delete;
  cRefusedNames& operator=(const cRefusedNames&) = delete;

  bool IsEmpty() const { return names.isEmpty(); }
  QStringList GetNames() const { return names; }

private:
  friend QString RefuseName(const QString& output, const QString& fileName);
  cRefusedNames* outer;
  QStringList names;
};
} // namespace CamOutputPath
