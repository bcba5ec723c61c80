// The user programs the installation ships, run headless by the built program on a copy
// of the demonstration project, and what they write checked against the design as the
// program's own reader has it.
#include "file_contents.h"
#include "filelocation.h"
#include "install_data.h"

#include "checks/designrules.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_hole.h"
#include "model/o_macro.h"
#include "model/o_pad.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

#include <unistd.h>

namespace user_programs_test {

// The folder of the shipped user programs, relative to the program folder.
const QString ProgramFolder = QStringLiteral("examples/ulps/examples");

// The demonstration project, as the installation holds it.
QString ProjectFile(const QString& extension)
{
  return InstalledPath(QStringLiteral("examples/projects/examples/led-driver/led-driver") + extension);
}

// A copy of the demonstration project in a folder of its own, so that what the programs
// write beside the board lands there; a private home for the runs.
class tProject {
public:
  tProject()
  {
    EXPECT_TRUE(work.isValid() && home.isValid());
    for (const QString& extension : {QStringLiteral(".brd"), QStringLiteral(".sch")}) {
      const QByteArray bytes = ReadFileBytes(ProjectFile(extension));
      EXPECT_FALSE(bytes.isEmpty()) << qPrintable(ProjectFile(extension)) << " is missing";
      EXPECT_TRUE(WriteFileBytes(Path(QStringLiteral("led-driver") + extension), bytes));
    }
  }
  QString Path(const QString& name) const { return work.filePath(name); }
  QString Board() const { return Path(QStringLiteral("led-driver.brd")); }
  QString Schematic() const { return Path(QStringLiteral("led-driver.sch")); }

  // kelvo -C with the commands and QUIT on the file; the windows stay until QUIT.
  cProcessResult Run(const QString& commands, const QString& file) const
  {
    cProcessOptions options;
    options.home = home.path();
    options.timeoutMs = 120000;
    options.environment.insert(QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS"), QString());
    const cProcessResult run =
        RunKelvo({QStringLiteral("-C"), commands + QStringLiteral("; QUIT"), file}, options);
    EXPECT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut) << run.standardError.constData();
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
    return run;
  }

  QTemporaryDir work;
  QTemporaryDir home;
};

// A headless run of a program reports its faults on standard error; a clean run says nothing.
void ExpectNothingSaid(const cProcessResult& run)
{
  EXPECT_EQ(SaidByRun(run).toStdString(), std::string());
}

std::unique_ptr<oDrawing> Load(const QString& path)
{
  std::unique_ptr<oDrawing> drawing(LoadDrawingFile(path, cFileLocation(path), false, true));
  EXPECT_NE(drawing, nullptr) << qPrintable(path);
  return drawing;
}

QStringList Lines(const QString& path)
{
  QStringList lines = QString::fromUtf8(ReadFileBytes(path)).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

// The cells of a line of comma- or semicolon-separated values, quotes taken off and
// doubled quotes made single.
QStringList Cells(const QString& line, QChar separator)
{
  QStringList cells;
  QString cell;
  bool quoted = false;
  for (int i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (quoted) {
      if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"'))
        cell += c, ++i;
      else if (c == QLatin1Char('"'))
        quoted = false;
      else
        cell += c;
    } else if (c == QLatin1Char('"')) {
      quoted = true;
    } else if (c == separator) {
      cells << cell;
      cell.clear();
    } else {
      cell += c;
    }
  }
  cells << cell;
  return cells;
}

double Mm(int32_t units)
{
  return units * 3.125e-6;
}

template <class Visit> void ForEachChild(const cObjectList& list, Visit visit)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* object = it.Current(); it.Next())
    visit(object);
}

// The program's own file beside the executable.
QString Program(const QString& name)
{
  return InstalledPath(ProgramFolder + QLatin1Char('/') + name);
}

} // namespace user_programs_test

using namespace user_programs_test;

// Each shipped program says in its usage what it does and how it is run.
TEST(UserPrograms, EveryProgramStartsWithItsUsage)
{
  const struct {
    const char* file;
    const char* call;
  } programs[] = {{"bom_for_cam_sch.ulp", "RUN bom_for_cam_sch"},
                  {"centroid.ulp", "RUN centroid"},
                  {"drill_report.ulp", "RUN drill_report"},
                  {"layer_stack.ulp", "RUN layer_stack"}};
  for (const auto& program : programs) {
    SCOPED_TRACE(program.file);
    const QByteArray text = ReadFileBytes(Program(QLatin1String(program.file)));
    EXPECT_TRUE(text.startsWith("#usage \"")) << text.left(80).constData();
    EXPECT_TRUE(text.contains(program.call));
  }
}

