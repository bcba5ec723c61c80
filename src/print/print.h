// Printing of plain text on the program's one printer, or into a PDF file when the
// printer's output file name ends in ".pdf".
#pragma once

#include <QString>

class QFont;
class oAny;
class QPrinter;
class QWidget;

// The printer all prints of the program go to; its settings stay for the whole run.
QPrinter& GetProgramPrinter();
// The print dialog for a document; with printing false only the printer is set up.
// True when confirmed.
bool ShowPrintDialog(QWidget* parent, const QString& documentName, bool printing);
// The print dialog for an object of a drawing, named by the object or its drawing's
// file; the five values are the print options the caller starts from. True when
// confirmed.
bool PrintWithDialog(QWidget* parent, oAny* object, const QString& text, int a, int b, int c, int d, int e);
// Prints the text with the font, line by line with word wrap, each page with a
// caption of the date, the page number and the file name. False when another text
// print runs or printing failed.
bool PrintText(const QString& fileName, const QString& text, const QFont& font);
