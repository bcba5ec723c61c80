// The start-up script and the scripts of the installation: kelvo.scr run by every kind of
// editor as the program finds and runs it, the layer presets it leaves in the DISPLAY
// popup and the Display dialog, and the other scripts run where they belong, each doing
// what its header says and nothing besides.
#include "../application/window_cleanup.h"
#include "Document/DocumentManager.h"
#include "checks/designrules.h"
#include "commands/commands.h"
#include "commands/d_display.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "editor/editorwindows.h"
#include "file_contents.h"
#include "file_windows.h"
#include "filelocation.h"
#include "install_data.h"
#include "kelvorc.h"
#include "log_capture.h"
#include "message_answers.h"
#include "model/dflayers.h"
#include "model/drawfile.h"
#include "model/layerselect.h"
#include "model/o_drawin.h"
#include "process_runner.h"
#include "scoped_environment.h"
#include "scoped_setting.h"
#include "u_ctrl/commandpopup.h"
#include "UI/ControlPanel/u_panel.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace StartupScriptTest {

const char* const kScripts = "examples/scripts/examples";

// What the presets hold, by the kind of editor that defines them.
const char* const kBoardTop = "1 17 18 19 20 21 23 25 27 29 31 51";
const char* const kBoardBottom = "16 17 18 19 20 22 24 26 28 30 32 52";
const char* const kBoardStandard =
    "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 39 40 41 42 43 48 49 51 52";
const char* const kSheet = "88 89 90 91 92 94 95 96 97 98";
const char* const kSymbol = "93 94 95 96 97 98";

const char* const kPresetNames[] = {"Preset_Top", "Preset_Bottom", "Preset_Standard"};

QString Installed(const char* name)
{
  return InstalledPath(QLatin1String(kScripts) + QLatin1Char('/') + QLatin1String(name));
}

// The stored presets of an editor prefix ("Brd.", "Sch.", "Lbr."), as "name;definition"
// in key order.
QStringList StoredSets(const QString& prefix)
{
  const QString key = prefix + QStringLiteral("CommandPopup.Display");
  QStringList sets;
  for (const QString& rest : KelvoRc.GetList(key))
    sets << KelvoRc.GetString(key + rest);
  return sets;
}

QStringList PresetEntries(const char* top, const char* bottom, const char* standard)
{
  return {QStringLiteral("Preset_Top; None %1").arg(QLatin1String(top)),
          QStringLiteral("Preset_Bottom; None %1").arg(QLatin1String(bottom)),
          QStringLiteral("Preset_Standard; None %1").arg(QLatin1String(standard))};
}

QSet<int> Numbers(const QString& list)
{
  QSet<int> numbers;
  for (const QString& word : list.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    numbers.insert(word.toInt());
  return numbers;
}

// Every setting but the presets of the prefix.
QMap<QString, QString> OtherSettings(const QString& prefix)
{
  const QString presets = prefix + QStringLiteral("CommandPopup.Display");
  QMap<QString, QString> settings;
  for (const QString& key : KelvoRc.GetList(QString()))
    if (!key.startsWith(presets))
      settings.insert(key, KelvoRc.GetString(key));
  return settings;
}

cMenuCommandPopup* DisplayPopup(cEditorWindow* window)
{
  return FindCommandPopup(window, QStringLiteral("Display"), QStringLiteral("display %1"),
                          cCmdDisplay::OptionKeywords);
}

void ClearPresets()
{
  for (const char* prefix : {"Brd.CommandPopup.Display", "Sch.CommandPopup.Display", "Lbr.CommandPopup.Display"})
    KelvoRc.RemoveWithPrefix(QLatin1String(prefix));
}

// The layers of a written drawing as "number:colour:fill", in file order.
QMap<int, QString> LayerColours(const QString& xml)
{
  static const QRegularExpression layer(
      QStringLiteral("<layer number=\"(\\d+)\" name=\"[^\"]*\" color=\"(\\d+)\" fill=\"(\\d+)\""));
  QMap<int, QString> colours;
  for (auto it = layer.globalMatch(xml); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    colours.insert(match.captured(1).toInt(), match.captured(2) + QLatin1Char('/') + match.captured(3));
  }
  return colours;
}

class StartupScript : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QFileInfo(Installed("kelvo.scr")).isFile()) << qPrintable(Installed("kelvo.scr"));
    ClearPresets();
  }
  void TearDown() override
  {
    CloseEditorWindowsAndPanel();
    ClearPresets();
  }

