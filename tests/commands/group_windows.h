// Editor windows for the persistent group commands: a copy of the schematic
// tests/commands/data/groups.sch (parts R1 and R2, a text and a polygon on sheet 1, R3 on
// sheet 2) shown at its first sheet, and a small board with elements, a via, a signal
// wire, a polygon and a text. The design is compared as the XML its file would hold.
#pragma once

#include "Document/DocumentManager.h"
#include "commands/commands.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "message_answers.h"
#include "model/o_basegroup.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_instan.h"
#include "model/o_polygo.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/parsexml.h"
#include "optionvariables.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace PersistentGroups {

inline QString Fixture(const char* name)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/") + QLatin1String(name);
}

inline QString XmlOf(const oAny* object)
{
  QString text;
  {
    cXmlWriter writer(&text, false);
    object->WriteXml(writer);
  }
  return text;
}

// The names of the groups the object belongs to, sorted.
inline QStringList RefNames(const oAny* object)
{
  QStringList names;
  for (const oAny* group : object->GetGroupRefs())
    names << group->GetName();
  names.sort();
  return names;
}

// The names of a group's members, sorted; unnamed members by their type name.
inline QStringList MemberNames(const oBaseGroup* group)
{
  QStringList names;
  for (const oAny* member : group->GetMembers())
    names << (member->GetName().isEmpty() ? member->GetTypeName() : member->GetName());
  names.sort();
  return names;
}

// The direct children of the object, list by list.
inline std::vector<oAny*> Children(oAny* container)
{
  std::vector<oAny*> children;
  for (cObjectList* list : container->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      children.push_back(child);
  return children;
}

// An editor window over a copy of a fixture file.
class tGroupWindow
{
public:
  tGroupWindow(const char* fixture, int kind)
  {
    OptionVariables.groupDefault = false;
    path = dir.filePath(QLatin1String(fixture));
    EXPECT_TRUE(WriteFileBytes(path, ReadFileBytes(Fixture(fixture))));
    document = cDocumentManager::Instance().OpenDocumentByPath(path.toStdString(), 0);
    window = std::make_unique<cEditorWindow>(kind == wkSchematic ? wkSchematic : wkBoard);
    window->SetDocument(document);
    ClearCommandQueue(window->GetQueue());
    if (oSchematic* schematic = drawing()->GetSchematic())
      if (oSheet* first = schematic->GetSheet(1))
        window->EditSheet(first->GetSheetID());
    canvas().SetSurfaceSize(1001, 1001);
    // 0.05 mm to the pixel.
    canvas().SetViewArea(0, 50 * 320000, 0, 50 * 320000);
  }
  ~tGroupWindow()
  {
    window->EndCommand(true);
    window.reset();
    OptionVariables.groupDefault = savedGroupDefault;
  }

  void Type(const QString& text) { TypeCommandLine(window.get(), text); }
  cDrawWindow& canvas() { return *window->GetDrawWindow(); }
  cCommand* running() { return window->GetCurrentCommand(); }
  oDrawing* drawing() { return window->GetDrawing(); }
  oSchematic* schematic() { return drawing()->GetSchematic(); }
  oBoard* board() { return drawing()->GetBoard(); }
  oSheet* Sheet(int number) { return schematic()->GetSheet(number); }
  // The gate of the part on whichever sheet holds it.
  oInstance* Part(const char* name)
  {
    for (int number = 1; oSheet* sheet = Sheet(number); ++number)
      if (oInstance* instance = sheet->FindInstanceByPartName(QLatin1String(name)))
        return instance;
    return nullptr;
  }
  oBaseGroup* Group(const char* name)
  {
    oAny* container = drawing()->GetBoard() ? static_cast<oAny*>(board()) : schematic();
    return FindPersistentGroup(container, QLatin1String(name));
  }
  QStringList GroupNames()
  {
    QStringList names;
    oAny* container = drawing()->GetBoard() ? static_cast<oAny*>(board()) : schematic();
    for (cObjectList* list : container->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        if (child->ToBaseGroup())
          names << child->GetName();
    return names;
  }
  // The edges of the first polygon among the children of the object.
  std::vector<oAny*> PolygonEdges(oAny* container)
  {
    std::vector<oAny*> edges;
    for (cObjectList* list : container->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        if (child->ToPolygon()) {
          for (cObjectList* wires : child->GetChildLists())
            for (cObjectListIterator w(*wires); oAny* wire = w.Current(); w.Next())
              edges.push_back(wire);
          return edges;
        }
    return edges;
  }
  void Select(const std::vector<oAny*>& objects) { drawing()->SelectObjects(objects); }
  // The whole design as written to its file.
  QString Xml()
  {
    if (drawing()->GetBoard())
      return XmlOf(board());
    return XmlOf(schematic());
  }
  int UndoSteps() { return canvas().GetUndoHandler().GetUndoPosition(); }
  void Undo() { canvas().GetUndoHandler().Undo(false); }
  void Redo() { canvas().GetUndoHandler().Redo(false); }

  cMessageAnswers answers;
  QTemporaryDir dir;
  QString path;
  ManagedRef document;
  std::unique_ptr<cEditorWindow> window;

private:
  bool savedGroupDefault = OptionVariables.groupDefault;
};

// The step since `steps` is one undo step: undone it gives `before` again, redone the
// state that it left, both byte for byte.
inline void ExpectOneStep(tGroupWindow& w, const QString& before, int steps, const QString& what)
{
  const QString after = w.Xml();
  EXPECT_EQ(w.UndoSteps(), steps + 1) << what.toStdString();
  w.Undo();
  EXPECT_EQ(w.Xml(), before) << what.toStdString();
  w.Redo();
  EXPECT_EQ(w.Xml(), after) << what.toStdString();
}

} // namespace PersistentGroups
