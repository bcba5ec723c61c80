// The commands' fixture folder and what a window's drawing writes, for tests that
// compare a drawing before a command and after its undo.
#pragma once

#include "editor/editorwindow.h"
#include "model/o_drawin.h"
#include "model/parsexml.h"

#include <QString>

namespace CommandTests {

inline QString Fixture(const char* name)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/") + QLatin1String(name);
}

inline QString Xml(cEditorWindow* window)
{
  QString text;
  {
    cXmlWriter writer(&text);
    window->GetDrawing()->GetRootObject()->WriteXml(writer);
  }
  return text;
}

} // namespace CommandTests