public:
  cEditorWindow* NewWindow(const char* type)
  {
    cDocumentManager& manager = cDocumentManager::Instance();
    ManagedRef document = manager.CreateNewDocument(manager.FindTypeById(type));
    document->GetDrawing()->SetFilePath(home.filePath(QStringLiteral("new.") + QLatin1String(type).left(3)));
    cEditorWindow* window = nullptr;
    if (QLatin1String(type) == QLatin1String("board"))
      window = new cBoardEditorWindow(document);
    else
      window = new cSchematicEditorWindow(document, 1);
    ClearCommandQueue(window->GetQueue());
    window->GetDrawWindow()->SetSurfaceSize(600, 400);
    return window;
  }

  cEditorWindow* OpenFixture(const char* name)
  {
    const QString path = home.filePath(QLatin1String(name));
    QFile::remove(path);
    EXPECT_TRUE(WriteFileBytes(path, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/") +
                                                   QLatin1String(name))));
    return OpenFileEditorWindow(path);
  }

  // The library window, editing the object named (or none for an empty name).
  cEditorWindow* OpenLibrary(const char* object)
  {
    cEditorWindow* window = OpenFixture("design.lbr");
    if (window && *object) {
      TypeCommandLine(window, QStringLiteral("EDIT %1").arg(QLatin1String(object)));
      ClearCommandQueue(window->GetQueue());
    }
    return window;
  }

  // The window's own start-up step, as it runs when the window takes its drawing.
  QStringList RunStartup(cEditorWindow* window)
  {
    answers.Clear();
    window->RunStartupScript();
    window->ProcessEvents();
    return answers.Texts();
  }

  QStringList Type(cEditorWindow* window, const QString& line)
  {
    answers.Clear();
    TypeCommandLine(window, line);
    return answers.Texts();
  }

  QTemporaryDir home;
  cScopedEnvironment kelvoHome{"KELVO_HOME", home.path()};
  // The program looks for kelvo.scr in the script folders; here they are the
  // installation's only.
  cScopedSetting scripts{QStringLiteral("Directories.Scr"), Installed("")};
  cScopedSetting project{QStringLiteral("Project.Dir"), QString()};
  cMessageAnswers answers;
};

struct tEditorKind {
  const char* what;
  std::function<cEditorWindow*(StartupScript&)> open;
  const char* prefix;  // of the presets that the window's DISPLAY popup keeps
  QStringList presets;
};

