// The library cache of the installation, cache/lbr of the program folder: the list
// "libraries.json" names a library file for each entry, every library reads without a
// word and saves back unchanged, its packages are the lands of the generator's table,
// the common ones those of the land-pattern standard, with courtyards that the DRC finds
// over one another, silk clear of the lands, and they pass the DRC side by side under
// every shipped rule set; every device wires each land once, and the generator in
// tools/libgen writes the same bytes again from its tables.
#include "drc_findings.h"
#include "install_data.h"

#include "autorouter/shapestack.h"
#include "checks/calcrat.h"
#include "checks/designrules.h"
#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "filelocation.h"
#include "model/drawfile.h"
#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_elemen.h"
#include "model/o_circle.h"
#include "model/o_contac.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_hole.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_pad.h"
#include "model/o_pin.h"
#include "model/o_rectangle.h"
#include "model/o_smd.h"
#include "model/o_symbol.h"
#include "model/o_text.h"
#include "model/o_wire.h"

#include "file_contents.h"
#include "message_answers.h"
#include "settings.h"
#include "process_runner.h"

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace library_cache {

const int UnitsPerMm = 320000;

QString CacheFile(const QString& name)
{
  return InstalledPath(QStringLiteral("cache/lbr/") + name);
}

QJsonArray Entries()
{
  return QJsonDocument::fromJson(ReadFileBytes(CacheFile(QStringLiteral("libraries.json")))).array();
}

QStringList LibraryNames()
{
  QStringList names;
  for (const QJsonValue& entry : Entries())
    names << entry.toObject().value(QLatin1String("name")).toString();
  return names;
}

// The generator's table of lands: library, package, then its lands and pin-1 land.
QJsonObject PadTable()
{
  return QJsonDocument::fromJson(
             ReadFileBytes(QStringLiteral(KELVO_SOURCE_ROOT "/tests/install/data/library_cache_pads.json")))
      .object();
}

std::unique_ptr<oDrawing> LoadLibrary(const QString& name, QString* report)
{
  const QString path = CacheFile(name + QStringLiteral(".lbr"));
  return std::unique_ptr<oDrawing>(LoadDrawingFromXml(path, QString::fromUtf8(ReadFileBytes(path)), report));
}

template <class T>
QList<T*> Children(oAny* object)
{
  QList<T*> result;
  for (cObjectList* list : object->GetChildLists())
    ForEachObject(*list, [&](oAny* child) {
      if (T* typed = dynamic_cast<T*>(child))
        result << typed;
    });
  return result;
}

int Units(const QJsonValue& mm)
{
  return int(std::lround(mm.toDouble() * UnitsPerMm));
}

// The list names the five libraries with the fields the installation checks, each with
// its file beside the list, and the description file the installation copies.
TEST(LibraryCache, TheListNamesEveryLibraryFileWithTheFieldsOfAnEntry)
{
  const QJsonArray entries = Entries();
  ASSERT_EQ(entries.size(), 5);
  QStringList files = QDir(CacheFile(QString())).entryList(QDir::Files, QDir::Name);
  for (const QJsonValue& value : entries) {
    const QJsonObject entry = value.toObject();
    const QString name = entry.value(QLatin1String("name")).toString();
    SCOPED_TRACE(name.toStdString());
    EXPECT_TRUE(entry.value(QLatin1String("id")).isString());
    EXPECT_TRUE(entry.value(QLatin1String("author")).isString());
    EXPECT_TRUE(entry.value(QLatin1String("version")).isDouble());
    EXPECT_TRUE(entry.value(QLatin1String("hub_id")).isDouble());
    EXPECT_TRUE(entry.value(QLatin1String("hub_name")).isString());
    EXPECT_TRUE(files.removeOne(name + QStringLiteral(".lbr")));
    // A library carries URNs when its packages have them, as the list says.
    QString report;
    std::unique_ptr<oDrawing> drawing = LoadLibrary(name, &report);
    ASSERT_TRUE(drawing && drawing->GetLibrary());
    bool urns = !drawing->GetLibrary()->GetPackages().isEmpty();
    for (oPackage* package : drawing->GetLibrary()->GetPackages())
      urns = urns && package->GetUrn().startsWith(QStringLiteral("urn:velm.kelvo:package:"));
    EXPECT_EQ(entry.value(QLatin1String("has_urns")).toBool(), urns);
  }
  files.sort();
  EXPECT_EQ(files, (QStringList{"DESCRIPTION", "libraries.json"}));
}

// Every library reads without a report, and the program's own writer gives back the
// bytes of the file.
TEST(LibraryCache, EveryLibraryLoadsWithoutAWordAndSavesBackByteIdentical)
{
  QTemporaryDir home;
  ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("home")));
  for (const QString& name : LibraryNames()) {
    SCOPED_TRACE(name.toStdString());
    QString report;
    std::unique_ptr<oDrawing> drawing = LoadLibrary(name, &report);
    ASSERT_TRUE(drawing);
    EXPECT_EQ(report, QString());
    // A copy outside the program folder, whose libraries the program keeps as they are.
    const QString copy = home.path() + QLatin1Char('/') + name + QStringLiteral(".lbr");
    ASSERT_TRUE(QFile::copy(CacheFile(name + ".lbr"), copy));
    const QString written = home.path() + QLatin1Char('/') + name + QStringLiteral("-written.lbr");
    cProcessOptions options;
    options.home = home.path() + QStringLiteral("/home");
    options.workingDirectory = home.path();
    // The windows stay open until the commands have run.
    options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
    const cProcessResult run = RunKelvo(
        {QStringLiteral("-C"), QStringLiteral("WRITE '%1'; QUIT").arg(written), copy}, options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << SaidByRun(run).toStdString();
    EXPECT_EQ(ReadFileBytes(written), ReadFileBytes(CacheFile(name + ".lbr")));
  }
}

// The lands of every package are those of the generator's table, name for name, size
// for size; SMD lands have their mask opening and paste; the body is centred on the
// origin; the land the table names as pin 1 is the one the silk's dot lies next to.
TEST(LibraryCache, PackagesHaveTheLandsOfTheTableCentredWithPinOneMarked)
{
  const QJsonObject table = PadTable();
  QStringList libraries = LibraryNames();
  libraries.sort();
  EXPECT_EQ(table.keys(), libraries) << "the table covers the libraries";
  int packages = 0;
  for (const QString& name : LibraryNames()) {
    QString report;
    std::unique_ptr<oDrawing> drawing = LoadLibrary(name, &report);
    ASSERT_TRUE(drawing && drawing->GetLibrary());
    const QJsonObject expected = table.value(name).toObject();
    QStringList seen;
    for (oPackage* package : drawing->GetLibrary()->GetPackages()) {
      SCOPED_TRACE((name + QLatin1Char('/') + package->GetName()).toStdString());
      ++packages;
      seen << package->GetName();
      const QJsonObject row = expected.value(package->GetName()).toObject();
      const QJsonArray lands = row.value(QLatin1String("lands")).toArray();
      const QList<oContact*> contacts = Children<oContact>(package);
      ASSERT_EQ(contacts.size(), lands.size());
      cBox body, landBox;
      for (int i = 0; i < lands.size(); ++i) {
        const QJsonObject land = lands[i].toObject();
        oContact* contact = contacts[i];
        EXPECT_EQ(contact->GetName(), land.value(QLatin1String("name")).toString());
        int32_t x = 0, y = 0;
        contact->GetCenter(x, y);
        EXPECT_EQ(x, Units(land.value(QLatin1String("x"))));
        EXPECT_EQ(y, Units(land.value(QLatin1String("y"))));
        if (land.value(QLatin1String("kind")).toString() == QLatin1String("smd")) {
          oSmd* smd = dynamic_cast<oSmd*>(contact);
          ASSERT_TRUE(smd);
          EXPECT_EQ(smd->GetDx(), Units(land.value(QLatin1String("dx"))));
          EXPECT_EQ(smd->GetDy(), Units(land.value(QLatin1String("dy"))));
          EXPECT_TRUE(smd->GetStop()) << "a mask opening";
          EXPECT_EQ(smd->GetCream(), land.value(QLatin1String("cream")).toBool(true)) << "paste";
        } else {
          oPad* pad = dynamic_cast<oPad*>(contact);
          ASSERT_TRUE(pad);
          EXPECT_EQ(pad->GetDrill(), Units(land.value(QLatin1String("drill"))));
          EXPECT_EQ(pad->GetNominalDiameter(), Units(land.value(QLatin1String("diameter"))));
        }
        landBox.Unite(contact->GetExtent());
      }
      bool marked = false;
      for (oAny* child : Children<oAny>(package)) {
        if (child->GetLayer() == 51)
          body.Unite(child->GetExtent());
        if (oCircle* dot = dynamic_cast<oCircle*>(child); dot && dot->GetLayer() == 21) {
          // The nearest land to the dot is the pin-1 land.
          oContact* nearest = nullptr;
          double best = 1e300;
          for (oContact* contact : contacts) {
            int32_t x = 0, y = 0;
            contact->GetCenter(x, y);
            const double d = std::hypot(double(x) - dot->GetX(), double(y) - dot->GetY());
            if (d < best)
              best = d, nearest = contact;
          }
          if (nearest && nearest->GetName() == row.value(QLatin1String("pin1")).toString())
            marked = true;
        }
      }
      const cBox& centred = body.IsEmpty() ? landBox : body;
      EXPECT_LE(std::abs(centred.GetCenterX()), UnitsPerMm / 100) << "origin at the centre";
      EXPECT_LE(std::abs(centred.GetCenterY()), UnitsPerMm / 100) << "origin at the centre";
      if (row.value(QLatin1String("pin1")).isString()) {
        EXPECT_TRUE(marked) << "pin 1 marked on the silk";
      }
    }
    QStringList keys = expected.keys();
    keys.sort();
    seen.sort();
    EXPECT_EQ(seen, keys) << name.toStdString();
  }
  EXPECT_GT(packages, 250);
}

