// Typed views on the 24-byte records of older drawings: every field by its name, so
// that no reader or writer of records spells out an offset. Numbers are in the host's
// order (files hold them little-endian; loading brings them to the host's); lengths
// are in 0.1 micrometre, widths, diameters and text sizes stored halved.
#pragma once

#include "legacy/memorymanager.h"
#include "legacy/recordtypes.h"

#include <cstdint>

namespace Update60Functions {

// The record type codes that the views and the object model use by name.
enum tRecordType : int {
  DrawingType = 0x10,
  SkippedType = 0x11,
  GridType = 0x12,
  LayerType = 0x13,
  SchematicType = 0x14,
  LibraryType = 0x15,
  DeviceLibraryType = 0x17,
  SymbolLibraryType = 0x18,
  MacroLibraryType = 0x19,
  SheetType = 0x1A,
  BoardType = 0x1B,
  SignalType = 0x1C,
  SymbolType = 0x1D,
  MacroType = 0x1E,
  NetType = 0x1F,
  SegmentType = 0x20,
  PolygonType = 0x21,
  WireType = 0x22,
  ArcType = 0x24,
  CircleType = 0x25,
  RectType = 0x26,
  JunctionType = 0x27,
  HoleType = 0x28,
  ViaType = 0x29,
  PadType = 0x2A,
  SmdType = 0x2B,
  PinType = 0x2C,
  GateType = 0x2D,
  ElementType = 0x2E,
  ElementExtType = 0x2F,
  InstanceType = 0x30,
  TextType = 0x31,
  LabelType = 0x33,
  RelNamType = 0x34,
  RelValType = 0x35,
  DeviceType = 0x36,
  DeviceSetType = 0x37,
  PartType = 0x38,
  BusType = 0x3A,
  PadRefType = 0x3C,
  PinRefType = 0x3D,
  ConnectType = 0x3E,
  RelParType = 0x3F,
  RelGatType = 0x40,
  AttributeType = 0x41,
  AttrDefType = 0x42,
  FrameType = 0x43,
  RelXrfType = 0x44,
};

std::uint16_t RecordU16(const tPrimitive& record, int offset);
std::uint32_t RecordU32(const tPrimitive& record, int offset);
inline std::int32_t RecordI32(const tPrimitive& record, int offset)
{
  return std::int32_t(RecordU32(record, offset));
}
void SetRecordU16(tPrimitive& record, int offset, std::uint16_t value);
void SetRecordU32(tPrimitive& record, int offset, std::uint32_t value);
double RecordDouble(const tPrimitive& record, int offset);
void SetRecordDouble(tPrimitive& record, int offset, double value);

// The base of every view: the record it reads and writes.
class tRecordView {
public:
  explicit tRecordView(tPrimitive& record) : rec(&record) {}

