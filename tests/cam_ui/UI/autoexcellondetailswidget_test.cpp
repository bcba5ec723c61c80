// The Auto-Excellon pane of the CAM window: an output loaded without being written, the
// mirror mapping, the advanced options rewritten whole on any change, the name and
// template edits that ask for the list of files again, and the table of that list.
#include "../camwindow_fixture.h"

#include "cam_ui/UI/autoexcellondetailswidget.h"
#include "cam_ui/UI/treewidgetitem/detail/twiautoexcellonjobdetail.h"
#include "cam_ui/unitsviewerwidget.h"
#include "screenshot.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace AutoExcellonPaneTest {
using namespace CamWindowTest;

// The tests work the pane through its real controls and read the outcome from the JSON of the job
// item. Each test has its own window, so no output or selection carries over from one to the next.
class AutoExcellonPane : public ::testing::Test {
protected:
  // Adds the output to the window and selects its item, which is what loads it into the pane. A
  // spy that should see the requests made by loading must exist before this call.
  Job* Show(const QJsonObject& output)
  {
    Job* item = window->AddAutoExcellonOutput(output);
    EXPECT_NE(item, nullptr);
    window->SelectJobItem(item);
    return item;
  }
  static QJsonObject Default() { return Json(AutoExcellonDetailsWidget::DefaultJson().toUtf8().constData()); }
  // Replaces the whole options object of the default output. Keys left out of the argument are
  // therefore missing from the result and not filled from the defaults.
  static QJsonObject WithOptions(const QJsonObject& options)
  {
    QJsonObject output = Default();
    output.insert(QStringLiteral("advanced_options"), options);
    return output;
  }
  AutoExcellonDetailsWidget* Pane() const { return window->GetAutoExcellonPane(); }
  template <typename Control> Control* Find(const char* name) const { return FindIn<Control>(Pane(), name); }
  // The offset editor labelled so.
  QLineEdit* OffsetEditor(const char* label) const
  {
    // The offset fields contain child widgets with the same object names, so the label text, colon
    // included, is what tells them apart.
    for (UnitsViewerWidget* field : Pane()->findChildren<UnitsViewerWidget*>())
      if (field->findChild<QLabel*>(QStringLiteral("lblInfo"))->text() == QLatin1String(label))
        return field->findChild<QLineEdit*>(QStringLiteral("leValueEditor"));
    ADD_FAILURE() << label;
    return nullptr;
  }
  // A click into the field, the new number typed and Return.
  void EnterOffset(const char* label, const QString& value)
  {
    QLineEdit* editor = OffsetEditor(label);
    ASSERT_NE(editor, nullptr);
    // sendEvent delivers at once, so the editor has handled the click before the text is selected.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &release);
    // The editor shows a number followed by its unit. Selecting all makes the typed value replace
    // both instead of being inserted into them.
    editor->selectAll();
    TypeInto(editor, value);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
  }
  // An output without advanced_options gives an empty object here, whose flags then read as false.
  static QJsonObject Options(const Job* item) { return item->GetJson().value("advanced_options").toObject(); }
  // Gives each row as its three displayed texts joined by blanks, in the order of the model, such
  // as "1 2 d/drill_1_2.xln".
  QStringList Rows() const
  {
    QStringList rows;
    const QAbstractItemModel* model = Find<QTableView>("tvFilesToGenerate")->model();
    for (int row = 0; row < model->rowCount(); ++row)
      rows << QStringLiteral("%1 %2 %3")
                  .arg(model->index(row, 0).data().toString(), model->index(row, 1).data().toString(),
                       model->index(row, 2).data().toString());
    return rows;
  }

  cCamWindow window;
};