// Every device's gates reach every land of its package exactly once, and every pin of
// its gates is connected; a device whose symbol has no pin (a fiducial) leaves its land
// free on purpose. Devices with a simulation model name one of the installation's.
TEST(LibraryCache, EveryDeviceConnectsEachLandOnceAndNamesAModelThatExists)
{
  int devices = 0, simulated = 0;
  for (const QString& name : LibraryNames()) {
    QString report;
    std::unique_ptr<oDrawing> drawing = LoadLibrary(name, &report);
    ASSERT_TRUE(drawing && drawing->GetLibrary());
    for (oDeviceSet* set : drawing->GetLibrary()->GetDeviceSets()) {
      EXPECT_FALSE(set->GetPrefix().isEmpty()) << set->GetName().toStdString();
      EXPECT_FALSE(set->GetDescription().isEmpty()) << set->GetName().toStdString();
      int pins = 0;
      ForEachObject(set->GetGates(), [&](oAny* gate) {
        pins += Children<oPin>(static_cast<oGate*>(gate)->GetSymbol()).size();
      });
      ForEachObject(set->GetDevices(), [&](oAny* object) {
        oDevice* device = static_cast<oDevice*>(object);
        SCOPED_TRACE((name + QLatin1Char('/') + set->GetName() + QLatin1Char('/') + device->GetName()).toStdString());
        ++devices;
        const QHash<QString, QString> attributes = device->GetTechnologyAttributes(QString(), false, false);
        if (attributes.contains(QStringLiteral("SPICEMODEL"))) {
          ++simulated;
          EXPECT_TRUE(QFileInfo::exists(InstalledPath(QStringLiteral("examples/spice/examples/%1.mdl")
                                                          .arg(attributes.value(QStringLiteral("SPICEMODEL"))))));
          EXPECT_TRUE(set->GetSpicePinMapping() != nullptr);
        }
        if (!device->GetPackage())
          return;
        std::map<QString, int> uses;
        int connected = 0;
        for (auto gate = device->GetConnectTable().begin(); gate != device->GetConnectTable().end(); ++gate)
          for (auto pin = gate.value().begin(); pin != gate.value().end(); ++pin) {
            ++connected;
            for (oContact* pad : pin.value().pads)
              ++uses[pad->GetName()];
          }
        EXPECT_EQ(connected, pins) << "every pin connected";
        for (oContact* pad : Children<oContact>(device->GetPackage()))
          EXPECT_EQ(uses[pad->GetName()], pins ? 1 : 0) << pad->GetName().toStdString();
      });
    }
  }
  EXPECT_GT(devices, 300);
  EXPECT_GE(simulated, 10);
}

// A net drawn on the schematic's 0.1 inch grid meets every pin of every symbol: a pin
// half a step off it can only be reached on a finer grid, and a wire that ends beside it
// connects nothing.
TEST(LibraryCache, EveryPinOfEverySymbolLiesOnTheSchematicGrid)
{
  const int step = UnitsPerMm * 254 / 100;
  int pins = 0;
  for (const QString& name : LibraryNames()) {
    QString report;
    std::unique_ptr<oDrawing> drawing = LoadLibrary(name, &report);
    ASSERT_TRUE(drawing && drawing->GetLibrary());
    for (oSymbol* symbol : drawing->GetLibrary()->GetSymbols())
      for (oPin* pin : Children<oPin>(symbol)) {
        int32_t x = 0, y = 0;
        pin->GetCenter(x, y);
        ++pins;
        EXPECT_TRUE(x % step == 0 && y % step == 0)
          << (name + QLatin1Char('/') + symbol->GetName() + QLatin1Char('/') + pin->GetName()).toStdString() << " at "
          << double(x) / UnitsPerMm << " " << double(y) / UnitsPerMm << " mm";
      }
  }
  EXPECT_GT(pins, 1000);
}

// A pin's name is written inside its symbol, beside the pin's end: the names of pins
// facing each other across a box, or meeting at its middle, keep at least half a grid
// step apart, so that none runs into another ("RESETDIS", "CTRL+GND" and "IINOUT" of
// the 555 and the regulator were read as one word).
TEST(LibraryCache, PinNamesOfASymbolStandApart)
{
  const int gap = UnitsPerMm * 127 / 100;
  int names = 0;
  for (const QString& name : LibraryNames()) {
    QString report;
    std::unique_ptr<oDrawing> drawing = LoadLibrary(name, &report);
    ASSERT_TRUE(drawing && drawing->GetLibrary());
    for (oSymbol* symbol : drawing->GetLibrary()->GetSymbols()) {
      std::vector<std::pair<QString, cBox>> boxes;
      for (oPin* pin : Children<oPin>(symbol)) {
        const cBox box = pin->GetNameBox();
        if (!box.IsEmpty())
          boxes.emplace_back(pin->GetDisplayName(), box);
      }
      names += int(boxes.size());
      for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
          cBox grown = boxes[i].second;
          grown.left -= gap;
          grown.right += gap;
          const cBox& other = boxes[j].second;
          // Rows of a box lie a whole grid step apart: only names on one row (or a
          // name across them) can run together.
          const bool sameRow = other.bottom < grown.top && other.top > grown.bottom;
          EXPECT_FALSE(sameRow && other.left < grown.right && other.right > grown.left)
            << (name + QLatin1Char('/') + symbol->GetName()).toStdString() << ": "
            << boxes[i].first.toStdString() << " and " << boxes[j].first.toStdString();
        }
    }
  }
  EXPECT_GT(names, 100);
}

