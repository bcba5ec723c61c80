// What the drawing answers and changes as a whole: the polygon warning before plotting,
// the checks before a simulation, text variables, query filters, the undoable changes of
// its settings and design rules, and the current assembly variant of a pair.
#include "model/o_drawin.h"

#include "Document/Observer.h"
#include "checks/designrules.h"
#include "checks/drcerrors.h"
#include "checks/erc.h"
#include "checks/o_projec.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "model/o_board.h"
#include "model/o_elemen.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_polygo.h"
#include "model/o_probe.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_spicepinmapping.h"
#include "model/o_variant.h"
#include "UI/QueryFilter/o_queryfilter.h"

#include "drawing_pair.h"
#include "library_objects.h"
#include "message_answers.h"
#include "qt_print.h"
#include "test_schematic.h"
#include "undoable_drawing.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// The owner can be a package, a signal, a board or a sheet. CheckPlotPolygons judges the polygon
// by the three values the callers vary: width, layer and pour.
oPolygon* AddPolygon(oAny& owner, int32_t width, int layer, int pour = ppSolid)
{
  auto* polygon = new oPolygon(&owner);
  polygon->SetProperties(width, 0, 0, layer, pour, 0, true, false);
  owner.Insert(polygon);
  return polygon;
}

// A board in a window whose layers 1 and 16 are being output.
struct tPlotBoard {
  cMessageAnswers answers;
  oDrawing drawing;
  cDrawWindow window;
  oLibrary library;

  tPlotBoard()
  {
    drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
    drawing.SetCurrentObject(drawing.GetBoard());
    window.SetDrawing(&drawing);
    uint8_t* flags = drawing.GetSettings().GetLayerInfo().flags;
    // Layer 21 lacks the bit 0x04 that layers 1 and 16 have. That bit is the difference between a
    // thin polygon that raises the question and one that is passed over.
    flags[1] = 0x07;
    flags[16] = 0x07;
    flags[21] = 0x03;
  }
  // The body runs before any member is destroyed, so the window gives up the drawing while both
  // still exist.
  ~tPlotBoard() { window.SetDrawing(nullptr); }
  oBoard* Board() { return drawing.GetBoard(); }
  oElement* AddElement(const QString& name, oPackage* package)
  {
    auto* element = new oElement(Board());
    element->SetName(name);
    element->SetPackageLink(package);
    Board()->Insert(element);
    return element;
  }
  oSignal* AddSignal(const QString& name)
  {
    auto* signal = new oSignal(Board());
    signal->SetName(name);
    Board()->Insert(signal);
    return signal;
  }
};

} // namespace

TEST(PlotPolygonWarning, ABoardWithoutThinPolygonsAnswersYesWithoutAsking)
{
  tPlotBoard board;
  oPackage* wide = LibraryObjects::AddPackage(board.library, QStringLiteral("WIDE"));
  // 50000 is above the limit of 10000 passed below, so this solid polygon on an output layer is no
  // reason to ask.
  AddPolygon(*wide, 50000, 1);
  board.AddElement(QStringLiteral("IC1"), wide);
  // A cutout never causes huge plot data, nor does a layer that is not output.
  AddPolygon(*board.AddSignal(QStringLiteral("GND")), 0, 1, ppCutout);
  AddPolygon(*board.Board(), 0, 21);
  // No answer is queued, so mbYes comes from the check itself, and the empty message list shows
  // that nobody was asked.
  EXPECT_EQ(board.drawing.CheckPlotPolygons(10000), mbYes);
  EXPECT_TRUE(board.answers.Messages().isEmpty());
}