TEST_F(AutoExcellonPane, LoadingShowsTheOutputAsksForTheFilesAndWritesNothing)
{
  // The three flags are the expected button states, not the stored values. Vertical follows
  // upside_down, and horizontal is on when mirror and upside_down differ: true and true show
  // vertical alone, false and true show both.
  struct tCase {
    QJsonObject output;
    bool horizontal, vertical, rotate;
    const char* offsetX;
  };
  const tCase cases[] = {
      {Default(), false, false, false, "0"},
      {[] {
         QJsonObject output = Default();
         output.remove(QStringLiteral("advanced_options"));
         return output;
       }(),
       false, false, false, "0"},
      {WithOptions({{"mirror", true}, {"upside_down", false}, {"rotate", true}, {"offset_x", 1.25}}), true, false,
       true, "1.25"},
      // Both flags stand for the vertical mirror alone.
      {WithOptions({{"mirror", true}, {"upside_down", true}}), false, true, false, "0"},
      {WithOptions({{"mirror", false}, {"upside_down", true}}), true, true, false, "0"},
  };
  for (const tCase& c : cases) {
    // Created before the output is shown, because the request to check is sent while loading.
    auto lists = Spy(window.window, &CAMExportWidget::RequestGenerateAutoDrillFileList);
    const Job* item = Show(c.output);
    const std::string given = Compact(c.output).toStdString();
    EXPECT_FALSE(lists->empty()) << given;
    EXPECT_EQ(Find<QLineEdit>("leName")->text(), c.output.value("name").toString());
    EXPECT_EQ(Find<QLineEdit>("leFilename")->text(), c.output.value("filename_format").toString());
    EXPECT_EQ(Find<QToolButton>("cbMirrorHorizontal")->isChecked(), c.horizontal) << given;
    EXPECT_EQ(Find<QToolButton>("cbMirrorVertical")->isChecked(), c.vertical) << given;
    EXPECT_EQ(Find<QToolButton>("cbRotate")->isChecked(), c.rotate) << given;
    const QString unit = static_cast<const TWIAutoExcellonJobDetail*>(item)->GetUnit();
    EXPECT_EQ(OffsetEditor("Offset X:")->text(), QLatin1String(c.offsetX) + QLatin1Char(' ') + unit) << given;
    // Equality with the given text also shows that loading does not add missing keys, not even the
    // whole options object when it is absent.
    EXPECT_EQ(Compact(item->GetJson()).toStdString(), given);

    // Storing what the controls show gives the same flags back.
    Find<QToolButton>("tbtnAdvancedOptions")->click();
    // Two clicks leave rotation as it was but still make the pane store its options, so the flags
    // written can be compared with those loaded.
    Find<QToolButton>("cbRotate")->click();
    Find<QToolButton>("cbRotate")->click();
    const QJsonObject options = Options(item);
    // QJsonObject returns its keys sorted, hence the alphabetical list. All five are present even
    // where the output had only some of them or none.
    EXPECT_EQ(options.keys(), (QStringList{"mirror", "offset_x", "offset_y", "rotate", "upside_down"})) << given;
    const QJsonObject before = c.output.value("advanced_options").toObject();
    for (const char* key : {"mirror", "upside_down", "rotate"})
      EXPECT_EQ(options.value(key).toBool(), before.value(key).toBool()) << given << " " << key;
    // The same pane serves every case, so the button is clicked a second time before the next
    // output is loaded.
    Find<QToolButton>("tbtnAdvancedOptions")->click();
  }
  EXPECT_EQ(Default().value("name").toString(), QStringLiteral("Auto Drill"));
  EXPECT_EQ(Default().value("filename_format").toString(), QStringLiteral("%DRILLPREFIX/drill_%FROM_%TO.xln"));
}

