// Opening the objects of a library for editing: creating missing ones, what opening
// resets and keeps, and stepping through the objects of one kind.
#include "Document/Document.h"
#include "Document/DocumentManager.h"
#include "commands/commands.h"
#include "commands/scriptreader.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindowcore.h"
#include "editor/liblistwidget.h"
#include "editor/editorwindows.h"
#include "filelocation.h"
#include "kelvorc.h"
#include "managed_folder_rights.h"
#include "library_window.h"
#include "message_answers.h"
#include "messages.h"
#include "model/dflayers.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_grid.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_symbol.h"
#include "scoped_setting.h"
#include "settings.h"
#include "u_ctrl/bannernotification.h"
#include "u_ctrl/commandpopup.h"

#include <QLabel>
#include <QString>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace LibraryOpeningTest {

// An open script makes the program count a script as running.
struct tRunningScript {
  // Holds the script open for as long as the object lives, so a test limits the running script by
  // the scope of this object.
  tRunningScript()
  {
    // A QTemporaryFile has a name only once it has been opened, and the reader below needs that
    // name.
    EXPECT_TRUE(file.open());
    file.write("grid mm;\n");
    // The reader opens the file by name, apart from this handle, so text still in the buffer would
    // be missing from what it reads.
    file.flush();
    reader = std::make_unique<cScriptReader>(file.fileName());
    EXPECT_TRUE(reader->Open());
  }
  // The file comes before the reader so that it is destroyed after it: the reader is gone before
  // the temporary file is removed.
  QTemporaryFile file;
  std::unique_ptr<cScriptReader> reader;
};


// A missing object is created without a question while a script runs, and otherwise only after a
// Yes. Each case gets a library of its own, so an object created by one is still missing for the
// next; NEWDEV is used three times that way.
TEST(LibraryOpening, CreatingMissingObjects)
{
  struct tCase {
    const char* name;
    bool script;
    int answer;   // to the question, when one is asked
    std::function<bool(cEditorWindow&, const QString&)> open;
    std::function<oAny*(oLibrary*, const QString&)> find;
    const char* question;  // empty: no question
    bool created;
  };
  const auto editDeviceSet = [](cEditorWindow& w, const QString& n) { return w.EditDeviceSet(n); };
  const auto editFootprint = [](cEditorWindow& w, const QString& n) { return w.EditFootprint(n); };
  const auto editSymbol = [](cEditorWindow& w, const QString& n) { return w.EditSymbol(n); };
  const auto findDeviceSet = [](oLibrary* l, const QString& n) -> oAny* { return l->FindDeviceSet(n); };
  const auto findFootprint = [](oLibrary* l, const QString& n) -> oAny* { return l->FindPackage(n); };
  const auto findSymbol = [](oLibrary* l, const QString& n) -> oAny* { return l->FindSymbol(n); };
  // An answer of 0 means that none is prepared, which fits the script cases, where the question
  // has to be empty as well.
  const tCase cases[] = {
    {"NEWDEV", true, 0, editDeviceSet, findDeviceSet, "", true},
    {"NEWDEV", false, mbYes, editDeviceSet, findDeviceSet, "Create new device 'NEWDEV'?", true},
    {"NEWDEV", false, mbNo, editDeviceSet, findDeviceSet, "Create new device 'NEWDEV'?", false},
    {"NEWFPT", false, mbYes, editFootprint, findFootprint, "Create new footprint 'NEWFPT'?", true},
    {"NEWFPT", false, mbNo, editFootprint, findFootprint, "Create new footprint 'NEWFPT'?", false},
    {"NEWSYM", true, 0, editSymbol, findSymbol, "", true},
    {"NEWSYM", false, mbNo, editSymbol, findSymbol, "Create new symbol 'NEWSYM'?", false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.script ? " in a script" : c.answer == mbYes ? " Yes" : " No"));
    tLibraryWindow lbr;
    cMessageAnswers answers;
    // An object already open, and an undo step, that a refusal must leave alone.
    ASSERT_TRUE(lbr.window->EditSymbol(QStringLiteral("X")));
    // The open symbol and its undo step are the state to compare with. After a refusal both must
    // be as before; after a creation the new object is current and the steps are gone.
    oAny* before = lbr.drawing()->GetCurrentObject();
    lbr.drawing()->BeginUndoStep(QStringLiteral("Change"));
    lbr.drawing()->GetWindowUndoHandler()->AddChangeEvent(before, before->Duplicate());
    lbr.drawing()->EndUndoStep();
    const int stepsBefore = lbr.undoSteps();
    // Without a step recorded here, the later check for 0 steps would hold even if opening cleared
    // nothing.
    ASSERT_GT(stepsBefore, 0);
    if (c.answer)
      answers.Answer(c.answer);
    bool opened = false;
    {
      // The pointer is null for cases without a script. The braces end the script right after the
      // opening, before anything is checked.
      std::unique_ptr<tRunningScript> script(c.script ? new tRunningScript : nullptr);
      opened = c.open(*lbr.window, QString::fromLatin1(c.name));
    }
    ClearCommandQueue(lbr.window->GetQueue());
    EXPECT_EQ(opened, c.created);
    // An empty text means that no question is expected, so the first character decides which check
    // applies.
    if (*c.question) {
      ASSERT_EQ(answers.Messages().size(), 1);
      EXPECT_EQ(answers.Messages().first().text, QString::fromLatin1(c.question));
    } else {
      EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('|')).toStdString();
    }
    oAny* object = c.find(lbr.library(), QString::fromLatin1(c.name));
    if (!c.created) {
      EXPECT_FALSE(object);
      EXPECT_EQ(lbr.drawing()->GetCurrentObject(), before);
      EXPECT_EQ(lbr.undoSteps(), stepsBefore);
      continue;
    }
    ASSERT_TRUE(object);
    EXPECT_EQ(lbr.drawing()->GetCurrentObject(), object);
    EXPECT_EQ(lbr.undoSteps(), 0);
    // The conversion gives null for footprints and symbols, so this concerns device sets only. A
    // new one starts with exactly one device, whose name is empty.
    if (oDeviceSet* deviceSet = object->ToDeviceSet()) {
      ASSERT_EQ(deviceSet->GetDevices().Count(), 1);
      EXPECT_EQ(deviceSet->GetDevices().First()->GetName(), QString());
    }
  }
}

