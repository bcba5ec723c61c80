/*
 * Checks a drill section, compares it with the spans and holes of the board, and turns its
 * elements into cExcellon exporters. Validate runs the section check, the element checks, the span
 * comparison and the hole comparison in that order, since the later steps use what the earlier
 * ones settled. Build first calls Validate without a board, then makes settings and a QFile for
 * every file whose path FilePath accepts. Errors, warnings and the verdict gather in members, so a
 * builder serves one run at a time. SetUnits and SetSymbolReplacer come before either call,
 * because offsets and file names depend on them.
 */
#include "cam_ui/builder/camdrillsexporterbuilder.h"

#include "cam_ui/builder/camoutputpath.h"
#include "cam_ui/parser/symbolreplacer.h"
#include "cam_ui/processor/drillcollector.h"
#include "cam_ui/processor/excellon.h"
#include "dialogs/widgets/unitconverter.h"
#include "kelvoassert.h"
#include "output/camjob.h"

#include <QFile>
#include <QJsonValue>
#include <QLatin1String>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace DrillsBuilderKeys {
const QLatin1String OutputType("output_type");
const QLatin1String Drill("drill");
const QLatin1String FilenamePrefix("filename_prefix");
const QLatin1String FormatSpecifier("format_specifier");
const QLatin1String Integer("integer");
const QLatin1String Decimal("decimal");
const QLatin1String Outputs("outputs");
const QLatin1String Type("type");
const QLatin1String Excellon("excellon");
const QLatin1String Autodrills("autodrills");
const QLatin1String Name("name");
const QLatin1String FilenameFormat("filename_format");
const QLatin1String Layers("layers");
const QLatin1String From("from");
const QLatin1String To("to");
const QLatin1String Drills("drills");
const QLatin1String Npth("NPTH");
const QLatin1String Pth("PTH");
const QLatin1String Via("VIA");
const QLatin1String AdvancedOptions("advanced_options");
const QLatin1String OffsetX("offset_x");
const QLatin1String OffsetY("offset_y");
const QLatin1String Mirror("mirror");
const QLatin1String Rotate("rotate");
const QLatin1String UpsideDown("upside_down");

// The function-local static is built on the first call and shared afterwards, so the iterators
// that CreateSettings compares belong to one and the same map.
const std::map<QString, uint32_t>& UnitCodes()
{
  static const std::map<QString, uint32_t> codes{{QStringLiteral("imperial"), 1},
                                                 {QStringLiteral("metric"), 0}};
  return codes;
}

// A number with an integer value in the range; any other value is not.
bool IsLayerNumber(const QJsonValue& value, int32_t lowest, int32_t highest)
{
  // A number written as a string, such as "3", is refused here. Of the numbers, 2 passes for the
  // range 1 to 15, while 2.5 fails because trunc makes it 2, and 16 fails the range.
  if (!value.isDouble())
    return false;
  const double number = value.toDouble();
  // The range first: a number beyond 32 bits has no integer to compare with.
  return number >= lowest && number <= highest && number == std::trunc(number);
}
} // namespace DrillsBuilderKeys

// The factories hand out a new converter on each call; SetUnits picks one by the unit text and
// takes ownership of it.
cCamDrillsExporterBuilder::cCamDrillsExporterBuilder()
{
  converterFactory.emplace(QStringLiteral("imperial"),
                           nsDetail::CreateFunction<IUnitConverter*, IUnitConverter, InchesConverter>());
  converterFactory.emplace(QStringLiteral("metric"),
                           nsDetail::CreateFunction<IUnitConverter*, IUnitConverter, MMConverter>());
}

// Defined here and not in the header, because unique_ptr needs the complete IUnitConverter to
// delete it and the header only declares that class.
cCamDrillsExporterBuilder::~cCamDrillsExporterBuilder() = default;

void cCamDrillsExporterBuilder::SetUnits(const QString& units)
{
  this->units = units;
  const auto found = converterFactory.find(units);
  // An earlier converter is freed in either case. Unknown text leaves null, which the offset code
  // tests before each use.
  converter.reset(found != converterFactory.end() && found->second ? found->second() : nullptr);
}

