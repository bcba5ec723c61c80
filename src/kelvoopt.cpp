/*
 * Turns the command line into a record of plot settings, and folds those settings into a number
 * that shows whether they changed. The constructor of the argument class hands each option the
 * address of the member it fills, so parsing writes straight into that object and its embedded
 * plot record. Words that belong to no option arrive through HandleArgument. The pen defaults come
 * from a table built at compile time. One global pointer makes the command line reachable
 * everywhere; it has to be set before the getters can report anything but null or false.
 */
#include "kelvoopt.h"

#include "geometry/units.h"
#include "kelvoassert.h"

#include <QFile>
#include <cfloat>
#include <climits>
#include <cstring>

// ---------------------------------------------------------------------------------
// cChecksum

void cChecksum::AddByte(unsigned char byte)
{
  value <<= 1;
  // Bit 31 is cleared and bit 0, empty after the shift, is set. From 0x40000000, adding 5 shifts
  // to 0x80000000, folds to 1 and ends at 6. Since at most 0x7FFFFFFF remains here, the addition
  // below cannot overflow 32 bits.
  if (value & 0x80000000u)
    value ^= 0x80000001u;
  value += byte;
}

void cChecksum::AddBytes(const void* data, int count)
{
  // Null data leaves the sum unchanged, as does a count of zero or less.
  if (!data)
    return;
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (int i = 0; i < count; ++i)
    AddByte(bytes[i]);
}

void cChecksum::AddShort(uint16_t number)
{
  // The order of the bytes matters because each one shifts the sum: 0x1234 on a sum of 0 gives
  // 0x34, then 0x68 + 0x12 = 0x7A.
  AddByte(number & 0xFF);
  AddByte(number >> 8);
}

void cChecksum::AddInt(uint32_t number)
{
  for (int shift = 0; shift < 32; shift += 8)
    AddByte((number >> shift) & 0xFF);
}

void cChecksum::AddString(const QString& text)
{
  // Null and empty texts both give zero bytes, so the sum does not tell them apart.
  const QByteArray bytes = text.toLocal8Bit();
  AddBytes(bytes.constData(), bytes.size());
}

// ---------------------------------------------------------------------------------
// cPlotParameters

namespace KelvoOpt {

// Has to stay constexpr, with nothing in it that needs run time, because the table below is
// evaluated by the compiler.
constexpr unsigned char DefaultPen(int layer)
{
  if (layer == 0)
    return 0;
  if (layer <= 16)
    return layer % 2 ? 1 : 2;
  // Last layer of each range and its pen.
  const int lasts[] = { 18, 19, 32, 34, 38, 40, 41, 42, 43, 45, 46, 49, 90, 91, 92, 93, 94, 96 };
  // Runs parallel to the list above, so both need the same length, and the limits must ascend
  // because the first one not below the layer wins. Layer 25 passes 18 and 19, stops at 32 and
  // gets pen 8.
  const unsigned char pens[] = { 6, 4, 8, 4, 1, 3, 1, 2, 6, 8, 5, 8, 1, 4, 2, 4, 3, 6 };
  for (int i = 0; i < int(sizeof lasts / sizeof lasts[0]); ++i)
    if (layer <= lasts[i])
      return pens[i];
  // 97 to 254; 255 stays 0 since the table option sets only the first 255 entries.
  return layer < 255 ? 1 : 0;
}

struct cPenTable {
  unsigned char pens[256];
};

constexpr cPenTable MakeDefaultPenTable()
{
  // The braces zero the entries first; before C++20 a constexpr function may not hold an
  // uninitialized variable.
  cPenTable table{};
  for (int layer = 0; layer < 256; ++layer)
    table.pens[layer] = DefaultPen(layer);
  return table;
}

// Being a compile-time constant, it is ready even for constructors of global objects in other
// source files.
constexpr cPenTable defaultPenTable = MakeDefaultPenTable();

// Doubles go into the checksum as their bytes, least significant first.
void AddDouble(cChecksum& checksum, double value)
{
  uint64_t bits;
  // Copying the bytes is the defined way to see a double's bits, and the shifts make the order
  // independent of the machine. 1.0 goes in as six zero bytes, then 0xF0 and 0x3F; 0.0 and -0.0
  // differ.
  std::memcpy(&bits, &value, sizeof bits);
  for (int shift = 0; shift < 64; shift += 8)
    checksum.AddByte((bits >> shift) & 0xFF);
}

} // namespace KelvoOpt

const unsigned char* GetDefaultPenTable()
{
  // Points into static storage: it stays valid for the whole run and must not be freed.
  return KelvoOpt::defaultPenTable.pens;
}

cPlotParameters::cPlotParameters()
  : positiveCoordinates(false), fillPads(false), quickPlot(false), pageHeight(0), pageWidth(0), penTable{},
    optimizePenMovement(false), penDiameter(0), scaleFactor(0.0), offsetX(0), offsetY(0), penVelocity(0.0),
    drawToleranceMinus(0.0), drawTolerancePlus(0.0), flashToleranceMinus(0.0), flashTolerancePlus(0.0),
    emulateApertures(false), drillToleranceMinus(0.0), drillTolerancePlus(0.0), mirror(false), rotate90(false),
    upsideDown(false)
{
}

