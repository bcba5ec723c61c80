// The sheet and variant lists of the action bar: the entries they build from the
// window's notices and the commands their choices send.
#include "u_ctrl/sheetdisplay.h"
#include "u_ctrl/variantdisplay.h"

#include "Document/DocumentManager.h"
#include "Document/ManagedRef.h"
#include "commands/commands.h"
#include "control_windows.h"
#include "editor/editorwindow.h"
#include "editor/editorwindows.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_module.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_variant.h"
#include "queued_text.h"
#include "qt_print.h"
#include "u_ctrl/actionbar.h"

#include <QAction>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using namespace ControlWindows;

namespace {

// The visible texts in list order, so that one comparison covers count, order and spelling.
QStringList Entries(const QComboBox& list)
{
  QStringList entries;
  for (int i = 0; i < list.count(); ++i)
    entries << list.itemText(i);
  return entries;
}

// What the list sends when the user picks the entry, as a user's pick reaches it.
template <class List>
QStringList Choose(List& list, int index, void (List::*signal)(const QString&))
{
  // Connected before the index changes, so a command sent by the mere change of index would be
  // recorded too and show up as an extra text.
  QStringList sent;
  const QMetaObject::Connection connection =
      QObject::connect(&list, signal, [&sent](const QString& text) { sent << text; });
  // Setting the index from code doesn't emit activated, so both forms of that signal, by index and
  // by text, are emitted by hand. A list that answered both would send its command twice and fail
  // the comparison.
  list.setCurrentIndex(index);
  emit list.activated(index);
  emit list.activated(list.itemText(index));
  // The lambda holds a reference to the local list and has no context object, so the connection
  // must end before this function returns. The caller's list may well emit again later.
  QObject::disconnect(connection);
  return sent;
}

QStringList ChooseSheet(cSheetDisplay& list, int index)
{
  // The signal is overloaded, so the version carrying the text has to be picked by its type.
  return Choose(list, index, qOverload<const QString&>(&cSheetDisplay::SelectSheet));
}

// A schematic of a number of top sheets and a module PWR of three sheets; the
// descriptions of the top sheets are given.
struct tSchematic {
  // Builds the schematic in a new document. The sheets have to exist before they are described,
  // and the module joins the top schematic before it gets its three sheets.
  explicit tSchematic(const QStringList& descriptions, bool withModule)
    : document(NewDocument("schematic"))
  {
    oSchematic* top = schematic();
    // Counts from the sheets a new document already has, so only the missing ones are added and
    // the total equals the number of descriptions.
    for (int i = top->GetSheetCount(); i < descriptions.size(); ++i)
      top->Add(new oSheet(nullptr));
    // Sheets are numbered from 1 and descriptions from 0, hence the shift by one.
    for (int i = 0; i < descriptions.size(); ++i)
      top->GetSheet(i + 1)->SetDescription(descriptions.at(i));
    if (withModule) {
      module = new oModule(top);
      module->SetName(QStringLiteral("PWR"));
      top->Add(module);
      for (int i = 0; i < 3; ++i)
        module->Add(new oSheet(nullptr));
    }
  }
  oDrawing* drawing() const { return document->GetDrawing(); }
  oSchematic* schematic() const { return drawing()->GetSchematic(); }

  ManagedRef document;
  // Stays null unless a module was asked for, so only tests passing true may use it.
  oModule* module = nullptr;
};

// Takes any owner because both schematics and boards receive definitions. The definition is
// inserted into the owner it was created with and isn't deleted here.
void AddVariant(oAny* owner, const char* name)
{
  auto* definition = new oVariantDef(owner);
  definition->SetName(QString::fromUtf8(name));
  owner->Insert(definition);
}

}  // namespace

