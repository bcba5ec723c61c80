#include "commands/scriptreader.h"

#include <QFile>

namespace ScriptReaderState {
cScriptReader* current = nullptr;
}

cScriptReader::cScriptReader(const QString& name) : fileName(name), outer(ScriptReaderState::current), busy(true)
{
  ScriptReaderState::current = this;
}

cScriptReader::~cScriptReader()
{
  Close();
  if (ScriptReaderState::current == this)
    ScriptReaderState::current = outer;
}

cScriptReader* cScriptReader::Current()
{
  return ScriptReaderState::current;
}

bool cScriptReader::Open()
{
  if (!stream)
    stream = std::fopen(QFile::encodeName(fileName).constData(), "rb");
  return stream != nullptr;
}

void cScriptReader::Close()
{
  if (stream)
    std::fclose(stream);
  stream = nullptr;
}

bool cScriptReader::ReadLine(QByteArray& line)
{
  line.clear();
  if (!stream)
    return false;
  int c;
  bool any = false;
  while ((c = std::fgetc(stream)) != EOF) {
    any = true;
    if (c == '\n')
      break;
    line += char(c);
  }
  if (!any)
    return false;
  if (line.endsWith('\r'))
    line.chop(1);
  ++lineNumber;
  return true;
}

bool IsScriptRunning()
{
  const cScriptReader* reader = cScriptReader::Current();
  return reader && (reader->IsOpen() || reader->GetOuter());
}
