// Boards for the tests of board editing: a small library of a two-pad package "P2" and
// a one-SMD package "S1" on the bottom side, elements and signals given as XML, loaded
// on their own or paired with a schematic in a project.
#pragma once

#include "checks/o_projec.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_macro.h"
#include "model/o_signal.h"

#include "board_file.h"
#include "drawing_pair.h"
#include "message_answers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace BoardEditingTest {

constexpr int32_t kMm = 320000;

inline const char* EditLibrary()
{
  return "<libraries>\n<library name=\"lib\">\n<packages>\n<package name=\"P2\">\n"
         "<pad name=\"1\" x=\"-2\" y=\"0\" drill=\"0.8\"/>\n"
         "<pad name=\"2\" x=\"2\" y=\"0\" drill=\"0.8\"/>\n"
         "</package>\n<package name=\"S1\">\n"
         "<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"16\"/>\n"
         "</package>\n</packages>\n</library>\n</libraries>\n";
}

// A board document with the library above (or the one given) and the contents.
inline QString EditBoard(const QString& elements, const QString& signalText, const QString& plain = QString(),
                         const QString& groups = QString(), const QString& libraries = QString())
{
  return BoardFileTest::BoardDocument([&](const QString& empty) {
    QString body = empty;
    body.replace(QLatin1String("<plain>\n</plain>\n"), QStringLiteral("<plain>\n") + plain + QStringLiteral("</plain>\n"));
    body.replace(QLatin1String("<libraries>\n</libraries>\n"),
                 libraries.isEmpty() ? QString::fromLatin1(EditLibrary()) : libraries);
    QString groupText;
    if (!groups.isEmpty())
      groupText = QStringLiteral("<groups>\n") + groups + QStringLiteral("</groups>\n");
    body.replace(QLatin1String("<elements>\n</elements>\n"),
                 groupText + QStringLiteral("<elements>\n") + elements + QStringLiteral("</elements>\n"));
    body.replace(QLatin1String("<signals>\n</signals>\n"),
                 QStringLiteral("<signals>\n") + signalText + QStringLiteral("</signals>\n"));
    return body;
  });
}

inline QString Element(const char* name, const char* package, double x, double y, const char* rotation = nullptr)
{
  return QStringLiteral("<element name=\"%1\" library=\"lib\" package=\"%2\" value=\"\" x=\"%3\" y=\"%4\"%5/>\n")
      .arg(QLatin1String(name), QLatin1String(package))
      .arg(x)
      .arg(y)
      .arg(rotation ? QStringLiteral(" rot=\"%1\"").arg(QLatin1String(rotation)) : QString());
}

// A loaded board, with a schematic partner in a project when asked.
struct tEditBoard {
  cMessageAnswers answers;
  BoardFileTest::tLoadedBoard loaded;
  TestObjects::tConsistentProject project;
  std::unique_ptr<oDrawing> schematic;
  cDrawWindow window;

  explicit tEditBoard(const QString& text, bool withSchematic = false) : loaded(BoardFileTest::LoadBoard(text))
  {
    if (loaded.drawing)
      window.SetDrawing(loaded.drawing.get());
    if (!loaded.drawing || !withSchematic)
      return;
    loaded.drawing->SetFilePath(QStringLiteral("x.brd"));
    schematic = std::make_unique<oDrawing>();
    schematic->InitNewDrawing(QStringLiteral("x"), emSchematic);
    schematic->SetFilePath(QStringLiteral("x.sch"));
    project.SetBoard(loaded.drawing.get());
    project.SetSchematic(schematic.get());
  }
  ~tEditBoard()
  {
    project.SetBoard(nullptr);
    project.SetSchematic(nullptr);
  }
  tEditBoard(const tEditBoard&) = delete;
  tEditBoard& operator=(const tEditBoard&) = delete;

  oDrawing& Drawing() { return *loaded.drawing; }
  cUndoHandler& Log() { return window.GetUndoHandler(); }
  oBoard* Board() { return loaded.Board(); }
  oElement* Elem(const char* name) { return Board()->FindElement(QString::fromLatin1(name)); }
  oSignal* Sig(const char* name) { return Board()->FindSignal(QString::fromLatin1(name)); }
  oContact* Contact(const char* element, const char* pad)
  {
    oElement* found = Elem(element);
    return found && found->GetPlacedPackage() ? found->GetPlacedPackage()->FindContact(QString::fromLatin1(pad))
                                              : nullptr;
  }
  void Step(const std::function<void()>& change)
  {
    Drawing().BeginUndoStep(QStringLiteral("step"));
    change();
    Drawing().EndUndoStep();
  }
};

// The "element.pad" of every contact reference of the signal, in list order.
inline QStringList ContactNames(const oSignal* signal)
{
  QStringList names;
  if (!signal)
    return names;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oContactRef* reference = child->ToContactRef())
      names << reference->GetElement()->GetName() + QLatin1Char('.') +
                   (reference->GetContact() ? reference->GetContact()->GetName() : QStringLiteral("?"));
  return names;
}

// The children of the signal of one type name ("Wire", "Via", ...).
inline int CountChildren(const oSignal* signal, const char* type)
{
  int count = 0;
  if (signal)
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
      if (child->GetTypeName() == QLatin1String(type))
        ++count;
  return count;
}

} // namespace BoardEditingTest