// A change of kind sets the layer and the grid to the defaults of the new kind; opening another
// object of the same kind leaves them alone. The mode, the snapping and the usable layers are
// checked after every step.
TEST(LibraryOpening, WhatOpeningResetsAndKeeps)
{
  cMessageAnswers answers;
  tLibraryWindow lbr;
  cDrawingSettings& settings = lbr.drawing()->GetSettings();
  const oGrid board = MakeBoardDefaultGrid();
  const oGrid schematic = MakeSchematicDefaultGrid();
  // Put into the drawing before an opening, this grid shows whether the opening replaced it or
  // kept it.
  const oGrid odd(2, 1, unitMm, 0.5, unitMm, false, gsLines);
  struct tStep {
    const char* what;
    const char* symbol;     // else footprint
    const char* name;
    bool changeFirst;       // an odd grid and layer 95 before opening
    int mode;
    int layer;
    const oGrid* grid;
  };
  // The order matters, as each step starts from the kind opened before it. A1 follows a footprint,
  // so layer 95 gives way to 94 and the odd grid to the schematic one. A2 follows a symbol, so 95
  // and the odd grid stay. SO8 changes the kind again and brings back layer 21 and the board grid.
  const tStep steps[] = {
    {"a footprint", nullptr, "R0805", false, emFootprint, 21, &board},
    {"a symbol after a footprint", "A1", nullptr, true, emSymbol, 94, &schematic},
    {"a second symbol keeps layer and grid", "A2", nullptr, true, emSymbol, 95, &odd},
    {"a footprint after a symbol", nullptr, "SO8", true, emFootprint, 21, &board},
  };
  for (const tStep& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.changeFirst) {
      lbr.drawing()->GetGrid().CopyValuesFrom(odd);
      settings.SetCurrentLayer(95);
    }
    // Exactly one of the two names is set in a step, and a null symbol selects the footprint.
    const bool opened = s.symbol ? lbr.window->EditSymbol(QString::fromLatin1(s.symbol))
                                 : lbr.window->EditFootprint(QString::fromLatin1(s.name));
    ClearCommandQueue(lbr.window->GetQueue());
    ASSERT_TRUE(opened);
    EXPECT_EQ(settings.GetMode(), s.mode);
    EXPECT_EQ(settings.GetCurrentLayer(), s.layer);
    EXPECT_DOUBLE_EQ(lbr.drawing()->GetGrid().GetDistance(), s.grid->GetDistance());
    EXPECT_EQ(lbr.drawing()->GetGrid().GetUnitDist(), s.grid->GetUnitDist());
    EXPECT_DOUBLE_EQ(lbr.drawing()->GetGrid().GetAltDistance(), s.grid->GetAltDistance());
    // The snapping follows the drawing's grid.
    cGridSnap expected;
    // The expected snap is derived from the same grid with the same function, so the test holds no
    // step size of its own.
    expected.SetFromGrid(*s.grid);
    EXPECT_DOUBLE_EQ(settings.GetGridSnap().GetStep(0), expected.GetStep(0));
    // The editor's layers: footprints all but 88 to 99, symbols from 81 on.
    const uint8_t* flags = settings.GetLayerInfo().flags;
    const bool footprint = s.mode == emFootprint;
    EXPECT_EQ((flags[1] & lfUsable) != 0, footprint);
    EXPECT_EQ((flags[80] & lfUsable) != 0, footprint);
    EXPECT_EQ((flags[90] & lfUsable) != 0, !footprint);
    EXPECT_EQ((flags[94] & lfUsable) != 0, !footprint);
    EXPECT_NE(flags[100] & lfUsable, 0);
    // While an object is being edited the contents lists are hidden. isVisibleTo answers relative
    // to the window, so this also works when the window itself is not on screen.
    EXPECT_FALSE(lbr.window->GetCore()->GetList(1)->parentWidget()->isVisibleTo(lbr.window.get()));
  }
  EXPECT_TRUE(answers.Messages().isEmpty());
}