// Supply pins a check can see: the microcontroller's VDD and VSS pins are supply pins
// named as its datasheet names them, on the lands it gives them (the generic packages
// name their pins as their lands, all passive), and the regulator's OUT is no supply
// input (its "pwr" gave the ERC warnings of a rail fed by it), while IN faces OUT and
// GND is its supply pin.
TEST(LibraryCache, TheMicrocontrollerAndTheRegulatorHaveTheirSupplyPins)
{
  QString report;
  std::unique_ptr<oDrawing> drawing = LoadLibrary(QStringLiteral("kelvo-ics"), &report);
  ASSERT_TRUE(drawing && drawing->GetLibrary());
  const struct {
    const char* set;
    std::map<QString, std::pair<int, QString>> pins;  // name: direction, lands
  } cases[] = {
      {"STM32F103C8",
       {{"VDD@1", {pdPwr, "24"}}, {"VDD@2", {pdPwr, "36"}}, {"VDD@3", {pdPwr, "48"}}, {"VSS@1", {pdPwr, "23"}},
        {"VSS@2", {pdPwr, "35"}}, {"VSS@3", {pdPwr, "47"}}, {"VDDA", {pdPwr, "9"}}, {"VSSA", {pdPwr, "8"}},
        {"VBAT", {pdPwr, "1"}}, {"NRST", {pdIo, "7"}}, {"BOOT0", {pdIn, "44"}}, {"PA0", {pdIo, "10"}}}},
      {"LM1117", {{"IN", {pdIn, "3"}}, {"OUT", {pdPas, "2"}}, {"GND", {pdPwr, "1"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    oDeviceSet* set = drawing->GetLibrary()->FindDeviceSet(QLatin1String(c.set));
    ASSERT_NE(set, nullptr);
    std::map<QString, int> directions;
    ForEachObject(set->GetGates(), [&](oAny* gate) {
      for (oPin* pin : Children<oPin>(static_cast<oGate*>(gate)->GetSymbol()))
        directions[pin->GetName()] = pin->GetDirection();
    });
    oDevice* device = nullptr;
    ForEachObject(set->GetDevices(), [&](oAny* object) {
      if (!device)
        device = static_cast<oDevice*>(object);
    });
    ASSERT_NE(device, nullptr);
    std::map<QString, QString> lands;
    for (auto gate = device->GetConnectTable().begin(); gate != device->GetConnectTable().end(); ++gate)
      for (auto pin = gate.value().begin(); pin != gate.value().end(); ++pin) {
        QStringList names;
        for (oContact* pad : pin.value().pads)
          names << pad->GetName();
        lands[pin.key()->GetName()] = names.join(QLatin1Char(' '));
      }
    for (const auto& pin : c.pins) {
      SCOPED_TRACE(pin.first.toStdString());
      ASSERT_TRUE(directions.count(pin.first));
      EXPECT_EQ(directions[pin.first], pin.second.first);
      EXPECT_TRUE(lands[pin.first].split(QLatin1Char(' ')).contains(pin.second.second)) << lands[pin.first].toStdString();
    }
  }
}

// The installation's rule sets, by file name.
std::vector<std::pair<QString, cDesignRules>> ShippedRuleSets()
{
  std::vector<std::pair<QString, cDesignRules>> sets;
  const QDir folder(InstalledPath(QStringLiteral("examples/design rules/examples")));
  for (const QString& file : folder.entryList({QStringLiteral("*.dru")}, QDir::Files, QDir::Name)) {
    cDesignRules rules;
    EXPECT_TRUE(rules.ReadDruFile(folder.filePath(file))) << file.toStdString();
    sets.emplace_back(file, rules);
  }
  EXPECT_GE(sets.size(), 3u);
  return sets;
}

double Mm(int32_t units)
{
  return double(units) / UnitsPerMm;
}

int32_t Width(const cBox& box)
{
  return box.right - box.left;
}

int32_t Height(const cBox& box)
{
  return box.top - box.bottom;
}

bool Encloses(const cBox& outer, const cBox& inner)
{
  return outer.left <= inner.left && inner.right <= outer.right && outer.bottom <= inner.bottom &&
         inner.top <= outer.top;
}

// Whether two boxes share more than an edge.
bool Overlap(const cBox& a, const cBox& b)
{
  return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

// The box of a package's rectangles on a layer, and how many there are.
cBox RectanglesOn(oAny* package, int layer, int* count = nullptr)
{
  cBox box;
  int n = 0;
  for (oRectangle* rectangle : Children<oRectangle>(package))
    if (rectangle->GetLayer() == layer) {
      box.Unite(cBox(rectangle->GetX1(), rectangle->GetY1(), rectangle->GetX2(), rectangle->GetY2()));
      ++n;
    }
  if (count)
    *count = n;
  return box;
}

// Where a package goes on a test board: its name and library, the part's name, the
// position of its origin in mm and whether it lies on the bottom.
struct tPlaced {
  QString package;
  QString library;
  QString part;
  double x = 0;
  double y = 0;
  bool bottom = false;
};

// A board of the packages inside an outline of the given size, made by the program
// from a script; the libraries are copies under names of their own, as a fresh start
// installs the cache's libraries as managed ones and ADD would then ask which is meant.
std::unique_ptr<oDrawing> MakeBoard(const QString& folder, const QString& name, const std::vector<tPlaced>& parts,
                                    double width, double height)
{
  QString script = QStringLiteral("GRID MM;\n");
  QStringList used;
  for (const tPlaced& part : parts)
    if (!used.contains(part.library)) {
      used << part.library;
      const QString copy = folder + QStringLiteral("/drc-") + part.library + QStringLiteral(".lbr");
      if (!QFileInfo::exists(copy)) {
        EXPECT_TRUE(QFile::copy(CacheFile(part.library + ".lbr"), copy));
      }
      script += QStringLiteral("USE '%1';\n").arg(copy);
    }
  for (const tPlaced& part : parts)
    script += QStringLiteral("ADD '%1@drc-%2' '%3' %4 (%5 %6);\n")
                  .arg(part.package, part.library, part.part, QLatin1String(part.bottom ? "MR0" : "R0"))
                  .arg(part.x, 0, 'f', 4)
                  .arg(part.y, 0, 'f', 4);
  script += QStringLiteral("LAYER 20;\nWIRE 0 (0 0) (%1 0) (%1 %2) (0 %2) (0 0);\nWRITE;\nQUIT;\n").arg(width).arg(height);
  const QString board = folder + QLatin1Char('/') + name + QStringLiteral(".brd");
  const QString scriptFile = folder + QLatin1Char('/') + name + QStringLiteral(".scr");
  EXPECT_TRUE(WriteFileBytes(scriptFile, script.toUtf8()));
  cProcessOptions options;
  options.home = folder + QStringLiteral("/home");
  options.workingDirectory = folder;
  // The windows stay open until the commands have run.
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  options.timeoutMs = 180000;
  const cProcessResult run = RunKelvo({QStringLiteral("-C"), QStringLiteral("SCRIPT '%1'").arg(scriptFile), board},
                                      options);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << SaidByRun(run).toStdString();
  std::unique_ptr<oDrawing> drawing(LoadDrawingFile(board, cFileLocation(board), false, true));
  EXPECT_TRUE(drawing && drawing->GetBoard()) << SaidByRun(run).toStdString();
  if (drawing && drawing->GetBoard()) {
    EXPECT_EQ(drawing->GetBoard()->GetElements().Count(), int(parts.size()));
  }
  return drawing;
}

// A finding of the DRC: its kind, its layer and where it lies.
struct tFinding {
  QString kind;
  int layer = 0;
  cBox box;
};

// The findings of the DRC of the board under the rules, which the board takes as its own
// first: a land's copper is what the board's rules make of it.
std::vector<tFinding> CheckBoard(oDrawing& drawing, const cDesignRules& rules)
{
  drawing.SetDesignRules(rules, true);
  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  list.ClearErrors(true);
  {
    cDrcRun check(drawing.GetDesignRules(), &drawing, drawing.GetSettings().layerInfo.flags, INT32_MIN, INT32_MIN,
                  INT32_MAX, INT32_MAX);
    check.Run();
  }
  std::vector<tFinding> findings;
  for (int i = 0; i < list.GetErrorCount(false); ++i) {
    const cDrcPolygon* error = list.GetError(i);
    findings.push_back({cDrcPolygon::GetKindName(error->GetKind()), error->GetLayer(), error->GetBox()});
  }
  list.ClearErrors(true);
  return findings;
}

QStringList Texts(const std::vector<tFinding>& findings)
{
  QStringList texts;
  for (const tFinding& finding : findings)
    texts << finding.kind + QStringLiteral(" on %1").arg(finding.layer);
  return texts;
}

// The rules with what a package's table entry says it needs beyond them: a largest pad
// ring, a smaller distance of copper from holes.
cDesignRules WithNeeds(cDesignRules rules, const QJsonObject& needs)
{
  if (needs.contains(QLatin1String("rlMaxPad"))) {
    const int ring = Units(needs.value(QLatin1String("rlMaxPad")));
    rules.rlMaxPadTop = std::min(rules.rlMaxPadTop, ring);
    rules.rlMaxPadInner = std::min(rules.rlMaxPadInner, ring);
    rules.rlMaxPadBottom = std::min(rules.rlMaxPadBottom, ring);
  }
  if (needs.contains(QLatin1String("mdCopperDimension")))
    rules.mdCopperDimension = std::min(rules.mdCopperDimension, Units(needs.value(QLatin1String("mdCopperDimension"))));
  return rules;
}

// The kinds of finding a need explains where a rule set does not grant it.
QStringList KindsOfNeeds(const cDesignRules& rules, const QJsonObject& needs)
{
  QStringList kinds;
  if (needs.contains(QLatin1String("rlMaxPad")) &&
      std::min(rules.rlMinPadTop, rules.rlMaxPadTop) > Units(needs.value(QLatin1String("rlMaxPad"))))
    kinds << QStringLiteral("Overlap") << QStringLiteral("Clearance");
  if (needs.contains(QLatin1String("mdCopperDimension")) &&
      rules.mdCopperDimension > Units(needs.value(QLatin1String("mdCopperDimension"))))
    kinds << QStringLiteral("Dimension");
  return kinds;
}

// Boxes laid out left to right from (5, 5) mm, `gap` mm apart, in rows that wrap before
// x reaches 300 mm; `width` and the last row's top are what the board must hold.
struct tRows
{
  double gap = 0;
  double x = 5, y = 5, rowHeight = 0, width = 0;
  // The lower left corner, in mm, of the next box of w by h mm.
  std::pair<double, double> Place(double w, double h)
  {
    if (x + w > 300)
      x = 5, y += rowHeight + gap, rowHeight = 0;
    const std::pair<double, double> corner(x, y);
    x += w + gap;
    width = std::max(width, x);
    rowHeight = std::max(rowHeight, h);
    return corner;
  }
};

// The package whose box holds the middle of a finding's box; empty when none does.
QString PackageAt(const std::vector<std::pair<QString, cBox>>& boxes, const tFinding& finding)
{
  const int32_t cx = finding.box.GetCenterX(), cy = finding.box.GetCenterY();
  for (const auto& box : boxes)
    if (box.second.left <= cx && cx <= box.second.right && box.second.bottom <= cy && cy <= box.second.top)
      return box.first;
  return QString();
}

// The packages of a library as the program reads them, by name.
std::map<QString, oPackage*> PackagesOf(oDrawing& library)
{
  std::map<QString, oPackage*> packages;
  for (oPackage* package : library.GetLibrary()->GetPackages())
    packages[package->GetName()] = package;
  return packages;
}

// Each library's packages side by side on a board of their own, their courtyards 0.1 mm
// apart in rows, give the DRC nothing to report under every shipped rule set: no land
// nearer another than the rules allow, no ring below the minimum, no text but in the
// vector font, no courtyard over another. A package whose description says it needs a
// rule the set does not grant (the pad rings of 1.27 mm headers, the copper beside the
// peg holes of a connector) finds only what that rule explains, within its own place,
// and nothing once the rule is granted; the need is real, the findings come under one
// shipped set at least; and one shipped set at least grants it, which the description
// names: every package passes the DRC under a set the user is given.
TEST(LibraryCache, EveryPackagePassesTheDrcSideBySideUnderEveryShippedRuleSet)
{
  const QJsonObject table = PadTable();
  QTemporaryDir home;
  ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("home")));
  cMessageAnswers answers;
  const auto ruleSets = ShippedRuleSets();
  for (const QString& name : LibraryNames()) {
    SCOPED_TRACE(name.toStdString());
    const QJsonObject packages = table.value(name).toObject();
    if (packages.isEmpty())
      continue;
    QString report;
    std::unique_ptr<oDrawing> library = LoadLibrary(name, &report);
    ASSERT_TRUE(library && library->GetLibrary());
    const std::map<QString, oPackage*> byName = PackagesOf(*library);
    // Rows of courtyards 0.1 mm apart, 5 mm inside the outline.
    std::vector<tPlaced> parts;
    std::vector<std::pair<QString, cBox>> places;
    tRows rows;
    rows.gap = 0.1;
    for (const QString& package : packages.keys()) {
      ASSERT_EQ(byName.count(package), 1u) << package.toStdString();
      const cBox courtyard = RectanglesOn(byName.at(package), 39);
      ASSERT_FALSE(courtyard.IsEmpty()) << package.toStdString();
      const auto corner = rows.Place(Mm(Width(courtyard)), Mm(Height(courtyard)));
      const double ox = corner.first - Mm(courtyard.left), oy = corner.second - Mm(courtyard.bottom);
      parts.push_back({package, name, QStringLiteral("P%1").arg(parts.size() + 1), ox, oy, false});
      const int32_t ux = int32_t(std::lround(ox * UnitsPerMm)), uy = int32_t(std::lround(oy * UnitsPerMm));
      places.emplace_back(package, cBox(courtyard.left + ux, courtyard.bottom + uy, courtyard.right + ux,
                                        courtyard.top + uy));
    }
    std::unique_ptr<oDrawing> drawing =
        MakeBoard(home.path(), name, parts, rows.width + 5, rows.y + rows.rowHeight + 5);
    ASSERT_TRUE(drawing && drawing->GetBoard());
    std::map<QString, int> explained;
    // The sets under which a package has a finding in its place.
    std::map<QString, QStringList> failsUnder;
    for (const auto& set : ruleSets) {
      SCOPED_TRACE(set.first.toStdString());
      QStringList unexplained;
      for (const tFinding& finding : CheckBoard(*drawing, set.second)) {
        const QString package = PackageAt(places, finding);
        if (!failsUnder[package].contains(set.first))
          failsUnder[package] << set.first;
        const QJsonObject needs = packages.value(package).toObject().value(QLatin1String("needs")).toObject();
        if (!package.isEmpty() && KindsOfNeeds(set.second, needs).contains(finding.kind))
          ++explained[package];
        else
          unexplained << finding.kind + QStringLiteral(" on %1 in ").arg(finding.layer) + package;
      }
      EXPECT_EQ(unexplained, QStringList());
      // Granted what the packages need, the set finds nothing at all.
      cDesignRules granted = set.second;
      for (const QString& package : packages.keys())
        granted = WithNeeds(granted, packages.value(package).toObject().value(QLatin1String("needs")).toObject());
      EXPECT_EQ(Texts(CheckBoard(*drawing, granted)), QStringList()) << "with the needs granted";
    }
    for (const QString& package : packages.keys()) {
      SCOPED_TRACE(package.toStdString());
      QStringList passesUnder;
      for (const auto& set : ruleSets)
        if (!failsUnder[package].contains(set.first))
          passesUnder << set.first;
      EXPECT_NE(passesUnder, QStringList()) << "no shipped rule set takes the package";
      const QJsonObject needs = packages.value(package).toObject().value(QLatin1String("needs")).toObject();
      if (needs.isEmpty())
        continue;
      EXPECT_GT(explained[package], 0) << "a need no shipped rule set shows";
      // The description tells the user what the board needs and which shipped set has it.
      const QString description = byName.at(package)->GetDescription();
      bool named = false;
      for (const QString& set : passesUnder)
        named = named || description.contains(set);
      EXPECT_TRUE(named) << description.toStdString() << "\nnames none of " << passesUnder.join(' ').toStdString();
      for (const QString& rule : needs.keys())
        EXPECT_TRUE(description.contains(QStringLiteral("needs")) &&
                    description.contains(QString::number(needs.value(rule).toDouble(), 'f', 2)))
          << description.toStdString();
    }
  }
}

// Every package has a courtyard: one filled rectangle on tKeepout around its body (the
// documentation outline), all its copper and holes and its silk, which a through-hole package
// has on bKeepout too, as it takes room on both sides, and an SMD package does not; the
// name and the value outside it, so that the texts do not lie over the part.
TEST(LibraryCache, EveryPackageHasACourtyardAroundBodyAndLandsOnTheSidesOfItsLands)
{
  int packages = 0;
  for (const QString& name : LibraryNames()) {
    QString report;
    std::unique_ptr<oDrawing> drawing = LoadLibrary(name, &report);
    ASSERT_TRUE(drawing && drawing->GetLibrary());
    for (oPackage* package : drawing->GetLibrary()->GetPackages()) {
      SCOPED_TRACE((name + QLatin1Char('/') + package->GetName()).toStdString());
      ++packages;
      int top = 0, bottom = 0;
      const cBox courtyard = RectanglesOn(package, 39, &top);
      const cBox other = RectanglesOn(package, 40, &bottom);
      ASSERT_EQ(top, 1);
      cBox inside;
      bool throughHole = false;
      for (oContact* contact : Children<oContact>(package)) {
        inside.Unite(contact->GetExtent());
        throughHole = throughHole || dynamic_cast<oPad*>(contact);
      }
      for (oAny* child : Children<oAny>(package))
        if (child->GetLayer() == 51 || dynamic_cast<oHole*>(child))
          inside.Unite(child->GetExtent());
      EXPECT_TRUE(Encloses(courtyard, inside))
          << "courtyard " << Mm(courtyard.left) << " " << Mm(courtyard.bottom) << " " << Mm(courtyard.right) << " "
          << Mm(courtyard.top) << ", body and lands " << Mm(inside.left) << " " << Mm(inside.bottom) << " "
          << Mm(inside.right) << " " << Mm(inside.top);
      // At least the least courtyard excess of the standard beyond them.
      EXPECT_GE(inside.left - courtyard.left, UnitsPerMm / 10 - 1);
      EXPECT_GE(courtyard.right - inside.right, UnitsPerMm / 10 - 1);
      EXPECT_EQ(bottom, throughHole ? 1 : 0);
      if (throughHole) {
        EXPECT_EQ(other, courtyard);
      }
      // The silk too, its pin-1 and polarity marks with it: a neighbour placed courtyard
      // to courtyard covers none with its body.
      for (oAny* child : Children<oAny>(package)) {
        if (child->GetLayer() != 21)
          continue;
        cBox silk = child->GetExtent();
        if (const oCircle* circle = dynamic_cast<oCircle*>(child))
          silk = cBox(circle->GetX() - circle->GetRadius() - circle->GetWidth() / 2,
                      circle->GetY() - circle->GetRadius() - circle->GetWidth() / 2,
                      circle->GetX() + circle->GetRadius() + circle->GetWidth() / 2,
                      circle->GetY() + circle->GetRadius() + circle->GetWidth() / 2);
        EXPECT_TRUE(Encloses(courtyard, silk)) << "silk " << Mm(silk.left) << " " << Mm(silk.bottom) << " "
                                               << Mm(silk.right) << " " << Mm(silk.top) << " outside the courtyard";
      }
      // Above and below, or for a chip, which stands in columns at tight pitch, name over
      // value beside it on the right.
      for (oText* text : Children<oText>(package)) {
        const cBox box = text->GetExtent();
        const bool beside = box.left >= courtyard.right;
        if (text->GetText() == QLatin1String(">NAME")) {
          EXPECT_TRUE(box.bottom >= courtyard.top || beside) << Mm(box.left) << " " << Mm(box.bottom);
        }
        if (text->GetText() == QLatin1String(">VALUE")) {
          EXPECT_TRUE(box.top <= courtyard.bottom || beside) << Mm(box.left) << " " << Mm(box.top);
        }
      }
    }
  }
  EXPECT_GT(packages, 250);
}

// An element's text without the version of the library it was copied from, which only
// a copy says.
QString WithoutLibraryVersion(QDomElement element)
{
  element = element.cloneNode(true).toElement();
  element.removeAttribute(QStringLiteral("library_version"));
  const QDomNodeList all = element.elementsByTagName(QStringLiteral("*"));
  for (int i = 0; i < all.size(); ++i)
    all.at(i).toElement().removeAttribute(QStringLiteral("library_version"));
  QString out;
  QTextStream stream(&out);
  element.save(stream, 0);
  return out;
}

// Every package of every file the installation ships, the libraries of the cache and the
// drawings, design blocks and projects of the examples, has a courtyard on tKeepout; a
// package of a shipped drawing comes from a library of the cache and is that library's
// package, with its lands, courtyard and marks, so that a design block or an example
// brings nothing less than the bundled part.
TEST(LibraryCache, EveryPackageOfEveryShippedFileHasACourtyard)
{
  std::map<QString, QDomDocument> cache;
  for (const QString& name : LibraryNames())
    ASSERT_TRUE(cache[name].setContent(ReadFileBytes(CacheFile(name + QStringLiteral(".lbr"))))) << name.toStdString();
  QStringList files;
  for (const QString& folder : {QStringLiteral("cache"), QStringLiteral("examples")}) {
    QDirIterator it(InstalledPath(folder), {QStringLiteral("*.lbr"), QStringLiteral("*.brd"), QStringLiteral("*.sch"),
                                             QStringLiteral("*.dbl")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
      files << it.next();
  }
  files.sort();
  int packages = 0, drawings = 0;
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    QDomDocument document;
    ASSERT_TRUE(document.setContent(ReadFileBytes(file)));
    const bool ofTheCache = file.startsWith(InstalledPath(QStringLiteral("cache/")));
    drawings += ofTheCache ? 0 : 1;
    const QDomNodeList all = document.elementsByTagName(QStringLiteral("package"));
    for (int i = 0; i < all.size(); ++i) {
      const QDomElement package = all.at(i).toElement();
      const QString name = package.attribute(QStringLiteral("name"));
      SCOPED_TRACE(name.toStdString());
      ++packages;
      int courtyards = 0;
      for (QDomElement child = package.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        if ((child.tagName() == QLatin1String("rectangle") || child.tagName() == QLatin1String("polygon")) &&
            child.attribute(QStringLiteral("layer")) == QLatin1String("39"))
          ++courtyards;
      EXPECT_GE(courtyards, 1) << "a package without a courtyard";
      if (ofTheCache)
        continue;
      // In a drawing: a package of one of the cache's libraries, as the cache has it.
      const QString library = package.parentNode().parentNode().toElement().attribute(QStringLiteral("name"));
      ASSERT_TRUE(cache.count(library)) << "the library " << library.toStdString() << " is none of the cache's";
      const QDomNodeList originals = cache[library].elementsByTagName(QStringLiteral("package"));
      QString original;
      for (int j = 0; j < originals.size(); ++j)
        if (originals.at(j).toElement().attribute(QStringLiteral("name")) == name)
          original = WithoutLibraryVersion(originals.at(j).toElement());
      EXPECT_EQ(WithoutLibraryVersion(package).toStdString(), original.toStdString());
    }
  }
  // The cache's five libraries and the examples' board, schematic and two design blocks.
  EXPECT_GE(drawings, 4);
  EXPECT_GT(packages, 280);
}

// Two parts whose courtyards overlap by 0.1 mm are found by the DRC on the keepout
// layer of their side; 0.1 mm apart, or one on each side of the board, they are not.
TEST(LibraryCache, TheDrcFindsPartsWhoseCourtyardsOverlap)
{
  struct tPair {
    const char* a;
    const char* libraryA;
    const char* b;
    const char* libraryB;
    bool bottomA;
    bool bottomB;
    bool alongX;
    int keepoutLayer; // 0: none, the parts lie on different sides
  };
  const tPair pairs[] = {
      {"SOIC-8", "kelvo-ics", "R0402", "kelvo-passives", false, false, true, 39},
      {"QFN-24", "kelvo-ics", "C0603", "kelvo-passives", false, false, false, 39},
      {"SOT-23", "kelvo-discretes", "SOT-23-5", "kelvo-discretes", true, true, true, 40},
      // a through-hole part takes room on both sides
      {"DIP-8", "kelvo-ics", "R0805", "kelvo-passives", false, true, false, 40},
      {"HDR1X04-2.54", "kelvo-connectors", "TSSOP-8", "kelvo-ics", false, false, true, 39},
      {"SOIC-8", "kelvo-ics", "SOIC-8", "kelvo-ics", false, true, true, 0},
  };
  QTemporaryDir home;
  ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("home")));
  cMessageAnswers answers;
  cDesignRules rules;
  ASSERT_TRUE(rules.ReadDruFile(InstalledPath(QStringLiteral("examples/design rules/examples/default.dru"))));
  std::map<QString, std::unique_ptr<oDrawing>> libraries;
  const auto courtyardOf = [&](const char* library, const char* package) {
    std::unique_ptr<oDrawing>& drawing = libraries[QLatin1String(library)];
    if (!drawing) {
      QString report;
      drawing = LoadLibrary(QLatin1String(library), &report);
    }
    const std::map<QString, oPackage*> byName = PackagesOf(*drawing);
    EXPECT_EQ(byName.count(QLatin1String(package)), 1u) << package;
    return RectanglesOn(byName.at(QLatin1String(package)), 39);
  };
  int n = 0;
  for (const tPair& pair : pairs) {
    for (const double overlap : {0.1, -0.1}) {
      SCOPED_TRACE(std::string(pair.a) + (pair.bottomA ? " bottom" : "") + " and " + pair.b +
                   (pair.bottomB ? " bottom" : "") + (overlap > 0 ? ", overlapping by 0.1 mm" : ", 0.1 mm apart"));
      cBox a = courtyardOf(pair.libraryA, pair.a), b = courtyardOf(pair.libraryB, pair.b);
      // Mirrored, a courtyard's x turns round its origin.
      const auto mirrored = [](cBox box, bool bottom) {
        return bottom ? cBox(-box.right, box.bottom, -box.left, box.top) : box;
      };
      a = mirrored(a, pair.bottomA);
      b = mirrored(b, pair.bottomB);
      // A at (20 20); B beside it, to the right or above, with its middle level with A's.
      const double ax = 20, ay = 20;
      double bx = ax, by = ay;
      if (pair.alongX) {
        bx = ax + Mm(a.right) - Mm(b.left) - overlap;
        by = ay + Mm(a.GetCenterY()) - Mm(b.GetCenterY());
      } else {
        by = ay + Mm(a.top) - Mm(b.bottom) - overlap;
        bx = ax + Mm(a.GetCenterX()) - Mm(b.GetCenterX());
      }
      std::unique_ptr<oDrawing> drawing =
          MakeBoard(home.path(), QStringLiteral("pair%1").arg(++n),
                    {{QLatin1String(pair.a), QLatin1String(pair.libraryA), QStringLiteral("A"), ax, ay, pair.bottomA},
                     {QLatin1String(pair.b), QLatin1String(pair.libraryB), QStringLiteral("B"), bx, by, pair.bottomB}},
                    40, 40);
      ASSERT_TRUE(drawing && drawing->GetBoard());
      const QStringList expected = overlap > 0 && pair.keepoutLayer
                                       ? QStringList{QStringLiteral("Keepout on %1").arg(pair.keepoutLayer)}
                                       : QStringList();
      EXPECT_EQ(Texts(CheckBoard(*drawing, rules)), expected);
    }
  }
}

// The reproducer: an SOIC-8 and an R0402 placed at the same spot of a new board, the
// resistor under the IC; the DRC of the board the commands write finds the two
// courtyards over each other.
TEST(LibraryCache, TheDrcOfANewBoardFindsAResistorPlacedUnderAnIc)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  cProcessOptions options;
  options.home = work.path() + QStringLiteral("/home");
  options.workingDirectory = work.path();
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  const cProcessResult run = RunKelvo(
      {QStringLiteral("-C"),
       QStringLiteral("GRID mm; LAYER 20; WIRE 0.1 (0 0) (30 0) (30 30) (0 30) (0 0); ADD SOIC-8@kelvo-ics.lbr (15 15); "
                      "ADD R0402@kelvo-passives.lbr (15 15); DRC; WRITE; QUIT"),
       QStringLiteral("new.brd")},
      options);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << SaidByRun(run).toStdString();
  const QString board = work.path() + QStringLiteral("/new.brd");
  std::unique_ptr<oDrawing> drawing(LoadDrawingFile(board, cFileLocation(board), false, true));
  ASSERT_TRUE(drawing && drawing->GetBoard()) << SaidByRun(run).toStdString();
  ASSERT_EQ(drawing->GetBoard()->GetElements().Count(), 2);
  cMessageAnswers answers;
  const cDesignRules own = *drawing->GetDesignRules();
  EXPECT_EQ(Texts(CheckBoard(*drawing, own)), QStringList{QStringLiteral("Keepout on 39")});
}

// The reproducer of a first design: a USB-C controller's parts from the bundled
// libraries, and BOARD. The new outline has room for the parts' bodies twice over and
// for the largest with a margin, not for their name and value texts three times over:
// 45 by 36 mm, where 65 by 52 mm had to be taken apart edge by edge.
TEST(LibraryCache, TheOutlineOfABoardFromASchematicFitsItsParts)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  cProcessOptions options;
  options.home = work.path() + QStringLiteral("/home");
  options.workingDirectory = work.path();
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  QString line = QStringLiteral("GRID MM 1;");
  const char* const parts[] = {"RR0402@kelvo-passives", "RR0402@kelvo-passives", "RR0402@kelvo-passives",
                               "RR0402@kelvo-passives", "CC0402@kelvo-passives", "CC0402@kelvo-passives",
                               "CC0402@kelvo-passives", "CC0402@kelvo-passives", "CC0402@kelvo-passives",
                               "LM1117SOT-223@kelvo-ics", "LQFP-100@kelvo-ics", "USB-C@kelvo-connectors",
                               "MOUNT-M3@kelvo-connectors", "MOUNT-M3@kelvo-connectors", "MOUNT-M3@kelvo-connectors",
                               "MOUNT-M3@kelvo-connectors", "LEDLED0603@kelvo-discretes", "LEDLED0603@kelvo-discretes"};
  int x = 0;
  for (const char* part : parts)
    line += QStringLiteral(" ADD %1 (%2 20);").arg(QLatin1String(part)).arg(x += 15);
  line += QStringLiteral(" WRITE; SET CONFIRM YES; BOARD; WRITE; QUIT");
  const cProcessResult run = RunKelvo({QStringLiteral("-C"), line, QStringLiteral("u.sch")}, options);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << SaidByRun(run).toStdString();
  const QString path = work.path() + QStringLiteral("/u.brd");
  std::unique_ptr<oDrawing> drawing(LoadDrawingFile(path, cFileLocation(path), false, true));
  ASSERT_TRUE(drawing && drawing->GetBoard()) << SaidByRun(run).toStdString();
  oBoard* board = drawing->GetBoard();
  ASSERT_EQ(board->GetElements().Count(), int(std::size(parts)));
  cBox outline;
  double bodies = 0, largest = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetChildren())); oAny* object = it.Current(); it.Next())
    if (const oWire* wire = object->ToWire(); wire && wire->GetLayer() == 20)
      outline.Unite(wire->GetBoundingBox());
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetElements())); oAny* object = it.Current(); it.Next()) {
    cBox body;
    for (cObjectListIterator child(const_cast<cObjectList&>(object->ToElement()->GetPlacedPackage()->GetChildren()));
         oAny* item = child.Current(); child.Next())
      if (!item->ToText())
        body.Unite(item->GetBoundingBox());
    const double area = (double(body.right) - body.left) * (double(body.top) - body.bottom) / UnitsPerMm / UnitsPerMm;
    bodies += area;
    largest = std::max(largest, (double(body.right) - body.left) / UnitsPerMm);
  }
  const double width = (double(outline.right) - outline.left) / UnitsPerMm;
  const double height = (double(outline.top) - outline.bottom) / UnitsPerMm;
  EXPECT_DOUBLE_EQ(width, 45) << height;
  EXPECT_DOUBLE_EQ(height, 36);
  EXPECT_GE(width * height, 2 * bodies) << bodies;
  EXPECT_GE(width, largest + 4);
}