TEST(PlotPolygonWarning, EachPlaceIsAskedInTurnUntilAnAnswerOtherThanYes)
{
  // IC1 and IC2 share the package THIN, whose one polygon is asked about once per element. With
  // the signal and the board this makes four places.
  tPlotBoard board;
  oPackage* thin = LibraryObjects::AddPackage(board.library, QStringLiteral("THIN"));
  AddPolygon(*thin, 0, 16);
  board.AddElement(QStringLiteral("IC1"), thin);
  board.AddElement(QStringLiteral("IC2"), thin);
  // A width equal to the limit still counts as thin: 10000 against a limit of 10000 raises the
  // question.
  AddPolygon(*board.AddSignal(QStringLiteral("GND")), 10000, 1);
  AddPolygon(*board.Board(), 0, 1);

  // mbNo to the first question ends the check: the other three places are not asked about, and
  // mbNo is returned.
  board.answers.Answer(mbNo);
  EXPECT_EQ(board.drawing.CheckPlotPolygons(10000), mbNo);
  ASSERT_EQ(board.answers.Messages().size(), 1);
  EXPECT_EQ(board.answers.Messages()[0].text,
            QStringLiteral("Footprint 'THIN' of element 'IC1' contains a polygon that may cause extremely large plot "
                           "data.\nContinue?"));
  EXPECT_EQ(board.answers.Messages()[0].flags, mkWarning | mbYes | mbYesToAll | mbNo);

  board.answers.Clear();
  // Each mbYes moves on to the next place. The fourth answer, mbYesToAll, is handed back as it is,
  // so the caller can tell it from a plain mbYes.
  board.answers.Answer(mbYes);
  board.answers.Answer(mbYes);
  board.answers.Answer(mbYes);
  board.answers.Answer(mbYesToAll);
  EXPECT_EQ(board.drawing.CheckPlotPolygons(10000), mbYesToAll);
  EXPECT_EQ(board.answers.Texts(),
            QStringList({QStringLiteral("Footprint 'THIN' of element 'IC1' contains a polygon that may cause "
                                        "extremely large plot data.\nContinue?"),
                         QStringLiteral("Footprint 'THIN' of element 'IC2' contains a polygon that may cause "
                                        "extremely large plot data.\nContinue?"),
                         QStringLiteral("Signal 'GND' contains a polygon that may cause extremely large plot "
                                        "data.\nContinue?"),
                         QStringLiteral("Board contains a polygon that may cause extremely large plot data.\n"
                                        "Continue?")}));
  // A limit below the widths leaves only the thinnest.
  board.answers.Clear();
  // Even a width of 0 is above -1, so no polygon here is thin enough to ask about and the result
  // is mbYes.
  EXPECT_EQ(board.drawing.CheckPlotPolygons(-1), mbYes);
  EXPECT_TRUE(board.answers.Messages().isEmpty());
}

TEST(PlotPolygonWarning, ASchematicSheetIsAskedAboutItsOwnPolygons)
{
  TestSchematic::tSchematicDrawing schematic;
  cMessageAnswers answers;
  // The check starts from the current object, so the sheet has to be current for its polygon to be
  // seen.
  schematic.drawing.SetCurrentObject(schematic.Sheet());
  schematic.drawing.GetSettings().GetLayerInfo().flags[94] = 0x07;
  AddPolygon(*schematic.Sheet(), 0, 94);
  answers.Answer(mbNo);
  EXPECT_EQ(schematic.drawing.CheckPlotPolygons(10000), mbNo);
  EXPECT_EQ(answers.Texts(),
            QStringList(QStringLiteral("Sheet contains a polygon that may cause extremely large plot data.\n"
                                       "Continue?")));
}

namespace {

// A schematic whose first sheet is current, for the simulation checks.
struct tSimulatedSchematic : TestSchematic::tSchematicDrawing {
  tSimulatedSchematic() : TestSchematic::tSchematicDrawing(2) { drawing.SetCurrentObject(Sheet(1)); }
  // An empty model text gives a part without a pin mapping. Otherwise the part gets a model M with
  // that text and one pin.
  oPart* AddPart(const QString& name, const QString& modelText)
  {
    auto* part = new oPart(Schematic());
    part->SetName(name);
    if (!modelText.isEmpty()) {
      auto mapping = std::make_shared<oSpicePinMapping>();
      mapping->SetModel(QStringLiteral("M"), modelText);
      mapping->SetPinOrder(QStringLiteral("G1"), QStringLiteral("1"), 1);
      part->AssignSpicePinMapping(mapping);
    }
    Schematic()->Insert(part);
    return part;
  }
};

} // namespace