// Returns the verdict without storing it in valid; only Build does that. Warnings do not change
// the verdict, so a section that leaves holes out can still be good.
bool cCamDrillsExporterBuilder::Validate(const QJsonObject& section, oDrawing* board)
{
  using namespace DrillsBuilderKeys;
  errors.clear();
  warnings.clear();
  const bool sectionGood = CheckSection(section);
  const QJsonValue outputs = section.value(Outputs);
  bool verdict = false;
  if (!outputs.isArray())
    errors << TR("Drills section is missing outputs array");
  else if (sectionGood)
    verdict = CheckOutputs(outputs.toArray());
  // Has to follow CheckOutputs, which empties excellonSpans and sets autodrillsSeen. It also runs
  // for a refused section, as the spans can be compared without a good verdict.
  CheckSpans(board, outputs.toArray());
  // What a refused section would leave out says nothing: its job does not run.
  if (verdict)
    CheckHoles(board, outputs.toArray());
  return verdict;
}

bool cCamDrillsExporterBuilder::CheckSection(const QJsonObject& section)
{
  using namespace DrillsBuilderKeys;
  if (section.value(OutputType).toString() != Drill) {
    errors << TR("Invalid drill output type");
    return false;
  }
  const QJsonValue format = section.value(FormatSpecifier);
  if (!format.isObject()) {
    errors << TR("Drills section does not specify output precision");
    return false;
  }
  // A missing count or one that is no whole number reads as 0. For decimal that fails the lower
  // limit of 2.
  const int integer = format.toObject().value(Integer).toInt(0);
  const int decimal = format.toObject().value(Decimal).toInt(0);
  // The Excellon writer takes 3 to 9 digits in all, which each count in its range
  // does not make sure of.
  const int width = integer + decimal;
  // Example: 6 and 5 are each within their limits but make 11 digits and are refused, as are 0 and
  // 2 with only 2 digits; 4 and 5 make 9 and pass.
  if (integer > 6 || decimal < 2 || decimal > 5 || width < 3 || width > 9) {
    errors << TR("Output precision of drills section is invalid");
    return false;
  }
  const QJsonValue prefix = section.value(FilenamePrefix);
  // The prefix may be left out, but when the key is there it has to be a string; a JSON null is
  // refused too.
  if (!prefix.isUndefined() && !prefix.isString()) {
    errors << TR("filename_prefix of Excellon output is not defined");
    return false;
  }
  return true;
}

// Stops at the first bad element, so later ones go unchecked. An empty array is accepted.
bool cCamDrillsExporterBuilder::CheckOutputs(const QJsonArray& outputs)
{
  using namespace DrillsBuilderKeys;
  excellonSpans.clear();
  for (const QJsonValue& element : outputs) {
    if (!element.isObject()) {
      errors << TR("Drills sections contains an invalid output (not a JSON object)");
      return false;
    }
    const QJsonObject output = element.toObject();
    // Reset for each element, so after the loop the flag speaks of the last one only. With
    // "autodrills" first and "excellon" second it ends up false, and CheckSpans finds the
    // "autodrills" element by its own pass.
    autodrillsSeen = false;
    const QString type = output.value(Type).toString();
    bool good = false;
    if (type == Excellon) {
      good = CheckExcellon(output);
    } else if (type == Autodrills) {
      good = CheckAutodrills(output);
      autodrillsSeen = good;
    } else {
      errors << TR("Drills sections contains an invalid output type");
    }
    if (!good)
      return false;
  }
  return true;
}

bool cCamDrillsExporterBuilder::CheckExcellon(const QJsonObject& output)
{
  using namespace DrillsBuilderKeys;
  if (!output.value(FilenameFormat).isString()) {
    errors << TR("filename_format of Excellon output is not defined");
    return false;
  }
  if (!output.value(Name).isString()) {
    errors << TR("Name of Excellon output is not defined");
    return false;
  }
  const QJsonValue layers = output.value(DrillsBuilderKeys::Layers);
  if (!layers.isObject()) {
    errors << TR("Excellon layers are undefined");
    return false;
  }
  // That the first layer lies above the last is left to the drill collector.
  if (!IsLayerNumber(layers.toObject().value(From), 1, 15)) {
    errors << TR("Layer from configuration of drills section is invalid");
    return false;
  }
  if (!IsLayerNumber(layers.toObject().value(To), 2, 16)) {
    errors << TR("Layer to configuration of drills section is invalid");
    return false;
  }
  const QJsonValue drills = output.value(Drills);
  if (!drills.isObject())
    return false;
  return CheckDrillKinds(drills.toObject()) && CheckAdvancedOptions(output);
}

