#include "print/print.h"

#include "application/version.h"
#include "controls/uiresources.h"
#include "cstools.h"
#include "editor/displaydevice.h"
#include "editor/matrixpainter.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/dflayers.h"
#include "model/o_any.h"
#include "model/o_drawin.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "settings.h"
#include "UI/textwindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFont>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

const tPaperSize PaperSizeTable[PaperSizeCount] = {
    {5, "A0", "(841x1189 mm, 33.1x46.8 inch)"},
    {6, "A1", "(594x841 mm, 23.4x33.1 inch)"},
    {7, "A2", "(420x594 mm, 16.5x23.4 inch)"},
    {8, "A3", "(297x420 mm, 11.7x16.5 inch)"},
    {0, "A4", "(210x297 mm, 8.3x11.7 inch)"},
    {9, "A5", "(148x210 mm, 5.8x8.3 inch)"},
    {10, "A6", "(105x148 mm, 4.1x5.8 inch)"},
    {11, "A7", "(74x105 mm, 2.9x4.1 inch)"},
    {12, "A8", "(52x74 mm, 2.0x2.9 inch)"},
    {13, "A9", "(37x52 mm, 1.5x2.0 inch)"},
    {14, "B0", "(1000x1414 mm, 39.4x55.7 inch)"},
    {15, "B1", "(707x1000 mm, 27.8x39.4 inch)"},
    {17, "B2", "(500x707 mm, 19.7x27.8 inch)"},
    {18, "B3", "(353x500 mm, 13.9x19.7 inch)"},
    {19, "B4", "(250x353 mm, 9.8x13.9 inch)"},
    {1, "B5", "(176x250 mm, 6.9x9.8 inch)"},
    {20, "B6", "(125x176 mm, 4.9x6.9 inch)"},
    {21, "B7", "(88x125 mm, 3.5x4.9 inch)"},
    {22, "B8", "(62x88 mm, 2.4x3.5 inch)"},
    {23, "B9", "(44x62 mm, 1.7x2.4 inch)"},
    {16, "B10", "(31x44 mm, 1.2x1.7 inch)"},
    {24, "C5E", "(6.4x9 inch, 163x229 mm)"},
    {26, "DLE", "(4.3x8.7 inch, 110x220 mm)"},
    {4, "Executive", "(7.5x10 inch, 191x254 mm)"},
    {27, "Folio", "(8.3x13 inch, 210x330 mm)"},
    {28, "Ledger", "(17x11 inch, 432x279 mm)"},
    {3, "Legal", "(8.5x14 inch, 216x356 mm)"},
    {2, "Letter", "(8.5x11 inch, 216x279 mm)"},
    {29, "Tabloid", "(11x17 inch, 279x432 mm)"},
    {25, "Comm10E", "(4.1x9.5 inch, 105x241 mm)"},
    {CustomPaper, "Custom", ""},
};

namespace PrintSetup {
// Drawing units of a millimetre and of an inch.
constexpr double UnitsPerMm = 320000.0;
constexpr double UnitsPerInch = 8128000.0;
// Settings store lengths in 1/10000 mm.
constexpr int UnitsPerStoredLength = 32;
// The caption band: 5 mm.
constexpr double CaptionInches = 0.1968503937007874;
// Point size of the caption font for a band of one pixel at one dot per inch.
constexpr double CaptionPoints = 3.53553390593275 * 72;
// Tried scales of the page-limit search.
constexpr int HalvingBudget = 100;

QString FlagKey(const char* name)
{
  return QStringLiteral("Printer.") + QLatin1String(name);
}

// The four border keys, as the settings store lengths.
void StoreBorders(const cPrintSetup& setup)
{
  KelvoRc.SetInt(FlagKey("Border.Left"), setup.borderLeft / UnitsPerStoredLength);
  KelvoRc.SetInt(FlagKey("Border.Right"), setup.borderRight / UnitsPerStoredLength);
  KelvoRc.SetInt(FlagKey("Border.Top"), setup.borderTop / UnitsPerStoredLength);
  KelvoRc.SetInt(FlagKey("Border.Bottom"), setup.borderBottom / UnitsPerStoredLength);
}

bool drawingPrintRunning = false;
bool textPrintRunning = false;

cPrintSetup*& GlobalSetup()
{
  static cPrintSetup* setup = nullptr;
  return setup;
}

cPrintSetup* CreateSetup()
{
  auto* setup = new cPrintSetup;
  LoadPrintSettings(*setup);
  CheckPrinterBorders(*setup, false);
  return setup;
}

int ToPixels(int units, int dpi)
{
  return RoundToInt(units / UnitsPerInch * dpi);
}

bool IsPdfName(const QString& name)
{
  return GetFileExtension(name).compare(QLatin1String(".pdf"), Qt::CaseInsensitive) == 0;
}

// The output file changes under the printer without its output format.
void SetOutputFileKeepingFormat(QPrinter& printer, const QString& name)
{
  const QPrinter::OutputFormat format = printer.outputFormat();
  printer.setOutputFileName(name);
  printer.setOutputFormat(format);
}

// The schematic that the object belongs to, through its modules.
oSchematic* SchematicOf(oAny* object)
{
  for (oAny* owner = object; owner; owner = owner->Parent())
    if (oSchematic* schematic = owner->ToSchematic())
      return schematic;
  return nullptr;
}

oSchematicBase* SheetOwner(const oSheet* sheet)
{
  oAny* owner = sheet ? sheet->Parent() : nullptr;
  return owner ? owner->ToSchematicBase() : nullptr;
}
}  // namespace PrintSetup

