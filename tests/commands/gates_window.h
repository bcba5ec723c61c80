// A schematic of gates for the commands on nets, gates and pins: a quad NAND (IC1 with
// gates A, B and P on sheet 1 and C on sheet 3, IC2 with C on sheet 1), a dual gate U1
// whose pin VCC has two pads, a resistor R1, the nets CLK (class 1), N$3, Y, Z and X and
// the busses D[0..7] and DATA:D[0..7]; opened in a window that shows its first sheet.
#pragma once

#include "editor/editorwindow.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "optionvariables.h"

#include "../application/window_cleanup.h"
#include "editor/drawwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "placing_window.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QString>
#include <QStringList>

#include <memory>

namespace GatesTest {

using PlacingTest::Mm;

inline QString GatesFixture()
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/gates.sch");
}

class tGatesWindow : public PlacingTest::tPlacingWindow
{
public:
  tGatesWindow() : tPlacingWindow(wkSchematic, GatesFixture()) { ShowSheet(1); }
  void ShowSheet(int number)
  {
    cObjectListIterator it(const_cast<cObjectList&>(drawing()->GetSchematic()->GetSheets()));
    for (int i = 1; i < number && it.Current(); ++i)
      it.Next();
    if (oAny* sheet = it.Current())
      window->EditSheet(sheet->ToSheet()->GetSheetID());
  }
  oSheet* sheet() { return drawing()->GetCurrentSheet(); }
};

// The schematic of gates with its board (IC1, IC2, U1 and R1 with the signals of the
// nets), linked as one project, each in a window of its own.
class tGatesPair
{
public:
  tGatesPair()
  {
    OptionVariables.groupDefault = false;
    const QString board = dir.filePath(QStringLiteral("gates.brd"));
    const QString schematic = dir.filePath(QStringLiteral("gates.sch"));
    WriteFileBytes(board, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/gates.brd")));
    WriteFileBytes(schematic, ReadFileBytes(GatesFixture()));
    boardWindow = OpenFileEditorWindow(board);
    schematicWindow = OpenFileEditorWindow(schematic);
    for (cEditorWindow* window : {boardWindow, schematicWindow})
      if (window) {
        window->GetDrawWindow()->SetSurfaceSize(1001, 1001);
        window->GetDrawWindow()->SetViewArea(-16000000, 48000000, -16000000, 48000000);
      }
    answers.Clear();
  }
  ~tGatesPair()
  {
    CloseEditorWindowsAndPanel();
    OptionVariables.groupDefault = savedGroupDefault;
  }
  bool IsLinked() const { return boardWindow && schematicWindow && boardWindow->GetDrawing()->GetPartner(); }
  QString BoardXml() { return boardWindow->GetDrawing()->WriteString(); }
  QString SchematicXml() { return schematicWindow->GetDrawing()->WriteString(); }

  cMessageAnswers answers;
  QTemporaryDir dir;
  cEditorWindow* boardWindow = nullptr;
  cEditorWindow* schematicWindow = nullptr;

private:
  bool savedGroupDefault = OptionVariables.groupDefault;
};

// The pads of the element in the written board's signal, "IC1.1" each.
inline QStringList SignalPads(const QString& xml, const QString& name)
{
  QStringList pads;
  for (const QString& signal : PlacingTest::Elements(xml, QStringLiteral("signal"))) {
    if (!signal.startsWith(QStringLiteral("<signal name=\"%1\"").arg(name)))
      continue;
    const QRegularExpression pattern(QStringLiteral("<contactref element=\"([^\"]*)\" pad=\"([^\"]*)\""));
    for (auto it = pattern.globalMatch(signal); it.hasNext();) {
      const auto match = it.next();
      pads << match.captured(1) + QLatin1Char('.') + match.captured(2);
    }
  }
  return pads;
}

// The written element of the net, with its segments; empty when there is none.
inline QString NetXml(const QString& xml, const QString& name)
{
  for (const QString& net : PlacingTest::Elements(xml, QStringLiteral("net")))
    if (net.startsWith(QStringLiteral("<net name=\"%1\"").arg(name)))
      return net;
  return QString();
}

// The written part, gate and pin of every pin reference of the net, "IC1.A.I0" each.
inline QStringList PinRefs(const QString& xml, const QString& name)
{
  QStringList refs;
  const QRegularExpression pattern(
    QStringLiteral("<pinref part=\"([^\"]*)\" gate=\"([^\"]*)\" pin=\"([^\"]*)\"/>"));
  for (auto it = pattern.globalMatch(NetXml(xml, name)); it.hasNext();) {
    const auto match = it.next();
    refs << match.captured(1) + QLatin1Char('.') + match.captured(2) + QLatin1Char('.') + match.captured(3);
  }
  return refs;
}

} // namespace GatesTest