TEST(SimulationChecks, OnlyTheFirstNetWithASpecialCharacterIsReported)
{
  tSimulatedSchematic schematic;
  EXPECT_EQ(schematic.drawing.CheckNetNamesForSimulation(), QString(""));
  // 1ABC passes although it begins with a digit. N'1{ is reported for its brace, not for the
  // apostrophe before it, and OUT(1), added later, does not appear in the text.
  schematic.AddNet(QStringLiteral("1ABC"));
  schematic.AddNet(QStringLiteral("N'1{"), 2);
  schematic.AddNet(QStringLiteral("OUT(1)"), 2);
  EXPECT_EQ(schematic.drawing.CheckNetNamesForSimulation(),
            QStringLiteral("Net N'1{ contains a special character { which may cause simulation errors. Rename your "
                           "nets to use only letters and numbers before simulating for best results. "));
}

TEST(SimulationChecks, DigitalPartsProbesAndMissingSourceFiles)
{
  tSimulatedSchematic schematic;
  QTemporaryDir folder;
  // The path gives the drawing a folder: the attributes below hold bare file names, and
  // pattern.txt is found because it lies beside s.sch. The drawing's own file need not exist.
  schematic.drawing.SetFilePath(folder.filePath(QStringLiteral("s.sch")));
  QFile data(folder.filePath(QStringLiteral("pattern.txt")));
  ASSERT_TRUE(data.open(QIODevice::WriteOnly));
  data.close();

  schematic.AddPart(QStringLiteral("R1"), QStringLiteral(".model rmod r(r=1k)"));
  EXPECT_FALSE(schematic.drawing.HasDigitalParts());
  oPart* found = schematic.AddPart(QStringLiteral("S1"), QStringLiteral("* source\n.MODEL src d_source(input_file=\"x\")"));
  oPart* missing = schematic.AddPart(QStringLiteral("S2"), QStringLiteral(".model src d_source(input_file=\"y\")"));
  // S3 gets no file attribute at all and is listed just like S2, whose attribute names a file that
  // is not there. U1 is digital but no source, so it needs no file.
  schematic.AddPart(QStringLiteral("S3"), QStringLiteral(".model src d_source(input_file=\"z\")"));
  schematic.AddPart(QStringLiteral("U1"), QStringLiteral(".model inv d_inverter"));
  // The attribute decides, not the input_file text of the model: S1 names x there and still counts
  // as supplied, because pattern.txt exists.
  found->GetOwnAttributes().insert(QStringLiteral("KELVO_DIGITAL_SOURCE_FILE"), QStringLiteral("pattern.txt"));
  missing->GetOwnAttributes().insert(QStringLiteral("KELVO_DIGITAL_SOURCE_FILE"), QStringLiteral("gone.txt"));
  EXPECT_TRUE(schematic.drawing.HasDigitalParts());
  EXPECT_EQ(schematic.drawing.GetPartsWithoutDigitalSource(), QStringList({QStringLiteral("S2"), QStringLiteral("S3")}));

  EXPECT_FALSE(schematic.drawing.HasSimulationProbes());
  oNet* net = schematic.AddNet(QStringLiteral("OUT"), 2);
  // The loop keeps the last child of the net, which serves as the segment. The const_cast is
  // needed because the iterator takes a list that is not const.
  oAny* segment = nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(net->GetChildren())); oAny* child = it.Current(); it.Next())
    segment = child;
  // The probe is a child of a segment, so HasSimulationProbes has to look below the nets to find
  // it.
  segment->Insert(new oProbe(0, segment));
  EXPECT_TRUE(schematic.drawing.HasSimulationProbes());
}