// The order of the signals is part of the check: state -1 first, then the object, then the state
// of its kind, and the drawing type last. For the device set B that is -1, device B, 2 and type
// 32.
TEST(LibraryOpening, SignalsAndThePopupOfTheKind)
{
  tLibraryWindow lbr;
  QStringList heard;
  // Goes before what it records: the window still talks when it closes.
  QObject listener;
  QObject::connect(lbr.window.get(), &cEditorWindow::StateChange, &listener, [&](int state) { heard << QString::number(state); });
  QObject::connect(lbr.window.get(), &cEditorWindow::DeviceChanged, &listener, [&](oAny* object, bool editing) {
    heard << QStringLiteral("device %1 %2").arg(object ? object->GetName() : QString()).arg(editing);
  });
  QObject::connect(lbr.window.get(), &cEditorWindow::DrawingTypeChanged, &listener,
                   [&](int type) { heard << QStringLiteral("type %1").arg(type); });
  struct tCase {
    std::function<bool()> open;
    QStringList expected;
    int popup;
    const char* name;
  };
  const tCase cases[] = {
    {[&] { return lbr.window->EditDeviceSet(QStringLiteral("B")); },
     {"-1", "device B 1", "2", "type 32"}, 2, "B"},
    {[&] { return lbr.window->EditFootprint(QStringLiteral("R0603")); },
     {"-1", "device R0603 1", "1", "type 16"}, 3, "R0603"},
    {[&] { return lbr.window->EditSymbol(QStringLiteral("A10")); },
     {"-1", "device A10 1", "0", "type 8"}, 4, "A10"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops what earlier openings reported, so the list holds only the signals of this one.
    heard.clear();
    ASSERT_TRUE(c.open());
    ClearCommandQueue(lbr.window->GetQueue());
    EXPECT_EQ(heard, c.expected);
    cMenuCommandPopup* popup = lbr.window->GetCommandPopup(c.popup);
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->GetLabels().contains(QString::fromLatin1(c.name)))
      << popup->GetLabels().join(QLatin1Char('|')).toStdString();
  }
}

