/*
 * Renders the current object of a drawing window, whole or as far as the window shows it, to an
 * image file or the clipboard. ExportImage stores the request in one shared options object, works
 * out the area and may run cImageDialog, whose controls edit the same options. It then settles the
 * file name, checks the size, renders and writes. The options outlive the call, so an empty
 * resolution or file name falls back on the resolution or clipboard choice of the export before.
 * The area corners must be up to date before a pixel size is computed from them.
 */
#include "print/expimg.h"

#include "commands/scriptreader.h"
#include "cstools.h"
#include "dialogs/filedialog.h"
#include "directories.h"
#include "editor/displaydevice.h"
#include "editor/drawingimages.h"
#include "editor/drawwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "output/outputfilecheck.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QGridLayout>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ImageExport {
// Limits in dpi, used both by the check of the resolution argument and by the dialog's spin box.
constexpr int MinimumResolution = 1;
constexpr int MaximumResolution = 2400;
// Drawing units of an inch.
constexpr double UnitsPerInch = 8128000.0;

// Null without a canvas, a drawing or a current object.
oAny* EditObject(cDrawWindow* canvas)
{
  oDrawing* drawing = canvas ? canvas->GetDrawing() : nullptr;
  return drawing ? drawing->GetCurrentObject() : nullptr;
}
}  // namespace ImageExport

// One object for the whole run, made at the first call; callers hold a reference, so a change made
// by the dialog is seen by ExportImage at once.
tImageExportOptions& GetImageExportOptions()
{
  static tImageExportOptions options;
  return options;
}

QSize ImagePixelSize(int x1, int y1, int x2, int y2, int resolution)
{
  // The coordinates become double before the subtraction, so that corners far apart cannot
  // overflow an int. Part pixels are rounded up and two pixels added: 8128000 units at 300 dpi
  // give 302.
  const double width = std::ceil(std::fabs(double(x2) - x1) / ImageExport::UnitsPerInch * resolution) + 2;
  const double height = std::ceil(std::fabs(double(y2) - y1) / ImageExport::UnitsPerInch * resolution) + 2;
  // The cap keeps the conversion to int defined and the byte count in CanAllocateImage, 4e18 at
  // worst, within 64 bits.
  return QSize(int(std::min(width, 1e9)), int(std::min(height, 1e9)));
}

bool CanAllocateImage(const QSize& size, bool monochrome)
{
  if (size.width() <= 0 || size.height() <= 0)
    return false;
  // Four bytes a pixel are counted even for a monochrome image. A square of 23170 pixels still
  // passes, one of 23171 does not.
  const qint64 bytes = qint64(size.width()) * qint64(size.height()) * 4;
  if (bytes > qint64(std::numeric_limits<int>::max()))
    return false;
  // The probe is freed on return and proves memory only for this moment, so ExportImage tests the
  // rendered image again.
  const QImage probe(size, monochrome ? QImage::Format_Mono : QImage::Format_RGB32);
  return !probe.isNull();
}

void UpdateImageArea(cDrawWindow* canvas)
{
  tImageExportOptions& options = GetImageExportOptions();
  // Area 1 is the Window entry of the dialog's list. Without a canvas neither branch applies and
  // the corners keep their last values.
  if (options.area == 1 && canvas) {
    int32_t left = 0, right = 0, bottom = 0, top = 0;
    canvas->GetViewRect(left, right, bottom, top);
    options.x1 = std::min(left, right);
    options.x2 = std::max(left, right);
    options.y1 = bottom;
    options.y2 = top;
    return;
  }
  if (oAny* object = ImageExport::EditObject(canvas)) {
    const cBox box = object->GetBoundingBox();
    options.x1 = box.left;
    options.y1 = box.bottom;
    options.x2 = box.right;
    options.y2 = box.top;
  }
}

