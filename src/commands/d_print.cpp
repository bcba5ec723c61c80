/*
 * Turns the words of a command line into a print. Start loads the stored settings into the shared
 * print setup, and each word then changes that setup or is the value an earlier keyword waits for.
 * AfterParameters settles open keywords, shows the dialog and prints at once; when nothing has
 * been printed by then, Finish prints without a dialog. The values noted in Start are put back
 * afterwards unless the dialog was confirmed, so that options on the line count for one print.
 */
#include "commands/d_print.h"

#include "dialogs/filedialog.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_sheet.h"
#include "print/print.h"
#include "texttools.h"

#include <QPageLayout>
#include <QRegularExpression>

#include <climits>
#include <cmath>

namespace PrintCommand {
// Option switches on the index found in this table as an eKeyword value, so both lists must keep
// the same order. The null pointer ends the table.
const char* const Keywords[] = {"MIRROR", "ROTATE",  "UPSIDEDOWN", "BLACK",    "SOLID",     "CAPTION", "HIERARCHY",
                                "FILE",   "PRINTER", "PAPER",      "SHEETS",   "WINDOW",    "PORTRAIT", "LANDSCAPE",
                                "ALIGN",  nullptr};
enum eKeyword {
  kwMirror,
  kwRotate,
  kwUpsideDown,
  kwBlack,
  kwSolid,
  kwCaption,
  kwHierarchy,
  kwFile,
  kwPrinter,
  kwPaper,
  kwSheets,
  kwWindow,
  kwPortrait,
  kwLandscape,
  kwAlign,
};

// Output files must not replace the program's own kinds of files.
const char* const RefusedSuffixes[] = {".brd", ".sch", ".lbr", ".gpi", ".dri", ".whl", ".drl", ".ulp", ".epf",
                                       ".cam", ".scr", ".exe", ".com", ".bat", ".cmd", ".sys", ".dll", nullptr};

constexpr double MinimumScale = 0.001;
constexpr double MaximumScale = 1000;
// Upper end of a sheet range: ALL stands for 1 to 999, and larger typed numbers are cut to 999.
constexpr int LastSheet = 999;

// The drawing's file as a path: an untitled drawing's name carries a marker.
QString DrawingFile(const oDrawing* drawing)
{
  QString file = drawing ? drawing->GetFilePath() : QString();
  file.remove(QChar(1));
  return file;
}
}  // namespace PrintCommand

QString ExpandPrintFileName(const QString& name, const QString& drawingFile)
{
  QString result;
  for (int i = 0; i < name.size(); ++i) {
    const QChar c = name[i];
    // A percent sign at the very end has no letter after it and is kept, so "100%" stays "100%".
    if (c != QLatin1Char('%') || i == name.size() - 1) {
      result += c;
      continue;
    }
    const QChar next = name[++i];
    if (next == QLatin1Char('%')) {
      result += QLatin1Char('%');
    } else if (next == QLatin1Char('E')) {
      result += GetFileExtension(drawingFile).mid(1);
    } else if (next == QLatin1Char('N')) {
      result += StripFileExtension(GetFileNamePart(drawingFile));
    } else if (next == QLatin1Char('P')) {
      result += GetDirectoryPart(drawingFile);
    } else {
      ShowError(TR("Unknown placeholder '%%1' in print filename").arg(next));
      return QString();
    }
  }
  // Holds only for a bare extension: with the drawing "/a/amp.sch", ".pdf" becomes "/a/amp.pdf".
  if (result.startsWith(QLatin1Char('.')) && GetFileExtension(result) == result)
    result = ReplaceFileExtension(drawingFile, result);
  // The test runs on the expanded name in lower case, so "out.%E" for a ".brd" drawing is refused
  // just like "OUT.BRD".
  const QString extension = GetFileExtension(result).toLower();
  if (!extension.isEmpty() && FindStringInTable(PrintCommand::RefusedSuffixes, extension) >= 0) {
    ShowError(TR("Invalid suffix for output filename: %1").arg(result));
    NoteOutputNotWritten(result);
    return QString();
  }
  return result;
}

cCmdPrint::cCmdPrint() = default;

void cCmdPrint::TakeSavedValues()
{
  const cPrintSetup& setup = EnsurePrintSetup();
  // The values are assigned by position and must follow the field order of tSaved. A field added
  // there also needs its place here and a line in PutBackSavedValues.
  saved = {setup.scale,    setup.pageLimit,       setup.rotate,        setup.upsideDown,
           setup.mirror,   setup.black,           setup.solid,         setup.alignHorizontal,
           setup.alignVertical, setup.firstSheet, setup.lastSheet};
}

