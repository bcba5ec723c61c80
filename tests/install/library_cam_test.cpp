// The CAM output of the bundled packages that a board house cannot make from their
// copper alone: each package with holes or milled contours placed on a board of its own
// by the program and run through the shipped two-layer job on the command line. The
// drill files and the profile are read back: a non-plated hole is in the non-plated
// drill file alone, the plated holes in the plated one, a milled slot around a pad's
// drill within its copper is a plated route of the slot's width and not in the profile,
// and the profile keeps every other inner contour.
#include "install_data.h"

#include "cam_ui/processor/drillcollector.h"
#include "filelocation.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_boardshape.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_hole.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_pad.h"
#include "model/o_wire.h"

#include "../output/gerbv_runner.h"
#include "file_contents.h"
#include "message_answers.h"
#include "process_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace library_cam {

constexpr double UnitsPerMm = 320000;

QString CacheFile(const QString& name)
{
  return InstalledPath(QStringLiteral("cache/lbr/") + name);
}

QStringList LibraryNames()
{
  QStringList names;
  for (const QJsonValue& entry :
       QJsonDocument::fromJson(ReadFileBytes(CacheFile(QStringLiteral("libraries.json")))).array())
    names << entry.toObject().value(QLatin1String("name")).toString();
  return names;
}

QString Gerbv()
{
  const QString gerbv = QStandardPaths::findExecutable(QStringLiteral("gerbv"));
  EXPECT_FALSE(gerbv.isEmpty()) << "gerbv is missing: run scripts/install-deps.sh";
  return gerbv;
}

// What a package has that the copper files do not say.
struct tMechanical {
  int holes = 0;
  int milled = 0;
};

tMechanical MechanicalOf(oAny* package)
{
  tMechanical found;
  for (cObjectList* list : package->GetChildLists())
    ForEachObject(*list, [&](oAny* child) {
      if (child->ToHole())
        ++found.holes;
      else if (const oWire* wire = child->ToWire())
        found.milled += wire->GetLayer() == 46 ? 1 : 0;
    });
  return found;
}

// A board of the package alone in a 30 x 30 mm outline, made by the program; the library
// is a copy under a name of its own, as a fresh start installs the cache's libraries as
// managed ones and ADD would then ask which is meant.
QString MakeBoard(const QString& folder, const QString& library, const QString& package)
{
  const QString copy = folder + QStringLiteral("/cam-") + library + QStringLiteral(".lbr");
  if (!QFileInfo::exists(copy)) {
    EXPECT_TRUE(QFile::copy(CacheFile(library + QStringLiteral(".lbr")), copy));
  }
  const QString board = folder + QLatin1Char('/') + package + QStringLiteral(".brd");
  const QString script = QStringLiteral("GRID MM;\nUSE '%1';\nADD '%2@cam-%3' 'P1' R0 (15 15);\n"
                                        "LAYER 20;\nWIRE 0 (0 0) (30 0) (30 30) (0 30) (0 0);\nWRITE;\nQUIT;\n")
                             .arg(copy, package, library);
  const QString scriptFile = folder + QLatin1Char('/') + package + QStringLiteral(".scr");
  EXPECT_TRUE(WriteFileBytes(scriptFile, script.toUtf8()));
  cProcessOptions options;
  options.home = folder + QStringLiteral("/home");
  options.workingDirectory = folder;
  // The windows stay open until the commands have run.
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  const cProcessResult run =
      RunKelvo({QStringLiteral("-C"), QStringLiteral("SCRIPT '%1'").arg(scriptFile), board}, options);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << SaidByRun(run).toStdString();
  return board;
}

struct tPoint2 {
  double x, y;
};

bool Near(double a, double b, double tolerance = 0.005)
{
  return std::abs(a - b) < tolerance;
}

} // namespace library_cam

using namespace library_cam;

