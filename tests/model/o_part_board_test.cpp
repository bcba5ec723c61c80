// A part that takes a device with another package has the partner board bring its copy
// of the package up to date first, and changes nothing when the board refuses.
#include "model/o_part.h"

#include "editor/drawwindow.h"
#include "model/o_device.h"
#include "model/o_librar.h"
#include "model/o_schema.h"

#include "board_editing.h"
#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

namespace o_part_board_test {

using namespace BoardEditingTest;

// The schematic's library "lib": package Q2 and package P2 (pads 1 at -3 mm and 2 at
// 3 mm, or with `dropPad1` pads 3 and 2), a symbol of two pins and device set R with
// device -Q on Q2 and -P on P2. R1 uses -Q and is placed.
QString PartSchematic(bool dropPad1)
{
  const QString p2 = dropPad1 ? QStringLiteral("<pad name=\"3\" x=\"-3\" y=\"0\" drill=\"0.8\"/>\n")
                              : QStringLiteral("<pad name=\"1\" x=\"-3\" y=\"0\" drill=\"0.8\"/>\n");
  const QString firstPad = dropPad1 ? QStringLiteral("3") : QStringLiteral("1");
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<kelvo version=\"9.6.2\">\n<drawing>\n<schematic>\n"
             "<libraries>\n<library name=\"lib\">\n<packages>\n"
             "<package name=\"Q2\">\n<pad name=\"1\" x=\"-1\" y=\"0\" drill=\"0.6\"/>\n"
             "<pad name=\"2\" x=\"1\" y=\"0\" drill=\"0.6\"/>\n</package>\n<package name=\"P2\">\n") +
         p2 +
         QStringLiteral("<pad name=\"2\" x=\"3\" y=\"0\" drill=\"0.8\"/>\n</package>\n</packages>\n<symbols>\n"
                        "<symbol name=\"R\">\n<pin name=\"1\" x=\"-5.08\" y=\"0\"/>\n<pin name=\"2\" x=\"5.08\" y=\"0\"/>\n"
                        "</symbol>\n</symbols>\n<devicesets>\n<deviceset name=\"R\" prefix=\"R\">\n<gates>\n"
                        "<gate name=\"G$1\" symbol=\"R\" x=\"0\" y=\"0\"/>\n</gates>\n<devices>\n"
                        "<device name=\"-Q\" package=\"Q2\">\n<connects>\n<connect gate=\"G$1\" pin=\"1\" pad=\"1\"/>\n"
                        "<connect gate=\"G$1\" pin=\"2\" pad=\"2\"/>\n</connects>\n"
                        "<technologies>\n<technology name=\"\"/>\n</technologies>\n</device>\n"
                        "<device name=\"-P\" package=\"P2\">\n<connects>\n<connect gate=\"G$1\" pin=\"1\" pad=\"") +
         firstPad +
         QStringLiteral("\"/>\n<connect gate=\"G$1\" pin=\"2\" pad=\"2\"/>\n</connects>\n"
                        "<technologies>\n<technology name=\"\"/>\n</technologies>\n</device>\n</devices>\n"
                        "</deviceset>\n</devicesets>\n</library>\n</libraries>\n<parts>\n"
                        "<part name=\"R1\" library=\"lib\" deviceset=\"R\" device=\"-Q\"/>\n</parts>\n<sheets>\n<sheet>\n"
                        "<instances>\n<instance part=\"R1\" gate=\"G$1\" x=\"10.16\" y=\"10.16\"/>\n</instances>\n"
                        "</sheet>\n</sheets>\n</schematic>\n</drawing>\n</kelvo>\n");
}

// The board's library: the older P2 (pads 1 at -2 mm and 2 at 2 mm) under the name
// given.
QString BoardLibrary(const char* name)
{
  return QStringLiteral("<libraries>\n<library name=\"%1\">\n<packages>\n<package name=\"P2\">\n"
                        "<pad name=\"1\" x=\"-2\" y=\"0\" drill=\"0.8\"/>\n<pad name=\"2\" x=\"2\" y=\"0\" drill=\"0.8\"/>\n"
                        "</package>\n</packages>\n</library>\n</libraries>\n")
      .arg(QLatin1String(name));
}

// Element E on the board's P2 at the origin with pad 1 in signal S; R1 has no element,
// as the link between the drawings would add it.
QString PartBoard(const char* libraryName)
{
  const bool withElement = QLatin1String(libraryName) == QLatin1String("lib");
  return EditBoard(withElement ? Element("E", "P2", 0, 0) : QString(),
                   withElement ? QStringLiteral("<signal name=\"S\">\n<contactref element=\"E\" pad=\"1\"/>\n</signal>\n")
                               : QString(),
                   QString(), QString(), BoardLibrary(libraryName));
}

// What the board answers when the new P2 lacks E's connected pad 1 both by name and at
// its place.
QString Refusal()
{
  return QStringLiteral("A different version of package P2@lib is already present in this file,\nbut the pads "
                        "can't be mapped by names or coordinates!");
}

// The board and the schematic paired by a project, each shown in a window of its own.
struct tPartAndBoard {
  tEditBoard board;
  std::unique_ptr<oDrawing> schematic;
  cDrawWindow schematicWindow;
  QString report;

