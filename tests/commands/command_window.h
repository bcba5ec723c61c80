// A board editor window that is never shown, with commands that record what reaches
// them: the factory builds spies under the codes a test names, each with the run flags
// of its code's table record.
#pragma once

#include "Document/DocumentManager.h"
#include "commands/commands.h"
#include "cstools.h"
#include "editor/editorwindow.h"
#include "geometry/gridsnap.h"
#include "geometry/units.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "optionvariables.h"
#include "qt_print.h"
#include "file_windows.h"

#include <QMouseEvent>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <map>

namespace CommandTest {

// Records every operation the dispatch calls, as "Name x y" for points.
class tSpyCommand : public cCommand
{
public:
  explicit tSpyCommand(QStringList* log) : log(log) {}
  ~tSpyCommand() override { Note(QStringLiteral("deleted %1").arg(GetCommandLine(QString()))); }

  eCommandState Start() override
  {
    Note(QStringLiteral("Start"));
    if (onStart)
      onStart();
    return startState;
  }
  eCommandState AfterParameters() override { return Note(QStringLiteral("AfterParameters"), afterState); }
  eCommandState WordParameter(const QString& text) override
  {
    Note(QStringLiteral("Word ") + text);
    if (onWord)
      return onWord(text);
    return cCommand::WordParameter(text);
  }
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override
  {
    Note(Point(QStringLiteral("Click"), x, y, flags));
    if (onClick)
      onClick(x, y);
    return clickState;
  }
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override
  {
    Note(Point(QStringLiteral("RightClick"), x, y, flags));
    return csContinue;
  }
  eCommandState Release(int32_t x, int32_t y, uint32_t flags, cRotation, int button) override
  {
    return Note(Point(QStringLiteral("Release"), x, y, flags) + QStringLiteral(" button %1").arg(button),
                releaseState);
  }
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation) override
  {
    return Note(Point(QStringLiteral("PlaceAttached"), x, y, flags));
  }
  void SetPoint(int32_t x, int32_t y, uint32_t flags) override { Note(Point(QStringLiteral("SetPoint"), x, y, flags)); }
  void Finish() override { Note(QStringLiteral("Finish")); }
  void Suspend(bool takesCanvas) override
  {
    Note(QStringLiteral("Suspend %1").arg(takesCanvas));
    cCommand::Suspend(takesCanvas);
  }
  void Resume() override
  {
    Note(QStringLiteral("Resume"));
    cCommand::Resume();
  }
  void Reset(bool first, bool discard) override { Note(QStringLiteral("Reset %1 %2").arg(first).arg(discard)); }

  // Expose the protected services to the tests.
  using cCommand::IsDrag;
  void Attach(oAny* object) { SetCurrentObject(object, 0, 0, DefaultRotation, false, 0, true); }

  eCommandState startState = csContinue;
  eCommandState afterState = csContinue;
  eCommandState clickState = csContinue;
  eCommandState releaseState = csContinue;
  std::function<eCommandState(const QString&)> onWord;
  std::function<void()> onStart;
  std::function<void(int32_t, int32_t)> onClick;
  // An object the test tells apart from others in the log.
  oAny* first = nullptr;

  eCommandState Note(const QString& text, eCommandState state = csContinue)
  {
    if (log)
      log->append(text);
    return state;
  }

private:
  static QString Point(const QString& name, int32_t x, int32_t y, uint32_t flags)
  {
    QString text = QStringLiteral("%1 %2 %3").arg(name).arg(x).arg(y);
    if (flags)
      text += QStringLiteral(" 0x%1").arg(flags, 0, 16);
    return text;
  }

  QStringList* log;
};

// The grid in millimetres, so that typed numbers read the same everywhere.
inline void UseMillimetres(oDrawing* drawing)
{
  drawing->GetSettings().GetGridSnap().Set(unitMm, unitMm, 1.0, unitMm, unitMm, 0.1);
}