void cCmdPrint::PutBackSavedValues()
{
  cPrintSetup& setup = EnsurePrintSetup();
  setup.scale = saved.scale;
  setup.pageLimit = saved.pageLimit;
  setup.rotate = saved.rotate;
  setup.upsideDown = saved.upsideDown;
  setup.mirror = saved.mirror;
  setup.black = saved.black;
  setup.solid = saved.solid;
  setup.alignHorizontal = saved.alignHorizontal;
  setup.alignVertical = saved.alignVertical;
  PutBackSavedRange();
}

// Kept apart from the other values because AfterParameters puts back the range alone, leaving the
// options typed on the line in force for the dialog.
void cCmdPrint::PutBackSavedRange()
{
  cPrintSetup& setup = EnsurePrintSetup();
  setup.firstSheet = saved.firstSheet;
  setup.lastSheet = saved.lastSheet;
}

cCommand::eCommandState cCmdPrint::Start()
{
  cPrintSetup& setup = EnsurePrintSetup();
  filePending = printerPending = paperPending = sheetsPending = alignPending = false;
  confirmed = printed = false;
  // Zero means that no SHEETS was given; SetSheets cannot produce it, as ranges begin at 1.
  firstSheet = lastSheet = 0;
  setup.areaMode = 0;
  // The stored settings are what a print starts from; "FILE:" names a file.
  setup.setOutputFileName(QString());
  LoadPrintSettings(setup);
  // The copy has to be taken after the load and before the range is narrowed to the current sheet
  // below, or the stored range would be lost.
  TakeSavedValues();
  if (cDrawWindow* canvas = GetDrawWindow()) {
    int32_t left = 0, right = 0, bottom = 0, top = 0;
    canvas->GetViewRect(left, right, bottom, top);
    // The area is kept as left, top, right, bottom, while GetViewRect delivers left, right,
    // bottom, top.
    setup.windowArea[0] = left;
    setup.windowArea[1] = top;
    setup.windowArea[2] = right;
    setup.windowArea[3] = bottom;
  }
  setup.allSheets = false;
  oDrawing* drawing = GetDrawing();
  if (const oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr)
    setup.firstSheet = setup.lastSheet = sheet->GetNumber();
  // A stored name may hold placeholders, which are filled in for the current drawing here. An
  // empty result is a refusal that has already been reported, so Error gets no text.
  const QString stored = setup.outputFileName();
  if (!stored.isEmpty()) {
    const QString name = ExpandPrintFileName(stored, PrintCommand::DrawingFile(drawing));
    if (name.isEmpty())
      return Error(QString());
    setup.setOutputFileName(name);
  }
  return csContinue;
}

bool cCmdPrint::ChooseOutputFile(const QString& word)
{
  oDrawing* drawing = GetDrawing();
  const QString drawingFile = PrintCommand::DrawingFile(drawing);
  QString name = word;
  // An empty word asks for the dialog, so only a typed one is expanded. An empty name after that
  // means refusal and must not open the dialog.
  if (!name.isEmpty()) {
    name = ExpandPrintFileName(name, drawingFile);
    if (name.isEmpty())
      return false;
  }
  name.remove(QChar(1));
  int flags = afSave | afNoFolderMemory;
  QString extensions;
  // A typed name is taken as the command gives it; one chosen in the dialog is asked about.
  if (name.isEmpty() || name.startsWith(QLatin1Char('*')))
    flags |= afShowDialog | afAskOverwrite;
  if (name.startsWith(QLatin1Char('.')))
    extensions = GetFileExtension(name);
  QString chosen;
  if (!AskFileName(chosen, TR("Print to file"), QString(), GetDirectoryPart(drawingFile), name, extensions, flags) ||
      chosen.isEmpty())
    return false;
  EnsurePrintSetup().setOutputFileName(chosen);
  return true;
}

cCommand::eCommandState cCmdPrint::SetSheets(const QString& word)
{
  cPrintSetup& setup = EnsurePrintSetup();
  if (word.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0) {
    setup.allSheets = true;
    firstSheet = setup.firstSheet = 1;
    lastSheet = setup.lastSheet = PrintCommand::LastSheet;
    return csContinue;
  }
  // Numbers start with 1 to 9, so "3" and "3-7" match, while "0", "03" and "2-" are refused.
  static const QRegularExpression range(QStringLiteral("^([1-9][0-9]*)(-([1-9][0-9]*)){0,1}$"));
  const QRegularExpressionMatch match = range.match(word);
  if (!match.hasMatch()) {
    ShowError(TR("Invalid sheet range: '%1'").arg(word));
    return csError;
  }
  // Long digit runs saturate instead of wrapping.
  const auto number = [](const QString& digits) {
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    return ok && value <= PrintCommand::LastSheet ? int(value) : PrintCommand::LastSheet;
  };
  int first = number(match.captured(1));
  // "5" gives 5 to 5, "7-3" is turned round to 3 to 7, and "2-5000" becomes 2 to 999.
  int last = match.captured(3).isEmpty() ? first : number(match.captured(3));
  if (last < first)
    std::swap(first, last);
  // The members record that the line named a range; AfterParameters tests firstSheet before it
  // replaces the range in the setup.
  firstSheet = setup.firstSheet = first;
  lastSheet = setup.lastSheet = last;
  return csContinue;
}

