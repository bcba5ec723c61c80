/*
 * Carries a plot from a drawing file to a device's output. RunLegacyDevice builds the command
 * line's device from its section of the description file, then a cPlotContext loads the drawing,
 * attaches the device and settles the layers, and a cPlotHandler walks the board or sheet and
 * sends its objects to the device. The context must be loaded before a variant or layers are
 * chosen, and the handler copies the layer set when it is made, so the choice comes first. The
 * description file, the large-polygon question and the command line's options are shared between
 * plots.
 */
#include "output/plotting.h"

#include "application/kelvoapp.h"
#include "application/version.h"
#include "cfgparser.h"
#include "checks/designrules.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvoopt.h"
#include "messages.h"
#include "model/dflayers.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_macro.h"
#include "model/o_pad.h"
#include "model/o_polygo.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/outputdevicescope.h"
#include "output/camjob.h"
#include "output/jobfile.h"
#include "output/p_drill.h"
#include "output/p_gneric.h"
#include "output/p_pen.h"
#include "output/p_photo.h"
#include "output/transformedcopyguard.h"
#include "settings.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <memory>

cLayerSet GetLayerSpanSet(uint8_t span)
{
  cLayerSet layers;
  // Both halves count from zero: 0x21 has low digit 1 and high digit 2 and gives layers 2 to 3.
  layers.InsertRange((span & 0x0F) + 1, (span >> 4) + 1);
  return layers;
}

