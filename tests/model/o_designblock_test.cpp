/*
 * Checks design blocks from their derived attributes through writing and reading to the handing
 * over of drawings. The helpers build small boards and schematics and return them as raw pointers;
 * passing true to AddDrawing or SetSchematic gives an accepted drawing to the block, while false
 * leaves it with the test. Tests that expect messages create a cMessageAnswers before the call and
 * read the collected texts afterwards. Files are written to temporary folders that vanish with the
 * test.
 */
#include "model/o_designblock.h"

#include "dialogs/filedialog.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_part.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "model/writereq.h"
#include "geometry/units.h"

#include "file_contents.h"
#include "qt_print.h"
#include "library_objects.h"
#include "message_answers.h"
#include "test_schematic.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

const int32_t Mm = InternalPerMm;

// The caller owns the result until a block takes it. The unit goes into each unit argument of the
// grid, because the block writes the board size in the drawing's unit.
oDrawing* NewBoard(int unit = unitMm)
{
  auto* drawing = new oDrawing;
  drawing->InitNewDrawing(QStringLiteral("b"), emBoard);
  drawing->GetGrid().Set(1, 1, unit, unit, 0.1, unit, unit);
  return drawing;
}

oDrawing* NewSchematic()
{
  auto* drawing = new oDrawing;
  drawing->InitNewDrawing(QStringLiteral("s"), emSchematic);
  return drawing;
}

// Creates the wire with its owner as parent and then inserts it there. The returned pointer
// remains the owner's; a test needs it to take the wire out again.
oWire* AddWire(oAny* owner, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer)
{
  auto* wire = new oWire(owner);
  wire->Set(x1, y1, x2, y2, 0, layer, 0);
  owner->Insert(wire);
  return wire;
}

// The outline of a board 80 mm wide and 100 mm high.
void AddOutline(oDrawing* drawing)
{
  oBoard* board = drawing->GetBoard();
  AddWire(board, 0, 0, 80 * Mm, 0, 20);
  AddWire(board, 80 * Mm, 0, 80 * Mm, 100 * Mm, 20);
  AddWire(board, 80 * Mm, 100 * Mm, 0, 100 * Mm, 20);
  AddWire(board, 0, 100 * Mm, 0, 0, 20);
}

// Returns the XML of the block as text. The inner braces end the writer before the text is
// returned, so no writer still refers to the string at that point.
QString WrittenDocument(const oDesignblock& block)
{
  QString text;
  {
    cXmlWriter writer(&text, false);
    block.WriteDocument(writer);
  }
  return text;
}

// Wraps the given inner lines in the fixed start and end of a design block file. It serves both as
// expected output and as input for reading, so it must match the written form exactly, line breaks
// included.
QString Header(const QString& inside)
{
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n"
                        "<kelvo version=\"9.6.2\">\n<designblock>\n") +
         inside + QStringLiteral("</designblock>\n</kelvo>\n");
}

} // namespace