TEST(SheetDisplay, IsBuiltAsAQuietListOfLimitedWidth)
{
  const cSheetDisplay list;
  EXPECT_EQ(list.windowTitle(), QStringLiteral("Sheet"));
  EXPECT_EQ(list.toolTip(), QStringLiteral("Sheet"));
  EXPECT_EQ(list.statusTip(), QStringLiteral("Select/create/remove sheet"));
  EXPECT_EQ(list.maximumWidth(), 200);
  // Without a focus policy, neither a click nor the Tab key moves the keyboard focus into the
  // list.
  EXPECT_EQ(list.focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(list.count(), 0) << "empty until the first notice";
}

TEST(SheetDisplay, EntriesOfTheSheetsWithTheCurrentOneSelected)
{
  struct tCase {
    const char* name;
    QStringList descriptions;
    bool module;
    cSheetID current;
    QStringList entries;
    int selected;
  };
  // An entry is the sheet's number, the count and the first description line that still has text
  // once markup is removed: "<p></p>", a blank line and "Power supply" give "1/1 Power supply".
  // "remove" appears only with more than one sheet. In the last case "new" and "remove" take 0 and
  // 1, the top sheets 2 to 4 and the module's 5 to 7, so sheet 2 of PWR is at 6.
  const tCase cases[] = {
      {"one sheet", {QStringLiteral("<b>Main</b>\ndetails")}, false, cSheetID(1, QString()),
       {"new", "1/1 Main"}, 1},
      {"empty description", {QString()}, false, cSheetID(1, QString()), {"new", "1/1"}, 1},
      {"blank first lines", {QStringLiteral("<p></p>\n  \nPower supply")}, false, cSheetID(1, QString()),
       {"new", "1/1 Power supply"}, 1},
      {"with a module",
       {QString(), QStringLiteral("Power supply"), QString()},
       true,
       cSheetID(2, QStringLiteral("PWR")),
       {"new", "remove", "1/3", "2/3 Power supply", "3/3", "PWR:1/3", "PWR:2/3", "PWR:3/3"},
       6},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tSchematic s(c.descriptions, c.module);
    cSheetDisplay list;
    list.SetSheetOrganisation(SheetShown, c.current, cSheetID(), s.schematic());
    EXPECT_EQ(Entries(list), c.entries);
    EXPECT_EQ(list.currentIndex(), c.selected);
  }
}

TEST(SheetDisplay, ChoicesSendEditOrRemoveWithTheSheetReference)
{
  // One schematic serves all the cases: a choice only emits a text, so even "remove" leaves the
  // sheets as they are.
  tSchematic s({QString(), QStringLiteral("Power supply"), QString()}, true);
  struct tCase {
    const char* name;
    cSheetID current;
    const char* entry;
    const char* sent;
  };
  // A top sheet is written ".s" and its number, a module's sheet as the module name, ".m" and the
  // number. "new" and "remove" follow the current sheet, so in PWR they address PWR. "new" asks
  // for number 1000, far above the sheets present here.
  const tCase cases[] = {
      {"a top sheet", cSheetID(3, QString()), "2/3 Power supply", "Edit .s2"},
      {"a module sheet", cSheetID(3, QString()), "PWR:1/3", "Edit PWR.m1"},
      {"new", cSheetID(3, QString()), "new", "Edit .s1000"},
      {"remove", cSheetID(3, QString()), "remove", "Remove .s3"},
      {"new in a module", cSheetID(2, QStringLiteral("PWR")), "new", "Edit PWR.m1000"},
      {"remove in a module", cSheetID(2, QStringLiteral("PWR")), "remove", "Remove PWR.m2"},
      {"the current sheet again", cSheetID(3, QString()), "3/3", "Edit .s3"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    cSheetDisplay list;
    list.SetSheetOrganisation(SheetShown, c.current, cSheetID(), s.schematic());
    // findText matches the whole entry by default, so "3/3" doesn't hit "PWR:3/3". A missing entry
    // gives -1, which stops the case below.
    const int index = list.findText(QLatin1String(c.entry));
    ASSERT_GE(index, 0);
    EXPECT_EQ(ChooseSheet(list, index), QStringList{QLatin1String(c.sent)});
    EXPECT_EQ(list.currentIndex(), index) << "the choice stays shown until the next notice";
  }
}

TEST(SheetDisplay, OnlyTheNoticesOfAShownSheetAndOfAReorganisationRebuild)
{
  tSchematic s({QString()}, false);
  cSheetDisplay list;
  list.SetSheetOrganisation(SheetShown, cSheetID(1, QString()), cSheetID(), s.schematic());
  ASSERT_EQ(Entries(list), (QStringList{"new", "1/1"}));

  // The second sheet is added before the notices, so a list that rebuilt too early would already
  // show "1/2" and "2/2".
  s.schematic()->Add(new oSheet(nullptr));
  for (eSheetOrganisation kind : {SheetInserted, SheetRemoved, SheetMoved}) {
    SCOPED_TRACE(int(kind));
    // None of these three kinds may touch the entries, even though the schematic passed along has
    // changed.
    list.SetSheetOrganisation(kind, cSheetID(), cSheetID(2, QString()), s.schematic());
    EXPECT_EQ(Entries(list), (QStringList{"new", "1/1"}));
  }
  // A reorganisation lists the sheets anew, with the count and current sheet of the
  // last shown sheet: no "remove" yet, the first sheet still current.
  list.SetSheetOrganisation(SheetChanged, cSheetID(2, QString()), cSheetID(), s.schematic());
  EXPECT_EQ(Entries(list), (QStringList{"new", "1/2", "2/2"}));
  EXPECT_EQ(list.currentIndex(), 1);
  // "new" still refers to the top schematic after the reorganisation.
  EXPECT_EQ(ChooseSheet(list, 0), QStringList{"Edit .s1000"});

  // Only this notice updates the remembered count and current sheet. "remove" then appears at 1,
  // which moves "2/2" from 2 to 3.
  list.SetSheetOrganisation(SheetShown, cSheetID(2, QString()), cSheetID(), s.schematic());
  EXPECT_EQ(Entries(list), (QStringList{"new", "remove", "1/2", "2/2"}));
  EXPECT_EQ(list.currentIndex(), 3);
}

TEST(SheetDisplay, FollowsTheSchematicWindowAndSendsToIt)
{
  tSchematicWindow window;
  cSheetDisplay* list = window->GetActionBar()->GetSheetDisplay();
  ASSERT_TRUE(list);
  oSchematic* schematic = window->GetDrawing()->GetSchematic();
  schematic->GetSheet(1)->SetDescription(QStringLiteral("Inputs"));
  // The window shows a sheet beyond the last by appending one.
  ASSERT_TRUE(window->EditSheet(cSheetID(2, QString()), false, true));
  // The list was never called directly: the window's own notice about the newly shown sheet filled
  // it.
  EXPECT_EQ(Entries(*list), (QStringList{"new", "remove", "1/2 Inputs", "2/2"}));
  EXPECT_EQ(list->currentText(), QStringLiteral("2/2"));

  ChooseSheet(*list, 2);
  // Reading the queue also empties it, so the edit never runs and sheet 2 stays current. That is
  // why the next choice, "remove", names ".s2" and not ".s1".
  EXPECT_EQ(TakeQueuedLines(*window.window), QStringList{"Edit .s1"});
  ChooseSheet(*list, 1);
  EXPECT_EQ(TakeQueuedLines(*window.window), QStringList{"Remove .s2"});
}

TEST(VariantDisplay, EntriesCurrentVariantAndTips)
{
  tSchematic schematic({QString(), QString()}, true);
  // Opened beside the schematic so that one table can check both kinds of drawing; both get the
  // same two definitions below, and thus the same entries.
  tWindow<tSpyBoardWindow> board("Brd", "board");
  for (const char* name : {"PROTO", "Series"}) {
    AddVariant(schematic.schematic(), name);
    AddVariant(board->GetDrawing()->GetBoard(), name);
  }
  oSheet* moduleSheet = schematic.module->GetSheet(2);
  struct tCase {
    const char* name;
    oDrawing* drawing;
    const char* current;
    oSheet* sheet;  // null: the top schematic's first sheet
    // Index 0 is the empty entry, which stands for no variant, so PROTO is 1 and Series 2. "proto"
    // still finds 1 because case is ignored, and the unknown "Final" falls back to 0.
    int selected;
    bool enabled;
    const char* toolTip;
    const char* statusTip;
  };
  const tCase cases[] = {
      {"schematic", schematic.drawing(), "Series", nullptr, 2, true, "Main assembly variants",
       "Select assembly variant in main schematic"},
      {"another case", schematic.drawing(), "proto", nullptr, 1, true, "Main assembly variants",
       "Select assembly variant in main schematic"},
      {"unknown", schematic.drawing(), "Final", nullptr, 0, true, "Main assembly variants",
       "Select assembly variant in main schematic"},
      {"module sheet", schematic.drawing(), "PROTO", moduleSheet, 1, false, "Current main assembly variant",
       "Current main assembly variant"},
      {"board", board->GetDrawing(), "", nullptr, 0, true, "Current main assembly variant",
       "Current main assembly variant"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A board has no schematic, so its current object is left alone. For a schematic the current
    // sheet decides whether the list is enabled: a module's sheet shows the main variant but
    // doesn't let the user change it.
    if (oSchematic* top = c.drawing->GetSchematic())
      c.drawing->SetCurrentObject(c.sheet ? c.sheet : top->GetSheet(1));
    c.drawing->GetSettings().currentVariant = QLatin1String(c.current);
    cVariantDisplay list;
    QAction action(nullptr);
    // Hidden beforehand, so the visible action checked below must be the work of SetVariants.
    action.setVisible(false);
    list.SetAction(&action);
    list.SetVariants(c.drawing);
    EXPECT_EQ(Entries(list), (QStringList{"", "PROTO", "Series"}));
    EXPECT_EQ(list.currentIndex(), c.selected);
    EXPECT_TRUE(action.isVisible());
    EXPECT_EQ(list.isEnabled(), c.enabled);
    EXPECT_EQ(list.toolTip(), QLatin1String(c.toolTip));
    EXPECT_EQ(list.statusTip(), QLatin1String(c.statusTip));
  }
}

TEST(VariantDisplay, ChoicesSendTheVariantCommandWithTheNameQuoted)
{
  tSchematic schematic({QString()}, false);
  for (const char* name : {"A'B", "PROTO"})
    AddVariant(schematic.schematic(), name);
  cVariantDisplay list;
  list.SetVariants(schematic.drawing());
  ASSERT_EQ(Entries(list), (QStringList{"", "A'B", "PROTO"}));
  struct tCase {
    int index;
    const char* sent;
  };
  // The name is always quoted, which lets the empty entry be sent as ''. A quote inside a name is
  // doubled, so A'B becomes 'A''B' and doesn't end the string early.
  const tCase cases[] = {{0, "Variant '';"}, {1, "Variant 'A''B';"}, {2, "Variant 'PROTO';"}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(Choose(list, c.index, &cVariantDisplay::SelectVariant), QStringList{QLatin1String(c.sent)});
  }
}

TEST(VariantDisplay, TheBoardWindowsListAppearsWithTheFirstDefinition)
{
  tBoardWindow board;
  cVariantDisplay* list = board->GetActionBar()->GetVariantDisplay();
  // The action is checked along with the list, because visibility is read from the action and not
  // from the list.
  ASSERT_TRUE(list && list->GetAction());
  EXPECT_EQ(list->windowTitle(), QStringLiteral("Variants"));
  EXPECT_EQ(list->maximumWidth(), 200);
  EXPECT_FALSE(list->GetAction()->isVisible()) << "no definitions, no list";

  AddVariant(board->GetDrawing()->GetBoard(), "PROTO");
  // Adding the definition changes only the board; the list learns of it through this notice, which
  // has to come second.
  board->EmitVariantOrganisation();
  EXPECT_TRUE(list->GetAction()->isVisible());
  EXPECT_EQ(Entries(*list), (QStringList{"", "PROTO"}));

  Choose(*list, 1, &cVariantDisplay::SelectVariant);
  // The list sent "Variant 'PROTO';", but the queue holds tokens: the command name, the text
  // without its quotes and the end of the command. TakeQueuedLines joins them with blanks.
  EXPECT_EQ(TakeQueuedLines(*board.window), QStringList{"Variant PROTO ;"});
}
