// The demonstration project of the installation, examples/projects/examples/led-driver:
// a project folder the control panel opens, a schematic and its board that the readers
// take without a word, that are consistent, ERC and DRC clean and routed, a SPICE deck
// that ngspice runs to the currents the circuit is made for, and a board that AUTO
// routes again completely once every signal is ripped up.
#include "drc_findings.h"
#include "install_data.h"

#include "Document/DocumentManager.h"
#include "checks/calcrat.h"
#include "checks/designrules.h"
#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "checks/erc.h"
#include "editor/editorwindow.h"
#include "filelocation.h"
#include "geometry/contour.h"
#include "geometry/primitiv.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include "erc_list_reset.h"
#include "file_contents.h"
#include "message_answers.h"
#include "process_runner.h"

#include <QDir>
#include <QDomDocument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTextStream>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>

namespace demo_project {

const char* const ProjectFolder = "examples/projects/examples/led-driver";

QString ProjectFile(const char* name)
{
  return InstalledPath(QStringLiteral("%1/%2").arg(QLatin1String(ProjectFolder), QLatin1String(name)));
}

// Copies of the project's drawings in a folder of their own, for runs that write them.
bool CopyDrawings(const QString& folder)
{
  for (const char* name : {"led-driver.sch", "led-driver.brd"})
    if (!WriteFileBytes(QDir(folder).filePath(QLatin1String(name)), ReadFileBytes(ProjectFile(name))))
      return false;
  return true;
}

struct tCopper {
  int wires = 0;
  int vias = 0;
  int airwires = 0;
  // The signals that still have airwires, those with no copper at all, and the calculated area pieces of the
  // GND pour.
  QStringList open;
  QStringList unrouted;
  int pourPieces = 0;
};

tCopper CountCopper(oBoard& board)
{
  tCopper copper;
  ForEachObject(board.GetSignals(), [&](oAny* object) {
    const oSignal* signal = object->ToSignal();
    if (!signal)
      return;
    int own = 0;
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
         it.Next()) {
      if (const oWire* wire = child->ToWire()) {
        copper.airwires += wire->IsAirWire();
        if (wire->IsAirWire() && !copper.open.contains(signal->GetName()))
          copper.open << signal->GetName();
        const bool routed = !wire->IsAirWire() && wire->GetLayer() >= 1 && wire->GetLayer() <= 16;
        copper.wires += routed;
        own += routed;
      }
      copper.vias += child->ToVia() != nullptr;
      if (const oPolygon* polygon = child->ToPolygon())
        if (signal->GetName() == QLatin1String("GND") && polygon->GetLayer() == 16)
          for (const cContour* piece = polygon->GetCalculatedData(); piece && !piece->IsTerminator();
               piece = FindNextPolygon(piece))
            ++copper.pourPieces;
    }
    if (!own)
      copper.unrouted << signal->GetName();
  });
  return copper;
}

// A board read as the program reads it, with its airwires and pour calculated.
std::unique_ptr<oDrawing> LoadBoard(const QString& path)
{
  std::unique_ptr<oDrawing> drawing(LoadDrawingFile(path, cFileLocation(path), false, true));
  if (drawing && drawing->GetBoard()) {
    // As RATSNEST does it: the pours first, then the airwires of what they leave open.
    EXPECT_TRUE(drawing->GetBoard()->CalculatePolygons(true, 0, false, IdentityTransformation));
    CalculateRatsnest(drawing->GetBoard(), nullptr, nullptr);
  }
  return drawing;
}

// The board's own rules, the built-in ones, and those with a fabrication class of
// 0.15 mm tracks and gaps.
std::vector<std::pair<const char*, cDesignRules>> RuleSets(oDrawing* drawing)
{
  cDesignRules builtIn(drawing);
  cDesignRules fine(drawing);
  const int gap = 48000; // 0.15 mm
  for (int* clearance : {&fine.mdWireWire, &fine.mdWirePad, &fine.mdWireVia, &fine.mdPadPad, &fine.mdPadVia,
                         &fine.mdViaVia, &fine.mdSmdPad, &fine.mdSmdVia, &fine.mdSmdSmd})
    *clearance = gap;
  fine.msWidth = gap;
  return {{"the board's rules", *drawing->GetDesignRules()},
          {"built-in defaults", builtIn},
          {"0.15/0.15 mm class", fine}};
}

} // namespace demo_project