TEST(LibraryCam, PackagesWithHolesOrSlotsReachTheBoardHouseAsSuch)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  cMessageAnswers answers;
  const QString job = InstalledPath(QStringLiteral("examples/cam/examples/template_2_layer.cam"));
  int checked = 0;
  int slotsChecked = 0;
  for (const QString& library : LibraryNames()) {
    QString report;
    const QString path = CacheFile(library + QStringLiteral(".lbr"));
    std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(path, QString::fromUtf8(ReadFileBytes(path)), &report));
    ASSERT_TRUE(drawing && drawing->GetLibrary()) << report.toStdString();
    for (oPackage* package : drawing->GetLibrary()->GetPackages()) {
      const tMechanical mechanical = MechanicalOf(package);
      if (mechanical.holes == 0 && mechanical.milled == 0)
        continue;
      const QString name = package->GetName();
      SCOPED_TRACE((library + QLatin1Char('/') + name).toStdString());
      ++checked;
      const QString folder = work.filePath(name);
      ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/out")));
      const QString board = MakeBoard(folder, library, name);
      std::unique_ptr<oDrawing> placed(LoadDrawingFile(board, cFileLocation(board), false, true));
      ASSERT_TRUE(placed && placed->GetBoard());
      ASSERT_EQ(placed->GetBoard()->GetElements().Count(), 1);

      cProcessOptions options;
      options.workingDirectory = folder;
      // A console run needs no window system.
      options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
      const cProcessResult run =
          RunKelvo({"-X", "-dCAMJOB", "-j", job, "-o", folder + QStringLiteral("/out"), board}, options);
      ASSERT_TRUE(run.started);
      EXPECT_EQ(run.exitCode, 0) << SaidByRun(run).toStdString();
      EXPECT_TRUE(run.standardError.isEmpty()) << run.standardError.constData();
      const QString drills = folder + QStringLiteral("/out/CAMOutputs/DrillFiles/");
      const QString gerbers = folder + QStringLiteral("/out/CAMOutputs/GerberFiles/");

      // The drill files: each kind of hole in its file, and no other there.
      const struct {
        const char* file;
        std::vector<int32_t> kinds;
      } files[] = {{"drill_1_16.xln", {VIA, PTH}}, {"drill_1_16_npth.xln", {NPTH}}};
      for (const auto& file : files) {
        SCOPED_TRACE(file.file);
        std::vector<tDrill> holes;
        for (const tDrillGroup& group : cDrillCollector(placed.get()).GetDrillGroups(-1, file.kinds, 255, 255))
          holes.insert(holes.end(), group.begin(), group.end());
        QString messages;
        const auto flashes = output_test::ReadGerbvFlashes(Gerbv(), drills + QLatin1String(file.file), &messages);
        if (!holes.empty())
          EXPECT_EQ(messages, QString());
        ASSERT_EQ(flashes.size(), holes.size());
        for (const tDrill& hole : holes) {
          const bool read = std::any_of(flashes.begin(), flashes.end(), [&](const output_test::tGerbvFlash& flash) {
            return Near(flash.x, hole.x / UnitsPerMm) && Near(flash.y, hole.y / UnitsPerMm) &&
                   Near(flash.diameter, hole.diameter / UnitsPerMm, 0.003);
          });
          EXPECT_TRUE(read) << "a hole at " << hole.x / UnitsPerMm << " " << hole.y / UnitsPerMm;
        }
      }

      // The plated slots: one route of the slot's width along each, in the plated route
      // file; every milled contour of the package that lies in one of its pads is one.
      const std::shared_ptr<oBoardShape> shape = placed->GetBoard()->GetBoardShape();
      const std::vector<oBoardShape::tContour> platedSlots = shape->GetPlatedSlots();
      std::vector<oAny*> contacts;
      ForEachObject(placed->GetBoard()->GetElements(), [&](oAny* object) {
        if (const oElement* element = object->ToElement())
          for (oAny* contact : element->GetContacts())
            contacts.push_back(contact);
      });
      int milledInPads = 0;
      for (const oBoardShape::tContour& inner : shape->GetInnerContours()) {
        const cBox box = inner->GetBoundingBox();
        for (oAny* contact : contacts)
          if (const oPad* pad = contact->ToPad()) {
            const cBox copper = pad->GetExtent();
            if (copper.left <= box.left && box.right <= copper.right && copper.bottom <= box.bottom &&
                box.top <= copper.top) {
              ++milledInPads;
              break;
            }
          }
      }
      EXPECT_EQ(int(platedSlots.size()), milledInPads);
      QString messages;
      const output_test::tGerbvRead routes =
          platedSlots.empty() ? output_test::tGerbvRead()
                        : output_test::ReadGerbvExport(Gerbv(), gerbers + QStringLiteral("plated_slots.gbr"), &messages);
      EXPECT_EQ(messages, QString());
      EXPECT_TRUE(routes.flashes.empty());
      ASSERT_EQ(routes.strokes.size(), platedSlots.size());
      for (const oBoardShape::tContour& slot : platedSlots) {
        const cBox box = slot->GetBoundingBox();
        const double width = std::min(box.right - box.left, box.top - box.bottom) / UnitsPerMm;
        const double length = std::max(box.right - box.left, box.top - box.bottom) / UnitsPerMm;
        const double cx = (box.left + box.right) / 2.0 / UnitsPerMm, cy = (box.bottom + box.top) / 2.0 / UnitsPerMm;
        const bool routed = std::any_of(routes.strokes.begin(), routes.strokes.end(), [&](const output_test::tGerbvStroke& s) {
          const double reach = std::hypot(s.x2 - s.x1, s.y2 - s.y1);
          return Near((s.x1 + s.x2) / 2, cx, 0.01) && Near((s.y1 + s.y2) / 2, cy, 0.01) &&
                 Near(s.diameter, width, 0.01) && Near(reach, length - width, 0.02);
        });
        EXPECT_TRUE(routed) << "the slot at " << cx << " " << cy;
        ++slotsChecked;
      }

      // The profile: no line in a plated slot, a line on every other inner contour.
      const output_test::tGerbvRead profile =
          output_test::ReadGerbvExport(Gerbv(), gerbers + QStringLiteral("profile.gbr"), &messages);
      EXPECT_EQ(messages, QString());
      for (const oBoardShape::tContour& inner : shape->GetInnerContours()) {
        const cBox box = inner->GetBoundingBox();
        const double left = box.left / UnitsPerMm - 0.01, right = box.right / UnitsPerMm + 0.01;
        const double bottom = box.bottom / UnitsPerMm - 0.01, top = box.top / UnitsPerMm + 0.01;
        const bool drawn = std::any_of(profile.strokes.begin(), profile.strokes.end(), [&](const output_test::tGerbvStroke& s) {
          return s.x1 >= left && s.x1 <= right && s.y1 >= bottom && s.y1 <= top;
        });
        const bool plated = std::find(platedSlots.begin(), platedSlots.end(), inner) != platedSlots.end();
        EXPECT_EQ(drawn, !plated) << "the inner contour at " << (left + right) / 2 << " " << (bottom + top) / 2;
      }
    }
  }
  EXPECT_GT(checked, 0) << "the bundled packages have holes";
  EXPECT_GT(slotsChecked, 0) << "and plated slots";
}