  tPrimitive& Record() const { return *rec; }
  int Type() const { return rec->bytes[0]; }
  int Flags() const { return rec->bytes[1]; }
  void SetFlags(int flags) const { rec->bytes[1] = std::uint8_t(flags); }

protected:
  std::uint8_t U8(int offset) const { return rec->bytes[offset]; }
  void SetU8(int offset, unsigned value) const { rec->bytes[offset] = std::uint8_t(value); }
  std::uint16_t U16(int offset) const { return RecordU16(*rec, offset); }
  void SetU16(int offset, unsigned value) const { SetRecordU16(*rec, offset, std::uint16_t(value)); }
  std::uint32_t U32(int offset) const { return RecordU32(*rec, offset); }
  void SetU32(int offset, std::uint32_t value) const { SetRecordU32(*rec, offset, value); }
  std::int32_t I32(int offset) const { return RecordI32(*rec, offset); }
  void SetI32(int offset, std::int32_t value) const { SetRecordU32(*rec, offset, std::uint32_t(value)); }

private:
  tPrimitive* rec;
};

#define KELVO_RECORD_U8(Name, offset)                                                                    \
  std::uint8_t Name() const { return U8(offset); }                                                     \
  void Set##Name(unsigned value) const { SetU8(offset, value); }
#define KELVO_RECORD_U16(Name, offset)                                                                   \
  std::uint16_t Name() const { return U16(offset); }                                                   \
  void Set##Name(unsigned value) const { SetU16(offset, value); }
#define KELVO_RECORD_U32(Name, offset)                                                                   \
  std::uint32_t Name() const { return U32(offset); }                                                   \
  void Set##Name(std::uint32_t value) const { SetU32(offset, value); }
#define KELVO_RECORD_I32(Name, offset)                                                                   \
  std::int32_t Name() const { return I32(offset); }                                                    \
  void Set##Name(std::int32_t value) const { SetI32(offset, value); }
// A halved 16-bit value: the accessor answers the whole value.
#define KELVO_RECORD_HALF16(Name, offset)                                                                \
  std::int32_t Name() const { return 2 * std::int32_t(U16(offset)); }                                  \
  void Set##Name(std::int32_t value) const { SetU16(offset, unsigned(value / 2)); }
#define KELVO_RECORD_NAME(Name, offset, width)                                                           \
  static tNameField Name##Field() { return tNameField{offset, width}; }                                \
  QByteArray Name() const { return Name##Field().Read(Record()); }                                     \
  void Set##Name(const QByteArray& text) const { Name##Field().Write(Record(), text); }

// 16: the first record of every file, its header.
class tDrawingRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  // Records of the drawing frame that follow: two skipped records, grid and layers.
  KELVO_RECORD_U16(FrameRecords, 2)
  KELVO_RECORD_U32(TotalRecords, 4)
  KELVO_RECORD_U8(Major, 8)
  KELVO_RECORD_U8(Minor, 9)
  std::uint16_t Version() const { return std::uint16_t((Major() << 8) | Minor()); }
  void SetVersion(std::uint16_t version) const
  {
    SetMajor(version >> 8);
    SetMinor(version & 0xFF);
  }
  bool AlwaysVectorFont() const { return (U8(12) & 0x04) != 0; }
  void SetAlwaysVectorFont(bool on) const { SetU8(12, on ? (U8(12) | 0x04) : (U8(12) & ~0x04u)); }
};

// 18.
class tGridRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  KELVO_RECORD_U8(Display, 2)
  bool Displayed() const { return (Display() & 0x01) != 0; }
  bool Dots() const { return (Display() & 0x02) != 0; }
  KELVO_RECORD_U8(Units, 3)
  // 0 micrometre, 1 millimetre, 2 mil, 3 inch.
  int UnitDist() const { return Units() & 3; }
  int Unit() const { return (Units() >> 2) & 3; }
  int AltUnitDist() const { return (Units() >> 4) & 3; }
  int AltUnit() const { return (Units() >> 6) & 3; }
  KELVO_RECORD_I32(Multiple, 4)
  double Distance() const { return RecordDouble(Record(), 8); }
  void SetDistance(double value) const { SetRecordDouble(Record(), 8, value); }
  double AltDistance() const { return RecordDouble(Record(), 16); }
  void SetAltDistance(double value) const { SetRecordDouble(Record(), 16, value); }
};

// 19.
class tLayerRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  KELVO_RECORD_U8(LayerFlags, 2)
  bool Active() const { return (LayerFlags() & 0x02) != 0; }
  bool Visible() const { return (LayerFlags() & 0x06) == 0x06; }
  KELVO_RECORD_U8(Number, 3)
  KELVO_RECORD_U8(SecondNumber, 4)
  KELVO_RECORD_U8(Fill, 5)
  KELVO_RECORD_U8(Color, 6)
  KELVO_RECORD_NAME(Name, 15, 9)
};

// 20.
class tSchematicRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  KELVO_RECORD_I32(LibraryRecords, 4)
  KELVO_RECORD_I32(SheetRecords, 8)
  KELVO_RECORD_I32(AttrDefRecords, 12)
  // The label and the part cross-reference formats, a TAB between them.
  KELVO_RECORD_NAME(XrefFormats, 19, 5)
};

// 21.
class tLibraryRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  KELVO_RECORD_U32(DeviceLibraryRecords, 4)
  KELVO_RECORD_U32(SymbolLibraryRecords, 8)
  KELVO_RECORD_U32(MacroLibraryRecords, 12)
  KELVO_RECORD_NAME(Name, 16, 8)
};

