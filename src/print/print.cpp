#include "print/print.h"

#include "cstools.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_any.h"

#include <QDateTime>
#include <QDir>
#include <QFont>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStringList>
#include <climits>
#include <cmath>

namespace TextPrint {
bool running = false;
}

QPrinter& GetProgramPrinter()
{
  static QPrinter printer(QPrinter::HighResolution);
  return printer;
}

bool ShowPrintDialog(QWidget* parent, const QString& documentName, bool printing)
{
  QPrinter& printer = GetProgramPrinter();
  printer.setDocName(documentName);
  if (!printing) {
    QPageSetupDialog setup(&printer, parent);
    return setup.exec() == QDialog::Accepted;
  }
  QPrintDialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted;
}

bool PrintWithDialog(QWidget* parent, oAny* object, const QString& text, int a, int b, int c, int d, int e)
{
  Q_UNUSED(a);
  Q_UNUSED(b);
  Q_UNUSED(c);
  Q_UNUSED(d);
  Q_UNUSED(e);
  QString name = text;
  if (name.isEmpty() && object)
    name = object->GetName();
  return ShowPrintDialog(parent, name, true);
}

bool PrintText(const QString& fileName, const QString& text, const QFont& font)
{
  if (TextPrint::running)
    return false;
  TextPrint::running = true;
  cBusyCursor busy(true);
  SetProgressText(TR("Printing"));
  ShowStatusMessage(QStringLiteral("..."));
  QPrinter& printer = GetProgramPrinter();
  if (printer.outputFileName().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
    printer.setOutputFormat(QPrinter::PdfFormat);
  const QString date = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
  QPainter painter;
  bool ok = painter.begin(&printer);
  if (ok) {
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect().translated(
      -printer.pageRect(QPrinter::DevicePixel).toRect().topLeft());
    const int dpi = printer.logicalDpiY();
    const int caption = int(std::lround(0.1968503937007874 * dpi));
    const int gap = int(std::lround(caption / 5.0));
    const int top = page.top();
    const int left = page.left();
    const int width = page.width();
    const int baseline = page.bottom() - gap;
    const int bottom = baseline - caption;
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r|\n")));
    for (QString& line : lines)
      if (line.isEmpty())
        line = QStringLiteral(" ");
    const int flags = Qt::TextWordWrap | Qt::TextDontClip;
    painter.setFont(font);
    const auto height = [&](const QString& line, int y) {
      return painter.boundingRect(QRect(left, y, width, INT_MAX / 2), flags, line).height();
    };
    int pages = 1;
    for (int y = top, i = 0; i < lines.size(); ++i) {
      const int h = height(lines[i], y);
      if (y + h > bottom && y > top) {
        ++pages;
        y = top + h;
      } else {
        y += h;
      }
    }
    QFont captionFont = font;
    captionFont.setPointSizeF(std::max(1.0, gap * 3.53553390593275 * 72 / dpi));
    int pageNumber = 1;
    int y = top;
    for (int i = 0; i < lines.size() && ok; ++i) {
      const int h = height(lines[i], y);
      const bool breakPage = y + h > bottom && y > top;
      if (breakPage) {
        SetProgress(pages, pageNumber);
        ok = printer.newPage();
        y = top;
        ++pageNumber;
      }
      if (i == 0 || breakPage) {
        if (!ShowStatusMessage(TR("Page %1 of %2").arg(pageNumber).arg(pages))) {
          ok = false;
          break;
        }
        painter.setPen(Qt::black);
        painter.setFont(captionFont);
        painter.drawText(left, baseline,
                         date + QStringLiteral("  %1 of %2  ").arg(pageNumber).arg(pages) +
                           QDir::toNativeSeparators(fileName));
        painter.setFont(font);
      }
      painter.drawText(QRect(left, y, width, INT_MAX / 2), flags, lines[i]);
      y += h;
    }
    if (!ok)
      printer.abort();
    painter.end();
  }
  ShowStatusMessageResetProgress(ok ? TR("done") : TR("canceled"));
  SetProgressText(QString());
  TextPrint::running = false;
  return ok;
}