// Delegating first gives the members their start values, so the two texts that the assignment
// leaves out are null in a new copy.
cPlotParameters::cPlotParameters(const cPlotParameters& other) : cPlotParameters()
{
  *this = other;
}

cPlotParameters& cPlotParameters::operator=(const cPlotParameters& other)
{
  // Besides saving work, this keeps memcpy from getting the same block as source and target, which
  // it does not allow.
  if (this == &other)
    return *this;
  // The members are listed by hand, so a new one has to be added here to be copied, and in
  // Checksum if a change to it should count.
  positiveCoordinates = other.positiveCoordinates;
  fillPads = other.fillPads;
  quickPlot = other.quickPlot;
  pageHeight = other.pageHeight;
  pageWidth = other.pageWidth;
  std::memcpy(penTable, other.penTable, sizeof penTable);
  optimizePenMovement = other.optimizePenMovement;
  penDiameter = other.penDiameter;
  scaleFactor = other.scaleFactor;
  offsetX = other.offsetX;
  offsetY = other.offsetY;
  penVelocity = other.penVelocity;
  drawToleranceMinus = other.drawToleranceMinus;
  drawTolerancePlus = other.drawTolerancePlus;
  flashToleranceMinus = other.flashToleranceMinus;
  flashTolerancePlus = other.flashTolerancePlus;
  emulateApertures = other.emulateApertures;
  drillToleranceMinus = other.drillToleranceMinus;
  drillTolerancePlus = other.drillTolerancePlus;
  mirror = other.mirror;
  rotate90 = other.rotate90;
  upsideDown = other.upsideDown;
  apertureWheelFile = other.apertureWheelFile;
  drillRackFile = other.drillRackFile;
  device = other.device;
  outputFile = other.outputFile;
  workingFolder = other.workingFolder;
  return *this;
}

int cPlotParameters::Checksum() const
{
  // The members go in one at a time, since the raw memory of the record also holds padding and
  // string pointers that vary between equal records. The fixed start value and order are what make
  // two results comparable.
  cChecksum checksum(0);
  const auto addBool = [&](bool flag) { checksum.AddByte(flag ? 1 : 0); };
  const auto addInt = [&](int number) { checksum.AddInt(uint32_t(number)); };
  addBool(positiveCoordinates);
  addBool(fillPads);
  addBool(quickPlot);
  addInt(pageHeight);
  addInt(pageWidth);
  checksum.AddBytes(penTable, int(sizeof penTable));
  addBool(optimizePenMovement);
  addInt(penDiameter);
  KelvoOpt::AddDouble(checksum, scaleFactor);
  addInt(offsetX);
  addInt(offsetY);
  KelvoOpt::AddDouble(checksum, penVelocity);
  KelvoOpt::AddDouble(checksum, drawToleranceMinus);
  KelvoOpt::AddDouble(checksum, drawTolerancePlus);
  KelvoOpt::AddDouble(checksum, flashToleranceMinus);
  KelvoOpt::AddDouble(checksum, flashTolerancePlus);
  addBool(emulateApertures);
  KelvoOpt::AddDouble(checksum, drillToleranceMinus);
  KelvoOpt::AddDouble(checksum, drillTolerancePlus);
  addBool(mirror);
  addBool(rotate90);
  addBool(upsideDown);
  checksum.AddString(apertureWheelFile);
  checksum.AddString(drillRackFile);
  checksum.AddString(device);
  checksum.AddString(outputFile);
  // A sum above 0x7FFFFFFF comes out negative; the number is only good for comparing for equality.
  return int(checksum.Value());
}

// ---------------------------------------------------------------------------------
// cArgsKelvo