// 23, 24 and 25: the device-set, symbol and package lists of a library.
class tListRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  KELVO_RECORD_U32(ItemRecords, 4)
  KELVO_RECORD_U16(ItemCount, 8)
  KELVO_RECORD_NAME(Description, 10, 6)
  KELVO_RECORD_NAME(LibraryName, 16, 8)
};
using tDeviceLibraryRec = tListRec;
using tSymbolLibraryRec = tListRec;
using tMacroLibraryRec = tListRec;

// 26 and 27: sheets and boards keep their sections at the same offsets.
class tSheetRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  KELVO_RECORD_U16(PrimitiveRecords, 2)
  KELVO_RECORD_U32(PartRecords, 12)
  KELVO_RECORD_U32(BusRecords, 16)
  KELVO_RECORD_U32(NetRecords, 20)
};

class tBoardRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  KELVO_RECORD_U16(PrimitiveRecords, 2)
  KELVO_RECORD_U32(LibraryRecords, 12)
  KELVO_RECORD_U32(ElementRecords, 16)
  KELVO_RECORD_U32(SignalRecords, 20)
};

// Every record whose 16-bit field at 2 counts the records after it.
class tMultipleRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  KELVO_RECORD_U16(SubRecords, 2)
};

// 28 and 31.
class tSignalRec : public tMultipleRec {
public:
  using tMultipleRec::tMultipleRec;
  bool AirwiresHidden() const { return (U8(12) & 0x02) != 0; }
  KELVO_RECORD_U8(NetClass, 13)
  KELVO_RECORD_NAME(Name, 16, 8)
};
using tNetRec = tSignalRec;

// 29.
class tSymbolRec : public tMultipleRec {
public:
  using tMultipleRec::tMultipleRec;
  KELVO_RECORD_NAME(Name, 16, 8)
};

// 30: a package.
class tMacroRec : public tMultipleRec {
public:
  using tMultipleRec::tMultipleRec;
  KELVO_RECORD_NAME(Description, 13, 5)
  KELVO_RECORD_NAME(Name, 18, 6)
};

// 32.
using tSegmentRec = tMultipleRec;

// 58.
class tBusRec : public tMultipleRec {
public:
  using tMultipleRec::tMultipleRec;
  KELVO_RECORD_NAME(Name, 4, 20)
};

// 45.
class tGateRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  KELVO_RECORD_I32(X, 4)
  KELVO_RECORD_I32(Y, 8)
  // 0 must, 1 can, 2 next, 3 request, 4 always.
  KELVO_RECORD_U8(AddLevel, 12)
  KELVO_RECORD_U8(SwapLevel, 13)
  KELVO_RECORD_U16(Symbol, 14)
  KELVO_RECORD_NAME(Name, 16, 8)
};

enum : int {
  AddLevelRequest = 3,
  DeviceSetUserValue = 0x01,
  DeviceSetSeveralGates = 0x02,
  PadTableByteEntries = 0x80,
};

// 55.
class tDeviceSetRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  KELVO_RECORD_U16(GateRecords, 2)
  KELVO_RECORD_U16(DeviceRecords, 4)
  KELVO_RECORD_U8(SetFlags, 6)
  // Bit 7 one-byte entries; bits 0 to 4 the low bits of an entry that name the pin.
  KELVO_RECORD_U8(PadTableFormat, 7)
  bool ByteEntries() const { return (PadTableFormat() & PadTableByteEntries) != 0; }
  int PinBits() const { return PadTableFormat() & 0x1F; }
  KELVO_RECORD_NAME(Prefix, 8, 5)
  KELVO_RECORD_NAME(Description, 13, 5)
  KELVO_RECORD_NAME(Name, 18, 6)
};

// 54.
class tDeviceRec : public tMultipleRec {
public:
  using tMultipleRec::tMultipleRec;
  KELVO_RECORD_U16(Package, 4)
  KELVO_RECORD_NAME(Technologies, 6, 13)
  KELVO_RECORD_NAME(Name, 19, 5)
};

// 60: one piece of a device's pad-to-pin table.
class tPadRefRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  static int EntriesPerRecord(bool byteEntries) { return byteEntries ? 22 : 11; }
  // Entry i of this record, from 0.
  unsigned Entry(int i, bool byteEntries) const { return byteEntries ? U8(2 + i) : U16(2 + 2 * i); }
  void SetEntry(int i, bool byteEntries, unsigned value) const
  {
    if (byteEntries)
      SetU8(2 + i, value);
    else
      SetU16(2 + 2 * i, value);
  }
};

