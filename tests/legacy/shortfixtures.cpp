/*
 * Builds complete board, schematic and library drawings out of 12-byte records for the conversion
 * to read. The helpers append to one writer, so the order of calls is the order of records in the
 * file. A container is opened first, its contents follow, and Close or CountFrom then fills in the
 * counts that tell where a group ends. References name elements, parts, contacts and pins by
 * number, counted from 1 in the order they were added, so moving a call also changes what later
 * references mean.
 */
#include "shortfixtures.h"

namespace shortfixtures {

namespace {

void AddBoardLayers(cShortRecordWriter& w)
{
  const struct {
    int number;
    const char* name;
  } layers[] = {{1, "Top"},     {16, "Bottom"},   {17, "Pads"},     {18, "Vias"},  {19, "Unrouted"},
                {20, "Dimension"}, {21, "tPlace"}, {25, "tNames"},   {27, "tValues"}, {29, "tStop"},
                {31, "tCream"},  {41, "tRestrict"}, {44, "Drills"},  {45, "Holes"},  {51, "tDocu"}};
  for (const auto& layer : layers)
    w.AddLayer(layer.number, layer.name);
  // The grid record, added while the frame is still open; the callers end the frame afterwards.
  w.Add(13);
}

void AddSchematicLayers(cShortRecordWriter& w)
{
  const struct {
    int number;
    const char* name;
  } layers[] = {{91, "Nets"}, {92, "Busses"}, {93, "Pins"}, {94, "Symbols"}, {95, "Names"}, {96, "Values"}};
  for (const auto& layer : layers)
    w.AddLayer(layer.number, layer.name);
  w.Add(13);
}

void AddR0805(cShortRecordWriter& w)
{
  const std::size_t package = w.Open(8, "R0805");
  // Contact 1 lies 40 mil left of the origin and contact 2 lies 40 mil right of it. The wires in
  // BoardFile are placed to match.
  w.AddSmd(-40, 0, 40, 50, 1, "1");
  w.AddSmd(40, 0, 40, 50, 1, "2");
  w.AddWire(-20, -30, 20, -30, 5, 21);
  w.AddWire(-20, 30, 20, 30, 5, 21);
  w.AddPlaceholder(43, -40, 50, 50, 8, 0, 25);
  w.AddPlaceholder(44, -40, -100, 50, 8, 0, 27);
  w.Close(package);
}

void AddTestPoint(cShortRecordWriter& w)
{
  const std::size_t package = w.Open(8, "TP");
  w.AddPad(0, 0, 60, 30, 1, "TP");
  w.AddPlaceholder(43, -30, 50, 50, 8, 0, 25);
  w.Close(package);
}

void AddPackageList(cShortRecordWriter& w)
{
  const std::size_t list = w.Open(11, "RES");
  AddR0805(w);
  AddTestPoint(w);
  // Offset 2 holds the number of packages, not of records, and nothing derives it: a package added
  // above needs a higher number here.
  w.Put16(list, 2, 2);
}

// Both numbers count from 1: (1, 2) in BoardFile means the second smd of the first element, R1.
void AddContact(cShortRecordWriter& w, int element, int contact)
{
  const std::size_t ref = w.Add(15);
  w.Put16(ref, 2, element);
  w.Put16(ref, 4, contact);
}

void AddPinRef(cShortRecordWriter& w, int part, int gate, int pin)
{
  const std::size_t ref = w.Add(34);
  w.Put16(ref, 2, part);
  w.Put16(ref, 4, gate);
  w.Put16(ref, 6, pin);
}

// A part of the first library's first device set, its gate placed at (x y).
void AddResistorPart(cShortRecordWriter& w, const QByteArray& name, const QByteArray& value, int x, int y)
{
  const std::size_t part = w.OpenPart(name, value, 1, 1);
  const std::size_t instance = w.Add(32);
  w.Put16(instance, 4, x);
  w.Put16(instance, 6, y);
  // Placed on the sheet that lists the part.
  w.Put8(instance, 9, 1);
  w.Put16(instance, 10, 1);
  w.AddPlaceholder(43, x - 50, y + 80, 70, 8, 0, 95);
  w.Close(instance);
  w.Close(part);
}

} // namespace

void AddResistorLibrary(cShortRecordWriter& w)
{
  // The library record gets no name here. The conversion names it after the last list inside it,
  // so all three lists are called RES.
  const std::size_t library = w.Open(18);
  // The device list comes first in the file (counted at 4), then the symbols (at 2)
  // and the packages (at 6).
  const std::size_t devices = w.Open(20, "RES");
  const std::size_t device = w.OpenDevice("R", "R", 1);
  // The position in the list is the pin and the value its contact: pin 1 goes to contact 1, pin 2
  // to contact 2.
  w.AddGate("G$1", 0, 0, {1, 2});
  w.Close(device);
  w.Put16(devices, 2, 1);
  w.CountFrom(library, 4, devices);
  const std::size_t symbols = w.Open(19, "RES");
  const std::size_t symbol = w.Open(21, "R");
  // Pins of length middle, turned to face each other.
  w.AddPin(-300, 0, 0x10, 1, 0, "1");
  w.AddPin(300, 0, 0x10 | 0x02, 1, 0, "2");
  w.AddWire(-100, -40, 100, -40, 10, 94);
  w.AddWire(100, -40, 100, 40, 10, 94);
  w.AddWire(100, 40, -100, 40, 10, 94);
  w.AddWire(-100, 40, -100, -40, 10, 94);
  w.AddPlaceholder(43, -100, 60, 70, 8, 0, 95);
  w.AddPlaceholder(44, -100, -120, 70, 8, 0, 96);
  w.Close(symbol);
  w.Put16(symbols, 2, 1);
  w.CountFrom(library, 2, symbols);
  // AddPackageList does not return its index, so the start of the group is marked before the call.
  const std::size_t packages = w.Mark();
  AddPackageList(w);
  w.CountFrom(library, 6, packages);
}

// The groups stand in the order libraries, primitives, elements, signals, although their counts
// lie at 4, 2, 6 and 8.
cShortRecordWriter BoardFile(int minor)
{
  cShortRecordWriter w(2, minor);
  AddBoardLayers(w);
  w.EndFrame();
  const std::size_t board = w.Open(12);
  const std::size_t libraries = w.Mark();
  AddPackageList(w);
  w.CountFrom(board, 4, libraries);
  const std::size_t primitives = w.Mark();
  w.AddWire(0, 0, 2000, 0, 0, 20);
  w.AddWire(2000, 0, 2000, 1000, 0, 20);
  w.AddWire(2000, 1000, 0, 1000, 0, 20);
  // The last edge bulges out to the left.
  w.AddArc(0, 1000, 0, 0, 0, 500, 0, 20, 0);
  w.AddText(100, 900, 70, 8, 21, "Kelvo test board");
  // AddWire serves as a blank for other shapes: the type byte becomes 7, and the place of the end
  // point's x, at 6, takes the radius 100.
  const std::size_t circle = w.AddWire(1500, 500, 0, 0, 8, 21);
  w.Put8(circle, 0, 7);
  w.Put16(circle, 6, 100);
  const std::size_t rectangle = w.AddWire(1700, 100, 1900, 300, 0, 0);
  w.Put8(rectangle, 0, 14);
  w.Put8(rectangle, 10, 41);
  const std::size_t hole = w.AddWire(1800, 800, 0, 0, 0, 0);
  w.Put8(hole, 0, 46);
  w.Put8(hole, 6, 120);
  w.AddPad(50, 50, 60, 30, 1, "X");
  w.CountFrom(board, 2, primitives);
  const std::size_t elements = w.Mark();
  const std::size_t r1 = w.OpenElement("R1", "10k", 500, 500, 0);
  // Library 1 and, at 10, package 1 of its list, which is R0805. TP1 below takes package 2, TP.
  w.Put8(r1, 9, 1);
  w.Put16(r1, 10, 1);
  w.Close(r1);
  const std::size_t tp1 = w.OpenElement("TP1", "", 1000, 500, 1);
  w.Put8(tp1, 9, 1);
  w.Put16(tp1, 10, 2);
  w.Close(tp1);
  w.CountFrom(board, 6, elements);
  const std::size_t signalRecords = w.Mark();
  const std::size_t gnd = w.Open(10, "GND");
  AddContact(w, 1, 1);
  AddContact(w, 2, 1);
  // Starts on R1's smd 1 (500 - 40 = 460) and ends at TP1's origin, where its pad lies.
  w.AddWire(460, 500, 1000, 500, 12, 1);
  w.AddVia(700, 500, 50, 20, 1);
  w.AddVia(800, 500, 50, 20, 3);
  w.Close(gnd);
  const std::size_t net = w.Open(10, "N$1");
  AddContact(w, 1, 2);
  w.AddWire(540, 500, 540, 800, 12, 16);
  w.Close(net);
  w.CountFrom(board, 8, signalRecords);
  return w;
}

cShortRecordWriter SchematicFile(int minor)
{
  cShortRecordWriter w(2, minor);
  AddSchematicLayers(w);
  w.EndFrame();
  const std::size_t schematic = w.Open(24);
  const std::size_t libraries = w.Mark();
  AddResistorLibrary(w);
  w.CountFrom(schematic, 2, libraries);
  const std::size_t sheets = w.Mark();
  const std::size_t sheet = w.Open(25);
  const std::size_t primitives = w.Mark();
  w.AddText(0, 1000, 70, 8, 94, "Kelvo test sheet");
  w.CountFrom(sheet, 2, primitives);
  const std::size_t parts = w.Mark();
  AddResistorPart(w, "R1", "10k", 1000, 1000);
  // A null value leaves the part without a value record.
  AddResistorPart(w, "R2", QByteArray(), 2000, 1000);
  w.CountFrom(sheet, 4, parts);
  const std::size_t buses = w.Mark();
  const std::size_t bus = w.OpenBus(QByteArray(), {{"D", 0, 3}});
  const std::size_t busSegment = w.Open(35);
  w.AddWire(500, 500, 2500, 500, 30, 92);
  w.Close(busSegment);
  w.Close(bus);
  w.CountFrom(sheet, 6, buses);
  const std::size_t nets = w.Mark();
  const std::size_t net = w.Open(33, "N$1");
  const std::size_t segment = w.Open(35);
  AddPinRef(w, 1, 1, 2);
  AddPinRef(w, 2, 1, 1);
  // R1's pin 2 lies at 1000 + 300 = 1300 and R2's pin 1 at 2000 - 300 = 1700, so the wire ends on
  // both.
  w.AddWire(1300, 1000, 1700, 1000, 6, 91);
  w.Close(segment);
  w.Close(net);
  w.CountFrom(sheet, 8, nets);
  w.CountFrom(schematic, 4, sheets);
  return w;
}

cShortRecordWriter LibraryFile(int minor)
{
  cShortRecordWriter w(2, minor);
  // The library holds packages as well as symbols, so the frame needs both sets of layers.
  AddBoardLayers(w);
  AddSchematicLayers(w);
  w.EndFrame();
  AddResistorLibrary(w);
  return w;
}

} // namespace shortfixtures
