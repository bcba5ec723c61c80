// The design blocks the installation ships: each is what the program's design-block
// writer makes of its small design, whose parts are devices of the installation's
// library cache copied as ADD copies them, reads back without a message as a consistent
// schematic/board pair, and is placed into a new pair with both its halves, which stays
// consistent and is written and read back.
#include "Document/DocumentLink.h"
#include "Document/DocumentManager.h"
#include "checks/consist.h"
#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "checks/o_projec.h"
#include "commands/commands.h"
#include "commands/d_paste.h"
#include "dialog_driver.h"
#include "dialogs/filedialog.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "install_data.h"
#include "linked_pair_windows.h"
#include "message_answers.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_designblock.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "optionvariables.h"

#include <QDialog>
#include <QDir>
#include <QDomDocument>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <vector>

namespace DesignBlocksTest {

const char* const BlockFolder = "examples/design blocks/examples";

// ---- The designs of the blocks ----

const char* const BoardLayers =
    "<layers>\n"
    "<layer number=\"1\" name=\"Top\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
    "<layer number=\"16\" name=\"Bottom\" color=\"1\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
    "<layer number=\"17\" name=\"Pads\" color=\"2\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
    "<layer number=\"18\" name=\"Vias\" color=\"2\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
    "<layer number=\"19\" name=\"Unrouted\" color=\"6\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
    "<layer number=\"20\" name=\"Dimension\" color=\"24\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
    "<layer number=\"21\" name=\"tPlace\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
    "<layer number=\"25\" name=\"tNames\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
    "<layer number=\"27\" name=\"tValues\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
    "<layer number=\"29\" name=\"tStop\" color=\"7\" fill=\"3\" visible=\"no\" active=\"yes\"/>\n"
    "<layer number=\"31\" name=\"tCream\" color=\"7\" fill=\"4\" visible=\"no\" active=\"yes\"/>\n"
    "<layer number=\"39\" name=\"tKeepout\" color=\"4\" fill=\"11\" visible=\"yes\" active=\"yes\"/>\n"
    "<layer number=\"51\" name=\"tDocu\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
    "</layers>\n";

const char* const SchematicLayers =
    "<layers>\n"
    "<layer number=\"91\" name=\"Nets\" color=\"2\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
    "<layer number=\"92\" name=\"Busses\" color=\"1\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
    "<layer number=\"94\" name=\"Symbols\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
    "<layer number=\"95\" name=\"Names\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
    "<layer number=\"96\" name=\"Values\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
    "</layers>\n";

QByteArray Head(const char* unit)
{
  return QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n"
                    "<kelvo version=\"9.6.2\">\n<drawing>\n<settings>\n<setting alwaysvectorfont=\"no\"/>\n"
                    "</settings>\n<grid distance=\"") +
         (QByteArray(unit) == "mm" ? "0.5" : "0.1") + "\" unitdist=\"" + unit + "\" unit=\"" + unit +
         "\" style=\"lines\" multiple=\"1\" display=\"no\" altdistance=\"0.01\" altunitdist=\"" + unit +
         "\" altunit=\"" + unit + "\"/>\n";
}

// ---- The parts: devices of the installation's library cache ----

// A library of the cache as the program installs it, read once.
const QDomDocument& CacheLibrary(const QString& name)
{
  static std::map<QString, QDomDocument> documents;
  QDomDocument& document = documents[name];
  if (document.isNull()) {
    EXPECT_TRUE(document.setContent(ReadFileBytes(InstalledPath(QStringLiteral("cache/lbr/%1.lbr").arg(name)))))
        << name.toStdString();
  }
  return document;
}

// The entry of the cache's list for a library: its id and version.
QJsonObject CacheEntry(const QString& name)
{
  for (const QJsonValue& entry :
       QJsonDocument::fromJson(ReadFileBytes(InstalledPath(QStringLiteral("cache/lbr/libraries.json")))).array())
    if (entry.toObject().value(QLatin1String("name")).toString() == name)
      return entry.toObject();
  ADD_FAILURE() << "the cache has no library " << name.toStdString();
  return QJsonObject();
}

QByteArray LibraryUrn(const QString& name)
{
  return "urn:velm.kelvo:library:" + CacheEntry(name).value(QLatin1String("id")).toString().toUtf8();
}

