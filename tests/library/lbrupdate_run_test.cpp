// The replacement run on a schematic alone: the net wires and junctions at pins that
// move with a new symbol follow them (pins that shared a point are joined again by a
// chain of new wires), and the test whether a supply pin's implicit connection still
// holds after the update.
#include "library/lbrupdate.h"

#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_librar.h"
#include "model/o_pin.h"
#include "model/o_schema.h"
#include "model/o_symbol.h"

#include "file_contents.h"
#include "message_answers.h"
#include "../model/library_objects.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <memory>

namespace lbrupdate_run_test {

QString Fixture(const char* name)
{
  // The path is the test data folder, a compile-time string, followed by the relative name, so a
  // name may include a subfolder, as in "a/rcl.lbr".
  return QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/update/") + QLatin1String(name)));
}

// The text with the part between the two tags (both kept) replaced.
QString Between(QString text, const QString& open, const QString& close, const QString& inner)
{
  // Only the first opening tag counts, and the closing tag is searched for from there on, so an
  // equal closing tag earlier in the text is not taken. With "<nets>" at 100 and "</nets>" at 120,
  // the 14 characters from 106 are replaced.
  const int from = text.indexOf(open);
  const int to = text.indexOf(close, from);
  EXPECT_TRUE(from >= 0 && to > from) << open.toStdString();
  return text.replace(from + open.size(), to - from - open.size(), inner);
}

QString Pin(const char* name, double x, double y)
{
  // The attributes and their order have to match what the drawing writes, because the test later
  // looks for these pin lines verbatim in the written schematic.
  return QStringLiteral("<pin name=\"%1\" x=\"%2\" y=\"%3\" visible=\"off\" length=\"short\" direction=\"pas\"/>\n")
    .arg(QLatin1String(name))
    .arg(x)
    .arg(y);
}

// Device set X of one gate on symbol X, its one device without a footprint.
QString LibraryContent(const QString& pins)
{
  // The same content goes into the schematic's own copy of the library and into the new library,
  // so the two differ in their pins alone. The only placeholder is %1; the "$1" in the gate name
  // is left as it is.
  return QStringLiteral("\n<packages>\n</packages>\n<symbols>\n<symbol name=\"X\">\n%1</symbol>\n</symbols>\n"
                        "<devicesets>\n<deviceset name=\"X\" prefix=\"X\">\n<gates>\n"
                        "<gate name=\"G$1\" symbol=\"X\" x=\"0\" y=\"0\"/>\n</gates>\n<devices>\n<device name=\"\">\n"
                        "<technologies>\n<technology name=\"\"/>\n</technologies>\n</device>\n</devices>\n</deviceset>\n"
                        "</devicesets>\n")
    .arg(pins);
}

// The update fixtures' schematic with X1 placed at the origin and one net segment of the
// given content, and the new library "rcl" with symbol X on the new pins.
struct tRun {
  // Members are destroyed in reverse order, so both drawings outlive the window and the message
  // answers declared after them.
  std::unique_ptr<oDrawing> schematic;
  std::unique_ptr<oDrawing> library;
  cDrawWindow window;
  cMessageAnswers answers;

  // Failures are recorded with EXPECT here, since gtest's ASSERT macros return from the function
  // and can't be used in a constructor. The caller has to check both pointers before it uses them.
  tRun(const QString& oldPins, const QString& segment, const QString& newPins)
  {
    // The library name "rcl" has to agree with the part's library attribute below and with the
    // reference given to the new library.
    QString text = Between(Fixture("pair.sch"), QStringLiteral("<libraries>"), QStringLiteral("</libraries>"),
                           QStringLiteral("\n<library name=\"rcl\">") + LibraryContent(oldPins) +
                             QStringLiteral("</library>\n"));
    text = Between(text, QStringLiteral("<parts>"), QStringLiteral("</parts>"),
                   QStringLiteral("\n<part name=\"X1\" library=\"rcl\" deviceset=\"X\" device=\"\"/>\n"));
    // With the instance at the origin and not rotated, a pin's place in the symbol is also its
    // place in the schematic, so the cases can use the same numbers for pins and net wires.
    text = Between(text, QStringLiteral("<instances>"), QStringLiteral("</instances>"),
                   QStringLiteral("\n<instance part=\"X1\" gate=\"G$1\" x=\"0\" y=\"0\"/>\n"));
    text = Between(text, QStringLiteral("<nets>"), QStringLiteral("</nets>"),
                   QStringLiteral("\n<net name=\"N$1\" class=\"0\">\n<segment>\n") + segment +
                     QStringLiteral("</segment>\n</net>\n"));
    QString report;
    schematic.reset(LoadDrawingFromXml(QStringLiteral("t.sch"), text, &report));
    EXPECT_TRUE(schematic) << report.toStdString();
    const QString libraryText =
      Between(Fixture("a/rcl.lbr"), QStringLiteral("<library>"), QStringLiteral("</library>"), LibraryContent(newPins));
    library.reset(LoadDrawingFromXml(QStringLiteral("rcl.lbr"), libraryText, &report));
    EXPECT_TRUE(library) << report.toStdString();
    if (library)
      library->GetLibrary()->SetLibraryRef(cLibraryRef(QStringLiteral("rcl"), QString()));
    // The window has to hold the schematic before the update runs, because the test undoes the
    // update through this window's undo handler.
    if (schematic)
      window.SetDrawing(schematic.get());
  }
  // Detaches the schematic while it still exists; the members are destroyed only after this body.
  ~tRun() { window.SetDrawing(nullptr); }