  tPartAndBoard(const char* boardLibrary, bool dropPad1) : board(PartBoard(boardLibrary))
  {
    schematic = TestSchematic::LoadSchematicText(PartSchematic(dropPad1), &report);
    if (!schematic || !board.Board())
      return;
    schematicWindow.SetDrawing(schematic.get());
    board.Drawing().SetFilePath(QStringLiteral("x.brd"));
    schematic->SetFilePath(QStringLiteral("x.sch"));
    board.project.SetBoard(&board.Drawing());
    board.project.SetSchematic(schematic.get());
  }
  ~tPartAndBoard()
  {
    board.project.SetBoard(nullptr);
    board.project.SetSchematic(nullptr);
  }
  oPart* Part() { return schematic->GetSchematic()->FindPart(QStringLiteral("R1")); }
  // One edit step in both drawings, as a command of the pair runs it.
  template <class F> void Step(F change)
  {
    schematic->BeginUndoStep(QStringLiteral("edit"));
    board.Drawing().BeginUndoStep(QStringLiteral("edit"));
    change();
    board.Drawing().EndUndoStep();
    schematic->EndUndoStep();
  }
};

} // namespace o_part_board_test

using namespace o_part_board_test;

TEST(PartBoard, ANewDeviceTakesItsPackageIntoAPartnerBoardThatHoldsTheLibrary)
{
  const QString refusal = Refusal();
  const struct {
    const char* what;
    const char* boardLibrary;
    bool dropPad1;
    bool changed;
    bool updated; // E shows the schematic's P2 afterwards
  } cases[] = {
      {"a board without the library has nothing to update", "other", false, true, false},
      {"the board's older package is updated first", "lib", false, true, true},
      {"a connected pad the new version lacks refuses the change", "lib", true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tPartAndBoard s(c.boardLibrary, c.dropPad1);
    ASSERT_TRUE(s.schematic) << s.report.toStdString();
    ASSERT_TRUE(s.board.Board()) << s.board.loaded.report.toStdString();
    oPart* part = s.Part();
    ASSERT_TRUE(part);
    const QString schematicBefore = s.schematic->WriteString();
    const QString boardBefore = s.board.Drawing().WriteString();

    s.Step([&] { part->ChangePackageVariant(QStringLiteral("-P")); });
    EXPECT_EQ(part->GetDevice()->GetName(), c.changed ? QStringLiteral("-P") : QStringLiteral("-Q"));
    EXPECT_EQ(s.board.answers.Texts().contains(refusal), !c.changed) << s.board.answers.Texts().join('|').toStdString();
    if (!c.changed) {
      EXPECT_EQ(s.schematic->WriteString(), schematicBefore);
      EXPECT_EQ(s.board.Drawing().WriteString(), boardBefore);
    }
    if (const oContact* pad1 = s.board.Contact("E", "1")) {
      int32_t x = 0, y = 0;
      pad1->GetCenter(x, y);
      EXPECT_EQ(x, (c.updated ? -3 : -2) * kMm);
      EXPECT_EQ(ContactNames(s.board.Sig("S")), QStringList{QStringLiteral("E.1")}) << "the connection stays";
    }

    // Undone in both drawings, everything is as before.
    s.board.Log().Undo(false);
    s.schematicWindow.GetUndoHandler().Undo(false);
    EXPECT_EQ(s.schematic->WriteString(), schematicBefore);
    EXPECT_EQ(s.board.Drawing().WriteString(), boardBefore);
  }
}

TEST(PartBoard, AnInsertedPartTakesItsPackageIntoThePartnerBoard)
{
  const struct {
    const char* what;
    bool dropPad1;
    bool updated; // E shows the schematic's P2 afterwards
  } cases[] = {
      {"the board's older package is updated in the same step", false, true},
      {"a board that refuses stays as it was and the part is still inserted", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tPartAndBoard s("lib", c.dropPad1);
    ASSERT_TRUE(s.schematic) << s.report.toStdString();
    ASSERT_TRUE(s.board.Board()) << s.board.loaded.report.toStdString();
    oSchematic* schematic = s.schematic->GetSchematic();
    const oLibrary* library = schematic->FindLibrary(cLibraryRef(QStringLiteral("lib"), QString()));
    ASSERT_TRUE(library);
    oDevice* device = library->FindDeviceSet(QStringLiteral("R"))->FindDevice(QStringLiteral("-P"));
    ASSERT_TRUE(device);
    const QString schematicBefore = s.schematic->WriteString();
    const QString boardBefore = s.board.Drawing().WriteString();

    auto* part = new oPart(schematic);
    part->Init(QStringLiteral("R2"), QString(), device, QString(""), nullptr);
    s.Step([&] { s.schematic->AddObject(part, schematic, nullptr); });
    EXPECT_EQ(schematic->FindPart(QStringLiteral("R2")), part);
    const oContact* pad1 = s.board.Contact("E", "1");
    ASSERT_TRUE(pad1);
    int32_t x = 0, y = 0;
    pad1->GetCenter(x, y);
    EXPECT_EQ(x, (c.updated ? -3 : -2) * kMm);
    EXPECT_EQ(ContactNames(s.board.Sig("S")), QStringList{QStringLiteral("E.1")}) << "the connection stays";
    EXPECT_EQ(s.board.answers.Texts().contains(Refusal()), !c.updated)
      << s.board.answers.Texts().join('|').toStdString();
    if (!c.updated) {
      EXPECT_EQ(s.board.Drawing().WriteString(), boardBefore);
    }

    // Undone in both drawings, everything is as before.
    s.board.Log().Undo(false);
    s.schematicWindow.GetUndoHandler().Undo(false);
    EXPECT_EQ(s.schematic->WriteString(), schematicBefore);
    EXPECT_EQ(s.board.Drawing().WriteString(), boardBefore);
  }
}