// The technology serves as a probe: TECHNOLOGY goes to the chosen variant, so the variant that has
// XX afterwards is the one that was chosen when the device set was opened again.
TEST(LibraryOpening, ADeviceSetOpenedAgainKeepsItsChosenVariant)
{
  struct tCase {
    const char* what;
    const char* line;
    const char* deviceSet;
    const char* variant;  // the one that gets the technology
  } cases[] = {
    {"back from a symbol", "EDIT B.dev; PACKAGE SO; EDIT A1.sym; EDIT B.dev; TECHNOLOGY XX;", "B", "SO"},
    {"opened twice", "EDIT B.dev; PACKAGE SO; EDIT B.dev; TECHNOLOGY XX;", "B", "SO"},
    {"the variant chosen last", "EDIT B.dev; PACKAGE SO; PACKAGE 0603; EDIT A1.sym; EDIT B.dev; TECHNOLOGY XX;", "B",
     "0603"},
    // A new device set has only its unnamed variant.
    {"a new device set", "EDIT B.dev; PACKAGE SO; EDIT NEW.dev; TECHNOLOGY XX;", "NEW", ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tLibraryWindow lbr;
    cMessageAnswers answers;
    // A Yes stands ready for a question about creating an object, as the line that edits NEW.dev
    // names a device set the library does not have.
    answers.Answer(mbYes);
    lbr.window->slotCommand(QString::fromLatin1(c.line));
    // Runs the commands that slotCommand queued; the library is looked at only after that.
    lbr.window->ProcessEvents();
    ClearCommandQueue(lbr.window->GetQueue());
    oDeviceSet* deviceSet = lbr.library()->FindDeviceSet(QString::fromLatin1(c.deviceSet));
    ASSERT_TRUE(deviceSet);
    EXPECT_EQ(lbr.drawing()->GetCurrentObject(), deviceSet);
    QStringList withXX;
    // Collects every variant that has the technology, not just the expected one, so a second
    // variant that got it by mistake makes the comparison fail.
    for (cObjectListIterator it(deviceSet->GetDevices()); oAny* any = it.Current(); it.Next())
      if (const oDevice* device = any->ToDevice(); device && device->HasTechnology(QStringLiteral("XX")))
        withXX << device->GetName();
    // For NEW the expected list holds one empty string, the name of its unnamed variant. It is not
    // an empty list, which would mean that no variant got the technology.
    EXPECT_EQ(withXX, QStringList{QString::fromLatin1(c.variant)});
  }
}

TEST(LibraryOpening, MissingPaletteKeyIsStoredAsOne)
{
  tLibraryWindow lbr;
  // A null value takes the key away for the length of the test, as the assertion below confirms.
  cScopedSetting palette("Brd.Palette", nullptr);
  ASSERT_FALSE(KelvoRc.Contains(QStringLiteral("Brd.Palette")));
  // The palette is set to 2 first, so the 1 found later must come from opening the footprint and
  // not from the state before.
  lbr.window->GetDrawWindow()->SetPaletteType(2);
  ASSERT_TRUE(lbr.window->EditFootprint(QStringLiteral("R0805")));
  EXPECT_EQ(lbr.window->GetDrawWindow()->GetPaletteType(), 1);
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Brd.Palette")), QStringLiteral("1"));
}

// Stepping follows the order in which A2 comes before A10. It does not wrap round: at either end
// slotSelectNext returns false and the current object stays, so X forward still has X open.
TEST(LibraryOpening, NextAndPreviousInNaturalOrder)
{
  struct tCase {
    const char* from;
    bool forward;
    const char* to;  // null: there is none
  };
  const tCase cases[] = {
    {"A1", true, "A2"}, {"A2", true, "A10"}, {"A10", true, "X"},
    {"A10", false, "A2"}, {"A1", false, nullptr}, {"X", true, nullptr},
  };
  tLibraryWindow lbr;
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.from) + (c.forward ? " forward" : " backward"));
    // Every case opens its own starting symbol, so none depends on where the one before it ended.
    ASSERT_TRUE(lbr.window->EditSymbol(QString::fromLatin1(c.from)));
    const bool stepped = lbr.window->slotSelectNext(c.forward);
    ClearCommandQueue(lbr.window->GetQueue());
    EXPECT_EQ(stepped, c.to != nullptr);
    EXPECT_EQ(lbr.drawing()->GetCurrentObject()->GetName(), QString::fromLatin1(c.to ? c.to : c.from));
  }
}

