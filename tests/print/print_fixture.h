// What the print tests share: the "Printer." settings and the print setup as a test
// found them, small board and schematic files written from their format, and the
// printed PDF read back by poppler's pdfinfo, pdftoppm and pdftotext.
#pragma once

#include "application/kelvoapp.h"
#include "file_contents.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "print/print.h"
#include "process_runner.h"

#include <QDir>
#include <QImage>
#include <QMap>
#include <QPageLayout>
#include <QPageSize>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <QVector>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace PrintFixture {

// Every "Printer." setting removed for the test and put back afterwards; the global
// setup is made anew from the clean settings and again from the restored ones.
class cPrinterSettingsScope
{
public:
  cPrinterSettingsScope()
  {
    const QString prefix = QStringLiteral("Printer.");
    for (const QString& rest : KelvoRc.GetList(prefix))
      saved[prefix + rest] = KelvoRc.GetString(prefix + rest);
    KelvoRc.RemoveWithPrefix(prefix);
    Reset();
  }
  ~cPrinterSettingsScope()
  {
    KelvoRc.RemoveWithPrefix(QStringLiteral("Printer."));
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
      KelvoRc.Set(it.key(), it.value());
    Reset();
  }
  cPrinterSettingsScope(const cPrinterSettingsScope&) = delete;
  cPrinterSettingsScope& operator=(const cPrinterSettingsScope&) = delete;

private:
  // Borders below the printer's margins would ask whether to raise them: yes.
  static void Reset()
  {
    cMessageAnswers yes;
    ResetPrintSetup();
  }

  QMap<QString, QString> saved;
};

// A4 portrait without borders, whatever the border check left.
inline void SetPlainA4(cPrintSetup& setup)
{
  setup.borderLeft = setup.borderRight = setup.borderTop = setup.borderBottom = 0;
  setup.setPageSize(QPageSize(QPageSize::A4));
  setup.setPageOrientation(QPageLayout::Portrait);
}

// The layers every fixture board has, all visible: Top, Bottom, Pads, Vias, Dimension.
inline QByteArray BoardLayers()
{
  return "<layers>\n"
         "<layer number=\"1\" name=\"Top\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
         "<layer number=\"16\" name=\"Bottom\" color=\"1\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
         "<layer number=\"17\" name=\"Pads\" color=\"2\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
         "<layer number=\"18\" name=\"Vias\" color=\"2\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
         "<layer number=\"20\" name=\"Dimension\" color=\"24\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
         "</layers>\n";
}

// A board whose outline on the dimension layer is a width by height rectangle (mm) from
// the origin, drawn with lines of the width (mm; 0 the thinnest), with the plain objects
// and signals given.
inline QByteArray BoardText(double width, double height, const QByteArray& plain = QByteArray(),
                            const QByteArray& libraries = QByteArray(), const QByteArray& elements = QByteArray(),
                            const QByteArray& signalList = QByteArray(), double lineWidth = 0)
{
  const QByteArray w = QByteArray::number(width), h = QByteArray::number(height);
  const QByteArray line = "\" width=\"" + QByteArray::number(lineWidth) + "\" layer=\"20\"/>\n";
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n"
         "<kelvo version=\"9.6.2\">\n<drawing>\n" +
         BoardLayers() + "<board>\n<plain>\n" + "<wire x1=\"0\" y1=\"0\" x2=\"" + w + "\" y2=\"0" + line +
         "<wire x1=\"" + w + "\" y1=\"0\" x2=\"" + w + "\" y2=\"" + h + line + "<wire x1=\"" + w + "\" y1=\"" + h +
         "\" x2=\"0\" y2=\"" + h + line + "<wire x1=\"0\" y1=\"" + h + "\" x2=\"0\" y2=\"0" + line + plain +
         "</plain>\n<libraries>\n" + libraries +
         "</libraries>\n<elements>\n" + elements + "</elements>\n<signals>\n" + signalList +
         "</signals>\n</board>\n</drawing>\n</kelvo>\n";
}

// Loaded without a window; null when the file does not load.
inline std::unique_ptr<oDrawing> LoadDrawing(const QString& path)
{
  return std::unique_ptr<oDrawing>(Application::OpenDrawingFile(path, 1, 1));
}

// Drawing files written into a folder of the test and loaded without a window, kept
// while the set lives.
class cDrawingFiles
{
public:
  QString Path(const QString& name) const { return QDir::cleanPath(folder.filePath(name)); }
  oDrawing* Load(const QString& name, const QByteArray& text)
  {
    EXPECT_TRUE(WriteFileBytes(Path(name), text));
    drawings.push_back(LoadDrawing(Path(name)));
    EXPECT_NE(drawings.back(), nullptr) << name.toStdString();
    return drawings.back().get();
  }

  QTemporaryDir folder;

private:
  std::vector<std::unique_ptr<oDrawing>> drawings;
};

struct tPdfInfo {
  int pages = 0;
  // "595 x 842 pts (A4)"; empty when the file is no PDF.
  QString size;
};

inline tPdfInfo ReadPdfInfo(const QString& path)
{
  tPdfInfo pdf;
  const cProcessResult info = RunProcess(QStringLiteral("pdfinfo"), {path});
  if (info.exitCode != 0)
    return pdf;
  const QString text = QString::fromUtf8(info.standardOutput);
  pdf.pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(text).captured(1).toInt();
  pdf.size = QRegularExpression(QStringLiteral("Page size:\\s+(.*)")).match(text).captured(1).trimmed();
  return pdf;
}

// Every page rendered by pdftoppm at the resolution, in page order.
inline QVector<QImage> RenderPdfPages(const QString& path, int dpi = 100)
{
  QTemporaryDir folder;
  const QString prefix = folder.filePath(QStringLiteral("page"));
  const cProcessResult run = RunProcess(QStringLiteral("pdftoppm"),
                                        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), path, prefix});
  EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  QVector<QImage> pages;
  QStringList files = QDir(folder.path()).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name);
  // page-1 ... page-10 sort as text; their numbers count.
  std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
    return a.mid(5).section(QLatin1Char('.'), 0, 0).toInt() < b.mid(5).section(QLatin1Char('.'), 0, 0).toInt();
  });
  for (const QString& file : files)
    pages << QImage(folder.filePath(file)).convertToFormat(QImage::Format_RGB32);
  return pages;
}

// The box of every pixel darker than paper white; empty for a blank page.
inline QRect InkedBox(const QImage& page, int threshold = 250)
{
  QRect box;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < threshold)
        box |= QRect(x, y, 1, 1);
  return box;
}

// The box of the pixels that are clearly coloured (no grey, black or white).
inline QRect ColouredBox(const QImage& page)
{
  QRect box;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QRgb p = page.pixel(x, y);
      if (std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 60)
        box |= QRect(x, y, 1, 1);
    }
  return box;
}

// Pixels whose channels differ clearly: anything that is not grey, black or white.
inline int ColouredPixels(const QImage& page)
{
  int count = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QRgb p = page.pixel(x, y);
      const int high = std::max({qRed(p), qGreen(p), qBlue(p)}), low = std::min({qRed(p), qGreen(p), qBlue(p)});
      count += high - low > 40;
    }
  return count;
}

inline QString PdfText(const QString& path)
{
  const cProcessResult run = RunProcess(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
  EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  return QString::fromUtf8(run.standardOutput);
}

}  // namespace PrintFixture