// The reproducer: two chip LEDs placed one above the other at 2.5 mm pitch, as a column
// of indicators is. Their name and value texts, as the board shows them, lie beside
// each part, not on the texts of the other; so do those of a column of 0402 resistors.
TEST(LibraryCache, NamesAndValuesOfChipsInAColumnAtTightPitchStandApart)
{
  const struct {
    const char* device;
    const char* prefix;
    double pitch;
  } cases[] = {{"LED0603@kelvo-discretes", "LED", 2.5}, {"R0402@kelvo-passives", "R", 2.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    cProcessOptions options;
    options.home = work.path() + QStringLiteral("/home");
    options.workingDirectory = work.path();
    options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
    const cProcessResult run = RunKelvo(
        {QStringLiteral("-C"),
         QStringLiteral("GRID MM; ADD %1 '%2' (10 10); ADD %1 '%3' (10 %4); VALUE %2 green; VALUE %3 red; WRITE; QUIT")
             .arg(QLatin1String(c.device), QLatin1String(c.prefix) + QStringLiteral("1"),
                  QLatin1String(c.prefix) + QStringLiteral("2"))
             .arg(10 + c.pitch),
         QStringLiteral("column.brd")},
        options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << SaidByRun(run).toStdString();
    const QString path = work.path() + QStringLiteral("/column.brd");
    std::unique_ptr<oDrawing> drawing(LoadDrawingFile(path, cFileLocation(path), false, true));
    ASSERT_TRUE(drawing && drawing->GetBoard()) << SaidByRun(run).toStdString();
    ASSERT_EQ(drawing->GetBoard()->GetElements().Count(), 2);
    // The texts of each part: its package's name and value texts, or the attributes that
    // stand for them.
    std::vector<std::vector<cBox>> texts;
    for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetBoard()->GetElements())); oAny* object = it.Current();
         it.Next()) {
      oElement* element = object->ToElement();
      std::vector<cBox> own;
      // A placeholder asks the current object for its text, as the element's own extent does.
      cDrawingSettings* settings = element->GetDrawingSettings();
      ASSERT_NE(settings, nullptr);
      oAny* previous = settings->currentObject;
      settings->currentObject = element;
      const auto take = [&](const oText* text) {
        int32_t l = 0, b = 0, r = 0, t = 0;
        if (text && (text->GetLayer() == 25 || text->GetLayer() == 27) && text->ComputeExtentBox(l, b, r, t))
          own.push_back(cBox(l, b, r, t));
      };
      for (cObjectListIterator child(const_cast<cObjectList&>(element->GetPlacedPackage()->GetChildren()));
           oAny* item = child.Current(); child.Next())
        take(item->ToText());
      for (cObjectListIterator child(const_cast<cObjectList&>(element->GetChildren())); oAny* item = child.Current();
           child.Next())
        if (const oAttribute* attribute = item->ToAttribute())
          take(attribute);
      settings->currentObject = previous;
      EXPECT_EQ(own.size(), 2u) << element->GetName().toStdString() << ": a name and a value";
      texts.push_back(own);
    }
    ASSERT_EQ(texts.size(), 2u);
    for (const cBox& first : texts[0])
      for (const cBox& second : texts[1])
        EXPECT_FALSE(first.Overlaps(second))
            << "(" << first.left / double(UnitsPerMm) << " " << first.bottom / double(UnitsPerMm) << ")-("
            << first.right / double(UnitsPerMm) << " " << first.top / double(UnitsPerMm) << ") and ("
            << second.left / double(UnitsPerMm) << " " << second.bottom / double(UnitsPerMm) << ")-("
            << second.right / double(UnitsPerMm) << " " << second.top / double(UnitsPerMm) << ")";
  }
}