// The element of a cache library with the tag and name: a package, symbol or device set.
QDomElement CacheElement(const QString& library, const QString& tag, const QString& name)
{
  const QDomNodeList all = CacheLibrary(library).elementsByTagName(tag);
  for (int i = 0; i < all.size(); ++i)
    if (all.at(i).toElement().attribute(QStringLiteral("name")) == name)
      return all.at(i).toElement();
  ADD_FAILURE() << library.toStdString() << " has no " << tag.toStdString() << " " << name.toStdString();
  return QDomElement();
}

// An element copied out of a managed library, saying which version of it it is, as ADD
// copies it.
QByteArray Copied(const QDomElement& element, const QString& library)
{
  QDomElement copy = element.cloneNode(true).toElement();
  copy.setAttribute(QStringLiteral("library_version"),
                    QString::number(CacheEntry(library).value(QLatin1String("version")).toInt()));
  QString text;
  QTextStream stream(&text);
  copy.save(stream, 0);
  return text.toUtf8();
}

// One part of a block: name, its device in the cache (library, device set, device, which
// is also the package's name), value, its symbol's place and rotation in the schematic
// and its package's place and rotation on the board.
struct tBlockPart {
  const char* name;
  const char* library;
  const char* deviceSet;
  const char* device;
  const char* value;
  const char* sx;
  const char* sy;
  const char* srotation;
  const char* bx;
  const char* by;
  const char* rotation;
};

const char* const Classes = "<attributes>\n</attributes>\n<variantdefs>\n</variantdefs>\n<classes>\n"
                            "<class number=\"0\" name=\"default\" width=\"0\" drill=\"0\">\n</class>\n</classes>\n";

// One net: its pins as "part pin", the schematic's wires and the board's tracks, each as
// "x1 y1 x2 y2".
struct tBlockNet {
  const char* name;
  std::vector<const char*> pins;
  std::vector<const char*> pads;
  std::vector<const char*> wires;
  std::vector<const char*> tracks;
};

struct tBlockDesign {
  const char* file;
  const char* description;
  std::vector<std::pair<const char*, const char*>> attributes;
  std::vector<tBlockPart> parts;
  std::vector<tBlockNet> nets;
};

QByteArray Wire(const char* coordinates, const char* width, const char* layer)
{
  const QList<QByteArray> c = QByteArray(coordinates).split(' ');
  return "<wire x1=\"" + c.value(0) + "\" y1=\"" + c.value(1) + "\" x2=\"" + c.value(2) + "\" y2=\"" + c.value(3) +
         "\" width=\"" + width + "\" layer=\"" + layer + "\"/>\n";
}

// The libraries section of a half: for the schematic the device sets of the parts with
// their symbols and the packages of all their devices, as ADD copies a device set; for
// the board the packages of the elements.
QByteArray LibrariesXml(const tBlockDesign& design, bool board)
{
  std::map<QString, QStringList> deviceSets, used;
  for (const tBlockPart& part : design.parts) {
    QStringList& sets = deviceSets[QLatin1String(part.library)];
    if (!sets.contains(QLatin1String(part.deviceSet)))
      sets << QLatin1String(part.deviceSet);
    QStringList& packages = used[QLatin1String(part.library)];
    if (!packages.contains(QLatin1String(part.device)))
      packages << QLatin1String(part.device);
  }
  QByteArray xml = "<libraries>\n";
  for (const auto& library : deviceSets) {
    QStringList packages = used[library.first], symbols;
    QList<QDomElement> sets;
    for (const QString& name : library.second) {
      sets << CacheElement(library.first, QStringLiteral("deviceset"), name);
      if (board)
        continue;
      const QDomNodeList devices = sets.back().elementsByTagName(QStringLiteral("device"));
      for (int i = 0; i < devices.size(); ++i) {
        const QString package = devices.at(i).toElement().attribute(QStringLiteral("package"));
        if (!package.isEmpty() && !packages.contains(package))
          packages << package;
      }
      const QDomNodeList gates = sets.back().elementsByTagName(QStringLiteral("gate"));
      for (int i = 0; i < gates.size(); ++i)
        if (!symbols.contains(gates.at(i).toElement().attribute(QStringLiteral("symbol"))))
          symbols << gates.at(i).toElement().attribute(QStringLiteral("symbol"));
    }
    xml += "<library name=\"" + library.first.toUtf8() + "\" urn=\"" + LibraryUrn(library.first) + "\">\n<packages>\n";
    for (const QString& package : packages)
      xml += Copied(CacheElement(library.first, QStringLiteral("package"), package), library.first);
    xml += "</packages>\n";
    if (!board) {
      xml += "<symbols>\n";
      for (const QString& symbol : symbols)
        xml += Copied(CacheElement(library.first, QStringLiteral("symbol"), symbol), library.first);
      xml += "</symbols>\n<devicesets>\n";
      for (const QDomElement& set : sets)
        xml += Copied(set, library.first);
      xml += "</devicesets>\n";
    }
    xml += "</library>\n";
  }
  return xml + "</libraries>\n";
}