TEST(TextVariables, TheDrawingAnswersItsFourVariablesAndTheEmptyTextForOthers)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("b.brd"));
  TestObjects::tUndoableDrawing board(new oBoard());
  board.drawing.SetName(QStringLiteral("b"));
  // A path alone does not count as saved; LAST_DATE_TIME needs a file at that path before it gives
  // a date.
  board.drawing.SetFilePath(path);
  int mode = 1;
  EXPECT_EQ(board.drawing.GetTextVariable(QStringLiteral("DRAWING_NAME"), &mode, false), QStringLiteral("b"));
  EXPECT_EQ(board.drawing.GetTextVariable(QStringLiteral("LAST_DATE_TIME"), &mode, false), QStringLiteral("not saved!"))
    << "no file yet";
  // The file is created by hand and left empty, without a call of Save, so the answer changes
  // because of the file alone.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QString saved = board.drawing.GetTextVariable(QStringLiteral("LAST_DATE_TIME"), &mode, false);
  EXPECT_NE(saved, QStringLiteral("not saved!"));
  EXPECT_FALSE(saved.isEmpty());

  // The file is still there, but the undoable change makes the drawing differ from what was saved,
  // and the date is withheld again.
  board.Step([&] { board.drawing.SetVerticalText(1); });
  EXPECT_EQ(board.drawing.GetTextVariable(QStringLiteral("LAST_DATE_TIME"), &mode, false), QStringLiteral("not saved!"))
    << "a change after the save";
  EXPECT_FALSE(board.drawing.GetTextVariable(QStringLiteral("PLOT_DATE_TIME"), &mode, false).isEmpty());

  const QString none = board.drawing.GetTextVariable(QStringLiteral("ASSEMBLY_VARIANT"), &mode, false);
  // isEmpty is true for a null string as well, so isNull is asked too: the answer must be empty
  // but not null.
  EXPECT_TRUE(none.isEmpty() && !none.isNull());
  board.drawing.GetSettings().currentVariant = QStringLiteral("Proto");
  EXPECT_EQ(board.drawing.GetTextVariable(QStringLiteral("ASSEMBLY_VARIANT"), &mode, false), QStringLiteral("Proto"));
  const QString other = board.drawing.GetTextVariable(QStringLiteral("UNKNOWN"), &mode, false);
  EXPECT_TRUE(other.isEmpty() && !other.isNull());
}

TEST(DrawingSettingChanges, AChangeIsOneUndoableStepAndThePresentValueRecordsNothing)
{
  TestObjects::tUndoableDrawing board(new oBoard());
  cUndoHandler& log = board.window.GetUndoHandler();
  // false is the value the setting already has, so the step stays empty and is not counted.
  board.Step([&] { board.drawing.SetAlwaysVectorFont(false); });
  EXPECT_EQ(log.GetStepCount(), 0);
  EXPECT_FALSE(log.IsModified());

  // Three setters inside one step give one entry in the log, and the single Undo below takes all
  // three back together.
  board.Step([&] {
    board.drawing.SetAlwaysVectorFont(true);
    board.drawing.SetKeepOldVectorFont(true);
    board.drawing.SetVerticalText(1);
  });
  EXPECT_EQ(log.GetStepCount(), 1);
  EXPECT_TRUE(board.drawing.GetAlwaysVectorFont());
  board.Undo();
  EXPECT_FALSE(board.drawing.GetAlwaysVectorFont());
  EXPECT_FALSE(board.drawing.GetKeepOldVectorFont());
  EXPECT_EQ(board.drawing.GetVerticalText(), 0);
  board.Redo();
  EXPECT_TRUE(board.drawing.GetAlwaysVectorFont());
  EXPECT_TRUE(board.drawing.GetKeepOldVectorFont());
  EXPECT_EQ(board.drawing.GetVerticalText(), 1);
}

TEST(DrawingSettingChanges, DesignRulesChangeOnlyOnABoardAndUndoBringsTheOldOnesBack)
{
  TestSchematic::tSchematicDrawing schematic;
  cDesignRules rules(&schematic.drawing);
  // The same rules object is offered to the schematic first and to the board later, so the
  // different outcome comes from the kind of drawing.
  rules.SetName(QStringLiteral("other"));
  schematic.Step([&] { schematic.drawing.ChangeDesignRules(rules, false); });
  EXPECT_EQ(schematic.drawing.GetDesignRules()->GetName(), QStringLiteral("default"));
  EXPECT_EQ(schematic.Log().GetStepCount(), 0);

  TestObjects::tUndoableDrawing board(new oBoard());
  cDesignRules same(*board.drawing.GetDesignRules());
  board.Step([&] { board.drawing.ChangeDesignRules(same, false); });
  EXPECT_EQ(board.window.GetUndoHandler().GetStepCount(), 0) << "equal rules change nothing";
  board.Step([&] { board.drawing.ChangeDesignRules(rules, false); });
  EXPECT_EQ(board.drawing.GetDesignRules()->GetName(), QStringLiteral("other"));
  board.Undo();
  EXPECT_EQ(board.drawing.GetDesignRules()->GetName(), QStringLiteral("default"));
  board.Redo();
  EXPECT_EQ(board.drawing.GetDesignRules()->GetName(), QStringLiteral("other"));
}