// ---- setup ----

cPrintSetup::cPrintSetup() : QPrinter(QPrinter::HighResolution) {}

cTransformation cPrintSetup::GetTransformation() const
{
  cTransformation transformation;
  if (rotate)
    transformation.rotation = cRotation(mirror ? 3 * cRotation::QuarterTurn : cRotation::QuarterTurn);
  if (upsideDown)
    transformation.rotation.Concatenate(cRotation(cRotation::HalfTurn));
  transformation.UpdateSinCos();
  if (mirror)
    transformation.rotation.word ^= cRotation::MirrorBit;
  return transformation;
}

cPrintSetup& EnsurePrintSetup()
{
  cPrintSetup*& setup = PrintSetup::GlobalSetup();
  if (!setup)
    setup = PrintSetup::CreateSetup();
  return *setup;
}

cPrintSetup& GetProgramPrinter()
{
  return EnsurePrintSetup();
}

void ResetPrintSetup()
{
  cPrintSetup*& setup = PrintSetup::GlobalSetup();
  delete setup;
  setup = nullptr;
  setup = PrintSetup::CreateSetup();
}

bool IsKnownPrinter(const QString& name)
{
  return !name.isEmpty() && !QPrinterInfo::printerInfo(name).isNull();
}

bool SetPaperByName(QPrinter& printer, const QString& text)
{
  for (const tPaperSize& paper : PaperSizeTable) {
    if (paper.number != CustomPaper && text.compare(QLatin1String(paper.name), Qt::CaseInsensitive) == 0) {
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
  // A paper of no size is no paper at all.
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
    return QStringLiteral("%1x%2mm")
      .arg(QString::number(mm.width(), 'g', QLocale::FloatingPointShortest))
      .arg(QString::number(mm.height(), 'g', QLocale::FloatingPointShortest));
  }
  for (const tPaperSize& paper : PaperSizeTable)
    if (paper.number != CustomPaper && paper.number == int(size.id()))
      return QLatin1String(paper.name);
  return QString();
}

void LoadPrintSettings(cPrintSetup& setup)
{
  using PrintSetup::FlagKey;
  using PrintSetup::UnitsPerStoredLength;
  setup.customWidth = KelvoRc.GetInt(FlagKey("Custom.Width"), 2100000, false) * UnitsPerStoredLength;
  setup.customHeight = KelvoRc.GetInt(FlagKey("Custom.Height"), 2970000, false) * UnitsPerStoredLength;
  setup.borderLeft = KelvoRc.GetInt(FlagKey("Border.Left"), 0) * UnitsPerStoredLength;
  setup.borderRight = KelvoRc.GetInt(FlagKey("Border.Right"), 0) * UnitsPerStoredLength;
  setup.borderTop = KelvoRc.GetInt(FlagKey("Border.Top"), 0) * UnitsPerStoredLength;
  setup.borderBottom = KelvoRc.GetInt(FlagKey("Border.Bottom"), 0) * UnitsPerStoredLength;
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
    if (number == CustomPaper)
      setup.setPageSize(QPageSize(QSizeF(setup.customWidth / PrintSetup::UnitsPerMm, setup.customHeight / PrintSetup::UnitsPerMm),
                                  QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    else if (number >= 0 && number < CustomPaper)
      setup.setPageSize(QPageSize(QPageSize::PageSizeId(number)));
  }
  const int orientation = KelvoRc.GetInt(FlagKey("Orientation"), setup.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0);
  setup.setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
  setup.setFullPage(true);
}

void SavePrintSettings(cPrintSetup& setup)
{
  using PrintSetup::FlagKey;
  PrintSetup::StoreBorders(setup);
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
  // A PDF file keeps only its kind: the next print names its own file. Any other
  // output file is kept by its path, which names no printer when read again.
  QString name = setup.outputFileName();
  if (name.isEmpty())
    name = setup.printerName();
  else if (name.toLower().endsWith(QLatin1String(".pdf")))
    name = QStringLiteral("FILE:.pdf");
  KelvoRc.Set(FlagKey("Name"), name);
  KelvoRc.Set(FlagKey("Paper"), GetPaperName(setup));
  KelvoRc.SetInt(FlagKey("Orientation"), setup.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0);
}

void CheckPrinterBorders(cPrintSetup& setup, bool orientationChanged)
{
  using PrintSetup::UnitsPerInch;
  setup.setFullPage(false);
  const QRectF page = setup.pageRect(QPrinter::DevicePixel);
  const QRectF paper = setup.paperRect(QPrinter::DevicePixel);
  setup.setFullPage(true);
  const double dpiX = setup.logicalDpiX(), dpiY = setup.logicalDpiY();
  // In tenths of a millimetre, as the dialog shows them.
  const auto units = [](double pixels, double dpi) {
    const int exact = dpi > 0 ? RoundToInt(pixels / dpi * UnitsPerInch) : 0;
    return int(exact / PrintSetup::UnitsPerMm * 10 + 0.5) * 32000;
  };
  // Left, right, top, bottom.
  const int margins[4] = {units(page.left() - paper.left(), dpiX), units(paper.right() - page.right(), dpiX),
                          units(page.top() - paper.top(), dpiY), units(paper.bottom() - page.bottom(), dpiY)};
  if (orientationChanged) {
    std::swap(setup.borderLeft, setup.borderTop);
    std::swap(setup.borderRight, setup.borderBottom);
  }
  int* borders[4] = {&setup.borderLeft, &setup.borderRight, &setup.borderTop, &setup.borderBottom};
  bool smaller = false;
  for (int side = 0; side < 4; ++side)
    smaller = smaller || (*borders[side] != 0 && *borders[side] < margins[side]);
  if (smaller &&
      ShowMessage(mkWarning | mbYes | mbNo,
                  TR("The selected printer's borders are larger than the current values.\n\nAccept the larger values?")) != mbYes)
    return;
  for (int side = 0; side < 4; ++side)
    *borders[side] = std::max(*borders[side], margins[side]);
  PrintSetup::StoreBorders(setup);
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

// ---- page layout ----

namespace PrintSetup {
// What one scale needs: the drawing's size in pixels and the pages it takes.
struct tPageCount {
  int width = 0;
  int height = 0;
  int across = 1;
  int down = 1;
};

// At least one page each way; a printable area of nothing counts as one pixel, so
// that the count stays finite and only a page limit can stop it.
int PagesFor(double length, int printable)
{
  const double pages = std::ceil(length / std::max(printable, 1));
  return int(std::clamp(pages, 1.0, double(INT_MAX / 2)));
}

// Types whose objects the caption names beside the file.
bool IsCaptionType(const QString& type)
{
  static const QStringList types = {QStringLiteral("Sheet"),    QStringLiteral("Symbol"),  QStringLiteral("Package"),
                                    QStringLiteral("DeviceSet"), QStringLiteral("Package3d"), QStringLiteral("Module"),
                                    QStringLiteral("Library"),  QStringLiteral("Schematic"), QStringLiteral("Board")};
  return types.contains(type);
}

QString MakeCaption(const oAny* object, const cPrintSetup& setup, double scale, const QString& givenPrefix)
{
  QString caption = FormatDateTime(0);
  if (scale != 1)
    caption += QString::asprintf("  f=%1.2f", scale);
  if (setup.mirror)
    caption += QStringLiteral("  mirrored");
  const oDrawing* drawing = object ? object->GetOwnerDrawing() : nullptr;
  if (!drawing)
    return caption;
  QString file = drawing->GetFilePath();
  file.remove(QChar(1));
  caption += QStringLiteral("  ") + QDir::toNativeSeparators(file);
  if (!drawing->GetLibrary() && !drawing->GetSchematic())
    return caption;
  QString prefix = givenPrefix;
  const oAny* owner = object->Parent();
  if (prefix.isEmpty() && owner && owner->ToModule())
    prefix = owner->GetName() + QStringLiteral(": ");
  const QString type = object->GetTypeName();
  if (IsCaptionType(type))
    caption += QStringLiteral(" (") + prefix + type + QStringLiteral(": ") + object->GetName() + QLatin1Char(')');
  return caption;
}
}  // namespace PrintSetup

void ComputePageLayout(cPageLayout& layout, oAny* object, const cPrintSetup& setup, QPaintDevice* device,
                       const QString& prefix)
{
  using namespace PrintSetup;
  layout.object = object;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (setup.areaMode == 1) {
    x1 = setup.windowArea[0];
    y1 = setup.windowArea[3];
    x2 = setup.windowArea[2];
    y2 = setup.windowArea[1];
  } else if (object) {
    // An object without extent (an empty sheet) is printed as a point.
    const cBox box = object->GetBoundingBox();
    if (box.left <= box.right && box.bottom <= box.top) {
      x1 = box.left;
      y1 = box.bottom;
      x2 = box.right;
      y2 = box.top;
    }
  }
  const cTransformation turn = setup.GetTransformation();
  turn.TransformPoint(x1, y1);
  turn.TransformPoint(x2, y2);
  layout.areaLeft = std::min(x1, x2);
  layout.areaRight = std::max(x1, x2);
  layout.areaBottom = std::min(y1, y2);
  layout.areaTop = std::max(y1, y2);

  QPaintDevice* target = device ? device : const_cast<cPrintSetup*>(&setup);
  const int dpiX = target->logicalDpiX(), dpiY = target->logicalDpiY();
  if (dpiX == 0 || dpiY == 0)
    return;
  layout.borderLeft = ToPixels(setup.borderLeft, dpiX);
  layout.borderRight = ToPixels(setup.borderRight, dpiX);
  layout.borderTop = ToPixels(setup.borderTop, dpiY);
  layout.borderBottom = ToPixels(setup.borderBottom, dpiY);
  if (const auto* printer = dynamic_cast<const QPrinter*>(target)) {
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    layout.paperWidth = RoundToInt(paper.width());
    layout.paperHeight = RoundToInt(paper.height());
  } else {
    layout.paperWidth = target->width();
    layout.paperHeight = target->height();
  }
  layout.captionHeight = setup.caption ? dpiY * CaptionInches : 0;
  const bool landscape = setup.pageLayout().orientation() == QPageLayout::Landscape;
  const double factorX = landscape ? setup.calibrateY : setup.calibrateX;
  const double factorY = landscape ? setup.calibrateX : setup.calibrateY;
  const int printableWidth = layout.PrintableWidth(), printableHeight = layout.PrintableHeight();
  const double captionBand = std::ceil(layout.captionHeight);
  const auto count = [&](double scale) {
    tPageCount pages;
    pages.width = RoundToInt((double(layout.areaRight) - layout.areaLeft) / UnitsPerInch * scale * factorX * dpiX);
    pages.height = RoundToInt((double(layout.areaTop) - layout.areaBottom) / UnitsPerInch * scale * factorY * dpiY);
    pages.across = PagesFor(pages.width, printableWidth);
    pages.down = PagesFor(pages.height + captionBand, printableHeight);
    return pages;
  };

  double scale = setup.scale;
  tPageCount pages = count(scale);
  if (setup.pageLimit != 0) {
    // The largest scale whose pages keep within the limit, found by halving.
    double lower = 0, upper = setup.scale;
    int budget = HalvingBudget;
    for (bool first = true;; first = false) {
      if (double(pages.across) * pages.down <= setup.pageLimit) {
        if (first)
          break;
        if (upper - lower < 0.0001 || budget <= 0) {
          scale = std::floor(scale / 0.0001) / 10000;
          break;
        }
        lower = scale;
      } else {
        if (budget <= 0)
          break;
        upper = scale;
      }
      scale = (lower + upper) * 0.5;
      --budget;
      pages = count(scale);
    }
  }
  layout.scale = scale;
  layout.pagesAcross = pages.across;
  layout.pagesDown = pages.down;
  const tPageCount final = count(scale);
  layout.printWidth = final.width;
  layout.printHeight = final.height;
  layout.captionX = 0;
  layout.captionY = layout.pagesDown * printableHeight - RoundToInt(layout.captionHeight / 5);
  const int freeWidth = printableWidth * layout.pagesAcross - layout.printWidth;
  const int freeHeight = layout.pagesDown * printableHeight - int(captionBand) - layout.printHeight;
  layout.offsetX = setup.alignHorizontal < 0 ? 0 : setup.alignHorizontal > 0 ? freeWidth : freeWidth / 2;
  layout.offsetY = setup.alignVertical > 0 ? 0 : setup.alignVertical < 0 ? freeHeight : freeHeight / 2;
  layout.caption = setup.caption ? MakeCaption(object, setup, scale, prefix) : QString();
}

void ScaleLayout(cPageLayout& layout, double factor)
{
  for (int* value : {&layout.paperWidth, &layout.paperHeight, &layout.borderLeft, &layout.borderTop,
                     &layout.borderRight, &layout.borderBottom, &layout.offsetX, &layout.offsetY, &layout.printWidth,
                     &layout.printHeight, &layout.captionX, &layout.captionY})
    *value = RoundToInt(*value * factor);
  layout.captionHeight *= factor;
}

QPrinter* CreatePdfPrinter(const cPrintSetup& setup)
{
  auto* pdf = new QPrinter(QPrinter::HighResolution);
  pdf->setOutputFormat(QPrinter::PdfFormat);
  pdf->setOutputFileName(setup.outputFileName());
  pdf->setResolution(1200);
  const QPageSize paper = setup.pageLayout().pageSize();
  if (paper.id() == QPageSize::Custom)
    pdf->setPageSize(QPageSize(paper.size(QPageSize::Millimeter), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
  else
    pdf->setPageSize(QPageSize(paper.id()));
  pdf->setPageOrientation(setup.pageLayout().orientation());
  pdf->setFullPage(true);
  return pdf;
}

// ---- what is printed ----

cPrintContext::cPrintContext(oDrawing* drawing, const cPrintSetup& setup, cDisplayDevice* device) : drawing(drawing)
{
  if (!drawing)
    return;
  cLayerInfo& table = drawing->GetSettings().GetLayerInfo();
  saved = std::make_unique<cLayerInfo>(table);
  object = drawing->GetCurrentObject();
  if (!object)
    if (oSchematic* schematic = drawing->GetSchematic())
      object = schematic->GetSheet(1);
  if (oSheet* sheet = object ? object->ToSheet() : nullptr) {
    const cSheetID current = sheet->GetSheetID();
    cSheetID wanted = setup.previewSheet;
    if (wanted.number < 1)
      wanted = cSheetID(setup.firstSheet, current.module);
    if (wanted != current)
      if (oSchematic* schematic = PrintSetup::SchematicOf(sheet))
        if (oSheet* other = schematic->GetSheetByID(wanted))
          object = other;
  }
  if (!device || !object)
    return;
  drawing->FillDrawOptions(*device);
  // Only the layers of the printed kind of drawing count.
  uint8_t* flags = table.flags;
  for (int layer = 1; layer <= 99; ++layer)
    if (layer <= 80 || layer >= 88)
      flags[layer] &= uint8_t(~lfUsable);
  const bool boardSide = drawing->GetBoard() || object->ToPackage();
  for (int layer = 1; layer <= 255; ++layer) {
    const bool foreign = boardSide ? (layer >= 88 && layer <= 99) : layer <= 80;
    if (!foreign)
      flags[layer] |= lfUsable;
  }
  if (setup.solid)
    std::fill(table.fill + 1, table.fill + 256, uint8_t(1));
}

cPrintContext::~cPrintContext()
{
  if (saved)
    drawing->GetSettings().GetLayerInfo() = *saved;
}

bool PrintObjectLayers(AnyPlotDevice& device, oAny* object, bool mirror, int pageIndex, int pageCount)
{
  oDrawing* drawing = object ? object->GetOwnerDrawing() : nullptr;
  if (!drawing)
    return true;
  cDrawingSettings& settings = drawing->GetSettings();
  uint8_t* flags = settings.GetLayerInfo().flags;
  uint8_t saved[256];
  std::memcpy(saved, flags, sizeof saved);
  const auto shown = [&saved](int layer) { return (saved[layer] & 0x07) == 0x07; };
  const auto counts = [&](int layer) { return shown(layer) && drawing->FindLayerByNumber(layer); };
  const bool padsShown = shown(17), viasShown = shown(18);
  cLayerSequence order(mirror, false);
  int layerCount = 0;
  bool copper = false;
  for (int layer = order.Next(); layer >= 0; layer = order.Next())
    if (counts(layer)) {
      ++layerCount;
      copper = copper || layer <= 16;
    }
  order.Reset();
  bool ok = true;
  int done = 0;
  for (int layer = order.Next(); layer >= 0 && ok; layer = order.Next()) {
    if (!counts(layer) || (copper && (layer == 17 || layer == 18)))
      continue;
    for (int i = 0; i < 256; ++i)
      flags[i] &= uint8_t(~0x07);
    flags[layer] |= 0x07;
    if (!CheckForCancel()) {
      ok = false;
      break;
    }
    object->Draw(device, &settings, IdentityTransformation);
    if (layer <= 16) {
      // The pads and vias once more on this copper layer, without its own objects.
      if (padsShown)
        flags[17] |= 0x07;
      if (viasShown)
        flags[18] |= 0x07;
      flags[layer] &= uint8_t(~lfUsable);
      object->Draw(device, &settings, IdentityTransformation);
    }
    ++done;
    SetProgress(pageCount * layerCount, pageIndex * layerCount + done);
  }
  std::memcpy(flags, saved, sizeof saved);
  return ok;
}

// ---- printing a drawing ----

namespace PrintSetup {
// One run of a drawing print on an open painter: the objects one after the other, each
// from a new sheet of paper, each over the pages of its own layout.
class cDrawingPrint
{
public:
  cDrawingPrint(cPrintSetup& setup, QPrinter& printer, bool toPdf, cDisplayDevice& device,
                cMatrixPainter& painter, const QFont& captionFont)
      : setup(setup), printer(printer), toPdf(toPdf), device(device), painter(painter), captionFont(captionFont)
  {
  }

  // The object, and for a schematic sheet the sheets as the setup chooses them.
  bool PrintSelection(oAny* object);

private:
  int RangeFirst(const oSheet* sheet) const;
  // The object, and for a sheet the sheets after it up to the range's end.
  bool PrintObject(oAny* object, const QString& prefix);
  bool PrintPages(const cPageLayout& layout);
  // Each instance of the module (of every module when module is null) as a module of
  // its own, its sheets from the range's first one.
  bool PrintInstances(oSchematic* schematic, const oModule* module, int firstSheet);

  cPrintSetup& setup;
  QPrinter& printer;
  bool toPdf;
  cDisplayDevice& device;
  cMatrixPainter& painter;
  QFont captionFont;
  bool firstPaper = true;
};

int cDrawingPrint::RangeFirst(const oSheet* sheet) const
{
  if (setup.firstSheet >= 1)
    return setup.firstSheet;
  return setup.allSheets ? 1 : sheet->GetNumber();
}

bool cDrawingPrint::PrintSelection(oAny* object)
{
  oSheet* sheet = object->ToSheet();
  if (!sheet)
    return PrintObject(object, QString());
  oSchematic* schematic = SchematicOf(sheet);
  oSchematicBase* owner = SheetOwner(sheet);
  const oModule* module = owner ? owner->ToModule() : nullptr;
  const bool hierarchy = setup.hierarchy && (setup.allSheets || module);
  const int first = RangeFirst(sheet);
  if (schematic && setup.allSheets) {
    if (!PrintObject(schematic->GetSheet(1), QString()))
      return false;
    if (hierarchy)
      return PrintInstances(schematic, nullptr, first);
    for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetModules())); oAny* entry = it.Current(); it.Next())
      if (oModule* each = entry->ToModule())
        if (!PrintObject(each->GetSheet(first), QString()))
          return false;
    return true;
  }
  if (schematic && hierarchy)
    return PrintInstances(schematic, module, first);
  return PrintObject(sheet, QString());
}

bool cDrawingPrint::PrintInstances(oSchematic* schematic, const oModule* module, int firstSheet)
{
  cModInstPaths& paths = schematic->GetModInstPaths();
  paths.Begin(schematic);
  while (paths.Next()) {
    const cModInstPath path = paths.Current();
    oModule* pathModule = path.empty() || !path.front() ? nullptr : path.front()->GetModule();
    if (!pathModule || (module && pathModule != module))
      continue;
    QString prefix = pathModule->GetName();
    for (auto instance = path.rbegin(); instance != path.rend(); ++instance)
      prefix += QStringLiteral(" - ") + (*instance)->GetName();
    prefix += QStringLiteral(": ");
    // The copy stands for this instance only and goes before the next one is made.
    std::unique_ptr<oModule> copy(pathModule->CreateInstanceCopy(path));
    if (!copy)
      continue;
    copy->SetOwner(schematic);
    if (!PrintObject(copy->GetSheet(firstSheet), prefix))
      return false;
  }
  return true;
}

bool cDrawingPrint::PrintObject(oAny* object, const QString& prefix)
{
  while (object) {
    if (!firstPaper && !printer.newPage())
      return false;
    firstPaper = false;
    cPageLayout layout;
    ComputePageLayout(layout, object, setup, &printer, prefix);
    if (!PrintPages(layout))
      return false;
    const oSheet* sheet = object->ToSheet();
    const oSchematicBase* owner = SheetOwner(sheet);
    object = owner && sheet->GetNumber() < setup.lastSheet ? owner->GetSheet(sheet->GetNumber() + 1) : nullptr;
  }
  return true;
}

// Keeps the object the current one of the drawing settings for one page.
class cCurrentObjectScope
{
public:
  cCurrentObjectScope(cDrawingSettings& settings, oAny* object) : settings(settings), saved(settings.currentObject)
  {
    settings.currentObject = object;
  }
  ~cCurrentObjectScope() { settings.currentObject = saved; }
  cCurrentObjectScope(const cCurrentObjectScope&) = delete;
  cCurrentObjectScope& operator=(const cCurrentObjectScope&) = delete;

private:
  cDrawingSettings& settings;
  oAny* saved;
};

bool cDrawingPrint::PrintPages(const cPageLayout& layout)
{
  oDrawing* drawing = layout.object ? layout.object->GetOwnerDrawing() : nullptr;
  const int width = layout.PrintableWidth(), height = layout.PrintableHeight();
  // Borders that leave nothing of the paper would give pages without end.
  if (!drawing || width <= 0 || height <= 0)
    return false;
  cDrawingSettings& settings = drawing->GetSettings();
  const oSheet* sheet = layout.object->ToSheet();
  const int total = layout.pagesAcross * layout.pagesDown;
  QPainter& qt = painter.Painter();
  int number = 1;
  for (int row = layout.pagesDown - 1; row >= 0; --row) {
    for (int column = 0; column < layout.pagesAcross; ++column, ++number) {
      device.SetViewport(&settings.GetLayerInfo(), layout.areaLeft, layout.areaBottom, layout.areaRight, layout.areaTop,
                         layout.printWidth, layout.printHeight);
      cCurrentObjectScope current(settings, layout.object);
      const QString status = sheet ? TR("Sheet %1, page %2 of %3").arg(sheet->GetNumber()).arg(number).arg(total)
                                   : TR("Page %1 of %2").arg(number).arg(total);
      if (!ShowStatusMessage(status))
        return false;
      if (number > 1 && !printer.newPage())
        return false;
      qt.resetTransform();
      qt.setClipRect(QRect(layout.borderLeft, layout.borderTop, width, height), Qt::ReplaceClip);
      qt.translate(layout.borderLeft, layout.borderTop);
      qt.translate(-width * column, -height * row);
      if (setup.caption) {
        // Only the bottom row reaches the caption's line of the canvas.
        qt.save();
        qt.setPen(QPen(Qt::black));
        qt.setFont(captionFont);
        qt.drawText(layout.captionX, layout.captionY, layout.caption);
        qt.restore();
      }
      qt.translate(layout.offsetX, layout.offsetY);
      qt.setClipRect(QRect(0, 0, layout.printWidth, layout.printHeight), Qt::IntersectClip);
      if (!toPdf) {
        // Some printer drivers skip a page they take for empty; a white line across
        // the drawing keeps it.
        qt.setPen(QPen(Qt::white));
        const auto diagonal = [&qt](int x1, int y1, int x2, int y2) {
          if (x1 == x2 && y1 == y2)
            ++x2;
          qt.drawLine(x1, y1, x2, y2);
        };
        diagonal(0, 0, layout.printWidth, layout.printHeight);
        diagonal(layout.printWidth, 0, 0, layout.printHeight);
      }
      qt.setPen(QPen(Qt::black));
      painter.SetMatrix(QMatrix(), false);
      device.SetPainter(&painter);
      const bool drawn = PrintObjectLayers(device, layout.object, setup.mirror, number - 1, total);
      device.SetPainter(nullptr);
      if (!drawn)
        return false;
    }
  }
  return true;
}

// The pages of the drawing on the printer, which begins and ends painting here.
bool PaintDrawing(cPrintSetup& setup, QPrinter& printer, bool toPdf, cDisplayDevice& device, oAny* object)
{
  cPageLayout layout;
  ComputePageLayout(layout, object, setup, &printer, QString());
  QFont captionFont;
  if (setup.caption) {
    captionFont = *cUiResourcesTools::Instance().GetCamFont();
    if (printer.logicalDpiY() > 0)
      captionFont.setPointSizeF(std::max(1.0, layout.captionHeight * CaptionPoints / 5 / printer.logicalDpiY()));
  }
  cMatrixPainter painter(&printer);
  if (!painter.Painter().isActive())
    return false;
  cDrawingPrint run(setup, printer, toPdf, device, painter, captionFont);
  const bool ok = run.PrintSelection(object);
  if (!ok)
    printer.abort();
  painter.Painter().end();
  return ok;
}

// The print into the setup's printer or output file, the file only replaced by a
// finished print.
bool RunDrawingPrint(oDrawing& drawing, cPrintSetup& setup)
{
  cDisplayDevice device(setup.GetTransformation(), setup.black);
  cPrintContext context(&drawing, setup, &device);
  oAny* object = context.GetObject();
  if (!object)
    return false;
  const QString target = setup.outputFileName();
  QString temporary;
  std::unique_ptr<QPrinter> pdf;
  if (!target.isEmpty()) {
    temporary = target + QLatin1Char('.') + QString::number(QCoreApplication::applicationPid());
    SetOutputFileKeepingFormat(setup, temporary);
    if (IsPdfName(target))
      pdf.reset(CreatePdfPrinter(setup));
  }
  QPrinter& printer = pdf ? *pdf : setup;
  if (drawing.GetLibrary())
    printer.setDocName(object->GetName());
  else
    printer.setDocName(GetFileNamePart(drawing.GetFilePath()).remove(QChar(1)));
  printer.setCreator(GetProgramBanner());
  bool ok = PaintDrawing(setup, printer, pdf != nullptr, device, object);
  if (!target.isEmpty()) {
    SetOutputFileKeepingFormat(setup, target);
    if (ok && MoveFileOver(temporary, target)) {
      NotifyFileChanged(target);
    } else {
      QFile::remove(temporary);
      ShowError(TR("Can't write output file '%1'").arg(QDir::toNativeSeparators(target)));
      ok = false;
    }
  }
  return ok;
}
}  // namespace PrintSetup

namespace PrintSetup {
// One print run from its mark to "done" or "canceled", under the busy cursor and the
// progress caption "Printing".
class cPrintRun
{
public:
  explicit cPrintRun(bool& running) : running(running)
  {
    running = true;
    SetProgressText(TR("Printing"));
    ShowStatusMessage(QStringLiteral("..."));
  }
  cPrintRun(const cPrintRun&) = delete;
  cPrintRun& operator=(const cPrintRun&) = delete;
  bool Finish(bool ok)
  {
    running = false;
    ShowStatusMessageResetProgress(ok ? TR("done") : TR("canceled"));
    SetProgressText(QString());
    return ok;
  }

private:
  bool& running;
  cBusyCursor busy{true};
};
}  // namespace PrintSetup

bool PrintDrawing(oDrawing* drawing)
{
  if (PrintSetup::drawingPrintRunning)
    return false;
  PrintSetup::cPrintRun run(PrintSetup::drawingPrintRunning);
  return run.Finish(drawing && PrintSetup::RunDrawingPrint(*drawing, EnsurePrintSetup()));
}

// ---- printing text ----

bool PrintText(const QString& fileName, const QString& text, const QFont& font)
{
  using namespace PrintSetup;
  if (textPrintRunning)
    return false;
  cPrintRun run(textPrintRunning);
  const QString date = FormatDateTime(0);
  cPrintSetup& setup = EnsurePrintSetup();
  std::unique_ptr<QPrinter> pdf(IsPdfName(setup.outputFileName()) ? CreatePdfPrinter(setup) : nullptr);
  QPrinter& printer = pdf ? *pdf : setup;
  QPainter painter;
  bool ok = painter.begin(&printer);
  if (ok) {
    const int dpiX = printer.logicalDpiX(), dpiY = printer.logicalDpiY();
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const int left = ToPixels(setup.borderLeft, dpiX), right = ToPixels(setup.borderRight, dpiX);
    const int top = ToPixels(setup.borderTop, dpiY), bottom = ToPixels(setup.borderBottom, dpiY);
    const int captionHeight = setup.caption ? RoundToInt(CaptionInches * dpiY) : 0;
    const int gap = RoundToInt(captionHeight / 5.0);
    const int edge = RoundToInt(paper.width()) - right;
    const int baseline = RoundToInt(paper.height()) - bottom - gap;
    const int limit = baseline - captionHeight;
    const int width = edge - left + 1;
    // Carriage returns and line feeds each end a line; an empty line keeps its height.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]")));
    for (QString& line : lines)
      if (line.isEmpty())
        line = QStringLiteral(" ");
    const int flags = setup.wrap ? (Qt::TextWordWrap | Qt::TextDontClip) : int(Qt::TextDontClip);
    painter.setFont(font);
    const auto lineRect = [&](int y) { return QRect(left, y, width, INT_MAX / 4); };
    const auto height = [&](const QString& line, int y) {
      return painter.boundingRect(lineRect(y), flags, line).height();
    };
    // A line taller than the body starts its own page and runs over the bottom; it
    // never pushes an empty page ahead of it.
    const auto breaks = [&](int y, int h) { return y + h > limit && y > top; };
    int pages = 1;
    for (int y = top, i = 0; i < lines.size(); ++i) {
      const int h = height(lines[i], y);
      if (breaks(y, h)) {
        ++pages;
        y = top + h;
      } else {
        y += h;
      }
    }
    QFont captionFont = *cUiResourcesTools::Instance().GetCamFont();
    if (dpiY > 0)
      captionFont.setPointSizeF(std::max(1.0, gap * CaptionPoints / dpiY));
    int page = 1;
    int y = top;
    for (int i = 0; i < lines.size() && ok; ++i) {
      const int h = height(lines[i], y);
      const bool newPage = breaks(y, h);
      if (newPage) {
        SetProgress(pages, page);
        ok = printer.newPage();
        y = top;
        ++page;
      }
      if (ok && (i == 0 || newPage)) {
        if (!ShowStatusMessage(TR("Page %1 of %2").arg(page).arg(pages))) {
          ok = false;
          break;
        }
        if (setup.caption) {
          painter.setPen(QPen(Qt::black));
          painter.setFont(captionFont);
          painter.drawText(left, baseline,
                           date + QString::asprintf("  %d of %d  ", page, pages) + QDir::toNativeSeparators(fileName));
        }
        painter.setPen(QPen(Qt::black));
        painter.setFont(font);
      }
      if (ok)
        painter.drawText(lineRect(y), flags, lines[i]);
      y += h;
    }
    if (!ok)
      printer.abort();
    painter.end();
  }
  pdf.reset();
  return run.Finish(ok);
}
