/*
 * Prints drawings and text, and lets the user set up and preview the print, through one shared
 * printer setup that is made on first use. The dialog writes its controls into that setup and the
 * settings store at each accepted step, so the print functions need only the setup and not the
 * dialog. A drawing print picks an object and its layers, computes a page layout for it, and
 * paints the layout page by page and layer by layer. The preview uses the same layout, scaled down
 * to the widget. Both change the drawing's layer flags and put them back.
 */
#include "print/print.h"

#include "application/version.h"
#include "controls/uiresources.h"
#include "cstools.h"
#include "dialogs/filedialog.h"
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

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSizePolicy>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

// The number is cast to a Qt page size id where it is used, so it must agree with Qt's
// enumeration. The name is what the settings store, and the order of the rows is the order in the
// dialog's list. The custom row has no fixed size, and the loops over this table skip it by its
// number.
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
// Lengths become pixels by way of inches: 25.4 mm times 320000 units gives these 8128000 units.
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
  // One stored step is 32 units: a border of 5 mm is 1600000 units and is stored as 50000.
  // LoadPrintSettings multiplies by the same factor, so both must change together.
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

// The order matters: the border check asks the printer for its margins, and these depend on the
// printer, paper and orientation that LoadPrintSettings has just chosen. The check can ask a
// question, so the first use of the setup may already bring up a message box.
cPrintSetup* CreateSetup()
{
  auto* setup = new cPrintSetup;
  LoadPrintSettings(*setup);
  CheckPrinterBorders(*setup, false);
  return setup;
}

// A border of 5 mm, 1600000 units, at 1200 dpi is 1600000 / 8128000 * 1200 = 236.2, so 236 pixels.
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
  // setOutputFileName can switch the format by the suffix of the name. A temporary name such as
  // "amp.pdf.4711" ends differently from its target, so the format is saved first and set again
  // after the name.
  const QPrinter::OutputFormat format = printer.outputFormat();
  printer.setOutputFileName(name);
  printer.setOutputFormat(format);
}

// The schematic that the object belongs to, through its modules.
oSchematic* SchematicOf(oAny* object)
{
  // Starts with the object itself and climbs the parents until one is a schematic, so a sheet
  // inside a module gets past the module. Null when the object is null or no parent is a
  // schematic.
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

// Builds the turn from three flags: rotate gives a quarter turn and upsideDown adds a half turn,
// so both together make three quarters. With mirror the quarter turn goes the other way round, as
// three quarters. The mirror bit is flipped only after UpdateSinCos has run.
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

// Throws the shared setup away and loads a new one. This invalidates references that
// EnsurePrintSetup gave out earlier, among them the border variables that an open print dialog
// edits. The pointer is cleared in between, so it does not refer to the deleted object while the
// settings load.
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

// Tries the table's names first, in any case, then a size such as "100x150mm" or "8.5x11in".
// Returns false and leaves the printer's paper alone when the text is neither; "Custom" by itself
// is not accepted, as it gives no size.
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
  // ExactMatch keeps Qt from replacing a size that is merely close to a standard paper by that
  // paper.
  printer.setPageSize(QPageSize(QSizeF(width, height), mm ? QPageSize::Millimeter : QPageSize::Inch, QString(),
                                QPageSize::ExactMatch));
  return true;
}

// The counterpart of SetPaperByName: a custom size comes out in the form that method reads, with
// as many digits as the number needs to survive the way back. Gives an empty string for a Qt paper
// that the table does not hold; LoadPrintSettings then falls back to the numeric key.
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

// The order matters: output file or printer first, then paper and orientation, which are set on
// that printer. An output file already set wins over the stored name, so a reload does not drop
// it. allSheets is reset because it is not stored.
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
  // "FILE:" marks the rest as an output file, so "FILE:.pdf" sets ".pdf", a kind without a name.
  // SelectPrinter later recognises that by its empty base name.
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
    // Reached only without a stored paper name. The printer's present paper is the default, so
    // without this key the paper stays as it is; numbers outside the valid range are ignored.
    const int number = KelvoRc.GetInt(FlagKey("PaperSize"), int(setup.pageLayout().pageSize().id()));
    if (number == CustomPaper)
      setup.setPageSize(QPageSize(QSizeF(setup.customWidth / PrintSetup::UnitsPerMm, setup.customHeight / PrintSetup::UnitsPerMm),
                                  QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    else if (number >= 0 && number < CustomPaper)
      setup.setPageSize(QPageSize(QPageSize::PageSizeId(number)));
  }
  const int orientation = KelvoRc.GetInt(FlagKey("Orientation"), setup.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0);
  setup.setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
  // With full page the painter's origin is the corner of the paper, not of the printable area. The
  // layout adds the borders itself and depends on this.
  setup.setFullPage(true);
}

// Writes what LoadPrintSettings reads back, so a new setting has to be added to both. The factors
// keep six significant digits: 0.33333333 comes back as 0.333333.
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

// Measures the edges the printer itself cannot reach. Qt reports the reduced page only with full
// page off, so it is switched off for the two queries and then on again, which the layout needs.
// The results are left, right, top, bottom; CheckPrinterBorders and the dialog index them that
// way.
void GetPrinterMargins(cPrintSetup& setup, int margins[4])
{
  using PrintSetup::UnitsPerInch;
  setup.setFullPage(false);
  const QRectF page = setup.pageRect(QPrinter::DevicePixel);
  const QRectF paper = setup.paperRect(QPrinter::DevicePixel);
  setup.setFullPage(true);
  const double dpiX = setup.logicalDpiX(), dpiY = setup.logicalDpiY();
  // In tenths of a millimetre, as the dialog shows them.
  const auto units = [](double pixels, double dpi) {
    // A margin of 4.23 mm is 1353600 units; in tenths of a millimetre that is 42.3, plus 0.5 and
    // cut gives 42, and times 32000 gives 1344000 units, 4.2 mm. A device without a resolution
    // yields 0.
    const int exact = dpi > 0 ? RoundToInt(pixels / dpi * UnitsPerInch) : 0;
    return int(exact / PrintSetup::UnitsPerMm * 10 + 0.5) * 32000;
  };
  margins[0] = units(page.left() - paper.left(), dpiX);
  margins[1] = units(paper.right() - page.right(), dpiX);
  margins[2] = units(page.top() - paper.top(), dpiY);
  margins[3] = units(paper.bottom() - page.bottom(), dpiY);
}