namespace PlottingState {
QString descriptionFile;
bool largePolygonQuestionArmed = true;

constexpr int PadsLayer = 17;
constexpr int ViasLayer = 18;
// The extents of a plot reach this far beyond the drawing: 10 mil.
constexpr int32_t ExtentMargin = 81280;
// Bits of a device's option mask.
constexpr int32_t ScalesOutput = 0x0004;
constexpr int32_t DrawsHoles = 0x2000;

// Bits 0 and 1: the layer is in use; bits 0 to 3: its objects are drawn.
bool IsInUse(uint8_t flags)
{
  // Both bits are needed; one alone does not put the layer in use.
  return (flags & (lfUsable | lfActive)) == (lfUsable | lfActive);
}

bool ShowsDrills(uint8_t flags)
{
  // Bit 3 is not tested: 0x07 and 0x0F both pass, 0x03 does not.
  return (flags & 0x07) == 0x07;
}

// Every layer in use is hidden, then those of the set that are in use are shown.
void ShowOnlyLayers(uint8_t* flags, const cLayerSet& layers)
{
  // Hiding comes first; in the other order the layers just shown would be hidden again. Layers not
  // in use keep their flags in both passes, even when the set names them.
  for (int layer = 1; layer <= 255; ++layer)
    if (IsInUse(flags[layer]))
      flags[layer] &= uint8_t(~(lfDisplay | lfDisplay2));
  for (int layer = 1; layer <= 255; ++layer)
    if (layers.Contains(layer) && IsInUse(flags[layer]))
      flags[layer] |= 0x0F;
}

// A sheet of a schematic is read from the schematic's file.
bool DrawingFileExists(const QString& path)
{
  // For board.s3 a file board.sch is enough, since that is what LoadDrawing opens. The extension
  // itself is judged there.
  return QFileInfo::exists(path) || QFileInfo::exists(ReplaceFileExtension(path, QStringLiteral(".sch")));
}

cBox Normalized(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  // Negating a box's coordinates swaps its sides, so they are sorted again.
  return cBox(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

// The board's pours are calculated for the layers being plotted only.
class cOutputLayersOnlyScope {
public:
  cOutputLayersOnlyScope() { CamOutputLayersOnly = true; }
  // The flag is global and ends up false, not at its former value, so these scopes must not be
  // nested.
  ~cOutputLayersOnlyScope() { CamOutputLayersOnly = false; }
  cOutputLayersOnlyScope(const cOutputLayersOnlyScope&) = delete;
  cOutputLayersOnlyScope& operator=(const cOutputLayersOnlyScope&) = delete;
};

// Reads only the section labels and their "LONG" values.
class cDeviceListReader : public cCfgParser {
public:
  using cCfgParser::cCfgParser;
  // A section without "LONG" leaves the former description standing, so ListPlotDevices clears it
  // before each section.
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
  // From here on no path returns before the stream is closed; a failure just leaves the device
  // null.
  std::unique_ptr<cPlotDevice> device;
  QString key, value, index;
  // The type has to come first because the same reader then goes on to the device, which reads the
  // rest of the section from where it stands.
  if (!reader.SeekLabel(name, false)) {
    ShowError(TR("Unknown plot device: '%1'").arg(name));
  } else if (reader.ReadParameterLine(key, value, index) != 1 || key != QLatin1String("TYPE")) {
    if (reader.GetStatus() != -1)
      reader.ReportError(TR("'Type = ...' expected!"));
  } else {
    // The type is compared in upper case, but the message for an unknown one shows it as it was
    // written.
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
      // The level goes back before the result is looked at, so a failed read restores it too.
      if (args)
        args->SetProtectionLevel(4);
      if (!read)
        device.reset();
    }
  }
  std::fclose(stream);
  return device;
}

bool FindDeviceDescriptionFile()
{
  const QString file = FindProgramFile(QStringLiteral(".def"));
  if (file.isEmpty()) {
    ShowError(TR("Can't locate file '%1'").arg(QStringLiteral("kelvo.def")));
    return false;
  }
  // A failed search leaves the file found earlier in place.
  PlottingState::descriptionFile = file;
  return true;
}

QString GetDeviceDescriptionFile()
{
  return PlottingState::descriptionFile;
}

void ArmLargePolygonQuestion()
{
  PlottingState::largePolygonQuestionArmed = true;
}

bool IsLargePolygonQuestionArmed()
{
  return PlottingState::largePolygonQuestionArmed;
}

bool ListPlotDevices()
{
  const cArgsKelvo* args = GetArgsKelvo();
  if (!args || args->plotParameters.device != QLatin1String("?"))
    return false;
  std::fprintf(stdout, "%s\n\n", qUtf8Printable(TR("Available CAM device drivers:")));
  std::fflush(stdout);
  const QString file = FindProgramFile(QStringLiteral(".def"));
  std::FILE* stream = file.isEmpty() ? nullptr : OpenStream(file, "rb");
  if (!stream) {
    // Asked for in a window run too, where a box would wait for a user who asked the
    // console.
    std::fprintf(stderr, "%s\n", qUtf8Printable(TR("Can't locate file '%1'").arg(QStringLiteral("kelvo.def"))));
    // True although nothing was listed: the request has been dealt with and no plot is to follow.
    return true;
  }
  PlottingState::descriptionFile = file;
  PlottingState::cDeviceListReader reader(stream, file);
  QStringList names = reader.ListSections();
  // QString compares by character code, so capital letters sort before small ones.
  std::sort(names.begin(), names.end());
  for (const QString& name : names) {
    reader.description.clear();
    if (reader.SeekLabel(name, false))
      reader.ReadParameters();
    // The 16 columns are a minimum: a name of 3 letters gets 13 blanks and the separator, while
    // one of 20 is printed in full and pushes its description to the right.
    std::fprintf(stdout, "%s\n", qUtf8Printable(QStringLiteral("%1 %2").arg(name, -16).arg(reader.description)));
  }
  std::fclose(stream);
  std::fflush(stdout);
  return true;
}

int RunLegacyDevice()
{
  cArgsKelvo* args = GetArgsKelvo();
  if (!args)
    return 2;
  SetProgressText(GetProgramBanner());
  // Whoever fails on the way reports it, also where the plot itself goes on: a file
  // that could not be put in place, a device that refused its files.
  cErrorRecorder errors;
  const cPlotParameters& parameters = args->plotParameters;
  int result = 2;
  // As a lambda, the run can leave at any failure and still pass the closing progress text below.
  const auto run = [&]() -> int {
    // The loader leaves a file that is not there to its caller, so that one says so.
    const QString drawingFile = args->drawingFile.isEmpty() ? QString() : ExpandPathVariables(args->drawingFile);
    if (drawingFile.isEmpty() || !PlottingState::DrawingFileExists(drawingFile)) {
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
    if (!FindDeviceDescriptionFile())
      return 2;
    QString device;
    // The level that comes with the device name is handed on, so that the section's defaults do
    // not displace options set at that level or above.
    const int level = args->GetOptionValue(&device, &parameters.device);
    // Declared before the context and so destroyed after it; the context holds the device only as
    // a plain pointer.
    const std::unique_ptr<cPlotDevice> plotDevice = CreatePlotDevice(GetDeviceDescriptionFile(), device, level);
    if (!plotDevice)
      return 2;
    cPlotContext context;
    cLayerSet layers;
    if (!context.Load(drawingFile, plotDevice.get()) ||
        !context.SetVariant(args->assemblyVariant) || !context.SelectLayers(layers, nullptr))
      return 2;
    if (layers.IsEmpty()) {
      ShowError(TR("No layers specified!"));
      return 2;
    }
    SetProgressText(TR("CAM Processor: %1").arg(plotDevice->description));
    if (!cPlotHandler(context, plotDevice.get(), 0).Plot())
      return 2;
    return errors.HasErrors() ? 2 : 0;
  };
  result = run();
  SetProgressText(result == 0 ? TR("finished.") : QString());
  return result;
}

// ---------------------------------------------------------------------------------
// cPlotContext

cPlotContext::cPlotContext() = default;

// Defined here because the header only declares cDesignRules and oDrawing, and the unique pointers
// need the complete types to delete them.
cPlotContext::~cPlotContext() = default;

bool cPlotContext::Load(const QString& path, cPlotDevice* device)
{
  if (path.isEmpty() || !LoadDrawing(path))
    return false;
  // The copy must be renewed before AttachDevice, which assigns it to the drawing; one kept from
  // an earlier load would overwrite the new drawing's rules.
  rules.reset(new cDesignRules(*drawing->GetDesignRules()));
  layersFromDrawing = false;
  AttachDevice(device);
  return true;
}

bool cPlotContext::LoadDrawing(const QString& path)
{
  isBoard = false;
  const QString extension = GetFileExtension(path);
  QString file = path;
  int sheet = 1;
  if (extension.compare(QLatin1String(".brd"), Qt::CaseInsensitive) == 0) {
    isBoard = true;
  } else if (extension.compare(QLatin1String(".sch"), Qt::CaseInsensitive) != 0) {
    bool number = false;
    sheet = extension.mid(2).toInt(&number);
    // ".s12" gives sheet 12. The digit test turns away forms that toInt accepts, such as ".s+2";
    // at(0) is reached only after a successful conversion, so there is a character to look at.
    const bool sheetForm = extension.startsWith(QLatin1String(".s"), Qt::CaseInsensitive) && number &&
                           extension.mid(2).at(0).isDigit();
    if (!sheetForm || sheet < 1 || sheet > 1000) {
      ShowError(TR("Unknown drawing type: '%1'").arg(extension));
      return false;
    }
    file = ReplaceFileExtension(path, QStringLiteral(".sch"));
  }
  // Held locally until its type is checked, so that a wrong file does not replace the drawing
  // already loaded.
  std::unique_ptr<oDrawing> loaded(Application::OpenDrawingFile(file, 1, 0));
  if (!loaded)
    return false;
  const QFileInfo info(file);
  // In whole seconds, with 0 for a file that is not there. For a sheet this is the time of the
  // ".sch" file.
  fileTime = info.exists() ? uint32_t(info.lastModified().toSecsSinceEpoch()) : 0;
  if (isBoard && !loaded->GetBoard()) {
    ShowError(TR("%1 is not a board file!").arg(path));
    return false;
  }
  if (!isBoard && !loaded->GetSchematic()) {
    ShowError(TR("%1 is not a schematic file!").arg(path));
    return false;
  }
  drawing = std::move(loaded);
  // SelectSheet works on the member, so the new drawing has to be in place first. It stays there
  // even when the sheet does not exist and the load fails.
  return isBoard || SelectSheet(sheet, true);
}

void cPlotContext::AttachDevice(cPlotDevice* newDevice)
{
  if (!drawing)
    return;
  // A null device detaches the current one; the rules are still put back.
  if (newDevice)
    drawing->FillDrawOptions(*newDevice);
  device = newDevice;
  // After LoadDrawing alone there may be no kept rules yet. Those kept from an earlier Load are
  // used again, even if the drawing has changed since.
  if (!rules)
    rules.reset(new cDesignRules(drawing.get()));
  drawing->GetDesignRules()->Assign(*rules);
  drawing->ApplyLayerStack();
}

bool cPlotContext::SelectSheet(int number, bool report)
{
  oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
  if (schematic && number >= 1 && number <= schematic->GetSheetCount()) {
    if (oSheet* sheet = schematic->GetSheet(number)) {
      drawing->SetCurrentObject(sheet);
      return true;
    }
  }
  // The current sheet is unchanged at this point; without a report the caller learns of the
  // failure from the result alone.
  if (report)
    ShowError(TR("No sheet number %1!").arg(number));
  return false;
}

int cPlotContext::GetSheetCount() const
{
  const oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
  // A board, or a context without a drawing, has 0 sheets.
  return schematic ? schematic->GetSheetCount() : 0;
}

bool cPlotContext::SetVariant(const QString& name)
{
  if (!drawing)
    return false;
  if (drawing->GetBoard()) {
    const QString current = drawing->GetSettings().currentVariant;
    // The board is only compared: one set to variant A fails for B, and one without a variant
    // accepts an empty name.
    if (current != name && !(current.isEmpty() && name.isEmpty())) {
      ShowError(TR("%1 is not set to assembly variant '%2'!").arg(drawing->GetName(), name));
      return false;
    }
    return true;
  }
  oSchematic* schematic = drawing->GetSchematic();
  if (!schematic || !schematic->SetCurrentVariant(name, false, true)) {
    ShowError(TR("%1 doesn't contain assembly variant '%2'!").arg(drawing->GetName(), name));
    return false;
  }
  return true;
}

bool cPlotContext::SelectLayers(cLayerSet& set, const cJobHandler* job)
{
  if (!drawing)
    return false;
  drawing->RefreshLayerTable();
  uint8_t* flags = drawing->GetSettings().GetLayerInfo().flags;
  // Once a job without a file has taken its set from the drawing, later calls first make the
  // caller's set visible and then read it back below, so changes to the set survive. A job with a
  // file also shows its set, but keeps it as given.
  if (layersFromDrawing || (job && job->HasFileName())) {
    PlottingState::ShowOnlyLayers(flags, set);
    drawing->UpdateLayersFromTable();
  }
  if (!job) {
    set.Clear();
    const cArgsKelvo* args = GetArgsKelvo();
    for (const QByteArray& word : args ? args->layers : std::vector<QByteArray>()) {
      const QString text = QString::fromLocal8Bit(word);
      bool isNumber = false;
      // A word that reads as a number is taken as one and not looked up as a name. A name that is
      // not found becomes 0 and goes through the same check as a number.
      int layer = text.toInt(&isNumber);
      if (!isNumber) {
        const oLayer* named = drawing->FindLayerByName(text, false);
        layer = named ? named->GetLayer() : 0;
      }
      if (!IsValidLayerNumber(layer)) {
        ShowError(TR("Unknown layer: %1").arg(text));
        // The caller's set is left partly filled here, while the context's own layers are
        // untouched.
        return false;
      }
      set.Insert(layer);
    }
  } else if (!job->HasFileName()) {
    SetFromFlagTable(flags, set, 0x0F);
    layersFromDrawing = true;
  }
  // A drawing with a board or a current package loses the schematic layers, any other the board
  // layers. The handler works with this reduced set.
  const bool boardSide = drawing->GetBoard() || drawing->GetCurrentPackage();
  layers = set.Without(boardSide ? SchematicLayers : BoardLayers);
  return true;
}

bool cPlotContext::IsFileUnchanged(const QString& path) const
{
  // The path has to name the file that was opened: after loading x.s2 that is x.sch. A missing
  // file gives 0, which matches only if it had no time at loading either.
  const QFileInfo info(path);
  const uint32_t time = info.exists() ? uint32_t(info.lastModified().toSecsSinceEpoch()) : 0;
  return time == fileTime;
}

// ---------------------------------------------------------------------------------
// cPlotHandler

cPlotHandler::cPlotHandler(cPlotContext& context, cPlotDevice* device, int)
  : drawing(context.GetDrawing()), topObject(nullptr), layers(context.GetLayers()), device(device)
{
  // The object stays null without a drawing, and may be null without a current sheet; Plot tests
  // for it.
  if (drawing)
    topObject = context.IsBoard() ? static_cast<oAny*>(drawing->GetBoard()) : drawing->GetCurrentSheet();
}

cPlotHandler::~cPlotHandler() = default;

// Extents, layers and pours are settled before the device is opened, and until then a failure
// simply returns. Once Open has succeeded, every way out passes through Close.
bool cPlotHandler::Plot()
{
  using namespace PlottingState;
  if (!drawing || !topObject || !device)
    return false;
  cArgsKelvo* args = GetArgsKelvo();
  cPlotParameters* options = args ? &args->plotParameters : nullptr;
  // This changes the shared options, and the factor stays 1.0 after the plot.
  if (!(device->optionMask & ScalesOutput) && options)
    options->scaleFactor = 1.0;
  const bool positive = options && options->positiveCoordinates;
  const bool rotate = options && options->rotate90;
  const bool upsideDown = options && options->upsideDown;
  const bool mirror = options && options->mirror;

  cBox box = topObject->GetBoundingBox();
  box.Inflate(ExtentMargin);
  cTransformation transformation;
  // The margin is part of the shift: a drawing whose left edge is at 100000 has its box start at
  // 18720 and moves by -18720, which leaves its edge at 81280.
  if (positive) {
    transformation.offsetX = -box.left;
    transformation.offsetY = -box.bottom;
    box.Move(-box.left, -box.bottom);
  }
  // The box turns as the device will turn the drawing.
  if (rotate)
    box = mirror ? Normalized(box.bottom, -box.left, box.top, -box.right)
                 : Normalized(-box.bottom, box.left, -box.top, box.right);
  if (upsideDown)
    box = Normalized(-box.left, -box.bottom, -box.right, -box.top);
  // Mirroring comes last, which is why the quarter turn above goes the other way when both are
  // set: (x, y) becomes (y, -x) and then (-y, -x), the same as mirroring first and turning
  // afterwards.
  if (mirror)
    box = Normalized(-box.left, box.bottom, -box.right, box.top);
  // The turns can carry the box off the origin. One from (0, 0) to (30, 20) spans (-20, 0) to (0,
  // 30) after the quarter turn and becomes (0, 0) to (20, 30) here.
  if (positive)
    box = cBox(0, 0, box.right - box.left, box.top - box.bottom);

  uint8_t* flags = drawing->GetSettings().GetLayerInfo().flags;
  // The drawing's visibility is not restored afterwards; the context holds its own copy of the
  // file.
  ShowOnlyLayers(flags, layers);
  device->outlinePads = !(options && options->fillPads);

  const cOutputDeviceScope outputDevice(*drawing, device);
  // Yes lets this plot go on and leaves the question armed for the next; Yes to all also silences
  // it until it is armed again. Any other answer ends the plot before the device is opened.
  if (largePolygonQuestionArmed) {
    const int answer = drawing->CheckPlotPolygons(device->RefreshScale());
    if (answer == mbYesToAll)
      largePolygonQuestionArmed = false;
    else if (answer != mbYes)
      return false;
  }
  oBoard* board = topObject->ToBoard();
  if (board) {
    // The pours have to exist before the walk, as Visit lends them to the copies it draws. The
    // scope covers the calculation alone and also ends on the early return.
    const cOutputLayersOnlyScope outputLayersOnly;
    if (!board->CalculatePolygons(true, 0, false, transformation))
      return false;
  }

  if (!device->Open(drawing->GetFilePath(), flags, box.left, box.bottom, box.right, box.top))
    return false;
  // The hatch origin moves with the drawing, so that hatch lines keep their place relative to the
  // polygons when coordinates are made positive.
  device->hatchOriginX = transformation.offsetX;
  device->hatchOriginY = transformation.offsetY;
  drawing->UpdateLayersFromTable();

  bool result = false;
  // Each turn draws the whole drawing again, one turn per page, until FlushItems reports the
  // output complete.
  for (;;) {
    if (device->openedFlag || !CheckForCancel())
      break;
    const bool outlinePads = device->outlinePads;
    // Off only during the walk. The setting is back before the drill marks, which are drawn only
    // when pads are not to be filled, and before the items are flushed.
    device->outlinePads = false;
    topObject->Accept(*this, transformation);
    device->outlinePads = outlinePads;
    if (board && (device->optionMask & DrawsHoles) && device->outlinePads)
      DrawDrillMarks(board, transformation);
    const bool complete = device->FlushItems();
    // An interrupted plot is no finished one, even when the device had no page left.
    if (!CheckForCancel())
      break;
    if (complete) {
      result = true;
      break;
    }
  }
  device->Close();
  return result;
}

bool cPlotHandler::Visit(oAny* object, const cTransformation& transformation)
{
  // With 0x100 the object is drawn and its children are not visited, whether 0x200 is set or not.
  // Without it, 0x200 alone decides: set, the walk stays out; clear, it goes on into the children.
  const uint32_t mask = object->GetPickMask();
  if (!(mask & 0x100))
    return !(mask & 0x200);
  oAny* drawn = object;
  const cTransformedCopyGuard guard(&drawn, transformation);
  // The copy shows the pour that was calculated where the polygon stands.
  if (guard.GetDuplicate())
    if (oPolygon* copy = drawn->ToPolygon())
      copy->BorrowCalculatedData(object->ToPolygon());
  // The transformation is already in the copy; passing it again would apply it twice.
  drawn->Draw(*device, &drawing->GetSettings(), IdentityTransformation);
  return false;
}

void cPlotHandler::DrawDrillMarks(oBoard* board, const cTransformation& transformation)
{
  using namespace PlottingState;
  const uint8_t* flags = drawing->GetSettings().GetLayerInfo().flags;
  if (ShowsDrills(flags[PadsLayer])) {
    for (cObjectListIterator it(const_cast<cObjectList&>(board->GetElements())); oAny* entry = it.Current(); it.Next()) {
      const oElement* element = entry->ToElement();
      oPackage* package = element ? element->GetPackage() : nullptr;
      if (!package)
        continue;
      // Started afresh from the plot's transformation for each element. Pad centres are relative
      // to the package, so the element's rotation and position are added before they are
      // transformed.
      cTransformation placed = transformation;
      cRotation rotation = element->GetRotation();
      int32_t x, y;
      element->GetCenter(x, y);
      placed.Move(rotation, x, y);
      for (cObjectList* list : package->GetChildLists())
        for (cObjectListIterator child(*list); oAny* object = child.Current(); child.Next())
          if (const oPad* pad = object->ToPad()) {
            int32_t padX, padY;
            pad->GetCenter(padX, padY);
            placed.TransformPoint(padX, padY);
            device->Point(padX, padY, pad->GetDrill(), 0);
          }
    }
  }
  if (ShowsDrills(flags[ViasLayer])) {
    // A via is marked when its span meets at least one visible signal layer. With only layer 1
    // visible, a span of 0xF0 (1 to 16) gets a mark and 0x21 (2 to 3) does not.
    cLayerSet visible;
    for (int layer = 1; layer <= 16; ++layer)
      if (ShowsDrills(flags[layer]))
        visible.Insert(layer);
    for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* entry = it.Current(); it.Next())
      for (cObjectList* list : entry->GetChildLists())
        for (cObjectListIterator child(*list); oAny* object = child.Current(); child.Next()) {
          const oVia* via = object->ToVia();
          if (!via || !(GetLayerSpanSet(via->GetSpan()) & visible).Any())
            continue;
          int32_t x, y;
          via->GetCenter(x, y);
          // Vias lie in board coordinates, so the plot's transformation is enough.
          transformation.TransformPoint(x, y);
          device->Point(x, y, via->GetDrill(), 0);
        }
  }
}
