#include "print/print.h"

#include "cstools.h"
#include "kelvoassert.h"
#include "messages.h"
#include "kelvorc.h"
#include "model/o_any.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "editor/drawingimages.h"
#include "UI/textwindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinterInfo>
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
#include <vector>

namespace TextPrint {
bool running = false;
}

namespace PrintSetup {
struct tPaper {
  int number;
  const char* name;
};
// The papers by the names the settings store, with Qt's page size numbers.
const tPaper PaperSizeTable[] = {
    {5, "A0"},         {6, "A1"},        {7, "A2"},      {8, "A3"},       {0, "A4"},     {9, "A5"},
    {10, "A6"},        {11, "A7"},       {12, "A8"},     {13, "A9"},      {14, "B0"},    {15, "B1"},
    {17, "B2"},        {18, "B3"},       {19, "B4"},     {1, "B5"},       {20, "B6"},    {21, "B7"},
    {22, "B8"},        {23, "B9"},       {16, "B10"},    {24, "C5E"},     {26, "DLE"},   {4, "Executive"},
    {27, "Folio"},     {28, "Ledger"},   {3, "Legal"},   {2, "Letter"},   {29, "Tabloid"}, {25, "Comm10E"},
};
constexpr int CustomPaper = 30;
// Drawing units of a millimetre.
constexpr double UnitsPerMm = 320000.0;

QString FlagKey(const char* name)
{
  return QStringLiteral("Printer.") + QLatin1String(name);
}

bool drawingPrintRunning = false;
}  // namespace PrintSetup

cPrintSetup::cPrintSetup() : QPrinter(QPrinter::HighResolution) {}

cPrintSetup& GetProgramPrinter()
{
  return EnsurePrintSetup();
}

cPrintSetup& EnsurePrintSetup()
{
  static cPrintSetup* setup = nullptr;
  if (!setup) {
    setup = new cPrintSetup;
    LoadPrintSettings(*setup);
  }
  return *setup;
}

bool IsKnownPrinter(const QString& name)
{
  return !name.isEmpty() && !QPrinterInfo::printerInfo(name).isNull();
}

