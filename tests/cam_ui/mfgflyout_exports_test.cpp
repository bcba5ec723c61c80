// What the manufacturing fly-out writes: the drill table as CSV and JSON (read back by
// Python's json), the board as DXF (read back by ezdxf) and the preview as a PNG or
// JPEG picture; the names it proposes, the failures it reports and the usage events.
#include "analytics_recorder.h"
#include "cam_ui/mfgflyout.h"

#include "application/version.h"
#include "cam_ui/processor/drillcollector.h"
#include "dialogs/filedialog.h"
#include "message_answers.h"
#include "process_runner.h"
#include "webapi/googleanalytics.h"

#include "mfgflyout_fixture.h"
#include "processor/dxf_reader.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardItem>
#include <QStandardItemModel>

namespace MfgFlyOutExportsTest {

using namespace MfgFlyOutTest;

// Board units in a millimetre. The values used here come out whole, so the casts to int32_t lose
// nothing: 0.8 mm is 256000 and 10 mm is 3200000.
constexpr int32_t Mm = 320000;

// Builds a drill by hand, so the expected export lines depend on these numbers and not on what a
// board yields. Layers 1 and 16 reappear as start_layer and end_layer in the CSV line.
tDrill Plated(double xMm, double yMm)
{
  tDrill drill;
  drill.diameter = int32_t(0.8 * Mm);
  drill.startLayer = 1;
  drill.endLayer = 16;
  drill.type = PTH;
  drill.x = int32_t(xMm * Mm);
  drill.y = int32_t(yMm * Mm);
  return drill;
}

// The table's rows hold exactly these groups; a hidden fly-out leaves them so.
void SetTable(cManufacturingFlyOut* flyOut, const std::vector<tDrillGroup>& groups)
{
  QStandardItemModel* model = flyOut->GetDrillTableModel();
  // Removes the rows with their items but keeps the columns. The new rows get one item each, in
  // column 0, so the exports have to take their figures from the stored group and not from the
  // texts of the other cells.
  model->setRowCount(0);
  for (const tDrillGroup& group : groups) {
    auto* item = new QStandardItem(QStringLiteral("PTH"));
    item->setData(QVariant::fromValue(group), cManufacturingFlyOut::DrillGroupRole);
    // The model takes ownership of the item, which is why nothing here deletes it.
    model->appendRow(item);
  }
}

const tDrillGroup TwoHoles{Plated(10, 20), Plated(30, 40)};

const char* const CsvHeader = "via,NPTH,PTH,count,start_layer,end_layer,metric_min_mm,metric_max_mm,"
                              "imperial_min_in,imperial_max_in,positions_mm,positions_in";
const char* const TwoHoleLine =
    "false,false,true,2,1,16,0.800000,0.800000,0.031496,0.031496,"
    "(10.000000 20.000000)(30.000000 40.000000),(0.393701 0.787402)(1.181102 1.574803)";

// Answers the file dialogs with a name (a null one cancels) and records each request.
struct tDialogs {
  struct tAsked {
    QString title, filters, proposed;
  };
  // The hook captures this, so the object must stay where it was built for as long as the hook is
  // set. The hook it replaced is kept and put back by the destructor.
  tDialogs()
  {
    previous = SetFileDialogContextHook([this](const FileDialogContext& context) {
      asked.push_back({context.title, context.filters, context.fileName});
      // The test is for null, not for empty. A fresh QString and one after clear() are both null,
      // so the dialogs are cancelled until a test sets an answer and again once it clears it.
      return answer.isNull() ? QStringList() : QStringList{answer};
    });
  }
  ~tDialogs() { SetFileDialogContextHook(previous); }
  QString answer;
  std::vector<tAsked> asked;
  cFileDialogContextHook previous;
};

// The usage events sent while in scope.
struct tEvents {
  // The recorder is shared by all tests, so events pending from before are dropped here, and the
  // destructor drops the rest before switching it off. Take() also empties the list, so a second
  // call returns only what was sent since the first.
  tEvents()
  {
    AnalyticsRecorder().SetEnabled(true);
    AnalyticsRecorder().TakePendingHits();
  }
  ~tEvents()
  {
    AnalyticsRecorder().TakePendingHits();
    AnalyticsRecorder().SetEnabled(false);
  }
  QStringList Take() { return AnalyticsRecorder().TakePendingHits(); }
};

QStringList Repeated(int count, const QString& text)
{
  QStringList list;
  for (int i = 0; i < count; ++i)
    list << text;
  return list;
}

// Hit("drill", 1) gives "t=event&ec=mfg_flyout&ea=export&el=drill&ev=1". For the drill table the
// value tells the format: 1 for CSV, 0 for JSON.
QString Hit(const char* label, int value)
{
  return QStringLiteral("t=event&ec=mfg_flyout&ea=export&el=%1&ev=%2").arg(QLatin1String(label)).arg(value);
}

// What Python's json module reads from the file, as one line of facts.
QString ReadJson(const QString& path)
{
  // The facts are the sorted top-level names, the stated count, the number of groups written and
  // the last character of the timestamp, then each group's count, diameters and drill kinds. The
  // diameters are joined without str(), so Python raises an error unless the file holds them as
  // strings. With -c, the path is sys.argv[1].
  const char* const script = R"(
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
data = d["drill_data"]
facts = [",".join(sorted(d.keys())), str(data["count"]), str(len(data["drill_groups"])), d["timestamp"][-1]]
for g in data["drill_groups"]:
    facts += [str(g["count"]), g["min_diameter_mm"], g["max_diameter_mm"], g["min_diameter_mil"], g["max_diameter_mil"]]
    facts += [x["drill_type"] for x in g["drills"]]
print(" ".join(facts))
)";
  const cProcessResult result = RunProcess(QStringLiteral("/usr/bin/python3"),
                                           {QStringLiteral("-c"), QString::fromLatin1(script), path});
  // A script that fails on the file exits with a code other than 0, and its error text becomes the
  // failure message.
  EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
  return QString::fromUtf8(result.standardOutput).trimmed();
}