cCommand::eCommandState cCmdPrint::SetAlignment(const QString& word)
{
  QString letters = word.toUpper();
  bool valid = letters.size() >= 1 && letters.size() <= 2;
  // A single letter is completed with C for the centre: "T" becomes "TC", top and centred.
  if (letters.size() == 1)
    letters += QLatin1Char('C');
  int vertical = 0;
  int horizontal = 0;
  if (valid) {
    QChar a = letters[0];
    QChar b = letters[1];
    // Brings the pair into the order vertical, horizontal. "LT" becomes "TL" and gives 1 and -1;
    // "LR" becomes "RL" and is refused, because R is no vertical letter.
    if (a == QLatin1Char('L') || a == QLatin1Char('R') || b == QLatin1Char('T') || b == QLatin1Char('B'))
      std::swap(a, b);
    if (a == QLatin1Char('T'))
      vertical = 1;
    else if (a == QLatin1Char('B'))
      vertical = -1;
    else if (a != QLatin1Char('C'))
      valid = false;
    if (b == QLatin1Char('R'))
      horizontal = 1;
    else if (b == QLatin1Char('L'))
      horizontal = -1;
    else if (b != QLatin1Char('C'))
      valid = false;
  }
  if (!valid) {
    ShowError(TR("Invalid ALIGN option: %1").arg(word));
    return csError;
  }
  // The setup is touched only once both letters are accepted, so a refused word leaves the
  // alignment as it was.
  cPrintSetup& setup = EnsurePrintSetup();
  setup.alignVertical = vertical;
  setup.alignHorizontal = horizontal;
  return csContinue;
}

cCommand::eCommandState cCmdPrint::Option(const QString& word)
{
  using PrintCommand::MaximumScale;
  using PrintCommand::MinimumScale;
  cPrintSetup& setup = EnsurePrintSetup();
  const bool off = word.startsWith(QLatin1Char('-'));
  const QString keyword = off ? word.mid(1) : word;
  // A lone minus sign switches these six options off together; hierarchy, scale and alignment keep
  // their values.
  if (off && keyword.isEmpty()) {
    setup.mirror = setup.rotate = setup.upsideDown = setup.black = setup.solid = setup.caption = false;
    return csContinue;
  }
  // An empty keyword bypasses the prefix search and goes to the default branch, where words that
  // name no keyword are tried as numbers.
  switch (keyword.isEmpty() ? -1 : FindStringInTablePrefix(PrintCommand::Keywords, keyword)) {
  case PrintCommand::kwMirror:
    setup.mirror = !off;
    return csContinue;
  case PrintCommand::kwRotate:
    setup.rotate = !off;
    return csContinue;
  case PrintCommand::kwUpsideDown:
    setup.upsideDown = !off;
    return csContinue;
  case PrintCommand::kwBlack:
    setup.black = !off;
    return csContinue;
  case PrintCommand::kwSolid:
    setup.solid = !off;
    return csContinue;
  case PrintCommand::kwCaption:
    setup.caption = !off;
    return csContinue;
  case PrintCommand::kwHierarchy:
    setup.hierarchy = !off;
    return csContinue;
  case PrintCommand::kwFile:
    // This keyword, like PRINTER, PAPER, SHEETS and ALIGN, only raises a flag; WordParameter gives
    // it the next word, and SettlePending handles a missing one for FILE, PRINTER and PAPER.
    filePending = true;
    return csContinue;
  case PrintCommand::kwPrinter:
    printerPending = true;
    return csContinue;
  case PrintCommand::kwPaper:
    paperPending = true;
    return csContinue;
  case PrintCommand::kwSheets:
    sheetsPending = true;
    return csContinue;
  case PrintCommand::kwWindow:
    setup.areaMode = 1;
    return csContinue;
  case PrintCommand::kwPortrait:
    setup.setPageOrientation(QPageLayout::Portrait);
    return csContinue;
  case PrintCommand::kwLandscape:
    setup.setPageOrientation(QPageLayout::Landscape);
    return csContinue;
  case PrintCommand::kwAlign:
    alignPending = true;
    return csContinue;
  default:
    break;
  }
  bool number = false;
  // The word is parsed with its sign, which decides the meaning: "2" is a scale factor of 2, "-2"
  // a limit of 2 pages.
  const double value = ParseDouble(word, &number);
  if (!number)
    return Error(TR("Invalid print option: %1").arg(word));
  if (off) {
    // A limit must be a count of pages: infinities, NaN and values beyond int are no
    // such count.
    const double limit = std::trunc(std::fabs(value));
    // The range is checked before the cast, since converting a double that does not fit into int
    // is undefined. "-2.7" passes and gives a limit of 2.
    if (!std::isfinite(limit) || limit > double(INT_MAX))
      return Error(TR("Invalid print option: %1").arg(word));
    setup.pageLimit = int(limit);
    return csContinue;
  }
  // Written as a negated range so that NaN, for which both comparisons are false, is refused as
  // well.
  if (!(value >= MinimumScale && value <= MaximumScale))
    return Error(TR("Scale factor must be in the range %1...%2!").arg(MinimumScale).arg(MaximumScale));
  setup.scale = value;
  return csContinue;
}