// Silk keeps 0.15 mm from the copper of every land and hole of every package: with the
// stop mask 0.15 mm around every land and its check on, the DRC of every package, each
// in a cell of its own, finds no silk over a mask opening.
TEST(LibraryCache, SilkKeepsClearOfEveryLandOfEveryPackage)
{
  const QJsonObject table = PadTable();
  QTemporaryDir home;
  ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("home")));
  cMessageAnswers answers;
  cDesignRules rules;
  ASSERT_TRUE(rules.ReadDruFile(InstalledPath(QStringLiteral("examples/design rules/examples/default.dru"))));
  rules.checkStop = true;
  rules.mlMinStopFrame = rules.mlMaxStopFrame = UnitsPerMm * 15 / 100;
  for (const QString& name : LibraryNames()) {
    SCOPED_TRACE(name.toStdString());
    const QJsonObject packages = table.value(name).toObject();
    if (packages.isEmpty())
      continue;
    QString report;
    std::unique_ptr<oDrawing> library = LoadLibrary(name, &report);
    ASSERT_TRUE(library && library->GetLibrary());
    const std::map<QString, oPackage*> byName = PackagesOf(*library);
    // Cells 5 mm apart around all that a package draws but its texts, room for the names
    // and values of the parts beside them.
    std::vector<tPlaced> parts;
    std::vector<std::pair<QString, cBox>> cells;
    tRows rows;
    for (const QString& package : packages.keys()) {
      cBox extent;
      for (oAny* child : Children<oAny>(byName.at(package)))
        if (!dynamic_cast<oText*>(child))
          extent.Unite(child->GetExtent());
      const double w = Mm(Width(extent)) + 5, h = Mm(Height(extent)) + 5;
      const auto corner = rows.Place(w, h);
      const double x = corner.first, y = corner.second;
      parts.push_back({package, name, QStringLiteral("P%1").arg(parts.size() + 1), x + 2.5 - Mm(extent.left),
                       y + 2.5 - Mm(extent.bottom), false});
      cells.emplace_back(package, cBox(int32_t(std::lround(x * UnitsPerMm)), int32_t(std::lround(y * UnitsPerMm)),
                                       int32_t(std::lround((x + w) * UnitsPerMm)),
                                       int32_t(std::lround((y + h) * UnitsPerMm))));
    }
    std::unique_ptr<oDrawing> drawing = MakeBoard(home.path(), name + QStringLiteral("-silk"), parts,
                                                  rows.width + 5, rows.y + rows.rowHeight + 5);
    ASSERT_TRUE(drawing && drawing->GetBoard());
    QStringList silk;
    for (const tFinding& finding : CheckBoard(*drawing, rules))
      if (finding.kind == QLatin1String("Stop Mask"))
        silk << PackageAt(cells, finding) +
                    QStringLiteral(" at %1 %2").arg(Mm(finding.box.GetCenterX())).arg(Mm(finding.box.GetCenterY()));
    EXPECT_EQ(silk, QStringList());
  }
}