struct tExportEditor : tFlyOutEditor {
  // The board has something for each layer the DXF test looks for: an outline, copper on layer 1,
  // an element, plated drills and an unplated hole. The signal is called GND so that the test can
  // search the layer names for it.
  tExportEditor()
      : tFlyOutEditor(BoardText(Element("T", "TH", 20, 20),
                                Signal("GND", Via(40, 20, 0.6) + Wire(10, 10, 50, 10, 0.4, 1)),
                                Outline(0, 0, 60, 40) + Hole(50, 30, 2)))
  {
  }
  QString File(const char* name) const { return folder.filePath(QLatin1String(name)); }
};

// The editor with the dialogs answered, the messages and the usage events recorded.
struct tExportRun {
  // The order matters twice. The editor is built before the events are recorded, so whatever
  // opening it sends is dropped, and it is destroyed last, after the dialog hook has been put
  // back. The tests also unpack the members by position.
  tExportEditor editor;
  cMessageAnswers answers;
  tDialogs dialogs;
  tEvents events;
};

TEST(MfgFlyOutExports, TheDrillTableAsCsvIsTheHeaderAndOneLinePerGroup)
{
  tExportRun run;
  auto& [editor, answers, dialogs, events] = run;
  struct tCase {
    const char* name;
    std::vector<tDrillGroup> groups;
    QByteArray content;
  } cases[] = {
      {"two plated holes", {TwoHoles}, QByteArray(CsvHeader) + "\n" + TwoHoleLine},
      {"an empty table", {}, QByteArray(CsvHeader)},
      {"an empty group is left out", {tDrillGroup(), TwoHoles}, QByteArray(CsvHeader) + "\n" + TwoHoleLine},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetTable(editor.FlyOut(), c.groups);
    // Without an argument the CSV export only returns its content, while false brings up the
    // dialog. The JSON export differs here, as it asks by default.
    EXPECT_EQ(editor.FlyOut()->ExportDrillTableCsv(), c.content) << "no dialog by default";
    EXPECT_TRUE(dialogs.asked.empty());
    dialogs.answer = editor.File("table.csv");
    EXPECT_EQ(editor.FlyOut()->ExportDrillTableCsv(false), c.content);
    EXPECT_EQ(ReadFileBytes(dialogs.answer), c.content) << "the file holds the content, no final line feed";
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].title, QStringLiteral("Save Drill Table To File"));
    EXPECT_EQ(dialogs.asked[0].filters, QStringLiteral("Drill Table CSV (*.csv)"));
    dialogs.asked.clear();
    // Makes the name null again, so a dialog opened by mistake in the next case is cancelled and
    // writes nothing.
    dialogs.answer.clear();
  }
  // Three cases with two exports each.
  EXPECT_EQ(events.Take(), Repeated(6, Hit("drill", 1)))
      << "one event for each export, with or without dialog";
  // The file of the first export is there for the later ones: each asked (and was told
  // Yes) before it replaced it.
  EXPECT_EQ(answers.Texts(), Repeated(2, QStringLiteral("File '%1' already exists.\n\nOverwrite?")
                                             .arg(QDir::toNativeSeparators(editor.File("table.csv")))));
}

