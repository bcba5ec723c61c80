// The board of the quick-route tests (data/quickroute.brd) in a headless editor window,
// with the stand-in engine named for the scope: two-SMD resistors R1 to R5 and U1,
// two-pad connectors J1 and J2, a 6 x 6 ball grid B1, and signals S1 (R1.2 to R2.1),
// A1 (R4.2 to U1.1), S3 (a wire from R3.2 with an airwire from its open end to
// R4.1), S4 (an airwire from a lone wire to R5.1), the pair DP_P and DP_N, NOAIR (one
// contact), B0 to B35 (one ball each), T1 (R5.2 to J2.2) and S5 (R6.1, R6.2, R7.1 and
// R7.2 in a row, three airwires).
#pragma once

// The route board leaves the package class to its includer.
#include "model/o_macro.h"

#include "route_board.h"
#include "scoped_environment.h"

#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "commands/undo.h"
#include "drc_list_reset.h"

#include "model/o_board.h"
#include "model/o_contac.h"
#include "model/o_elemen.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "routing/quickrouteengine.h"
#include "routing/simplifyda.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace QuickRoute {

using EditBoard::Mm;

inline QByteArray FixtureText()
{
  QFile file(QStringLiteral(KELVO_TEST_DATA_DIR "/routing/data/quickroute.brd"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString EnginePath()
{
  return QStringLiteral(KELVO_FAKE_ENGINE);
}

// The stand-in engine for one scope, with an empty script log and no prepared result.
// The engine keeps its log and takes its prepared result beside the library it was
// loaded as: each scope names it by a link of its own, so that no other scope, nor
// another test program of the build running at the same time, writes into this one's
// log or takes its result.
class tFakeEngine
{
public:
  tFakeEngine()
    : path(LinkedEngine(folder)), variable(QuickRouteEngineVariable, path)
  {
  }

  // The library as this scope names it.
  const QString& Path() const { return path; }
  // Every script run so far, line by line.
  QStringList Log() const;
  int CountLines(const QString& start) const
  {
    int count = 0;
    for (const QString& line : Log())
      count += line.startsWith(start);
    return count;
  }
  void ClearLog() const { QFile::remove(path + QStringLiteral(".log")); }
  // The next result the engine writes, instead of its own.
  void SetNextResult(const QByteArray& text) const
  {
    QFile file(path + QStringLiteral(".next"));
    if (file.open(QIODevice::WriteOnly))
      file.write(text);
  }

private:
  static QString LinkedEngine(const QTemporaryDir& folder)
  {
    EXPECT_TRUE(folder.isValid());
    const QString link = folder.filePath(QStringLiteral("engine.so"));
    if (!QFile::link(EnginePath(), link))
      EXPECT_TRUE(QFile::copy(EnginePath(), link)) << link.toStdString();
    return link;
  }

  QTemporaryDir folder;
  QString path;
  cScopedEnvironment variable;
};

class tQuickRouteBoard : public RouteBoard::tRouteBoard
{
public:
  explicit tQuickRouteBoard(const QByteArray& text = FixtureText()) : tRouteBoard(text) {}

  oContact* ContactOf(const char* element, const char* name)
  {
    oElement* found = Element(element);
    oPackage* package = found ? found->GetPlacedPackage() : nullptr;
    return package ? package->FindContact(QString::fromLatin1(name)) : nullptr;
  }
  oWire* AirWire(const char* signal, size_t index = 0)
  {
    std::vector<oWire*> airWires;
    for (oWire* wire : Children<oWire>(signal, &oAny::ToWire))
      if (wire->IsAirWire())
        airWires.push_back(wire);
    return index < airWires.size() ? airWires[index] : nullptr;
  }
  std::vector<oWire*> RoutedWires(const char* signal)
  {
    std::vector<oWire*> wires;
    for (oWire* wire : Children<oWire>(signal, &oAny::ToWire))
      if (!wire->IsAirWire())
        wires.push_back(wire);
    return wires;
  }
  // The description of the newest step.
  QString UndoText()
  {
    cUndoHandler& log = canvas().GetUndoHandler();
    const int position = log.GetUndoPosition();
    return position > 0 ? log.GetStep(position - 1)->text.split(QLatin1Char('\t')).value(1) : QString();
  }
  void Undo() { canvas().GetUndoHandler().Undo(true); }
};

// The signatures of the findings of a design rule check of the whole board, sorted:
// the unrouted airwires (which the board has by design) with unrouted set, else all
// the others.
inline QStringList DrcFindings(RouteBoard::tRouteBoard& b, bool unrouted = false)
{
  tDrcListReset reset;
  oDrawing* drawing = b.drawing();
  cDrcRun run(drawing->GetDesignRules(), drawing, drawing->GetSettings().GetLayerInfo().flags, INT32_MIN, INT32_MIN,
              INT32_MAX, INT32_MAX);
  EXPECT_TRUE(run.Run());
  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  QStringList found;
  for (int i = 0; i < list.GetErrorCount(false); ++i)
    if ((list.GetError(i)->GetKind() == dkAirwire) == unrouted)
      found << list.GetError(i)->GetSignatureText();
  found.sort();
  return found;
}

// A merge breaks no design rule, and one undo gives the board's text back byte for byte.
inline void ExpectCleanAndUndone(tQuickRouteBoard& b, const QString& before, const char* what)
{
  SCOPED_TRACE(what);
  EXPECT_EQ(DrcFindings(b).join(QLatin1Char('\n')).toStdString(), "");
  b.Undo();
  EXPECT_EQ(b.BoardXml().toStdString(), before.toStdString());
}

// The lines of a script file.
inline QStringList ScriptLines(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.back().isEmpty())
    lines.removeLast();
  return lines;
}

inline QStringList tFakeEngine::Log() const
{
  return ScriptLines(path + QStringLiteral(".log"));
}

} // namespace QuickRoute
