// A small board in an editor window that is never shown, for the editing commands:
// two resistors joined by a signal wire, a silk-screen wire and one on a hidden
// layer. Typed commands and synthetic mouse input go through the window's queue as a
// user's would; objects are compared as the XML the file would hold.
#pragma once

#include "Document/DocumentManager.h"
#include "commands/commands.h"
#include "cstools.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "file_windows.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "optionvariables.h"

#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace EditBoard {

// Millimetres in internal units.
constexpr int32_t Mm(double mm)
{
  return int32_t(mm * 320000 + (mm < 0 ? -0.5 : 0.5));
}

inline const char* BoardText()
{
  return R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="1" name="Top" color="4" fill="1" visible="yes" active="yes"/>
<layer number="16" name="Bottom" color="1" fill="1" visible="yes" active="yes"/>
<layer number="17" name="Pads" color="2" fill="1" visible="yes" active="yes"/>
<layer number="18" name="Vias" color="2" fill="1" visible="yes" active="yes"/>
<layer number="19" name="Unrouted" color="6" fill="1" visible="yes" active="yes"/>
<layer number="20" name="Dimension" color="24" fill="1" visible="yes" active="yes"/>
<layer number="21" name="tPlace" color="7" fill="1" visible="yes" active="yes"/>
<layer number="23" name="tOrigins" color="15" fill="1" visible="yes" active="yes"/>
<layer number="25" name="tNames" color="7" fill="1" visible="yes" active="yes"/>
<layer number="27" name="tValues" color="7" fill="1" visible="yes" active="yes"/>
<layer number="51" name="tDocu" color="7" fill="1" visible="no" active="yes"/>
</layers>
<board>
<plain>
<wire x1="5" y1="5" x2="20" y2="5" width="0.254" layer="21"/>
<wire x1="2" y1="2" x2="3" y2="3" width="0.254" layer="51"/>
</plain>
<libraries>
<library name="fix">
<packages>
<package name="R0805">
<smd name="1" x="-1" y="0" dx="1.3" dy="1.5" layer="1"/>
<smd name="2" x="1" y="0" dx="1.3" dy="1.5" layer="1"/>
<text x="-1" y="1.5" size="1.27" layer="25">&gt;NAME</text>
</package>
</packages>
</library>
</libraries>
<elements>
<element name="R1" library="fix" package="R0805" smashed="yes" value="10k" x="10" y="20"/>
<element name="R2" library="fix" package="R0805" smashed="yes" value="22k" x="30" y="20"/>
</elements>
<signals>
<signal name="S1">
<contactref element="R1" pad="2"/>
<contactref element="R2" pad="1"/>
<wire x1="11" y1="20" x2="29" y2="20" width="0.254" layer="1"/>
</signal>
</signals>
</board>
</drawing>
</kelvo>
)";
}

// The XML of one object as the file holds it.
inline QString XmlOf(const oAny* object)
{
  QString text;
  {
    cXmlWriter writer(&text, false);
    object->WriteXml(writer);
  }
  return text;
}

class tEditBoard
{
public:
  // A test may give a board text of its own.
  explicit tEditBoard(bool groupDefault, const char* text = BoardText())
  {
    OptionVariables.groupDefault = groupDefault;
    path = dir.filePath(QStringLiteral("edit.brd"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
      file.write(text);
    file.close();
    document = cDocumentManager::Instance().OpenDocumentByPath(path.toStdString(), 0);
    window = std::make_unique<cEditorWindow>(wkBoard);
    window->SetDocument(document);
    ClearCommandQueue(window->GetQueue());
    canvas().SetSurfaceSize(1001, 1001);
    // 0.05 mm to the pixel over the whole fixture.
    canvas().SetViewArea(0, Mm(50), 0, Mm(50));
  }
  ~tEditBoard()
  {
    window->EndCommand(true);
    window.reset();
    OptionVariables.groupDefault = savedGroupDefault;
  }

  void Type(const QString& text) { TypeCommandLine(window.get(), text); }
  void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, int px, int py,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    const QMouseEvent event(type, QPointF(px, py), button, buttons, modifiers);
    canvas().SetCursorPosition(px, py, true);
    QueueCommand(window->GetQueue(), new cEvent(event, px, py), false);
    window->ProcessEvents();
  }
  // Press and release at a drawing point, in millimetres.
  void ClickAt(double x, double y, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    Mouse(QEvent::MouseButtonPress, button, button, PX(x), PY(y), modifiers);
    Mouse(QEvent::MouseButtonRelease, button, Qt::NoButton, PX(x), PY(y), modifiers);
  }
  void MoveTo(double x, double y, Qt::MouseButtons buttons = Qt::NoButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    Mouse(QEvent::MouseMove, Qt::NoButton, buttons, PX(x), PY(y), modifiers);
  }
  int PX(double x) { return RoundToInt(canvas().GetDisplayDevice()->WorldToPixelX(Mm(x))); }
  int PY(double y) { return RoundToInt(canvas().GetDisplayDevice()->WorldToPixelY(Mm(y))); }

  cDrawWindow& canvas() { return *window->GetDrawWindow(); }
  oDrawing* drawing() { return window->GetDrawing(); }
  oBoard* board() { return drawing()->GetBoard(); }
  cCommand* running() { return window->GetCurrentCommand(); }
  oElement* Element(const char* name) { return board()->FindElement(QString::fromLatin1(name)); }
  oSignal* Signal(const char* name) { return board()->FindSignal(QString::fromLatin1(name)); }
  // The first wire below the object whose first end lies at the point.
  oWire* WireFrom(oAny* container, double x, double y)
  {
    for (cObjectList* list : container->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
        if (oWire* wire = child->ToWire(); wire && wire->x1 == Mm(x) && wire->y1 == Mm(y))
          return wire;
        if (!child->ToElement())
          if (oWire* wire = WireFrom(child, x, y))
            return wire;
      }
    return nullptr;
  }
  oWire* WireFrom(double x, double y) { return WireFrom(board(), x, y); }
  // The whole board as written to its file.
  QString BoardXml() { return XmlOf(board()); }
  int UndoSteps() { return canvas().GetUndoHandler().GetUndoPosition(); }

  cMessageAnswers answers;
  QTemporaryDir dir;
  QString path;
  ManagedRef document;
  std::unique_ptr<cEditorWindow> window;

private:
  bool savedGroupDefault = OptionVariables.groupDefault;
};

} // namespace EditBoard