TEST(DrawingSettingChanges, LoadingRulesThatCannotBeReadChangesNothing)
{
  TestObjects::tUndoableDrawing board(new oBoard());
  QTemporaryDir folder;
  EXPECT_FALSE(board.drawing.LoadDesignRules(folder.filePath(QStringLiteral("none.dru")), false));
  EXPECT_EQ(board.window.GetUndoHandler().GetStepCount(), 0);

  cDesignRules rules(&board.drawing);
  rules.SetDescription(QStringLiteral("from a file"));
  const QString path = folder.filePath(QStringLiteral("fine.dru"));
  ASSERT_TRUE(rules.WriteDruFile(path));
  EXPECT_TRUE(board.drawing.LoadDesignRules(path, false));
  // The name of the loaded rules comes from the file: fine.dru gives fine.
  EXPECT_EQ(board.drawing.GetDesignRules()->GetName(), QStringLiteral("fine"));
  EXPECT_TRUE(board.drawing.GetDesignRules()->GetDescription().contains(QLatin1String("from a file")));
  int current = 0;
  const QStringList steps = board.window.GetUndoHandler().GetStepList(current);
  ASSERT_EQ(steps.size(), 1);
  EXPECT_TRUE(steps[0].contains(QLatin1String("Design Rules"))) << steps[0].toStdString();
}

TEST(DrawingQueryFilters, LookupsAdditionsAndRemovalsGoThroughTheFilterList)
{
  TestObjects::tUndoableDrawing board(new oBoard());
  EXPECT_EQ(board.drawing.FindQueryFilter(QString("")), nullptr);
  auto* unnamed = new oQueryFilter(&board.drawing, QStringLiteral("(IsLocked)"));
  auto* wide = new oQueryFilter(&board.drawing, QStringLiteral("(Width > 1mm)"));
  wide->SetName(QStringLiteral("WIDE"));
  auto* big = new oQueryFilter(&board.drawing, QStringLiteral("(Width > 2mm)"));
  big->SetName(QStringLiteral("BIG"));
  // The null filter is ignored, which leaves three filters from four additions, all in one undo
  // step.
  board.Step([&] {
    board.drawing.AddQueryFilter(unnamed);
    board.drawing.AddQueryFilter(wide);
    board.drawing.AddQueryFilter(big);
    board.drawing.AddQueryFilter(nullptr);
  });
  EXPECT_EQ(board.drawing.FindQueryFilter(QString("")), nullptr) << "even with a filter of no name";
  // The lookup ignores case: Wide finds WIDE. The names come back sorted, not in the order of
  // adding.
  EXPECT_EQ(board.drawing.FindQueryFilter(QStringLiteral("Wide")), wide);
  EXPECT_EQ(board.drawing.GetQueryFilterNames(), QStringList({QString(""), QStringLiteral("BIG"), QStringLiteral("WIDE")}));

  EXPECT_FALSE(board.drawing.RemoveQueryFilter(nullptr));
  board.Step([&] { EXPECT_TRUE(board.drawing.RemoveQueryFilter(wide)); });
  EXPECT_EQ(board.drawing.FindQueryFilter(QStringLiteral("WIDE")), nullptr);
  // The same object comes back, as the pointer comparison shows, so a removed filter must stay
  // alive as long as the removal can be undone.
  board.Undo();
  EXPECT_EQ(board.drawing.FindQueryFilter(QStringLiteral("WIDE")), wide);
  board.Undo();
  EXPECT_TRUE(board.drawing.GetQueryFilters().IsEmpty());
}