// The centroid list holds every element of the board once, at the place, rotation and
// side the board gives it, whether it is named or goes beside the board.
TEST(UserPrograms, TheCentroidListPlacesEveryElementOnce)
{
  tProject project;
  const std::unique_ptr<oDrawing> drawing = Load(project.Board());
  ASSERT_TRUE(drawing && drawing->GetBoard());
  QMap<QString, QStringList> expected;
  ForEachChild(drawing->GetBoard()->GetElements(), [&](oAny* object) {
    const oElement* element = object->ToElement();
    int32_t x = 0, y = 0;
    element->GetCenter(x, y);
    expected.insert(element->GetName(),
                    {element->GetName(), element->GetValue(), element->GetPackage()->GetName(),
                     QString::number(Mm(x), 'f', 4), QString::number(Mm(y), 'f', 4),
                     QString::number(element->GetRotation().GetDegrees(), 'f', 1),
                     element->GetRotation().IsMirrored() ? QStringLiteral("Bottom") : QStringLiteral("Top")});
  });
  ASSERT_GE(expected.size(), 2);

  const struct {
    const char* name;
    QString command;
    QString file;
  } cases[] = {
      {"a file named", QStringLiteral("RUN centroid '%1'").arg(project.Path(QStringLiteral("pnp.csv"))),
       project.Path(QStringLiteral("pnp.csv"))},
      {"beside the board", QStringLiteral("RUN centroid"),
       project.Path(QStringLiteral("led-driver_centroid.csv"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNothingSaid(project.Run(c.command, project.Board()));
    const QStringList lines = Lines(c.file);
    ASSERT_FALSE(lines.isEmpty()) << qPrintable(c.file) << " was not written";
    EXPECT_EQ(lines.first(), QStringLiteral("Name,Value,Package,X (mm),Y (mm),Rotation,Side"));
    QMap<QString, QStringList> listed;
    for (int i = 1; i < lines.size(); ++i) {
      const QStringList cells = Cells(lines[i], QLatin1Char(','));
      ASSERT_EQ(cells.size(), 7) << qPrintable(lines[i]);
      EXPECT_FALSE(listed.contains(cells[0])) << qPrintable(cells[0]) << " is listed twice";
      listed.insert(cells[0], cells);
    }
    EXPECT_EQ(listed, expected);
  }
}

// The drill report counts the pads, vias and holes of every drill diameter as the board
// holds them, and the vias of each layer span.
TEST(UserPrograms, TheDrillReportCountsEveryDrillOfTheBoard)
{
  tProject project;
  const std::unique_ptr<oDrawing> drawing = Load(project.Board());
  ASSERT_TRUE(drawing && drawing->GetBoard());
  struct tCounts {
    int pads = 0, vias = 0, holes = 0;
  };
  QMap<int32_t, tCounts> drills;
  QMap<QString, int> spans;
  int vias = 0;
  const auto countHole = [&](oAny* object) {
    if (const oHole* hole = object->ToHole())
      ++drills[hole->GetDrill()].holes;
  };
  ForEachChild(drawing->GetBoard()->GetElements(), [&](oAny* object) {
    ForEachChild(object->ToElement()->GetPackage()->GetChildren(), [&](oAny* child) {
      if (const oPad* pad = child->ToPad())
        ++drills[pad->GetDrill()].pads;
      countHole(child);
    });
  });
  ForEachChild(drawing->GetBoard()->GetChildren(), countHole);
  ForEachChild(drawing->GetBoard()->GetSignals(), [&](oAny* signal) {
    ForEachChild(signal->ToSignal()->GetChildren(), [&](oAny* child) {
      if (const oVia* via = child->ToVia()) {
        ++drills[via->GetDrill()].vias;
        int first = 0, last = 0;
        for (int layer = 1; layer <= 16; ++layer)
          if (via->SpansLayer(layer))
            last = layer, first = first ? first : layer;
        ++spans[QStringLiteral("%1-%2").arg(first).arg(last)];
        ++vias;
      }
    });
  });
  ASSERT_FALSE(drills.isEmpty());
  ASSERT_GT(vias, 0) << "the project has no via to count";

  const QString report = project.Path(QStringLiteral("drills.txt"));
  ExpectNothingSaid(project.Run(QStringLiteral("RUN drill_report '%1'").arg(report), project.Board()));
  const QStringList lines = Lines(report);
  ASSERT_GT(lines.size(), 3) << "no report written";
  EXPECT_EQ(lines[0], QStringLiteral("Drill report of ") + project.Board());
  const QRegularExpression row(
      QStringLiteral("^ *(\\d+\\.\\d{3}) +(\\d+\\.\\d) +(\\d+) +(\\d+) +(\\d+) +(\\d+)$"));
  QStringList rows, expectedRows;
  tCounts total;
  for (auto it = drills.begin(); it != drills.end(); ++it) {
    const tCounts& n = it.value();
    expectedRows << QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(QString::number(Mm(it.key()), 'f', 3))
                        .arg(n.pads)
                        .arg(n.vias)
                        .arg(n.holes)
                        .arg(n.pads + n.vias + n.holes);
    total.pads += n.pads, total.vias += n.vias, total.holes += n.holes;
  }
  for (const QString& line : lines) {
    const QRegularExpressionMatch m = row.match(line);
    if (m.hasMatch()) {
      EXPECT_NEAR(m.captured(2).toDouble(), m.captured(1).toDouble() / 0.0254, 0.051) << qPrintable(line);
      rows << QStringList{m.captured(1), m.captured(3), m.captured(4), m.captured(5), m.captured(6)}.join(
          QLatin1Char(' '));
    }
  }
  // Ascending diameters, each once.
  EXPECT_EQ(rows.join(QLatin1Char('\n')).toStdString(), expectedRows.join(QLatin1Char('\n')).toStdString());
  const auto has = [&](const QString& line) { return lines.contains(line); };
  EXPECT_TRUE(lines
                  .filter(QRegularExpression(QStringLiteral("^Total +%1 +%2 +%3 +%4$")
                                                 .arg(total.pads)
                                                 .arg(total.vias)
                                                 .arg(total.holes)
                                                 .arg(total.pads + total.vias + total.holes)))
                  .size() == 1)
      << qPrintable(lines.join(QLatin1Char('\n')));
  EXPECT_TRUE(has(QStringLiteral("Drill sizes: %1").arg(drills.size())));
  EXPECT_TRUE(has(QStringLiteral("Plated drills (pads and vias): %1").arg(total.pads + total.vias)));
  EXPECT_TRUE(has(QStringLiteral("Unplated holes: %1").arg(total.holes)));
  EXPECT_TRUE(has(QStringLiteral("Vias: %1").arg(vias)));
  QStringList spanLines;
  for (auto it = spans.begin(); it != spans.end(); ++it)
    spanLines << QStringLiteral("  Layers %1: %2").arg(it.key()).arg(it.value());
  QStringList reported = lines.filter(QRegularExpression(QStringLiteral("^  Layers ")));
  reported.sort();
  spanLines.sort();
  EXPECT_EQ(reported.join(QLatin1Char('\n')).toStdString(), spanLines.join(QLatin1Char('\n')).toStdString());
}

// The layer stack lists the copper layers of the board's layer setup from top to bottom
// with the material between them and the thicknesses of its rules, and the layers the
// board's objects lie on.
TEST(UserPrograms, TheLayerStackListsTheCopperLayersOfTheRules)
{
  const struct {
    const char* name;
    const char* setup;
  } cases[] = {{"the project's own setup", nullptr},
               {"six layers with buried and blind vias", "[2:(1+(2*3)+(14*15)+16):15]"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tProject project;
    if (c.setup) {
      QString text = QString::fromUtf8(ReadFileBytes(project.Board()));
      const QRegularExpression param(QStringLiteral("<param name=\"layerSetup\" value=\"[^\"]*\"/>"));
      ASSERT_TRUE(text.contains(param));
      text.replace(param,
                   QStringLiteral("<param name=\"layerSetup\" value=\"%1\"/>").arg(QLatin1String(c.setup)));
      ASSERT_TRUE(WriteFileBytes(project.Board(), text.toUtf8()));
    }
    const std::unique_ptr<oDrawing> drawing = Load(project.Board());
    ASSERT_TRUE(drawing && drawing->GetBoard());
    const cDesignRules& rules = *drawing->GetDesignRules();
    cLayerStack stack(rules.GetLayerSetup());
    ASSERT_TRUE(stack.ParseSetup()) << qPrintable(rules.GetLayerSetup());
    QStringList expected;
    QList<int> copper;
    for (int layer = 1; layer <= 16; ++layer)
      if (stack.IsPresent(layer))
        copper << layer;
    ASSERT_GE(copper.size(), 2);
    for (int i = 0; i < copper.size(); ++i) {
      const int layer = copper[i];
      expected << QStringLiteral("%1 %2 Copper %3")
                      .arg(layer)
                      .arg(drawing->GetLayerName(layer))
                      .arg(QString::number(Mm(rules.mtCopper[layer - 1]), 'f', 3));
      if (i < copper.size() - 1)
        expected << QStringLiteral("%1 %2")
                        .arg(stack.IsCoreAfter(layer) ? QStringLiteral("Core") : QStringLiteral("Prepreg"))
                        .arg(QString::number(Mm(rules.mtIsolate[layer - 1]), 'f', 3));
    }

    const QString text = project.Path(QStringLiteral("layers.txt"));
    ExpectNothingSaid(project.Run(QStringLiteral("RUN layer_stack '%1'").arg(text), project.Board()));
    const QStringList lines = Lines(text);
    ASSERT_GT(lines.size(), 5) << "nothing written";
    EXPECT_EQ(lines[0], QStringLiteral("Layer stack of ") + project.Board());
    EXPECT_TRUE(lines.contains(QStringLiteral("Design rules: ") + rules.GetName()));
    EXPECT_TRUE(lines.contains(QStringLiteral("Layer setup: ") + rules.GetLayerSetup()));
    EXPECT_TRUE(lines.contains(QStringLiteral("Copper layers: %1").arg(copper.size())));
    const int header =
        lines.indexOf(QRegularExpression(QStringLiteral("^Layer +Name +Material +Thickness \\(mm\\)$")));
    ASSERT_GE(header, 0);
    QStringList rows;
    for (int i = header + 1;
         i < lines.size() && !lines[i].isEmpty() && !lines[i].startsWith(QStringLiteral("Total")); ++i)
      rows << lines[i].simplified();
    for (QString& line : expected)
      line = line.simplified();
    EXPECT_EQ(rows.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    EXPECT_TRUE(lines.contains(QStringLiteral("Total board thickness: %1 mm")
                                   .arg(QString::number(Mm(rules.GetBoardThickness(stack)), 'f', 3))));

    // The used layers: each once, by its name, and among them every layer a signal's
    // wire lies on.
    const int used = lines.indexOf(QStringLiteral("Used layers:"));
    ASSERT_GE(used, 0);
    QMap<int, QString> listed;
    for (int i = used + 1; i < lines.size(); ++i) {
      const QStringList parts = lines[i].simplified().split(QLatin1Char(' '));
      ASSERT_EQ(parts.size(), 2) << qPrintable(lines[i]);
      const int layer = parts[0].toInt();
      EXPECT_FALSE(listed.contains(layer)) << layer;
      EXPECT_EQ(parts[1], drawing->GetLayerName(layer));
      listed.insert(layer, parts[1]);
      EXPECT_TRUE(layer > 16 || copper.contains(layer)) << "copper layer " << layer << " is not in the stack";
    }
    ForEachChild(drawing->GetBoard()->GetSignals(), [&](oAny* signal) {
      ForEachChild(signal->ToSignal()->GetChildren(), [&](oAny* child) {
        if (const oWire* wire = child->ToWire()) {
          EXPECT_TRUE(listed.contains(wire->GetLayer())) << "layer " << wire->GetLayer() << " holds a wire";
        }
      });
    });
  }
}

namespace user_programs_test {

// The parts a bill of materials lists: those whose device has a package, by name, with
// their value and package.
QMap<QString, QStringList> MountedParts(const QString& schematicPath)
{
  QMap<QString, QStringList> parts;
  const std::unique_ptr<oDrawing> drawing = Load(schematicPath);
  if (!drawing || !drawing->GetSchematic())
    return parts;
  ForEachChild(drawing->GetSchematic()->GetParts(), [&](oAny* object) {
    const oPart* part = object->ToPart();
    // A test pad or a mounting hole is the board's own copper: nothing to buy.
    const bool boardFeature =
        part->GetAttribute(QStringLiteral("BOM"), true).compare(QLatin1String("EXCLUDE"), Qt::CaseInsensitive) == 0;
    if (part->GetDevice() && part->GetDevice()->GetPackage() && part->GetPopulate() && !boardFeature)
      parts.insert(part->GetName(),
                   {part->GetName(), part->GetValue(), part->GetDevice()->GetPackage()->GetName()});
  });
  return parts;
}

} // namespace user_programs_test

// Run by hand in the schematic, the bill of materials program writes one row per
// mounted part; supply symbols and other parts without a package stay out.
TEST(UserPrograms, TheBillOfMaterialsListsEveryMountedPartOnce)
{
  tProject project;
  const QMap<QString, QStringList> expected = MountedParts(project.Schematic());
  ASSERT_GE(expected.size(), 2);
  ExpectNothingSaid(
      project.Run(QStringLiteral("RUN bom_for_cam_sch parts false csv '%1' bom.csv").arg(project.work.path()),
                  project.Schematic()));
  const QStringList lines = Lines(project.Path(QStringLiteral("bom.csv")));
  ASSERT_FALSE(lines.isEmpty()) << "no list written";
  // Without attribute columns the description is the last cell: no empty ones after it.
  EXPECT_EQ(Cells(lines[0], QLatin1Char(';')), (QStringList{"Part", "Value", "Device", "Package", "Description"}));
  QMap<QString, QStringList> listed;
  for (int i = 1; i < lines.size(); ++i) {
    const QStringList cells = Cells(lines[i], QLatin1Char(';'));
    ASSERT_EQ(cells.size(), 5) << qPrintable(lines[i]);
    EXPECT_FALSE(listed.contains(cells[0])) << qPrintable(cells[0]) << " is listed twice";
    listed.insert(cells[0], {cells[0], cells[1], cells[3]});
  }
  EXPECT_EQ(listed, expected);
}

// The CAM processor's bill of materials is the shipped program: the shipped two-layer
// job writes the values list of the board's schematic through it, every mounted part in
// exactly one row of its value.
TEST(UserPrograms, TheCamBillOfMaterialsIsWrittenByTheShippedProgram)
{
  EXPECT_EQ(ReadFileBytes(QStringLiteral(":/cam/ulp/bom_for_cam_sch.ulp")),
            ReadFileBytes(Program(QStringLiteral("bom_for_cam_sch.ulp"))));

  tProject project;
  const QMap<QString, QStringList> parts = MountedParts(project.Schematic());
  ASSERT_GE(parts.size(), 2);
  const QString out = project.Path(QStringLiteral("cam"));
  ASSERT_TRUE(QDir().mkpath(out));
  cProcessOptions options;
  options.home = project.home.path();
  options.timeoutMs = 120000;
  const cProcessResult run =
      RunKelvo({QStringLiteral("-X"), QStringLiteral("-dCAMJOB"), QStringLiteral("-j"),
                InstalledPath(QStringLiteral("examples/cam/examples/template_2_layer.cam")),
                QStringLiteral("-o"), out, project.Board()},
               options);
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  EXPECT_EQ(SaidByRun(run).toStdString(), std::string());

  const QStringList lines = Lines(out + QStringLiteral("/CAMOutputs/Assembly/led-driver.txt"));
  ASSERT_GT(lines.size(), 2) << "no bill of materials written";
  // The job asks for the attributes' columns; those of the simulation, which the
  // project's parts carry, are no purchasing data.
  ASSERT_TRUE(ReadFileBytes(project.Schematic()).contains("<attribute name=\"SPICEMODEL\""));
  EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("SPICE"))) << qPrintable(lines[2]);
  // The schematic by its file name alone: the list goes to the assembler, and the
  // folder it lies in on this machine is no business of theirs.
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Partlist exported from led-driver.sch at "))) << qPrintable(lines[0]);
  EXPECT_FALSE(lines[0].contains(QLatin1Char('/'))) << qPrintable(lines[0]);
  EXPECT_EQ(lines[1], QString());
  // The cells start where the header's names start.
  const QString header = lines[2];
  ASSERT_TRUE(header.startsWith(QStringLiteral("Qty ")));
  QList<int> starts;
  QRegularExpressionMatchIterator words = QRegularExpression(QStringLiteral("\\S+")).globalMatch(header);
  while (words.hasNext())
    starts << words.next().capturedStart();
  ASSERT_GE(starts.size(), 6);
  QMap<QString, QString> valueOfPart;
  int rows = 0;
  for (int i = 3; i < lines.size(); ++i) {
    const QString& line = lines[i];
    const auto cell = [&](int column) {
      return line.mid(starts[column], starts[column + 1] - starts[column] - 1).trimmed();
    };
    const QStringList names = cell(4).split(QStringLiteral(", "));
    EXPECT_EQ(cell(0).toInt(), names.size()) << qPrintable(line);
    for (const QString& name : names) {
      EXPECT_FALSE(valueOfPart.contains(name)) << qPrintable(name) << " is listed twice";
      valueOfPart.insert(name, cell(1));
    }
    ++rows;
  }
  EXPECT_GT(rows, 0);
  QMap<QString, QString> expected;
  for (const QStringList& part : parts)
    expected.insert(part[0], part[1]);
  EXPECT_EQ(valueOfPart, expected);
}

// Run without its arguments, or with only some, the bill of materials program writes the
// list beside the schematic, as the other programs write beside the board, named like
// the schematic; a folder given takes the file of that name. Without arguments it is
// the parts list with the attributes' columns, in plain text; the simulation's
// attributes never get one.
TEST(UserPrograms, TheBillOfMaterialsWithoutItsArgumentsGoesBesideTheSchematic)
{
  const struct {
    const char* arguments;
    const char* file;        // below the project's folder
    const char* firstCells;  // of the list's header, blank separated
  } cases[] = {
      {"", "led-driver_bom.txt", "Part Value Device Package Description"},
      {" values true csv", "led-driver_bom.csv", "Qty Value Device Package Parts Description"},
      {" parts false html", "led-driver_bom.html", "Part Value Device Package Description"},
      {" parts false csv '%1/lists'", "lists/led-driver_bom.csv", "Part Value Device Package Description"},
      {" parts false csv '' bom.csv", "bom.csv", "Part Value Device Package Description"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    tProject project;
    ASSERT_TRUE(QDir(project.work.path()).mkpath(QStringLiteral("lists")));
    const QMap<QString, QStringList> expected = MountedParts(project.Schematic());
    ASSERT_GE(expected.size(), 2);
    const QString command = QStringLiteral("RUN bom_for_cam_sch") + QString::fromLatin1(c.arguments).replace(QStringLiteral("%1"), project.work.path());
    ExpectNothingSaid(project.Run(command, project.Schematic()));
    const QString path = project.Path(QLatin1String(c.file));
    const QString text = QString::fromUtf8(ReadFileBytes(path));
    ASSERT_FALSE(text.isEmpty()) << qPrintable(path) << " was not written";
    EXPECT_FALSE(text.contains(QStringLiteral("SPICE"))) << qPrintable(text);
    // The header's first cells, and a row for every mounted part.
    QString plain = text;
    plain.replace(QRegularExpression(QStringLiteral("<[^>]*>|\"|;")), QStringLiteral(" "));
    EXPECT_TRUE(plain.simplified().contains(QLatin1String(c.firstCells))) << qPrintable(text);
    for (const QStringList& part : expected)
      EXPECT_TRUE(plain.contains(QRegularExpression(QStringLiteral("(^|\\s)%1[\\s,]").arg(QRegularExpression::escape(part[0])))))
          << qPrintable(part[0]);
  }
}

// A program run in the wrong kind of drawing says so and writes nothing: a headless run
// says it on standard error and goes on to its QUIT.
TEST(UserPrograms, AProgramRunInTheWrongEditorSaysSoAndWritesNothing)
{
  const struct {
    const char* command;
    const char* drawing;
    const char* message;
  } cases[] = {
      {"RUN centroid", ".sch", "This program can only be run in a board."},
      {"RUN drill_report", ".sch", "This program can only be run in a board."},
      {"RUN layer_stack", ".sch", "This program can only be run in a board."},
      {"RUN bom_for_cam_sch parts false csv . bom.csv", ".brd",
       "This program can only be run in a schematic."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    tProject project;
    const QStringList before = QDir(project.work.path()).entryList(QDir::Files);
    const cProcessResult run = project.Run(
        QLatin1String(c.command), project.Path(QStringLiteral("led-driver") + QLatin1String(c.drawing)));
    EXPECT_EQ(SaidByRun(run).trimmed().toStdString(), c.message);
    EXPECT_EQ(QDir(project.work.path()).entryList(QDir::Files), before);
  }
}

// The bill of materials program writes where its caller says, but never over a design:
// not through a link that leads to the open schematic or to its board, nor through one
// to a backup copy of a design, nor into such a copy by its own name. The run says so,
// fails, and every file keeps its bytes.
TEST(UserPrograms, TheBillOfMaterialsWritesNoDesignThroughAnyName)
{
  const struct {
    const char* name;    // the output name the program is given
    const char* target;  // what the name is: a link to it, or "" for a file of its own
    bool hard;
    const char* said;    // part of the refusal
  } cases[] = {
      {"l.txt", "led-driver.sch", false, "leads to '%1/led-driver.sch', a schematic file"},
      {"b.txt", "led-driver.brd", false, "leads to '%1/led-driver.brd', a board file"},
      {"h.txt", "led-driver.sch", true, "is the file of the open drawing '%1/led-driver.sch'"},
      {"hb.txt", "led-driver.brd", true, "is the file of the open drawing '%1/led-driver.brd'"},
      {"old.txt", "led-driver.s#2", false, "leads to '%1/led-driver.s#2', a schematic file"},
      {"led-driver.b#1", "", false, "could overwrite a board file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tProject project;
    ASSERT_TRUE(QFile::copy(project.Board(), project.Path(QStringLiteral("led-driver.s#2"))));
    ASSERT_TRUE(WriteFileBytes(project.Path(QStringLiteral("led-driver.b#1")), "old board\n"));
    const QString name = project.Path(QLatin1String(c.name));
    if (*c.target) {
      const QString target = project.Path(QLatin1String(c.target));
      ASSERT_EQ(c.hard ? ::link(QFile::encodeName(target).constData(), QFile::encodeName(name).constData())
                       : ::symlink(c.target, QFile::encodeName(name).constData()),
                0);
    }
    QMap<QString, QByteArray> before;
    for (const QString& file : QDir(project.work.path()).entryList(QDir::Files))
      before.insert(file, ReadFileBytes(project.Path(file)));
    cProcessOptions options;
    options.home = project.home.path();
    options.timeoutMs = 120000;
    options.environment.insert(QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS"), QString());
    const QString command = QStringLiteral("RUN '%1' parts true text '%2' '%3'; QUIT")
                                .arg(Program(QStringLiteral("bom_for_cam_sch.ulp")), project.work.path(),
                                     QLatin1String(c.name));
    const cProcessResult run = RunKelvo({QStringLiteral("-C"), command, project.Schematic()}, options);
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 1) << run.standardError.constData();
    const QString said = SaidByRun(run);
    EXPECT_TRUE(said.contains(QString::fromLatin1(c.said).arg(project.work.path()))) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("use 'F' in the output mode"))) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("The RUN command failed"))) << qPrintable(said);
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
      EXPECT_EQ(ReadFileBytes(project.Path(it.key())), it.value()) << qPrintable(it.key());
  }
}

// A list the program cannot write, into a folder that is not there, is named as not
// written, and the run fails with the command that ran the program.
TEST(UserPrograms, TheBillOfMaterialsIntoAMissingFolderFailsTheRun)
{
  tProject project;
  cProcessOptions options;
  options.home = project.home.path();
  options.timeoutMs = 120000;
  options.environment.insert(QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS"), QString());
  const QString folder = project.Path(QStringLiteral("nofolder"));
  const cProcessResult run = RunKelvo(
      {QStringLiteral("-C"), QStringLiteral("RUN bom_for_cam_sch parts false csv '%1' bom.csv; QUIT").arg(folder),
       project.Schematic()},
      options);
  ASSERT_TRUE(run.started);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 1) << run.standardError.constData();
  const QString said = SaidByRun(run);
  const QString list = folder + QStringLiteral("/bom.csv");
  EXPECT_TRUE(said.contains(QStringLiteral("Can't open '%1'").arg(list))) << qPrintable(said);
  EXPECT_TRUE(said.contains(QStringLiteral("%1 not written\n").arg(list))) << qPrintable(said);
  EXPECT_TRUE(said.contains(QStringLiteral("The RUN command failed\n"))) << qPrintable(said);
  EXPECT_FALSE(QFileInfo::exists(folder));
}