// The folder is a project (it holds "kelvo.epf") of the installation's projects folder;
// the readers take both drawings without a report, and the program started on the
// project file opens the schematic and the board windows it names, leaving the shipped
// file as it is.
TEST(DemoProject, TheFolderIsAProjectThatOpensBothDrawingsWithoutAWord)
{
  const QString folder = InstalledPath(QLatin1String(demo_project::ProjectFolder));
  ASSERT_TRUE(QFileInfo(folder + QStringLiteral("/kelvo.epf")).isFile()) << folder.toStdString();
  EXPECT_EQ(QFileInfo(folder).dir().dirName(), QStringLiteral("examples"));
  for (const char* name : {"led-driver.sch", "led-driver.brd"}) {
    SCOPED_TRACE(name);
    QString report;
    std::unique_ptr<oDrawing> drawing(
        LoadDrawingFromXml(demo_project::ProjectFile(name),
                           QString::fromUtf8(ReadFileBytes(demo_project::ProjectFile(name))), &report));
    ASSERT_TRUE(drawing);
    EXPECT_EQ(report, QString());
    EXPECT_TRUE(QString::fromLatin1(name).endsWith(QLatin1String(".sch")) ? drawing->GetSchematic() != nullptr
                                                                          : drawing->GetBoard() != nullptr);
    EXPECT_EQ(XmlLintErrors(demo_project::ProjectFile(name)), QString());
  }

  const QByteArray shipped = ReadFileBytes(demo_project::ProjectFile("kelvo.epf"));
  QTemporaryDir home;
  cProcessOptions options;
  options.home = home.path();
  options.workingDirectory = home.path();
  const cProcessResult run = RunKelvo({demo_project::ProjectFile("kelvo.epf")}, options);
  ASSERT_TRUE(run.started);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << SaidByRun(run).toStdString();
  QStringList windows;
  QString rest;
  for (const QString& line : SaidByRun(run).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (line.startsWith(QLatin1String("visible window: ")))
      windows << line;
    else
      rest += line + QLatin1Char('\n');
  }
  EXPECT_EQ(windows.filter(QStringLiteral("led-driver.sch")).size(), 1)
      << SaidByRun(run).toStdString();
  EXPECT_EQ(windows.filter(QStringLiteral("led-driver.brd")).size(), 1)
      << SaidByRun(run).toStdString();
  EXPECT_EQ(windows.filter(QStringLiteral("Control Panel - ")).filter(QStringLiteral("led-driver")).size(), 1)
      << SaidByRun(run).toStdString();
  EXPECT_EQ(rest, QString()) << "a message of the start";
  EXPECT_EQ(ReadFileBytes(demo_project::ProjectFile("kelvo.epf")), shipped)
      << "the project is not saved automatically";
}

// Nothing of the board lies beyond its outline: every land, track and text is inside
// the box of the outline's wires and of the ground pour drawn along it, so the size the
// control panel shows is the outline's with the pour's edge.
TEST(DemoProject, NothingLiesBeyondTheBoardOutline)
{
  const std::unique_ptr<oDrawing> drawing = demo_project::LoadBoard(demo_project::ProjectFile("led-driver.brd"));
  ASSERT_TRUE(drawing && drawing->GetBoard());
  oBoard* board = drawing->GetBoard();
  cBox outline;
  for (cObjectList* list : board->GetChildLists())
    ForEachObject(*list, [&](oAny* object) {
      if (const oWire* wire = object->ToWire())
        if (wire->GetLayer() == 20)
          outline.Unite(wire->GetExtent().Inflated(wire->width / 2));
    });
  ASSERT_FALSE(outline.IsEmpty());
  ForEachObject(board->GetSignals(), [&](oAny* signal) {
    ForEachObject(signal->ToSignal()->GetChildren(), [&](oAny* object) {
      if (object->ToPolygon())
        outline.Unite(object->GetBoundingBox());
    });
  });
  const cBox all = board->GetBoundingBox();
  EXPECT_EQ(all, outline) << "the board reaches " << all.left << " " << all.bottom << " " << all.right << " "
                          << all.top << ", its outline " << outline.left << " " << outline.bottom << " "
                          << outline.right << " " << outline.top;
}

