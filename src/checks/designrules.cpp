#include "checks/designrules.h"

#include "cstools.h"
#include "kelvoassert.h"
#include "messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

void cDesignRules::CopyRulesOnly(const cDesignRules& other)
{
  if (&other == this)
    return;
  libraryMode = other.libraryMode;
  static_cast<cDesignRuleParameters&>(*this) = other;
  name = other.name;
  description = other.description;
  layerSetup = other.layerSetup;
}

bool cDesignRules::Differs(const cDesignRules& other) const
{
  return name != other.name || description != other.description || layerSetup != other.layerSetup;
}

const cNetClass* cDesignRules::GetNetClassConst(int index) const
{
  if (!KELVO_ASSERT(index >= 0 && index < netClasses.size()))
    return nullptr;
  return netClasses.at(index).data();
}

void cDesignRules::AddNetClass(const QString& className)
{
  netClasses.append(QSharedPointer<cNetClass>::create(netClasses.size(), className));
}

bool cDesignRules::Load(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    ShowError(TR("Can't open '%1'").arg(QDir::toNativeSeparators(path)));
    return false;
  }
  static const QRegularExpression languageSuffix(QStringLiteral("^(.*)\\s*\\[\\s*(\\w+)\\s*\\]"));
  QString newDescription;
  QString newLayerSetup = layerSetup;
  const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i) {
    QString line = lines.at(i);
    if (line.endsWith(QLatin1Char('\r')))
      line.chop(1);
    if (line.isEmpty() && i == lines.size() - 1)
      break;
    const int equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) {
      ShowError(TR("Error in line %1 of file '%2'").arg(i + 1).arg(QDir::toNativeSeparators(path)));
      return false;
    }
    QString key = line.left(equals).trimmed();
    const QString value = line.mid(equals + 1).trimmed();
    const QRegularExpressionMatch match = languageSuffix.match(key);
    if (match.hasMatch())
      key = match.captured(1);
    // The rule values themselves are read with the full rule set; the description
    // (written as UTF-8) and the layer set-up are what a new drawing takes over.
    if (key == QLatin1String("description"))
      newDescription = QString::fromUtf8(value.toLatin1()).replace(QLatin1String("\\n"), QLatin1String("\n"));
    else if (key == QLatin1String("layerSetup"))
      newLayerSetup = value;
  }
  name = QFileInfo(path).completeBaseName();
  description = newDescription;
  layerSetup = newLayerSetup;
  return true;
}

cLayerStack::cLayerStack(const QString& setup)
{
  // Nesting of the two kinds of brackets, innermost last.
  QString open;
  bool expectLayer = true;
  int i = 0;
  const int n = setup.size();
  while (i < n) {
    const QChar c = setup[i];
    if (c.isSpace()) {
      ++i;
      continue;
    }
    if (c.isDigit()) {
      if (!expectLayer)
        return;
      int number = 0;
      while (i < n && setup[i].isDigit() && number <= 16)
        number = number * 10 + setup[i++].digitValue();
      if (number < 1 || number > 16)
        return;
      // A via span's bounds ("a:" and ":b") are layers of the stack too.
      layers |= 1u << number;
      expectLayer = false;
      continue;
    }
    if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
      if (!expectLayer)
        return;
      open.append(c);
    } else if (c == QLatin1Char(')') || c == QLatin1Char(']')) {
      if (expectLayer || open.isEmpty() || open.back() != (c == QLatin1Char(')') ? QLatin1Char('(') : QLatin1Char('[')))
        return;
      open.chop(1);
    } else if (c == QLatin1Char('*') || c == QLatin1Char('+') || c == QLatin1Char(':')) {
      if (expectLayer)
        return;
      expectLayer = true;
    } else {
      return;
    }
    ++i;
  }
  valid = open.isEmpty() && !expectLayer && layers != 0;
}

// ---- Sizes that follow from the rules ----

namespace DesignRuleSizes {
// The lower bound first, then the upper one, so that a lower bound above the upper
// one gives the upper bound.
int Clamp(int value, int minimum, int maximum)
{
  return std::min(std::max(value, minimum), maximum);
}

bool IsOuterLayer(int layer)
{
  return layer == 1 || layer == 16 || layer == 29 || layer == 30;
}
} // namespace DesignRuleSizes

int cDesignRules::GetStopMaskFrame(int size) const
{
  return DesignRuleSizes::Clamp(RoundToInt(size * mvStopFrame), mlMinStopFrame, mlMaxStopFrame);
}

int cDesignRules::GetCreamMaskFrame(int size) const
{
  return DesignRuleSizes::Clamp(RoundToInt(size * mvCreamFrame), mlMinCreamFrame, mlMaxCreamFrame);
}

int cDesignRules::GetSmdRoundness(int dx, int dy, int roundness) const
{
  if (libraryMode || roundness == 100)
    return roundness;
  const int m = std::min(dx, dy);
  const int radius = DesignRuleSizes::Clamp(int(m * srRoundness * 0.5), srMinRoundness, srMaxRoundness);
  if (m == 0)
    return roundness;
  const int percentage = std::min(RoundToInt(radius * 200.0 / m), 100);
  return std::max(percentage, roundness);
}

int cDesignRules::GetViaDiameter(int layer, int drill, int diameter, bool microVia) const
{
  const bool outer = DesignRuleSizes::IsOuterLayer(layer);
  double ratio;
  int minimum, maximum;
  if (microVia) {
    ratio = outer ? rvMicroViaOuter : rvMicroViaInner;
    minimum = outer ? rlMinMicroViaOuter : rlMinMicroViaInner;
    maximum = outer ? rlMaxMicroViaOuter : rlMaxMicroViaInner;
  } else {
    ratio = outer ? rvViaOuter : rvViaInner;
    minimum = outer ? rlMinViaOuter : rlMinViaInner;
    maximum = outer ? rlMaxViaOuter : rlMaxViaInner;
  }
  const int ring = DesignRuleSizes::Clamp(RoundToInt(drill * ratio), minimum, maximum);
  const int computed = drill + 2 * ring;
  if (!(useDiameter & (outer ? 8 : 16)))
    diameter = 0;
  return std::max(computed, diameter);
}

int cDesignRules::GetViaShape(int layer, int shape) const
{
  return DesignRuleSizes::IsOuterLayer(layer) ? shape : 1;
}

bool cDesignRules::IsMicroViaSpan(uint8_t span, const cLayerSet& layers, int drill) const
{
  if (drill == 0)
    drill = msMicroVia;
  const int first = (span & 0x0F) + 1;
  const int last = (span >> 4) + 1;
  int count = 0;
  for (int layer = first; layer <= last; ++layer)
    if (layers.Contains(layer))
      ++count;
  return count <= 2 && span != 0xF0 && drill < msDrill;
}

cLayerSet cDesignRules::GetSetupLayers() const
{
  const cLayerStack stack(layerSetup);
  cLayerSet layers;
  for (int layer = 1; layer <= 16; ++layer)
    if (stack.ContainsLayer(layer))
      layers.Insert(layer);
  return layers;
}