// Run by each kind of editor, the script says nothing, defines the presets of that kind
// and nothing else: the drawing writes the same, the undo log and the saved state are
// as they were, no other setting changes. Each preset then runs without a message and
// shows exactly its layers.
TEST_F(StartupScript, EachEditorGetsItsPresetsAndNothingElseChanges)
{
  const tEditorKind kinds[] = {
      {"board", [](StartupScript& t) { return t.NewWindow("board"); }, "Brd.",
       PresetEntries(kBoardTop, kBoardBottom, kBoardStandard)},
      {"board file", [](StartupScript& t) { return t.OpenFixture("design.brd"); }, "Brd.",
       PresetEntries(kBoardTop, kBoardBottom, kBoardStandard)},
      {"schematic", [](StartupScript& t) { return t.NewWindow("schematic"); }, "Sch.",
       PresetEntries(kSheet, kSheet, kSheet)},
      {"schematic file", [](StartupScript& t) { return t.OpenFixture("design.sch"); }, "Sch.",
       PresetEntries(kSheet, kSheet, kSheet)},
      {"library", [](StartupScript& t) { return t.OpenLibrary(""); }, "Lbr.", {}},
      {"package", [](StartupScript& t) { return t.OpenLibrary("R0805.pac"); }, "Lbr.",
       PresetEntries(kBoardTop, kBoardBottom, kBoardStandard)},
      {"symbol", [](StartupScript& t) { return t.OpenLibrary("R.sym"); }, "Lbr.",
       PresetEntries(kSymbol, kSymbol, kSymbol)},
      {"device set", [](StartupScript& t) { return t.OpenLibrary("R.dev"); }, "Lbr.",
       PresetEntries(kSymbol, kSymbol, kSymbol)},
  };
  for (const tEditorKind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    ClearPresets();
    cEditorWindow* window = kind.open(*this);
    ASSERT_NE(window, nullptr);
    ClearPresets();
    oDrawing* drawing = window->GetDrawing();
    cUndoHandler& undo = window->GetDrawWindow()->GetUndoHandler();
    const QString written = drawing->WriteString();
    const int steps = undo.GetStepCount();
    const bool canUndo = undo.CanUndo();
    const bool changed = drawing->IsChangedSinceSave();
    const QMap<QString, QString> others = OtherSettings(QLatin1String(kind.prefix));

    EXPECT_EQ(RunStartup(window), QStringList());
    EXPECT_EQ(StoredSets(QLatin1String(kind.prefix)), kind.presets);
    EXPECT_EQ(drawing->WriteString(), written);
    EXPECT_EQ(undo.GetStepCount(), steps);
    EXPECT_EQ(undo.CanUndo(), canUndo);
    EXPECT_EQ(drawing->IsChangedSinceSave(), changed);
    EXPECT_EQ(OtherSettings(QLatin1String(kind.prefix)), others);
    EXPECT_EQ(window->GetCurrentCommand(), nullptr);

    // A second run leaves the same presets.
    EXPECT_EQ(RunStartup(window), QStringList());
    EXPECT_EQ(StoredSets(QLatin1String(kind.prefix)), kind.presets);

    // Each preset shows its layers and hides the others, among the layers this editor
    // uses.
    for (int k = 0; k < kind.presets.size(); ++k) {
      SCOPED_TRACE(kPresetNames[k]);
      EXPECT_EQ(Type(window, QStringLiteral("DISPLAY %1").arg(QLatin1String(kPresetNames[k]))), QStringList());
      const QSet<int> wanted = Numbers(kind.presets[k].section(QLatin1Char(';'), 1).remove(QStringLiteral("None")));
      const cLayerInfo& table = drawing->GetSettings().GetLayerInfo();
      for (cObjectListIterator it(const_cast<cObjectList&>(drawing->GetLayers())); oAny* object = it.Current();
           it.Next()) {
        const int layer = object->GetLayer();
        if ((table.flags[layer] & (lfUsable | lfActive)) == (lfUsable | lfActive)) {
          EXPECT_EQ(table.IsShown(layer), wanted.contains(layer)) << "layer " << layer;
        }
      }
    }
    CloseEditorWindowsAndPanel();
  }
}