// All three keys have to be present as bools; a missing key is undefined, which is no bool, and is
// refused.
bool cCamDrillsExporterBuilder::CheckDrillKinds(const QJsonObject& kinds)
{
  using namespace DrillsBuilderKeys;
  if (!kinds.value(Npth).isBool()) {
    errors << TR("NPTH of drills is not defined");
    return false;
  }
  if (!kinds.value(Pth).isBool()) {
    errors << TR("PTH of drills is not defined");
    return false;
  }
  if (!kinds.value(Via).isBool()) {
    errors << TR("VIA of drills is not defined");
    return false;
  }
  return true;
}

bool cCamDrillsExporterBuilder::CheckAutodrills(const QJsonObject& output)
{
  using namespace DrillsBuilderKeys;
  bool good = output.value(FilenameFormat).isString();
  if (!good)
    errors << TR("filename_format of Excellon output is not defined");
  good = good && CheckAdvancedOptions(output);
  if (!good)
    errors << TR("Invalid filename_format");
  // Without "drills" every kind of hole goes in; with it, the kinds it names, so that the
  // plated holes of every span and the non-plated ones can go to files of their own.
  const QJsonValue drills = output.value(Drills);
  if (good && !drills.isUndefined() && !(drills.isObject() && CheckDrillKinds(drills.toObject()))) {
    if (!drills.isObject())
      errors << TR("drills of Excellon output is not an object");
    good = false;
  }
  return good;
}

// The whole object may be missing, but once it is there all five keys are required.
// ReadAdvancedOptions calls this again, so it has to accept and refuse the same options in both
// places.
bool cCamDrillsExporterBuilder::CheckAdvancedOptions(const QJsonObject& output)
{
  using namespace DrillsBuilderKeys;
  const QJsonValue value = output.value(AdvancedOptions);
  if (value.isUndefined())
    return true;
  if (!value.isObject())
    return false;
  const QJsonObject options = value.toObject();
  for (const QLatin1String& key : {OffsetX, OffsetY}) {
    if (!options.value(key).isDouble()) {
      errors << CamOutputPath::TranslateFilled(
          KELVO_SOURCE_FILE, QStringLiteral("Can't Parse %1 attribute, must be a number").arg(key));
      return false;
    }
  }
  for (const QLatin1String& key : {Mirror, Rotate, UpsideDown}) {
    if (!options.value(key).isBool()) {
      errors << CamOutputPath::TranslateFilled(
          KELVO_SOURCE_FILE, QStringLiteral("Can't Parse %1 attribute, must be a bool").arg(key));
      return false;
    }
  }
  // Beyond the drawing area the coordinates of the file would wrap.
  if (converter && !(WithinDrawingArea(*converter, options.value(OffsetX).toDouble()) &&
                     WithinDrawingArea(*converter, options.value(OffsetY).toDouble()))) {
    const QString name = output.value(QLatin1String("name")).toString();
    errors << TR("The offset of the output '%1' lies beyond the drawing area.")
                  .arg(name.isEmpty() ? output.value(QLatin1String("type")).toString() : name);
    return false;
  }
  return true;
}

