// What the builders of CAM job outputs share when they name their files.
#pragma once

#include <QString>

class oDrawing;
class SymbolReplacer;

namespace CamOutputPath {
// "%E" (the suffix of the board's file, without its dot) and "%N" (the board
// drawing's name); both empty without a board.
void SetBoardSymbols(SymbolReplacer& replacer, const oDrawing* board);
// The file name below the output directory, absolute; a name that starts with a
// separator still lands inside the directory.
QString JoinOutputPath(const QString& outputDirectory, const QString& fileName);
// For a message whose arguments are filled in before it is translated.
QString TranslateFilled(const char* context, const QString& text);
} // namespace CamOutputPath