// The window runs the start-up script by itself when it takes its drawing, and the
// library window again for each kind of object it starts editing.
TEST_F(StartupScript, RunsWhenAnEditorTakesItsDrawing)
{
  // The control panel's way of opening a file, with its queue left to run.
  const QString board = home.filePath(QStringLiteral("design.brd"));
  ASSERT_TRUE(WriteFileBytes(board, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"))));
  auto* window = qobject_cast<cEditorWindow*>(OpenFileWindow(cControlPanel::Instance(), board, fwBackground));
  ASSERT_NE(window, nullptr);
  window->ProcessEvents();
  EXPECT_EQ(answers.Texts(), QStringList());
  EXPECT_EQ(StoredSets(QStringLiteral("Brd.")), PresetEntries(kBoardTop, kBoardBottom, kBoardStandard));
  CloseEditorWindowsAndPanel();

  cEditorWindow* library = OpenFixture("design.lbr");
  ASSERT_NE(library, nullptr);
  const struct {
    const char* edit;
    QStringList presets;
  } objects[] = {
      {"R.sym", PresetEntries(kSymbol, kSymbol, kSymbol)},
      {"TO92.pac", PresetEntries(kBoardTop, kBoardBottom, kBoardStandard)},
      {"BC547.dev", PresetEntries(kSymbol, kSymbol, kSymbol)},
  };
  for (const auto& object : objects) {
    SCOPED_TRACE(object.edit);
    EXPECT_EQ(Type(library, QStringLiteral("EDIT %1").arg(QLatin1String(object.edit))), QStringList());
    EXPECT_EQ(StoredSets(QStringLiteral("Lbr.")), object.presets);
  }
}

// The presets that the popup refers the user to kelvo.scr for are there: the popup lists
// them with the user's own, refuses to edit them with its message, and the Display
// dialog offers them and shows their layers.
TEST_F(StartupScript, ThePresetsAreInTheDisplayPopupAndTheDialog)
{
  const struct {
    const char* type;
    const char* prefix;
    bool boardSide;
    const char* top;
  } editors[] = {{"board", "Brd.", true, kBoardTop}, {"schematic", "Sch.", false, kSheet}};
  for (const auto& editor : editors) {
    SCOPED_TRACE(editor.type);
    ClearPresets();
    // A set of the user's own comes first and stays; an old preset is redefined in its
    // place.
    KelvoRc.Set(QLatin1String(editor.prefix) + QStringLiteral("CommandPopup.Display.1"), QStringLiteral("mine;None 1"));
    KelvoRc.Set(QLatin1String(editor.prefix) + QStringLiteral("CommandPopup.Display.2"),
                QStringLiteral("Preset_Bottom;None 16"));
    cEditorWindow* window = NewWindow(editor.type);
    ASSERT_EQ(RunStartup(window), QStringList());
    cMenuCommandPopup* popup = DisplayPopup(window);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetLabels(),
              (QStringList{"mine", "Preset_Bottom", "Preset_Top", "Preset_Standard", "Last"}));
    EXPECT_EQ(StoredSets(QLatin1String(editor.prefix)).first(), QStringLiteral("mine;None 1"));
    EXPECT_EQ(popup->GetParameters(QStringLiteral("Preset_Top")),
              QStringLiteral(" None %1").arg(QLatin1String(editor.top)));
    for (QAction* entry : popup->actions()) {
      if (entry->isSeparator() || entry->text() == QLatin1String("Last") || entry->text() == QLatin1String("New..."))
        continue;
      SCOPED_TRACE(entry->text().toStdString());
      const bool preset = entry->text().startsWith(QLatin1String("Preset_"));
      answers.Clear();
      EXPECT_EQ(popup->OffersContextMenu(entry), !preset);
      EXPECT_EQ(answers.Texts(), preset ? QStringList{"Please edit or remove preset layer groups in kelvo.scr"}
                                        : QStringList());
    }

    answers.Clear();
    cLayerInfo table = window->GetDrawing()->GetSettings().GetLayerInfo();
    {
      cMenuDisplay dialog(window, &table, editor.boardSide);
      QStringList offered;
      for (int i = 1; i < dialog.GetLayerSetBox()->count(); ++i)
        offered << dialog.GetLayerSetBox()->itemText(i);
      EXPECT_EQ(offered, (QStringList{"mine", "Preset_Bottom", "Preset_Standard", "Preset_Top"}));
      dialog.SetLayersByName(QStringLiteral("Preset_Top"));
      const QSet<int> top = Numbers(QLatin1String(editor.top));
      const cLayerSelectList* list = dialog.GetList();
      int shown = 0;
      for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const int layer = cLayerSelectList::GetRowLayer(list->topLevelItem(i));
        EXPECT_EQ(dialog.IsRowVisible(layer), top.contains(layer)) << "layer " << layer;
        shown += dialog.IsRowVisible(layer);
      }
      EXPECT_EQ(shown, top.size());
      dialog.reject();
    }
    EXPECT_EQ(answers.Texts(), QStringList());
    CloseEditorWindowsAndPanel();
  }
}