QByteArray SchematicXml(const tBlockDesign& design)
{
  QByteArray xml = Head("inch") + SchematicLayers + "<schematic>\n<description>" + design.description +
                   "</description>\n" + LibrariesXml(design, false) + Classes + "<parts>\n";
  for (const tBlockPart& part : design.parts)
    xml += QByteArray("<part name=\"") + part.name + "\" library=\"" + part.library + "\" library_urn=\"" +
           LibraryUrn(QLatin1String(part.library)) + "\" deviceset=\"" + part.deviceSet + "\" device=\"" +
           part.device + "\" value=\"" + part.value + "\"/>\n";
  xml += "</parts>\n<sheets>\n<sheet>\n<plain>\n</plain>\n<instances>\n";
  for (const tBlockPart& part : design.parts) {
    xml += QByteArray("<instance part=\"") + part.name + "\" gate=\"G$1\" x=\"" + part.sx + "\" y=\"" + part.sy + "\"";
    if (*part.srotation)
      xml += QByteArray(" rot=\"") + part.srotation + "\"";
    xml += "/>\n";
  }
  xml += "</instances>\n<busses>\n</busses>\n<nets>\n";
  for (const tBlockNet& net : design.nets) {
    xml += QByteArray("<net name=\"") + net.name + "\" class=\"0\">\n<segment>\n";
    for (const char* pin : net.pins) {
      const QList<QByteArray> words = QByteArray(pin).split(' ');
      xml += "<pinref part=\"" + words.value(0) + "\" gate=\"G$1\" pin=\"" + words.value(1) + "\"/>\n";
    }
    for (const char* wire : net.wires)
      xml += Wire(wire, "0.1524", "91");
    xml += "</segment>\n</net>\n";
  }
  return xml + "</nets>\n</sheet>\n</sheets>\n</schematic>\n</drawing>\n</kelvo>\n";
}

QByteArray BoardXml(const tBlockDesign& design)
{
  QByteArray xml = Head("mm") + BoardLayers + "<board>\n<description>" + design.description +
                   "</description>\n<plain>\n</plain>\n" + LibrariesXml(design, true) + Classes +
                   "<designrules name=\"default\">\n</designrules>\n<elements>\n";
  for (const tBlockPart& part : design.parts) {
    xml += QByteArray("<element name=\"") + part.name + "\" library=\"" + part.library + "\" library_urn=\"" +
           LibraryUrn(QLatin1String(part.library)) + "\" package=\"" + part.device + "\" value=\"" + part.value +
           "\" x=\"" + part.bx + "\" y=\"" + part.by + "\"";
    if (*part.rotation)
      xml += QByteArray(" rot=\"") + part.rotation + "\"";
    // The attributes of the device's technology go with the element, as the board made
    // from a schematic has them.
    QByteArray attributes;
    const QDomNodeList devices = CacheElement(QLatin1String(part.library), QStringLiteral("deviceset"),
                                              QLatin1String(part.deviceSet))
                                     .elementsByTagName(QStringLiteral("device"));
    for (int i = 0; i < devices.size(); ++i) {
      if (devices.at(i).toElement().attribute(QStringLiteral("name")) != QLatin1String(part.device))
        continue;
      const QDomNodeList all = devices.at(i).toElement().elementsByTagName(QStringLiteral("attribute"));
      for (int j = 0; j < all.size(); ++j)
        attributes += "<attribute name=\"" + all.at(j).toElement().attribute(QStringLiteral("name")).toUtf8() +
                      "\" value=\"" + all.at(j).toElement().attribute(QStringLiteral("value")).toUtf8() +
                      "\" x=\"" + part.bx + "\" y=\"" + part.by + "\" size=\"1.778\" layer=\"27\" display=\"off\"/>\n";
    }
    xml += attributes.isEmpty() ? QByteArray("/>\n") : ">\n" + attributes + "</element>\n";
  }
  xml += "</elements>\n<signals>\n";
  for (const tBlockNet& net : design.nets) {
    xml += QByteArray("<signal name=\"") + net.name + "\">\n";
    for (const char* pad : net.pads) {
      const QList<QByteArray> words = QByteArray(pad).split(' ');
      xml += "<contactref element=\"" + words.value(0) + "\" pad=\"" + words.value(1) + "\"/>\n";
    }
    for (const char* track : net.tracks)
      xml += Wire(track, "0.5", "1");
    xml += "</signal>\n";
  }
  return xml + "</signals>\n</board>\n</drawing>\n</kelvo>\n";
}

