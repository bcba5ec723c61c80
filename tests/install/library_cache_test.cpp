// The library cache of the installation, cache/lbr of the program folder: the list
// "libraries.json" names a library file for each entry, every library reads without a
// word and saves back unchanged, its packages are the lands of the generator's table and
// pass the DRC alone on a board with default.dru, every device wires each land once, and
// the generator in tools/libgen writes the same bytes again from its tables.
#include "drc_findings.h"
#include "install_data.h"

#include "checks/calcrat.h"
#include "checks/designrules.h"
#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "filelocation.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_circle.h"
#include "model/o_contac.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_pad.h"
#include "model/o_pin.h"
#include "model/o_smd.h"
#include "model/o_symbol.h"

#include "file_contents.h"
#include "message_answers.h"
#include "process_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <memory>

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

// Each library's packages, placed side by side on a board of their own with the rules of
// default.dru, give the DRC nothing to report: no land nearer another than the rules
// allow, no ring below the minimum, every text in the vector font.
TEST(LibraryCache, EveryPackagePassesTheDrcAloneOnABoardWithTheDefaultRules)
{
  const QJsonObject table = PadTable();
  QTemporaryDir home;
  ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("home")));
  cMessageAnswers answers;
  cDesignRules rules;
  ASSERT_TRUE(rules.ReadDruFile(InstalledPath(QStringLiteral("examples/design rules/examples/default.dru"))));
  for (const QString& name : LibraryNames()) {
    SCOPED_TRACE(name.toStdString());
    const QJsonObject packages = table.value(name).toObject();
    if (packages.isEmpty())
      continue;
    // A copy under a name of its own: a fresh start installs the cache's library of the
    // same name as a managed library, and ADD would then ask which one is meant.
    const QString copy = QStringLiteral("drc-") + name;
    ASSERT_TRUE(QFile::copy(CacheFile(name + ".lbr"), home.path() + QLatin1Char('/') + copy + ".lbr"));
    // Rows of packages, each in a cell of its own size plus 5 mm.
    QString script = QStringLiteral("GRID MM;\nUSE '%1/%2.lbr';\n").arg(home.path(), copy);
    double x = 5, y = 5, rowHeight = 0, width = 0;
    int n = 0;
    for (const QString& package : packages.keys()) {
      double l = 0, r = 0, b = 0, t = 0;
      for (const QJsonValue& value : packages.value(package).toObject().value(QLatin1String("lands")).toArray()) {
        const QJsonObject land = value.toObject();
        const double hx = land.contains(QLatin1String("dx")) ? land.value(QLatin1String("dx")).toDouble() / 2
                                                             : land.value(QLatin1String("diameter")).toDouble();
        const double hy = land.contains(QLatin1String("dy")) ? land.value(QLatin1String("dy")).toDouble() / 2 : hx;
        l = std::min(l, land.value(QLatin1String("x")).toDouble() - hx);
        r = std::max(r, land.value(QLatin1String("x")).toDouble() + hx);
        b = std::min(b, land.value(QLatin1String("y")).toDouble() - hy);
        t = std::max(t, land.value(QLatin1String("y")).toDouble() + hy);
      }
      const double w = std::max(-l, r) * 2 + 5, h = std::max(-b, t) * 2 + 5;
      if (x + w > 400)
        x = 5, y += rowHeight, rowHeight = 0;
      script += QStringLiteral("ADD '%1@%2' 'P%3' R0 (%4 %5);\n")
                    .arg(package, copy)
                    .arg(++n)
                    .arg(x + w / 2)
                    .arg(y + h / 2);
      x += w;
      width = std::max(width, x);
      rowHeight = std::max(rowHeight, h);
    }
    const double height = y + rowHeight + 5;
    script += QStringLiteral("LAYER 20;\nWIRE 0 (0 0) (%1 0) (%1 %2) (0 %2) (0 0);\nWRITE;\nQUIT;\n")
                  .arg(width + 5)
                  .arg(height);
    const QString board = home.path() + QLatin1Char('/') + name + QStringLiteral(".brd");
    const QString scriptFile = home.path() + QLatin1Char('/') + name + QStringLiteral(".scr");
    ASSERT_TRUE(WriteFileBytes(scriptFile, script.toUtf8()));
    cProcessOptions options;
    options.home = home.path() + QStringLiteral("/home");
    options.workingDirectory = home.path();
    // The windows stay open until the commands have run.
    options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
    options.timeoutMs = 180000;
    const cProcessResult run =
        RunKelvo({QStringLiteral("-C"), QStringLiteral("SCRIPT '%1'").arg(scriptFile), board}, options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << SaidByRun(run).toStdString();
    std::unique_ptr<oDrawing> drawing(LoadDrawingFile(board, cFileLocation(board), false, true));
    ASSERT_TRUE(drawing && drawing->GetBoard()) << SaidByRun(run).toStdString();
    EXPECT_EQ(drawing->GetBoard()->GetElements().Count(), packages.size());
    EXPECT_EQ(DrcFindings(*drawing, rules), QStringList());
  }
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