// Every part of the schematic and every element of the board comes from the library
// cache of the installation: each library the drawings hold is one of the cache's, by
// name and URN, and each device set, symbol and package in it is the cache's, element for
// element, but for the version of the library it was copied from, which only a copy
// says.
TEST(DemoProject, ItsLibrariesAreThoseOfTheLibraryCache)
{
  QMap<QString, QString> urns;
  for (const QJsonValue& entry :
       QJsonDocument::fromJson(ReadFileBytes(InstalledPath(QStringLiteral("cache/lbr/libraries.json")))).array())
    urns.insert(entry[QStringLiteral("name")].toString(),
                QStringLiteral("urn:velm.kelvo:library:") + entry[QStringLiteral("id")].toString());
  ASSERT_GE(urns.size(), 5);
  std::map<QString, QDomDocument> cache;
  const auto text = [](QDomElement element) {
    QDomNodeList all = element.elementsByTagName(QStringLiteral("*"));
    element.removeAttribute(QStringLiteral("library_version"));
    for (int i = 0; i < all.size(); ++i)
      all.at(i).toElement().removeAttribute(QStringLiteral("library_version"));
    QString out;
    QTextStream stream(&out);
    element.save(stream, 0);
    return out;
  };
  for (const char* name : {"led-driver.sch", "led-driver.brd"}) {
    SCOPED_TRACE(name);
    QDomDocument drawing;
    ASSERT_TRUE(drawing.setContent(ReadFileBytes(demo_project::ProjectFile(name))));
    const QDomNodeList libraries = drawing.elementsByTagName(QStringLiteral("library"));
    ASSERT_GE(libraries.size(), 3);
    int copied = 0;
    for (int i = 0; i < libraries.size(); ++i) {
      const QDomElement library = libraries.at(i).toElement();
      const QString libraryName = library.attribute(QStringLiteral("name"));
      SCOPED_TRACE(libraryName.toStdString());
      ASSERT_TRUE(urns.contains(libraryName)) << "a library the cache does not have";
      EXPECT_EQ(library.attribute(QStringLiteral("urn")), urns.value(libraryName));
      QDomDocument& original = cache[libraryName];
      if (original.isNull()) {
        ASSERT_TRUE(original.setContent(ReadFileBytes(InstalledPath(QStringLiteral("cache/lbr/%1.lbr").arg(libraryName)))));
      }
      EXPECT_EQ(library.firstChildElement(QStringLiteral("description")).text(),
                original.documentElement()
                    .firstChildElement(QStringLiteral("drawing"))
                    .firstChildElement(QStringLiteral("library"))
                    .firstChildElement(QStringLiteral("description"))
                    .text());
      for (const char* kind : {"package", "symbol", "deviceset"}) {
        const QDomNodeList copies = library.elementsByTagName(QLatin1String(kind));
        const QDomNodeList originals = original.elementsByTagName(QLatin1String(kind));
        for (int c = 0; c < copies.size(); ++c) {
          const QDomElement copy = copies.at(c).toElement();
          const QString elementName = copy.attribute(QStringLiteral("name"));
          QDomElement match;
          for (int o = 0; o < originals.size() && match.isNull(); ++o)
            if (originals.at(o).toElement().attribute(QStringLiteral("name")) == elementName)
              match = originals.at(o).toElement();
          ASSERT_FALSE(match.isNull()) << kind << " " << elementName.toStdString() << " is not the cache's";
          EXPECT_EQ(text(copy.cloneNode(true).toElement()), text(match.cloneNode(true).toElement()))
            << kind << " " << elementName.toStdString();
          ++copied;
        }
      }
    }
    EXPECT_GT(copied, 5);
    // Each part and each element names the library it came from by its URN.
    for (const char* tag : {"part", "element"}) {
      const QDomNodeList users = drawing.elementsByTagName(QLatin1String(tag));
      for (int i = 0; i < users.size(); ++i) {
        const QDomElement user = users.at(i).toElement();
        EXPECT_EQ(user.attribute(QStringLiteral("library_urn")), urns.value(user.attribute(QStringLiteral("library"))))
          << tag << " " << user.attribute(QStringLiteral("name")).toStdString();
      }
    }
  }
}

