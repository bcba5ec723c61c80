#include "cam_ui/builder/camoutputpath.h"

#include "cam_ui/parser/symbolreplacer.h"
#include "kelvoassert.h"
#include "model/o_drawin.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

namespace CamOutputPath {

void SetBoardSymbols(SymbolReplacer& replacer, const oDrawing* board)
{
  replacer.SetExtension(board ? QFileInfo(board->GetFilePath()).suffix() : QString());
  replacer.SetBoardName(board ? board->GetName() : QString());
}

QString JoinOutputPath(const QString& outputDirectory, const QString& fileName)
{
  const QString joined = outputDirectory + QDir::separator() + fileName;
  return QDir::cleanPath(QFileInfo(joined).absoluteFilePath());
}

QString TranslateFilled(const char* context, const QString& text)
{
  const QByteArray bytes = text.toUtf8();
  return Translate(context, bytes.constData());
}

} // namespace CamOutputPath