// 56.
class tPartRec : public tMultipleRec {
public:
  using tMultipleRec::tMultipleRec;
  KELVO_RECORD_U16(Library, 4)
  KELVO_RECORD_U16(DeviceSet, 6)
  KELVO_RECORD_U8(Device, 8)
  KELVO_RECORD_U8(Technology, 9)
  KELVO_RECORD_NAME(Name, 11, 5)
  KELVO_RECORD_NAME(Value, 16, 8)
};

// 48.
class tInstanceRec : public tMultipleRec {
public:
  using tMultipleRec::tMultipleRec;
  KELVO_RECORD_I32(X, 4)
  KELVO_RECORD_I32(Y, 8)
  KELVO_RECORD_U16(Placement, 12)
  KELVO_RECORD_U16(Gate, 14)
  KELVO_RECORD_U16(Rotation, 16)
  bool Smashed() const { return (U8(18) & 0x01) != 0; }
  void SetSmashed(bool on) const { SetU8(18, on ? (U8(18) | 1u) : (U8(18) & ~1u)); }
};

// 46.
class tElementRec : public tMultipleRec {
public:
  using tMultipleRec::tMultipleRec;
  KELVO_RECORD_I32(X, 4)
  KELVO_RECORD_I32(Y, 8)
  KELVO_RECORD_U16(Library, 12)
  KELVO_RECORD_U16(Package, 14)
  KELVO_RECORD_U16(Rotation, 16)
  KELVO_RECORD_U8(ElementFlags, 18)
  bool Smashed() const { return (ElementFlags() & 0x01) != 0; }
  bool Locked() const { return (ElementFlags() & 0x02) != 0; }
};

// 47: an element's name and value, its first sub-record.
class tElementExtRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  KELVO_RECORD_NAME(Name, 2, 8)
  KELVO_RECORD_NAME(Value, 10, 14)
};

// 61.
class tPinRefRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  KELVO_RECORD_U16(Part, 4)
  KELVO_RECORD_U16(Instance, 6)
  KELVO_RECORD_U16(Pin, 8)
};

// 62.
class tConnectRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  KELVO_RECORD_U16(Element, 4)
  KELVO_RECORD_U16(Contact, 6)
};

// 66: "*" as the part name makes the definition global.
class tAttrDefRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  KELVO_RECORD_NAME(PartName, 2, 5)
  KELVO_RECORD_NAME(Definition, 7, 16)
};

// The primitives.

// Straight kinds; 1 spans a layer range held in byte 22.
enum : int {
  WireKindLayerRange = 1,
  WireKindPacked = 0x80,
  WireKindCentre = 129,
};

// 34: a wire, an arc or a polygon edge.
class tWireRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  KELVO_RECORD_U8(Layer, 3)
  KELVO_RECORD_I32(RawX1, 4)
  KELVO_RECORD_I32(RawY1, 8)
  KELVO_RECORD_I32(RawX2, 12)
  KELVO_RECORD_I32(RawY2, 16)
  KELVO_RECORD_HALF16(Width, 20)
  KELVO_RECORD_U8(Style, 22)
  KELVO_RECORD_U8(Kind, 23)
  bool Packed() const { return (Kind() & WireKindPacked) != 0; }
  // The coordinates, unpacked for the arc kinds whose fields share their top bytes.
  std::int32_t X1() const { return Coordinate(4, 25); }
  std::int32_t Y1() const { return Coordinate(8, 26); }
  std::int32_t X2() const { return Coordinate(12, 27); }
  std::int32_t Y2() const { return Coordinate(16, 28); }
  // Line style 0 continuous, 1 long dash, 2 short dash, 3 dash-dot.
  int LineStyle() const { return Kind() == WireKindLayerRange ? 0 : (Style() & 0x0F); }
  int FirstLayer() const { return (Style() & 0x0F) + 1; }
  int LastLayer() const { return (Style() >> 4) + 1; }
  bool FlatEnds() const { return (Style() & 0x10) != 0; }
  // The centre coordinate packed into the top bytes of an arc's fields.
  std::int32_t StoredCentre() const;

  struct tArc {
    bool curved = false;
    double cx = 0, cy = 0, radius = 0;
  };
  // The centre and radius by the wire's kind; straight kinds are not curved.
  tArc Arc() const;

