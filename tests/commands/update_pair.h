// A schematic and its board that embed the libraries rcl (R1, R2) and lib@2 (C1), each
// in a window of its own, beside a temporary library folder "a" with rcl.lbr (a changed
// R and footprint R0805, and R-EU_0207/10 on a THT footprint), rcl2.lbr, ref-packages.lbr
// and spare.lbr, and a folder "b" with a second rcl.lbr. The library folder setting names
// "a"; the in-use marks of every library are put back when the pair goes.
#pragma once

#include "commands/undo.h"
#include "editor/displaydevice.h"
#include "editor/drawwindow.h"
#include "geometry/units.h"
#include "editor/editorwindow.h"
#include "library/lbrtoc.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "optionvariables.h"

#include "../application/window_cleanup.h"
#include "dialog_driver.h"
#include "file_contents.h"
#include "file_windows.h"
#include "headless_run.h"
#include "process_runner.h"
#include "scoped_environment.h"
#include "scoped_setting.h"
#include "status_texts.h"
#include "library_table.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace UpdateTest {

inline QString FixturePath(const QString& name)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/update/") + name;
}

// The table of contents of the library path for a scope.
using tLibraryUseGuard = tLibraryTableScope;

// The base names of the libraries in use.
inline QStringList NamesInUse()
{
  QStringList names;
  for (const cFileLocation& location : cLbrToc::Instance().GetLibrariesInUse())
    names << location.GetBaseName();
  names.sort();
  return names;
}

class tUpdatePair
{
public:
  explicit tUpdatePair(bool withBoard = true, bool withSchematic = true)
  {
    OptionVariables.groupDefault = false;
    for (const char* name : {"a/rcl.lbr", "a/rcl2.lbr", "a/ref-packages.lbr", "a/spare.lbr", "b/rcl.lbr"})
      Copy(QString::fromLatin1(name));
    // After the copies, so that the table of contents starts from what is on disk.
    marks = std::make_unique<tLibraryUseGuard>();
    if (withBoard)
      boardWindow = OpenFileEditorWindow(Copy(QStringLiteral("pair.brd")));
    if (withSchematic)
      schematicWindow = OpenFileEditorWindow(Copy(QStringLiteral("pair.sch")));
    answers.Clear();
  }
  ~tUpdatePair()
  {
    CloseEditorWindowsAndPanel();
    OptionVariables.groupDefault = savedGroupDefault;
  }
  QString Copy(const QString& name)
  {
    const QString target = dir.filePath(name);
    QDir().mkpath(QFileInfo(target).path());
    WriteFileBytes(target, ReadFileBytes(FixturePath(name)));
    return target;
  }
  QString Path(const QString& name) const { return dir.filePath(name); }
  bool IsLinked() const { return boardWindow && schematicWindow && boardWindow->GetDrawing()->GetPartner(); }
  oDrawing* schematic() { return schematicWindow->GetDrawing(); }
  oDrawing* board() { return boardWindow->GetDrawing(); }
  QString SchematicXml() { return schematicWindow ? schematic()->WriteString() : QString(); }
  QString BoardXml() { return boardWindow ? board()->WriteString() : QString(); }
  QString BothXml() { return SchematicXml() + BoardXml(); }
  void Type(cEditorWindow* window, const QString& text)
  {
    answers.Clear();
    status.texts.clear();
    TypeCommandLine(window, text);
  }
  void TypeInSchematic(const QString& text) { Type(schematicWindow, text); }
  void TypeInBoard(const QString& text) { Type(boardWindow, text); }
  cUndoHandler& Log(cEditorWindow* window) { return window->GetDrawWindow()->GetUndoHandler(); }
  // A left click at the point, in millimetres, on the window's canvas, which shows a
  // square of 200 mm around the origin.
  void ClickAt(cEditorWindow* window, double x, double y)
  {
    // A press while the window's activation guard runs would only activate it.
    ProcessEventsUntil([window] { return !window->IsActivationGuardRunning(); });
    cDrawWindow& canvas = *window->GetDrawWindow();
    canvas.SetSurfaceSize(1001, 1001);
    const int32_t half = int32_t(UnitToInternal(100, unitMm));
    canvas.SetViewArea(-half, half, -half, half);
    const int px = int(canvas.GetDisplayDevice()->WorldToPixelX(UnitToInternal(x, unitMm)) + 0.5);
    const int py = int(canvas.GetDisplayDevice()->WorldToPixelY(UnitToInternal(y, unitMm)) + 0.5);
    canvas.SetCursorPosition(px, py, true);
    for (const bool press : {true, false}) {
      const QMouseEvent event(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, QPointF(px, py),
                              Qt::LeftButton, press ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QueueCommand(window->GetQueue(), new cEvent(event, px, py), false);
      window->ProcessEvents();
    }
  }
  // A kelvo -C run whose library folder holds the files of "a".
  cProcessOptions RunOptions()
  {
    const QString home = dir.filePath(QStringLiteral("run"));
    QDir().mkpath(home + QStringLiteral("/KELVO/libraries"));
    for (const char* name : {"rcl.lbr", "rcl2.lbr", "ref-packages.lbr", "spare.lbr"})
      WriteFileBytes(home + QStringLiteral("/KELVO/libraries/") + QString::fromLatin1(name),
                     ReadFileBytes(FixturePath(QStringLiteral("a/") + QString::fromLatin1(name))));
    cProcessOptions options = commands_test::HeadlessRunOptions(home);
    options.environment.insert(QStringLiteral("KELVO_HOME"), home);
    return options;
  }
  QString Messages() const { return answers.Texts().join(QLatin1Char('|')); }

  QTemporaryDir dir;
  cScopedSetting folders{QStringLiteral("Directories.Lbr"), dir.filePath(QStringLiteral("a"))};
  cScopedSetting system{"Directories.UseSystemDirs", "0"};
  std::unique_ptr<tLibraryUseGuard> marks;
  cMessageAnswers answers;
  cStatusTexts status;
  cEditorWindow* boardWindow = nullptr;
  cEditorWindow* schematicWindow = nullptr;

private:
  bool savedGroupDefault = OptionVariables.groupDefault;
};

} // namespace UpdateTest