// What the presets mean, against the program's own layer tables: the bottom preset is
// the top one seen through the layers' mirror partners, and the standard preset shows
// what a new drawing shows, the inner copper layers besides in a board.
TEST_F(StartupScript, PresetsFollowTheSidesAndTheNewDrawingsLayers)
{
  cEditorWindow* board = NewWindow("board");
  ASSERT_EQ(RunStartup(board), QStringList());
  const cLayerInfo& table = board->GetDrawing()->GetSettings().GetLayerInfo();
  const QStringList sets = StoredSets(QStringLiteral("Brd."));
  ASSERT_EQ(sets.size(), 3);
  const QSet<int> top = Numbers(sets[0].section(QLatin1Char(';'), 1).remove(QStringLiteral("None")));
  const QSet<int> bottom = Numbers(sets[1].section(QLatin1Char(';'), 1).remove(QStringLiteral("None")));
  const QSet<int> standard = Numbers(sets[2].section(QLatin1Char(';'), 1).remove(QStringLiteral("None")));
  QSet<int> mirrored;
  for (int layer : top)
    mirrored.insert(table.mirror[layer] ? table.mirror[layer] : layer);
  EXPECT_EQ(mirrored, bottom);
  for (int layer : {1, 20, 21, 25, 27, 29, 31})
    EXPECT_TRUE(top.contains(layer)) << layer;
  for (int layer : top)
    EXPECT_FALSE(table.flags[layer] & lfBottom) << layer;

  QSet<int> shownByNew;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetDrawing()->GetLayers())); oAny* object = it.Current();
       it.Next())
    if ((table.flags[object->GetLayer()] & lfUsable) && object->ToLayer()->IsLayerVisible())
      shownByNew.insert(object->GetLayer());
  QSet<int> inner;
  for (int layer = 2; layer <= 15; ++layer)
    inner.insert(layer);
  EXPECT_EQ(standard, shownByNew + inner);

  cEditorWindow* schematic = NewWindow("schematic");
  ASSERT_EQ(RunStartup(schematic), QStringList());
  QSet<int> sheetShown;
  for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetDrawing()->GetLayers()));
       oAny* object = it.Current(); it.Next())
    if (object->GetLayer() >= 81 && object->ToLayer()->IsLayerVisible())
      sheetShown.insert(object->GetLayer());
  for (const QString& set : StoredSets(QStringLiteral("Sch.")))
    EXPECT_EQ(Numbers(set.section(QLatin1Char(';'), 1).remove(QStringLiteral("None"))), sheetShown) << qPrintable(set);
}

// The outline script draws the closed 100 x 80 mm rectangle on layer 20 and puts the
// grid back; in a schematic it does nothing. The board it made writes and reads back.
TEST_F(StartupScript, TheOutlineScriptDrawsTheBoardOutline)
{
  cEditorWindow* board = NewWindow("board");
  oDrawing* drawing = board->GetDrawing();
  const QString before = drawing->WriteString();
  static const QRegularExpression grid(QStringLiteral("<grid [^>]*>"));
  EXPECT_EQ(Type(board, QStringLiteral("SCRIPT '%1'").arg(Installed("outline-100x80.scr"))), QStringList());
  const QString after = drawing->WriteString();
  EXPECT_EQ(grid.match(after).captured(0), grid.match(before).captured(0));

  const QString path = home.filePath(QStringLiteral("outline.brd"));
  ASSERT_TRUE(WriteFileBytes(path, after.toUtf8()));
  cLogCapture log;
  std::unique_ptr<oDrawing> read(LoadDrawingFile(path, cFileLocation(path), false, false));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(log.Warnings(), QStringList());
  EXPECT_EQ(answers.Texts(), QStringList());
  const QString reread = read->WriteString();
  static const QRegularExpression wire(QStringLiteral("<wire ([^>]*)/>"));
  QStringList wires;
  for (auto it = wire.globalMatch(reread); it.hasNext();)
    wires << it.next().captured(1);
  EXPECT_EQ(wires, (QStringList{"x1=\"0\" y1=\"0\" x2=\"100\" y2=\"0\" width=\"0.1\" layer=\"20\"",
                                "x1=\"100\" y1=\"0\" x2=\"100\" y2=\"80\" width=\"0.1\" layer=\"20\"",
                                "x1=\"100\" y1=\"80\" x2=\"0\" y2=\"80\" width=\"0.1\" layer=\"20\"",
                                "x1=\"0\" y1=\"80\" x2=\"0\" y2=\"0\" width=\"0.1\" layer=\"20\""}));
  // Taken back, the wires are all it drew.
  cUndoHandler& undo = board->GetDrawWindow()->GetUndoHandler();
  EXPECT_TRUE(undo.CanUndo());
  for (int k = 0; k < 10 && undo.CanUndo(); ++k)
    TypeCommandLine(board, QStringLiteral("UNDO"));
  EXPECT_EQ(drawing->WriteString(), before);

  cEditorWindow* schematic = NewWindow("schematic");
  const QString sheet = schematic->GetDrawing()->WriteString();
  EXPECT_EQ(Type(schematic, QStringLiteral("SCRIPT '%1'").arg(Installed("outline-100x80.scr"))), QStringList());
  EXPECT_EQ(schematic->GetDrawing()->WriteString(), sheet);
}

