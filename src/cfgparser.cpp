#include "cfgparser.h"

#include "files.h"
#include "languages.h"
#include "messages.h"

#include <QRegularExpression>

namespace CfgParserText {
bool IsBlank(QChar c)
{
  return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The position of the first blank or one of the given characters; -1 when none.
int FindBlankOr(const QString& text, const char* others)
{
  for (int i = 0; i < text.size(); ++i)
    if (IsBlank(text[i]) || (text[i].unicode() < 128 && std::strchr(others, char(text[i].unicode()))))
      return i;
  return -1;
}

QString SkipBlanks(const QString& text)
{
  int i = 0;
  while (i < text.size() && IsBlank(text[i]))
    ++i;
  return text.mid(i);
}

// The label of a section line, null when the line is none.
QString SectionLabel(const QString& line)
{
  static const QRegularExpression section(QStringLiteral("^\\[(.*)\\]"));
  const QRegularExpressionMatch match = section.match(line);
  return match.hasMatch() ? match.captured(1) : QString();
}
}  // namespace CfgParserText

cCfgParser::cCfgParser(std::FILE* stream, const QString& fileName) : stream(stream), fileName(fileName) {}

cCfgParser::cCfgParser() = default;

bool cCfgParser::ParseParameter(const QString& name, const QString& value, const QString& index)
{
  Q_UNUSED(name);
  Q_UNUSED(value);
  Q_UNUSED(index);
  return false;
}

void cCfgParser::ReportError(const QString& message)
{
  if (!message.isEmpty())
    ShowError(QStringLiteral("%1(%2): %3").arg(fileName).arg(lineNumbers[level]).arg(message));
  status = -1;
}

bool cCfgParser::WriteSectionHeader(std::FILE* stream, const QString& label, const QString& type)
{
  this->stream = stream;
  if (label.isNull() || !stream)
    return true;
  if (std::ftell(stream) > 0)
    std::fputs("\n", stream);
  std::fputs(QStringLiteral("[%1]\n").arg(label).toUtf8().constData(), stream);
  if (!type.isEmpty())
    std::fputs(QStringLiteral("Type=\"%1\"\n").arg(type).toUtf8().constData(), stream);
  return true;
}

bool cCfgParser::SeekLabel(const QString& label, bool report)
{
  if (stream)
    std::rewind(stream);
  lineNumbers[level] = 0;
  for (;;) {
    const QString line = ReadLine(false);
    if (line.isNull())
      break;
    const QString found = CfgParserText::SectionLabel(line);
    if (!found.isNull() && found.compare(label, Qt::CaseInsensitive) == 0)
      return true;
  }
  if (report)
    ShowError(QStringLiteral("File: %1\nUnknown label: %2").arg(fileName, label));
  return false;
}

void cCfgParser::ReportUnknownLabel(const QString& label, int line)
{
  // Every section that includes the one naming it reads that line again: the label is
  // told once.
  for (const QString& reported : reportedLabels)
    if (reported.compare(label, Qt::CaseInsensitive) == 0)
      return;
  reportedLabels << label;
  ShowError(QStringLiteral("%1(%2): Unknown label: %3").arg(fileName).arg(line).arg(label));
}

QStringList cCfgParser::ListSections()
{
  QStringList labels;
  if (status == -1)
    return labels;
  for (QString line = ReadLine(false); !line.isNull(); line = ReadLine(false)) {
    const QString label = CfgParserText::SectionLabel(line);
    if (!label.isNull())
      labels << label;
  }
  return labels;
}

QString cCfgParser::ReadLine(bool sectionMode)
{
  if (!stream)
    return QString();
  for (;;) {
    QString line = ReadTextLine(stream);
    if (line.isNull()) {
      // An included section that runs to the end of the file ends there, not the
      // section that included it: a control file whose last section is the one the
      // others include would otherwise lose every value written after the include.
      if (!sectionMode || level == 0)
        return QString();
      --level;
      std::fseek(stream, resumePositions[level], SEEK_SET);
      continue;
    }
    ++lineNumbers[level];
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
      continue;
    if (!sectionMode)
      return line;
    if (line.startsWith(QLatin1Char('@'))) {
      QString label = line.mid(1);
      const int end = CfgParserText::FindBlankOr(label, ";");
      if (end >= 0)
        label.truncate(end);
      if (label.isEmpty()) {
        ReportError(QStringLiteral("Syntax error!"));
        return QString();
      }
      if (level >= MaxLevel) {
        ReportError(QStringLiteral("Nesting level too deep!"));
        return QString();
      }
      const int includeLine = lineNumbers[level];
      resumePositions[level] = std::ftell(stream);
      ++level;
      lineNumbers[level] = 0;
      if (!SeekLabel(label, false)) {
        ReportUnknownLabel(label, includeLine);
        return QString();
      }
      continue;
    }
    if (line.startsWith(QLatin1Char('['))) {
      if (level == 0)
        return QString();
      --level;
      std::fseek(stream, resumePositions[level], SEEK_SET);
      continue;
    }
    return line;
  }
}

int cCfgParser::ReadParameterLine(QString& name, QString& value, QString& index)
{
  const QString line = ReadLine(true);
  if (line.isNull())
    return status;
  value = QString();
  index = QString();
  const int end = CfgParserText::FindBlankOr(line, "=;");
  // A line of one word ends the parameters of the section.
  if (end < 0)
    return status;
  QString namePart = line.left(end);
  QString rest = line.mid(end).trimmed();
  if (rest.startsWith(QLatin1Char('=')))
    rest = CfgParserText::SkipBlanks(rest.mid(1));
  const int open = namePart.indexOf(QLatin1Char('['));
  if (open >= 0 && namePart.endsWith(QLatin1Char(']'))) {
    index = namePart.mid(open + 1, namePart.size() - open - 2);
    namePart.truncate(open);
  }
  name = namePart.toUpper();

  if (rest.startsWith(QLatin1Char(';'))) {
    value = QLatin1String("");
    return 1;
  }
  if (!rest.startsWith(QLatin1Char('"'))) {
    const int blank = CfgParserText::FindBlankOr(rest, "");
    value = blank < 0 ? rest : rest.left(blank);
    return 1;
  }

  value = QLatin1String("");
  QString text = rest;
  // A string whose line ends in the value's own backslash goes on at the quote that
  // opens the next line: that is how a backslash in front of a quote is written. Without
  // such a line the backslash is the error it always was, on its own line.
  const auto continueString = [this, &text](const QString& error) {
    const long position = std::ftell(stream);
    const int readLevel = level;
    const int line = lineNumbers[level];
    const QString next = ReadLine(true);
    if (next.startsWith(QLatin1Char('"'))) {
      text = next;
      return true;
    }
    if (level == readLevel) {
      std::fseek(stream, position, SEEK_SET);
      lineNumbers[level] = line;
    }
    ReportError(error);
    return false;
  };
  for (;;) {
    int i = 1;
    for (;;) {
      if (i >= text.size()) {
        if (text.size() > 1 && text.endsWith(QLatin1Char('\\'))) {
          if (!continueString(QStringLiteral("Missing closing '\"'")))
            return -1;
          i = 1;
          continue;
        }
        ReportError(QStringLiteral("Missing closing '\"'"));
        return -1;
      }
      const QChar c = text[i];
      if (c == QLatin1Char('"'))
        break;
      if (c == QLatin1Char('\\')) {
        if (i == text.size() - 1) {
          value += c;
          if (!continueString(QStringLiteral("Missing character after '\\'")))
            return -1;
          i = 1;
          continue;
        }
        const QChar next = text[i + 1];
        if (next == QLatin1Char('"') && i + 1 < text.size() - 1) {
          value += next;
          i += 2;
        } else if (next == QLatin1Char('"')) {
          // A backslash right before the line's final quote is the value's own last
          // character: the quote closes the string.
          value += c;
          i += 1;
        } else {
          value += c;
          value += next;
          i += 2;
        }
        continue;
      }
      value += c;
      ++i;
    }
    const QString after = CfgParserText::SkipBlanks(text.mid(i + 1));
    if (after.isEmpty() || after.startsWith(QLatin1Char(';')))
      return 1;
    if (!after.startsWith(QLatin1Char('\\'))) {
      ReportError(QStringLiteral("Syntax error!"));
      return -1;
    }
    text = ReadLine(true);
    if (!text.startsWith(QLatin1Char('"'))) {
      ReportError(QStringLiteral("Missing continuation line!"));
      return -1;
    }
  }
}

bool cCfgParser::ReadParameters(cCfgParser* other)
{
  if (other && other != this) {
    stream = other->stream;
    fileName = other->fileName;
    status = other->status;
    level = other->level;
    std::copy(std::begin(other->resumePositions), std::end(other->resumePositions), resumePositions);
    std::copy(std::begin(other->lineNumbers), std::end(other->lineNumbers), lineNumbers);
  }
  QString name, value, index;
  int result;
  while ((result = ReadParameterLine(name, value, index)) == 1) {
    const long position = std::ftell(stream);
    if (!ParseParameter(name, value, index)) {
      if (status != -1)
        ReportError(QStringLiteral("Unknown parameter or invalid value"));
      result = -1;
      break;
    }
    // A handler may read ahead on the stream; the section goes on where it stood.
    if (std::ftell(stream) != position)
      std::fseek(stream, position, SEEK_SET);
  }
  return result != -1 && status != -1;
}

// A value as it stands between the quotes of a written line: every quote escaped, and
// a quote that follows a backslash of the value on a line of its own, so that the
// backslash ends its line rather than escape anything.
QString EncodeQuotedValue(const QString& value)
{
  QString text;
  text.reserve(value.size() + 8);
  for (int i = 0; i < value.size(); ++i) {
    if (value[i] == QLatin1Char('"')) {
      if (i > 0 && value[i - 1] == QLatin1Char('\\'))
        text += QLatin1String("\n\"");
      text += QLatin1String("\\\"");
    } else {
      text += value[i];
    }
  }
  return text;
}

void cCfgParser::WriteLine(const QString& line)
{
  static const QRegularExpression quotedValue(QStringLiteral("^([^=]*)= *\"(.*)\"$"));
  static const QRegularExpression openingQuote(QStringLiteral("(^[^=]*)= *\\\\\""));
  static const QRegularExpression closingQuote(QStringLiteral("\\\\\"$"));
  QString text;
  if (const QRegularExpressionMatch match = quotedValue.match(line); match.hasMatch()) {
    text = match.captured(1) + QStringLiteral("=\"") + EncodeQuotedValue(match.captured(2)) + QLatin1Char('"');
  } else {
    text = line;
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    text.replace(openingQuote, QStringLiteral("\\1=\""));
    text.replace(closingQuote, QStringLiteral("\""));
  }
  if (!stream)
    return;
  // All of it: a value read from a file may hold a zero character.
  const QByteArray bytes = text.toUtf8() + '\n';
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

void cCfgParser::WriteParameter(const QString& name, const QString& value)
{
  const cLanguageSections sections = SplitLanguageSections(value);
  if (sections.empty()) {
    WriteLine(QStringLiteral("%1=\"%2\"").arg(name, value));
    return;
  }
  for (const auto& section : sections)
    WriteLine(QStringLiteral("%1[%2]=\"%3\"").arg(name, section.first, section.second));
}

void cCfgParser::WriteIntList(const QString& name, const int* values, int count)
{
  QString line = name + QStringLiteral("=\"");
  for (int i = 0; i < count; ++i)
    line += QLatin1Char(' ') + QString::number(values[i]);
  WriteLine(line + QLatin1Char('"'));
}

QString GetSectionParameter(cCfgParser& parser, const QString& label, const QString& name)
{
  parser.level = 0;
  parser.lineNumbers[0] = 0;
  QString result;
  if (!parser.SeekLabel(label, false))
    return result;
  QString parameter, value, index;
  while (parser.ReadParameterLine(parameter, value, index) == 1)
    if (parameter == name)
      result = value;
  return result;
}

int ParseBool(const QString& text)
{
  const QString word = text.toUpper();
  if (word == QLatin1String("0") || word == QLatin1String("NO") || word == QLatin1String("OFF"))
    return 0;
  if (word == QLatin1String("1") || word == QLatin1String("YES") || word == QLatin1String("ON"))
    return 1;
  return -1;
}

int ParseIndexedName(const QString& text, const QString& name, int maximum)
{
  static const QRegularExpression decimal(QStringLiteral("^[0-9]+$"));
  const int point = text.indexOf(QLatin1Char('.'));
  if (point <= 0 || text.left(point) != name)
    return -1;
  const QString number = text.mid(point + 1);
  bool ok = false;
  const int n = number.toInt(&ok, 10);
  if (!ok || !decimal.match(number).hasMatch() || n < 1 || n > maximum)
    return -1;
  return n;
}

bool ParseIntList(const QString& text, int* values, int count)
{
  const QStringList words = text.split(QRegularExpression(QStringLiteral("[ \\t]")), Qt::SkipEmptyParts);
  for (int i = 0; i < count && i < words.size(); ++i)
    values[i] = words[i].toInt(nullptr, 10);
  return true;
}