private:
  std::int32_t Coordinate(int offset, int signBit) const
  {
    if (!Packed())
      return I32(offset);
    const std::uint32_t low = U32(offset) & 0x00FFFFFFu;
    const bool negative = (U32(16) >> signBit) & 1u;
    return std::int32_t(negative ? (low | 0xFF000000u) : low);
  }
};

// 33: followed by its edges.
class tPolygonRec : public tMultipleRec {
public:
  using tMultipleRec::tMultipleRec;
  KELVO_RECORD_HALF16(Width, 12)
  KELVO_RECORD_HALF16(Spacing, 14)
  KELVO_RECORD_HALF16(Isolate, 16)
  KELVO_RECORD_U8(Layer, 18)
  KELVO_RECORD_U8(PolygonFlags, 19)
  bool Hatched() const { return (PolygonFlags() & 0x01) != 0; }
  int Rank() const { return (PolygonFlags() >> 1) & 0x07; }
  bool Orphans() const { return (PolygonFlags() & 0x40) != 0; }
  bool Thermals() const { return (PolygonFlags() & 0x80) != 0; }
};

// 37.
class tCircleRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  KELVO_RECORD_U8(Layer, 3)
  KELVO_RECORD_I32(X, 4)
  KELVO_RECORD_I32(Y, 8)
  KELVO_RECORD_I32(Radius, 12)
  KELVO_RECORD_HALF16(Width, 20)
};

// 38.
class tRectRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  KELVO_RECORD_U8(Layer, 3)
  KELVO_RECORD_I32(X1, 4)
  KELVO_RECORD_I32(Y1, 8)
  KELVO_RECORD_I32(X2, 12)
  KELVO_RECORD_I32(Y2, 16)
  KELVO_RECORD_U16(Rotation, 20)
};

// 67.
class tFrameRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  KELVO_RECORD_U8(Layer, 3)
  KELVO_RECORD_I32(X1, 4)
  KELVO_RECORD_I32(Y1, 8)
  KELVO_RECORD_I32(X2, 12)
  KELVO_RECORD_I32(Y2, 16)
  int Columns() const { return std::int8_t(U8(20)); }
  void SetColumns(int value) const { SetU8(20, unsigned(value) & 0xFF); }
  int Rows() const { return std::int8_t(U8(21)); }
  void SetRows(int value) const { SetU8(21, unsigned(value) & 0xFF); }
  // Bit 3 left, 2 top, 1 right, 0 bottom.
  KELVO_RECORD_U8(Borders, 22)
};

// 39.
class tJunctionRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  KELVO_RECORD_U8(Layer, 3)
  KELVO_RECORD_I32(X, 4)
  KELVO_RECORD_I32(Y, 8)
};

// 40.
class tHoleRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  KELVO_RECORD_I32(X, 4)
  KELVO_RECORD_I32(Y, 8)
  KELVO_RECORD_HALF16(Drill, 12)
};

// 41.
class tViaRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  // 0 square, 1 round, 2 octagon, 3 long, 4 offset.
  KELVO_RECORD_U8(Shape, 2)
  KELVO_RECORD_I32(X, 4)
  KELVO_RECORD_I32(Y, 8)
  KELVO_RECORD_HALF16(Drill, 12)
  KELVO_RECORD_HALF16(Diameter, 14)
  KELVO_RECORD_U8(LayerRange, 16)
  int FirstLayer() const { return (LayerRange() & 0x0F) + 1; }
  int LastLayer() const { return (LayerRange() >> 4) + 1; }
  bool AlwaysStop() const { return (U8(17) & 0x01) != 0; }
};

enum : int { PadsLayer = 17 };

// 42: always on the pads layer, whatever byte 3 holds.
class tPadRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  KELVO_RECORD_U8(Shape, 2)
  int Layer() const { return PadsLayer; }
  KELVO_RECORD_I32(X, 4)
  KELVO_RECORD_I32(Y, 8)
  KELVO_RECORD_HALF16(Drill, 12)
  KELVO_RECORD_HALF16(Diameter, 14)
  KELVO_RECORD_U16(Rotation, 16)
  KELVO_RECORD_U8(PadFlags, 18)
  bool NoStop() const { return (PadFlags() & 0x01) != 0; }
  bool NoThermals() const { return (PadFlags() & 0x04) != 0; }
  bool First() const { return (PadFlags() & 0x08) != 0; }
  KELVO_RECORD_NAME(Name, 19, 5)
};

