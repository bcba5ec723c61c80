/*
 * Checks how oSymbol answers questions about its contents and guards its pins. The tests fill a
 * symbol in an oLibrary through the Add helpers, then ask for its bounding box, pins, name maps
 * and texts. Two of them need more than a bare library: the edit area depends on the current
 * object of an oDrawing, and deleting a pin with undo runs through tUndoableDrawing.
 */
#include "model/o_symbol.h"

#include "library_objects.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/o_group.h"
#include "model/o_pin.h"
#include "model/o_text.h"
#include "undoable_drawing.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

using namespace LibraryObjects;
using TestObjects::tUndoableDrawing;


TEST(Symbol, EmptySymbolsShowTheEditAreaWhileEdited)
{
  oDrawing drawing;
  auto* library = new oLibrary;
  drawing.InstallRootObject(library);
  oSymbol* symbol = AddSymbol(*library, QStringLiteral("S"));
  EXPECT_EQ(symbol->GetBoundingBox(), cBox(0, 0, 0, 0));
  // Becoming the drawing's current object is what turns the empty box into the edit area.
  drawing.SetCurrentObject(symbol);
  EXPECT_EQ(symbol->GetBoundingBox(), cBox(-12192000, -9753600, 12192000, 9753600));
  // The box reaches 10000 past the wire's ends, so 0 to 320000 gives -10000 to 330000. The edit
  // area stops counting once the symbol has content.
  AddWire(*symbol, 0, 0, 320000, 0, 94);
  EXPECT_EQ(symbol->GetBoundingBox(), cBox(-10000, -10000, 330000, 10000)) << "computed afresh";
  drawing.SetCurrentObject(nullptr);
}

TEST(Symbol, PinLookupsPatternsAndNameMaps)
{
  oLibrary library;
  oSymbol* symbol = AddSymbol(library, QStringLiteral("S"));
  // Inserted from D7 down to D0, so the ascending list expected below cannot come from the
  // insertion order.
  for (int i = 7; i >= 0; --i)
    AddPin(*symbol, QStringLiteral("D%1").arg(i), 0, i * 100);
  oPin* clock = AddPin(*symbol, QStringLiteral("CLK"), 500, 0);
  EXPECT_EQ(symbol->CountPins(), 9);
  EXPECT_EQ(symbol->FindPin(QStringLiteral("clk")), nullptr) << "case-sensitive";
  EXPECT_EQ(symbol->FindPin(QStringLiteral("CLK")), clock);
  EXPECT_EQ(symbol->FindPinAt(500, 0), clock);
  oContainer found;
  EXPECT_EQ(symbol->FindObjectsByPattern(QStringLiteral("D*"), &found), QStringLiteral("D*: Pins: 8 (D0, D1, D2, D3, D4, ...)"));
  EXPECT_EQ(found.Count(), 8);
  // Patterns ignore case although FindPin does not. A single hit is described in full instead of
  // counted, and the container may be left out.
  EXPECT_EQ(symbol->FindObjectsByPattern(QStringLiteral("c?k"), nullptr), QStringLiteral("Pin: CLK, io, 0"));
  QString message;
  EXPECT_EQ(symbol->FindObjectByName(QStringLiteral("X"), message), nullptr);
  EXPECT_EQ(message, QStringLiteral("Unknown pin: X"));

  oSymbol* other = AddSymbol(library, QStringLiteral("T"));
  AddPin(*other, QStringLiteral("CLOCK"), 500, 0);
  AddPin(*other, QStringLiteral("D0"), 900, 0);
  // CLK and CLOCK both stand at (500, 0), while D0 is at (0, 0) here and at (900, 0) in the other
  // symbol.
  const QHash<QString, QString> byPlace = symbol->MapPinNames(other, false);
  EXPECT_EQ(byPlace.value(QStringLiteral("CLK")), QStringLiteral("CLOCK"));
  EXPECT_TRUE(byPlace.value(QStringLiteral("D0")).isNull()) << "nothing stands there";
  const QHash<QString, QString> byName = symbol->MapPinNames(other, true);
  EXPECT_EQ(byName.value(QStringLiteral("D0")), QStringLiteral("D0"));
  EXPECT_TRUE(byName.value(QStringLiteral("CLK")).isNull());
  // Pins without a partner keep an entry with a null name: D0 is matched, the other eight are not,
  // and all nine are listed.
  EXPECT_EQ(byName.size(), 9);
}

TEST(Symbol, AcceptsOnlyFreePinNamesAndDeletesUnconnectedPins)
{
  auto* library = new oLibrary;
  tUndoableDrawing d(library);
  oSymbol* symbol = AddSymbol(*library, QStringLiteral("S"));
  oPin* a = AddPin(*symbol, QStringLiteral("A"), 0, 0);
  oPin* b = AddPin(*symbol, QStringLiteral("B"), 100, 0);
  AddDeviceSet(*library, QStringLiteral("D"), {symbol}, {nullptr});
  // A name is refused when another pin holds it; a pin's own name is no conflict.
  EXPECT_FALSE(symbol->AcceptsChild(b, QStringLiteral("A")));
  EXPECT_TRUE(symbol->AcceptsChild(a, QStringLiteral("A")));
  d.Step([&] { EXPECT_EQ(symbol->DeleteChild(a, 1), 1); });
  EXPECT_EQ(symbol->CountPins(), 1);
  EXPECT_TRUE(d.answers.Texts().isEmpty());
  d.Undo();
  EXPECT_EQ(symbol->CountPins(), 2);
}

TEST(Symbol, CrossReferenceTextIsFoundWithoutRegardToCase)
{
  oLibrary library;
  oSymbol* symbol = AddSymbol(library, QStringLiteral("S"));
  AddPin(*symbol, QStringLiteral(">XREF"));
  EXPECT_EQ(symbol->FindText(QStringLiteral(">XREF")), nullptr) << "a pin named like the text is no text";
  EXPECT_FALSE(symbol->HasXrefText());
  auto* name = new oText(symbol);
  name->Set(0, 0, 100, 95, 0, cRotation(), 25, QStringLiteral(">NAME"), 0);
  symbol->Insert(name);
  auto* xref = new oText(symbol);
  xref->Set(0, 0, 100, 95, 0, cRotation(), 25, QStringLiteral(">xref"), 0);
  symbol->Insert(xref);
  EXPECT_EQ(symbol->FindText(QStringLiteral(">XREF")), xref);
  EXPECT_EQ(symbol->FindText(QStringLiteral(">name")), name);
  EXPECT_TRUE(symbol->HasXrefText());
  EXPECT_EQ(symbol->FindText(QStringLiteral(">XRE")), nullptr) << "the whole text must match";
}