// A board in a window that nobody sees. Group-default mode is off, so that the window
// does not start GROUP when it runs out of work.
class tCommandWindow
{
public:
  tCommandWindow()
  {
    OptionVariables.groupDefault = false;
    cDocumentManager& manager = cDocumentManager::Instance();
    document = manager.CreateNewDocument(manager.FindTypeById("board"));
    window.SetDocument(document);
    // The start-up script has nothing to run here.
    ClearCommandQueue(window.GetQueue());
    canvas().SetSurfaceSize(1002, 1002);
    // 1000 drawing units to the pixel.
    canvas().SetViewArea(0, 999999, 0, 999999);
    previousBuilder = SetCommandBuilderHook([this](int code) -> cCommand* {
      if (!spyCodes.count(code))
        return nullptr;
      auto* spy = new tSpyCommand(&log);
      spyCodes[code](*spy);
      last = spy;
      return spy;
    });
  }
  ~tCommandWindow()
  {
    window.EndCommand(true);
    SetCommandBuilderHook(previousBuilder);
    OptionVariables.groupDefault = savedGroupDefault;
  }

  // The code builds a spy, set up by the function.
  void Spy(int code, std::function<void(tSpyCommand&)> setup = [](tSpyCommand&) {}) { spyCodes[code] = setup; }
  // Types the text on the command line and works it off.
  void Type(const QString& text)
  {
    TypeCommandLine(&window, text);
  }
  void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, int px, int py,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    const QMouseEvent event(type, QPointF(px, py), button, buttons, modifiers);
    canvas().SetCursorPosition(px, py, true);
    QueueCommand(window.GetQueue(), new cEvent(event, px, py), false);
    window.ProcessEvents();
  }
  void Click(int px, int py, Qt::MouseButton button = Qt::LeftButton)
  {
    Mouse(QEvent::MouseButtonPress, button, button, px, py);
    Mouse(QEvent::MouseButtonRelease, button, Qt::NoButton, px, py);
  }
  cDrawWindow& canvas() { return *window.GetDrawWindow(); }
  oDrawing* drawing() { return window.GetDrawing(); }
  tSpyCommand* running() { return dynamic_cast<tSpyCommand*>(window.GetCurrentCommand()); }
  // The drawing coordinate of a canvas pixel.
  int32_t X(int px) { return canvas().GetDisplayDevice()->PixelToWorldX(px); }
  int32_t Y(int py) { return canvas().GetDisplayDevice()->PixelToWorldY(py); }
  // The canvas pixel of a drawing coordinate.
  int PX(int32_t x) { return RoundToInt(canvas().GetDisplayDevice()->WorldToPixelX(x)); }
  int PY(int32_t y) { return RoundToInt(canvas().GetDisplayDevice()->WorldToPixelY(y)); }

  cMessageAnswers answers;
  QStringList log;
  ManagedRef document;
  cEditorWindow window{wkBoard};
  tSpyCommand* last = nullptr;

private:
  bool savedGroupDefault = OptionVariables.groupDefault;
  std::map<int, std::function<void(tSpyCommand&)>> spyCodes;
  cCommandBuilder previousBuilder;
};

// A window of a drawing of the type, with the real commands and no spies.
class tDrawingWindow
{
public:
  tDrawingWindow(int kind, const char* type)
  {
    cDocumentManager& manager = cDocumentManager::Instance();
    document = manager.CreateNewDocument(manager.FindTypeById(type));
    window = std::make_unique<cEditorWindow>(kind);
    window->SetDocument(document);
    ClearCommandQueue(window->GetQueue());
  }
  ~tDrawingWindow() { window->EndCommand(true); }
  void Type(const QString& text)
  {
    answers.Clear();
    TypeCommandLine(window.get(), text);
  }
  oDrawing* drawing() { return window->GetDrawing(); }
  cMessageAnswers answers;
  ManagedRef document;
  std::unique_ptr<cEditorWindow> window;
};

} // namespace CommandTest