// The ERC of the schematic, with its board open, finds nothing and calls the pair
// consistent; the DRC of the board finds nothing with the built-in rules the board
// carries, nor with a 0.15/0.15 mm class. The board is routed: every signal has copper,
// no airwire is left, and the ground pour on the bottom is calculated.
TEST(DemoProject, TheErcAndTheDrcFindNothingAndTheBoardIsRouted)
{
  tErcListReset reset;
  cMessageAnswers answers;
  cDocumentManager& manager = cDocumentManager::Instance();
  const ManagedRef schematicDocument = manager.OpenDocument(
      demo_project::ProjectFile("led-driver.sch").toStdString(), cFileLocation(), odEditorMode);
  const ManagedRef boardDocument = manager.OpenDocument(
      demo_project::ProjectFile("led-driver.brd").toStdString(), cFileLocation(), odEditorMode);
  ASSERT_TRUE(schematicDocument && boardDocument);
  {
    cEditorWindow schematicWindow(wkSchematic);
    schematicWindow.SetDocument(schematicDocument);
    ClearCommandQueue(schematicWindow.GetQueue());
    cEditorWindow boardWindow(wkBoard);
    boardWindow.SetDocument(boardDocument);
    ClearCommandQueue(boardWindow.GetQueue());
    schematicWindow.slotCommand(QStringLiteral("ERC;"));
    schematicWindow.ProcessEvents();
    cErcErrorHandler& list = cErcErrorHandler::Instance();
    QStringList findings;
    for (int i = 0; i < list.GetErrorCount(false); ++i) {
      int code = 0, location = 0;
      findings << list.GetError(i)->GetText(code, location);
    }
    EXPECT_EQ(findings, QStringList());
    EXPECT_TRUE(list.IsConsistencyChecked());
    EXPECT_TRUE(list.IsConsistent()) << "board and schematic are consistent";
    boardWindow.EndCommand(true);
    schematicWindow.EndCommand(true);
  }
  EXPECT_EQ(answers.Texts(), QStringList());

  std::unique_ptr<oDrawing> drawing = demo_project::LoadBoard(demo_project::ProjectFile("led-driver.brd"));
  ASSERT_TRUE(drawing && drawing->GetBoard());
  oBoard& board = *drawing->GetBoard();
  for (const auto& rules : demo_project::RuleSets(drawing.get())) {
    SCOPED_TRACE(rules.first);
    EXPECT_EQ(DrcFindings(*drawing, rules.second), QStringList());
  }
  const demo_project::tCopper copper = demo_project::CountCopper(board);
  EXPECT_EQ(copper.open, QStringList());
  EXPECT_EQ(copper.unrouted, QStringList());
  EXPECT_GT(copper.wires, 30);
  EXPECT_GE(copper.pourPieces, 1) << "the GND pour on the bottom";
  int elements = 0;
  ForEachObject(board.GetElements(), [&](oAny* object) { elements += object->ToElement() != nullptr; });
  EXPECT_GE(elements, 15);
  EXPECT_LE(elements, 30);
}

