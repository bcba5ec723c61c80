// CUT and PASTE of the objects that belong to no net, signal or part: the lines,
// texts, circles, rectangles, holes and polygons of a board, the drawing objects of a
// sheet, and the pads and pins of a footprint or symbol, which take free names where
// theirs are used; objects whose layer does not suit the target are left out with a
// warning.
#include "draw_window.h"
#include "file_contents.h"

#include "commands/undo.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_pin.h"
#include "model/o_symbol.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DrawCommandTest;

namespace PastePlainTest {

// Builds a small design file from Head, one body and Tail, opens it in a window of its own, types
// commands into it and checks the XML and the messages that follow. What is cut travels through
// the clipboard, which the windows share, so a test can cut in one object or window and paste in
// another. CUT leaves the originals in place, which is why pads and pins pasted beside them meet
// names already in use. The library tests must choose the footprint or the symbol to edit before
// they type a command.
const char* const Head = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE kelvo SYSTEM "kelvo.dtd">
<kelvo version="9.6.2">
<drawing>
<grid distance="1" unitdist="mm" unit="mm" style="lines" multiple="1" display="no" altdistance="0.1" altunitdist="mm" altunit="mm"/>
<layers>
<layer number="1" name="Top" color="4" fill="1" visible="yes" active="yes"/>
<layer number="16" name="Bottom" color="1" fill="1" visible="yes" active="yes"/>
<layer number="17" name="Pads" color="2" fill="1" visible="yes" active="yes"/>
<layer number="21" name="tPlace" color="7" fill="1" visible="yes" active="yes"/>
<layer number="25" name="tNames" color="7" fill="1" visible="yes" active="yes"/>
<layer number="45" name="Holes" color="7" fill="1" visible="yes" active="yes"/>
<layer number="91" name="Nets" color="2" fill="1" visible="yes" active="yes"/>
<layer number="94" name="Symbols" color="4" fill="1" visible="yes" active="yes"/>
<layer number="95" name="Names" color="7" fill="1" visible="yes" active="yes"/>
<layer number="97" name="Info" color="7" fill="1" visible="yes" active="yes"/>
</layers>
)";

const char* const Tail = "</drawing>\n</kelvo>\n";

// The objects lie apart on purpose: the wire from (5 5) to (20 5) is the only one inside the area
// from (4 4) to (21 6) that a later test groups. An object moved or added there would be cut along
// with it.
const char* const BoardBody = R"(<board>
<plain>
<wire x1="5" y1="5" x2="20" y2="5" width="0.254" layer="21"/>
<text x="0" y="10" size="1.27" layer="21">T</text>
<circle x="40" y="40" radius="2" width="0.254" layer="21"/>
<rectangle x1="20" y1="10" x2="22" y2="11" layer="21"/>
<hole x="40" y="0" drill="1.2"/>
<polygon width="0.254" layer="21">
<vertex x="50" y="0"/>
<vertex x="55" y="0"/>
<vertex x="55" y="5"/>
</polygon>
</plain>
<libraries>
</libraries>
<elements>
</elements>
<signals>
</signals>
</board>
)";

const char* const SheetBody = R"(<schematic>
<parts>
</parts>
<sheets>
<sheet>
<plain>
<text x="0" y="10" size="1.778" layer="97">NOTE</text>
<wire x1="0" y1="0" x2="10" y2="0" width="0.254" layer="94"/>
<frame x1="20" y1="0" x2="40" y2="20" columns="2" rows="2" layer="94"/>
</plain>
</sheet>
</sheets>
</schematic>
)";

// The footprint's contacts are 1 and 2 and the symbol's pins are A and B. The expected names such
// as 1@1 and A@1 in the tests follow from these, so a renamed pad or pin here changes the
// expectations too.
const char* const LibraryBody = R"(<library>
<packages>
<package name="FP">
<pad name="1" x="0" y="0" drill="0.8"/>
<smd name="2" x="5" y="0" dx="1" dy="1" layer="1"/>
<wire x1="0" y1="3" x2="5" y2="3" width="0.254" layer="21"/>
<text x="0" y="5" size="1.27" layer="25">&gt;NAME</text>
</package>
</packages>
<symbols>
<symbol name="SY">
<pin name="A" x="0" y="0" length="short"/>
<pin name="B" x="0" y="5" length="short"/>
<wire x1="2.54" y1="-2.54" x2="2.54" y2="7.62" width="0.254" layer="94"/>
<text x="0" y="10" size="1.778" layer="95">&gt;NAME</text>
</symbol>
</symbols>
<devicesets>
</devicesets>
</library>
)";

