// Editor windows for the ATTRIBUTE tests: a copy of tests/commands/data/attribute.sch
// and its board, linked, each in a window of its own; and a copy of attribute.lbr with
// its device set "R" in the device-set editor.
#pragma once

#include "Document/DocumentLink.h"
#include "Document/DocumentManager.h"
#include "checks/o_projec.h"
#include "commands/commands.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_instan.h"
#include "model/o_librar.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "optionvariables.h"
#include "settings.h"

#include "command_window.h"
#include "file_contents.h"
#include "file_windows.h"
#include "linked_pair_windows.h"
#include "message_answers.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace AttributeTest {

constexpr int32_t kMm = 320000;

inline QString Fixture(const char* name)
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/") + QLatin1String(name);
}

inline QString Describe(const oAttribute* text)
{
  if (!text)
    return QStringLiteral("none");
  int32_t x = 0, y = 0;
  text->GetCenter(x, y);
  return QStringLiteral("%1 layer %2 at (%3 %4) display %5")
    .arg(text->GetName())
    .arg(text->GetLayer())
    .arg(double(x) / kMm)
    .arg(double(y) / kMm)
    .arg(text->GetDisplay());
}

// A copy of the schematic and its board, linked and each in an editor window of its own.
class tPair : public cLinkedPairWindows
{
public:
  // With millimetres the typed coordinates of both windows are millimetres; otherwise
  // the files' own grid stays, as a run of the program finds it.
  explicit tPair(bool millimetres = true)
  {
    const QString board = dir.filePath(QStringLiteral("attribute.brd"));
    const QString schematic = dir.filePath(QStringLiteral("attribute.sch"));
    WriteFileBytes(board, ReadFileBytes(Fixture("attribute.brd")));
    WriteFileBytes(schematic, ReadFileBytes(Fixture("attribute.sch")));
    Open(board, schematic);
    if (millimetres)
      for (cEditorWindow* window : {boardWindow.get(), schematicWindow.get()})
        CommandTest::UseMillimetres(window->GetDrawing());
  }
  // The windows close while the message answers still stand.
  ~tPair() override { Close(); }

  bool IsLinked() const { return boardDocument && schematicDocument && boardDocument->GetDrawing()->GetPartner(); }
  oSchematic* Schematic() const { return schematicDocument->GetDrawing()->GetSchematic(); }
  oBoard* Board() const { return boardDocument->GetDrawing()->GetBoard(); }
  oPart* Part(const char* name) const { return Schematic()->FindPart(QLatin1String(name)); }
  oElement* Element(const char* name) const { return Board()->FindElement(QLatin1String(name)); }
  oInstance* Gate(const char* part) const
  {
    oPart* found = Part(part);
    return found ? schematicWindow->GetDrawing()->GetCurrentSheet()->FindInstance(found) : nullptr;
  }
  static oAttribute* Text(oAny* owner, const char* name)
  {
    return owner ? FindAttributeChild(owner, QLatin1String(name), false) : nullptr;
  }
  QString Xml() const
  {
    return schematicWindow->GetDrawing()->WriteString() + boardWindow->GetDrawing()->WriteString();
  }
  cUndoHandler& Log(cEditorWindow* window) { return window->GetDrawWindow()->GetUndoHandler(); }
  void Type(cEditorWindow* window, const QString& text) { TypeCommandLine(window, text); }

  cMessageAnswers answers;
};

// Undoes the last step of the window and redoes it: each time the pair is as it was.
inline void ExpectUndoAndRedo(tPair& pair, cEditorWindow* window, const QString& before, const QString& after)
{
  pair.Log(window).Undo(false);
  EXPECT_EQ(pair.Xml(), before) << "UNDO brings back the drawings as they were";
  pair.Log(window).Redo(false);
  EXPECT_EQ(pair.Xml(), after) << "REDO brings the change again";
}

class tLibraryWindow
{
public:
  tLibraryWindow()
  {
    OptionVariables.groupDefault = false;
    const QString path = dir.filePath(QStringLiteral("attribute.lbr"));
    WriteFileBytes(path, ReadFileBytes(Fixture("attribute.lbr")));
    document = cDocumentManager::Instance().OpenDocumentByPath(path.toStdString(), 0);
    window = std::make_unique<cEditorWindow>(wkLibrary);
    window->SetDocument(document);
    ClearCommandQueue(window->GetQueue());
  }
  ~tLibraryWindow()
  {
    window->EndCommand(true);
    window.reset();
    OptionVariables.groupDefault = savedGroupDefault;
  }
  // Edits the device set with the package variant and technology shown; a null
  // technology means none was chosen.
  oDevice* Edit(const QString& technology)
  {
    oDrawing* drawing = window->GetDrawing();
    oDeviceSet* set = drawing->GetLibrary()->FindDeviceSet(QStringLiteral("R"));
    if (!set)
      return nullptr;
    drawing->SetCurrentObject(set);
    drawing->GetSettings().currentDeviceName = QStringLiteral("0805");
    drawing->GetSettings().currentTechnology = technology;
    return set->FindDevice(QStringLiteral("0805"));
  }
  // Each technology as "name: attribute=Cvalue ..." in name order.
  static QStringList Table(const oDevice* device)
  {
    QStringList rows;
    for (const QString& technology : device->GetTechnologies()) {
      const QHash<QString, QString> values = device->GetTechnologyAttributes(technology, true, false);
      QStringList cells;
      for (auto it = values.cbegin(); it != values.cend(); ++it)
        cells << it.key() + QLatin1Char('=') + it.value();
      cells.sort();
      rows << QStringLiteral("'%1': %2").arg(technology, cells.join(QLatin1Char(' ')));
    }
    return rows;
  }
  void Type(const QString& text) { TypeCommandLine(window.get(), text); }

  cMessageAnswers answers;
  QTemporaryDir dir;
  ManagedRef document;
  std::unique_ptr<cEditorWindow> window;

private:
  bool savedGroupDefault = OptionVariables.groupDefault;
};

} // namespace AttributeTest