  // Runs the whole update as one undo step, so that a single undo takes all of it back. The step
  // is closed whether or not the update succeeds, and the flags come back through the reference.
  bool Update(int& flags)
  {
    bool done = false;
    schematic->BeginUndoStep(QStringLiteral("UPDATE"));
    done = schematic->GetSchematic()->UpdateLibraryAsset(library->GetLibrary(), nullptr, flags, false, nullptr);
    schematic->EndUndoStep();
    return done;
  }
};

// The net wires of the text as undirected "x1 y1 - x2 y2" lines, sorted.
QStringList NetWires(const QString& text)
{
  QStringList wires;
  // Only wires on layer 91 match, the layer that Wire() writes. The [^>]* keeps the search for the
  // layer inside one tag, so a wire on another layer can't borrow the attribute of a later one.
  const QRegularExpression wire(
    QStringLiteral("<wire x1=\"([-0-9.]+)\" y1=\"([-0-9.]+)\" x2=\"([-0-9.]+)\" y2=\"([-0-9.]+)\" [^>]*layer=\"91\""));
  for (auto it = wire.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    QString a = m.captured(1) + QLatin1Char(' ') + m.captured(2);
    QString b = m.captured(3) + QLatin1Char(' ') + m.captured(4);
    // The ends are ordered as text, not as numbers: "15.24 0" comes before "7.62 0" because '1'
    // sorts before '7', and a minus sign sorts before the digits. Expected lines have to be
    // written in this order.
    if (b < a)
      std::swap(a, b);
    wires << a + QStringLiteral(" - ") + b;
  }
  wires.sort();
  return wires;
}

QStringList Junctions(const QString& text)
{
  // Junctions keep the order in which they are written, unlike the wires; no case expects more
  // than one.
  QStringList junctions;
  const QRegularExpression junction(QStringLiteral("<junction x=\"([-0-9.]+)\" y=\"([-0-9.]+)\""));
  for (auto it = junction.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    junctions << m.captured(1) + QLatin1Char(' ') + m.captured(2);
  }
  return junctions;
}

QString PinRef(const char* pin)
{
  // Used both to build a segment and to count references in the written schematic, so the text has
  // to equal the written form, line break included.
  return QStringLiteral("<pinref part=\"X1\" gate=\"G$1\" pin=\"%1\"/>\n").arg(QLatin1String(pin));
}

QString Wire(double x1, double y1, double x2, double y2)
{
  return QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"0.1524\" layer=\"91\"/>\n")
    .arg(x1)
    .arg(y1)
    .arg(x2)
    .arg(y2);
}

} // namespace lbrupdate_run_test

using namespace lbrupdate_run_test;