TEST(CheckErrors, ResettingTheListsKeepsOnlyWhatTheDrawingStores)
{
  // Both error handlers are single instances shared by the whole test program, so findings added
  // here outlast the drawings unless something clears them.
  cDrcErrorHandler& drc = cDrcErrorHandler::Instance();
  drc.AddError(new cDrcPolygon(5), 1, nullptr, nullptr, 255);
  drc.AddError(new cDrcPolygon(3), 16, nullptr, nullptr, 255);
  drc.GetError(1)->SetState(cDrcPolygon::ERROR_STATE_APPROVED);
  TestObjects::tUndoableDrawing board(new oBoard());
  board.drawing.ResetCheckErrors();
  EXPECT_EQ(drc.GetErrorCount(false), 0) << "approved findings go too";

  TestSchematic::tSchematicDrawing schematic;
  // Text forms of "no value" findings of the parts E1, E2 and OLD.
  const QString e1 = QStringLiteral("113\t1\t1\t1\tE1\t\t\t\t\t");
  const QString e2 = QStringLiteral("113\t1\t1\t1\tE2\t\t\t\t\t");
  // The schematic stores its approvals as text. The reset drops the active finding OLD, which is
  // not among them, and makes findings from e1 and e2, two in all.
  schematic.Schematic()->SetApprovedErrors({e1, e2});
  cErcErrorHandler& erc = cErcErrorHandler::Instance();
  erc.AddError(new cErcError(QStringLiteral("113\t1\t1\t1\tOLD\t\t\t\t\t")));
  erc.GetError(0)->SetState(cErcError::ERROR_STATE_ACTIVE);
  schematic.drawing.ResetCheckErrors();
  EXPECT_EQ(erc.GetApprovedErrors(), QStringList({e1, e2}));
  EXPECT_EQ(erc.GetErrorCount(false), 2);
  EXPECT_TRUE(erc.HoldsApprovalsOf(schematic.Schematic()));
  // The handler now holds approvals of a schematic that ends with this test; clearing it keeps
  // them away from later tests.
  erc.ClearErrors(true);
}

namespace {

// A board and a schematic of one design in their windows, each with the assembly
// variants A and B.
struct tVariantPair : TestObjects::tDrawingPair {
  cDrawWindow boardWindow;
  cDrawWindow schematicWindow;
  oPart* part = nullptr;

  tVariantPair()
  {
    boardWindow.SetDrawing(board);
    schematicWindow.SetDrawing(schematic);
    // The two logs are made partners in both directions, so an undo started in either window
    // reverts both drawings.
    boardWindow.GetUndoHandler().SetPartner(&schematicWindow.GetUndoHandler());
    schematicWindow.GetUndoHandler().SetPartner(&boardWindow.GetUndoHandler());
    // The definitions come first: a switch needs them in both drawings, and the part's entry below
    // looks up B.
    for (const char* name : {"A", "B"}) {
      for (oAny* owner : {static_cast<oAny*>(board->GetBoard()), static_cast<oAny*>(schematic->GetSchematic())}) {
        auto* definition = new oVariantDef(owner);
        definition->SetName(QLatin1String(name));
        owner->Insert(definition);
      }
    }
    part = new oPart(schematic->GetSchematic());
    part->SetName(QStringLiteral("R1"));
    part->SetOwnValue(QStringLiteral("1k"));
    schematic->GetSchematic()->Insert(part);
    // B is the one variant with an entry: with B current the part shows 2k, with A or no variant
    // it falls back to its own value 1k.
    auto* entry = new oVariant(part);
    entry->Init(schematic->GetSchematic()->FindVariantDef(QStringLiteral("B")), true, QStringLiteral("2k"), QString());
    part->Insert(entry);
  }
  ~tVariantPair()
  {
    boardWindow.SetDrawing(nullptr);
    schematicWindow.SetDrawing(nullptr);
  }
  // Joins the board's and the schematic's variant, as in A/A; a bare slash means that neither has
  // one.
  QString Current() const
  {
    return board->GetSettings().currentVariant + QLatin1Char('/') + schematic->GetSettings().currentVariant;
  }
  // EndUndoStep runs whether or not the name was found, so a refused switch leaves no step open.
  bool Switch(const QString& name)
  {
    schematic->BeginUndoStep(QStringLiteral("VARIANT"));
    const bool done = schematic->SetCurrentVariant(name, true, true, true);
    schematic->EndUndoStep();
    return done;
  }
};

} // namespace