// The program's SPICE export of the schematic names the models of the installation's
// model folder, and ngspice runs the deck to an operating point where each LED channel
// sinks (1.35 V - 0.08 V - 0.73 V) / 27 R, about 20 mA, and the power LED takes
// (5 V - 1.8 V) / 1k.
TEST(DemoProject, NgspiceRunsTheExportedDeckToTheChannelCurrents)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  const QString deckPath = QDir(work.path()).filePath(QStringLiteral("led-driver.cir"));
  cProcessOptions options;
  options.home = QDir(work.path()).filePath(QStringLiteral("home"));
  options.workingDirectory = work.path();
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  const cProcessResult exported =
      RunKelvo({QStringLiteral("-C"), QStringLiteral("EXPORT SPICENETLIST '%1'; QUIT").arg(deckPath),
                demo_project::ProjectFile("led-driver.sch")},
               options);
  ASSERT_TRUE(exported.started);
  ASSERT_FALSE(exported.timedOut);
  EXPECT_EQ(exported.exitCode, 0);
  EXPECT_EQ(SaidByRun(exported), QString()) << "the check after the export has nothing to say";
  QString deck = QString::fromLocal8Bit(ReadFileBytes(deckPath));
  ASSERT_TRUE(deck.contains(QLatin1String("\n.END\n"))) << deck.toStdString();
  EXPECT_FALSE(deck.contains(QLatin1String("ERROR"))) << deck.toStdString();
  for (const char* model : {"1N4148", "LED_RED", "2N3904"})
    EXPECT_TRUE(deck.contains(
        QStringLiteral("* model file: %1/%2.mdl\n")
            .arg(InstalledPath(QStringLiteral("examples/spice/examples")), QLatin1String(model))))
        << model << "\n"
        << deck.toStdString();
  for (const char* line : {"V_J1 VBUS 0 5V ", "Q_Q1 K1 B1 E1 2N3904 ", "R_R7 E1 0 27 "})
    EXPECT_TRUE(deck.split(QLatin1Char('\n')).contains(QLatin1String(line))) << line << "\n"
                                                                             << deck.toStdString();

  // As the simulation front end completes the deck for an operating point: the print
  // lines give way to a control block after the simulation marker.
  QStringList lines = deck.split(QLatin1Char('\n'));
  for (QString& line : lines)
    if (line.startsWith(QLatin1String(".print "), Qt::CaseInsensitive))
      line.clear();
  const int marker = lines.indexOf(QStringLiteral("* --------- simulation ---------"));
  ASSERT_GE(marker, 0) << deck.toStdString();
  lines.insert(marker + 1,
               QStringLiteral(".control\nop\nprint @d_led1[id] @d_led2[id] @d_led3[id] @d_led4[id] "
                              "@d_led5[id] v(vbias) i(v_j1)\n.endc"));
  deck = lines.join(QLatin1Char('\n'));
  ASSERT_TRUE(WriteFileBytes(deckPath, deck.toLocal8Bit()));
  const cProcessResult run = RunProcess(QStringLiteral("ngspice"), {QStringLiteral("-b"), deckPath}, options);
  ASSERT_TRUE(run.started) << "ngspice is not installed";
  ASSERT_FALSE(run.timedOut);
  const QString said = QString::fromLocal8Bit(run.standardOutput + run.standardError);
  for (const QString& line : said.split(QLatin1Char('\n')))
    EXPECT_FALSE(line.contains(QLatin1String("error"), Qt::CaseInsensitive)) << line.toStdString();
  std::map<QString, double> values;
  const QRegularExpression printed(QStringLiteral("^(\\S+) = (\\S+)$"), QRegularExpression::MultilineOption);
  for (auto match = printed.globalMatch(said); match.hasNext();) {
    const QRegularExpressionMatch m = match.next();
    bool number = false;
    const double value = m.captured(2).toDouble(&number);
    if (number)
      values[m.captured(1)] = value;
  }
  for (const char* channel : {"@d_led2[id]", "@d_led3[id]", "@d_led4[id]", "@d_led5[id]"}) {
    ASSERT_EQ(values.count(QLatin1String(channel)), 1u) << channel << "\n" << said.toStdString();
    EXPECT_GT(values[QLatin1String(channel)], 0.015) << channel;
    EXPECT_LT(values[QLatin1String(channel)], 0.025) << channel;
  }
  ASSERT_EQ(values.count(QStringLiteral("@d_led1[id]")), 1u) << said.toStdString();
  EXPECT_GT(values[QStringLiteral("@d_led1[id]")], 0.0025);
  EXPECT_LT(values[QStringLiteral("@d_led1[id]")], 0.004);
  ASSERT_EQ(values.count(QStringLiteral("v(vbias)")), 1u) << said.toStdString();
  EXPECT_GT(values[QStringLiteral("v(vbias)")], 1.1) << "two diode drops";
  EXPECT_LT(values[QStringLiteral("v(vbias)")], 1.6) << "two diode drops";
  // The source delivers all of it: four channels, the power LED and the bias string.
  ASSERT_EQ(values.count(QStringLiteral("i(v_j1)")), 1u) << said.toStdString();
  EXPECT_GT(-values[QStringLiteral("i(v_j1)")], 0.065);
  EXPECT_LT(-values[QStringLiteral("i(v_j1)")], 0.11);
}