// With no library, or no object being edited, the calls return false and stay silent: no message
// may appear.
TEST(LibraryOpening, NoLibraryNoObject)
{
  cMessageAnswers answers;
  cEditorWindow board(wkBoard);
  EXPECT_FALSE(board.EditFootprint(QStringLiteral("R0805")));
  EXPECT_FALSE(board.slotSelectNext(true));
  tLibraryWindow lbr;
  // Nothing is being edited yet: there is nothing to step from.
  EXPECT_FALSE(lbr.window->slotSelectNext(true));
  EXPECT_TRUE(answers.Messages().isEmpty());
}

// Updating the lists goes back from the object to the contents: there is no current object, the
// undo steps are gone, the lists are shown and the canvas is hidden.
TEST(LibraryOpening, UpdatingTheListsEndsTheEditing)
{
  tLibraryWindow lbr;
  ASSERT_TRUE(lbr.window->EditFootprint(QStringLiteral("R0805")));
  ClearCommandQueue(lbr.window->GetQueue());
  // Gives the undo handler a step, so that finding 0 steps afterwards means that updating the
  // lists removed it.
  lbr.drawing()->BeginUndoStep(QStringLiteral("Change"));
  oAny* footprint = lbr.drawing()->GetCurrentObject();
  lbr.drawing()->GetWindowUndoHandler()->AddChangeEvent(footprint, footprint->Duplicate());
  lbr.drawing()->EndUndoStep();
  QStringList heard;
  QObject listener;
  // Connected only after the footprint was opened, so the one signal heard, type 4, comes from
  // updating the lists.
  QObject::connect(lbr.window.get(), &cEditorWindow::DrawingTypeChanged, &listener,
                   [&](int type) { heard << QString::number(type); });
  lbr.window->slotUpdateLists();
  ClearCommandQueue(lbr.window->GetQueue());
  EXPECT_EQ(lbr.drawing()->GetCurrentObject(), nullptr);
  EXPECT_EQ(heard, QStringList{QStringLiteral("4")});
  EXPECT_EQ(lbr.undoSteps(), 0);
  cEditorWindowCore* core = lbr.window->GetCore();
  EXPECT_TRUE(core->GetList(1)->parentWidget()->isVisibleTo(lbr.window.get()));
  EXPECT_FALSE(lbr.window->GetDrawWindow()->isVisibleTo(lbr.window.get()));
  EXPECT_EQ(core->GetList(1)->topLevelItemCount(), 6);
}

TEST(LibraryOpening, AttachingAManagedLibraryTellsItsState)
{
  struct tCase {
    const char* what;
    bool managed;
    bool editable;
    bool readOnly;
  };
  const tCase cases[] = {
    {"a local library", false, true, false},
    {"an editable managed library", true, true, false},
    {"a managed library the user may not edit", true, false, true},
  };
  const QString urn = QStringLiteral("urn:velm.kelvo:library:77/4");
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Both window settings are taken away for each case, so a stored layout or position does not
    // affect what is visible.
    cScopedSetting layout("Window.Lbr.Layout", nullptr);
    cScopedSetting position("Window.Lbr.Position", nullptr);
    const ManagedRef document = OpenContentsLibrary();
    ASSERT_TRUE(document);
    // Declared outside the condition, so that the rights last through the whole case, and before
    // the window, so that they are destroyed after it.
    std::unique_ptr<tManagedLibraryRights> rights;
    if (c.managed) {
      cFileLocation location(document->GetDrawing()->GetFilePath());
      location.kind = cFileLocation::flManagedItem;
      location.urn = urn;
      location.displayName = QStringLiteral("contents");
      // The location and the rights must be in place before SetDocument, because attaching the
      // library is what reports the state and shows the banner.
      document->GetDrawing()->GetLibrary()->SetFileLocation(location);
      // The number 77 is the library's in the urn above, library:77/4, without the version.
      rights = std::make_unique<tManagedLibraryRights>(location, location.GetFilePath(), 77, c.editable);
    }
    // The window starts without a document, so the listeners can be connected before the library
    // is attached and hear its signals from the first one on.
    cLibraryEditorWindow window(ManagedRef(), false);
    QStringList heard;
    QObject listener;
    QObject::connect(&window, qOverload<bool, bool, bool>(&cEditorWindow::IsManagedChanged), &listener,
                     [&](bool managed, bool, bool readOnly) {
                       heard << QStringLiteral("managed %1 read-only %2").arg(managed).arg(readOnly);
                     });
    QObject::connect(&window, &cEditorWindow::DrawingTypeChanged, &listener,
                     [&](int type) { heard << QStringLiteral("type %1").arg(type); });
    window.SetDocument(document);
    ClearCommandQueue(window.GetQueue());
    // The drawing type is told before the managed state, and each exactly once. A local library is
    // reported too, as managed 0 read-only 0.
    EXPECT_EQ(heard, (QStringList{QStringLiteral("type 4"),
                                  QStringLiteral("managed %1 read-only %2").arg(c.managed).arg(c.readOnly)}));
    EXPECT_EQ(window.IsReadOnly(), c.readOnly);
    const QString notice = window.GetCore()->GetBanner()->GetMessageLabel()->text();
    EXPECT_EQ(notice.contains(QLatin1String("Library is opened in read-only mode.")), c.readOnly)
      << notice.toStdString();
    EXPECT_TRUE(window.GetCore()->GetList(0)->parentWidget()->isVisibleTo(&window));
  }
}

