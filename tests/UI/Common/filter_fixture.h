// Drawings of the filter tab tests, opened in editor windows so that undo steps are
// recorded and sheets can be switched. The schematic has two sheets with the nets VCC
// and D0 on each, the selectable group POWER (wires on sheet 1) and the group NOTES
// that is not selectable; it is the persistent-groups fixture of the model tests. The
// board is the design managers' board: three elements, two signals with wires, a via
// and a polygon, and a text, a circle, a rectangle, a hole, a frame and a dimension.
#pragma once

#include "../../application/window_cleanup.h"
#include "../BrdDesignManager/manager_board.h"
#include "../SchDesignManager/manager_schematic.h"

#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/o_list.h"

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace FilterFixture {

inline QString GroupsSchematicPath()
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/groups.sch");
}

// Every object below the container, depth first, in list order.
inline void CollectAll(oAny* container, std::vector<oAny*>& found)
{
  for (cObjectList* list : container->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
      found.push_back(child);
      CollectAll(child, found);
    }
}

inline std::vector<oAny*> FindAll(oAny* root, const std::function<bool(oAny*)>& test)
{
  std::vector<oAny*> all, matching;
  CollectAll(root, all);
  for (oAny* object : all)
    if (test(object))
      matching.push_back(object);
  return matching;
}

// A design file copied into a folder of its own and shown in an editor window.
class tWindow {
public:
  // text: the file's contents; name: its file name, whose extension picks the editor.
  tWindow(const QString& name, const QByteArray& text)
  {
    path = folder.filePath(name);
    EXPECT_TRUE(WriteFileBytes(path, text));
    window = OpenFileEditorWindow(path);
    EXPECT_TRUE(window) << name.toStdString();
    if (window) {
      window->resize(900, 700);
      QCoreApplication::processEvents();
    }
  }
  ~tWindow() { CloseEditorWindowsAndPanel(); }
  tWindow(const tWindow&) = delete;
  tWindow& operator=(const tWindow&) = delete;

  oDrawing* drawing() const { return window ? window->GetDrawWindow()->GetDrawing() : nullptr; }
  cDrawWindow* canvas() const { return window->GetDrawWindow(); }
  QString Xml() const { return drawing()->WriteString(); }

  cMessageAnswers answers;
  QTemporaryDir folder;
  QString path;
  cEditorWindow* window = nullptr;
};

inline QByteArray GroupsSchematicText()
{
  return ReadFileBytes(GroupsSchematicPath());
}

inline QByteArray ManagerBoardText()
{
  return ManagerBoard::Text().toUtf8();
}

inline QByteArray PartsSchematicText()
{
  return ManagerSchematic::Text().toUtf8();
}

}  // namespace FilterFixture