// An exposed pad has no paste of its own: a grid of windows on tCream inside it, apart
// from one another, lets through about 60 % of its area, so that the part does not float
// on the paste.
TEST(LibraryCache, ExposedPadsTakeTheirPasteThroughAGridOfWindows)
{
  int pads = 0;
  for (const QString& name : LibraryNames()) {
    QString report;
    std::unique_ptr<oDrawing> drawing = LoadLibrary(name, &report);
    ASSERT_TRUE(drawing && drawing->GetLibrary());
    for (oPackage* package : drawing->GetLibrary()->GetPackages()) {
      SCOPED_TRACE((name + QLatin1Char('/') + package->GetName()).toStdString());
      std::vector<cBox> windows;
      for (oRectangle* rectangle : Children<oRectangle>(package))
        if (rectangle->GetLayer() == 31)
          windows.emplace_back(rectangle->GetX1(), rectangle->GetY1(), rectangle->GetX2(), rectangle->GetY2());
      oSmd* exposed = nullptr;
      for (oSmd* smd : Children<oSmd>(package))
        if (smd->GetName() == QLatin1String("EP"))
          exposed = smd;
      if (!exposed) {
        EXPECT_TRUE(windows.empty());
        continue;
      }
      ++pads;
      EXPECT_FALSE(exposed->GetCream());
      ASSERT_GE(windows.size(), 4u);
      double area = 0;
      for (size_t i = 0; i < windows.size(); ++i) {
        EXPECT_TRUE(Encloses(exposed->GetExtent(), windows[i]));
        area += Mm(Width(windows[i])) * Mm(Height(windows[i]));
        for (size_t j = 0; j < i; ++j)
          EXPECT_FALSE(Overlap(windows[i], windows[j]));
      }
      const double share = area / (Mm(exposed->GetDx()) * Mm(exposed->GetDy()));
      EXPECT_GT(share, 0.55);
      EXPECT_LT(share, 0.65);
    }
  }
  EXPECT_EQ(pads, 7) << "the QFN packages";
}