// Unlike in the test before, the library is already attached when its location changes, so
// EmitManagedState and ShowReadOnlyBanner are called to bring listeners and banner up to date.
TEST(LibraryOpening, AChangedLocationIsToldAndThe3dRowsOfAnAssetAreSelected)
{
  tLibraryWindow lbr;
  cLibraryEditorWindow& window = *lbr.window;
  QStringList heard;
  QObject listener;
  QObject::connect(&window, qOverload<bool, bool, bool>(&cEditorWindow::IsManagedChanged), &listener,
                   [&](bool managed, bool modified, bool readOnly) {
                     heard << QStringLiteral("managed %1 modified %2 read-only %3").arg(managed).arg(modified).arg(readOnly);
                   });
  const QString notice = QStringLiteral("Library is opened in read-only mode.");
  const auto banner = [&] { return window.GetCore()->GetBanner()->GetMessageLabel()->text(); };
  ASSERT_FALSE(banner().contains(notice));

  // The control panel made the library a managed one that the user may not edit.
  const QString urn = QStringLiteral("urn:velm.kelvo:library:78/2");
  cFileLocation location(lbr.drawing()->GetFilePath());
  location.kind = cFileLocation::flManagedItem;
  location.urn = urn;
  location.flag = 1;
  location.displayName = QStringLiteral("contents");
  lbr.library()->SetFileLocation(location);
  // Held by a pointer so that the rights can be ended before the end of the test. They have to
  // last until the state has been sent and the banner shown.
  auto rights = std::make_unique<tManagedLibraryRights>(location, location.GetFilePath(), 78, false);
  window.EmitManagedState();
  EXPECT_EQ(heard, QStringList{QStringLiteral("managed 1 modified 1 read-only 1")});
  window.ShowReadOnlyBanner();
  EXPECT_TRUE(banner().contains(notice)) << banner().toStdString();
  rights.reset();

  // The one 3D package, urn:velm.kelvo:package:800/1.
  cLibListWidget* list = window.GetCore()->GetList(2);
  // The loop below looks at row 0 only, which is enough as long as this is the one row.
  ASSERT_EQ(list->topLevelItemCount(), 1);
  struct tCase {
    const char* id;
    int rows;
  } cases[] = {{"801", 0}, {"", 0}, {"800/1", 0}, {"800", 1}};
  // The id is the package's number without its version: 800 selects the row of package:800/1,
  // while 800/1 itself selects nothing. An empty id matches no row either. The result is the
  // number of rows selected.
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.id);
    // Without this, a row selected by an earlier id would still be selected when the next one is
    // tried.
    list->clearSelection();
    EXPECT_EQ(window.SelectPackage3dItems(QLatin1String(c.id)), c.rows);
    EXPECT_EQ(list->topLevelItem(0)->isSelected(), c.rows == 1);
  }
}

} // namespace LibraryOpeningTest