cArgsKelvo::cArgsKelvo(const QString& banner, const QString& programName, const QStringList& arguments,
                       const QString& positionalSynopsis, const QString& environmentVariable)
  : cArguments(banner, programName, arguments, positionalSynopsis, environmentVariable)
{
  // The options get addresses inside this object, which therefore has to outlive their use. Case
  // distinguishes the letters: 'D' is the draw tolerance, 'd' the device.
  cPlotParameters& p = plotParameters;
  AddOption(new cOptionString('A', TR("Assembly variant"), &assemblyVariant, nullptr));
  // The default is null rather than empty because HasStartCommand recognizes a missing command by
  // it.
  AddOption(new cOptionString('C', TR("execute the given Command"), &command, nullptr));
  AddOption(new cOptionDoubles('D', TR("Draw tolerance (0.1 = 10%)"), &p.drawToleranceMinus, &p.drawTolerancePlus,
                               0.0, -1.0, 1.0));
  // The odd capital in the text points to the option letter. The text is also the key for its
  // translation, so rewording it loses the existing one.
  AddOption(new cOptionDoubles('E', TR("drill tolErance (0.1 = 10%)"), &p.drillToleranceMinus,
                               &p.drillTolerancePlus, 0.0, -1.0, 1.0));
  AddOption(new cOptionDoubles('F', TR("Flash tolerance (0.1 = 10%)"), &p.flashToleranceMinus,
                               &p.flashTolerancePlus, 0.0, -1.0, 1.0));
  AddOption(new cOptionFlag('N', TR("No command line prompts"), &noPrompts, false));
  AddOption(new cOptionFlag('O', TR("Optimize pen movement"), &p.optimizePenMovement, true));
  AddOption(new cOptionUcharA('P', TR("plotter Pen (layer=pen)"), p.penTable, GetDefaultPenTable(), 1, 255, 0, 255));
  AddOption(new cOptionString('R', TR("drill Rack file"), &p.drillRackFile, nullptr));
  AddOption(new cOptionFile('S', TR("Scriptfile"), &scriptFile, "kelvo.scr"));
  AddOption(new cOptionString('U', TR("User settings"), &userSettingsFile, nullptr));
  AddOption(new cOptionString('W', TR("aperture Wheel file"), &p.apertureWheelFile, nullptr));
  AddOption(new cOptionFlag('X', TR("eXecute CAM processor"), &executeCamProcessor, false));
  AddOption(new cOptionObsolete('a'));
  AddOption(new cOptionFlag('c', TR("positive Coordinates"), &p.positiveCoordinates, true));
  AddOption(new cOptionString(
    'd', TR("CAMJOB to run a JSON CAM job or a legacy device name (-d? for legacy DEVICE list)"), &p.device, nullptr));
  AddOption(new cOptionFlag('e', TR("Emulate apertures"), &p.emulateApertures, false));
  AddOption(new cOptionFlag('f', TR("Fill pads"), &p.fillPads, true));
  AddOption(new cOptionString('g', TR("Gerber X2 configuration (JSON)"), &p.gerberX2Configuration, nullptr));
  // The upper limit is the largest number of inches whose count of internal units still fits the
  // int that receives it.
  AddOption(new cOptionUnit('h', TR("page Height (inch)"), &p.pageHeight, 12.0, unitInch, 1.0,
                            2147483647.0 / InternalPerInch));
  AddOption(new cOptionString('j', TR("path to Gerber X2 configuration file"), &p.gerberX2ConfigurationFile, nullptr));
  AddOption(new cOptionFlag('m', TR("Mirror output"), &p.mirror, false));
  AddOption(new cOptionString('o', TR("Output filename"), &p.outputFile, nullptr));
  AddOption(new cOptionUnit('p', TR("Pen diameter (mm)"), &p.penDiameter, 0.0, unitMm, 0.0, 10.0));
  AddOption(new cOptionFlag('q', TR("Quick plot"), &p.quickPlot, false));
  AddOption(new cOptionFlag('r', TR("Rotate output 90 degrees"), &p.rotate90, false));
  // The lower limit is -DBL_MAX because DBL_MIN is the smallest positive normal value, not the
  // most negative one.
  AddOption(new cOptionDouble('s', TR("Scale factor"), &p.scaleFactor, 1.0, -DBL_MAX, DBL_MAX));
  AddOption(new cOptionObsolete('t'));
  AddOption(new cOptionFlag('u', TR("output Upside down"), &p.upsideDown, false));
  AddOption(new cOptionDouble('v', TR("pen Velocity"), &p.penVelocity, 0.0, 0.0, DBL_MAX));
  AddOption(new cOptionUnit('w', TR("page Width (inch)"), &p.pageWidth, 8.0, unitInch, 1.0,
                            2147483647.0 / InternalPerInch));
  // Unlike the page size, an offset may be negative, so its range spans the whole int.
  AddOption(new cOptionUnit('x', TR("offset X (inch)"), &p.offsetX, 0.0, unitInch, -2147483648.0 / InternalPerInch,
                            2147483647.0 / InternalPerInch));
  AddOption(new cOptionUnit('y', TR("offset Y (inch)"), &p.offsetY, 0.0, unitInch, -2147483648.0 / InternalPerInch,
                            2147483647.0 / InternalPerInch));
}

bool cArgsKelvo::HandleArgument(const char* token)
{
  // For "board.brd 1 16" the first word becomes the file name, decoded from the system's file name
  // encoding, while "1" and "16" are kept as raw bytes in the order given.
  if (drawingFile.isEmpty())
    drawingFile = QFile::decodeName(QByteArray(token));
  else
    layers.push_back(QByteArray(token));
  return true;
}

namespace KelvoOpt {
cArgsKelvo* args = nullptr;
}

cArgsKelvo* GetArgsKelvo()
{
  return KelvoOpt::args;
}

void SetArgsKelvo(cArgsKelvo* args)
{
  // Only the pointer is kept: nothing is copied and a previous object is not deleted. Whoever owns
  // the object has to set null here before destroying it.
  KelvoOpt::args = args;
}

bool HasStartCommand()
{
  // Before a command line is set the answer is false. Testing for null instead of empty lets an
  // empty command count as given.
  const cArgsKelvo* args = GetArgsKelvo();
  return args && !args->command.isNull();
}