const std::vector<tBlockDesign>& Designs()
{
  // The regulator, an LM1117 in SOT-223 at (10 10): its leads' lands at y = 6.975 (GND
  // 7.7, OUT 10, IN 12.3) and its tab's (OUT) at y = 13.025; the 0805 capacitors stand
  // below it, turned, their first land at y = 3.925 under OUT and IN, the second at
  // y = 2.075, their courtyards clear of the regulator's. The ground track ends in each
  // capacitor's land, from GND to C2 and on to C1: a track that only runs over a land
  // does not connect it.
  // In the schematic the capacitors stand at the regulator's input and output, the
  // ground line below.
  // The LED: the resistor's lands at x = 4.075 and 5.925, the LED turned so that its
  // anode (x = 8.075) faces the resistor and its cathode, which its mark shows, lies
  // at x = 9.925.
  static const std::vector<tBlockDesign> designs{
      {"regulator-3v3-sot223.dbl",
       "3.3 V low-dropout regulator in SOT-223 (fixed output, 1 A class) with 10 uF ceramic capacitors at its "
       "input and output, placed and routed on the top side",
       {{"FUNCTION", "Power supply"}, {"VIN", "4.5 V to 12 V"}, {"VOUT", "3.3 V"}},
       {{"U1", "kelvo-ics", "LM1117", "SOT-223", "3.3V", "25.4", "25.4", "", "10", "10", ""},
        {"C1", "kelvo-passives", "C", "C0805", "10uF", "7.62", "20.32", "R270", "12.3", "3", "R270"},
        {"C2", "kelvo-passives", "C", "C0805", "10uF", "43.18", "20.32", "R270", "10", "3", "R270"}},
       {{"VIN",
         {"U1 IN", "C1 1"},
         {"U1 3", "C1 1"},
         {"2.54 25.4 7.62 25.4", "7.62 25.4 12.7 25.4"},
         {"12.3 6.975 12.3 3.925"}},
        {"+3V3",
         {"U1 OUT", "C2 1"},
         {"U1 2", "U1 4", "C2 1"},
         {"38.1 25.4 43.18 25.4", "43.18 25.4 48.26 25.4"},
         {"10 6.975 10 3.925", "10 13.025 10 6.975"}},
        {"GND",
         {"U1 GND", "C1 2", "C2 2"},
         {"U1 1", "C1 2", "C2 2"},
         {"7.62 15.24 7.62 10.16", "7.62 10.16 25.4 10.16", "25.4 10.16 43.18 10.16", "43.18 10.16 43.18 15.24"},
         {"7.7 6.975 7.7 2.075", "7.7 2.075 10 2.075", "10 2.075 12.3 2.075"}}}},
      {"led-indicator-0805.dbl",
       "Indicator LED with its series resistor, both 0805: 1 kohm gives about 1.4 mA from 3.3 V and 3 mA from "
       "5 V with a red LED",
       {{"FUNCTION", "Indicator"}},
       {{"R1", "kelvo-passives", "R", "R0805", "1k", "15.24", "25.4", "", "5", "5", ""},
        {"D1", "kelvo-discretes", "LED_RED", "LED0805", "red", "30.48", "25.4", "", "9", "5", "R180"}},
       {{"IN", {"R1 1"}, {"R1 1"}, {"5.08 25.4 10.16 25.4"}, {}},
        {"N$1", {"R1 2", "D1 A"}, {"R1 2", "D1 A"}, {"20.32 25.4 25.4 25.4"}, {"5.925 5 8.075 5"}},
        {"GND", {"D1 C"}, {"D1 C"}, {"35.56 25.4 40.64 25.4"}, {}}}},
  };
  return designs;
}

