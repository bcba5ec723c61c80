/*
 * Reads and writes CAM jobs as sectioned text: a head with the description and one "Section" line
 * for each plot run, then the sections those lines name. While reading, cJobHandler gets the
 * head's keys through ParseParameter and, on a "Section" line, lets a cJobSectionParser fill a new
 * cJobSection from the same stream. Writing goes the other way, the head first and the section
 * bodies after it. The handler owns its sections through pointers, so a section keeps its address
 * while others come and go and callers may hold on to it. A checksum over the contents tells
 * IsModified about changes.
 */
#include "output/jobfile.h"

#include "files.h"
#include "geometry/units.h"
#include "languages.h"

#include <QStringList>

#include <algorithm>

namespace JobFile {
// Write puts this label at the head of the file and Read looks for it, so another text here would
// make the jobs saved so far unreadable.
const QString JobLabel = QStringLiteral("CAM Processor Job");

// Layers 1 to 255 carry a colour each.
constexpr int LastLayer = 255;
// The colour of every layer after the last one a "Colors" line gives, when it gives none.
constexpr unsigned char DefaultColor = 15;

// Several blanks count as one separator, so the blank that Write puts before the first layer and
// the first colour yields no empty word.
QStringList Words(const QString& value)
{
  return value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// At least one decimal, and mils when they need no more decimals than millimetres.
QString FormatLength(int value)
{
  return FormatLengthAuto(value, 1, false);
}

// Six significant digits and no trailing zeros: 1.0 gives "1" and 0.1234567 gives "0.123457".
QString FormatNumber(double value)
{
  return QString::asprintf("%g", value);
}

// A length of the file; a text that is no length leaves the value as it was.
void ReadLength(const QString& text, int defaultUnit, int& value)
{
  const int length = ParseLengthWithUnit(text, defaultUnit);
  if (length != InvalidLength)
    value = length;
}

// A multi-language value: without an index the text is the same in every language.
void MergeText(QString& text, const QString& value, const QString& index)
{
  if (index.isEmpty())
    text = value;
  else
    MergeLanguageText(text, value, index);
}

// Line breaks travel as backslash and n, so that a description stays on one line.
QString EncodeLineBreaks(const QString& text)
{
  QString encoded = text;
  encoded.replace(QLatin1Char('\n'), QLatin1String("\\n"));
  return encoded;
}
}  // namespace JobFile

// ---------------------------------------------------------------------------------
// cJobSection

cJobSection::cJobSection() : name(QStringLiteral("*"))
{
  // Without options the parameters keep their own defaults. Sections read from a file start here
  // too, so a key the file leaves out keeps the value the options hold at that moment.
  if (const cArgsKelvo* args = GetArgsKelvo())
    parameters = args->plotParameters;
}

cJobSection::cJobSection(const cJobSection& other) = default;
cJobSection& cJobSection::operator=(const cJobSection& other) = default;

QString cJobSection::GetPrompt() const
{
  return SelectLanguageText(prompt);
}

void cJobSection::SetOutputFolder(const QString& folder)
{
  // The name is split at its first dot and put together again behind the folder: "top.v1.gbr"
  // moved to "/cam" becomes "/cam/top.v1.gbr". A lone dot at the end is dropped, so "top." becomes
  // "/cam/top".
  const QString base = GetFileNamePart(parameters.outputFile);
  const int dot = base.indexOf(QLatin1Char('.'));
  QString file = folder + QLatin1Char('/') + (dot < 0 ? base : base.left(dot));
  if (dot >= 0 && dot + 1 < base.size())
    file += QLatin1Char('.') + base.mid(dot + 1);
  parameters.outputFile = file;
  parameters.workingFolder = folder;
}

uint32_t cJobSection::Checksum() const
{
  cChecksum checksum(uint32_t(parameters.Checksum()));
  checksum.AddString(name);
  checksum.AddString(GetPrompt());
  checksum.AddInt(uint32_t(sheet));
  // Absent layers go in as 0, which gives each layer its own fixed place in the sum. The order in
  // layerOrder does not count.
  for (int layer = 1; layer <= JobFile::LastLayer; ++layer)
    checksum.AddShort(layers.Contains(layer) ? 1 : 0);
  return checksum.Value();
}

// ---------------------------------------------------------------------------------
// cJobSectionParser

cJobSectionParser::cJobSectionParser(cJobSection& section) : section(section) {}

cJobSectionParser::cJobSectionParser(cJobSection& section, std::FILE* stream, const QString& fileName)
  : cCfgParser(stream, fileName), section(section)
{
}

// Keys are compared in capitals, while Write spells them "Name" or "Prompt". FLAGS, OFFSET,
// TOLERANCE, PEN and PAGE lines with too few words change nothing. The answer is true for every
// key, known or not.
bool cJobSectionParser::ParseParameter(const QString& name, const QString& value, const QString& index)
{
  cPlotParameters& p = section.parameters;
  const QStringList words = JobFile::Words(value);
  if (name == QLatin1String("NAME")) {
    JobFile::MergeText(section.name, value, index);
  } else if (name == QLatin1String("PROMPT")) {
    JobFile::MergeText(section.prompt, value, index);
  } else if (name == QLatin1String("DEVICE")) {
    // No device is kept as an empty text, which is what cMenuPlot::SetupDevice tests for.
    p.device = value == QLatin1String("<none>") ? QString() : value;
  } else if (name == QLatin1String("WHEEL")) {
    p.apertureWheelFile = value;
  } else if (name == QLatin1String("RACK")) {
    p.drillRackFile = value;
  } else if (name == QLatin1String("OUTPUT")) {
    p.outputFile = value;
  } else if (name == QLatin1String("SCALE")) {
    p.scaleFactor = value.toDouble();
  } else if (name == QLatin1String("FLAGS")) {
    if (words.size() >= 7) {
      // The order of these pointers is the order of the digits in the file and must match the
      // "Flags" line of Write: "1 0 0 0 0 1 1" sets mirror, optimizePenMovement and fillPads and
      // clears the others.
      bool* const flags[7] = {&p.mirror,    &p.rotate90,           &p.upsideDown, &p.positiveCoordinates,
                              &p.quickPlot, &p.optimizePenMovement, &p.fillPads};
      for (int i = 0; i < 7; ++i)
        *flags[i] = words.at(i).toInt() != 0;
    }
  } else if (name == QLatin1String("EMULATE")) {
    if (!words.isEmpty())
      p.emulateApertures = words.at(0).toInt() != 0;
  } else if (name == QLatin1String("OFFSET")) {
    if (words.size() >= 2) {
      // The default unit is inches here and for PAGE, but millimetres for PEN. Each length is read
      // by itself: when one text is no length, the other is still taken.
      JobFile::ReadLength(words.at(0), unitInch, p.offsetX);
      JobFile::ReadLength(words.at(1), unitInch, p.offsetY);
    }
  } else if (name == QLatin1String("SHEET")) {
    // The file counts sheets from 1: "Sheet=3" is kept as 2, and Write adds the one back.
    section.sheet = value.toInt() - 1;
  } else if (name == QLatin1String("TOLERANCE")) {
    if (words.size() >= 6) {
      double* const tolerances[6] = {&p.drawToleranceMinus,  &p.drawTolerancePlus,  &p.flashToleranceMinus,
                                     &p.flashTolerancePlus, &p.drillToleranceMinus, &p.drillTolerancePlus};
      for (int i = 0; i < 6; ++i)
        *tolerances[i] = words.at(i).toDouble();
    }
  } else if (name == QLatin1String("PEN")) {
    if (words.size() >= 2) {
      JobFile::ReadLength(words.at(0), unitMm, p.penDiameter);
      p.penVelocity = words.at(1).toDouble();
    }
  } else if (name == QLatin1String("PAGE")) {
    if (words.size() >= 2) {
      JobFile::ReadLength(words.at(0), unitInch, p.pageHeight);
      JobFile::ReadLength(words.at(1), unitInch, p.pageWidth);
    }
  } else if (name == QLatin1String("LAYERS")) {
    // A "Layers" line replaces the earlier layers instead of adding to them, in the set and in the
    // order list alike.
    section.layers.Clear();
    section.layerOrder.clear();
    for (const QString& word : words) {
      bool number = false;
      const int layer = word.toInt(&number);
      // A word that names no layer would plot layer 0 or a layer no drawing has.
      if (!number || layer < 1 || layer > JobFile::LastLayer)
        continue;
      section.layers.Insert(layer);
      section.layerOrder.append(layer);
    }
  } else if (name == QLatin1String("COLORS")) {
    QString colors = value;
    // The dots must go before the conversion, because toInt reads "3..." as 0. With "15 3..."
    // layer 1 gets colour 15 and layers 2 to 255 get colour 3.
    while (colors.endsWith(QLatin1Char('.')))
      colors.chop(1);
    const QStringList numbers = JobFile::Words(colors);
    int layer = 1;
    unsigned char last = JobFile::DefaultColor;
    for (const QString& number : numbers) {
      if (layer > JobFile::LastLayer)
        break;
      last = static_cast<unsigned char>(number.toInt());
      p.penTable[layer++] = last;
    }
    for (; layer <= JobFile::LastLayer; ++layer)
      p.penTable[layer] = last;
  }
  return true;
}

bool cJobSectionParser::Write(std::FILE* stream, const QString& label, const QString& type)
{
  if (!WriteSectionHeader(stream, label, type))
    return false;
  const cPlotParameters& p = section.parameters;
  const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
  WriteParameter(QStringLiteral("Name"), section.name);
  WriteParameter(QStringLiteral("Prompt"), section.prompt);
  WriteLine(QStringLiteral("Device=\"%1\"").arg(p.device));
  WriteLine(QStringLiteral("Wheel=\"%1\"").arg(p.apertureWheelFile));
  WriteLine(QStringLiteral("Rack=\"%1\"").arg(p.drillRackFile));
  WriteLine(QStringLiteral("Scale=%1").arg(JobFile::FormatNumber(p.scaleFactor)));
  WriteLine(QStringLiteral("Output=\"%1\"").arg(p.outputFile));
  WriteLine(QStringLiteral("Flags=\"%1 %2 %3 %4 %5 %6 %7\"")
                .arg(flag(p.mirror), flag(p.rotate90), flag(p.upsideDown), flag(p.positiveCoordinates),
                     flag(p.quickPlot), flag(p.optimizePenMovement), flag(p.fillPads)));
  WriteLine(QStringLiteral("Emulate=\"%1\"").arg(flag(p.emulateApertures)));
  WriteLine(QStringLiteral("Offset=\"%1 %2\"").arg(JobFile::FormatLength(p.offsetX), JobFile::FormatLength(p.offsetY)));
  WriteLine(QStringLiteral("Sheet=%1").arg(section.sheet + 1));
  WriteLine(QStringLiteral("Tolerance=\"%1 %2 %3 %4 %5 %6\"")
                .arg(JobFile::FormatNumber(p.drawToleranceMinus), JobFile::FormatNumber(p.drawTolerancePlus),
                     JobFile::FormatNumber(p.flashToleranceMinus), JobFile::FormatNumber(p.flashTolerancePlus),
                     JobFile::FormatNumber(p.drillToleranceMinus), JobFile::FormatNumber(p.drillTolerancePlus)));
  WriteLine(QStringLiteral("Pen=\"%1 %2\"").arg(JobFile::FormatLength(p.penDiameter), JobFile::FormatNumber(p.penVelocity)));
  WriteLine(QStringLiteral("Page=\"%1 %2\"").arg(JobFile::FormatLength(p.pageHeight), JobFile::FormatLength(p.pageWidth)));

  QByteArray layers = "Layers=\"";
  for (int layer = 1; layer <= JobFile::LastLayer; ++layer)
    if (section.layers.Contains(layer))
      layers += ' ' + QByteArray::number(layer);
  layers += "\"\n";
  // Only the colours up to the last change are written; "..." repeats the last one.
  int changed = 0;
  // Looks from the top for the last layer whose colour differs from that of layer 255. If it is
  // layer 3, four colours are written and the fourth is the repeated one; if all are alike,
  // changed stays 0 and one colour stands for all.
  for (int layer = JobFile::LastLayer - 1; layer >= 1 && changed == 0; --layer)
    if (p.penTable[layer] != p.penTable[JobFile::LastLayer])
      changed = layer;
  QByteArray colors = "Colors=\"";
  for (int layer = 1; layer <= changed + 1; ++layer)
    colors += ' ' + QByteArray::number(p.penTable[layer]);
  // With a change at layer 254 all 255 colours are already written and nothing is left to repeat.
  if (changed + 1 < JobFile::LastLayer)
    colors += "...";
  colors += "\"\n";
  std::fputs(layers.constData(), stream);
  std::fputs(colors.constData(), stream);
  // The stream's error mark stays set once a write has failed, so this one test covers the lines
  // above as well.
  return !std::ferror(stream);
}

// ---------------------------------------------------------------------------------
// cJobHandler

cJobHandler::cJobHandler(const QString& fileName) : fileName(fileName) {}

cJobHandler::~cJobHandler() = default;

bool cJobHandler::ParseParameter(const QString& name, const QString& value, const QString& index)
{
  if (name == QLatin1String("DESCRIPTION")) {
    QString text = value;
    // Undoes EncodeLineBreaks before the text is merged into the description.
    text.replace(QLatin1String("\\n"), QLatin1String("\n"));
    JobFile::MergeText(description, text, index);
  } else if (name == QLatin1String("SECTION") && !descriptionOnly) {
    std::unique_ptr<cJobSection> section(new cJobSection);
    // The section's own reader leaves this one's place in the file to the caller,
    // which goes on after the "Section" line.
    cJobSectionParser parser(*section, GetStream(), GetFileName());
    // A "Section" line whose label is not found adds nothing; the new section is then freed at the
    // end of this block.
    if (parser.SeekLabel(value, true)) {
      parser.ReadParameters();
      sections.push_back(std::move(section));
    }
  }
  return true;
}

bool cJobHandler::Write(std::FILE* stream)
{
  if (!WriteSectionHeader(stream, JobFile::JobLabel))
    return false;
  if (sections.empty())
    return !std::ferror(stream);
  const cLanguageSections languages = SplitLanguageSections(description);
  // A description without language parts takes one plain line. Otherwise each language gets its
  // own indexed line, and MergeText joins them again on reading.
  if (languages.empty()) {
    WriteLine(QStringLiteral("Description=\"%1\"").arg(JobFile::EncodeLineBreaks(description)));
  } else {
    for (const auto& language : languages)
      WriteLine(QStringLiteral("Description[%1]=\"%2\"").arg(language.first, JobFile::EncodeLineBreaks(language.second)));
  }
  // Labels are numbered afresh by position, so these lines and the bodies below must use the same
  // i + 1. The labels of the file that was read are not kept.
  for (size_t i = 0; i < sections.size(); ++i)
    WriteLine(QStringLiteral("Section=Sec_%1").arg(i + 1));
  for (size_t i = 0; i < sections.size(); ++i)
    if (!cJobSectionParser(*sections[i]).Write(stream, QStringLiteral("Sec_%1").arg(i + 1)))
      return false;
  return !std::ferror(stream);
}

void cJobHandler::Read()
{
  // The old contents go first, so a file that cannot be opened leaves the job empty and not
  // loaded. After a full read, pointers to the earlier sections are dead.
  readOk = false;
  description.clear();
  if (!descriptionOnly)
    sections.clear();
  std::FILE* stream = fileName.isEmpty() ? nullptr : OpenStream(fileName, "r");
  if (!stream)
    return;
  cCfgParser reader(stream, fileName);
  if (reader.SeekLabel(JobFile::JobLabel, false))
    readOk = ReadParameters(&reader);
  std::fclose(stream);
}

QString cJobHandler::GetDescription(bool reread)
{
  if (reread) {
    // With this flag Read keeps the sections and ParseParameter passes over the "Section" lines,
    // so pointers held by callers stay valid. The flag must be off again before the next full
    // read.
    descriptionOnly = true;
    Read();
    descriptionOnly = false;
  }
  return SelectLanguageText(description);
}

cJobSection* cJobHandler::GetSection(int index)
{
  // Adding the default section changes the checksum, so a caller that stores the state for
  // IsModified should have asked for a section before.
  if (sections.empty())
    sections.emplace_back(new cJobSection);
  index = std::max(index, 0);
  return index < int(sections.size()) ? sections[size_t(index)].get() : nullptr;
}

cJobSection* cJobHandler::InsertSectionCopy(const cJobSection* section)
{
  const int index = IndexOf(section);
  if (index < 0)
    return nullptr;
  // Only the owning pointers move inside the vector; the sections themselves, the copied one
  // included, stay where they are.
  auto inserted = sections.emplace(sections.begin() + index + 1, new cJobSection(*section));
  return inserted->get();
}

void cJobHandler::RemoveSection(const cJobSection* section)
{
  const int index = IndexOf(section);
  // The section is destroyed here, and a pointer kept to it must not be used afterwards.
  if (index >= 0)
    sections.erase(sections.begin() + index);
}

int cJobHandler::IndexOf(const cJobSection* section) const
{
  // Compares addresses, not contents: an equal section that the job does not own gives -1.
  for (size_t i = 0; i < sections.size(); ++i)
    if (sections[i].get() == section)
      return int(i);
  return -1;
}

bool cJobHandler::IsModified(bool store)
{
  const int32_t checksum = int32_t(Checksum());
  if (store) {
    storedChecksum = checksum;
    return false;
  }
  return checksum != storedChecksum;
}

uint32_t cJobHandler::Checksum() const
{
  cChecksum checksum(0);
  checksum.AddShort(uint16_t(sections.size()));
  checksum.AddString(SelectLanguageText(description));
  for (const auto& section : sections)
    checksum.AddInt(section->Checksum());
  return checksum.Value();
}