TEST(CurrentVariant, UndoAndRedoOfASwitchMakeTheOldThenTheNewVariantCurrentInBothDrawings)
{
  tVariantPair pair;
  ASSERT_EQ(pair.schematic->GetPartner(), pair.board);
  ASSERT_TRUE(pair.Switch(QStringLiteral("a")));
  EXPECT_EQ(pair.Current(), QStringLiteral("A/A")) << "the definitions' own spelling";
  ASSERT_TRUE(pair.Switch(QStringLiteral("B")));
  EXPECT_EQ(pair.Current(), QStringLiteral("B/B"));
  EXPECT_EQ(pair.part->GetValue(), QStringLiteral("2k"));

  // One Undo goes back one switch, from B to A, in both drawings. The part has no entry for A and
  // shows 1k again.
  pair.schematicWindow.GetUndoHandler().Undo(false);
  EXPECT_EQ(pair.Current(), QStringLiteral("A/A"));
  EXPECT_EQ(pair.part->GetValue(), QStringLiteral("1k"));
  pair.schematicWindow.GetUndoHandler().Redo(false);
  EXPECT_EQ(pair.Current(), QStringLiteral("B/B"));
  EXPECT_EQ(pair.part->GetValue(), QStringLiteral("2k"));
  // After the Redo both switches are in effect, so two undos, this time from the board's side,
  // lead back to no variant.
  pair.boardWindow.GetUndoHandler().Undo(false);
  pair.boardWindow.GetUndoHandler().Undo(false);
  EXPECT_EQ(pair.Current(), QStringLiteral("/"));
  EXPECT_EQ(pair.part->GetValue(), QStringLiteral("1k"));
}

TEST(CurrentVariant, AnUnknownNameChangesNothingAndTheDefinitionsChangeBringsTheSettingsBack)
{
  tVariantPair pair;
  ASSERT_TRUE(pair.Switch(QStringLiteral("B")));
  EXPECT_FALSE(pair.Switch(QStringLiteral("C")));
  EXPECT_EQ(pair.Current(), QStringLiteral("B/B"));
  EXPECT_EQ(pair.part->GetValue(), QStringLiteral("2k"));
  EXPECT_EQ(pair.schematic->GetVariantNames(false), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
  EXPECT_EQ(pair.board->GetVariantNames(false), QStringList({QStringLiteral("A"), QStringLiteral("B")}));

  // The VARIANT command records both null after it changed the definitions: undo
  // applies the variant the settings name again.
  pair.schematic->BeginUndoStep(QStringLiteral("VARIANT"));
  pair.schematicWindow.GetUndoHandler().AddVariantChangeEvent(nullptr, nullptr, true);
  pair.schematic->EndUndoStep();
  // The part is moved off its variant after the step has ended, while the settings still name B.
  // Its value 2k returns through the recorded variant event.
  pair.part->SetVariant(nullptr, false, false);
  pair.schematicWindow.GetUndoHandler().Undo(false);
  EXPECT_EQ(pair.Current(), QStringLiteral("B/B"));
  EXPECT_EQ(pair.part->GetValue(), QStringLiteral("2k"));
}

namespace {

// Registers for okRatsnest and notes added objects in the order in which they are reported.
class tAddedRecorder : public cObserver
{
public:
  tAddedRecorder() : cObserver(okRatsnest) {}
  void OnObjectAdded(oAny* object) override { added.push_back(object); }
  std::vector<oAny*> added;
};

} // namespace

TEST(AnnounceAllObjects, ABoardsObserversHearOfElementsThenSignalObjectsThenTheRest)
{
  tPlotBoard board;
  // The objects are created in the reverse of the expected order, so the order seen comes from
  // AnnounceAllObjects and not from insertion.
  oPolygon* plain = AddPolygon(*board.Board(), 0, 21);
  oSignal* signal = board.AddSignal(QStringLiteral("GND"));
  oPolygon* copper = AddPolygon(*signal, 0, 1);
  oElement* element = board.AddElement(QStringLiteral("IC1"), nullptr);
  // The recorder joins after the objects exist, so it hears the announcement alone. The signal
  // itself is not reported, just its polygon.
  tAddedRecorder recorder;
  board.drawing.AddObserver(&recorder);
  board.drawing.GetObserverManager()->enabled = true;
  board.drawing.AnnounceAllObjects();
  EXPECT_EQ(recorder.added, std::vector<oAny*>({element, copper, plain}));

  TestSchematic::tSchematicDrawing schematic;
  tAddedRecorder quiet;
  schematic.drawing.AddObserver(&quiet);
  schematic.drawing.GetObserverManager()->enabled = true;
  schematic.AddNet(QStringLiteral("N"));
  schematic.drawing.AnnounceAllObjects();
  EXPECT_TRUE(quiet.added.empty());
  // Each recorder is declared after its drawing and so destroyed before it. Removing it first
  // keeps the drawing from holding a pointer to an object that is gone.
  schematic.drawing.RemoveObserver(&quiet);
  board.drawing.RemoveObserver(&recorder);
}