// The program's design-block writer applied to the design: false (with the reason in the
// test's failures) when a half does not read or the block refuses the pair.
bool WriteBlock(const tBlockDesign& design, const QString& path)
{
  QString report;
  std::unique_ptr<oDrawing> schematic(
      LoadDrawingFromXml(QStringLiteral("block.sch"), QString::fromUtf8(SchematicXml(design)), &report));
  EXPECT_TRUE(schematic && report.isEmpty()) << qPrintable(report);
  std::unique_ptr<oDrawing> board(
      LoadDrawingFromXml(QStringLiteral("block.brd"), QString::fromUtf8(BoardXml(design)), &report));
  EXPECT_TRUE(board && report.isEmpty()) << qPrintable(report);
  if (!schematic || !board || !report.isEmpty())
    return false;
  oDesignblock block;
  if (!block.SetSchematic(schematic.release(), true) || !block.AddDrawing(board.get(), true))
    return false;
  board.release();
  block.AssignDescription(QString::fromUtf8(design.description));
  QHash<QString, QString> attributes;
  for (const auto& attribute : design.attributes)
    attributes.insert(QString::fromUtf8(attribute.first), QString::fromUtf8(attribute.second));
  block.AssignAttributes(attributes);
  return block.WriteFile(path, false);
}

QString InstalledBlock(const tBlockDesign& design)
{
  return InstalledPath(QLatin1String(BlockFolder) + QLatin1Char('/') + QLatin1String(design.file));
}

QSet<QString> NamesOf(const cObjectList& list)
{
  QSet<QString> names;
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    names.insert(object->GetName());
  return names;
}

QSet<QString> PartNames(const tBlockDesign& design)
{
  QSet<QString> names;
  for (const tBlockPart& part : design.parts)
    names.insert(QLatin1String(part.name));
  return names;
}

QSet<QString> NetNames(const tBlockDesign& design)
{
  QSet<QString> names;
  for (const tBlockNet& net : design.nets)
    names.insert(QString::fromUtf8(net.name));
  return names;
}

// A new, empty board and schematic, written as files of a folder, opened in their
// editor windows and linked as the program's consistent pair.
class tNewPair : public cLinkedPairWindows
{
public:
  tNewPair()
  {
    PendingDrop().pending = false;
    const QString boardPath = Path("new.brd");
    const QString schematicPath = Path("new.sch");
    WriteFileBytes(schematicPath, Head("inch") + SchematicLayers + "<schematic>\n<libraries>\n</libraries>\n" +
                                      Classes + "<parts>\n</parts>\n<sheets>\n<sheet>\n<plain>\n</plain>\n"
                                      "<instances>\n</instances>\n<busses>\n</busses>\n<nets>\n</nets>\n</sheet>\n"
                                      "</sheets>\n</schematic>\n</drawing>\n</kelvo>\n");
    WriteFileBytes(boardPath, Head("mm") + BoardLayers + "<board>\n<plain>\n" + Wire("0 0 60 0", "0", "20") +
                                  Wire("60 0 60 40", "0", "20") + Wire("60 40 0 40", "0", "20") +
                                  Wire("0 40 0 0", "0", "20") + "</plain>\n<libraries>\n</libraries>\n" + Classes +
                                  "<designrules name=\"default\">\n</designrules>\n<elements>\n</elements>\n"
                                  "<signals>\n</signals>\n</board>\n</drawing>\n</kelvo>\n");
    Open(boardPath, schematicPath);
  }
  ~tNewPair() override { Close(); }

  bool Consistent() { return cConsistencyChecker(board(), schematic(), nullptr).RunConsistencyCheck(); }
  QString Shown() const { return answers.Texts().join(QLatin1Char('\n')); }

  FileDialogContextHandler files;
  cMessageAnswers answers;
  cModalDriver driver;
};

} // namespace DesignBlocksTest

using namespace DesignBlocksTest;