TEST(DesignBlockAttributes, OneBoardGetsItsSizeCopperLayersAndAirwires)
{
  oDesignblock block;
  oDrawing* drawing = NewBoard();
  AddOutline(drawing);
  auto* signal = new oSignal(drawing->GetBoard());
  signal->SetName(QStringLiteral("N1"));
  drawing->GetBoard()->Insert(signal);
  AddWire(signal, Mm, Mm, 2 * Mm, Mm, 1);
  AddWire(signal, Mm, 2 * Mm, 2 * Mm, 2 * Mm, 16);
  // The pointer is kept because the second half of the test removes this airwire.
  oWire* airwire = AddWire(signal, 3 * Mm, Mm, 4 * Mm, Mm, 19);
  ASSERT_TRUE(block.AddDrawing(drawing, true));
  block.UpdateAttributes();
  EXPECT_EQ(block.GetAttributes().value(QStringLiteral("BOARDSIZE")), QStringLiteral("80 x 100 mm"));
  // The text is the number of copper layers followed by their numbers. Wires on 1 and 16 make two;
  // the airwire on 19 and the outline on 20 do not count.
  EXPECT_EQ(block.GetAttributes().value(QStringLiteral("LAYERS")), QStringLiteral("2: 1, 16"));
  EXPECT_EQ(block.GetAttributes().value(QStringLiteral("AIRWIRES")), QStringLiteral("YES"));

  // The wire is detached before it is deleted, or the board would keep a pointer to freed memory
  // and delete it a second time.
  drawing->TakeObject(airwire, true);
  delete airwire;
  QTemporaryDir folder;
  // UpdateAttributes is not called again, so the vanished AIRWIRES shows that writing renews the
  // attributes by itself.
  ASSERT_TRUE(block.WriteFile(folder.filePath(QStringLiteral("b.dbl")), false));
  EXPECT_FALSE(block.GetAttributes().contains(QStringLiteral("AIRWIRES")));
  const QString written = QString::fromUtf8(ReadFileBytes(folder.filePath(QStringLiteral("b.dbl"))));
  EXPECT_TRUE(written.contains(QLatin1String("<attribute name=\"LAYERS\" value=\"2: 1, 16\"/>"))) << written.toStdString();
  EXPECT_FALSE(written.contains(QLatin1String("AIRWIRES")));
}

TEST(DesignBlockAttributes, SizesFollowTheDrawingsUnitAndOnlyOneBoardHasThem)
{
  struct tCase {
    int unit;
    const char* size;
  };
  // 80 mm / 25.4 = 3.1496 inch, shown as 3.15, and 100 mm gives 3.937. In mil the same sizes are
  // rounded to the whole numbers 3150 and 3937.
  for (const tCase& c : {tCase{unitMm, "80 x 100 mm"}, tCase{unitInch, "3.15 x 3.937 inch"},
                         tCase{unitMil, "3150 x 3937 mil"}, tCase{unitMic, "80000 x 100000 mic"}}) {
    oDesignblock block;
    oDrawing* drawing = NewBoard(c.unit);
    AddOutline(drawing);
    block.AddDrawing(drawing, true);
    block.UpdateAttributes();
    EXPECT_EQ(block.GetAttributes().value(QStringLiteral("BOARDSIZE")), QLatin1String(c.size));
    // The outline alone uses no copper layer. LAYERS is then still written with a count of 0,
    // whereas AIRWIRES is left out when there are none.
    EXPECT_EQ(block.GetAttributes().value(QStringLiteral("LAYERS")), QStringLiteral("0:"));
    EXPECT_FALSE(block.GetAttributes().contains(QStringLiteral("AIRWIRES")));
  }

  oDesignblock two;
  // The old BOARDSIZE has to go, since with two boards it no longer describes the block. AUTHOR is
  // not a derived attribute and stays.
  two.SetAttributes({{QStringLiteral("BOARDSIZE"), QStringLiteral("1 x 1 mm")}, {QStringLiteral("AUTHOR"), QStringLiteral("me")}});
  two.AddDrawing(NewBoard(), true);
  two.AddDrawing(NewBoard(), true);
  two.UpdateAttributes();
  EXPECT_EQ(two.GetAttributes(), (QHash<QString, QString>{{QStringLiteral("AUTHOR"), QStringLiteral("me")}}));
}

