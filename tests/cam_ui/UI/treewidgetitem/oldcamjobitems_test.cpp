// The sections of a legacy CAM job in the job tree: which devices convert, the
// convertible mark, the output JSON a section turns into, the Legacy container filled
// from the legacy CAM processor, and the panel that hosts the legacy section editor.
#include "../../camwindow_fixture.h"

#include "cam_ui/UI/treewidgetitem/container/twioldcamjobcontainer.h"
#include "cam_ui/UI/treewidgetitem/detail/twiexcellonjobdetail.h"
#include "cam_ui/UI/treewidgetitem/detail/twigerberjobdetail.h"
#include "cam_ui/UI/treewidgetitem/detail/twioldcamjobdetail.h"
#include "output/menuplot.h"

#include "cam_ui/UI/joboldcamdetailwidget.h"
#include "output/plotting.h"

#include "../../../output/legacy_device.h"
#include "legacy_devices.h"
#include "screenshot.h"

#include <QDir>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace OldCamJobItemsTest {

using CamWindowTest::cCamWindow;

QString Text(const QJsonObject& object)
{
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject Json(const char* text)
{
  return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The convertible mark in column 0, if the item shows one; transparent, since it lies over
// the section's name.
QLabel* Mark(QTreeWidgetItem* item)
{
  auto* label = qobject_cast<QLabel*>(item->treeWidget()->itemWidget(item, 0));
  return label && label->styleSheet() == QLatin1String("padding-right: 15px; background: transparent;") ? label
                                                                                                      : nullptr;
}

TEST(OldCamJobDetail, DevicesConvertByTheirUpperCaseName)
{
  struct tCase {
    const char* device;
    bool gerber;
    bool excellon;
  };
  const std::vector<tCase> cases = {
      {"GERBER_RS274X", true, false},      {"gerber_rs274x", true, false},     {"GERBER_RS274X_24", true, false},
      {"GERBER_RS274X_26", true, false},   {"Gerber_RS274X_33mm", true, false}, {"GERBER_RS274X_25", false, false},
      {"GERBER_RS274XX", false, false},    {"EXCELLON", false, true},  {"Excellon_24", false, true},
      {"excellon_26", false, true},        {"EXCELLON_24X", false, false},     {"GERBER", false, false},
      {"PS", false, false},                {"", false, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.device);
    QTreeWidget view;
    TWIOldCamJobContainer legacy(QJsonObject(), &view);
    auto* section = new TWIOldCamJobDetail(QJsonObject(), &legacy);
    EXPECT_EQ(section->type(), 1006);
    EXPECT_FALSE(section->IsConvertible());
    section->SetDevice(QString::fromLatin1(c.device));
    EXPECT_EQ(section->IsGerberDevice(), c.gerber);
    EXPECT_EQ(section->IsExcellonDevice(), c.excellon);
    const bool convertible = c.gerber || c.excellon;
    EXPECT_EQ(section->IsConvertible(), convertible);
    EXPECT_EQ(section->UpdateConvertibleMark(), convertible);
    QLabel* mark = Mark(section);
    EXPECT_EQ(mark != nullptr, convertible);
    if (mark) {
      EXPECT_EQ(mark->alignment(), Qt::AlignRight | Qt::AlignVCenter);
      EXPECT_EQ(mark->pixmap(Qt::ReturnByValue).toImage(),
                QIcon(CamUpdateIconPath()).pixmap(20, 20, QIcon::Normal, QIcon::Off).toImage());
      EXPECT_FALSE(mark->pixmap(Qt::ReturnByValue).isNull());
    }
    EXPECT_EQ(section->ToJson(UnitConverterPair()).isEmpty(), !convertible);
  }
}

TEST(OldCamJobDetail, AMarkIsOnlyEverAdded)
{
  QTreeWidget view;
  TWIOldCamJobContainer legacy(QJsonObject(), &view);
  auto* section = new TWIOldCamJobDetail(QJsonObject(), &legacy);
  section->SetDevice(QStringLiteral("GERBER_RS274X"));
  QLabel* mark = Mark(section);
  ASSERT_NE(mark, nullptr);
  section->SetDevice(QStringLiteral("PS"));
  EXPECT_FALSE(section->IsConvertible());
  EXPECT_EQ(Mark(section), mark);
}

TEST(OldCamJobDetail, NeitherJsonNorTextOfItsOwn)
{
  QTreeWidget view;
  TWIOldCamJobContainer legacy(Json(R"({"output_type": "gerber"})"), &view);
  legacy.setExpanded(false);
  auto* section = new TWIOldCamJobDetail(Json(R"({"name": "x"})"), &legacy);
  EXPECT_EQ(section->text(0), QString());
  EXPECT_FALSE(legacy.isExpanded());
  EXPECT_FALSE(section->data(0, 1006).isValid());
  section->SetJson(Json(R"({"name": "x"})"));
  EXPECT_TRUE(section->GetJson().isEmpty());
  EXPECT_TRUE(legacy.GetJson().isEmpty());
  EXPECT_EQ(legacy.type(), 1005);
  EXPECT_EQ(legacy.text(0), QStringLiteral("Legacy"));
  EXPECT_EQ(view.itemWidget(&legacy, 0), nullptr);
  section->SetSectionName(QStringLiteral("Top"));
  section->SetSectionIndex(7);
  EXPECT_EQ(section->text(0), QStringLiteral("Top"));
  EXPECT_EQ(section->GetSectionIndex(), 7u);
}

// A section as the window sets it up.
struct tSection {
  const char* name;
  const char* device;
  std::vector<unsigned int> layers;
  bool mirror, rotate, upsideDown;
  int offsetX, offsetY;
};

TEST(OldCamJobDetail, ConvertsIntoTheOutputOfItsDevice)
{
  const auto mm = [] {
    UnitConverterPair pair;
    pair.SetSourceConverter(new MMConverter);
    pair.SetDisplayConverter(new MMConverter);
    return pair;
  };
  const auto inch = [] {
    UnitConverterPair pair;
    pair.SetSourceConverter(new MMConverter);
    pair.SetDisplayConverter(new InchesConverter);
    return pair;
  };
  struct tCase {
    const char* what;
    tSection section;
    std::function<UnitConverterPair()> units;
    const char* json;
  };
  const std::vector<tCase> cases = {
      {"Gerber in millimetres", {"Top", "GERBER_RS274X", {1, 17, 18}, true, false, true, 320000, -160000}, mm,
       R"({"type": "gerber_layer", "name": "Top", "filename_format": "%N.out", "layers": [1, 17, 18],
           "polarity": "positive", "board_outline": false, "milling": false,
           "config": {"file_function": "Other", "description": "Top"},
           "advanced_options": {"mirror": true, "rotate": false, "upside_down": true, "offset_x": 1, "offset_y": -0.5}})"},
      {"Gerber in inches", {"Top", "gerber_rs274x_26", {16, 1}, false, true, false, 320000, 0}, inch,
       R"({"type": "gerber_layer", "name": "Top", "filename_format": "%N.out", "layers": [16, 1],
           "polarity": "positive", "board_outline": false, "milling": false,
           "config": {"file_function": "Other", "description": "Top"},
           "advanced_options": {"mirror": false, "rotate": true, "upside_down": false,
                                "offset_x": 0.03937007874015748, "offset_y": 0}})"},
      {"Gerber without layers or name", {"", "GERBER_RS274X", {}, false, false, false, 0, 0}, mm,
       R"({"type": "gerber_layer", "name": "", "filename_format": "%N.out", "layers": [],
           "polarity": "positive", "board_outline": false, "milling": false,
           "config": {"file_function": "Other", "description": ""},
           "advanced_options": {"mirror": false, "rotate": false, "upside_down": false, "offset_x": 0, "offset_y": 0}})"},
      {"Excellon on two layers", {"Drills", "Excellon_24", {1, 2}, true, true, true, 320000, 320000}, inch,
       R"({"type": "excellon", "name": "Drills", "filename_format": "%N.out", "layers": {"from": 1, "to": 16},
           "drills": {"VIA": true, "NPTH": true, "PTH": true}})"},
      {"pen plotter", {"Plot", "HPGL", {1}, false, false, false, 0, 0}, mm, "{}"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    QTreeWidget view;
    TWIOldCamJobContainer legacy(QJsonObject(), &view);
    auto* section = new TWIOldCamJobDetail(QJsonObject(), &legacy);
    section->SetSectionName(QString::fromLatin1(c.section.name));
    section->SetLayers(c.section.layers);
    section->SetDevice(QString::fromLatin1(c.section.device));
    section->SetOutputFile(QStringLiteral("%N.out"));
    section->SetMirror(c.section.mirror);
    section->SetOffsetX(c.section.offsetX);
    section->SetOffsetY(c.section.offsetY);
    section->SetRotate(c.section.rotate);
    section->SetUpsideDown(c.section.upsideDown);
    EXPECT_EQ(Text(section->ToJson(c.units())), Text(Json(c.json)));
  }
}