// Each shipped block is byte for byte what the program's design-block writer makes of
// its design. KELVO_REGENERATE_INSTALL_DATA=1 writes them into the source tree first
// (then build again, so that the copies beside the executable follow).
TEST(DesignBlocks, TheShippedBlocksAreWhatTheWriterMakesOfTheirDesigns)
{
  const bool regenerate = !qEnvironmentVariableIsEmpty("KELVO_REGENERATE_INSTALL_DATA");
  QTemporaryDir folder;
  for (const tBlockDesign& design : Designs()) {
    SCOPED_TRACE(design.file);
    if (regenerate) {
      const QString source = InstallDataSource() + QLatin1Char('/') + QLatin1String(BlockFolder);
      ASSERT_TRUE(QDir().mkpath(source));
      ASSERT_TRUE(WriteBlock(design, source + QLatin1Char('/') + QLatin1String(design.file)));
    }
    const QString written = QDir(folder.path()).filePath(QLatin1String(design.file));
    cMessageAnswers answers;
    ASSERT_TRUE(WriteBlock(design, written));
    EXPECT_EQ(answers.Texts(), QStringList());
    if (!regenerate) {
      EXPECT_EQ(ReadFileBytes(InstalledBlock(design)), ReadFileBytes(written));
    }
  }
}

// Each block reads without a message, whole and header only, as a consistent pair with
// the parts, nets, elements and routed signals of its design, and the attributes the
// writer computes of its board.
TEST(DesignBlocks, EachBlockIsReadWithoutAWarningAsAConsistentPair)
{
  for (const tBlockDesign& design : Designs()) {
    SCOPED_TRACE(design.file);
    cMessageAnswers answers;
    std::unique_ptr<oDesignblock> block(LoadDesignBlockFile(InstalledBlock(design), false));
    ASSERT_TRUE(block) << answers.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(answers.Texts(), QStringList());
    EXPECT_EQ(block->GetDescription(), QString::fromUtf8(design.description));
    ASSERT_EQ(block->GetBoardCount(), 1);
    oDrawing* schematic = block->GetSchematic(false);
    oDrawing* board = block->GetBoard(0, false);
    ASSERT_TRUE(schematic && schematic->GetSchematic() && board && board->GetBoard());
    EXPECT_TRUE(cConsistencyChecker(board, schematic, nullptr).RunConsistencyCheck());
    EXPECT_EQ(NamesOf(schematic->GetSchematic()->GetParts()), PartNames(design));
    EXPECT_EQ(NamesOf(board->GetBoard()->GetElements()), PartNames(design));
    EXPECT_EQ(NamesOf(board->GetBoard()->GetSignals()), NetNames(design));
    QSet<QString> nets;
    for (oSheet* sheet : schematic->GetSchematic()->GetAllSheets())
      nets += NamesOf(sheet->GetNets());
    EXPECT_EQ(nets, NetNames(design));
    // Every connection is routed: no airwire is left for the user to route.
    const QHash<QString, QString> attributes = block->GetAttributes();
    EXPECT_FALSE(attributes.contains(QStringLiteral("AIRWIRES")));
    EXPECT_EQ(attributes.value(QStringLiteral("LAYERS")), QStringLiteral("1: 1"));
    EXPECT_TRUE(attributes.value(QStringLiteral("BOARDSIZE")).endsWith(QLatin1String(" mm")));
    for (const auto& attribute : design.attributes)
      EXPECT_EQ(attributes.value(QString::fromUtf8(attribute.first)), QString::fromUtf8(attribute.second));

    std::unique_ptr<oDesignblock> header(LoadDesignBlockFile(InstalledBlock(design), true));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->GetDescription(), block->GetDescription());
    EXPECT_EQ(header->GetAttributes(), attributes);
    EXPECT_EQ(answers.Texts(), QStringList());
  }
}