// 43.
class tSmdRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  KELVO_RECORD_U8(Roundness, 2)
  KELVO_RECORD_U8(Layer, 3)
  KELVO_RECORD_I32(X, 4)
  KELVO_RECORD_I32(Y, 8)
  KELVO_RECORD_HALF16(Dx, 12)
  KELVO_RECORD_HALF16(Dy, 14)
  KELVO_RECORD_U16(Rotation, 16)
  KELVO_RECORD_U8(SmdFlags, 18)
  bool NoStop() const { return (SmdFlags() & 0x01) != 0; }
  bool NoCream() const { return (SmdFlags() & 0x02) != 0; }
  bool NoThermals() const { return (SmdFlags() & 0x04) != 0; }
  KELVO_RECORD_NAME(Name, 19, 5)
};

// 44: a pin of a symbol.
class tPinRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  KELVO_RECORD_U8(Look, 2)
  // 0 none, 1 dot, 2 clk, 3 dotclk.
  int Function() const { return Look() & 0x03; }
  // 0 off, 1 pad, 2 pin, 3 both.
  int Visible() const { return Look() >> 6; }
  KELVO_RECORD_I32(X, 4)
  KELVO_RECORD_I32(Y, 8)
  KELVO_RECORD_U8(Shape, 12)
  // 0 nc, 1 in, 2 out, 3 io, 4 oc, 5 pwr, 6 pas, 7 hiz, 8 sup.
  int Direction() const { return Shape() & 0x0F; }
  // 0 point, 1 short, 2 middle, 3 long.
  int Length() const { return (Shape() >> 4) & 0x03; }
  std::uint16_t Rotation() const { return std::uint16_t((Shape() >> 6) * 1024); }
  KELVO_RECORD_U8(SwapLevel, 13)
  KELVO_RECORD_NAME(Name, 14, 10)
};

// 49, 51, 52, 53, 63, 64, 68 and 65: one layout for every text.
class tTextRec : public tRecordView {
public:
  using tRecordView::tRecordView;
  // 0 vector, 1 proportional, 2 fixed.
  KELVO_RECORD_U8(Font, 2)
  KELVO_RECORD_U8(Layer, 3)
  KELVO_RECORD_I32(X, 4)
  KELVO_RECORD_I32(Y, 8)
  KELVO_RECORD_U32(SizeField, 12)
  std::int32_t Size() const { return 2 * std::int32_t(SizeField() & 0x3FFFF); }
  void SetSize(std::int32_t size) const { SetSizeField((SizeField() & ~0x3FFFFu) | (std::uint32_t(size / 2) & 0x3FFFF)); }
  int Ratio() const { return int((SizeField() >> 18) & 0x1F); }
  void SetRatio(int ratio) const { SetSizeField((SizeField() & ~(0x1Fu << 18)) | ((std::uint32_t(ratio) & 0x1F) << 18)); }
  KELVO_RECORD_U16(Rotation, 16)
  KELVO_RECORD_NAME(Text, 18, 6)
};
using tAttributeRec = tTextRec;

// A label is a cross-reference label when bit 0 of byte 18 is set.
class tLabelRec : public tTextRec {
public:
  using tTextRec::tTextRec;
  bool CrossReference() const { return (U8(18) & 0x01) != 0; }
  void SetCrossReference(bool on) const { SetU8(18, on ? 1 : 0); }
};

// An attribute text split at its first separator: '!' shows nothing, ' ' the value,
// '~' the name, '=' both; a text without a separator is a name that shows its value.
struct tAttributeText {
  QByteArray name;
  char kind = ' ';
  QByteArray value;
};
tAttributeText SplitAttributeText(const QByteArray& text);
// The same split as definitions are matched by name: a separator in the first place
// does not count, the whole text is then the name.
tAttributeText SplitMatchedAttributeText(const QByteArray& text);

#undef KELVO_RECORD_U8
#undef KELVO_RECORD_U16
#undef KELVO_RECORD_U32
#undef KELVO_RECORD_I32
#undef KELVO_RECORD_HALF16
#undef KELVO_RECORD_NAME

} // namespace Update60Functions
