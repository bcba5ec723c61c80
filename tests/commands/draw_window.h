// An editor window for the drawing commands: a board, a sheet or a package in a
// library, in a millimetre grid, with a canvas of 1000 by 1000 pixels over -50..150 mm
// in both directions. Lines are typed, clicks go in as the canvas's mouse events at
// drawing points, and the edited object's XML tells what the commands left behind.
#pragma once

#include "command_window.h"
#include "Document/DocumentSelection.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_grid.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/parsexml.h"
#include "optionvariables.h"

#include <QMouseEvent>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace DrawCommandTest {

constexpr int32_t mm = 320000;

enum eEditor { edBoard, edSheet, edPackage };

// What opening a library object in the library editor sets: the editor's mode for its
// kind (emFootprint, emSymbol) and the kinds of object a click picks there.
inline void EditInMode(oDrawing* drawing, int mode)
{
  cDrawingSettings& settings = drawing->GetSettings();
  settings.SetMode(mode);
  if (cSelectionFilter* filter = settings.GetSelectionFilter().data())
    filter->SetTypes(settings.GetDefaultSelectionTypes());
}

inline void EditAsFootprint(oDrawing* drawing)
{
  EditInMode(drawing, emFootprint);
}

inline const char* EditorName(eEditor editor)
{
  return editor == edBoard ? "board" : editor == edSheet ? "sheet" : "package";
}

class tDrawWindow
{
public:
  // A new drawing of the kind.
  explicit tDrawWindow(eEditor editor) : tDrawWindow(editor, QString()) {}
  // The drawing of the file, or a new one for an empty path.
  tDrawWindow(eEditor editor, const QString& path)
  {
    cDocumentManager& manager = cDocumentManager::Instance();
    document = path.isEmpty() ? manager.CreateNewDocument(manager.FindTypeById(
                                  editor == edBoard ? "board" : editor == edSheet ? "schematic" : "library"))
                              : manager.OpenDocumentByPath(path.toStdString(), 0);
    EXPECT_TRUE(document) << path.toStdString();
    editorWindow = std::make_unique<cEditorWindow>(editor == edBoard  ? wkBoard
                                                   : editor == edSheet ? wkSchematic
                                                                       : wkLibrary);
    editorWindow->SetDocument(document);
    ClearCommandQueue(editorWindow->GetQueue());
    // No GROUP between commands: the tests look at the command they started.
    OptionVariables.groupDefault = false;
    if (editor == edPackage) {
      oLibrary* library = drawing()->GetLibrary();
      auto* package = new oPackage(library);
      package->SetName(QStringLiteral("P"));
      library->Insert(package);
      drawing()->SetCurrentObject(package);
    }
    if (editor == edSheet) {
      // The window shows the first sheet, as a user would see it.
      oSheet* sheet = drawing()->GetSchematic()->GetSheet(1);
      EXPECT_NE(sheet, nullptr);
      drawing()->SetCurrentObject(sheet);
    }
    // The drawing's own grid too: what snaps to it (a spline's points) snaps alike.
    drawing()->GetGrid().Set(1.0, 1, unitMm, unitMm, 0.1, unitMm, unitMm);
    CommandTest::UseMillimetres(drawing());
    canvas().SetSurfaceSize(1000, 1000);
    canvas().SetViewArea(-50 * mm, 150 * mm, -50 * mm, 150 * mm);
    canvas().SetCursorPosition(0, 0, true);
  }
  ~tDrawWindow()
  {
    editorWindow->EndCommand(true);
    OptionVariables.groupDefault = savedGroupDefault;
  }

