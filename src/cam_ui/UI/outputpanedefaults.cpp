/*
 * Supplies the fixed texts of the output panes: filename tooltips, option tooltips, and JSON
 * pieces for advanced options and polarity. The filename tooltips are assembled by FilenameToolTip
 * from a shared set of placeholder descriptions, with each function choosing which ones to list.
 * Every public function builds its text on the first call, keeps it in a local static and returns
 * a reference to that same string afterwards.
 */
#include "cam_ui/UI/outputpanedefaults.h"

#include <QStringList>

#include <initializer_list>
#include <utility>

namespace CamOutputPaneDefaults {
namespace {
using tPlaceholder = std::pair<const char*, const char*>;

// Each pair holds a placeholder and its explanation. They only describe placeholders to the user;
// no replacement happens here, so a new entry needs matching support where filenames are resolved.
const tPlaceholder From{"%FROM", "from Kelvo layer"};
const tPlaceholder To{"%TO", "to Kelvo layer"};
const tPlaceholder Extension{"%E", "the extension of the board file (brd)"};
const tPlaceholder BoardName{"%N", "the name of the board file"};
const tPlaceholder Name{"%NAME", "the value of the name field"};
const tPlaceholder FileFunction{"%FF", "the Gerber file function"};
const tPlaceholder Prefix{"%PREFIX", "the prefix of the Gerber output section"};
const tPlaceholder DrillPrefix{"%DRILLPREFIX", "the prefix of the drill output section"};
const tPlaceholder DrawingPrefix{"%DRAWINGPREFIX", "the prefix of the drawing output section"};
const tPlaceholder AssemblyPrefix{"%ASSEMBLYPREFIX", "the prefix of the assembly output section"};
const tPlaceholder BoardSide{"%BOARDSIDE", "front or back side"};
const tPlaceholder Date{"%DATE", "the local date as yyyymmdd"};
const tPlaceholder DateUtc{"%DATEUTC", "the UTC date as yyyymmdd"};
const tPlaceholder Time{"%TIME", "the local time as hhmmss"};
const tPlaceholder TimeUtc{"%TIMEUTC", "the UTC time as hhmmss"};

// Joins a heading, the request, an introduction, one line per placeholder in the given order and
// the optional note. The DXF tooltip has ten placeholders and no note, which makes 13 lines. Texts
// are read as Latin-1, one byte per character, so they should stay plain ASCII.
QString FilenameToolTip(const char* request, std::initializer_list<tPlaceholder> placeholders,
                        const char* note = nullptr)
{
  QStringList lines{QStringLiteral("<b>Filename</b>"), QString::fromLatin1(request),
                    QStringLiteral("This field supports the following Placeholders:")};
  for (const tPlaceholder& placeholder : placeholders)
    lines << QStringLiteral("<b>%1</b>: %2").arg(QLatin1String(placeholder.first), QLatin1String(placeholder.second));
  // A null note adds no line, so the text doesn't end in an empty break.
  if (note)
    lines << QString::fromLatin1(note);
  return lines.join(QStringLiteral("<br>"));
}

const char* const ExcellonNote = "Note: The preferred extension for Excellon files is .xln";
}  // namespace

const QString& ExcellonGroupFilenameToolTip()
{
  static const QString text =
      FilenameToolTip("Enter a filename for the group of Excellon file.",
                      {From, To, Extension, BoardName, Name, Prefix, DrillPrefix, Date, DateUtc, Time, TimeUtc},
                      ExcellonNote);
  return text;
}

// Differs from the group tooltip in its request and in also listing %DRAWINGPREFIX.
const QString& ExcellonFilenameToolTip()
{
  static const QString text = FilenameToolTip(
      "Enter a filename for the selected Excellon file.",
      {From, To, Extension, BoardName, Name, Prefix, DrillPrefix, DrawingPrefix, Date, DateUtc, Time, TimeUtc},
      ExcellonNote);
  return text;
}

const QString& DxfFilenameToolTip()
{
  static const QString text =
      FilenameToolTip("Enter a filename for this DXF file.",
                      {Extension, BoardName, Prefix, DrillPrefix, DrawingPrefix, Date, DateUtc, Time, TimeUtc, Name});
  return text;
}

// The one tooltip that offers %FF, as only Gerber outputs have a file function.
const QString& GerberFilenameToolTip()
{
  static const QString text = FilenameToolTip(
      "Enter a filename for the selected gerber file.",
      {Extension, BoardName, Name, FileFunction, Prefix, DrillPrefix, DrawingPrefix, Date, DateUtc, Time, TimeUtc},
      "Note: The preferred extension for Gerber X2 files is .gbr");
  return text;
}

const QString& BomFilenameToolTip()
{
  static const QString text = FilenameToolTip("Enter a filename for the selected Bill of Material.",
                                              {BoardName, Name, AssemblyPrefix, Date, DateUtc, Time, TimeUtc});
  return text;
}

// Matches the BOM list plus %BOARDSIDE, which no other tooltip here mentions.
const QString& PickAndPlaceFilenameToolTip()
{
  static const QString text =
      FilenameToolTip("Enter a filename for the selected Pick and Place.",
                      {BoardName, Name, AssemblyPrefix, BoardSide, Date, DateUtc, Time, TimeUtc});
  return text;
}

const QString& BomPartsToolTip()
{
  static const QString text = QStringLiteral("Uses reference designators as first column in the BOM");
  return text;
}

const QString& BomValuesToolTip()
{
  static const QString text = QStringLiteral("(recommended)<b> Uses component quantity as first column in the BOM");
  return text;
}

const QString& BomAttributesToolTip()
{
  static const QString text = QStringLiteral("Includes user defined attributes in the BOM");
  return text;
}

const QString& CsvToolTip()
{
  static const QString text = QStringLiteral("Character Separated Value list uses semicolon as the delimiter");
  return text;
}

const QString& TabSeparatedToolTip()
{
  static const QString text = QStringLiteral("Tab separated list");
  return text;
}

// A fragment, not a complete JSON document: it has no enclosing braces and ends in a comma. It
// must be inserted inside an object with another member following it, or the result won't parse.
const QString& DefaultAdvancedOptions()
{
  static const QString text = QStringLiteral(
      "\"advanced_options\": {\"mirror\": false,\"upside_down\": false,\"rotate\": false,\"offset_x\": 0,"
      "\"offset_y\": 0},");
  return text;
}

// This key and the two values below are untranslated, so they stay the same in every interface
// language.
const QString& PolarityKey()
{
  static const QString text = QStringLiteral("polarity");
  return text;
}

const QString& PositivePolarity()
{
  static const QString text = QStringLiteral("positive");
  return text;
}

const QString& NegativePolarity()
{
  static const QString text = QStringLiteral("negative");
  return text;
}

}  // namespace CamOutputPaneDefaults