void cCamDrillsExporterBuilder::CheckSpans(oDrawing* board, const QJsonArray& outputs)
{
  using namespace DrillsBuilderKeys;
  // An "autodrills" element writes a file for every span, so there is nothing to compare once one
  // was accepted last.
  if (autodrillsSeen)
    return;
  for (const QJsonValue& element : outputs) {
    const QJsonObject output = element.toObject();
    const QString type = output.value(Type).toString();
    if (type == Excellon) {
      const QJsonObject layers = output.value(DrillsBuilderKeys::Layers).toObject();
      // Gathered before the board is tested, because an "autodrills" element further on can still
      // make the comparison needless.
      excellonSpans.emplace_back(layers.value(From).toInt(), layers.value(To).toInt());
    } else if (type == Autodrills) {
      autodrillsSeen = true;
      warnings.clear();
    }
  }
  if (!board || autodrillsSeen) {
    if (autodrillsSeen)
      warnings.clear();
    return;
  }
  cDrillCollector collector(board);
  for (const auto& span : collector.GetLayerSpans()) {
    // A span counts as covered in either order of its layers: a given pair 16 and 1 matches the
    // span 1 to 16.
    const bool covered = std::any_of(
        excellonSpans.begin(), excellonSpans.end(), [&span](const std::pair<int32_t, int32_t>& given) {
          return given == span || (given.first == span.second && given.second == span.first);
        });
    // One warning stands for all uncovered spans, so the search ends at the first.
    if (!covered) {
      warnings.push_back(JSONParser::CAMJobParserWarning{0, QString()});
      return;
    }
  }
}

// Compares hole by hole, where CheckSpans looks only at the layer setup. A file for 1 to 16 that
// takes only plated holes covers that span, yet its vias are reported here.
void cCamDrillsExporterBuilder::CheckHoles(oDrawing* board, const QJsonArray& outputs)
{
  using namespace DrillsBuilderKeys;
  if (!board)
    return;
  // A file takes the holes of its element's kinds whose span is its element's span.
  struct tTaker {
    int32_t from, to;
    bool vias, nonPlated, plated;
  };
  std::vector<tTaker> takers;
  for (const QJsonValue& element : outputs) {
    const QJsonObject output = element.toObject();
    const QString type = output.value(Type).toString();
    if (type == Autodrills) {
      // Every span, of the kinds it takes.
      const tAutodrillKinds kinds = AutodrillKinds(output);
      // 255 marks a taker of every span. It can't be mistaken for a layer of an "excellon"
      // element, because this runs only after CheckOutputs held those to 16 at most.
      takers.push_back({255, 255, kinds.vias, kinds.nonPlated, kinds.plated});
      continue;
    }
    if (type != Excellon)
      continue;
    const QJsonObject layers = output.value(DrillsBuilderKeys::Layers).toObject();
    const QJsonObject drills = output.value(Drills).toObject();
    takers.push_back({layers.value(From).toInt(), layers.value(To).toInt(), drills.value(Via).toBool(),
                      drills.value(Npth).toBool(), drills.value(Pth).toBool()});
  }
  const auto takes = [](const tTaker& taker, const tDrill& drill) {
    // The layers have to match in the given order here, and a file from 1 to 16 does not take a
    // via from 1 to 2 that lies inside its span.
    if (taker.from != 255 && (taker.from != drill.startLayer || taker.to != drill.endLayer))
      return false;
    return drill.type == VIA ? taker.vias : drill.type == NPTH ? taker.nonPlated : taker.plated;
  };
  // Kind and span of the holes left out, with their count.
  std::map<std::tuple<int32_t, int32_t, int32_t>, int> missed;
  cDrillCollector collector(board);
  for (const tDrillGroup& group : collector.GetDrillGroups(-1, {VIA, PTH, NPTH}, 255, 255))
    for (const tDrill& drill : group)
      if (std::none_of(takers.begin(), takers.end(), [&](const tTaker& taker) { return takes(taker, drill); }))
        ++missed[{drill.type, drill.startLayer, drill.endLayer}];
  for (const auto& holes : missed) {
    const int32_t kind = std::get<0>(holes.first);
    const QString kindName = kind == VIA ? QString(Via) : kind == NPTH ? QString(Npth) : QString(Pth);
    warnings.push_back({0, TR("Holes of kind %1 between layers %2 and %3 that no drill file takes: %4.")
                               .arg(kindName)
                               .arg(std::get<1>(holes.first))
                               .arg(std::get<2>(holes.first))
                               .arg(holes.second)});
  }
}

