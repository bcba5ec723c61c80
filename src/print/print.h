// Printing on the program's one printer, or into a PDF file when the printer's output
// file name ends in ".pdf": the print setup with the program's print settings, plain
// text, and the drawings of the editors.
#pragma once

#include <QPrinter>
#include <QString>

class QFont;
class QWidget;
class oAny;
class oDrawing;

// The program's printer with the print options, kept for the whole run and stored
// under the "Printer." settings. Lengths are in drawing units.
class cPrintSetup : public QPrinter
{
public:
  cPrintSetup();

  int customWidth = 67200000;
  int customHeight = 95040000;
  int borderLeft = 0;
  int borderTop = 0;
  int borderRight = 0;
  int borderBottom = 0;
  // -1 left, 0 centre, 1 right; -1 bottom, 0 centre, 1 top.
  int alignHorizontal = 0;
  int alignVertical = 0;
  // The sheets of a schematic print, from 1; 1 to 999 for all of them.
  int firstSheet = 0;
  int lastSheet = 0;
  bool allSheets = false;
  // The area shown in the editor window (left, top, right, bottom), which areaMode 1
  // prints instead of the whole drawing.
  int windowArea[4] = {0, 0, 0, 0};
  int areaMode = 0;
  double scale = 1;
  double calibrateX = 1;
  double calibrateY = 1;
  // 0 is no limit.
  int pageLimit = 0;
  bool rotate = false;
  bool upsideDown = false;
  bool mirror = false;
  bool black = false;
  bool solid = false;
  bool wrap = true;
  bool caption = true;
  bool hierarchy = false;
};

// The printer all prints of the program go to; made and filled from the settings on
// first use.
cPrintSetup& GetProgramPrinter();
cPrintSetup& EnsurePrintSetup();
// Reads the "Printer." settings into the setup; a stored name "FILE:x" makes x the
// output file when the setup has none.
void LoadPrintSettings(cPrintSetup& setup);
void SavePrintSettings(cPrintSetup& setup);
// A paper of the standard table by its name (any case), or a free size such as
// "100x50mm" or "4x6in"; false, leaving the paper, for anything else.
bool SetPaperByName(QPrinter& printer, const QString& text);
// The name stored under "Printer.Paper": the table's, or "WxHmm" for a free size.
QString GetPaperName(const QPrinter& printer);
// Whether the printing system has a printer of that name.
bool IsKnownPrinter(const QString& name);

// The print dialog for a document; with printing false only the printer is set up.
// True when confirmed.
bool ShowPrintDialog(QWidget* parent, const QString& documentName, bool printing);
// The print dialog for an object of a drawing, named by the file or the object, on the
// print setup; setupOnly only sets the printer up. For a sheet the range of sheets is
// shown. True when confirmed; the confirmed settings are stored.
bool PrintWithDialog(QWidget* parent, oAny* object, const QString& fileName, int reserved, int setupOnly, int sheet,
                     int firstSheet, int lastSheet);
// Prints the text with the font, line by line with word wrap, each page with a
// caption of the date, the page number and the file name. False when another text
// print runs or printing failed.
bool PrintText(const QString& fileName, const QString& text, const QFont& font);
// Prints the drawing's current edit object (for a sheet the sheets of the setup's
// range, one page each) on the setup's printer or into its output file. False when
// another drawing print runs, when there is nothing to print or the output failed,
// after saying why.
bool PrintDrawing(oDrawing* drawing);