TEST(DesignBlockFile, TheDocumentAlwaysHoldsTheDescriptionAndReadsBackWhole)
{
  oDesignblock empty;
  // An empty block still writes all three elements, so a reader can rely on finding them.
  EXPECT_EQ(WrittenDocument(empty),
            Header(QStringLiteral("<description></description>\n<attributes>\n</attributes>\n<drawings>\n</drawings>\n")));

  cMessageAnswers answers;
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("pair.dbl"));
  {
    oDesignblock block;
    // The text contains a tag and an ampersand, which must come back as plain characters rather
    // than as elements of the file.
    block.ChangeDescription(QStringLiteral("<b>Filter</b> & more"));
    block.SetAttributes({{QStringLiteral("AUTHOR"), QStringLiteral("me")}});
    ASSERT_TRUE(block.AddDrawing(NewBoard(), true));
    ASSERT_TRUE(block.SetSchematic(NewSchematic(), true));
    EXPECT_TRUE(block.IsModified());
    ASSERT_TRUE(block.WriteFile(path, false));
    EXPECT_FALSE(block.IsModified());
  }
  const std::unique_ptr<oDesignblock> loaded(LoadDesignBlockFile(path, false));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetDescription(), QStringLiteral("<b>Filter</b> & more"));
  EXPECT_EQ(loaded->GetAttributes().value(QStringLiteral("AUTHOR")), QStringLiteral("me"));
  // This attribute was not set by the test; writing added it. Its text is not compared because the
  // board has no outline.
  EXPECT_EQ(loaded->GetAttributes().value(QStringLiteral("BOARDSIZE")).isEmpty(), false);
  EXPECT_EQ(loaded->GetBoardCount(), 1);
  ASSERT_TRUE(loaded->GetSchematic(false));
  EXPECT_TRUE(loaded->GetSchematic(false)->GetSchematic());
  EXPECT_TRUE(loaded->GetBoard(0, false)->GetBoard());
  EXPECT_EQ(loaded->GetFileName(), path);
  EXPECT_FALSE(loaded->IsUntitled());
  EXPECT_FALSE(loaded->IsModified());
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST(DesignBlockFile, AHeaderOnlyReadingFindsDescriptionAndAttributesAcrossTheDrawings)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("h.dbl"));
  // The drawings are no XML at all: a header-only reading never looks at them.
  ASSERT_TRUE(WriteFileBytes(path, Header(QStringLiteral("<description>Two\nlines</description>\n<drawings>\n"
                                                         "<drawing><<< not xml\n</drawings>\n<attributes>\n"
                                                         "<attribute name=\"author\" value=\"me\"/>\n"
                                                         "</attributes>\n<unread><<<\n"))
                                         .toUtf8()));
  // The attributes come after the broken drawings, so the reading has to skip those and go on. It
  // also has to stop after the attributes, as the tag that follows them is broken too.
  const std::unique_ptr<oDesignblock> header(LoadDesignBlockFile(path, true));
  ASSERT_TRUE(header);
  EXPECT_TRUE(header->IsHeaderOnly());
  // The line break inside the description is dropped without a blank in its place.
  EXPECT_EQ(header->GetDescription(), QStringLiteral("Twolines"));
  // The file says author in lower case; attribute names come back in upper case.
  EXPECT_EQ(header->GetAttributes(), (QHash<QString, QString>{{QStringLiteral("AUTHOR"), QStringLiteral("me")}}));
  EXPECT_EQ(header->GetBoardCount(), 0);

  cMessageAnswers answers;
  // Read whole, the same file fails on its drawings and gives null with one message.
  EXPECT_EQ(LoadDesignBlockFile(path, false), nullptr);
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_TRUE(answers.Messages()[0].text.startsWith(QStringLiteral("Can't load Design Block file:\n ")));
}

TEST(DesignBlockFile, BadFilesGiveNoBlock)
{
  QTemporaryDir folder;
  cMessageAnswers answers;
  EXPECT_EQ(LoadDesignBlockFile(folder.filePath(QStringLiteral("none.dbl")), false), nullptr);
  EXPECT_TRUE(answers.Messages().isEmpty()) << "a missing file is the caller's to explain";

  const QString path = folder.filePath(QStringLiteral("wrong.dbl"));
  ASSERT_TRUE(WriteFileBytes(path, "<?xml version=\"1.0\"?>\n<eagle version=\"9.6.2\"><designblock/></eagle>\n"));
  EXPECT_EQ(LoadDesignBlockFile(path, false), nullptr);
  ASSERT_EQ(answers.Messages().size(), 1);
  // The position is the end of the root tag, which is 23 characters long and stands on the second
  // line.
  EXPECT_EQ(answers.Messages()[0].text.toStdString(),
            "Can't load Design Block file:\n Error:\n\nline 2, column 23: This is not an KELVO file.\n");
}