// RIPUP of every signal leaves the board without copper wires; AUTO then routes every
// signal with the board's rules, and the board written and read back has no airwire
// and passes the DRC.
TEST(DemoProject, AutoRoutesTheRippedUpBoardCompletelyAndCleanly)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid() && demo_project::CopyDrawings(work.path()));
  const QString boardPath = QDir(work.path()).filePath(QStringLiteral("led-driver.brd"));
  cProcessOptions options;
  options.home = QDir(work.path()).filePath(QStringLiteral("home"));
  options.workingDirectory = work.path();
  options.timeoutMs = 240000;
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();

  const cProcessResult ripped = RunKelvo(
      {QStringLiteral("-C"), QStringLiteral("SET CONFIRM YES; RIPUP; WRITE; QUIT"), boardPath}, options);
  ASSERT_TRUE(ripped.started);
  ASSERT_FALSE(ripped.timedOut);
  EXPECT_EQ(ripped.exitCode, 0) << SaidByRun(ripped).toStdString();
  {
    std::unique_ptr<oDrawing> drawing = demo_project::LoadBoard(boardPath);
    ASSERT_TRUE(drawing && drawing->GetBoard());
    const demo_project::tCopper copper = demo_project::CountCopper(*drawing->GetBoard());
    EXPECT_EQ(copper.wires, 0) << "every signal ripped up";
    EXPECT_EQ(copper.vias, 0);
    EXPECT_GT(copper.airwires, 30);
  }

  const cProcessResult routed =
      RunKelvo({QStringLiteral("-C"), QStringLiteral("AUTO; RATSNEST; WRITE; QUIT"), boardPath}, options);
  ASSERT_TRUE(routed.started);
  ASSERT_FALSE(routed.timedOut);
  EXPECT_EQ(routed.exitCode, 0) << SaidByRun(routed).toStdString();
  const QString statistics =
      QString::fromLocal8Bit(ReadFileBytes(QDir(work.path()).filePath(QStringLiteral("led-driver.pro"))));
  EXPECT_TRUE(statistics.contains(QLatin1String("100.0% finished"))) << statistics.toStdString();

  QString report;
  std::unique_ptr<oDrawing> reread(
      LoadDrawingFromXml(boardPath, QString::fromUtf8(ReadFileBytes(boardPath)), &report));
  ASSERT_TRUE(reread && reread->GetBoard());
  EXPECT_EQ(report, QString());
  std::unique_ptr<oDrawing> drawing = demo_project::LoadBoard(boardPath);
  ASSERT_TRUE(drawing && drawing->GetBoard());
  const demo_project::tCopper copper = demo_project::CountCopper(*drawing->GetBoard());
  EXPECT_EQ(copper.open, QStringList());
  EXPECT_EQ(copper.unrouted, QStringList());
  EXPECT_GT(copper.wires, 30);
  EXPECT_GE(copper.pourPieces, 1);
  EXPECT_EQ(DrcFindings(*drawing, *drawing->GetDesignRules()), QStringList());
}
