#include "output/plotting.h"

#include "application/kelvoapp.h"
#include "application/version.h"
#include "cfgparser.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvoopt.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "output/p_drill.h"
#include "output/p_gneric.h"
#include "output/p_pen.h"
#include "output/p_photo.h"

#include <algorithm>
#include <memory>

cLayerSet GetLayerSpanSet(uint8_t span)
{
  cLayerSet layers;
  layers.InsertRange((span & 0x0F) + 1, (span >> 4) + 1);
  return layers;
}

namespace PlottingState {
// Reads only the section labels and their "LONG" values.
class cDeviceListReader : public cCfgParser {
public:
  using cCfgParser::cCfgParser;
  bool ParseParameter(const QString& name, const QString& value, const QString& index) override
  {
    Q_UNUSED(index);
    if (name == QLatin1String("LONG"))
      description = value;
    return true;
  }
  QString description;
};
}  // namespace PlottingState

std::unique_ptr<cPlotDevice> CreatePlotDevice(const QString& descriptionFile, const QString& name, int level)
{
  if (descriptionFile.isEmpty())
    return nullptr;
  std::FILE* stream = OpenStream(descriptionFile, "rb");
  if (!stream)
    return nullptr;
  cCfgParser reader(stream, descriptionFile);
  std::unique_ptr<cPlotDevice> device;
  QString key, value, index;
  if (!reader.SeekLabel(name, false)) {
    ShowError(TR("Unknown plot device: '%1'").arg(name));
  } else if (reader.ReadParameterLine(key, value, index) != 1 || key != QLatin1String("TYPE")) {
    if (reader.GetStatus() != -1)
      reader.ReportError(TR("'Type = ...' expected!"));
  } else {
    const QString type = value.toUpper();
    if (type == QLatin1String("GENERIC"))
      device.reset(new GenericDevice);
    else if (type == QLatin1String("PENPLOTTER"))
      device.reset(new PenPlotDevice);
    else if (type == QLatin1String("PHOTOPLOTTER"))
      device.reset(new PhotoPlotDevice);
    else if (type == QLatin1String("DRILLSTATION"))
      device.reset(new DrillStationDevice);
    else if (type == QLatin1String("CALCOMP"))
      device.reset(new CALCOMPDevice);
    else if (type == QLatin1String("CALCOMPE"))
      device.reset(new CALCOMPEDevice);
    else
      ShowError(TR("Unknown device type: %1").arg(value));
    if (device) {
      // The section's defaults give way to option values of the caller's level and
      // above; every other reader of the options expects the usual level.
      cArgsKelvo* args = GetArgsKelvo();
      if (args)
        args->SetProtectionLevel(level);
      const bool read = device->ReadParameters(&reader);
      if (args)
        args->SetProtectionLevel(4);
      if (!read)
        device.reset();
    }
  }
  std::fclose(stream);
  return device;
}

bool WriteLegacyCamDeviceList(const QString& descriptionFile, std::FILE* output)
{
  std::fprintf(output, "%s\n\n", qUtf8Printable(TR("Available CAM device drivers:")));
  std::FILE* stream = descriptionFile.isEmpty() ? nullptr : OpenStream(descriptionFile, "rb");
  if (!stream)
    return false;
  PlottingState::cDeviceListReader reader(stream, descriptionFile);
  QStringList names = reader.ListSections();
  std::sort(names.begin(), names.end());
  for (const QString& name : names) {
    reader.description.clear();
    if (reader.SeekLabel(name, false))
      reader.ReadParameters();
    std::fprintf(output, "%s\n",
                 qUtf8Printable(QStringLiteral("%1 %2").arg(name, -16).arg(reader.description)));
  }
  std::fclose(stream);
  std::fflush(output);
  return true;
}

bool ListLegacyCamDevices()
{
  const cArgsKelvo* args = GetArgsKelvo();
  if (!args || args->plotParameters.device != QLatin1String("?"))
    return false;
  const QString file = FindProgramFile(QStringLiteral(".def"));
  if (!WriteLegacyCamDeviceList(file, stdout))
    // Asked for in a window run too, where a box would wait for a user who asked the
    // console.
    std::fprintf(stderr, "%s\n", qUtf8Printable(TR("Can't locate file '%1'").arg(QStringLiteral("kelvo.def"))));
  return true;
}

int RunLegacyCamDevice()
{
  const cArgsKelvo* args = GetArgsKelvo();
  if (!args)
    return 2;
  SetProgressText(GetProgramBanner());
  const std::unique_ptr<oDrawing> drawing(
      args->drawingFile.isEmpty() ? nullptr
                                  : Application::OpenDrawingFile(ExpandPathVariables(args->drawingFile), 1, 0));
  const cPlotParameters& parameters = args->plotParameters;
  if (!drawing) {
    ShowError(TR("No board or schematic file loaded!"));
    return 2;
  }
  if (parameters.device.isEmpty()) {
    ShowError(TR("No device specified!"));
    return 2;
  }
  if (parameters.outputFile.isEmpty()) {
    ShowError(TR("No output file specified!"));
    return 2;
  }
  if (args->layers.empty()) {
    ShowError(TR("No layers specified!"));
    return 2;
  }
  SetProgressText(TR("CAM Processor: %1").arg(parameters.device));
  // The legacy devices arrive with the plot devices; until then the run fails.
  ShowError(TR("The CAM processor cannot run the device '%1' yet.").arg(parameters.device));
  return 2;
}