TEST(OldCamJobDetail, AConvertedSectionBecomesADetailOfItsGroup)
{
  cCamWindow window;
  window->SetUnitConverters(new MMConverter, new InchesConverter);
  window->SetLegacySections({{QStringLiteral("Top"), QStringLiteral("GERBER_RS274X"), {1}, QStringLiteral("%N.cmp"), 0,
                              320000, 0, false, false},
                             {QStringLiteral("Drills"), QStringLiteral("EXCELLON"), {1, 16}, QStringLiteral("%N.drd"),
                              0, 0, 0, false, false}});
  window->RebuildLegacyGroup();
  ASSERT_EQ(window.Children(CamItemOldCamContainer).size(), 2);
  window->SelectJobItem(window.Group(CamItemOldCamContainer));
  window->findChild<QAction*>(QStringLiteral("actionUpgradeAll"))->trigger();
  const QList<Job*> gerber = window.Children(CamItemGerberContainer);
  const QList<Job*> drill = window.Children(CamItemDrillContainer);
  ASSERT_EQ(gerber.size(), 1);
  ASSERT_EQ(drill.size(), 1);
  auto* layer = dynamic_cast<TWIGerberJobDetail*>(gerber[0]);
  auto* excellon = dynamic_cast<TWIExcellonJobDetail*>(drill[0]);
  ASSERT_NE(layer, nullptr);
  ASSERT_NE(excellon, nullptr);
  EXPECT_EQ(layer->text(0), QStringLiteral("Top"));
  EXPECT_EQ(layer->GetUnit(), QStringLiteral("in"));
  EXPECT_DOUBLE_EQ(layer->GetOffsetX(), 0.03937007874015748);
  EXPECT_TRUE(layer->IsPositivePolarity());
  EXPECT_EQ(excellon->text(0), QStringLiteral("Drills"));
  EXPECT_EQ(excellon->GetDrillTypes(), (QList<int>{2, 0, 1}));
  // The Excellon output gets its options the first time one is set.
  EXPECT_FALSE(excellon->GetJson().contains(QLatin1String("advanced_options")));
  excellon->SetRotate(true);
  EXPECT_EQ(Text(excellon->GetJson().value(QLatin1String("advanced_options")).toObject()),
            Text(Json(R"({"mirror": false, "rotate": true, "upside_down": false, "offset_x": 0, "offset_y": 0})")));
}

