// Editor windows for the tests of the placing commands: a library with a footprint P
// and a symbol S, a board or a schematic, in millimetres, typed into and clicked on like
// a user does, with the written drawing to compare and its undo log to walk.
#pragma once

#include "Document/DocumentManager.h"
#include "commands/commands.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/nametable.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_symbol.h"

#include "command_window.h"
#include "file_windows.h"

#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace PlacingTest {

constexpr int32_t Mm = 320000;

class tPlacingWindow
{
public:
  tPlacingWindow(int kind, const char* type)
  {
    cDocumentManager& manager = cDocumentManager::Instance();
    Open(kind, manager.CreateNewDocument(manager.FindTypeById(type)));
    CommandTest::UseMillimetres(drawing());
  }
  // A copy of the design file, so that every window has a document of its own.
  tPlacingWindow(int kind, const QString& path)
  {
    const QString copy = folder.filePath(QFileInfo(path).fileName());
    QFile::copy(path, copy);
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    Open(kind, cDocumentManager::Instance().OpenDocumentByPath(copy.toStdString(), 0));
  }
  void Open(int kind, ManagedRef opened)
  {
    OptionVariables.groupDefault = false;
    // Automatic names must not continue from what an earlier test typed.
    PadNameTable().Reset(true);
    PinNameTable().Reset(true);
    document = opened;
    window = std::make_unique<cEditorWindow>(kind);
    window->SetDocument(document);
    ClearCommandQueue(window->GetQueue());
    canvas().SetSurfaceSize(1001, 1001);
    // 32000 units, a tenth of a millimetre, to the pixel, the origin in the middle.
    canvas().SetViewArea(-16000000, 16000000, -16000000, 16000000);
  }
  ~tPlacingWindow()
  {
    window->EndCommand(true);
    OptionVariables.groupDefault = savedGroupDefault;
  }

  void Type(const QString& text) { TypeCommandLine(window.get(), text); }
  void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, int px, int py)
  {
    const QMouseEvent event(type, QPointF(px, py), button, buttons, Qt::NoModifier);
    canvas().SetCursorPosition(px, py, true);
    QueueCommand(window->GetQueue(), new cEvent(event, px, py), false);
    window->ProcessEvents();
  }
  void MoveTo(int32_t x, int32_t y) { Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, PX(x), PY(y)); }
  // A click of the button at the drawing point, the mouse brought there first.
  void Click(int32_t x, int32_t y, Qt::MouseButton button = Qt::LeftButton)
  {
    MoveTo(x, y);
    Mouse(QEvent::MouseButtonPress, button, button, PX(x), PY(y));
    Mouse(QEvent::MouseButtonRelease, button, Qt::NoButton, PX(x), PY(y));
  }
  void Escape()
  {
    QueueCommand(window->GetQueue(), new cEvent(evCancel), false);
    window->ProcessEvents();
  }
  // The point of the drawing that the pixel shows, and back.
  int PX(int32_t x) { return RoundToInt(canvas().GetDisplayDevice()->WorldToPixelX(x)); }
  int PY(int32_t y) { return RoundToInt(canvas().GetDisplayDevice()->WorldToPixelY(y)); }

  cDrawWindow& canvas() { return *window->GetDrawWindow(); }
  oDrawing* drawing() { return window->GetDrawing(); }
  cCommand* running() { return window->GetCurrentCommand(); }
  cUndoHandler& undo() { return canvas().GetUndoHandler(); }
  QString Xml() { return drawing()->WriteString(); }
  cDrawingSettings& settings() { return drawing()->GetSettings(); }
  void ShowAllLayers()
  {
    canvas().ShowLayers(AllLayers);
  }

  cMessageAnswers answers;
  QTemporaryDir folder;
  ManagedRef document;
  std::unique_ptr<cEditorWindow> window;

private:
  bool savedGroupDefault = OptionVariables.groupDefault;
};

// A library with the footprint P and the symbol S, neither being edited yet.
class tLibraryWindow : public tPlacingWindow
{
public:
  tLibraryWindow() : tPlacingWindow(wkLibrary, "library")
  {
    oLibrary* library = drawing()->GetLibrary();
    package = new oPackage(library);
    package->SetName(QStringLiteral("P"));
    library->Insert(package);
    symbol = new oSymbol(library);
    symbol->SetName(QStringLiteral("S"));
    library->Insert(symbol);
  }
  void EditPackage() { drawing()->SetCurrentObject(package); }
  void EditSymbol() { drawing()->SetCurrentObject(symbol); }

  oPackage* package = nullptr;
  oSymbol* symbol = nullptr;
};

// Every element of the tag in the written drawing, in order, each as written.
inline QStringList Elements(const QString& xml, const QString& tag)
{
  const QRegularExpression pattern(QStringLiteral("<%1( [^>]*)?(/>|>.*?</%1>)").arg(tag),
                                   QRegularExpression::DotMatchesEverythingOption);
  QStringList found;
  for (auto it = pattern.globalMatch(xml); it.hasNext();)
    found << it.next().captured(0);
  return found;
}

// Where two written drawings part: the first line that differs, from each; empty when
// they are the same.
inline std::string FirstDifference(const QString& a, const QString& b)
{
  if (a == b)
    return std::string();
  const QStringList left = a.split(QLatin1Char('\n')), right = b.split(QLatin1Char('\n'));
  for (int i = 0; i < std::max(left.size(), right.size()); ++i)
    if (left.value(i) != right.value(i))
      return QStringLiteral("line %1: '%2' against '%3'").arg(i + 1).arg(left.value(i), right.value(i)).toStdString();
  return std::string("same lines");
}

// Runs the command text and checks that the steps it recorded undo and redo the
// drawing byte for byte, one step per placed object: `steps` is how many it must add.
inline void TypeAndCheckUndo(tPlacingWindow& w, const QString& text, int steps)
{
  // The layers a command shows when it starts are no change that undo takes back.
  w.ShowAllLayers();
  const QString before = w.Xml();
  const int position = w.undo().GetUndoPosition();
  w.Type(text);
  const QString after = w.Xml();
  ASSERT_EQ(w.undo().GetUndoPosition() - position, steps) << text.toStdString();
  for (int i = 0; i < steps; ++i)
    EXPECT_FALSE(w.undo().Undo(false).isEmpty()) << text.toStdString();
  EXPECT_EQ(FirstDifference(w.Xml(), before), "") << "undone: " << text.toStdString();
  for (int i = 0; i < steps; ++i)
    EXPECT_FALSE(w.undo().Redo(false).isEmpty()) << text.toStdString();
  EXPECT_EQ(FirstDifference(w.Xml(), after), "") << "redone: " << text.toStdString();
}

} // namespace PlacingTest