TEST(MfgFlyOutExports, TheDrillTableAsJsonReadsBackInPython)
{
  tExportRun run;
  auto& [editor, answers, dialogs, events] = run;
  struct tCase {
    const char* name;
    std::vector<tDrillGroup> groups;
    // In "1 1 Z 2 0.800000" the first 1 is the stated count, the second the number of groups in
    // the file, Z the end of a UTC timestamp and 2 the drills of the group. An empty group raises
    // the first number only, giving "2 1". The imperial values are mil here, 0.8 / 0.0254 =
    // 31.496063, not the inches of the CSV.
    const char* facts;
  } cases[] = {
      {"two plated holes",
       {TwoHoles},
       "KELVO_version,drill_data,timestamp 1 1 Z 2 0.800000 0.800000 31.496063 31.496063 PTH PTH"},
      {"an empty table", {}, "KELVO_version,drill_data,timestamp 0 0 Z"},
      {"an empty group counts but is not written",
       {tDrillGroup(), TwoHoles},
       "KELVO_version,drill_data,timestamp 2 1 Z 2 0.800000 0.800000 31.496063 31.496063 PTH PTH"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetTable(editor.FlyOut(), c.groups);
    dialogs.answer = editor.File("table.json");
    const QByteArray content = editor.FlyOut()->ExportDrillTableJson();
    ASSERT_EQ(dialogs.asked.size(), 1u) << "the dialog by default";
    EXPECT_EQ(dialogs.asked[0].filters, QStringLiteral("Drill Table JSON (*.json *.txt)"));
    EXPECT_EQ(ReadFileBytes(dialogs.answer), content);
    EXPECT_EQ(ReadJson(dialogs.answer), QLatin1String(c.facts));
    // Indented, members by name.
    const int version = content.indexOf("\"KELVO_version\""), data = content.indexOf("\"drill_data\""),
              stamp = content.indexOf("\"timestamp\"");
    // indexOf returns -1 for a name that is missing, so the chain of comparisons fails for an
    // absent member as well as for a wrong order.
    EXPECT_TRUE(0 < version && version < data && data < stamp);
    EXPECT_TRUE(content.contains("\n    \""));
    const QJsonObject object = QJsonDocument::fromJson(content).object();
    EXPECT_EQ(object.value(QLatin1String("KELVO_version")).toString(), GetVersionString());
    EXPECT_FALSE(content.contains("nan")) << "every measure is a number text";
    dialogs.asked.clear();
  }
  EXPECT_EQ(events.Take(), Repeated(3, Hit("drill", 0)));
}

TEST(MfgFlyOutExports, ACancelledOrFailedDrillTableStillReturnsItsContent)
{
  tExportEditor editor;
  SetTable(editor.FlyOut(), {TwoHoles});
  const QByteArray csv = QByteArray(CsvHeader) + "\n" + TwoHoleLine;
  struct tCase {
    const char* name;
    QString answer;
    bool error;
  } cases[] = {
      {"cancelled", QString(), false},
      {"a folder that does not exist", editor.File("missing/table.csv"), true},
      {"a folder in place of the file", editor.folder.path(), true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so the messages and events compared below are those of this case's
    // two exports alone.
    cMessageAnswers answers;
    tDialogs dialogs;
    tEvents events;
    dialogs.answer = c.answer;
    EXPECT_EQ(editor.FlyOut()->ExportDrillTableCsv(false), csv);
    EXPECT_FALSE(editor.FlyOut()->ExportDrillTableJson(false).isEmpty());
    // A cancelled or failed export counts as well, unlike the DXF export, which sends its event
    // only once a file has been chosen.
    EXPECT_EQ(events.Take(), (QStringList{Hit("drill", 1), Hit("drill", 0)})) << "sent before the dialog";
    const QStringList expected =
        c.error ? Repeated(2, QStringLiteral("Could not save drill table to file.")) : QStringList();
    EXPECT_EQ(answers.Texts(), expected);
    // The board's own file is the only one in the folder, so any partly written table would show
    // up in this list.
    EXPECT_EQ(QDir(editor.folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("board.brd")})
        << "nothing written";
  }
}

TEST(MfgFlyOutExports, TheDxfReadsBackInEzdxfWithOutlineAndCopper)
{
  if (!DxfReaderTest::EzdxfAvailable())
    GTEST_SKIP() << DxfReaderTest::MissingEzdxf;
  tExportRun run;
  auto& [editor, answers, dialogs, events] = run;
  dialogs.answer = editor.File("out.dxf");
  // Called by name through Qt's meta-object system. The result only says that the method was found
  // and called; whether the export worked is seen from the file.
  ASSERT_TRUE(QMetaObject::invokeMethod(editor.FlyOut(), "ExportDxf"));
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(dialogs.asked[0].title, QStringLiteral("Save DXF To File"));
  EXPECT_EQ(dialogs.asked[0].filters, QStringLiteral("DXF (*.dxf)"));
  QString error;
  const QJsonObject read = DxfReaderTest::ReadDxf(dialogs.answer, &error);
  ASSERT_FALSE(read.isEmpty()) << error.toStdString();
  EXPECT_EQ(read[QLatin1String("insunits")].toInt(), 4) << "millimetres";
  // Holds one name per entity, with repeats, so a layer counts as present only if something is
  // drawn on it.
  QStringList layers;
  for (const QJsonValue& entity : read[QLatin1String("entities")].toArray())
    layers << entity.toObject()[QLatin1String("layer")].toString();
  for (const char* layer : {"outline", "1_copper", "top_elements", "drills_PTH", "drills_NPTH"})
    EXPECT_TRUE(layers.contains(QLatin1String(layer))) << layer;
  for (const QString& layer : layers)
    EXPECT_FALSE(layer.contains(QLatin1String("GND"))) << "signals are not on layers of their own";
  EXPECT_TRUE(events.Take().contains(Hit("dxf", 0)));
  EXPECT_TRUE(answers.Messages().isEmpty());

  // Cancelled: nothing written, no event of the fly-out.
  dialogs.answer.clear();
  // The file of the first export has to go, or its presence would hide whether the cancelled one
  // wrote anything.
  QFile::remove(editor.File("out.dxf"));
  ASSERT_TRUE(QMetaObject::invokeMethod(editor.FlyOut(), "ExportDxf"));
  EXPECT_FALSE(QFile::exists(editor.File("out.dxf")));
  EXPECT_FALSE(events.Take().contains(Hit("dxf", 0)));
}

TEST(MfgFlyOutExports, TheImageFollowsTheSuffixAndAFailureIsSilent)
{
  tExportRun run;
  auto& [editor, answers, dialogs, events] = run;
  struct tCase {
    const char* name;
    // The first bytes of each format, given with their length. They show that the suffix chose the
    // encoding and not just the file name.
    QByteArray magic;
  } cases[] = {{"picture.png", QByteArray("\x89PNG", 4)}, {"picture.jpg", QByteArray("\xFF\xD8\xFF", 3)}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.answer = editor.File(c.name);
    editor.FlyOut()->ExportImage();
    EXPECT_TRUE(ReadFileBytes(dialogs.answer).startsWith(c.magic));
    ASSERT_FALSE(editor.log->calls.empty());
    EXPECT_TRUE(editor.log->calls.back().forExport) << "the exported picture paints the background";
  }
  EXPECT_EQ(dialogs.asked.back().title, QStringLiteral("Export Board Image To File"));
  EXPECT_EQ(dialogs.asked.back().filters, QStringLiteral("Image (*.png *.jpg)"));
  dialogs.answer = editor.File("missing/picture.png");
  editor.FlyOut()->ExportImage();
  EXPECT_TRUE(answers.Messages().isEmpty()) << "no message for a picture that could not be saved";
  // The third event belongs to the picture that could not be saved: the failure shows no message
  // but is still counted.
  EXPECT_EQ(events.Take(), Repeated(3, Hit("render", 0)));
}

TEST(MfgFlyOutExports, EachExportProposesItsFileBesideTheBoard)
{
  tExportEditor editor;
  cMessageAnswers answers;
  tDialogs dialogs;
  // No answer is set, so all four dialogs are cancelled. The proposed names are recorded all the
  // same, because the hook stores each request before it answers.
  editor.FlyOut()->ExportDrillTableCsv(false);
  editor.FlyOut()->ExportDrillTableJson(false);
  QMetaObject::invokeMethod(editor.FlyOut(), "ExportDxf");
  editor.FlyOut()->ExportImage();
  QStringList proposed;
  // Relative to the board's folder the temporary path drops out, and a name proposed in another
  // folder would not come out as a bare file name.
  for (const auto& asked : dialogs.asked)
    proposed << QDir(editor.folder.path()).relativeFilePath(asked.proposed);
  EXPECT_EQ(proposed, (QStringList{"board.csv", "board.json", "board.dxf", "board.png"}));
  // The form's buttons ask for a file too.
  dialogs.asked.clear();
  editor.FlyOut()->ExportDrillTableCsvAction()->trigger();
  editor.FlyOut()->ExportDrillTableJsonAction()->trigger();
  EXPECT_EQ(dialogs.asked.size(), 2u);
}

TEST(MfgFlyOutExports, BoardPicturesForUploadsShowBothSides)
{
  tExportEditor editor;
  QPixmap top, bottom;
  editor.FlyOut()->GetBoardImages(top, bottom);
  // The outline is 60 x 40 mm, a ratio of 3 to 2, so a width of 3000 pixels goes with a height of
  // 2000.
  EXPECT_EQ(top.width(), 3000);
  EXPECT_EQ(bottom.height(), 2000) << "60 x 40 mm";
  editor.FlyOut()->GetSilkscreenImages(top, bottom);
  std::string calls;
  for (const auto& call : editor.log->calls)
    calls += std::string(1, call.view) + (call.silkscreenOnly ? "s" : "");
  // One entry per picture in the order drawn: top and bottom in full, then both again with the
  // silkscreen only. The fly-out is not shown in this test, so no preview drawing is expected
  // among them.
  EXPECT_EQ(calls, "TBTsBs");
}

} // namespace MfgFlyOutExportsTest