// Moves the extension to the front of the list, the place the file dialog takes its default from.
void PromoteImageExtension(const QString& extension)
{
  if (extension.isEmpty())
    return;
  tImageExportOptions& options = GetImageExportOptions();
  // The lookahead accepts a match only at the end of an entry: with ".tif", the list
  // ".png.tif.tiff" becomes ".tif.png.tiff" and ".tiff" stays whole.
  options.extensions.remove(QRegularExpression(QRegularExpression::escape(extension) + QStringLiteral("(?=\\.|$)")));
  options.extensions.prepend(extension);
}

// Returns the format in capitals without the dot, "PNG" for "board.png", or a null string when the
// user cancels or the name is refused. The caller's fileName changes only on success. An empty
// name brings up the dialog even when ask is false.
QString AskImageFileName(QString& fileName, bool ask)
{
  const tImageExportOptions& options = GetImageExportOptions();
  // ".tif" is not ".tiff": the extension is compared with its end.
  const auto valid = [&options](const QString& extension) {
    // With a dot added to both sides, ".tif." is not found in ".png.tiff.".
    return !extension.isEmpty() &&
           (options.extensions + QLatin1Char('.')).contains(extension + QLatin1Char('.'), Qt::CaseInsensitive);
  };
  const auto refuse = [&options](const QString& extension) {
    QString list = options.extensions;
    list.replace(QLatin1Char('.'), QStringLiteral(" ."));
    ShowError(TR("Invalid image file type: '%1'\n\nValid types are:\n  %2").arg(extension, list));
    NoteUnattendedRunFailure();
    return QString();
  };
  // The file dialog would give a name of another type the first extension of the list
  // and write what the user did not name.
  const QString proposed = GetFileExtension(fileName);
  // A name without an extension is let through, as one may still be added; the chosen name is
  // tested again below.
  if (!proposed.isEmpty() && !valid(proposed))
    return refuse(proposed);
  QString chosen;
  int flags = afSave | afAskOverwrite;
  if (ask || fileName.isEmpty())
    flags |= afShowDialog;
  if (!AskFileName(chosen, QStringLiteral("Export Image"), QString(), GetProjectDirectory(), fileName,
                   options.extensions, flags) ||
      chosen.isEmpty())
    return QString();
  const QString extension = GetFileExtension(chosen);
  if (!valid(extension))
    return refuse(extension);
  // An image name may be a link to the drawing, or the drawing's own absolute name, or
  // name a script being read.
  const QString refusal =
      OutputFileCheck::Refusal(TR("Image"), QDir::toNativeSeparators(chosen), chosen,
                               OutputFileCheck::OpenDrawingFiles() + RunningScriptFiles());
  if (!refusal.isEmpty()) {
    ShowError(refusal);
    NoteOutputNotWritten(chosen);
    return QString();
  }
  fileName = chosen;
  return extension.mid(1).toUpper();
}

