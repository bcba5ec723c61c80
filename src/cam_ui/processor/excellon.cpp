#include "cam_ui/processor/excellon.h"

#include "application/version.h"
#include "cam_ui/processor/drillcollector.h"
#include "cstools.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "texttools.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLatin1Char>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

// Internal units per millimetre and per inch.
constexpr double UnitsPerMm = 320000.0;
constexpr double UnitsPerInch = 8128000.0;
// The widest coordinate the writer states in a format line.
constexpr int MaximumWidth = 9;

}  // namespace

cExcellon::cExcellon(oDrawing* drawing, ExcellonSettings* settings) : drawing(drawing), settings(settings)
{
  if (!this->settings)
    this->settings.reset(new ExcellonSettings);
  const ExcellonSettings& s = *this->settings;

  const uint32_t width = s.integerDigits + s.decimalDigits;
  if (width < 3 || width > 9)
    ShowError(TR("Excellon: Unsupported output format. Maximum KELVO EXCELLON output width is 9 digits."));

  // The usual resolutions take the one exact path through the inch, so that millimetre
  // and inch files round their halves alike.
  static const double MetricSteps[] = {25400, 254000, 2540000, 25400000};
  static const double InchSteps[] = {1000, 10000, 100000, 1000000};
  if (s.decimalDigits >= 3 && s.decimalDigits <= 6)
    scale = (s.units == 0 ? MetricSteps : InchSteps)[s.decimalDigits - 3] / 1000.0 * (1.0 / 8128.0);
  else
    scale = std::pow(10.0, double(s.decimalDigits)) / (s.units == 0 ? UnitsPerMm : UnitsPerInch);

  // Mirrored first, then turned: a mirrored image turns the other way round, and the
  // mirror bit only joins once sine and cosine belong to the turn alone.
  cRotation rotation(s.rotate ? (s.mirror ? 3072 : 1024) : 0);
  if (s.upsideDown)
    rotation.Concatenate(cRotation(cRotation::HalfTurn));
  transformation = cTransformation(rotation, s.offsetX, s.offsetY);
  transformation.hasOrigin = false;
  transformation.UpdateSinCos();
  if (s.mirror)
    transformation.rotation.word |= cRotation::MirrorBit;
}

cExcellon::~cExcellon()
{
  delete settings->outputDevice;
}

int32_t cExcellon::ScaleCoordinate(int32_t value) const
{
  return RoundToInt(double(value) * scale);
}

QString cExcellon::FormatPoint(const tDrill& drill) const
{
  int32_t x = 0, y = 0;
  transformation.TransformPoint(drill.x, drill.y, x, y);
  return QStringLiteral("X%1Y%2").arg(ScaleCoordinate(x)).arg(ScaleCoordinate(y));
}

int cExcellon::IntegerDigitsFor(const tDrill& drill) const
{
  // Moved by the offsets, a position can reach beyond the numbers that hold it and
  // would come out wrapped round.
  const int64_t reach = std::max(std::abs(int64_t(drill.x)), std::abs(int64_t(drill.y)));
  const int64_t offset = std::max(std::abs(int64_t(settings->offsetX)), std::abs(int64_t(settings->offsetY)));
  if (reach + offset > INT32_MAX)
    return -1;
  int32_t x = 0, y = 0;
  transformation.TransformPoint(drill.x, drill.y, x, y);
  int digits = 0;
  for (const int32_t value : {x, y}) {
    const double scaled = double(value) * scale;
    // Beyond the numbers of a coordinate, which ScaleCoordinate cannot answer.
    if (!(std::abs(scaled) < double(INT32_MAX)))
      return -1;
    digits = std::max(digits, DecimalDigitCount(ScaleCoordinate(value)) - int(settings->decimalDigits));
  }
  return digits;
}