// A missing or unusable "drills" gives the member defaults, all true, and a kind that is no bool
// counts as true too. So {"VIA": false} alone would leave NPTH and PTH on, which matters because
// Build goes on after a refused section.
cCamDrillsExporterBuilder::tAutodrillKinds cCamDrillsExporterBuilder::AutodrillKinds(const QJsonObject& output)
{
  using namespace DrillsBuilderKeys;
  const QJsonValue drills = output.value(Drills);
  if (!drills.isObject())
    return {};
  const QJsonObject kinds = drills.toObject();
  return {kinds.value(Via).toBool(true), kinds.value(Npth).toBool(true), kinds.value(Pth).toBool(true)};
}

std::vector<std::pair<int32_t, int32_t>> cCamDrillsExporterBuilder::AutodrillSpans(oDrawing* board)
{
  cDrillCollector collector(board);
  std::vector<std::pair<int32_t, int32_t>> spans = collector.GetLayerSpans();
  // Pads and holes reach from 1 to 16 and vias may span what the setup does not name:
  // every span of a hole gets its file, after those of the setup.
  std::vector<std::pair<int32_t, int32_t>> more;
  for (const tDrillGroup& group : collector.GetDrillGroups(-1, {VIA, PTH, NPTH}, 255, 255)) {
    for (const tDrill& drill : group) {
      const std::pair<int32_t, int32_t> span(drill.startLayer, drill.endLayer);
      // Both lists are searched, so a span gets one file even if the setup names it and many holes
      // use it. With 1 to 16 in the setup and holes on 1 to 16 and 2 to 3, only 2 to 3 is added.
      if (std::find(spans.begin(), spans.end(), span) == spans.end() &&
          std::find(more.begin(), more.end(), span) == more.end())
        more.push_back(span);
    }
  }
  // Sorting makes the order of the added files independent of the order in which the collector
  // returns the holes.
  std::sort(more.begin(), more.end());
  spans.insert(spans.end(), more.begin(), more.end());
  return spans;
}

std::vector<std::shared_ptr<CamExporter::ICamExporter>>
cCamDrillsExporterBuilder::Build(const QJsonObject& section, const QString& outputDirectory, oDrawing* board)
{
  using namespace DrillsBuilderKeys;
  // Without a board the span and hole comparisons are left out, so Build itself gives no warnings.
  // FilePath can still turn valid to false later, so the verdict is final only when Build returns.
  valid = Validate(section, nullptr);
  std::vector<std::shared_ptr<CamExporter::ICamExporter>> exporters;
  const QString prefix = section.value(FilenamePrefix).toString();
  for (const QJsonValue& element : section.value(Outputs).toArray()) {
    const QJsonObject output = element.toObject();
    const QString type = output.value(Type).toString();
    const QString format = output.value(FilenameFormat).toString();
    const QString name = output.value(Name).toString();
    if (type == Excellon) {
      const QJsonObject layers = output.value(DrillsBuilderKeys::Layers).toObject();
      const QJsonObject drills = output.value(Drills).toObject();
      const int32_t from = layers.value(From).toInt();
      const int32_t to = layers.value(To).toInt();
      const QString path = FilePath(format, name, type, board, outputDirectory, from, to, prefix);
      // The path is settled before the settings are allocated, so a refused name leaves nothing to
      // free. The other elements still get their exporters.
      if (path.isEmpty())
        continue;
      ExcellonSettings* settings = CreateSettings(section, output);
      settings->fromLayer = uint32_t(from);
      settings->toLayer = uint32_t(to);
      settings->nonPlatedHoles = drills.value(Npth).toBool();
      settings->platedHoles = drills.value(Pth).toBool();
      settings->vias = drills.value(Via).toBool();
      settings->outputDevice = new QFile(path);
      exporters.push_back(std::make_shared<cExcellon>(board, settings));
    } else if (type == Autodrills && board) {
      // Without a board there is no layer setup and so no span.
      for (const auto& span : AutodrillSpans(board)) {
        const QString path =
            FilePath(format, name, type, board, outputDirectory, span.first, span.second, prefix);
        // One refusal says it for every span.
        if (path.isEmpty())
          break;
        ExcellonSettings* settings = CreateSettings(section, output);
        settings->fromLayer = uint32_t(span.first);
        settings->toLayer = uint32_t(span.second);
        const tAutodrillKinds kinds = AutodrillKinds(output);
        settings->vias = kinds.vias;
        settings->nonPlatedHoles = kinds.nonPlated;
        settings->platedHoles = kinds.plated;
        settings->outputDevice = new QFile(path);
        exporters.push_back(std::make_shared<cExcellon>(board, settings));
      }
    }
  }
  return exporters;
}