// False stands for a cancelled dialog as well as for an error, and only the error shows a message.
bool ExportImage(const QString& fileName, const QString& resolution, bool monochrome, cDrawWindow* canvas, bool ask,
                 int area)
{
  tImageExportOptions& options = GetImageExportOptions();
  QString file = fileName;
  if (!file.isEmpty()) {
    // The whole name must be the word, in any case; "clipboard.png" is an ordinary file.
    options.clipboard = file.compare(QLatin1String("clipboard"), Qt::CaseInsensitive) == 0;
    if (options.clipboard)
      file.clear();
  }
  if (!resolution.isEmpty()) {
    bool number = false;
    const int dpi = resolution.trimmed().toInt(&number);
    // "300" and " 300 " pass, while "0", "2401" and "300dpi" are refused and leave the stored
    // resolution as it was.
    if (!number || dpi < ImageExport::MinimumResolution || dpi > ImageExport::MaximumResolution) {
      ShowError(TR("Invalid image resolution: %1\n\nValid range [dpi]: %2..%3")
                  .arg(resolution)
                  .arg(ImageExport::MinimumResolution)
                  .arg(ImageExport::MaximumResolution));
      return false;
    }
    options.resolution = dpi;
  }
  options.monochrome = monochrome;
  options.area = area;
  // Done before the dialog opens, since its size field is computed from these corners.
  UpdateImageArea(canvas);
  // The dialog also opens when there is no target at all. It works on the options and on file
  // directly, so the clipboard choice is read afresh afterwards.
  if (ask || (file.isEmpty() && !options.clipboard)) {
    cImageDialog dialog(canvas, file);
    if (!dialog.Execute())
      return false;
  }
  QString format;
  if (!options.clipboard) {
    format = AskImageFileName(file, false);
    if (format.isNull())
      return false;
    PromoteImageExtension(GetFileExtension(file));
  }
  cBusyCursor busy(true);
  // Computed only now, because the dialog may have changed the area and the resolution.
  const QSize size = ImagePixelSize(options.x1, options.y1, options.x2, options.y2, options.resolution);
  // The drawing device sizes its buffers by the picture before it draws, so a picture
  // too large for memory must be refused here rather than by the image at the end.
  if (!CanAllocateImage(size, options.monochrome)) {
    ShowError(TR("Bitmap allocation failed"));
    if (!options.clipboard)
      NoteOutputNotWritten(file);
    return false;
  }
  const int palette = canvas && canvas->GetDisplayDevice() ? canvas->GetDisplayDevice()->GetPaletteType() : 0;
  QImage image = RenderObjectImage(ImageExport::EditObject(canvas), size.width(), size.height(), false, false, false,
                                   false, palette, options.monochrome, cLayerSet(), options.x1, options.y1,
                                   options.x2, options.y2, false);
  // An image of another width than the one asked for counts as a failed allocation too.
  if (image.isNull() || image.width() != size.width()) {
    ShowError(TR("Bitmap allocation failed"));
    if (!options.clipboard)
      NoteOutputNotWritten(file);
    return false;
  }
  if (options.clipboard) {
    QApplication::clipboard()->setImage(image, QClipboard::Clipboard);
    ShowStatusMessage(TR("Image copied to the clipboard"));
    return true;
  }
  // There are about 39.37 inches in a metre and the result is rounded up: 300 dpi give 11812 dots
  // per metre.
  const int dotsPerMetre = int(std::ceil(options.resolution * 39.37007874015748));
  image.setDotsPerMeterX(dotsPerMetre);
  image.setDotsPerMeterY(dotsPerMetre);
  // The format is passed explicitly, so the writer need not derive it from the file name.
  QImageWriter writer(file, format.toLatin1());
  writer.setCompression(1);
  if (!writer.write(image)) {
    // A partly written file could pass for a finished image, so it is removed after any error but
    // a device error.
    const QString reason = writer.errorString();
    // A file that did not open was not touched: it may be the user's, read-only.
    if (writer.error() != QImageWriter::DeviceError)
      QFile::remove(file);
    ShowError(reason);
    NoteOutputNotWritten(file);
    return false;
  }
  // The dialog may have added the extension or taken another folder: the user is told
  // which file it is.
  ShowStatusMessage(TR("Image written to %1").arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath())));
  return true;
}

// ---------------------------------------------------------------------------------