QString cExcellon::BuildText(QString* refusal)
{
  const ExcellonSettings& s = *settings;
  std::vector<int32_t> types;
  if (s.vias)
    types.push_back(VIA);
  if (s.nonPlatedHoles)
    types.push_back(NPTH);
  if (s.platedHoles)
    types.push_back(PTH);

  // Every hole is a group of its own, largest first.
  std::vector<tDrill> holes;
  if (drawing && !types.empty()) {
    cDrillCollector collector(drawing);
    for (const tDrillGroup& group : collector.GetDrillGroups(-1, types, int32_t(s.fromLayer), int32_t(s.toLayer)))
      if (!group.empty())
        holes.push_back(group.front());
  }

  // Tool 1 is the largest diameter; exact diameters, however close, are tools of
  // their own.
  std::map<int32_t, int> tools;
  for (const tDrill& hole : holes)
    if (tools.find(hole.diameter) == tools.end()) {
      const int number = int(tools.size()) + 1;
      tools.emplace(hole.diameter, number);
    }

  const bool metric = s.units == 0;
  const int decimals = int(s.decimalDigits);
  // The format line states the job's digits, or as many more as the farthest hole needs
  // up to the widest format the file can have: a file must not say its coordinates
  // are narrower than they are.
  int integerDigits = int(s.integerDigits);
  bool fits = true;
  for (const tDrill& hole : holes) {
    const int needed = IntegerDigitsFor(hole);
    if (needed <= integerDigits && needed >= 0)
      continue;
    if (needed < 0 || needed + decimals > MaximumWidth) {
      fits = false;
      break;
    }
    integerDigits = needed;
  }
  if (!fits) {
    if (refusal)
      *refusal =
          TR("The Excellon output '%1' is not written: a hole lies beyond the widest coordinate format "
             "of the file, %2 digits.")
              .arg(QDir::toNativeSeparators(settings->outputDevice ? settings->outputDevice->fileName()
                                                                   : QString()))
              .arg(MaximumWidth);
    return QString();
  }
  if (refusal)
    refusal->clear();
  QStringList lines;
  lines << QStringLiteral("M48");
  lines << QStringLiteral(";GenerationSoftware,Velmonte,KELVO,%1*%").arg(GetVersionString());
  lines << QStringLiteral(";CreationDate,%1*%").arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
  lines << QStringLiteral("FMAT,2");
  lines << QStringLiteral("ICI,OFF");
  const QString format =
      QString(integerDigits, QLatin1Char('0')) + QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
  lines << (metric ? QStringLiteral("METRIC,TZ,%1") : QStringLiteral("INCH,TZ,%1")).arg(format);
  for (const auto& tool : tools) {
    const double size = metric ? tool.first * 3.125e-6 : tool.first / UnitsPerInch;
    lines << QStringLiteral("T%1C%2").arg(tool.second).arg(size, 0, 'f', decimals);
  }
  lines << QStringLiteral("%");
  lines << QStringLiteral("G90");
  lines << (metric ? QStringLiteral("M71") : QStringLiteral("M72"));
  int previousTool = 0;
  for (const tDrill& hole : holes) {
    const int tool = tools[hole.diameter];
    if (tool != previousTool)
      lines << QStringLiteral("T%1").arg(tool);
    previousTool = tool;
    lines << FormatPoint(hole);
  }
  lines << QStringLiteral("M30");
  return lines.join(QLatin1Char('\n'));
}

void cExcellon::Export()
{
  QString refusal;
  const QString text = BuildText(&refusal);
  if (!refusal.isEmpty()) {
    ShowError(refusal);
    return;
  }
  const QString target = settings->outputDevice ? settings->outputDevice->fileName() : QString();
  const auto failed = [&target] {
    ShowError(TR("Cannot write Excellon output.") + QLatin1Char('\n') + QDir::toNativeSeparators(target));
  };
  if (target.isEmpty()) {
    failed();
    return;
  }
  EnsureOutputDirectory(target);
  // Written beside the target, which it replaces only when the whole text got there.
  cFile output(target, "wbS");
  if (!output.stream) {
    failed();
    return;
  }
  const QByteArray bytes = text.toUtf8();
  const bool written = output.Write(bytes.constData(), 1, size_t(bytes.size()));
  if (output.Close() != feNone || !written)
    failed();
}

QStringList cExcellon::GetOutputFiles() const
{
  return {outputFileName};
}

void cExcellon::SetOutputFileName()
{
  outputFileName = settings->outputDevice ? settings->outputDevice->fileName() : QString();
}