// The caller gets a new object that it has to hand to a cExcellon, after filling in layers, kinds
// of holes and output device, which are not set here.
ExcellonSettings* cCamDrillsExporterBuilder::CreateSettings(const QJsonObject& section,
                                                            const QJsonObject& output)
{
  using namespace DrillsBuilderKeys;
  auto* settings = new ExcellonSettings;
  const auto code = UnitCodes().find(units);
  // Unknown units get 0, the same code as "metric".
  settings->units = code != UnitCodes().end() ? code->second : 0;
  const QJsonObject format = section.value(FormatSpecifier).toObject();
  settings->integerDigits = uint32_t(format.value(Integer).toInt(0));
  settings->decimalDigits = uint32_t(format.value(Decimal).toInt(0));
  ReadAdvancedOptions(output, *settings);
  return settings;
}

void cCamDrillsExporterBuilder::ReadAdvancedOptions(const QJsonObject& output, ExcellonSettings& settings)
{
  using namespace DrillsBuilderKeys;
  // The defaults come first because the options are taken all or none: if "mirror" is not a bool,
  // a good "offset_x" is dropped with it.
  settings.offsetX = 0;
  settings.offsetY = 0;
  settings.rotate = false;
  settings.mirror = false;
  settings.upsideDown = false;
  // The second test is for an element without options, which the check accepts although there is
  // no object to read.
  if (!CheckAdvancedOptions(output) || !output.value(AdvancedOptions).isObject())
    return;
  const QJsonObject options = output.value(AdvancedOptions).toObject();
  // Without a converter (units the job never passes) the offsets stay 0.
  if (converter) {
    settings.offsetX = converter->FromUnits(options.value(OffsetX).toDouble());
    settings.offsetY = converter->FromUnits(options.value(OffsetY).toDouble());
  }
  settings.mirror = options.value(Mirror).toBool();
  settings.rotate = options.value(Rotate).toBool();
  settings.upsideDown = options.value(UpsideDown).toBool();
}

QString cCamDrillsExporterBuilder::FilePath(const QString& format, const QString& name, const QString& type,
                                            oDrawing* board, const QString& outputDirectory, int32_t from,
                                            int32_t to, const QString& prefix)
{
  // From and to go into the symbols so that a format can tell the files of an "autodrills" element
  // apart by their spans.
  QString fileName;
  if (!format.isEmpty() && symbolReplacer) {
    symbolReplacer->SetDrillPrefix(prefix);
    symbolReplacer->SetName(name);
    symbolReplacer->SetFrom(QString::number(from));
    symbolReplacer->SetTo(QString::number(to));
    CamOutputPath::SetBoardSymbols(*symbolReplacer, board);
    fileName = symbolReplacer->Expand(format);
    // The layers are taken out only after Expand has used them, so that this span does not stay
    // behind in the shared replacer.
    symbolReplacer->RemoveFrom();
    symbolReplacer->RemoveTo();
  } else if (!format.isEmpty()) {
    fileName = format;
  } else {
    // The name "top" gives "top.xln"; neither the prefix nor the layers enter into it.
    fileName = name + QStringLiteral(".xln");
  }
  const QString path = CamOutputPath::ResolveBelow(outputDirectory, fileName);
  if (path.isEmpty()) {
    valid = false;
    // An "autodrills" element is not required to have a name, so the message falls back to the
    // type to say which element was refused.
    errors << CamOutputPath::RefuseName(name.isEmpty() ? type : name, fileName);
  }
  return path;
}