// The colour script gives every layer the colour and fill of a new drawing, and leaves
// the user's own layers theirs.
TEST_F(StartupScript, TheColourScriptPutsTheNewDrawingsColoursBack)
{
  for (const char* type : {"board", "schematic"}) {
    SCOPED_TRACE(type);
    cEditorWindow* window = NewWindow(type);
    const QMap<int, QString> fresh = LayerColours(window->GetDrawing()->WriteString());
    ASSERT_GT(fresh.size(), 10);
    QStringList scramble{QStringLiteral("LAYER 200 mine"), QStringLiteral("SET COLOR_LAYER 200 13")};
    for (auto it = fresh.cbegin(); it != fresh.cend(); ++it)
      scramble << QStringLiteral("SET COLOR_LAYER %1 12; SET FILL_LAYER %1 9").arg(it.key());
    for (const QString& line : scramble)
      ASSERT_EQ(Type(window, line), QStringList()) << qPrintable(line);
    QMap<int, QString> scrambled = LayerColours(window->GetDrawing()->WriteString());
    ASSERT_NE(scrambled, fresh);
    EXPECT_EQ(Type(window, QStringLiteral("SCRIPT '%1'").arg(Installed("default-colours.scr"))), QStringList());
    QMap<int, QString> expected = fresh;
    expected.insert(200, scrambled.value(200));
    EXPECT_EQ(LayerColours(window->GetDrawing()->WriteString()), expected);
    EXPECT_EQ(scrambled.value(200).section(QLatin1Char('/'), 0, 0), QStringLiteral("13"));
  }
  cEditorWindow* library = OpenLibrary("R0805.pac");
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(Type(library, QStringLiteral("SCRIPT '%1'").arg(Installed("default-colours.scr"))), QStringList());
  cEditorWindow* symbol = OpenLibrary("R.sym");
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(Type(symbol, QStringLiteral("SCRIPT '%1'").arg(Installed("default-colours.scr"))), QStringList());
}

// Every script of the installation has the header the script browser shows.
TEST(InstalledScripts, EachHasAHeaderOfWhatItDoes)
{
  const QDir folder(InstalledPath(QLatin1String(kScripts)));
  const QStringList scripts = folder.entryList({QStringLiteral("*.scr")}, QDir::Files);
  EXPECT_TRUE(scripts.contains(QStringLiteral("kelvo.scr"))) << scripts.join(' ').toStdString();
  EXPECT_GE(scripts.size(), 4);
  for (const QString& name : scripts) {
    SCOPED_TRACE(name.toStdString());
    const QList<QByteArray> lines = ReadFileBytes(folder.filePath(name)).split('\n');
    ASSERT_GT(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("# <b>")) << lines[0].constData();
    EXPECT_TRUE(lines[1].startsWith("# ")) << lines[1].constData();
  }
}

// ---------------------------------------------------------------------------------
// The program as a user starts it

struct tRun {
  QTemporaryDir work;
  QString Home() const { return work.filePath(QStringLiteral("home")); }
  // The user's folders exist, so the first start asks nothing.
  QString UserScripts() const { return work.filePath(QStringLiteral("docs/KELVO/scripts")); }
  QString Settings() const { return Home() + QStringLiteral("/data/Kelvo/settings/9.6.2/kelvorc"); }
  cProcessOptions Options() const
  {
    cProcessOptions options;
    options.home = Home();
    options.timeoutMs = 120000;
    options.environment.insert(QStringLiteral("KELVO_HOME"), work.filePath(QStringLiteral("docs")));
    return options;
  }
  bool Prepare() const
  {
    for (const char* folder : {"scripts", "design rules", "libraries", "projects", "cam", "ulps", "spice",
                               "design blocks"})
      if (!QDir().mkpath(work.filePath(QStringLiteral("docs/KELVO/")) + QLatin1String(folder)))
        return false;
    return QDir().mkpath(Home());
  }
  // What the run said, without the platform's notes.
  static QString Said(const cProcessResult& run) { return SaidByRun(run, true); }
  // The stored board presets of the settings file the run left.
  QStringList BoardPresets() const
  {
    QStringList presets;
    static const QRegularExpression entry(QStringLiteral("^Brd\\.CommandPopup\\.Display\\.\\d+ = \"(.*)\"$"),
                                          QRegularExpression::MultilineOption);
    for (auto it = entry.globalMatch(QString::fromUtf8(ReadFileBytes(Settings()))); it.hasNext();)
      presets << it.next().captured(1);
    return presets;
  }
};