// The lands of the common packages measured against land-pattern figures written here,
// not taken from the generator's tables: Z (outer edge to outer edge of two opposite
// lands), G (inner edge to inner edge) and X (a land's width) within 0.05 mm. The figures
// are the IPC-7351B nominal ones and the makers' patterns that follow them: those
// published for the chips 0603 to 1206, SOT-23-5 and -6, SOIC-8, TSSOP-20, the 4 x 4 mm
// QFN-24 and the SOT-23's Z; the others worked by hand with the standard's formula, goals
// and tolerances from the JEDEC or EIA outline named beside them, gull-wing lands ending
// at the body.
TEST(LibraryCache, CommonPackagesHaveThePublishedNominalLands)
{
  struct tFigure {
    const char* library;
    const char* package;
    const char* inner;   // the land on the left or at the bottom
    const char* outer;   // the land opposite it
    bool alongX;
    double z, g, x;
    // the lands end at the body, further out than the formula's G, which the description
    // says
    bool ended = false;
  };
  const tFigure figures[] = {
      // EIA 1005: L 0.95-1.05, W 0.45-0.55, T 0.15-0.35, the goals below 1608
      {"kelvo-passives", "R0402", "1", "2", true, 1.30, 0.30, 0.60},
      // published: R0603 Z 2.45, G 0.75, X 0.95 (0.85 x 0.95 mm lands)
      {"kelvo-passives", "R0603", "1", "2", true, 2.45, 0.75, 0.95},
      {"kelvo-passives", "C0603", "1", "2", true, 2.45, 0.75, 0.95},
      // published: R0805 1.00 x 1.40 mm lands at 1.85 mm, Z 2.85, G 0.85
      {"kelvo-passives", "R0805", "1", "2", true, 2.85, 0.85, 1.40},
      {"kelvo-discretes", "LED0805", "C", "A", true, 2.85, 0.85, 1.40},
      // published: R1206 1.125 x 1.75 mm lands at 2.925 mm
      {"kelvo-passives", "R1206", "1", "2", true, 4.05, 1.80, 1.75},
      // published: Z 3.35; TO-236 AB: E 2.10-2.64, L 0.30-0.60, b 0.30-0.50, body E1 1.20-1.40
      {"kelvo-discretes", "SOT-23", "1", "3", false, 3.35, 1.20, 0.60, true},
      // published (MO-178): 1.10 x 0.60 mm lands at 2.60 mm
      {"kelvo-discretes", "SOT-23-5", "1", "5", false, 3.70, 1.50, 0.60, true},
      {"kelvo-discretes", "SOT-23-6", "1", "6", false, 3.70, 1.50, 0.60, true},
      // published: 1.55 x 0.60 mm lands at 5.40 mm
      {"kelvo-ics", "SOIC-8", "1", "8", false, 6.95, 3.85, 0.60, true},
      // published: 1.50 x 0.45 mm lands at 5.80 mm
      {"kelvo-ics", "TSSOP-20", "1", "20", false, 7.30, 4.30, 0.45, true},
      // published: 0.875 x 0.25 mm lands, Z 4.75
      {"kelvo-ics", "QFN-24", "1", "18", true, 4.75, 3.00, 0.25},
      // MS-026 BBC: D 8.80-9.20, L 0.45-0.75, b 0.17-0.27, body 6.90-7.10, the goals of fine
      // pitches
      {"kelvo-ics", "LQFP-48", "1", "36", true, 9.95, 6.90, 0.25, true},
      // SOD-123: E 3.55-3.85, L 0.25-0.45, b 0.51-0.71, the gull-wing goals, the lands ended
      // at the body's 2.55 mm
      {"kelvo-discretes", "SOD-123", "C", "A", true, 4.60, 2.55, 0.80, true},
      // The DO-214 diodes, terminals folded under a molded body, take the molded-body goals:
      // 0.50 outside, where the visible fillet forms on the fold, 0.15 at the terminal's
      // end under the body, -0.05 at the sides. DO-214AC: E 4.83-5.59, L 0.76-1.60, b
      // 1.27-1.63; DO-214AA: E 5.21-5.59, b 1.96-2.21; DO-214AB: E 7.75-8.13, b 2.90-3.20
      {"kelvo-discretes", "SMA", "C", "A", true, 6.60, 1.80, 1.55},
      {"kelvo-discretes", "SMB", "C", "A", true, 6.60, 2.10, 2.15},
      {"kelvo-discretes", "SMC", "C", "A", true, 9.15, 4.65, 3.15},
      // Molded tantalum capacitors by their EIA-535 case, the same goals: L the body's
      // length, terminals W1 wide and A long under the body. A (3216-18): L 3.0-3.4, W1
      // 1.1-1.3, A 0.5-1.1; B (3528-21): L 3.3-3.7, W1 2.1-2.3, A 0.5-1.1; C (6032-28): L
      // 5.7-6.3, W1 2.1-2.3, A 1.0-1.6; D (7343-31): L 7.0-7.6, W1 2.3-2.5, A 1.0-1.6
      {"kelvo-passives", "CP3216-18", "1", "2", true, 4.45, 0.80, 1.25},
      {"kelvo-passives", "CP3528-21", "1", "2", true, 4.75, 1.10, 2.25},
      {"kelvo-passives", "CP6032-28", "1", "2", true, 7.30, 2.55, 2.25},
      {"kelvo-passives", "CP7343-31", "1", "2", true, 8.65, 3.85, 2.45},
      // DO-213AA, end caps: L 3.30-3.70, T 0.25-0.50, D 1.40-1.60
      {"kelvo-discretes", "MINIMELF", "C", "A", true, 4.55, 2.25, 1.75},
  };
  const double within = 0.05 + 1e-6;
  std::map<QString, std::unique_ptr<oDrawing>> libraries;
  for (const tFigure& figure : figures) {
    SCOPED_TRACE(figure.package);
    std::unique_ptr<oDrawing>& drawing = libraries[QLatin1String(figure.library)];
    if (!drawing) {
      QString report;
      drawing = LoadLibrary(QLatin1String(figure.library), &report);
    }
    ASSERT_TRUE(drawing && drawing->GetLibrary());
    const std::map<QString, oPackage*> byName = PackagesOf(*drawing);
    ASSERT_EQ(byName.count(QLatin1String(figure.package)), 1u);
    cBox inner, outer;
    for (oContact* contact : Children<oContact>(byName.at(QLatin1String(figure.package)))) {
      if (contact->GetName() == QLatin1String(figure.inner))
        inner = contact->GetExtent();
      if (contact->GetName() == QLatin1String(figure.outer))
        outer = contact->GetExtent();
    }
    ASSERT_FALSE(inner.IsEmpty() || outer.IsEmpty());
    const double z = figure.alongX ? Mm(outer.right - inner.left) : Mm(outer.top - inner.bottom);
    const double g = figure.alongX ? Mm(outer.left - inner.right) : Mm(outer.bottom - inner.top);
    const double x = figure.alongX ? Mm(Height(inner)) : Mm(Width(inner));
    EXPECT_NEAR(z, figure.z, within) << "Z";
    EXPECT_NEAR(g, figure.g, within) << "G";
    EXPECT_NEAR(x, figure.x, within) << "X";
    EXPECT_EQ(figure.alongX ? Mm(Height(outer)) : Mm(Width(outer)), x) << "both lands alike";
    const QString description = byName.at(QLatin1String(figure.package))->GetDescription();
    EXPECT_EQ(description.contains(QLatin1String("lands ended at the body")), figure.ended) << description.toStdString();
  }
}