  oDrawing* drawing() { return editorWindow->GetDrawing(); }
  cDrawWindow& canvas() { return *editorWindow->GetDrawWindow(); }
  cEditorWindow& window() { return *editorWindow; }
  cCommand* command() { return editorWindow->GetCurrentCommand(); }
  cUndoHandler& undo() { return canvas().GetUndoHandler(); }
  oAny* editObject() { return drawing()->GetCurrentObject(); }
  cDrawingSettings& settings() { return drawing()->GetSettings(); }
  // Makes a new device set "D" of the library the edited object, where the drawing
  // commands are refused.
  void EditDeviceSet()
  {
    oLibrary* library = drawing()->GetLibrary();
    auto* set = new oDeviceSet(library);
    set->SetName(QStringLiteral("D"));
    library->Insert(set);
    drawing()->SetCurrentObject(set);
  }
  // The messages shown since the last typed line.
  QStringList messages() const { return answers.Texts(); }

  void Type(const QString& text)
  {
    answers.Clear();
    TypeCommandLine(editorWindow.get(), text);
  }

  // The canvas pixel of a drawing point.
  int PX(int32_t x) { return RoundToInt(canvas().GetDisplayDevice()->WorldToPixelX(x)); }
  int PY(int32_t y) { return RoundToInt(canvas().GetDisplayDevice()->WorldToPixelY(y)); }

  void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, int32_t x, int32_t y,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    const int px = PX(x), py = PY(y);
    const QMouseEvent event(type, QPointF(px, py), button, buttons, modifiers);
    canvas().SetCursorPosition(px, py, true);
    QueueCommand(editorWindow->GetQueue(), new cEvent(event, px, py), false);
    editorWindow->ProcessEvents();
  }
  // The pointer moves to the drawing point with no button held.
  void Move(int32_t x, int32_t y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, x, y, modifiers);
  }
  // Moves there, presses and releases the button.
  void Click(int32_t x, int32_t y, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    Move(x, y, modifiers);
    Mouse(QEvent::MouseButtonPress, button, button, x, y, modifiers);
    Mouse(QEvent::MouseButtonRelease, button, Qt::NoButton, x, y, modifiers);
  }
  void Escape()
  {
    QueueCommand(editorWindow->GetQueue(), new cEvent(evCancel), false);
    editorWindow->ProcessEvents();
  }

  // What the edited object writes.
  QString Xml()
  {
    QString text;
    {
      cXmlWriter writer(&text);
      editObject()->WriteXml(writer);
    }
    return text;
  }

private:
  cMessageAnswers answers;
  ManagedRef document;
  std::unique_ptr<cEditorWindow> editorWindow;
  bool savedGroupDefault = OptionVariables.groupDefault;
};

// The lines that the second text has in place of the first's: the block between their
// common first and last lines.
inline QString InsertedLines(const QString& before, const QString& after)
{
  const QStringList a = before.split(QLatin1Char('\n'));
  const QStringList b = after.split(QLatin1Char('\n'));
  int head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head])
    ++head;
  int tail = 0;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
    ++tail;
  QStringList inserted;
  for (int i = head; i < b.size() - tail; ++i)
    inserted << b[i].trimmed();
  return inserted.join(QLatin1Char('\n'));
}

// Runs the lines (each typed on its own, then the actions) and checks that the window
// logged the given number of undo steps, that undoing all of them brings back the XML
// before byte for byte and that redoing them gives the XML after again. Answers the
// lines that the commands inserted into the edited object's XML.
template <typename Actions>
QString RunAndUndo(tDrawWindow& window, const QStringList& lines, int steps, Actions actions,
                   const char* what)
{
  const QString before = window.Xml();
  const int stepsBefore = window.undo().GetStepCount();
  for (const QString& line : lines)
    window.Type(line);
  actions();
  const QString after = window.Xml();
  EXPECT_EQ(window.undo().GetStepCount() - stepsBefore, steps) << what;
  for (int i = 0; i < steps; ++i)
    window.undo().Undo(false);
  EXPECT_EQ(window.Xml(), before) << what << ": undo";
  for (int i = 0; i < steps; ++i)
    window.undo().Redo(false);
  EXPECT_EQ(window.Xml(), after) << what << ": redo";
  return InsertedLines(before, after);
}

inline QString RunAndUndo(tDrawWindow& window, const QStringList& lines, int steps, const char* what)
{
  return RunAndUndo(window, lines, steps, [] {}, what);
}

} // namespace DrawCommandTest