// A board opened in a window run gets the presets from the installation's kelvo.scr,
// found in the script folders after the user's; a kelvo.scr of the user's own is found
// first, and the option -S names another script.
TEST(StartupScriptProcess, AWindowRunFindsTheStartupScriptAsTheProgramLooksForIt)
{
  const struct {
    const char* what;
    const char* userScript;  // the user's own kelvo.scr, if any
    bool option;             // -S names a script of the work folder
    QStringList presets;
  } cases[] = {
      {"the installation's", nullptr, false, PresetEntries(kBoardTop, kBoardBottom, kBoardStandard)},
      {"the user's own", "BRD:\nDISPLAY = mine None 1;\n", false, {"mine; None 1"}},
      {"named by -S", nullptr, true, {"other; None 16"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tRun run;
    ASSERT_TRUE(run.Prepare());
    if (c.userScript) {
      ASSERT_TRUE(WriteFileBytes(run.UserScripts() + QStringLiteral("/kelvo.scr"), c.userScript));
    }
    const QString other = run.work.filePath(QStringLiteral("other.scr"));
    ASSERT_TRUE(WriteFileBytes(other, "BRD:\nDISPLAY = other None 16;\n"));
    const QString board = run.work.filePath(QStringLiteral("design.brd"));
    ASSERT_TRUE(WriteFileBytes(board, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"))));
    cProcessOptions options = run.Options();
    options.environment.insert(QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS"), QStringLiteral("3000"));
    QStringList arguments;
    if (c.option)
      arguments << QStringLiteral("-S") << other;
    arguments << board;
    const cProcessResult result = RunKelvo(arguments, options);
    ASSERT_TRUE(result.started);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
    EXPECT_TRUE(result.standardError.contains("visible window: ")) << result.standardError.constData();
    EXPECT_EQ(tRun::Said(result), QString());
    EXPECT_EQ(run.BoardPresets(), c.presets) << ReadFileBytes(run.Settings()).constData();
    // Opening the board changed nothing in it.
    EXPECT_EQ(ReadFileBytes(board), ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd")));
  }
}

// The design rules' parameters of a written board, by name.
QMap<QString, QString> RuleParameters(const QString& xml)
{
  static const QRegularExpression param(QStringLiteral("<param name=\"([^\"]*)\" value=\"([^\"]*)\"/>"));
  QMap<QString, QString> parameters;
  for (auto it = param.globalMatch(xml); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    parameters.insert(match.captured(1), match.captured(2));
  }
  return parameters;
}

QStringList Wires(const QString& xml)
{
  static const QRegularExpression wire(QStringLiteral("<wire ([^>]*)/>"));
  QStringList wires;
  for (auto it = wire.globalMatch(xml); it.hasNext();)
    wires << it.next().captured(1);
  return wires;
}

// The scripts named by their bare names in a headless run: each runs in its editor
// without a word, and the board it wrote reads back with the program's reader showing
// what the script says it does, and nothing else changed against a run without it.
TEST(InstalledScriptsProcess, EachRunsHeadlessAndTheWrittenBoardReadsBack)
{
  tRun run;
  ASSERT_TRUE(run.Prepare());
  const QString fixture = QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd");
  // The board as a run without a script writes it: the fixture, and a new board.
  std::map<bool, QString> plain;
  const struct {
    const char* what;
    bool newBoard;
    const char* commands;
    std::function<void(oDrawing*, const QString& plain)> check;
  } cases[] = {
      {"no script, the fixture", false, "WRITE; QUIT", nullptr},
      {"no script, a new board", true, "WRITE; QUIT", nullptr},
      {"the start-up script, named", false, "SCRIPT kelvo; WRITE; QUIT",
       [](oDrawing* board, const QString& plain) { EXPECT_EQ(board->WriteString(), plain); }},
      {"four layers", true, "SCRIPT four-layers; WRITE; QUIT",
       [](oDrawing* board, const QString& plain) {
         const cDesignRules* rules = board->GetDesignRules();
         ASSERT_NE(rules, nullptr);
         EXPECT_EQ(rules->GetLayerSetup(), QStringLiteral("(1+2*15+16)"));
         EXPECT_EQ(rules->GetName(), QStringLiteral("default *"));
         int thickness = 0;
         for (int layer : {1, 2, 15, 16})
           thickness += rules->mtCopper[layer - 1];
         for (int layer : {1, 2, 15})
           thickness += rules->mtIsolate[layer - 1];
         EXPECT_EQ(thickness, 320000 * 16 / 10) << "1.6 mm";
         for (int number = 1; number <= 16; ++number) {
           const oLayer* layer = board->FindLayer(number);
           ASSERT_NE(layer, nullptr) << number;
           const bool used = number == 1 || number == 2 || number == 15 || number == 16;
           EXPECT_EQ(layer->IsActive(), used) << number;
           if (used) {
             EXPECT_TRUE(layer->IsLayerVisible()) << number;
           }
         }
         // The other rules are the board's own still.
         QMap<QString, QString> merged = RuleParameters(board->WriteString());
         QMap<QString, QString> own = RuleParameters(plain);
         ASSERT_GT(own.size(), 40);
         for (const char* name : {"layerSetup", "mtIsolate"}) {
           EXPECT_NE(merged.take(QLatin1String(name)), own.take(QLatin1String(name))) << name;
         }
         EXPECT_EQ(merged, own);
       }},
      {"outline", true, "SCRIPT outline-100x80; WRITE; QUIT",
       [](oDrawing* board, const QString& plain) {
         EXPECT_EQ(Wires(plain), QStringList());
         EXPECT_EQ(Wires(board->WriteString()),
                   (QStringList{"x1=\"0\" y1=\"0\" x2=\"100\" y2=\"0\" width=\"0.1\" layer=\"20\"",
                                "x1=\"100\" y1=\"0\" x2=\"100\" y2=\"80\" width=\"0.1\" layer=\"20\"",
                                "x1=\"100\" y1=\"80\" x2=\"0\" y2=\"80\" width=\"0.1\" layer=\"20\"",
                                "x1=\"0\" y1=\"80\" x2=\"0\" y2=\"0\" width=\"0.1\" layer=\"20\""}));
       }},
      {"colours", false, "SET COLOR_LAYER 1 12; SET FILL_LAYER 21 5; SCRIPT default-colours; WRITE; QUIT",
       [](oDrawing* board, const QString& plain) {
         const QMap<int, QString> colours = LayerColours(board->WriteString());
         EXPECT_EQ(colours.value(1), QStringLiteral("4/1"));
         EXPECT_EQ(colours.value(21), QStringLiteral("7/1"));
         EXPECT_EQ(colours, LayerColours(plain));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString board = run.work.filePath(QStringLiteral("board.brd"));
    QFile::remove(board);
    if (!c.newBoard) {
      ASSERT_TRUE(WriteFileBytes(board, ReadFileBytes(fixture)));
    }
    cProcessOptions options = run.Options();
    // The commands end the run; no window is closed under a running script.
    options.environment.insert(QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS"), QString());
    const cProcessResult result = RunKelvo({QStringLiteral("-C"), QLatin1String(c.commands), board}, options);
    ASSERT_TRUE(result.started);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
    EXPECT_EQ(tRun::Said(result), QString());
    ASSERT_TRUE(QFileInfo::exists(board));
    EXPECT_EQ(XmlLintErrors(board), QString());
    cMessageAnswers answers;
    cLogCapture log;
    std::unique_ptr<oDrawing> drawing(LoadDrawingFile(board, cFileLocation(board), false, false));
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(answers.Texts(), QStringList());
    EXPECT_EQ(log.Warnings(), QStringList());
    if (c.check)
      c.check(drawing.get(), plain[c.newBoard]);
    else
      plain[c.newBoard] = drawing->WriteString();
  }
}

}  // namespace StartupScriptTest