struct tPlainFile {
  tPlainFile(const char* name, const char* body)
  {
    path = dir.filePath(QString::fromLatin1(name));
    // QByteArray must come first, since two plain character pointers can't be joined with +. The
    // check is an EXPECT because an ASSERT returns from its function in a way a constructor does
    // not allow; after a failed write the construction goes on.
    EXPECT_TRUE(WriteFileBytes(path, QByteArray(Head) + body + Tail));
  }
  QTemporaryDir dir;
  QString path;
};

// tPlainFile has to stay the first base. Bases are constructed in the order listed, so the file is
// on disk and path is set before tDrawWindow opens it; with the order swapped, path would be read
// before it exists. Destruction runs the other way round, so the temporary directory outlives the
// window.
class tPlainWindow : private tPlainFile, public tDrawWindow
{
public:
  tPlainWindow(eEditor editor, const char* name, const char* body) : tPlainFile(name, body), tDrawWindow(editor, path)
  {
  }
  // Edits the footprint FP or the symbol SY of the library.
  void EditLibraryObject(bool footprint)
  {
    oLibrary* library = drawing()->GetLibrary();
    // The casts give both branches the common type oAny*, which the conditional expression needs.
    oAny* object = footprint ? static_cast<oAny*>(library->FindPackage(QStringLiteral("FP")))
                             : static_cast<oAny*>(library->FindSymbol(QStringLiteral("SY")));
    // A failed ASSERT leaves only this method; the calling test goes on with whatever object was
    // being edited before.
    ASSERT_NE(object, nullptr);
    drawing()->SetCurrentObject(object);
    EditInMode(drawing(), footprint ? emFootprint : emSymbol);
  }
};

} // namespace PastePlainTest

using namespace PastePlainTest;