TEST_F(AutoExcellonPane, TheMirrorButtonsStoreTheirFlagsAndAnyChangeRewritesAllFive)
{
  struct tCase {
    bool horizontal, vertical;
    bool mirror, upsideDown;
  };
  // Storing is the reverse of loading: upside_down equals the vertical button, and mirror is true
  // when exactly one of the two buttons is on. Both buttons on therefore store false and true.
  const tCase cases[] = {
      {false, false, false, false},
      {true, false, true, false},
      {false, true, true, true},
      {true, true, false, true},
  };
  for (const tCase& c : cases) {
    QJsonObject output = Default();
    // Without stored options both mirror buttons start off, so a single click turns one on.
    output.remove(QStringLiteral("advanced_options"));
    Job* item = Show(output);
    if (c.horizontal)
      Find<QToolButton>("cbMirrorHorizontal")->click();
    if (c.vertical)
      Find<QToolButton>("cbMirrorVertical")->click();
    // With neither mirror wanted, some other option has to change, or nothing would be written and
    // the flags could not be checked.
    if (!c.horizontal && !c.vertical)
      Find<QToolButton>("cbRotate")->click();
    const QJsonObject options = Options(item);
    EXPECT_EQ(options.value("mirror").toBool(), c.mirror) << c.horizontal << c.vertical;
    EXPECT_EQ(options.value("upside_down").toBool(), c.upsideDown) << c.horizontal << c.vertical;
    window->SelectJobItem(item);
    EXPECT_EQ(Find<QToolButton>("cbMirrorHorizontal")->isChecked(), c.horizontal);
    EXPECT_EQ(Find<QToolButton>("cbMirrorVertical")->isChecked(), c.vertical);
  }

  // The options changed behind the pane: an offset edit writes back what it shows.
  Job* item = Show(WithOptions({{"mirror", true}, {"upside_down", false}, {"rotate", true}, {"offset_x", 0},
                                {"offset_y", 2.5}}));
  // Every value differs from what the pane shows, so a key that the offset edit failed to rewrite
  // would keep its wrong value. The 9 in offset_y, for instance, has to return to 2.5.
  item->SetJson(WithOptions({{"mirror", false}, {"upside_down", true}, {"rotate", false}, {"offset_x", 9},
                             {"offset_y", 9}}));
  auto lists = Spy(window.window, &CAMExportWidget::RequestGenerateAutoDrillFileList);
  EnterOffset("Offset X:", QStringLiteral("1.5"));
  EXPECT_EQ(Options(item), (QJsonObject{{"mirror", true}, {"upside_down", false}, {"rotate", true},
                                        {"offset_x", 1.5}, {"offset_y", 2.5}}));
  EXPECT_EQ(OffsetEditor("Offset X:")->text(),
            QStringLiteral("1.5 ") + static_cast<const TWIAutoExcellonJobDetail*>(item)->GetUnit());
  // The spy was set after loading, so this covers the offset edit alone: it changes the options
  // but does not ask for the file list.
  EXPECT_TRUE(lists->empty());
}

TEST_F(AutoExcellonPane, NameAndTemplateEditsAskForTheFilesAgain)
{
  Job* item = Show(Default());
  auto lists = Spy(window.window, &CAMExportWidget::RequestGenerateAutoDrillFileList);
  auto* name = Find<QLineEdit>("leName");
  name->clear();
  // The slash and the percent sign are not accepted. Of eight characters typed six remain, and the
  // six requests below match them one for one; neither clear() nor a rejected character adds
  // another.
  TypeInto(name, QStringLiteral("Dri/ll%s"));
  EXPECT_EQ(item->GetJson().value("name").toString(), QStringLiteral("Drills"));
  EXPECT_EQ(item->text(0), QStringLiteral("Drills"));
  EXPECT_EQ(lists->size(), 6u);
  for (int i = 0; i < 6; ++i)
    EraseLastCharacter(name);
  // An empty string is not the same as a missing key, which would read as undefined. The name must
  // stay in the output with no text.
  EXPECT_EQ(item->GetJson().value("name"), QJsonValue(QString()));
  EXPECT_EQ(item->text(0), QString());

  // An unfinished template is stored as typed.
  lists->clear();
  auto* file = Find<QLineEdit>("leFilename");
  file->clear();
  TypeInto(file, QStringLiteral("%NAME_%FROM"));
  EXPECT_EQ(item->GetJson().value("filename_format").toString(), QStringLiteral("%NAME_%FROM"));
  // One request for each of the eleven characters typed, so the list is asked for while a
  // placeholder is still incomplete.
  EXPECT_EQ(lists->size(), 11u);
  EXPECT_TRUE(file->toolTip().contains(QStringLiteral("Enter a filename for the group of Excellon file.")));
  EXPECT_FALSE(file->toolTip().contains(QStringLiteral("%BOARDSIDE")));

  // Unbound, the edits write nothing and ask for nothing.
  const QString before = Compact(item->GetJson());
  Pane()->SetJob(nullptr);
  // Cleared after unbinding, so that only requests caused by the edits below are counted.
  lists->clear();
  TypeInto(name, QStringLiteral("x"));
  Find<QToolButton>("cbRotate")->click();
  EXPECT_TRUE(lists->empty());
  EXPECT_EQ(Compact(item->GetJson()), before);
}

