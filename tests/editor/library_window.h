// A library editor window on the small contents library of the editor tests.
#pragma once

#include "Document/Document.h"
#include "Document/DocumentManager.h"
#include "commands/commands.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindows.h"
#include "filelocation.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "scoped_setting.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

inline QString ContentsLibraryPath()
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/editor/data/contents.lbr");
}

inline ManagedRef OpenContentsLibrary()
{
  return cDocumentManager::Instance().OpenDocument(ContentsLibraryPath().toStdString(), cFileLocation(),
                                                   odEditorMode);
}

// The window layout keys are left as found; the start-up script the window queues is
// dropped.
struct tLibraryWindow {
  tLibraryWindow()
    : layout("Window.Lbr.Layout", nullptr), position("Window.Lbr.Position", nullptr), document(OpenContentsLibrary())
  {
    EXPECT_TRUE(document);
    window = std::make_unique<cLibraryEditorWindow>(document, false);
    ClearCommandQueue(window->GetQueue());
  }
  ~tLibraryWindow()
  {
    if (window)
      ClearCommandQueue(window->GetQueue());
  }
  oDrawing* drawing() const { return window->GetDrawing(); }
  oLibrary* library() const { return drawing()->GetLibrary(); }
  int undoSteps() const { return window->GetDrawWindow()->GetUndoHandler().GetStepCount(); }

  cScopedSetting layout;
  cScopedSetting position;
  ManagedRef document;
  std::unique_ptr<cLibraryEditorWindow> window;
};

// The queue as text: command names, the texts of words, ";" and "EOL".
inline QStringList QueueTexts(const CommandQueue& queue)
{
  QStringList texts;
  for (int i = 0; i < queue.Count(); ++i) {
    const cEvent* entry = queue.At(i);
    if (entry->code >= FirstCommandCode)
      texts << GetCommandName(entry->code).toUpper();
    else if (entry->code == evWord)
      texts << entry->GetText();
    else if (entry->code == evEndOfCommand)
      texts << QStringLiteral(";");
    else if (entry->code == evEndOfLine)
      texts << QStringLiteral("EOL");
    else
      texts << QStringLiteral("#%1").arg(entry->code);
  }
  return texts;
}