// Raises borders that are smaller than the printer's margins. A border of 0 counts as not set and
// by itself raises no question; one that was set but is too small is raised only after a yes. On
// another answer nothing is raised and nothing is stored.
void CheckPrinterBorders(cPrintSetup& setup, bool orientationChanged)
{
  int margins[4];
  GetPrinterMargins(setup, margins);
  if (orientationChanged) {
    // When the paper turns, the borders turn with it: left trades with top and right with bottom,
    // before they are compared with the margins of the new orientation.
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
  // 2500 pixels on a printable 1000 give 3 pages. The limits are applied before the conversion, as
  // a double beyond the int range has no defined int value.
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

// Puts the caption together from left to right: date, scale if it is not 1, "mirrored", the file,
// and in brackets module, type and name, as in "(AMP: Sheet: 2)". Without a drawing it ends before
// the file, and the brackets are added only for drawings with a library or a schematic.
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

// Works out how the object lies on paper. The pages form one large canvas of printable areas laid
// edge to edge; the offsets and the caption position are pixels on that canvas. Without a device
// the setup itself is measured, which the dialog uses. With a resolution of zero it returns early,
// having set only the object and the area.
void ComputePageLayout(cPageLayout& layout, oAny* object, const cPrintSetup& setup, QPaintDevice* device,
                       const QString& prefix)
{
  using namespace PrintSetup;
  layout.object = object;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (setup.areaMode == 1) {
    // The window is stored as left, top, right, bottom, while the corners here are lower left and
    // upper right.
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
  // A turn or mirroring can swap the corners, so the sides are sorted again afterwards.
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
  // The calibration belongs to the axes of the paper in portrait; in landscape the two factors
  // trade places.
  const double factorX = landscape ? setup.calibrateY : setup.calibrateX;
  const double factorY = landscape ? setup.calibrateX : setup.calibrateY;
  const int printableWidth = layout.PrintableWidth(), printableHeight = layout.PrintableHeight();
  const double captionBand = std::ceil(layout.captionHeight);
  // 100 mm are 32000000 units or 3.937 inches; at scale 2 and 600 dpi this makes 4724 pixels, and
  // 5 pages on a printable width of 1000. The caption's band is added once to the height of the
  // drawing, not to each page, because only the bottom row carries the caption. The subtraction is
  // done in double, as a very large area would overflow an int.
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
      // Here lower is a scale known to fit, at first 0, and upper one known not to fit. Each round
      // tests the middle and moves one end: with 1 asked for and 0.7 possible, the tries are 1,
      // 0.5, 0.75, 0.625 and so on. A scale that fits at once is kept unrounded. The product is
      // taken in double because it can exceed an int.
      if (double(pages.across) * pages.down <= setup.pageLimit) {
        if (first)
          break;
        if (upper - lower < 0.0001 || budget <= 0) {
          // Cut down, not rounded, to four decimals, so the drawing cannot grow past the scale
          // that was found to fit: 0.70716 becomes 0.7071.
          scale = std::floor(scale / 0.0001) / 10000;
          break;
        }
        lower = scale;
      } else {
        // The budget ends the search when no scale can meet the limit, as when the caption's band
        // alone takes more pages than allowed; the last tried scale then stays.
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
  // The size is counted again because the scale may have been cut down after the last count.
  const tPageCount final = count(scale);
  layout.printWidth = final.width;
  layout.printHeight = final.height;
  layout.captionX = 0;
  // The baseline of the caption lies a fifth of its band above the bottom of the last page row.
  layout.captionY = layout.pagesDown * printableHeight - RoundToInt(layout.captionHeight / 5);
  const int freeWidth = printableWidth * layout.pagesAcross - layout.printWidth;
  const int freeHeight = layout.pagesDown * printableHeight - int(captionBand) - layout.printHeight;
  // Pixels grow downwards, so a positive vertical alignment, top, means offset 0, and a negative
  // one, bottom, puts the whole free height above the drawing. Centred drawings get half of the
  // free space on each side.
  layout.offsetX = setup.alignHorizontal < 0 ? 0 : setup.alignHorizontal > 0 ? freeWidth : freeWidth / 2;
  layout.offsetY = setup.alignVertical > 0 ? 0 : setup.alignVertical < 0 ? freeHeight : freeHeight / 2;
  layout.caption = setup.caption ? MakeCaption(object, setup, scale, prefix) : QString();
}

// The preview uses this to bring a printer layout down to the screen. Only pixel measures are
// scaled; the area in drawing units, the page counts and the scale factor keep their values. A new
// pixel field of the layout has to be added here too, or the preview would use it at printer size.
void ScaleLayout(cPageLayout& layout, double factor)
{
  for (int* value : {&layout.paperWidth, &layout.paperHeight, &layout.borderLeft, &layout.borderTop,
                     &layout.borderRight, &layout.borderBottom, &layout.offsetX, &layout.offsetY, &layout.printWidth,
                     &layout.printHeight, &layout.captionX, &layout.captionY})
    *value = RoundToInt(*value * factor);
  layout.captionHeight *= factor;
}

// Makes a separate printer for PDF output with the setup's file, paper and orientation. The caller
// owns the result. The file name is taken over now, so the setup must already hold the name to
// write to; RunDrawingPrint therefore puts in its temporary name first.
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
  // The layer table is copied before the first change, and the destructor writes the copy back. So
  // the drawing must outlive the context, and changes made to the table meanwhile are lost.
  saved = std::make_unique<cLayerInfo>(table);
  object = drawing->GetCurrentObject();
  if (!object)
    if (oSchematic* schematic = drawing->GetSchematic())
      object = schematic->GetSheet(1);
  // Chooses which sheet is meant: the preview's sheet if one is set, otherwise the first sheet of
  // the range in the module of the current sheet. If that sheet is not found, the current one
  // stays.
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
  // Layers 1 to 80 and 88 to 99 first lose the usable flag, then those of the printed kind get it
  // back. A board or package ends up with 1 to 87 and 100 to 255, another object with 81 to 255.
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

// Draws the object once per shown layer with only that layer switched on, so the layers reach the
// paper in the order of cLayerSequence. The flags are changed in the drawing itself, so a cancel
// leaves the loop with break and still passes the memcpy that restores them. Returns false only on
// a cancel; an object without a drawing counts as done.
bool PrintObjectLayers(AnyPlotDevice& device, oAny* object, bool mirror, int pageIndex, int pageCount)
{
  oDrawing* drawing = object ? object->GetOwnerDrawing() : nullptr;
  if (!drawing)
    return true;
  cDrawingSettings& settings = drawing->GetSettings();
  uint8_t* flags = settings.GetLayerInfo().flags;
  uint8_t saved[256];
  std::memcpy(saved, flags, sizeof saved);
  // A layer is shown when its three low bits are all set. The test reads the saved copy, because
  // the live flags are rewritten for each layer.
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
    // With copper present, layers 17 and 18 are not drawn on their own, as they come along with
    // each copper layer below. Without it they are drawn like the others.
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
    // 3 pages of 10 layers make 30 steps, and the fourth layer on the second page is step 14.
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
  // Beginning to paint opens the first page, so newPage is called only before the second and later
  // objects; a call for the first would leave an empty sheet of paper.
  bool firstPaper = true;
};

// A first sheet of 1 or more comes from the chosen range. Without one, a print of all sheets
// starts at 1 and any other at the sheet itself.
int cDrawingPrint::RangeFirst(const oSheet* sheet) const
{
  if (setup.firstSheet >= 1)
    return setup.firstSheet;
  return setup.allSheets ? 1 : sheet->GetNumber();
}

// An object that is not a sheet is printed as it is. For all sheets the schematic's own come
// first, then those of the modules, either once per module or, with hierarchy, once per instance.
// Otherwise hierarchy counts only for a sheet inside a module. A false from any step ends the
// print.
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
    // The path is read from back to front: for an instance B2 of module AMP with the path B2, A1
    // the prefix is "AMP - A1 - B2: ". In the caption it takes the place of the plain module name.
    QString prefix = pathModule->GetName();
    for (auto instance = path.rbegin(); instance != path.rend(); ++instance)
      prefix += QStringLiteral(" - ") + (*instance)->GetName();
    prefix += QStringLiteral(": ");
    // The copy stands for this instance only and goes before the next one is made.
    std::unique_ptr<oModule> copy(pathModule->CreateInstanceCopy(path));
    if (!copy)
      continue;
    // The copy is put under the schematic before it is printed, because the print looks up the
    // parents and the drawing of its sheets.
    copy->SetOwner(schematic);
    if (!PrintObject(copy->GetSheet(firstSheet), prefix))
      return false;
  }
  return true;
}

// For a sheet this prints the following ones too, up to lastSheet: starting at 2 with lastSheet 4
// it prints 2, 3 and 4. Each sheet gets its own layout, since size, scale and number of pages can
// differ. A null object prints nothing and counts as success.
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
    // An object that is not a sheet has no owner here, so the loop ends after one round. A
    // lastSheet beyond the end relies on GetSheet giving null there.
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

// Prints the canvas of one layout, the bottom row first and each row from left to right. The
// caller has opened the first page already, so newPage is called only from the second on. Returns
// false when the user cancels, a page cannot be opened, the borders leave no room or there is no
// drawing.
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
      // Each page starts from a fresh transformation. The clip is set to the printable area while
      // the origin is still the paper's corner; only then is the canvas moved, by -1000 for column
      // 1 of a printable width of 1000. Setting the clip after the shift would keep the wrong
      // part.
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
      // Limits the drawing to its own rectangle within the page, so that objects reaching over a
      // print window are cut there. It comes after the caption, which lies below the rectangle and
      // would be cut off.
      qt.setClipRect(QRect(0, 0, layout.printWidth, layout.printHeight), Qt::IntersectClip);
      if (!toPdf) {
        // Some printer drivers skip a page they take for empty; a white line across
        // the drawing keeps it.
        qt.setPen(QPen(Qt::white));
        // A drawing without extent would give a line from a point to itself; one more pixel makes
        // it a real line.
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
  // This layout serves only to size the caption font; PrintObject computes one for each object it
  // prints.
  ComputePageLayout(layout, object, setup, &printer, QString());
  QFont captionFont;
  if (setup.caption) {
    captionFont = *cUiResourcesTools::Instance().GetCamFont();
    // A band of 5 mm gives 0.19685 * 254.56 / 5, about 10 points, whatever the resolution. The
    // lower bound keeps the size positive, which Qt demands.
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
    // The print goes to a name beside the target with the process number added, such as
    // "amp.pdf.4711". An earlier file thus stays whole until the new one is finished, and two
    // running programs do not share a temporary file. The setup has to carry this name before
    // CreatePdfPrinter takes it over.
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
    // The setup gets its real file name back whether or not the print worked; otherwise the dialog
    // and the next print would see the temporary one. Painting has ended by now, so the file is
    // complete when it is moved.
    SetOutputFileKeepingFormat(setup, target);
    if (ok && MoveFileOver(temporary, target)) {
      NotifyFileChanged(target);
    } else {
      QFile::remove(temporary);
      ShowError(TR("Can't write output file '%1'").arg(QDir::toNativeSeparators(target)));
      NoteOutputNotWritten(target);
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
  // The constructor sets the mark, and only Finish and Refuse clear it; there is no destructor
  // that would. Each path after it has to end in one of the two, or later prints of that kind
  // would be turned away.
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
  // A run that cannot begin says why where the user looks, the status line, and on
  // standard error, where a run from the command line shows it; that run fails.
  bool Refuse(const QString& reason)
  {
    running = false;
    ShowStatusMessageResetProgress(reason);
    SetProgressText(QString());
    WriteOnConsole(reason);
    NoteUnattendedRunFailure();
    return false;
  }

private:
  bool& running;
  cBusyCursor busy{true};
};

// Pages without an output file go to the setup's printer. Without one (none installed,
// or the one chosen gone) the setup is a PDF printer without a file, whose painter does
// not begin and which then stays active, refusing every later change of the setup.
QString MissingPrinter(const QPrinter& printer)
{
  if (!printer.outputFileName().isEmpty() || (printer.outputFormat() == QPrinter::NativeFormat && printer.isValid()))
    return QString();
  return TR("Not printed: no printer is available");
}
}  // namespace PrintSetup

// A call while a drawing print is running returns false at once, without a message. The printer is
// looked for before the print starts, so a run that cannot begin gives its reason instead of
// "canceled".
bool PrintDrawing(oDrawing* drawing)
{
  if (PrintSetup::drawingPrintRunning)
    return false;
  PrintSetup::cPrintRun run(PrintSetup::drawingPrintRunning);
  if (!drawing)
    return run.Finish(false);
  const QString missing = PrintSetup::MissingPrinter(EnsurePrintSetup());
  if (!missing.isEmpty())
    return run.Refuse(missing);
  return run.Finish(PrintSetup::RunDrawingPrint(*drawing, EnsurePrintSetup()));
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
  const QString missing = MissingPrinter(setup);
  if (!missing.isEmpty())
    return run.Refuse(missing);
  std::unique_ptr<QPrinter> pdf(IsPdfName(setup.outputFileName()) ? CreatePdfPrinter(setup) : nullptr);
  QPrinter& printer = pdf ? *pdf : setup;
  QPainter painter;
  bool ok = painter.begin(&printer);
  if (ok) {
    // The text reaches from the top border down to limit; below it lie the caption's band and a
    // gap of a fifth of that. At 1200 dpi these are 236 and 47 pixels, so the text ends 283 pixels
    // above the bottom border. Without a caption both are 0.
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
    // The rectangle is practically endless downwards, so the measured height is that of the whole
    // wrapped line. A quarter of INT_MAX leaves room to add y without overflow.
    const auto lineRect = [&](int y) { return QRect(left, y, width, INT_MAX / 4); };
    const auto height = [&](const QString& line, int y) {
      return painter.boundingRect(lineRect(y), flags, line).height();
    };
    // A line taller than the body starts its own page and runs over the bottom; it
    // never pushes an empty page ahead of it.
    const auto breaks = [&](int y, int h) { return y + h > limit && y > top; };
    int pages = 1;
    // This pass only measures, since the caption on page 1 already shows the number of pages. It
    // must use the same height and breaks as the drawing pass, or the count would be wrong. With a
    // body from 100 to 1000 and lines of 400, two lines fit, ending at 900, and the third opens
    // page 2.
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
      // The caption is written when a page begins, before its first line. A false from the status
      // message cancels the print.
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
        // The text font has to be back before the next line is measured; otherwise its height
        // would be that of the caption font and the breaks would no longer match the count.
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

// ---- preview ----

cPrintPreview::cPrintPreview(QWidget* parent) : QWidget(parent)
{
  setMinimumSize(50, 50);
}

void cPrintPreview::SetPageLayout(const cPageLayout& newLayout)
{
  layout = newLayout;
  update();
}

namespace PrintSetup {
// The drawing of the layout's object on white, drawn once at the layout's size.
void DrawPreviewImage(QImage& image, const cPageLayout& layout)
{
  oDrawing* drawing = layout.object ? layout.object->GetOwnerDrawing() : nullptr;
  if (!drawing)
    return;
  const cPrintSetup& setup = EnsurePrintSetup();
  cDisplayDevice device(setup.GetTransformation(), false);
  // Paper is white: the palette of the white background.
  device.SetPaletteType(1);
  cPrintContext context(drawing, setup, &device);
  cDrawingSettings& settings = drawing->GetSettings();
  cCurrentObjectScope current(settings, layout.object);
  // Viewport and buffers get the size of the image before anything is drawn, and the layer
  // painters are ended before PaintLayers fills the image. The black option goes in at that last
  // step, not into the device's constructor.
  device.SetViewport(&settings.GetLayerInfo(), layout.areaLeft, layout.areaBottom, layout.areaRight, layout.areaTop,
                     layout.printWidth, layout.printHeight);
  device.ResizeLayerBuffers(layout.printWidth, layout.printHeight);
  device.DrawObjectByLayers(layout.object, true);
  device.EndLayerPainters();
  device.PaintLayers(QPoint(0, 0), image, false, false, true, false, setup.black, false, 0);
}
}  // namespace PrintSetup

// Shows the pages side by side, each with its shadow, borders and part of the drawing. It scales a
// copy of the layout, as the original is needed again when the widget changes its size. The
// drawing is painted into one image per repaint, and each page shows its part of that image
// through a clip.
void cPrintPreview::paintEvent(QPaintEvent* event)
{
  Q_UNUSED(event);
  cPageLayout shown = layout;
  if (shown.paperWidth <= 0 || shown.paperHeight <= 0 || shown.pagesAcross < 1 || shown.pagesDown < 1)
    return;
  // Pages stand 12 pixels apart. With a width of 607 and 2 pages, each gets (607 + 7 - 24) / 2 =
  // 295 pixels: they cover 0 to 295 and 307 to 602, and 5 pixels stay free for the shadow. A page
  // keeps at least one pixel, however many there are.
  const int across = std::max(1, std::max(1, width() + 7 - 12 * shown.pagesAcross) / shown.pagesAcross);
  const int down = std::max(1, std::max(1, height() + 7 - 12 * shown.pagesDown) / shown.pagesDown);
  // Takes the smaller ratio, so a page fits both ways: 295 by 400 pixels for a paper of 2000 by
  // 4000 gives 0.1475 and 0.1, and 0.1 is used.
  const double factor = double(across) * shown.paperHeight >= double(down) * shown.paperWidth
                          ? double(down) / shown.paperHeight
                          : double(across) / shown.paperWidth;
  ScaleLayout(shown, factor);
  QImage image(std::max(shown.printWidth, 0), std::max(shown.printHeight, 0), QImage::Format_RGB32);
  // A drawing without extent makes an empty image; then neither pages nor caption are drawn.
  if (image.isNull())
    return;
  image.fill(Qt::white);
  PrintSetup::DrawPreviewImage(image, shown);

  QPainter painter(this);
  QFont captionFont = *cUiResourcesTools::Instance().GetCamFont();
  if (!shown.caption.isEmpty() && logicalDpiY() > 0)
    captionFont.setPointSizeF(std::max(1.0, shown.captionHeight * PrintSetup::CaptionPoints / 5 / logicalDpiY()));
  const int printableWidth = shown.PrintableWidth(), printableHeight = shown.PrintableHeight();
  bool cut = false;
  for (int row = 0; row < shown.pagesDown && !cut; ++row) {
    const int y = row * (shown.paperHeight + 12);
    // The first page that does not fit ends the drawing, and a remark with the number of pages is
    // shown over the preview.
    if (y + shown.paperHeight >= height()) {
      cut = true;
      break;
    }
    for (int column = 0; column < shown.pagesAcross; ++column) {
      const int x = column * (shown.paperWidth + 12);
      if (x + shown.paperWidth >= width()) {
        cut = true;
        break;
      }
      painter.setClipping(false);
      painter.setPen(QPen(Qt::black, 0));
      painter.setBrush(Qt::white);
      painter.drawRect(x, y, shown.paperWidth, shown.paperHeight);
      const int right = x + shown.paperWidth, bottom = y + shown.paperHeight;
      for (const auto& shadow : {std::make_pair(1, QColor(0x505050)), std::make_pair(2, QColor(0x808080))}) {
        painter.setPen(QPen(shadow.second, 0));
        painter.drawLine(x + shadow.first, bottom + shadow.first, right + shadow.first, bottom + shadow.first);
        painter.drawLine(right + shadow.first, y + shadow.first, right + shadow.first, bottom + shadow.first);
      }
      painter.setClipRect(QRect(x + shown.borderLeft + 1, y + shown.borderTop + 1, printableWidth, printableHeight));
      // Each page shows its own part of the virtual canvas.
      const int originX = shown.borderLeft + column * (shown.borderLeft + shown.borderRight + 12) + 1;
      const int originY = shown.borderTop + row * (shown.borderTop + shown.borderBottom + 12) + 1;
      painter.drawImage(originX + shown.offsetX, originY + shown.offsetY, image);
      if (!shown.caption.isEmpty()) {
        painter.setPen(QPen(Qt::black));
        painter.setFont(captionFont);
        painter.drawText(originX + shown.captionX, originY + shown.captionY, shown.caption);
      }
    }
  }
  if (cut) {
    painter.setClipping(false);
    QFont font = *cUiResourcesTools::Instance().GetCamFont();
    font.setPixelSize(30);
    painter.setFont(font);
    painter.setPen(QPen(Qt::red));
    painter.drawText(20, height() / 2, TR("%1 pages").arg(shown.pagesAcross * shown.pagesDown));
  }
}

// ---- custom paper size ----

cPaperSizeDialog::cPaperSizeDialog(QWidget* parent, int* width, int* height) : cDialog(parent, TR("Custom paper size"))
{
  // The fields are given the caller's own variables, so these have to live as long as the dialog.
  // The print dialog passes the custom size in the shared setup, in drawing units.
  auto* grid = new QGridLayout;
  GetContentLayout()->addLayout(grid);
  const struct {
    const char* label;
    int* variable;
    const char* name;
  } rows[] = {{QT_TRANSLATE_NOOP("print", "&Width"), width, "width"}, {QT_TRANSLATE_NOOP("print", "&Height"), height, "height"}};
  int row = 0;
  for (const auto& r : rows) {
    auto* field = new cUnitEdit(r.variable, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    field->setObjectName(QLatin1String(r.name));
    field->setMinimumWidth(70);
    grid->addWidget(new cBuddyLabel(Translate(KELVO_SOURCE_FILE, r.label), field), row, 0);
    grid->addWidget(field, row++, 1);
  }
}

// ---- print dialog ----

namespace PrintSetup {
constexpr double MmPerUnit = 0.000003125;

// The shortest form of a number rounded to the decimals.
QString RoundedNumber(double value, int decimals)
{
  // 8.267716 with 2 decimals becomes 8.27, and 297.0 becomes "297", as trailing zeros are not
  // written.
  const double factor = std::pow(10.0, decimals);
  return QString::number(std::round(value * factor) / factor, 'g', QLocale::FloatingPointShortest);
}

// The drawing's file, as the print names it.
QString DrawingFileOf(const oAny* object)
{
  const oDrawing* drawing = object ? object->GetOwnerDrawing() : nullptr;
  return drawing ? QString(drawing->GetFilePath()).remove(QChar(1)) : QString();
}

// A label that gives the focus to the control it names.
QLabel* Label(const QString& text, QWidget* buddy)
{
  return new cBuddyLabel(text, buddy);
}
}  // namespace PrintSetup

// Keeps the choice for later dialogs of the same program run: 0 for all sheets, 1 for a range, 2
// for this sheet, which is the starting value. AcceptStep writes it.
int& cPrintDialog::RememberedSheetChoice()
{
  static int choice = 2;
  return choice;
}

cPrintDialog::cPrintDialog(int kind, QWidget* parent, const QString& fileName, bool print, bool reload,
                           oSchematicBase* base, const cSheetID& sheet, int fromSheet, int toSheet)
    : cDialog(parent, print ? TR("Print") : TR("Print setup")), kind(kind), fileName(fileName),
      sheetBase(kind == KindSchematic ? base : nullptr), currentSheet(sheet)
{
  // Two timers thin out the refreshes. The input timer restarts with each keystroke and fires half
  // a second after the last one; the page timer fires as soon as the event loop is free, so
  // several changes in a row lead to one new layout.
  inputTimer.setSingleShot(true);
  inputTimer.setInterval(500);
  pageTimer.setSingleShot(true);
  pageTimer.setInterval(0);
  connect(&inputTimer, &QTimer::timeout, this, &cPrintDialog::InputEdited);
  connect(&pageTimer, &QTimer::timeout, this, &cPrintDialog::SetPageData);
  cPrintSetup& setup = EnsurePrintSetup();
  if (reload)
    LoadPrintSettings(setup);
  if (sheetBase)
    topSchematic = sheetBase->ToSchematic() ? sheetBase->ToSchematic() : PrintSetup::SchematicOf(sheetBase);
  BuildControls(print);

  // The sheets: a range given wins over the choice remembered from the last dialog.
  const bool rangeGiven = fromSheet != 0 && toSheet != 0;
  const int sheets = sheetBase ? sheetBase->GetSheetCount() : 0;
  if (rangeGiven) {
    setup.firstSheet = fromSheet;
    setup.lastSheet = toSheet;
    if (sheetBase) {
      // A range past the last sheet is cut back to it: 3 to 9 with 5 sheets becomes 3 to 5.
      setup.firstSheet = std::min(setup.firstSheet, sheets);
      setup.lastSheet = std::min(setup.lastSheet, sheets);
    }
  }
  if (sheetsGroup) {
    const QSignalBlocker fromBlocker(fromBox), toBlocker(toBox);
    fromBox->setValue(1);
    toBox->setValue(sheets);
    thisButton->setEnabled(currentSheet.number > 0);
    const int choice = RememberedSheetChoice();
    if (choice == 0 || (rangeGiven && setup.firstSheet == 1 && setup.lastSheet == sheets)) {
      allButton->setChecked(true);
    } else if (choice == 1 || rangeGiven) {
      fromToButton->setChecked(true);
      fromBox->setValue(setup.firstSheet);
      toBox->setValue(setup.lastSheet);
    } else if (thisButton->isEnabled() && choice == 2) {
      thisButton->setChecked(true);
      setup.firstSheet = setup.lastSheet = currentSheet.number;
    }
    // One button has to be checked, as AcceptStep sets a range only for a checked one. None is
    // checked so far when, for instance, "this" was remembered but there is no current sheet.
    if (!allButton->isChecked() && !fromToButton->isChecked() && !thisButton->isChecked())
      allButton->setChecked(true);
    EnableFromTo(fromToButton->isChecked());
    // These starting values let AcceptStep tell later whether the user has moved the first box.
    lastFrom = fromBox->value();
    lastTo = toBox->value();
  }
  setup.previewSheet = cSheetID(setup.firstSheet, currentSheet.module);

  FillFromSetup();
  // Set last: SetPageData and InputEdited do nothing before this, so a half-filled dialog does not
  // write its controls into the setup.
  initialised = true;
  static const char* const names[] = {"Print.Sch", "Print.Brd", "Print.Txt"};
  SetDialogName(QLatin1String(names[std::clamp(kind, 0, 2)]), QSize(768, 720));
}

// textEdited comes only from the user's input, not from setText, so filling a field by program
// does not start the timer.
void cPrintDialog::ConnectInput(QLineEdit* field)
{
  connect(field, &QLineEdit::textEdited, this, [this] { inputTimer.start(); });
}

// Controls that do not belong to the kind of print are either not made, such as the sheet group
// and some options, or made and hidden. The members of the former stay null, and the other methods
// test them before use. The values are mostly filled in later, by FillFromSetup.
void cPrintDialog::BuildControls(bool print)
{
  Q_UNUSED(print);
  using PrintSetup::Label;
  cPrintSetup& setup = EnsurePrintSetup();
  auto* columns = new QHBoxLayout;
  GetContentLayout()->addLayout(columns);
  auto* settingsColumn = new QWidget;
  settingsColumn->setObjectName(QStringLiteral("settings"));
  auto* column = new QVBoxLayout(settingsColumn);
  column->setContentsMargins(0, 0, 0, 0);
  // The settings keep their natural width; the preview takes the rest.
  settingsColumn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  columns->addWidget(settingsColumn, 0, Qt::AlignTop);

  // Printer, output file, paper, orientation, alignment, area.
  auto* grid = new QGridLayout;
  column->addLayout(grid);
  const auto dotsButton = [](const QString& tip, const char* name) {
    auto* button = new QPushButton(QStringLiteral("..."));
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tip);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    return button;
  };
  printerBox = new QComboBox;
  printerBox->setObjectName(QStringLiteral("printer"));
  printerButton = dotsButton(TR("Setup..."), "printerSetup");
  grid->addWidget(Label(TR("&Printer:"), printerBox), 0, 0);
  grid->addWidget(printerBox, 0, 1);
  grid->addWidget(printerButton, 0, 2);
  stateLabel = new QLabel;
  stateLabel->setObjectName(QStringLiteral("printerState"));
  grid->addWidget(stateLabel, 1, 1);
  outputEdit = new QLineEdit;
  outputEdit->setObjectName(QStringLiteral("output"));
  outputLabel = Label(TR("Output &file:"), outputEdit);
  outputLabel->setEnabled(false);
  outputEdit->setEnabled(false);
  outputButton = dotsButton(TR("Browse..."), "outputBrowse");
  grid->addWidget(outputLabel, 2, 0);
  grid->addWidget(outputEdit, 2, 1);
  grid->addWidget(outputButton, 2, 2);
  paperBox = new QComboBox;
  paperBox->setObjectName(QStringLiteral("paper"));
  paperButton = dotsButton(TR("Customize..."), "paperCustom");
  grid->addWidget(Label(TR("Pap&er:"), paperBox), 3, 0);
  grid->addWidget(paperBox, 3, 1);
  grid->addWidget(paperButton, 3, 2);
  orientationBox = new QComboBox;
  orientationBox->setObjectName(QStringLiteral("orientation"));
  orientationBox->addItem(TR("Portrait"), 0);
  orientationBox->addItem(TR("Landscape"), 1);
  grid->addWidget(Label(TR("&Orientation:"), orientationBox), 4, 0);
  grid->addWidget(orientationBox, 4, 1);
  alignmentBox = new QComboBox;
  alignmentBox->setObjectName(QStringLiteral("alignment"));
  // The upper four bits of a code are the row from top to bottom, the lower four the column from
  // left to right. AcceptStep turns them into signs: 0x20 gives -1 both ways, bottom left.
  const struct {
    const char* text;
    int data;
  } alignments[] = {{QT_TRANSLATE_NOOP("print", "Top left"), 0x00},     {QT_TRANSLATE_NOOP("print", "Top center"), 0x01},
                    {QT_TRANSLATE_NOOP("print", "Top right"), 0x02},    {QT_TRANSLATE_NOOP("print", "Center left"), 0x10},
                    {QT_TRANSLATE_NOOP("print", "Center"), 0x11},       {QT_TRANSLATE_NOOP("print", "Center right"), 0x12},
                    {QT_TRANSLATE_NOOP("print", "Bottom left"), 0x20},  {QT_TRANSLATE_NOOP("print", "Bottom center"), 0x21},
                    {QT_TRANSLATE_NOOP("print", "Bottom right"), 0x22}};
  for (const auto& a : alignments)
    alignmentBox->addItem(Translate(KELVO_SOURCE_FILE, a.text), a.data);
  alignmentRow[0] = Label(TR("Ali&gnment:"), alignmentBox);
  alignmentRow[1] = alignmentBox;
  grid->addWidget(alignmentRow[0], 5, 0);
  grid->addWidget(alignmentBox, 5, 1);
  areaBox = new QComboBox;
  areaBox->setObjectName(QStringLiteral("area"));
  areaBox->addItem(TR("Full"), 0);
  areaBox->addItem(TR("Window"), 1);
  grid->addWidget(Label(TR("&Area:"), areaBox), 6, 0);
  grid->addWidget(areaBox, 6, 1);

  previewBox = new QCheckBox(TR("Pre&view"));
  previewBox->setObjectName(QStringLiteral("preview"));
  previewBox->setChecked(KelvoRc.GetInt(QStringLiteral("Printer.Preview"), 1) != 0);
  column->addWidget(previewBox, 0, Qt::AlignRight);

  // The option boxes by their button numbers.
  auto* options = new QGroupBox(TR("Options"));
  options->setObjectName(QStringLiteral("options"));
  auto* optionGrid = new QGridLayout(options);
  const char* const optionTexts[7] = {QT_TRANSLATE_NOOP("print", "&Mirror"), QT_TRANSLATE_NOOP("print", "&Rotate"),
                                      QT_TRANSLATE_NOOP("print", "&Upside down"), QT_TRANSLATE_NOOP("print", "&Black"),
                                      QT_TRANSLATE_NOOP("print", "&Solid"), QT_TRANSLATE_NOOP("print", "Captio&n"),
                                      QT_TRANSLATE_NOOP("print", "&Wrap long lines")};
  int shownOptions = 0;
  for (int number = 0; number < 7; ++number) {
    // The caption option is for both kinds, wrapping for text only and the first five for drawings
    // only. Boxes left out remain null, and the grid is filled without gaps, three to a row.
    const bool forText = number >= 5, onlyText = number == 6;
    if ((kind == KindText && !forText) || (kind != KindText && onlyText))
      continue;
    optionBoxes[number] = new QCheckBox(Translate(KELVO_SOURCE_FILE, optionTexts[number]));
    optionBoxes[number]->setObjectName(QStringLiteral("option%1").arg(number));
    optionGrid->addWidget(optionBoxes[number], shownOptions / 3, shownOptions % 3);
    ++shownOptions;
  }
  column->addWidget(options);

  calibrateGroup = new QGroupBox(TR("Calibrate"));
  calibrateGroup->setObjectName(QStringLiteral("calibrate"));
  auto* calibrateRow = new QHBoxLayout(calibrateGroup);
  calibrateX = new cRealEdit(setup.calibrateX, 0.1, 2.0);
  calibrateX->setObjectName(QStringLiteral("calibrateX"));
  calibrateY = new cRealEdit(setup.calibrateY, 0.1, 2.0);
  calibrateY->setObjectName(QStringLiteral("calibrateY"));
  // The axis letters stay as they are in every language.
  calibrateRow->addWidget(Label(QStringLiteral("X  "), calibrateX));
  calibrateRow->addWidget(calibrateX);
  calibrateRow->addWidget(Label(QStringLiteral("Y  "), calibrateY));
  calibrateRow->addWidget(calibrateY);
  column->addWidget(calibrateGroup);

  scaleGroup = new QGroupBox(TR("Scale"));
  scaleGroup->setObjectName(QStringLiteral("scale"));
  auto* scaleRow = new QHBoxLayout(scaleGroup);
  scaleField = new cRealEdit(setup.scale, 0.001, 1000);
  scaleField->setObjectName(QStringLiteral("scaleFactor"));
  pageLimitField = new cIntEdit(setup.pageLimit, 0, std::numeric_limits<int>::max());
  pageLimitField->setObjectName(QStringLiteral("pageLimit"));
  scaleRow->addWidget(Label(TR("S&cale factor:"), scaleField));
  scaleRow->addWidget(scaleField);
  scaleRow->addWidget(Label(TR("Page &limit:"), pageLimitField));
  scaleRow->addWidget(pageLimitField);
  column->addWidget(scaleGroup);
  for (QLineEdit* field : {static_cast<QLineEdit*>(calibrateX), static_cast<QLineEdit*>(calibrateY),
                           static_cast<QLineEdit*>(scaleField), static_cast<QLineEdit*>(pageLimitField)})
    ConnectInput(field);

  if (kind == KindSchematic && sheetBase) {
    sheetsGroup = new QGroupBox(TR("Schematic sheets"));
    sheetsGroup->setObjectName(QStringLiteral("sheets"));
    auto* sheetsColumn = new QVBoxLayout(sheetsGroup);
    auto* choiceRow = new QHBoxLayout;
    sheetsColumn->addLayout(choiceRow);
    // At least 1, so that the spin boxes get a valid range even without a sheet.
    const int sheets = std::max(1, sheetBase->GetSheetCount());
    allButton = new QRadioButton(TR("&All"));
    allButton->setObjectName(QStringLiteral("allSheets"));
    fromToButton = new QRadioButton(TR("&From  "));
    fromToButton->setObjectName(QStringLiteral("fromTo"));
    fromBox = new QSpinBox;
    fromBox->setObjectName(QStringLiteral("fromSheet"));
    toBox = new QSpinBox;
    toBox->setObjectName(QStringLiteral("toSheet"));
    for (QSpinBox* box : {fromBox, toBox}) {
      box->setRange(1, sheets);
      box->setSingleStep(1);
    }
    QString thisText = TR("T&his");
    if (currentSheet.number > 0) {
      thisText += QStringLiteral(" (");
      if (!currentSheet.module.isEmpty())
        thisText += currentSheet.module + QStringLiteral(" :");
      thisText += QStringLiteral("%1/%2)").arg(currentSheet.number).arg(sheetBase->GetSheetCount());
    }
    thisButton = new QRadioButton(thisText);
    thisButton->setObjectName(QStringLiteral("thisSheet"));
    choiceRow->addWidget(allButton);
    choiceRow->addWidget(fromToButton);
    choiceRow->addWidget(fromBox);
    choiceRow->addWidget(Label(TR("  &to  "), toBox));
    choiceRow->addWidget(toBox);
    choiceRow->addWidget(thisButton);
    choiceRow->addStretch();
    hierarchyBox = new QCheckBox(TR("Hierarch&y"));
    hierarchyBox->setObjectName(QStringLiteral("hierarchy"));
    hierarchyBox->setEnabled(topSchematic && !topSchematic->GetModules().IsEmpty());
    sheetsColumn->addWidget(hierarchyBox);
    column->addWidget(sheetsGroup);
    connect(fromToButton, &QRadioButton::toggled, this, &cPrintDialog::EnableFromTo);
    for (QRadioButton* button : {allButton, fromToButton, thisButton})
      connect(button, &QRadioButton::toggled, this, &cPrintDialog::PageDataChanged);
    for (QSpinBox* box : {fromBox, toBox})
      connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &cPrintDialog::PageDataChanged);
    connect(hierarchyBox, &QCheckBox::toggled, this, &cPrintDialog::PageDataChanged);
  }

  auto* borders = new QGroupBox(TR("Border"));
  borders->setObjectName(QStringLiteral("border"));
  auto* borderGrid = new QGridLayout(borders);
  // Left, right, top, bottom as the margins come; placed left, top, right, bottom.
  int* variables[4] = {&setup.borderLeft, &setup.borderRight, &setup.borderTop, &setup.borderBottom};
  const char* const borderTexts[4] = {QT_TRANSLATE_NOOP("print", "Left  "), QT_TRANSLATE_NOOP("print", "  Right  "),
                                      QT_TRANSLATE_NOOP("print", "Top  "), QT_TRANSLATE_NOOP("print", "  Bottom  ")};
  const char* const borderNames[4] = {"borderLeft", "borderRight", "borderTop", "borderBottom"};
  const int places[4][2] = {{0, 0}, {0, 2}, {1, 0}, {1, 2}};
  for (int side = 0; side < 4; ++side) {
    borderFields[side] = new cUnitEdit(variables[side], 0, std::numeric_limits<int>::max());
    borderFields[side]->setObjectName(QLatin1String(borderNames[side]));
    borderFields[side]->setMinimumWidth(70);
    ConnectInput(borderFields[side]);
    borderGrid->addWidget(Label(Translate(KELVO_SOURCE_FILE, borderTexts[side]), borderFields[side]), places[side][0],
                          places[side][1]);
    borderGrid->addWidget(borderFields[side], places[side][0], places[side][1] + 1);
  }
  column->addWidget(borders);
  column->addStretch();

  previewGroup = new QGroupBox;
  previewGroup->setObjectName(QStringLiteral("previewGroup"));
  auto* previewColumn = new QVBoxLayout(previewGroup);
  preview = new cPrintPreview;
  preview->setObjectName(QStringLiteral("printPreview"));
  preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  previewColumn->addWidget(preview, 1);
  auto* scaleLine = new QHBoxLayout;
  previewColumn->addLayout(scaleLine);
  scaleLabel = new QLabel;
  scaleLabel->setObjectName(QStringLiteral("actualScale"));
  previewSheetBox = new QComboBox;
  previewSheetBox->setObjectName(QStringLiteral("previewSheet"));
  scaleLine->addWidget(scaleLabel, 1);
  scaleLine->addWidget(previewSheetBox);
  previewSheetBox->setVisible(sheetBase &&
                              (sheetBase->GetSheetCount() > 1 || (topSchematic && !topSchematic->GetModules().IsEmpty())));
  columns->addWidget(previewGroup, 1);

  if (kind == KindText) {
    // Hidden and not left out, because FillFromSetup and AcceptStep use these controls for texts
    // as well.
    for (QWidget* hidden : {alignmentRow[0], alignmentRow[1], static_cast<QWidget*>(previewBox),
                            static_cast<QWidget*>(calibrateGroup), static_cast<QWidget*>(scaleGroup),
                            static_cast<QWidget*>(previewGroup)})
      hidden->hide();
  }

  // activated comes only when the user picks an entry, whereas textChanged and currentIndexChanged
  // also come when the program changes a value; that is why the code that fills those controls
  // blocks their signals.
  connect(printerBox, QOverload<int>::of(&QComboBox::activated), this, &cPrintDialog::SelectPrinter);
  connect(outputEdit, &QLineEdit::textChanged, this, &cPrintDialog::SelectOutput);
  connect(paperBox, QOverload<int>::of(&QComboBox::activated), this, &cPrintDialog::SelectPaper);
  connect(printerButton, &QPushButton::clicked, this, &cPrintDialog::EditPrinter);
  connect(outputButton, &QPushButton::clicked, this, &cPrintDialog::EditOutput);
  connect(paperButton, &QPushButton::clicked, this, &cPrintDialog::EditPaper);
  connect(previewBox, &QCheckBox::toggled, this, &cPrintDialog::SetPreviewEnabled);
  for (QComboBox* box : {orientationBox, alignmentBox, areaBox, previewSheetBox})
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &cPrintDialog::PageDataChanged);
  for (QCheckBox* box : optionBoxes)
    if (box)
      connect(box, &QCheckBox::toggled, this, &cPrintDialog::PageDataChanged);
}

// Brings the controls into line with the setup, with the signals of the boxes blocked so that
// filling does not count as input. pdfIndex has to be set before ShowPrinterState, which compares
// with it.
void cPrintDialog::FillFromSetup()
{
  cPrintSetup& setup = EnsurePrintSetup();
  {
    const QSignalBlocker blocker(printerBox);
    printerBox->clear();
    printerBox->addItems(QPrinterInfo::availablePrinterNames());
    if (printerBox->count() > 0)
      printerBox->insertSeparator(printerBox->count());
    printerBox->addItem(TR("Print to File (PDF)"));
    pdfIndex = printerBox->count() - 1;
  }
  ShowPrinterState();
  const QSignalBlocker orientationBlocker(orientationBox), alignmentBlocker(alignmentBox), areaBlocker(areaBox);
  orientationBox->setCurrentIndex(setup.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0);
  // The reverse of AcceptStep: bottom left, -1 both ways, gives (1 + 1) * 16 + 0 = 32, which is
  // 0x20.
  alignmentBox->setCurrentIndex(
    std::max(0, alignmentBox->findData((1 - setup.alignVertical) * 16 + (setup.alignHorizontal + 1))));
  areaBox->setCurrentIndex(setup.areaMode == 1 ? 1 : 0);
  const bool flags[7] = {setup.mirror, setup.rotate, setup.upsideDown, setup.black,
                         setup.solid,  setup.caption, setup.wrap};
  for (int number = 0; number < 7; ++number)
    if (optionBoxes[number]) {
      const QSignalBlocker blocker(optionBoxes[number]);
      optionBoxes[number]->setChecked(flags[number]);
    }
  if (hierarchyBox) {
    const QSignalBlocker blocker(hierarchyBox);
    hierarchyBox->setChecked(setup.hierarchy);
  }
  calibrateX->SetValue(setup.calibrateX);
  calibrateY->SetValue(setup.calibrateY);
  scaleField->SetValue(setup.scale);
  pageLimitField->SetValue(setup.pageLimit);
  int margins[4];
  GetPrinterMargins(setup, margins);
  for (int side = 0; side < 4; ++side) {
    // The printer's margins are the lower limit of the border fields, so they are read again after
    // the printer may have changed.
    borderFields[side]->SetRange(margins[side], std::numeric_limits<int>::max());
    borderFields[side]->Refresh();
  }
  FillPreviewSheetNumber();
  AcceptItems(false);
}

// Decides whether the setup prints to a file or to a printer and enables the controls to match:
// file name and custom paper for a file, printer setup for a printer. The name "FILE:" alone does
// not count as a file yet, since done asks for the real one.
void cPrintDialog::ShowPrinterState()
{
  cPrintSetup& setup = EnsurePrintSetup();
  const QString output = setup.outputFileName();
  const bool toFile = !output.isEmpty() && output != QLatin1String("FILE:");
  if (toFile) {
    const QSignalBlocker blocker(printerBox);
    printerBox->setCurrentIndex(pdfIndex);
  } else {
    const int index = setup.printerName().isEmpty() ? -1 : printerBox->findText(setup.printerName());
    // A printer that is not there (none installed, or the one of the setup gone) would
    // leave the list on the PDF entry while OK printed to nothing: the dialog comes up
    // in the PDF state instead, with the PDF named after the drawing. A printer file
    // ("FILE:") asks for its name on OK and needs no printer.
    if ((index < 0 || index == pdfIndex) && output.isEmpty()) {
      // SelectPrinter gives the setup an output file and calls this method again, so the rest is
      // done in that call; with a file name set this branch is not taken a second time.
      SelectPrinter(pdfIndex);
      return;
    }
    if (index >= 0 && index != pdfIndex) {
      const QSignalBlocker blocker(printerBox);
      printerBox->setCurrentIndex(index);
    }
  }
  outputLabel->setEnabled(toFile);
  outputEdit->setEnabled(toFile);
  paperButton->setEnabled(toFile);
  printerButton->setEnabled(!toFile);
  {
    const QSignalBlocker blocker(outputEdit);
    outputEdit->setText(QDir::toNativeSeparators(output));
  }
  const int copies = setup.supportsMultipleCopies() ? setup.copyCount() : 1;
  stateLabel->setText(TR("Setup: %1, %2 %3")
                        .arg(setup.colorMode() == QPrinter::Color ? TR("colored") : TR("monochrome"))
                        .arg(copies)
                        .arg(copies >= 2 ? TR("copies") : TR("copy")));
  FillPaperList();
  PageDataChanged();
}

// Lists the papers the printer supports, each with its number as data, which SelectPaper reads
// back. A printer that reports none gets the whole table. The custom entry appears only when the
// paper is custom already or the output is PDF.
void cPrintDialog::FillPaperList()
{
  using PrintSetup::RoundedNumber;
  cPrintSetup& setup = EnsurePrintSetup();
  const QSignalBlocker blocker(paperBox);
  paperBox->clear();
  const QList<QPageSize> supported = QPrinterInfo(setup).supportedPageSizes();
  const auto supports = [&supported](int number) {
    if (supported.isEmpty())
      return true;
    for (const QPageSize& size : supported)
      if (int(size.id()) == number)
        return true;
    return false;
  };
  for (const tPaperSize& paper : PaperSizeTable)
    if (paper.number != CustomPaper && supports(paper.number))
      paperBox->addItem(QStringLiteral("%1 %2").arg(QLatin1String(paper.name), QLatin1String(paper.text)), paper.number);
  const QPageSize current = setup.pageLayout().pageSize();
  const bool custom = current.id() == QPageSize::Custom;
  const bool pdf = printerBox->currentIndex() == pdfIndex;
  if (custom || pdf) {
    const QSizeF mm = custom ? current.size(QPageSize::Millimeter)
                             : QSizeF(setup.customWidth * PrintSetup::MmPerUnit, setup.customHeight * PrintSetup::MmPerUnit);
    paperBox->addItem(TR("%1 (%2x%3 mm, %4x%5 inch)")
                        .arg(TR("Custom"), RoundedNumber(mm.width(), 1), RoundedNumber(mm.height(), 1),
                             RoundedNumber(mm.width() / 25.4, 2), RoundedNumber(mm.height() / 25.4, 2)),
                      CustomPaper);
  }
  paperButton->setEnabled(pdf);
  paperBox->setCurrentIndex(std::max(0, paperBox->findData(custom ? CustomPaper : int(current.id()))));
}

// For the PDF entry a file already named is kept and only its extension changed; otherwise the
// drawing's file gives the name, so "amp.sch" leads to "amp.pdf". For a printer the output file is
// cleared, as a name left there would send the print to the file.
void cPrintDialog::SelectPrinter(int index)
{
  cPrintSetup& setup = EnsurePrintSetup();
  if (index == pdfIndex) {
    QString name = setup.outputFileName();
    // A kept ".pdf" names only the kind of output, not a file.
    if (name.isEmpty() || name == QLatin1String("FILE:") || QFileInfo(name).completeBaseName().isEmpty())
      name = fileName;
    setup.setOutputFileName(ReplaceFileExtension(name, QStringLiteral(".pdf")));
  } else if (index >= 0) {
    setup.setPrinterName(printerBox->itemText(index));
    setup.setOutputFileName(QString());
  }
  ShowPrinterState();
}

// Runs at each change of the file name. An existing file is marked by the colour of the frame and
// a hint, the setup takes the name at once, and a real name moves the printer box to the PDF
// entry.
void cPrintDialog::SelectOutput(const QString& text)
{
  if (QFile::exists(text)) {
    outputEdit->setToolTip(TR("This file exists already, and will be overwritten\nunless the name is changed."));
    outputEdit->setStyleSheet(QStringLiteral("QLineEdit { border-color: #ec4a41; }"));
  } else {
    outputEdit->setToolTip(QString());
    outputEdit->setStyleSheet(QStringLiteral("QLineEdit { border-color: #999999; }"));
  }
  cPrintSetup& setup = EnsurePrintSetup();
  setup.setOutputFileName(QDir::fromNativeSeparators(text));
  if (!text.isEmpty() && text != QLatin1String("FILE:")) {
    const QSignalBlocker blocker(printerBox);
    printerBox->setCurrentIndex(pdfIndex);
  }
}

void cPrintDialog::SelectPaper(int index)
{
  cPrintSetup& setup = EnsurePrintSetup();
  const int number = paperBox->itemData(index).toInt();
  if (number == CustomPaper) {
    setup.setPageSize(QPageSize(QSizeF(setup.customWidth * PrintSetup::MmPerUnit, setup.customHeight * PrintSetup::MmPerUnit),
                                QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
  } else {
    setup.setPageSize(QPageSize(QPageSize::PageSizeId(number)));
    // For a real printer the custom entry is offered only while custom paper is in use, so
    // choosing another paper takes it out again. PDF output keeps it.
    if (printerBox->currentIndex() != pdfIndex) {
      const int custom = paperBox->findData(CustomPaper);
      if (custom >= 0) {
        const QSignalBlocker blocker(paperBox);
        paperBox->removeItem(custom);
      }
    }
  }
  PageDataChanged();
}

void cPrintDialog::EditPrinter()
{
  cPrintSetup& setup = EnsurePrintSetup();
  const QPageLayout::Orientation before = setup.pageLayout().orientation();
  QPrintDialog system(&setup, this);
  if (system.exec() != QDialog::Accepted)
    return;
  // The system dialog works on the setup itself. If it turned the paper, the borders are swapped
  // with it; FillFromSetup then renews the printer list and the limits of the border fields.
  CheckPrinterBorders(setup, setup.pageLayout().orientation() != before);
  ShowPrinterState();
  FillFromSetup();
  PageDataChanged();
}

void cPrintDialog::EditOutput()
{
  cPrintSetup& setup = EnsurePrintSetup();
  QString proposal = setup.outputFileName();
  if (proposal.isEmpty())
    proposal = ReplaceFileExtension(GetFileNamePart(fileName), QStringLiteral(".pdf"));
  QString chosen;
  if (!AskFileName(chosen, TR("Print to file"), QString(), GetDirectoryPart(fileName), proposal, QStringLiteral(".pdf"),
                   afSave | afShowDialog | afAskOverwrite) ||
      chosen.isEmpty())
    return;
  outputEdit->setText(QDir::toNativeSeparators(chosen));
  // setText emits no signal when the text is the same as before, so the name is taken over once
  // more here. This also moves the printer box to PDF before FillPaperList looks at it.
  SelectOutput(outputEdit->text());
  outputLabel->setEnabled(true);
  outputEdit->setEnabled(true);
  FillPaperList();
  paperBox->setEnabled(true);
  paperButton->setEnabled(true);
}

// The size dialog edits the setup's custom size itself. Once accepted, that size becomes the
// paper, and the list is rebuilt so that its custom entry shows it.
void cPrintDialog::EditPaper()
{
  cPrintSetup& setup = EnsurePrintSetup();
  cPaperSizeDialog dialog(this, &setup.customWidth, &setup.customHeight);
  if (!dialog.Execute())
    return;
  setup.setPageSize(QPageSize(QSizeF(setup.customWidth * PrintSetup::MmPerUnit, setup.customHeight * PrintSetup::MmPerUnit),
                              QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
  FillPaperList();
  PageDataChanged();
}

void cPrintDialog::EnableFromTo(bool on)
{
  if (!fromBox)
    return;
  fromBox->setEnabled(on);
  toBox->setEnabled(on);
  if (on)
    fromBox->setFocus();
}

// Showing the preview may only enlarge the window, while hiding it shrinks the window to its least
// size. The choice is stored at once, not by AcceptStep.
void cPrintDialog::SetPreviewEnabled(bool enabled)
{
  previewGroup->setVisible(enabled);
  PageDataChanged();
  if (enabled)
    resize(size().expandedTo(sizeHint()));
  else
    resize(minimumSizeHint());
  KelvoRc.Set(QStringLiteral("Printer.Preview"), enabled ? QStringLiteral("1") : QStringLiteral("0"));
}

// Lists the sheets that can be previewed, as "2/3" or "AMP:2/3". AcceptStep takes these texts
// apart again, so both must agree on the form. Without allSheets only the sheets of the range, in
// the module of the previewed sheet, are offered.
void cPrintDialog::FillPreviewSheetNumber()
{
  if (!topSchematic)
    return;
  const cPrintSetup& setup = EnsurePrintSetup();
  // Without the blocker the refilled box would signal a change, which starts the page timer, which
  // calls SetPageData, which fills the box again, without end.
  const QSignalBlocker blocker(previewSheetBox);
  previewSheetBox->clear();
  const auto addSheets = [&](oSchematicBase* owner, const QString& module) {
    if (!setup.allSheets && module != setup.previewSheet.module)
      return;
    const int count = owner->GetSheetCount();
    for (int number = 1; number <= count; ++number) {
      if (!setup.allSheets && (number < setup.firstSheet || number > setup.lastSheet))
        continue;
      const QString text = (module.isEmpty() ? QString() : module + QLatin1Char(':')) +
                           QStringLiteral("%1/%2").arg(number).arg(count);
      previewSheetBox->addItem(text);
      if (cSheetID(number, module) == setup.previewSheet)
        previewSheetBox->setCurrentIndex(previewSheetBox->count() - 1);
    }
  };
  addSheets(topSchematic, QString());
  for (cObjectListIterator it(const_cast<cObjectList&>(topSchematic->GetModules())); oAny* entry = it.Current(); it.Next())
    if (oModule* module = entry->ToModule())
      addSheets(module, module->GetName());
  previewSheetBox->setEnabled(previewSheetBox->count() > 1);
}

// Runs when typing has paused. AcceptStep is called without a report, so a half-typed value brings
// no message and the preview simply stays as it is.
void cPrintDialog::InputEdited()
{
  if (initialised && !previewGroup->isHidden() && AcceptStep(false))
    PageDataChanged();
}

void cPrintDialog::PageDataChanged()
{
  pageTimer.start();
}

// Moves the controls into the setup first, then computes the layout from it; with an invalid entry
// the last good layout stays in view. The context gets no device and therefore only selects the
// object. The layout is measured on the setup's printer, not on the screen.
void cPrintDialog::SetPageData()
{
  if (!initialised || previewGroup->isHidden() || !AcceptStep(false))
    return;
  FillPreviewSheetNumber();
  cPrintSetup& setup = EnsurePrintSetup();
  cPrintContext context(object ? object->GetOwnerDrawing() : nullptr, setup, nullptr);
  ComputePageLayout(pageLayout, context.GetObject(), setup, nullptr, QString());
  scaleLabel->setText(TR("Actual scaling %1 %2")
                        .arg(QString::number(pageLayout.scale, 'f', 2))
                        .arg(previewSheetBox->isHidden() ? QString() : TR("for sheet")));
  preview->SetPageLayout(pageLayout);
}

// Has to be called before the dialog runs if there is something to preview; the text dialog does
// without it. The first layout is computed at once, so the preview has one before the page timer
// fires.
void cPrintDialog::AttachObject(oAny* attached)
{
  object = attached;
  cPrintSetup& setup = EnsurePrintSetup();
  {
    cPrintContext context(object ? object->GetOwnerDrawing() : nullptr, setup, nullptr);
    ComputePageLayout(pageLayout, context.GetObject(), setup, nullptr, QString());
  }
  preview->SetPageLayout(pageLayout);
  previewGroup->setVisible(kind != KindText && previewBox->isChecked());
  PageDataChanged();
}

// Checks the entries, then writes the controls into the setup and stores it. With report false it
// fails without a message, which the refreshes use; done asks for the message. The boxes are not
// copied into the setup before both checks have passed.
bool cPrintDialog::AcceptStep(bool report)
{
  if (!AcceptItems(report))
    return false;
  const QString output = outputEdit->text();
  const QString extension = GetFileExtension(output);
  static const QString refused = QStringLiteral(".brd.sch.lbr.gpi.dri.whl.drl.ulp.epf.cam.scr.exe.com.bat.cmd.sys.dll.");
  // The list is searched with a dot at both ends, so only whole suffixes match: ".sch" becomes
  // ".sch." and is found, ".sc" becomes ".sc." and is not.
  if (!extension.isEmpty() && refused.contains(extension + QLatin1Char('.'), Qt::CaseInsensitive)) {
    if (report)
      ShowError(TR("Invalid suffix for output filename: %1").arg(output));
    return false;
  }
  cPrintSetup& setup = EnsurePrintSetup();
  setup.setPageOrientation(orientationBox->currentIndex() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
  const int alignment = alignmentBox->currentData().toInt();
  setup.alignHorizontal = (alignment & 0xF) - 1;
  setup.alignVertical = 1 - ((alignment >> 4) & 0xF);
  setup.areaMode = areaBox->currentIndex() == 1 ? 1 : 0;
  const auto option = [this](int number) { return optionBoxes[number] && optionBoxes[number]->isChecked(); };
  setup.mirror = option(0);
  setup.rotate = option(1);
  setup.upsideDown = option(2);
  setup.black = option(3);
  setup.solid = option(4);
  setup.caption = option(5);
  setup.wrap = option(6);
  setup.calibrateX = calibrateX->GetValue();
  setup.calibrateY = calibrateY->GetValue();
  setup.scale = scaleField->GetValue();
  setup.pageLimit = pageLimitField->GetValue();
  setup.allSheets = false;
  setup.hierarchy = hierarchyBox && hierarchyBox->isChecked();
  if (sheetsGroup) {
    // A range the wrong way round is straightened by moving the box the user did not touch: from 2
    // to 4, raising the first to 6 gives 6 to 6, and lowering the second to 1 gives 1 to 1.
    if (toBox->value() < fromBox->value()) {
      const QSignalBlocker fromBlocker(fromBox), toBlocker(toBox);
      if (fromBox->value() != lastFrom)
        toBox->setValue(fromBox->value());
      else
        fromBox->setValue(toBox->value());
    }
    lastFrom = fromBox->value();
    lastTo = toBox->value();
    // "AMP:2/3" is sheet 2 of module AMP, "2/3" sheet 2 of the schematic.
    const QString entry = previewSheetBox->currentText();
    const QString sheetText = entry.left(entry.lastIndexOf(QLatin1Char('/')));
    const int colon = sheetText.lastIndexOf(QLatin1Char(':'));
    // An empty box gives the number 0; unless a branch below puts in the current sheet, the
    // setup's previewSheet is then left as it was.
    cSheetID previewed(sheetText.mid(colon + 1).toInt(), colon >= 0 ? sheetText.left(colon) : QString());
    int& choice = RememberedSheetChoice();
    if (allButton->isChecked()) {
      setup.allSheets = true;
      setup.firstSheet = 1;
      // An upper end that is meant to lie past the last sheet; PrintObject stops earlier, when
      // GetSheet has no further sheet to give.
      setup.lastSheet = 999;
      choice = 0;
    } else if (fromToButton->isChecked()) {
      setup.firstSheet = fromBox->value();
      setup.lastSheet = toBox->value();
      choice = 1;
      if (previewed.module != currentSheet.module || previewed.number < setup.firstSheet ||
          previewed.number > setup.lastSheet)
        previewed = currentSheet;
    } else if (thisButton->isChecked()) {
      setup.firstSheet = setup.lastSheet = currentSheet.number;
      previewed = currentSheet;
      choice = 2;
    }
    if (previewed.number > 0)
      setup.previewSheet = previewed;
  }
  SavePrintSettings(setup);
  return true;
}

// An OK does not always close the dialog: it stays open for a value still waiting in the input
// timer, an invalid entry or a canceled file dialog. Other results go straight to QDialog::done.
void cPrintDialog::done(int result)
{
  cPrintSetup& setup = EnsurePrintSetup();
  // The preview's sheet counts only while the dialog shows it; the next refresh sets it
  // again when the dialog stays open.
  const auto clearPreviewSheet = qScopeGuard([&setup] { setup.previewSheet = cSheetID(); });
  if (result == QDialog::Accepted) {
    // A value typed just now is shown before the dialog may close.
    if (inputTimer.isActive()) {
      pageTimer.start();
      inputTimer.stop();
      return;
    }
    if (!AcceptStep(true))
      return;
    // "FILE:" stands for a printer file without a name; the name is asked for only now, after the
    // other entries have passed.
    if (setup.outputFileName() == QLatin1String("FILE:")) {
      QString chosen;
      if (!AskFileName(chosen, TR("Print to file"), QString(), GetDirectoryPart(fileName), QString(),
                       QStringLiteral(".prn"), afSave | afShowDialog | afAskOverwrite) ||
          chosen.isEmpty())
        return;
      setup.setOutputFileName(chosen);
    }
    cDialog::done(result);
    return;
  }
  // What the dialog changed in the setup stays, as it was stored at every step.
  QDialog::done(result);
}

// Chooses the form by the object: a sheet gets the sheet controls with its schematic or module as
// base, anything else the drawing form. Without useCurrentSheet an empty id is passed, which
// disables the choice of this sheet. It returns the dialog's result and does not print.
bool PrintWithDialog(QWidget* parent, oAny* object, const QString& fileName, bool print, bool reload,
                     bool useCurrentSheet, int fromSheet, int toSheet)
{
  EnsurePrintSetup();
  const QString file = fileName.isEmpty() ? PrintSetup::DrawingFileOf(object) : fileName;
  oSheet* sheet = object ? object->ToSheet() : nullptr;
  std::unique_ptr<cPrintDialog> dialog;
  if (sheet)
    dialog = std::make_unique<cPrintDialog>(cPrintDialog::KindSchematic, parent, file, print, reload,
                                            PrintSetup::SheetOwner(sheet),
                                            useCurrentSheet ? sheet->GetSheetID() : cSheetID(), fromSheet, toSheet);
  else
    dialog = std::make_unique<cPrintDialog>(cPrintDialog::KindDrawing, parent, file, print, reload);
  dialog->AttachObject(object);
  return dialog->Execute();
}

// A text has no object to attach and no preview. The stored settings are loaded again for each
// dialog, and printing itself is left to the caller.
bool PrintTextWithDialog(QWidget* parent, const QString& fileName, bool print)
{
  cPrintDialog dialog(cPrintDialog::KindText, parent, fileName, print, true);
  return dialog.Execute();
}