TEST(PastePlain, TheObjectsOfEachEditorComeBackAtThePoint)
{
  // The groups are cut with the reference (0 0), so an expected coordinate is the one in the body
  // plus the paste point. The board's wire at y 5 pasted at (0 50) comes back at y 55, and the
  // symbol's line at x 2.54 pasted at (20 0) at x 22.54.
  const struct {
    const char* what;
    eEditor editor;
    const char* file;
    const char* body;
    int libraryObject; // 0 none, 1 the footprint, 2 the symbol
    const char* paste;
    QStringList inserted;
  } cases[] = {
    {"board", edBoard, "plain.brd", BoardBody, 0, "PASTE (0 50);",
     {"<wire x1=\"5\" y1=\"55\" x2=\"20\" y2=\"55\" width=\"0.254\" layer=\"21\"/>",
      "<text x=\"0\" y=\"60\" size=\"1.27\" layer=\"21\">T</text>",
      "<circle x=\"40\" y=\"90\" radius=\"2\" width=\"0.254\" layer=\"21\"/>",
      "<rectangle x1=\"20\" y1=\"60\" x2=\"22\" y2=\"61\" layer=\"21\"/>", "<hole x=\"40\" y=\"50\" drill=\"1.2\"/>",
      "<polygon width=\"0.254\" layer=\"21\">", "<vertex x=\"50\" y=\"50\"/>", "<vertex x=\"55\" y=\"50\"/>",
      "<vertex x=\"55\" y=\"55\"/>", "</polygon>"}},
    {"sheet", edSheet, "plain.sch", SheetBody, 0, "PASTE (0 50);",
     {"<text x=\"0\" y=\"60\" size=\"1.778\" layer=\"97\">NOTE</text>",
      "<wire x1=\"0\" y1=\"50\" x2=\"10\" y2=\"50\" width=\"0.254\" layer=\"94\"/>",
      "<frame x1=\"20\" y1=\"50\" x2=\"40\" y2=\"70\" columns=\"2\" rows=\"2\" layer=\"94\"/>"}},
    {"footprint: the pads take free names", edPackage, "plain.lbr", LibraryBody, 1, "PASTE (0 20);",
     {"<pad name=\"1@1\" x=\"0\" y=\"20\" drill=\"0.8\"/>",
      "<smd name=\"2@1\" x=\"5\" y=\"20\" dx=\"1\" dy=\"1\" layer=\"1\"/>",
      "<wire x1=\"0\" y1=\"23\" x2=\"5\" y2=\"23\" width=\"0.254\" layer=\"21\"/>",
      "<text x=\"0\" y=\"25\" size=\"1.27\" layer=\"25\">&gt;NAME</text>"}},
    {"symbol: the pins take free names", edPackage, "plain.lbr", LibraryBody, 2, "PASTE (20 0);",
     {"<pin name=\"A@1\" x=\"20\" y=\"0\" length=\"short\"/>", "<pin name=\"B@1\" x=\"20\" y=\"5\" length=\"short\"/>",
      "<wire x1=\"22.54\" y1=\"-2.54\" x2=\"22.54\" y2=\"7.62\" width=\"0.254\" layer=\"94\"/>",
      "<text x=\"20\" y=\"10\" size=\"1.778\" layer=\"95\">&gt;NAME</text>"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new window and file for each case, so names taken by one paste can't shift the numbers
    // expected in the next.
    tPlainWindow w(c.editor, c.file, c.body);
    if (c.libraryObject)
      w.EditLibraryObject(c.libraryObject == 1);
    w.Type(QStringLiteral("GROUP ALL; CUT (0 0);"));
    ASSERT_TRUE(w.messages().isEmpty()) << w.messages().join('|').toStdString();
    const QString inserted = RunAndUndo(w, {QString::fromLatin1(c.paste)}, 1, c.what);
    EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join('|').toStdString();
    // Whole lists are compared, so a wrong order, a missing line or one line too many fails as
    // well as a wrong coordinate.
    EXPECT_EQ(inserted.split(QLatin1Char('\n')), c.inserted) << inserted.toStdString();
  }
}

TEST(PastePlain, ObjectsWhoseLayerDoesNotSuitTheTargetAreLeftOutWithAWarning)
{
  // The footprint's pads, copper, silk and names have no place in a symbol.
  tPlainWindow w(edPackage, "plain.lbr", LibraryBody);
  w.EditLibraryObject(true);
  w.Type(QStringLiteral("GROUP ALL; CUT (0 0);"));
  w.EditLibraryObject(false);
  const QString before = w.Xml();
  w.Type(QStringLiteral("PASTE (20 0);"));
  // One warning stands for the whole paste, although four objects were left out: the pad, the smd,
  // the wire and the text.
  EXPECT_EQ(w.messages(), QStringList{"Skipped unsuitable objects!"});
  EXPECT_EQ(w.Xml(), before);

  // A board's silk lines go into a footprint.
  tPlainWindow board(edBoard, "plain.brd", BoardBody);
  // The closed outline takes in the wire alone; the nearest other object, the rectangle, begins at
  // y 10.
  board.Type(QStringLiteral("GROUP (4 4) (21 4) (21 6) (4 6) (4 4); CUT (0 0);"));
  w.EditLibraryObject(true);
  // The cut came from the board window and the paste goes to the library window. The wire's y of 5
  // plus the paste point's 20 gives 25.
  const QString inserted = RunAndUndo(w, {QStringLiteral("PASTE (0 20);")}, 1, "board line into a footprint");
  EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join('|').toStdString();
  EXPECT_EQ(inserted, QStringLiteral("<wire x1=\"5\" y1=\"25\" x2=\"20\" y2=\"25\" width=\"0.254\" layer=\"21\"/>"));
}

TEST(PastePlain, APinListInASymbolRenamesThePinsInItsWay)
{
  tPlainWindow w(edPackage, "plain.lbr", LibraryBody);
  w.EditLibraryObject(false);
  // Plain text this time, not a group cut from a drawing: one pin name to a line. The line break
  // after C must not make a fourth pin, which the list of five names below would show.
  QGuiApplication::clipboard()->setText(QStringLiteral("A\nB\nC\n"));
  const QString before = w.Xml();
  w.Type(QStringLiteral("PASTE (20 0);"));
  EXPECT_EQ(w.messages(), QStringList{"Some pins have been renamed, please see report for details"});
  QStringList pins;
  for (cObjectListIterator it(const_cast<cObjectList&>(w.drawing()->GetCurrentSymbol()->GetChildren()));
       oAny* child = it.Current(); it.Next())
    if (child->ToPin())
      pins << child->GetName();
  // Sorting makes the comparison independent of the order in which the symbol holds its pins.
  pins.sort();
  // The symbol's own A and B make way as A@1 and B@1; the pasted ones are numbered on.
  EXPECT_EQ(pins, QStringList({"A@1", "A@2", "B@1", "B@2", "C"}));
  EXPECT_EQ(w.undo().GetStepCount(), 1);
  w.undo().Undo(false);
  EXPECT_EQ(w.Xml(), before) << "the renames and the pasted pins are one step";
}