TEST_F(AutoExcellonPane, TheTableShowsTheListAsReceived)
{
  Show(Default());
  auto* table = Find<QTableView>("tvFilesToGenerate");
  // The spans are deliberately out of order, with 15 to 16 ahead of 1 to 16, so a table that
  // sorted them would fail.
  emit window->AutoDrillInfoByLayersSolved({{1, 2, QStringLiteral("d/drill_1_2.xln")},
                                            {15, 16, QStringLiteral("d/drill_15_16.xln")},
                                            {1, 16, QStringLiteral("d/drill_1_16.xln")}});
  EXPECT_EQ(Rows(), (QStringList{"1 2 d/drill_1_2.xln", "15 16 d/drill_15_16.xln", "1 16 d/drill_1_16.xln"}));
  QAbstractItemModel* model = table->model();
  // The mask keeps two flags, and zero means that a cell can be neither selected nor edited.
  for (int column = 0; column < 3; ++column)
    EXPECT_EQ(model->flags(model->index(0, column)) & (Qt::ItemIsSelectable | Qt::ItemIsEditable), 0);
  EXPECT_EQ(table->selectionMode(), QAbstractItemView::NoSelection);
  EXPECT_EQ(table->horizontalHeader()->sectionResizeMode(2), QHeaderView::Stretch);
  EXPECT_TRUE(table->verticalHeader()->isHidden());

  // A board without spans: the headers and no rows.
  emit window->AutoDrillInfoByLayersSolved({});
  ASSERT_EQ(table->model()->rowCount(), 0);
  QStringList headers;
  for (int column = 0; column < table->model()->columnCount(); ++column)
    headers << table->model()->headerData(column, Qt::Horizontal).toString();
  EXPECT_EQ(headers, (QStringList{"From", "To", "Resolved Filename"}));

  auto exports = Spy(window.window, &CAMExportWidget::RequestProcessJob);
  // The table is empty at this point, so the export does not depend on the list having rows.
  Find<QPushButton>("btnExportFile")->click();
  ASSERT_EQ(exports->size(), 1u);
  // Alone: no archive, no legacy sections, not into the project folder.
  EXPECT_FALSE(std::get<1>(exports->back()));
  EXPECT_FALSE(std::get<2>(exports->back()));
  EXPECT_FALSE(std::get<3>(exports->back()));
  // The first argument of the request is the job to process. It must hold this one output in its
  // drill group and nothing in its gerber group.
  const QJsonObject drill = GroupOf(std::get<0>(exports->back()), QStringLiteral("drill"));
  const QJsonArray outputs = drill.value("outputs").toArray();
  ASSERT_EQ(outputs.size(), 1);
  EXPECT_EQ(outputs[0].toObject().value("type").toString(), QStringLiteral("autodrills"));
  EXPECT_TRUE(GroupOf(std::get<0>(exports->back()), QStringLiteral("gerber")).isEmpty());
}

}  // namespace AutoExcellonPaneTest