// A through-hole lead's hole is its largest diagonal plus the IPC-7251 nominal
// allowance of 0.20 mm, rounded up to 0.05 mm, from the lead sizes published for each
// part: never a hole the lead's corners do not pass through freely.
TEST(LibraryCache, ThroughHoleDrillsPassTheLeadsDiagonalWithTheStandardsAllowance)
{
  struct tLead {
    const char* library;
    const char* package;
    double width, thickness;  // a round lead: its diameter and 0
  };
  const tLead leads[] = {
      {"kelvo-connectors", "HDR1X02-1.27", 0.40, 0.40}, {"kelvo-connectors", "HDR2X10-1.27", 0.40, 0.40},
      {"kelvo-connectors", "HDR1X02-2.54", 0.64, 0.64}, {"kelvo-ics", "TO-220", 0.90, 0.60},
      {"kelvo-discretes", "TO-220", 0.90, 0.60},         {"kelvo-ics", "DIP-8", 0.56, 0.36},
      {"kelvo-ics", "DIP-40", 0.56, 0.36},               {"kelvo-discretes", "TO-92", 0.56, 0.51},
      {"kelvo-discretes", "DO-41", 0.86, 0},             {"kelvo-discretes", "LED-5MM", 0.50, 0.50},
      {"kelvo-passives", "AXIAL-7.62", 0.60, 0},
  };
  std::map<QString, std::unique_ptr<oDrawing>> libraries;
  for (const tLead& lead : leads) {
    SCOPED_TRACE(std::string(lead.library) + "/" + lead.package);
    std::unique_ptr<oDrawing>& drawing = libraries[QLatin1String(lead.library)];
    if (!drawing) {
      QString report;
      drawing = LoadLibrary(QLatin1String(lead.library), &report);
    }
    ASSERT_TRUE(drawing && drawing->GetLibrary());
    const std::map<QString, oPackage*> byName = PackagesOf(*drawing);
    ASSERT_EQ(byName.count(QLatin1String(lead.package)), 1u);
    const double diagonal = std::hypot(lead.width, lead.thickness);
    int pads = 0;
    for (oPad* pad : Children<oPad>(byName.at(QLatin1String(lead.package)))) {
      ++pads;
      EXPECT_GE(Mm(pad->GetDrill()), diagonal + 0.20 - 1e-6) << pad->GetName().toStdString();
      EXPECT_LE(Mm(pad->GetDrill()), diagonal + 0.25 + 1e-6) << pad->GetName().toStdString();
    }
    EXPECT_GE(pads, 2);
  }
}

// The USB Type-C receptacle as its datasheet's layout has it: the shell's four legs in
// plated slots, each a long pad around the milled contour of a 0.6 mm wide slot 1.2 to
// 1.7 mm long on layer 46, closed and inside the pad's copper, and the two plastic pegs
// in non-plated holes of 0.65 mm.
TEST(LibraryCache, TheUsbReceptacleHasPlatedSlotsForItsShellAndHolesForItsPegs)
{
  QString report;
  std::unique_ptr<oDrawing> drawing = LoadLibrary(QStringLiteral("kelvo-connectors"), &report);
  ASSERT_TRUE(drawing && drawing->GetLibrary());
  const std::map<QString, oPackage*> byName = PackagesOf(*drawing);
  ASSERT_EQ(byName.count(QStringLiteral("USB-C-16")), 1u);
  oPackage* package = byName.at(QStringLiteral("USB-C-16"));
  EXPECT_TRUE(package->GetDescription().contains(QLatin1String("HRO TYPE-C-31-M-12")))
      << package->GetDescription().toStdString();
  const QList<oWire*> milled = [&] {
    QList<oWire*> wires;
    for (oWire* wire : Children<oWire>(package))
      if (wire->GetLayer() == 46)
        wires << wire;
    return wires;
  }();
  int legs = 0;
  for (oPad* pad : Children<oPad>(package)) {
    SCOPED_TRACE(pad->GetName().toStdString());
    ++legs;
    EXPECT_TRUE(pad->GetName().startsWith(QLatin1Char('S')));
    EXPECT_EQ(pad->GetNominalShape(), int(psLong));
    EXPECT_EQ(pad->GetDrill(), UnitsPerMm * 6 / 10) << "the drill as wide as the slot";
    const cBox copper = pad->GetExtent();
    cBox slot;
    std::map<std::pair<int32_t, int32_t>, int> ends;
    for (oWire* wire : milled)
      if (Encloses(copper, wire->GetExtent())) {
        slot.Unite(wire->GetExtent());
        for (const bool second : {false, true}) {
          const tPoint end = wire->GetEndPoint(second);
          ++ends[{end.x, end.y}];
        }
      }
    ASSERT_FALSE(slot.IsEmpty()) << "a milled contour inside the pad";
    for (const auto& end : ends)
      EXPECT_EQ(end.second, 2) << "a closed contour";
    EXPECT_NEAR(Mm(Width(slot)), 0.6, 1e-3);
    EXPECT_GE(Mm(Height(slot)), 1.2 - 1e-3);
    EXPECT_LE(Mm(Height(slot)), 1.7 + 1e-3);
    int32_t x = 0, y = 0;
    pad->GetCenter(x, y);
    EXPECT_EQ(slot.GetCenterX(), x);
    EXPECT_EQ(slot.GetCenterY(), y);
  }
  EXPECT_EQ(legs, 4);
  const QList<oHole*> holes = Children<oHole>(package);
  ASSERT_EQ(holes.size(), 2);
  for (oHole* hole : holes)
    EXPECT_EQ(hole->GetDrill(), UnitsPerMm * 65 / 100);
}

// The generator run from the tree writes every file of the cache and the land table
// again, byte for byte.
TEST(LibraryCache, TheGeneratorRebuildsEveryFileByteIdenticalFromItsTables)
{
  QTemporaryDir out;
  const QString table = out.path() + QStringLiteral("/pads.json");
  const cProcessResult run =
      RunProcess(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(KELVO_SOURCE_ROOT "/tools/libgen/libgen.py"), out.path() + QStringLiteral("/lbr"),
                  table});
  ASSERT_TRUE(run.started);
  ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  const QString tree = InstallDataSource() + QStringLiteral("/cache/lbr");
  const QStringList files = QDir(tree).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(QDir(out.path() + QStringLiteral("/lbr")).entryList(QDir::Files, QDir::Name), files);
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    EXPECT_EQ(ReadFileBytes(out.path() + QStringLiteral("/lbr/") + file), ReadFileBytes(tree + '/' + file));
    EXPECT_EQ(ReadFileBytes(CacheFile(file)), ReadFileBytes(tree + '/' + file)) << "the build's copy";
  }
  EXPECT_EQ(ReadFileBytes(table),
            ReadFileBytes(QStringLiteral(KELVO_SOURCE_ROOT "/tests/install/data/library_cache_pads.json")));
}

} // namespace library_cache