// PASTE DBL, the command the editors' design-block entry issues, places each block into a
// new board/schematic pair: the board half at the point given in the board, the
// schematic half at the click in the schematic. The pair then holds the block's parts,
// nets, elements and tracks, stays consistent, and is written and read back whole.
TEST(DesignBlocks, EachBlockIsPlacedIntoANewPairThatStaysConsistent)
{
  for (const tBlockDesign& design : Designs()) {
    SCOPED_TRACE(design.file);
    tNewPair pair;
    ASSERT_TRUE(pair.Consistent());
    const QString path = InstalledBlock(design);
    TypeCommandLine(pair.boardWindow.get(), QStringLiteral("PASTE DBL '%1' (20 20);").arg(path));
    EXPECT_TRUE(PendingDrop().pending) << pair.Shown().toStdString();
    pair.schematicWindow->ProcessEvents();
    cCommand* second = pair.schematicWindow->GetCurrentCommand();
    ASSERT_TRUE(second) << pair.Shown().toStdString();
    EXPECT_EQ(second->GetCode(), int(cmdPaste));
    pair.driver.Queue([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
    TypeCommandLine(pair.schematicWindow.get(), QStringLiteral("(50.8 50.8);"));
    EXPECT_FALSE(PendingDrop().pending);
    EXPECT_EQ(pair.answers.Texts(), QStringList());

    oSchematic* schematic = pair.schematic()->GetSchematic();
    oBoard* board = pair.board()->GetBoard();
    EXPECT_EQ(NamesOf(schematic->GetParts()), PartNames(design));
    EXPECT_EQ(NamesOf(board->GetElements()), PartNames(design));
    EXPECT_EQ(NamesOf(board->GetSignals()), NetNames(design));
    QSet<QString> nets;
    for (oSheet* sheet : schematic->GetAllSheets())
      nets += NamesOf(sheet->GetNets());
    EXPECT_EQ(nets, NetNames(design));
    EXPECT_EQ(schematic->GetSheetCount(), 1) << "the block's only sheet went into the current sheet";
    // The board half keeps its tracks, moved with the block inside the new outline.
    int tracks = 0;
    for (const tBlockNet& net : design.nets)
      tracks += int(net.tracks.size());
    const QString boardText = pair.board()->WriteString();
    EXPECT_EQ(boardText.count(QStringLiteral("width=\"0.5\" layer=\"1\"")), tracks) << qPrintable(boardText);
    for (const tBlockPart& part : design.parts) {
      const oElement* element = board->FindElement(QLatin1String(part.name));
      ASSERT_TRUE(element) << part.name;
    }
    EXPECT_TRUE(pair.Consistent());
    // The block's parts keep clear of one another's courtyards and the rules' clearances:
    // the DRC of the new board finds nothing.
    {
      cDrcErrorHandler& list = cDrcErrorHandler::Instance();
      list.ClearErrors(true);
      oDrawing* drawing = pair.board();
      {
        cDrcRun check(drawing->GetDesignRules(), drawing, drawing->GetSettings().layerInfo.flags, INT32_MIN,
                      INT32_MIN, INT32_MAX, INT32_MAX);
        check.Run();
      }
      QStringList found;
      for (int i = 0; i < list.GetErrorCount(false); ++i) {
        int code = 0, layer = 0;
        const QString text = list.GetError(i)->GetText(code, layer);
        found << QStringLiteral("%1@%2").arg(text).arg(layer);
      }
      list.ClearErrors(true);
      EXPECT_EQ(found, QStringList());
    }

    // Written by the program and read back by its reader, the pair is still whole.
    TypeCommandLine(pair.boardWindow.get(), QStringLiteral("WRITE;"));
    TypeCommandLine(pair.schematicWindow.get(), QStringLiteral("WRITE;"));
    EXPECT_EQ(pair.answers.Texts(), QStringList());
    QString report;
    std::unique_ptr<oDrawing> readSchematic(LoadDrawingFromXml(
        pair.Path("new.sch"), QString::fromUtf8(ReadFileBytes(pair.Path("new.sch"))), &report));
    ASSERT_TRUE(readSchematic && report.isEmpty()) << qPrintable(report);
    std::unique_ptr<oDrawing> readBoard(
        LoadDrawingFromXml(pair.Path("new.brd"), QString::fromUtf8(ReadFileBytes(pair.Path("new.brd"))), &report));
    ASSERT_TRUE(readBoard && report.isEmpty()) << qPrintable(report);
    EXPECT_EQ(NamesOf(readSchematic->GetSchematic()->GetParts()), PartNames(design));
    EXPECT_EQ(NamesOf(readBoard->GetBoard()->GetElements()), PartNames(design));
    EXPECT_EQ(NamesOf(readBoard->GetBoard()->GetSignals()), NetNames(design));
    EXPECT_TRUE(cConsistencyChecker(readBoard.get(), readSchematic.get(), nullptr).RunConsistencyCheck());
  }
}