TEST(OldCamJobDetail, MovingASectionKeepsItsMark)
{
  cCamWindow window;
  std::vector<cPlotSectionInfo> infos;
  for (const char* device : {"GERBER_RS274X", "PS", "EXCELLON", "GERBER_RS274X_24"}) {
    cPlotSectionInfo info;
    info.name = QString::fromLatin1(device);
    info.device = info.name;
    infos.push_back(info);
  }
  window->SetLegacySections(infos);
  window->RebuildLegacyGroup();
  struct tCase {
    const char* what;
    int current;
    int step;
    QStringList order;
  };
  const std::vector<tCase> cases = {
      {"first down", 0, 1, {"PS", "GERBER_RS274X", "EXCELLON", "GERBER_RS274X_24"}},
      {"last up", 3, -1, {"PS", "GERBER_RS274X", "GERBER_RS274X_24", "EXCELLON"}},
      {"plotter down", 0, 1, {"GERBER_RS274X", "PS", "GERBER_RS274X_24", "EXCELLON"}},
      {"first up stays", 0, -1, {"GERBER_RS274X", "PS", "GERBER_RS274X_24", "EXCELLON"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    window->SelectJobItem(window.Children(CamItemOldCamContainer).at(c.current));
    (c.step < 0 ? window.Form().btnJobUp : window.Form().btnJobDown)->click();
    QStringList order;
    for (Job* item : window.Children(CamItemOldCamContainer)) {
      auto* section = static_cast<TWIOldCamJobDetail*>(item);
      order << section->text(0);
      EXPECT_EQ(Mark(section) != nullptr, section->IsConvertible()) << qPrintable(section->text(0));
    }
    EXPECT_EQ(order, c.order);
  }
}

// The legacy CAM processor window over a job of two sections.
class LegacyContainerTest : public legacy_device::LegacyDeviceTest {
protected:
  void SetUp() override
  {
    LegacyDeviceTest::SetUp();
    savedFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    Write(folder.filePath(QStringLiteral("kelvo.def")),
          QByteArray(kGerberRs274xDevice) + "[EXCELLON]\nType = DrillStation\nLong = \"Excellon\"\n\n");
    ASSERT_TRUE(FindDeviceDescriptionFile());
    UseOptions({});
  }
  void TearDown() override
  {
    QDir::setCurrent(savedFolder);
    LegacyDeviceTest::TearDown();
  }
  QString savedFolder;
};

TEST_F(LegacyContainerTest, FilledFromTheSectionsOfTheLegacyJob)
{
  const QString job = InFolder(QStringLiteral("job.cam"));
  Write(job, "[CAM Processor Job]\nSection=S0\nSection=S1\n\n"
             "[S0]\nName=\"Top Copper\"\nDevice=\"GERBER_RS274X\"\nOutput=\"%N.cmp\"\nLayers=\" 1 17 18\"\n"
             "Flags=\"1 0 1 0 0 0 0\"\nOffset=\"1mm 2mm\"\n\n"
             "[S1]\nName=\"Drills\"\nDevice=\"EXCELLON\"\nOutput=\"%N.drd\"\nLayers=\" 44 45\"\n");
  cMenuPlot plot(job, false);
  const std::vector<cPlotSectionInfo> infos = plot.GetSectionInfos();
  ASSERT_EQ(infos.size(), 2u);

  cCamWindow window;
  window->SetUnitConverters(new MMConverter, new MMConverter);
  window->SetLegacySections(infos);
  // The legacy window comes with its sections; building the group again replaces them.
  emit window->OldCamWidgetLoaded(&plot);
  window->RebuildLegacyGroup();
  Job* legacy = window->FindOrCreateContainer(CamItemOldCamContainer);
  EXPECT_TRUE(legacy->isExpanded());
  const QList<Job*> sections = window.Children(CamItemOldCamContainer);
  ASSERT_EQ(sections.size(), 2);
  struct tCase {
    const char* text;
    bool convertible;
    const char* json;
  };
  const std::vector<tCase> cases = {
      {"Top Copper", true,
       R"({"type": "gerber_layer", "name": "Top Copper", "filename_format": "%N.cmp", "layers": [1, 17, 18],
           "polarity": "positive", "board_outline": false, "milling": false,
           "config": {"file_function": "Other", "description": "Top Copper"},
           "advanced_options": {"mirror": true, "rotate": false, "upside_down": true, "offset_x": 1, "offset_y": 2}})"},
      {"Drills", true,
       R"({"type": "excellon", "name": "Drills", "filename_format": "%N.drd", "layers": {"from": 1, "to": 16},
           "drills": {"VIA": true, "NPTH": true, "PTH": true}})"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].text);
    auto* section = dynamic_cast<TWIOldCamJobDetail*>(sections[int(i)]);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->text(0), QLatin1String(cases[i].text));
    EXPECT_EQ(section->GetSectionIndex(), i);
    EXPECT_EQ(section->IsConvertible(), cases[i].convertible);
    EXPECT_EQ(Mark(section) != nullptr, cases[i].convertible);
    EXPECT_EQ(Text(section->ToJson(window->GetUnitConverters())), Text(Json(cases[i].json)));
  }
  // The Legacy container adds nothing to the job: the four groups only.
  QStringList groups;
  for (const QJsonValue& group : window->GetCamJob().value(QLatin1String("outputs")).toArray())
    groups << group.toObject().value(QLatin1String("output_type")).toString();
  EXPECT_EQ(groups, (QStringList{"gerber", "drill", "assembly", "drawing"}));

  // The window with the legacy group filled and a section chosen, its editor embedded.
  window->show();
  window->SelectJobItem(sections[0]);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window->GetLegacyPane()->GetContentWidget(), &plot);
  EXPECT_EQ(window.VisiblePanes(), QStringList{"joboldcamjobdetail"});
  SaveScreenshot(window.window, QStringLiteral("cam_window_legacy_sections"));
  delete window.window.data();
  EXPECT_EQ(plot.parentWidget(), nullptr);
}