bool SetPaperByName(QPrinter& printer, const QString& text)
{
  for (const PrintSetup::tPaper& paper : PrintSetup::PaperSizeTable) {
    if (text.compare(QLatin1String(paper.name), Qt::CaseInsensitive) == 0) {
      printer.setPageSize(QPageSize(QPageSize::PageSizeId(paper.number)));
      return true;
    }
  }
  static const QRegularExpression size(QStringLiteral("^\\s*(\\d+(?:\\.\\d*)?)x(\\d+(?:\\.\\d*)?)(mm|in(?:ch)?)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = size.match(text);
  if (!match.hasMatch())
    return false;
  const double width = match.captured(1).toDouble();
  const double height = match.captured(2).toDouble();
  if (width <= 0 || height <= 0)
    return false;
  const bool mm = match.captured(3).compare(QLatin1String("mm"), Qt::CaseInsensitive) == 0;
  printer.setPageSize(QPageSize(QSizeF(width, height), mm ? QPageSize::Millimeter : QPageSize::Inch, QString(),
                                QPageSize::ExactMatch));
  return true;
}

QString GetPaperName(const QPrinter& printer)
{
  const QPageSize size = printer.pageLayout().pageSize();
  if (size.id() == QPageSize::Custom) {
    const QSizeF mm = size.size(QPageSize::Millimeter);
    return QStringLiteral("%1x%2mm").arg(mm.width(), 0, 'g').arg(mm.height(), 0, 'g');
  }
  for (const PrintSetup::tPaper& paper : PrintSetup::PaperSizeTable)
    if (paper.number == int(size.id()))
      return QLatin1String(paper.name);
  return QString();
}

void LoadPrintSettings(cPrintSetup& setup)
{
  using PrintSetup::FlagKey;
  setup.customWidth = KelvoRc.GetInt(FlagKey("Custom.Width"), 2100000, false) * 32;
  setup.customHeight = KelvoRc.GetInt(FlagKey("Custom.Height"), 2970000, false) * 32;
  setup.borderLeft = KelvoRc.GetInt(FlagKey("Border.Left"), 0) * 32;
  setup.borderRight = KelvoRc.GetInt(FlagKey("Border.Right"), 0) * 32;
  setup.borderTop = KelvoRc.GetInt(FlagKey("Border.Top"), 0) * 32;
  setup.borderBottom = KelvoRc.GetInt(FlagKey("Border.Bottom"), 0) * 32;
  setup.alignHorizontal = KelvoRc.GetInt(FlagKey("Align.Hor"), 0);
  setup.alignVertical = KelvoRc.GetInt(FlagKey("Align.Ver"), 0);
  setup.scale = KelvoRc.GetDouble(FlagKey("ScaleFactor"), 1);
  setup.calibrateX = KelvoRc.GetDouble(FlagKey("Calibrate.X"), 1);
  setup.calibrateY = KelvoRc.GetDouble(FlagKey("Calibrate.Y"), 1);
  setup.pageLimit = KelvoRc.GetInt(FlagKey("PageLimit"), 0);
  setup.rotate = KelvoRc.GetInt(FlagKey("Rotate"), 0) != 0;
  setup.upsideDown = KelvoRc.GetInt(FlagKey("Upsidedown"), 0) != 0;
  setup.mirror = KelvoRc.GetInt(FlagKey("Mirror"), 0) != 0;
  setup.black = KelvoRc.GetInt(FlagKey("Black"), 0) != 0;
  setup.solid = KelvoRc.GetInt(FlagKey("Solid"), 0) != 0;
  setup.wrap = KelvoRc.GetInt(FlagKey("Wrap"), 1) != 0;
  setup.caption = KelvoRc.GetInt(FlagKey("Caption"), 1) != 0;
  setup.hierarchy = KelvoRc.GetInt(FlagKey("Hierarchy"), 0) != 0;
  setup.allSheets = false;
  const QString name = KelvoRc.GetString(FlagKey("Name"));
  if (setup.outputFileName().isEmpty() && name.startsWith(QLatin1String("FILE:")))
    setup.setOutputFileName(name.mid(5));
  if (setup.outputFileName().isEmpty() && !name.isEmpty()) {
    setup.setPrinterName(name);
    if (!setup.isValid())
      setup.setPrinterName(QPrinterInfo::defaultPrinterName());
  }
  const QString paper = KelvoRc.GetString(FlagKey("Paper"));
  if (!paper.isEmpty()) {
    SetPaperByName(setup, paper);
  } else {
    const int number = KelvoRc.GetInt(FlagKey("PaperSize"), int(setup.pageLayout().pageSize().id()));
    if (number == PrintSetup::CustomPaper)
      setup.setPageSize(QPageSize(QSizeF(setup.customWidth / PrintSetup::UnitsPerMm, setup.customHeight / PrintSetup::UnitsPerMm),
                                  QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    else if (number >= 0 && number < PrintSetup::CustomPaper)
      setup.setPageSize(QPageSize(QPageSize::PageSizeId(number)));
  }
  const int orientation = KelvoRc.GetInt(FlagKey("Orientation"), setup.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0);
  setup.setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
  setup.setFullPage(true);
}

void SavePrintSettings(cPrintSetup& setup)
{
  using PrintSetup::FlagKey;
  KelvoRc.SetInt(FlagKey("Border.Left"), setup.borderLeft / 32);
  KelvoRc.SetInt(FlagKey("Border.Right"), setup.borderRight / 32);
  KelvoRc.SetInt(FlagKey("Border.Top"), setup.borderTop / 32);
  KelvoRc.SetInt(FlagKey("Border.Bottom"), setup.borderBottom / 32);
  KelvoRc.SetInt(FlagKey("Align.Hor"), setup.alignHorizontal);
  KelvoRc.SetInt(FlagKey("Align.Ver"), setup.alignVertical);
  KelvoRc.Set(FlagKey("ScaleFactor"), QString::number(setup.scale, 'g', 6));
  KelvoRc.Set(FlagKey("Calibrate.X"), QString::number(setup.calibrateX, 'g', 6));
  KelvoRc.Set(FlagKey("Calibrate.Y"), QString::number(setup.calibrateY, 'g', 6));
  KelvoRc.SetInt(FlagKey("PageLimit"), setup.pageLimit);
  KelvoRc.SetInt(FlagKey("Rotate"), setup.rotate);
  KelvoRc.SetInt(FlagKey("Upsidedown"), setup.upsideDown);
  KelvoRc.SetInt(FlagKey("Mirror"), setup.mirror);
  KelvoRc.SetInt(FlagKey("Black"), setup.black);
  KelvoRc.SetInt(FlagKey("Solid"), setup.solid);
  KelvoRc.SetInt(FlagKey("Wrap"), setup.wrap);
  KelvoRc.SetInt(FlagKey("Caption"), setup.caption);
  KelvoRc.SetInt(FlagKey("Hierarchy"), setup.hierarchy);
  QString name = setup.outputFileName();
  if (!name.isEmpty()) {
    if (name.toLower().endsWith(QLatin1String(".pdf")))
      name = QStringLiteral(".pdf");
    name.prepend(QStringLiteral("FILE:"));
  } else {
    name = setup.printerName();
  }
  KelvoRc.Set(FlagKey("Name"), name);
  KelvoRc.Set(FlagKey("Paper"), GetPaperName(setup));
  KelvoRc.SetInt(FlagKey("Orientation"), setup.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0);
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

bool PrintWithDialog(QWidget* parent, oAny* object, const QString& fileName, int reserved, int setupOnly, int sheet,
                     int firstSheet, int lastSheet)
{
  Q_UNUSED(reserved);
  cPrintSetup& setup = EnsurePrintSetup();
  QString name = fileName;
  if (name.isEmpty() && object)
    name = object->GetName();
  setup.setDocName(name);
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("printDialog"));
  dialog.setWindowTitle(setupOnly ? TR("Printer Setup") : TR("Print"));
  auto* form = new QFormLayout(&dialog);
  const QString target = setup.outputFileName().isEmpty() ? setup.printerName()
                                                           : QDir::toNativeSeparators(setup.outputFileName());
  form->addRow(TR("Printer"), new QLabel(target, &dialog));
  auto* paper = new QLineEdit(GetPaperName(setup), &dialog);
  paper->setObjectName(QStringLiteral("paper"));
  form->addRow(TR("Paper"), paper);
  auto* orientation = new QComboBox(&dialog);
  orientation->setObjectName(QStringLiteral("orientation"));
  orientation->addItems({TR("Portrait"), TR("Landscape")});
  orientation->setCurrentIndex(setup.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0);
  form->addRow(TR("Orientation"), orientation);
  auto* scale = new QDoubleSpinBox(&dialog);
  scale->setObjectName(QStringLiteral("scale"));
  scale->setDecimals(3);
  scale->setRange(0.001, 1000);
  scale->setValue(setup.scale);
  form->addRow(TR("Scale factor"), scale);
  if (sheet && !setupOnly)
    form->addRow(TR("Sheets"), new QLabel(QStringLiteral("%1 - %2").arg(firstSheet).arg(lastSheet), &dialog));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  if (paper->text() != GetPaperName(setup))
    SetPaperByName(setup, paper->text());
  setup.setPageOrientation(orientation->currentIndex() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
  setup.scale = scale->value();
  SavePrintSettings(setup);
  return true;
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

namespace PrintSetup {
// The resolution at which a drawing is rendered for the page; the printer scales the
// picture to its own.
constexpr int RenderDpi = 200;

// What a print of the object puts out, one page each: a sheet stands for the sheets of
// the setup's range from it on, as far as they exist; anything else for itself.
std::vector<oAny*> ObjectsToPrint(oDrawing* drawing, const cPrintSetup& setup)
{
  oAny* object = drawing->GetCurrentObject();
  if (!object)
    if (oSchematic* schematic = drawing->GetSchematic())
      object = schematic->GetSheet(1);
  if (!object)
    return {};
  oSheet* sheet = object->ToSheet();
  oSchematicBase* owner = sheet ? drawing->GetCurrentSchematicBase() : nullptr;
  if (!owner)
    return {object};
  const int first = setup.firstSheet >= 1 ? setup.firstSheet : sheet->GetNumber();
  const int last = std::max(setup.lastSheet, first);
  std::vector<oAny*> sheets;
  oSheet* start = owner->GetSheet(first);
  if (!start)
    start = sheet;
  for (int number = start->GetNumber(); number <= last; ++number) {
    oSheet* next = owner->GetSheet(number);
    if (!next)
      break;
    sheets.push_back(next);
  }
  if (sheets.empty())
    sheets.push_back(sheet);
  return sheets;
}

bool PaintPages(QPrinter& printer, const cPrintSetup& setup, const std::vector<oAny*>& objects)
{
  QPainter painter;
  if (!painter.begin(&printer))
    return false;
  const int resolution = printer.resolution();
  const QRect paper = printer.pageLayout().fullRectPixels(resolution);
  const auto toPixels = [resolution](int units) { return int(std::lround(units / 8128000.0 * resolution)); };
  const QRect area = paper.adjusted(toPixels(setup.borderLeft), toPixels(setup.borderTop),
                                    -toPixels(setup.borderRight), -toPixels(setup.borderBottom));
  bool ok = true;
  for (size_t index = 0; index < objects.size() && ok; ++index) {
    oAny* object = objects[index];
    const oSheet* sheet = object->ToSheet();
    const QString status = sheet ? TR("Sheet %1, page %2 of %3").arg(sheet->GetNumber()).arg(1).arg(1)
                                 : TR("Page %1 of %2").arg(1).arg(1);
    if (!ShowStatusMessage(status)) {
      ok = false;
      break;
    }
    if (index > 0 && !printer.newPage()) {
      ok = false;
      break;
    }
    const int width = std::max(1, int(std::lround(double(area.width()) * RenderDpi / resolution)));
    const int height = std::max(1, int(std::lround(double(area.height()) * RenderDpi / resolution)));
    // The window area is given as left, top, right, bottom.
    const bool window = setup.areaMode == 1;
    const cImage image = RenderObjectImage(object, width, height, !window, setup.mirror, false, false, 1, setup.black,
                                           cLayerSet(), window ? setup.windowArea[0] : 0, window ? setup.windowArea[3] : 0,
                                           window ? setup.windowArea[2] : 0, window ? setup.windowArea[1] : 0, false);
    if (image.isNull()) {
      ok = false;
      break;
    }
    painter.drawImage(area, image);
  }
  if (!ok)
    printer.abort();
  painter.end();
  return ok;
}
}  // namespace PrintSetup

bool PrintDrawing(oDrawing* drawing)
{
  if (PrintSetup::drawingPrintRunning || !drawing)
    return false;
  cPrintSetup& setup = EnsurePrintSetup();
  const std::vector<oAny*> objects = PrintSetup::ObjectsToPrint(drawing, setup);
  if (objects.empty())
    return false;
  PrintSetup::drawingPrintRunning = true;
  cBusyCursor busy(true);
  SetProgressText(TR("Printing"));
  // A file is written beside its target first, so that a failed print leaves an
  // existing file as it was.
  const QString target = setup.outputFileName();
  const QString temporary =
    target.isEmpty() ? QString() : target + QLatin1Char('.') + QString::number(QCoreApplication::applicationPid());
  bool ok = false;
  if (!target.isEmpty() && target.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(temporary);
    pdf.setResolution(1200);
    pdf.setPageSize(setup.pageLayout().pageSize());
    pdf.setPageOrientation(setup.pageLayout().orientation());
    pdf.setFullPage(true);
    pdf.setDocName(setup.docName());
    ok = PrintSetup::PaintPages(pdf, setup, objects);
  } else {
    if (!target.isEmpty())
      setup.setOutputFileName(temporary);
    ok = PrintSetup::PaintPages(setup, setup, objects);
    if (!target.isEmpty())
      setup.setOutputFileName(target);
  }
  if (!target.isEmpty()) {
    if (ok && QFileInfo(temporary).isFile()) {
      QFile::remove(target);
      ok = QFile::rename(temporary, target);
    } else {
      ok = false;
    }
    if (ok) {
      NotifyFileChanged(target);
    } else {
      QFile::remove(temporary);
      ShowError(TR("Can't write output file '%1'").arg(QDir::toNativeSeparators(target)));
    }
  }
  ShowStatusMessageResetProgress(ok ? TR("done") : TR("canceled"));
  SetProgressText(QString());
  PrintSetup::drawingPrintRunning = false;
  return ok;
}
