// Images of the drawing an editor edits, into a file of one of the image formats or
// onto the clipboard, with the Export Image dialog for what was not given.
#pragma once

#include "dialogs/u_dialog.h"

#include <QString>

class QLineEdit;
class QPushButton;
class cDrawWindow;

// The options of image export, kept while the program runs.
struct tImageExportOptions {
  bool clipboard = false;
  bool monochrome = false;
  int resolution = 150;
  // 0 the whole edit object, 1 the part the canvas shows.
  int area = 0;
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
  QString extensions = QStringLiteral(".png.bmp.pbm.pgm.ppm.tif.tiff.xbm.xpm");
};
tImageExportOptions& GetImageExportOptions();

// fileName "clipboard" (any case) means the clipboard; an empty resolution keeps the
// last one. The dialog comes when asked, or when neither a file nor the clipboard is
// named. False, after the reason was shown, when nothing was exported.
bool ExportImage(const QString& fileName, const QString& resolution, bool monochrome, cDrawWindow* canvas, bool ask,
                 int area);
// The area box of the options for the canvas's drawing.
void UpdateImageArea(cDrawWindow* canvas);
// The format name (such as "PNG") of the file, which the user may choose when asked;
// a null text when cancelled or the extension is not one of the list.
QString AskImageFileName(QString& fileName, bool ask);
void PromoteImageExtension(const QString& extension);
// The pixel size of the area at the resolution, two pixels more each way than the
// area covers.
QSize ImagePixelSize(int x1, int y1, int x2, int y2, int resolution);
// Whether a picture of that size can be drawn at all: four bytes a pixel within what an
// image may hold, and memory for it now. Drawing goes through full-colour buffers of the
// picture's size even for one bit a pixel, so the check is the same for both.
bool CanAllocateImage(const QSize& size, bool monochrome);

class cImageDialog : public cDialog
{
  Q_OBJECT
public:
  cImageDialog(cDrawWindow* canvas, QString& fileName);

  QLineEdit* GetFileEdit() const { return fileEdit; }
  QLineEdit* GetSizeField() const { return sizeField; }
  QPushButton* GetBrowseButton() const { return browseButton; }

public slots:
  void Browse();
  void PropagateResolution(int resolution);
  void PropagateArea(int area);
  void UseClipBoardToggled(bool on);
  void accept() override;

private:
  cDrawWindow* canvas;
  cStringEdit* fileEdit = nullptr;
  QPushButton* browseButton = nullptr;
  cCheckBox* clipboardBox = nullptr;
  cSpinBox* resolutionBox = nullptr;
  QLineEdit* sizeField = nullptr;
  cComboBox* areaBox = nullptr;
};