cImageDialog::cImageDialog(cDrawWindow* canvas, QString& fileName)
    : cDialog(nullptr, QStringLiteral("Export Image")), canvas(canvas)
{
  // The controls are given the addresses of the shared options and of the caller's file name, so
  // both must outlive the dialog.
  tImageExportOptions& options = GetImageExportOptions();
  auto* grid = new QGridLayout;
  GetContentLayout()->addLayout(grid);
  fileEdit = new cStringEdit(&fileName);
  fileEdit->setObjectName(QStringLiteral("fileName"));
  browseButton = new QPushButton(TR("&Browse..."));
  connect(browseButton, &QPushButton::clicked, this, &cImageDialog::Browse);
  grid->addWidget(new cBuddyLabel(TR("&File"), fileEdit), 0, 0);
  grid->addWidget(fileEdit, 0, 1);
  grid->addWidget(browseButton, 0, 2);
  clipboardBox = new cCheckBox(&options.clipboard, TR("&Clipboard"));
  clipboardBox->setObjectName(QStringLiteral("clipboard"));
  connect(clipboardBox, &QCheckBox::toggled, this, &cImageDialog::UseClipBoardToggled);
  auto* monochromeBox = new cCheckBox(&options.monochrome, TR("&Monochrome"));
  monochromeBox->setObjectName(QStringLiteral("monochrome"));
  grid->addWidget(clipboardBox, 1, 1);
  grid->addWidget(monochromeBox, 1, 2);
  resolutionBox = new cSpinBox(&options.resolution, ImageExport::MinimumResolution, ImageExport::MaximumResolution, 1);
  resolutionBox->setObjectName(QStringLiteral("resolution"));
  connect(resolutionBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &cImageDialog::PropagateResolution);
  grid->addWidget(new cBuddyLabel(TR("&Resolution"), resolutionBox), 2, 0);
  grid->addWidget(resolutionBox, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("dpi")), 2, 2);
  sizeField = new QLineEdit;
  sizeField->setObjectName(QStringLiteral("imageSize"));
  sizeField->setEnabled(false);
  grid->addWidget(new QLabel(TR("Image Size")), 3, 0);
  grid->addWidget(sizeField, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("pixel")), 3, 2);
  areaBox = new cComboBox(&options.area, nullptr);
  areaBox->setObjectName(QStringLiteral("area"));
  // The order matters: the index is the stored area, and UpdateImageArea tests it for 1.
  areaBox->addItems({TR("Full"), TR("Window")});
  areaBox->SetValue(options.area);
  // This signal comes only from a choice by the user, not from setting the value in code.
  connect(areaBox, QOverload<int>::of(&QComboBox::activated), this, &cImageDialog::PropagateArea);
  grid->addWidget(new cBuddyLabel(TR("&Area"), areaBox), 4, 0);
  grid->addWidget(areaBox, 4, 1);
  // The signals were connected after the controls got their first values, so the size field and
  // the enabled states are set here by hand.
  PropagateResolution(options.resolution);
  UseClipBoardToggled(options.clipboard);
  fileEdit->setFocus();
}

void cImageDialog::Browse()
{
  // A copy is passed, and the field takes it only when the name was accepted.
  QString name = fileEdit->text();
  if (!AskImageFileName(name, true).isNull())
    fileEdit->SetValue(name);
}

// Shows the plain size of the area, without the rounding up and the two pixels of ImagePixelSize:
// an inch at 300 dpi reads 300 here, while the image has 302.
void cImageDialog::PropagateResolution(int resolution)
{
  const tImageExportOptions& options = GetImageExportOptions();
  const double width = (double(options.x2) - options.x1) / ImageExport::UnitsPerInch * resolution;
  const double height = (double(options.y2) - options.y1) / ImageExport::UnitsPerInch * resolution;
  sizeField->setText(QStringLiteral("%1 x %2").arg(RoundToInt(width)).arg(RoundToInt(height)));
}

void cImageDialog::PropagateArea(int area)
{
  // The area is kept at once, so that Cancel leaves it chosen as well.
  areaBox->SetInitialValue(area);
  // UpdateImageArea reads the stored area and the size field reads the corners it sets, so the
  // three steps must keep this order.
  GetImageExportOptions().area = area;
  UpdateImageArea(canvas);
  PropagateResolution(resolutionBox->value());
}

void cImageDialog::UseClipBoardToggled(bool on)
{
  // The text is only disabled, so clearing the box again brings the typed name back.
  fileEdit->setEnabled(!on);
  browseButton->setEnabled(!on);
}

void cImageDialog::accept()
{
  // With the clipboard as target the name is emptied before the items are accepted, so that no
  // file name goes back to the caller.
  if (clipboardBox->isChecked())
    fileEdit->SetValue(QString());
  if (!AcceptItems(true))
    return;
  // Returning without calling the base class keeps the dialog open for another try.
  if (!clipboardBox->isChecked() && fileEdit->text().trimmed().isEmpty()) {
    ShowError(TR("Specify a filename or select Clipboard!"));
    fileEdit->setFocus();
    return;
  }
  // Brings the corners in line with the accepted area before ExportImage computes the image size.
  UpdateImageArea(canvas);
  cDialog::accept();
}
