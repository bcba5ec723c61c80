// The program's own command line, and the parameter record of the legacy plot and
// CAM devices whose defaults it sets.
#pragma once

#include "options.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// A rolling 32-bit checksum: shift left, fold bit 31 back into bit 0, add the byte.
class cChecksum {
public:
  explicit cChecksum(uint32_t start = 0) : value(start) {}
  void AddByte(unsigned char byte);
  void AddBytes(const void* data, int count);
  // Least significant byte first.
  void AddShort(uint16_t number);
  void AddInt(uint32_t number);
  // The text in the local 8-bit encoding.
  void AddString(const QString& text);
  uint32_t Value() const { return value; }

private:
  uint32_t value;
};

// Pen number by layer (256 entries) used when nothing else is given.
const unsigned char* GetDefaultPenTable();

struct cPlotParameters {
  // Every number zero, every text null; the command line applies its defaults.
  cPlotParameters();
  // A copy keeps the target's own Gerber X2 texts (see operator=).
  cPlotParameters(const cPlotParameters& other);
  // Copies everything except the two Gerber X2 texts, which belong to the target.
  cPlotParameters& operator=(const cPlotParameters& other);
  // Tells whether a job changed since it was last marked unmodified. The Gerber X2
  // texts and the working folder take no part. Never stored in files.
  int Checksum() const;

  bool positiveCoordinates;
  bool fillPads;
  bool quickPlot;
  int pageHeight;  // internal units
  int pageWidth;   // internal units
  unsigned char penTable[256]; // pen by layer number
  bool optimizePenMovement;
  int penDiameter; // internal units
  double scaleFactor;
  int offsetX; // internal units
  int offsetY; // internal units
  double penVelocity;
  // Tolerances are fractions: 0.1 is 10 percent.
  double drawToleranceMinus;
  double drawTolerancePlus;
  double flashToleranceMinus;
  double flashTolerancePlus;
  bool emulateApertures;
  double drillToleranceMinus;
  double drillTolerancePlus;
  bool mirror;
  bool rotate90;
  bool upsideDown;
  QString apertureWheelFile;
  QString drillRackFile;
  QString device;
  QString outputFile;
  QString gerberX2Configuration;
  QString gerberX2ConfigurationFile;
  // Not set by any option; the photo plotter puts a generated wheel file here.
  QString workingFolder;
};

class cArgsKelvo : public cArguments {
public:
  cArgsKelvo(const QString& banner, const QString& programName, const QStringList& arguments,
             const QString& positionalSynopsis, const QString& environmentVariable);

  // The first positional argument is the drawing file, every further one a layer.
  bool HandleArgument(const char* token) override;

  cPlotParameters plotParameters;
  bool executeCamProcessor = false;
  bool noPrompts = false;
  // Null until the option is given; a given empty text is empty, not null.
  QString assemblyVariant;
  QString scriptFile;
  QString userSettingsFile;
  QString command;
  QString drawingFile;
  std::vector<QByteArray> layers;
};

// The one command line of the run (null before start-up parsed it and after shutdown).
cArgsKelvo* GetArgsKelvo();
void SetArgsKelvo(cArgsKelvo* args);
// A "-C" command was given (its text is not null): the run is the command's, unattended.
bool HasStartCommand();