TEST(DesignBlockDrawings, AnInconsistentDrawingIsRefusedAndTheAcceptedDrawingsStay)
{
  // A schematic whose part needs a footprint, and boards without its element.
  auto* schematic = new TestSchematic::tSchematicDrawing;
  oDevice* device = schematic->AddDevice(QStringLiteral("R"));
  oLibrary* library = device->GetDeviceSet()->Parent()->ToLibrary();
  oPackage* package = LibraryObjects::AddPackage(*library, QStringLiteral("R0805"));
  LibraryObjects::AddPad(*package, QStringLiteral("1"), 0, 0);
  device->AssignPackage(package);
  auto* part = new oPart(schematic->Schematic());
  part->SetName(QStringLiteral("R1"));
  part->SetDevice(device);
  schematic->Schematic()->Insert(part);

  cMessageAnswers answers;
  oDesignblock block;
  // The name is set because the message below quotes it.
  block.SetFileName(QStringLiteral("/blocks/filter.dbl"));
  ASSERT_TRUE(block.SetSchematic(&schematic->drawing, false));
  // The board stays in a unique_ptr although true is passed on the next line: a refused drawing is
  // not taken over, so the test must still delete it.
  const std::unique_ptr<oDrawing> board(NewBoard());
  EXPECT_FALSE(block.AddDrawing(board.get(), true));
  EXPECT_EQ(answers.Texts(), QStringList(QStringLiteral("Can not add a inconsistent drawing to Design Block "
                                                        "/blocks/filter.dbl")));
  EXPECT_EQ(block.GetBoardCount(), 0);
  EXPECT_EQ(block.GetSchematic(false), &schematic->drawing);

  // The other way round: the first board decides whether a schematic fits.
  oDesignblock other;
  ASSERT_TRUE(other.AddDrawing(NewBoard(), true));
  answers.Clear();
  EXPECT_FALSE(other.SetSchematic(&schematic->drawing, false));
  EXPECT_EQ(answers.Messages().size(), 1);
  EXPECT_EQ(other.GetSchematic(false), nullptr);
  EXPECT_EQ(other.GetBoardCount(), 1);
  oDesignblock consistent;
  ASSERT_TRUE(consistent.AddDrawing(NewBoard(), true));
  EXPECT_TRUE(consistent.SetSchematic(NewSchematic(), true)) << "an empty pair is consistent";
  delete schematic;
}

TEST(DesignBlockDrawings, TakingADrawingHandsItOverOnce)
{
  cMessageAnswers answers;
  oDrawing* kept = NewBoard();
  std::unique_ptr<oDrawing> taken;
  {
    oDesignblock block;
    block.AddDrawing(NewBoard(), true);
    block.AddDrawing(kept, false);
    block.SetSchematic(NewSchematic(), true);
    // Two boards were added, so the valid indexes are 0 and 1; an index past them gives null.
    EXPECT_EQ(block.GetBoard(2, true), nullptr);
    EXPECT_EQ(block.GetBoard(1, true), nullptr) << "the block does not own it";
    EXPECT_EQ(block.GetBoard(1, false), kept);
    taken.reset(block.GetBoard(0, true));
    ASSERT_TRUE(taken);
    // A board can be taken once. Asking again with true gives null, while asking with false still
    // finds it, because the block keeps the pointer after giving up the ownership.
    EXPECT_EQ(block.GetBoard(0, true), nullptr);
    EXPECT_EQ(block.GetBoard(0, false), taken.get());
    EXPECT_TRUE(block.HasDrawing(kept));
    EXPECT_FALSE(block.HasDrawing(nullptr));
    // The taken schematic is declared after the block and so is deleted before it; the block must
    // not delete it again.
    std::unique_ptr<oDrawing> schematic(block.GetSchematic(true));
    EXPECT_TRUE(schematic);
    EXPECT_EQ(block.GetSchematic(true), nullptr);
  }
  // Neither the taken board nor the one never owned went with the block.
  EXPECT_TRUE(taken->GetBoard());
  EXPECT_TRUE(kept->GetBoard());
  delete kept;
}

