// Printing of plain text on the program's one printer, or into a PDF file when the
// printer's output file name ends in ".pdf".
#pragma once

#include <QString>

class QFont;
class QPrinter;
class QWidget;

// The printer all prints of the program go to; its settings stay for the whole run.
QPrinter& GetProgramPrinter();
// The print dialog for a document; with printing false only the printer is set up.
// True when confirmed.
bool ShowPrintDialog(QWidget* parent, const QString& documentName, bool printing);
// Prints the text with the font, line by line with word wrap, each page with a
// caption of the date, the page number and the file name. False when another text
// print runs or printing failed.
bool PrintText(const QString& fileName, const QString& text, const QFont& font);