// Each case loads a schematic and a library, updates, compares the written result with the
// expected geometry and then undoes the update. In the three-pin case A, B and C leave 5.08 0: the
// old wire's end follows A to 7.62 0, and new wires join A to B and B to C, which gives three
// wires in all.
TEST(LibraryReplacementRun, WiresAndJunctionsFollowThePinsThatMove)
{
  const struct {
    const char* name;
    QString oldPins;
    QString segment;
    QString newPins;
    QStringList wires;
    QStringList junctions;
  } cases[] = {
    {"one pin moves out", Pin("1", -5.08, 0) + Pin("2", 5.08, 0), PinRef("2") + Wire(5.08, 0, 15.24, 0),
     Pin("1", -5.08, 0) + Pin("2", 7.62, 0), {"15.24 0 - 7.62 0"}, {}},
    {"a wire between two moved pins has both ends moved", Pin("1", -5.08, 0) + Pin("2", 5.08, 0),
     PinRef("1") + PinRef("2") + Wire(-5.08, 0, 5.08, 0), Pin("1", -7.62, 0) + Pin("2", 7.62, 0),
     {"-7.62 0 - 7.62 0"}, {}},
    {"two pins of one point move apart: one new wire joins them", Pin("A", 5.08, 0) + Pin("B", 5.08, 0),
     PinRef("A") + PinRef("B") + Wire(5.08, 0, 15.24, 0), Pin("A", 7.62, 0) + Pin("B", 5.08, 2.54),
     {"15.24 0 - 7.62 0", "5.08 2.54 - 7.62 0"}, {}},
    {"three pins of one point: a chain of two new wires",
     Pin("A", 5.08, 0) + Pin("B", 5.08, 0) + Pin("C", 5.08, 0),
     PinRef("A") + PinRef("B") + PinRef("C") + Wire(5.08, 0, 15.24, 0),
     Pin("A", 7.62, 0) + Pin("B", 5.08, 2.54) + Pin("C", 5.08, 5.08),
     {"15.24 0 - 7.62 0", "5.08 2.54 - 7.62 0", "5.08 2.54 - 5.08 5.08"}, {}},
    {"a junction at the pin moves with it, and so do both wires there", Pin("1", -5.08, 0) + Pin("2", 5.08, 0),
     PinRef("2") + Wire(5.08, 0, 15.24, 0) + Wire(5.08, 0, 5.08, 10.16) + Wire(5.08, 0, 5.08, -10.16) +
       QStringLiteral("<junction x=\"5.08\" y=\"0\"/>\n"),
     Pin("1", -5.08, 0) + Pin("2", 7.62, 0), {"15.24 0 - 7.62 0", "5.08 -10.16 - 7.62 0", "5.08 10.16 - 7.62 0"},
     {"7.62 0"}},
    {"pins that stay leave the wires alone", Pin("1", -5.08, 0) + Pin("2", 5.08, 0),
     PinRef("2") + Wire(5.08, 0, 15.24, 0), Pin("1", -5.08, 0) + Pin("2", 5.08, 0) + Pin("3", 0, 5.08),
     {"15.24 0 - 5.08 0"}, {}},
    // Paired by places: the reference takes the new pin, whose name differs.
    {"a renamed pin in its old place", Pin("1", -5.08, 0) + Pin("2", 5.08, 0), PinRef("2") + Wire(5.08, 0, 15.24, 0),
     Pin("1", -5.08, 0) + Pin("B", 5.08, 0), {"15.24 0 - 5.08 0"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tRun run(c.oldPins, c.segment, c.newPins);
    // Stops before a drawing that failed to load is dereferenced.
    ASSERT_TRUE(run.schematic && run.library);
    // Taken from the loaded drawing, not from the input text, so the comparison after the undo is
    // between two outputs of the same writer.
    const QString before = run.schematic->WriteString();
    // Starts with all bits set, so the check for other bits below fails unless the update resets
    // the whole value instead of only adding its own bit.
    int flags = -1;
    EXPECT_TRUE(run.Update(flags)) << run.answers.Texts().join('|').toStdString();
    EXPECT_EQ(flags & tLibraryUpdateContext::lucSchematicModified, tLibraryUpdateContext::lucSchematicModified);
    EXPECT_EQ(flags & ~tLibraryUpdateContext::lucSchematicModified, 0) << flags;
    EXPECT_TRUE(run.answers.Texts().isEmpty()) << run.answers.Texts().join('|').toStdString();
    const QString after = run.schematic->WriteString();
    QStringList wires = c.wires;
    wires.sort();
    EXPECT_EQ(NetWires(after), wires);
    EXPECT_EQ(Junctions(after), c.junctions);
    // Every reference stays, on the new pin of its old one.
    const bool renamed = c.newPins.contains(QStringLiteral("name=\"B\"")) && !c.oldPins.contains(QStringLiteral("name=\"B\""));
    for (const char* pin : {"1", "2", "A", "B", "C"}) {
      // With a rename, the count for "2" drops by one and that for "B" rises by one: here from 1
      // and 0 to 0 and 1. QByteArray compares the characters, where a plain == would compare
      // pointers.
      const int expected = before.count(PinRef(pin)) + (!renamed ? 0 : QByteArray(pin) == "B" ? 1 : QByteArray(pin) == "2" ? -1 : 0);
      EXPECT_EQ(after.count(PinRef(pin)), expected) << pin;
    }
    // The new pins have to follow the symbol's opening tag directly, unchanged and in the order of
    // the library.
    EXPECT_TRUE(after.contains(QStringLiteral("<symbol name=\"X\">\n") + c.newPins));
    EXPECT_FALSE(after.contains(QStringLiteral("name=\"X@1\""))) << "the old symbol does not stay behind";
    // One undo has to restore the schematic to the last character, library copy, wires and
    // references included.
    run.window.GetUndoHandler().Undo(false);
    EXPECT_EQ(run.schematic->WriteString(), before);
  }
}

// Calls the check directly on update records built by hand, with no schematic or update run
// involved.
TEST(LibraryReplacementRun, ASupplyConnectionHoldsOnlyForAPowerPinOfTheSameName)
{
  using namespace LibraryObjects;
  oLibrary library;
  oSymbol* oldSymbol = AddSymbol(library, QStringLiteral("S"));
  // All pins lie at the same point, so their places can't explain a different answer between the
  // cases.
  oPin* gnd = AddPin(*oldSymbol, QStringLiteral("GND"), 0, 0, pdPwr);
  oSymbol* newSymbol = AddSymbol(library, QStringLiteral("S2"));
  oPin* sameName = AddPin(*newSymbol, QStringLiteral("GND"), 0, 0, pdPwr);
  oPin* otherName = AddPin(*newSymbol, QStringLiteral("VCC"), 0, 0, pdPwr);
  oPin* passive = AddPin(*newSymbol, QStringLiteral("GND2"), 0, 0, pdPas);
  // Serves as both the old and the new gate of the record; the check is asked about this very
  // object.
  oGate gate;

  const struct {
    const char* name;
    bool gateUpdate;
    // Has no effect when gateUpdate is false, since the record then stays without any entry.
    bool symbolUpdate;
    oPin* newPin;  // the counterpart of GND; null: no pair
    bool remapped;
    // Part of the expected message, or null when the check has to succeed silently. The closing
    // bracket ends the number, so a longer number that starts with the same digits doesn't match.
    const char* error;
  } cases[] = {
    {"a power pin of the same name", true, true, sameName, false, nullptr},
    {"a power pin of another supply", true, true, otherName, true, nullptr},
    {"a pin that is no power pin", true, true, passive, true, nullptr},
    {"no counterpart", true, true, nullptr, true, nullptr},
    {"a gate without symbol update", true, false, nullptr, false, "-745)"},
    {"no gate update", false, false, nullptr, false, "-748)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Created anew for each case, so the number of messages counted below belongs to this case
    // alone.
    cMessageAnswers answers;
    tDeviceSetUpdate record;
    tSymbolUpdate symbols;
    symbols.oldSymbol = oldSymbol;
    symbols.newSymbol = newSymbol;
    // Without a counterpart the pair list stays empty, which is a valid answer (remapped) as long
    // as the gate has a symbol update.
    if (c.newPin)
      tLibraryUpdateContext::FindOrAddPinPair(symbols.pinPairs, gnd, c.newPin);
    if (c.gateUpdate) {
      tGateUpdate* update = record.gateUpdates.Append(std::make_unique<tGateUpdate>());
      update->oldGate = update->newGate = &gate;
      update->symbolUpdate = c.symbolUpdate ? &symbols : nullptr;
    }
    bool failed = false;
    // The result is false on failure too, so only the failed flag tells "the connection holds"
    // from "the record has no answer".
    EXPECT_EQ(IsSupplyPinRemapped(&gate, gnd, &record, &failed), c.remapped);
    EXPECT_EQ(failed, c.error != nullptr);
    if (c.error) {
      // An ASSERT, because first() must not be called on an empty list.
      ASSERT_EQ(answers.Texts().size(), 1);
      EXPECT_TRUE(answers.Texts().first().contains(QLatin1String(c.error))) << answers.Texts().first().toStdString();
    } else {
      EXPECT_TRUE(answers.Texts().isEmpty());
    }
  }
}