TEST(DesignBlockFile, AWriteErrorAtCloseIsNoSuccessAndTheBlockStaysModified)
{
  cMessageAnswers answers;
  QTemporaryDir folder;
  // Writing works, but the written file cannot take the place of a folder.
  const QString target = folder.filePath(QStringLiteral("taken.dbl"));
  // A folder under the target name makes the final step of the saving fail. The block must then
  // keep both its modified and its untitled state, as nothing was stored under that name.
  ASSERT_TRUE(QDir().mkdir(target));
  oDesignblock block;
  block.ChangeDescription(QStringLiteral("changed"));
  EXPECT_FALSE(block.WriteFile(target, false));
  EXPECT_TRUE(block.IsModified());
  EXPECT_TRUE(block.IsUntitled());
  EXPECT_TRUE(QFileInfo(target).isDir());
  EXPECT_FALSE(answers.Messages().isEmpty()) << "the file layer tells why";
}

TEST(DesignBlockFile, CreatingUnderTheNameOfAFileNeedsTheUntitledMark)
{
  cMessageAnswers answers;
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("here.dbl"));
  ASSERT_TRUE(WriteFileBytes(path, "x"));
  EXPECT_EQ(CreateDesignBlock(path), nullptr);
  // The mark in front allows the name of an existing file. It is stripped from the stored name and
  // leaves the block untitled, with its board's file name unconfirmed.
  const std::unique_ptr<oDesignblock> marked(CreateDesignBlock(DesignBlockUntitledMark + path));
  ASSERT_TRUE(marked);
  EXPECT_TRUE(marked->IsUntitled());
  EXPECT_EQ(marked->GetFileName(), path);
  EXPECT_EQ(marked->GetBoardCount(), 1);
  EXPECT_TRUE(marked->GetSchematic(false));
  EXPECT_TRUE(marked->GetBoard(0, false)->IsFileNameUnconfirmed());
  const std::unique_ptr<oDesignblock> fresh(CreateDesignBlock(folder.filePath(QStringLiteral("new.dbl"))));
  ASSERT_TRUE(fresh);
  EXPECT_FALSE(fresh->IsUntitled());
}

TEST(DesignBlockFile, TheWriteRequestOfADesignBlockSavesItAndTakesItsName)
{
  cMessageAnswers answers;
  FileDialogContextHandler contexts;
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("saved.dbl"));
  const std::unique_ptr<oDesignblock> block(CreateDesignBlock(DesignBlockUntitledMark + folder.filePath(QStringLiteral("x.dbl"))));
  ASSERT_TRUE(block);
  block->ChangeDescription(QStringLiteral("through WRITE"));
  // The name is given without an extension and the file is expected as saved.dbl, so the request
  // adds it.
  WriteRequest request(block.get(), QStringLiteral("@") + folder.filePath(QStringLiteral("saved")), true);
  EXPECT_TRUE(request.designBlockMode);
  ASSERT_TRUE(request.Run(false, false)) << answers.Texts().join(QLatin1Char('\n')).toStdString();
  // Reading the header is enough here, as the description is the one thing compared.
  const std::unique_ptr<oDesignblock> loaded(LoadDesignBlockFile(path, true));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetDescription(), QStringLiteral("through WRITE"));
  EXPECT_EQ(block->GetFileName(), path);
  EXPECT_FALSE(block->IsModified());
  EXPECT_FALSE(block->IsUntitled());
}