cCommand::eCommandState cCmdPrint::WordParameter(const QString& text)
{
  cPrintSetup& setup = EnsurePrintSetup();
  // Waiting keywords go before the keyword search, so the word after FILE is a file name even if
  // it reads "BLACK". Each flag is cleared first, so that it uses up one word only, even a refused
  // one.
  if (filePending) {
    filePending = false;
    return ChooseOutputFile(text) ? csContinue : Error(QString());
  }
  if (printerPending) {
    printerPending = false;
    setup.setPrinterName(text);
    if (!IsKnownPrinter(text)) {
      ShowError(TR("Invalid printer name: '%1'").arg(text));
      return Error(QString());
    }
    // Drops a file name set by an earlier FILE or by the stored settings.
    setup.setOutputFileName(QString());
    // Written only after the check, so an unknown printer does not reach the stored settings.
    KelvoRc.Set(QStringLiteral("Printer.Name"), text);
    return csContinue;
  }
  if (paperPending) {
    paperPending = false;
    if (!SetPaperByName(setup, text)) {
      ShowError(TR("Invalid paper: '%1'").arg(text));
      return Error(QString());
    }
    KelvoRc.Set(QStringLiteral("Printer.Paper"), text);
    return csContinue;
  }
  if (sheetsPending) {
    sheetsPending = false;
    // SetSheets has already shown its message, so the error state is entered without a second
    // text; SetAlignment below is treated alike.
    return SetSheets(text) == csError ? Error(QString()) : csContinue;
  }
  if (alignPending) {
    alignPending = false;
    return SetAlignment(text) == csError ? Error(QString()) : csContinue;
  }
  return Option(text);
}

// Handles a line that ended right after a keyword: FILE opens the dialog, PRINTER and PAPER clear
// their stored names. SHEETS and ALIGN without a word have no effect. The flags are cleared, so a
// second call finds nothing to do.
bool cCmdPrint::SettlePending()
{
  if (filePending) {
    filePending = false;
    if (!ChooseOutputFile(QString()))
      return false;
  }
  if (printerPending) {
    printerPending = false;
    EnsurePrintSetup().setOutputFileName(QString());
    KelvoRc.Set(QStringLiteral("Printer.Name"), QString());
  }
  if (paperPending) {
    paperPending = false;
    KelvoRc.Set(QStringLiteral("Printer.Paper"), QString());
  }
  return true;
}

bool cCmdPrint::Print()
{
  // Set before printing, so that Finish does not print again even when this attempt fails.
  printed = true;
  const bool ok = PrintDrawing(GetDrawing());
  // Values confirmed in the dialog stay in the setup; without it, those from the line go once the
  // print is done.
  if (!confirmed)
    PutBackSavedValues();
  return ok;
}

cCommand::eCommandState cCmdPrint::AfterParameters()
{
  if (!SettlePending())
    return Error(QString());
  // Without SHEETS the dialog starts from the stored range, not from the current sheet that Start
  // put in. The print from Finish keeps the current sheet.
  if (!firstSheet)
    PutBackSavedRange();
  oDrawing* drawing = GetDrawing();
  oAny* object = drawing ? drawing->GetCurrentObject() : nullptr;
  const cPrintSetup& setup = EnsurePrintSetup();
  const bool sheet = object && object->ToSheet();
  if (!PrintWithDialog(GetEditorWindow(), object, PrintCommand::DrawingFile(drawing), true, false, sheet, setup.firstSheet,
                       setup.lastSheet)) {
    PutBackSavedValues();
    return Error(QString());
  }
  // Has to be set before Print, which would otherwise put the old values back.
  confirmed = true;
  // Printing here rather than in Finish lets a failed print end the command in the
  // error state, which stops a script.
  return Print() ? csFinished : Error(QString());
}

void cCmdPrint::Finish()
{
  // AfterParameters has already printed, or tried to.
  if (printed)
    return;
  if (!SettlePending()) {
    PutBackSavedValues();
    return;
  }
  Print();
}