TEST(JobOldCamDetailWidget, HostsTheEditorWithoutOwningIt)
{
  QWidget window;
  auto* panel = new JobOldCamDetailWidget(&window);
  EXPECT_EQ(panel->objectName(), QStringLiteral("joboldcamjobdetail"));
  auto* outer = qobject_cast<QVBoxLayout*>(panel->layout());
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->objectName(), QStringLiteral("verticalLayout_2"));
  auto* inner = panel->findChild<QVBoxLayout*>(QStringLiteral("OldCamWidgetContainer"));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(outer->itemAt(0)->layout(), inner);
  for (QLayout* layout : {static_cast<QLayout*>(outer), static_cast<QLayout*>(inner)}) {
    EXPECT_EQ(layout->sizeConstraint(), QLayout::SetMinimumSize);
    EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 0, 0));
  }

  // Nothing to show or hide yet.
  panel->ShowContent();
  panel->HideContent();
  EXPECT_EQ(panel->GetContentWidget(), nullptr);

  QWidget editorOwner;
  QPointer<QWidget> first = new QWidget(&editorOwner);
  QPointer<QWidget> second = new QWidget(&editorOwner);
  window.show();
  panel->SetContentWidget(first);
  EXPECT_EQ(first->parentWidget(), panel);
  EXPECT_EQ(inner->indexOf(first), 0);
  EXPECT_TRUE(first->isVisible());
  panel->HideContent();
  EXPECT_FALSE(first->isVisible());
  panel->ShowContent();
  EXPECT_TRUE(first->isVisible());

  // The editor before leaves the layout, neither hidden nor deleted.
  panel->SetContentWidget(second);
  ASSERT_TRUE(first);
  EXPECT_EQ(inner->indexOf(first), -1);
  EXPECT_EQ(inner->indexOf(second), 0);
  EXPECT_EQ(inner->count(), 1);
  EXPECT_TRUE(first->isVisible());

  delete panel;
  ASSERT_TRUE(second);
  EXPECT_EQ(second->parentWidget(), nullptr);
  delete second;
}

TEST(JobOldCamDetailWidget, AContentDeletedByItsOwnerFirst)
{
  JobOldCamDetailWidget panel;
  auto* editor = new QWidget;
  panel.SetContentWidget(editor);
  // The legacy CAM processor window may delete its editor first.
  delete editor;
  panel.ShowContent();
  panel.HideContent();
  EXPECT_EQ(panel.GetContentWidget(), nullptr);
}

} // namespace OldCamJobItemsTest
