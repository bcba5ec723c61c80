// Printing on the program's one printer, or into a PDF file when the printer's output
// file name ends in ".pdf": the print setup with the program's print settings, the page
// layout of a printed object, the print of a drawing and the print of plain text.
#pragma once

#include "geometry/primitiv.h"
#include "model/o_sheet.h"

#include "dialogs/u_dialog.h"

#include <QPrinter>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

class AnyPlotDevice;
class QFont;
class QPaintDevice;
class QRadioButton;
class QWidget;
class oSchematic;
class oSchematicBase;
class cDisplayDevice;
class cLayerInfo;
class oAny;
class oDrawing;

// The program's printer with the print options, kept for the whole run and stored
// under the "Printer." settings. Lengths are in drawing units.
class cPrintSetup : public QPrinter
{
public:
  // A printer in high-resolution mode with the defaults below; nothing is read from
  // the settings (EnsurePrintSetup does that).
  cPrintSetup();

  // The paper "Custom" (210 x 297 mm until set).
  int customWidth = 67200000;
  int customHeight = 95040000;
  // Free margins of the paper, never below the printer's unprintable margins once
  // they have been checked.
  int borderLeft = 0;
  int borderTop = 0;
  int borderRight = 0;
  int borderBottom = 0;
  // -1 left, 0 centre, 1 right; 1 top, 0 centre, -1 bottom.
  int alignHorizontal = 0;
  int alignVertical = 0;
  // The sheets of a schematic print, from 1; 1 to 999 for all of them.
  int firstSheet = 0;
  int lastSheet = 0;
  // Every sheet, those of the modules too.
  bool allSheets = false;
  // The sheet the print dialog's preview shows; number 0 while no dialog is open.
  cSheetID previewSheet;
  // The area shown in the editor window (left, top, right, bottom), which areaMode 1
  // prints instead of the whole drawing.
  int windowArea[4] = {0, 0, 0, 0};
  int areaMode = 0;
  double scale = 1;
  // Corrections of the printer's own horizontal and vertical scale.
  double calibrateX = 1;
  double calibrateY = 1;
  // The most pages one print may take; 0 is no limit.
  int pageLimit = 0;
  bool rotate = false;
  bool upsideDown = false;
  bool mirror = false;
  bool black = false;
  bool solid = false;
  bool wrap = true;
  bool caption = true;
  // Every instance of a module's sheets, each with its own names.
  bool hierarchy = false;

  // The turn of the printed drawing: a quarter turn for Rotate (three with Mirror),
  // a half turn more for Upsidedown, then the mirror bit for Mirror.
  cTransformation GetTransformation() const;
};

// The one setup every print reads, made and filled from the settings on first use.
cPrintSetup& EnsurePrintSetup();
cPrintSetup& GetProgramPrinter();
// Replaces the setup by a new one read from the settings.
void ResetPrintSetup();
// Reads the "Printer." settings into the setup; a stored name "FILE:x" makes x the
// output file when the setup has none.
void LoadPrintSettings(cPrintSetup& setup);
void SavePrintSettings(cPrintSetup& setup);
// Raises the borders to the printer's unprintable margins (rounded to 0.1 mm) and
// stores them; a border that is set but smaller asks first, and No leaves all of them.
// After the paper was turned, the borders turn with it first.
void CheckPrinterBorders(cPrintSetup& setup, bool orientationChanged);
// The printer's unprintable margins left, right, top and bottom in drawing units,
// rounded to 0.1 mm.
void GetPrinterMargins(cPrintSetup& setup, int margins[4]);

// A standard paper: Qt's page size number, the name the settings store and the sizes
// shown beside it.
struct tPaperSize {
  int number;
  const char* name;
  const char* text;
};
constexpr int PaperSizeCount = 31;
// The standard papers, then "Custom", which no name selects.
extern const tPaperSize PaperSizeTable[PaperSizeCount];
constexpr int CustomPaper = 30;
// A paper of the standard table by its name (any case), or a free size such as
// "100x50mm" or "4x6in"; false, leaving the paper, for anything else.
bool SetPaperByName(QPrinter& printer, const QString& text);
// The name stored under "Printer.Paper": the table's, or "WxHmm" for a free size.
QString GetPaperName(const QPrinter& printer);
// Whether the printing system has a printer of that name.
bool IsKnownPrinter(const QString& name);

// Where one printed object goes on paper, in printer pixels. The virtual canvas is
// pagesAcross by pagesDown printable areas (the paper less its borders) side by side.
struct cPageLayout {
  int pagesAcross = 1;
  int pagesDown = 1;
  int paperWidth = 100;
  int paperHeight = 100;
  int borderLeft = 0;
  int borderTop = 0;
  int borderRight = 0;
  int borderBottom = 0;
  // The printed drawing inside the virtual canvas, from its left and top edge.
  int offsetX = 0;
  int offsetY = 0;
  int printWidth = 100;
  int printHeight = 100;
  // 0 without caption.
  double captionHeight = 0;
  // The caption's baseline start in the virtual canvas.
  int captionX = 0;
  int captionY = 0;
  // The printed area in drawing units, already turned by the print transformation.
  int areaLeft = 0;
  int areaBottom = 0;
  int areaRight = 100;
  int areaTop = 100;
  double scale = 0;
  QString caption;
  oAny* object = nullptr;

  int PrintableWidth() const { return paperWidth - borderLeft - borderRight; }
  int PrintableHeight() const { return paperHeight - borderTop - borderBottom; }
};

// The layout of the object on the device's paper at its resolution (null: the setup's
// own printer); with a page limit the scale shrinks until the pages fit. The prefix
// goes before the object's type in the caption.
void ComputePageLayout(cPageLayout& layout, oAny* object, const cPrintSetup& setup, QPaintDevice* device,
                       const QString& prefix);
// Every pixel value of the layout multiplied by the factor (halves away from zero).
void ScaleLayout(cPageLayout& layout, double factor);
// A PDF printer at 1200 dpi for the setup's output file, paper and orientation, full
// page; the caller owns it.
QPrinter* CreatePdfPrinter(const cPrintSetup& setup);

// What a print of the drawing shows, while it lives: the object (the current edit
// object, else sheet 1 of a schematic; the preview's sheet instead when the setup names
// one) and, with a device, the drawing's layer tables prepared for paper. Every layer
// table is as before when it ends.
class cPrintContext
{
public:
  cPrintContext(oDrawing* drawing, const cPrintSetup& setup, cDisplayDevice* device);
  ~cPrintContext();
  cPrintContext(const cPrintContext&) = delete;
  cPrintContext& operator=(const cPrintContext&) = delete;

  oAny* GetObject() const { return object; }

private:
  oDrawing* drawing = nullptr;
  oAny* object = nullptr;
  std::unique_ptr<cLayerInfo> saved;
};

// Draws the object on the device one layer at a time, in the layer sequence (backwards,
// forwards for a mirrored print), the pads and vias with every copper layer rather than
// on their own. Reports the progress of page pageIndex of pageCount; false when the user
// stopped the print.
bool PrintObjectLayers(AnyPlotDevice& device, oAny* object, bool mirror, int pageIndex, int pageCount);

// The print dialog on the print setup for what an editor shows (the board, the current
// sheet, the library's current object), titled "Print" when printing follows, else
// "Print setup"; reload reads the settings first. For a sheet the dialog offers the
// sheets, with the current one when asked and the range given (0 for none). True when
// accepted; the accepted settings are stored.
bool PrintWithDialog(QWidget* parent, oAny* object, const QString& fileName, bool print, bool reload,
                     bool useCurrentSheet, int fromSheet, int toSheet);
// The print dialog for a text file, with the settings read first.
bool PrintTextWithDialog(QWidget* parent, const QString& fileName, bool print);
// Prints the text with the font within the setup's borders, wrapped when the setup
// says so, each page with a caption of the date, the page number and the file name
// when it says so. False when another text print runs, printing could not begin or the
// user stopped it.
bool PrintText(const QString& fileName, const QString& text, const QFont& font);
// Prints what the drawing shows as the setup says, over as many pages as its scale
// needs, on the setup's printer or into its output file, which only a finished print
// replaces. False when another drawing print runs, when there is nothing to print, the
// user stopped or the output failed, after saying why.
bool PrintDrawing(oDrawing* drawing);

// The sheets of paper of the coming print side by side, each with its printable area,
// its part of the drawing and the caption, from the same layout as the print. The
// drawing is drawn once into a picture that every page shows its part of.
class cPrintPreview : public QWidget
{
  Q_OBJECT
public:
  explicit cPrintPreview(QWidget* parent = nullptr);
  void SetPageLayout(const cPageLayout& layout);
  const cPageLayout& GetPageLayout() const { return layout; }
  QSize sizeHint() const override { return QSize(200, 200); }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  cPageLayout layout;
};

// The width and height of the paper "Custom", for file output.
class cPaperSizeDialog : public cDialog
{
  Q_OBJECT
public:
  cPaperSizeDialog(QWidget* parent, int* width, int* height);
};

// The modal dialog over the print setup: printer or PDF file, paper, orientation,
// alignment, area, options, calibration, scale, page limit, borders and for schematics
// the sheets, beside a preview of the pages. The printer, output file and paper change
// at once; the rest is taken over and stored at every preview refresh and on OK, and
// Cancel undoes none of it.
class cPrintDialog : public cDialog
{
  Q_OBJECT
public:
  enum { KindSchematic = 0, KindDrawing = 1, KindText = 2 };
  // For a schematic the sheet base is what the current sheet belongs to; the sheet
  // number 0 is no current sheet; from and to 0 give no range.
  cPrintDialog(int kind, QWidget* parent, const QString& fileName, bool print, bool reload,
               oSchematicBase* sheetBase = nullptr, const cSheetID& sheet = cSheetID(), int fromSheet = 0,
               int toSheet = 0);
  // What the preview shows; its drawing's current object counts.
  void AttachObject(oAny* object);

  cPrintPreview* GetPreview() const { return preview; }
  QTimer& GetInputTimer() { return inputTimer; }
  // The sheet choice the next dialog starts with: 0 all, 1 from-to, 2 this sheet.
  static int& RememberedSheetChoice();

public slots:
  void done(int result) override;
  void SelectPrinter(int index);
  void SelectOutput(const QString& text);
  void SelectPaper(int index);
  void EditPrinter();
  void EditOutput();
  void EditPaper();
  void EnableFromTo(bool on);
  void SetPreviewEnabled(bool enabled);
  void FillPreviewSheetNumber();
  void InputEdited();
  void SetPageData();
  void PageDataChanged();

private:
  void BuildControls(bool print);
  void FillFromSetup();
  void ShowPrinterState();
  void FillPaperList();
  // Takes the controls over into the setup and stores it; false, leaving the dialog
  // open, when a field refuses or the output name has a suffix no print may take.
  bool AcceptStep(bool report);
  void ConnectInput(QLineEdit* field);

  int kind;
  QString fileName;
  oAny* object = nullptr;
  oSchematicBase* sheetBase = nullptr;
  oSchematic* topSchematic = nullptr;
  cSheetID currentSheet;
  cPageLayout pageLayout;
  bool initialised = false;
  int pdfIndex = -1;
  QTimer inputTimer;
  QTimer pageTimer;

  QComboBox* printerBox = nullptr;
  QPushButton* printerButton = nullptr;
  QLabel* stateLabel = nullptr;
  QLabel* outputLabel = nullptr;
  QLineEdit* outputEdit = nullptr;
  QPushButton* outputButton = nullptr;
  QComboBox* paperBox = nullptr;
  QPushButton* paperButton = nullptr;
  QComboBox* orientationBox = nullptr;
  QComboBox* alignmentBox = nullptr;
  QComboBox* areaBox = nullptr;
  QWidget* alignmentRow[2] = {nullptr, nullptr};
  QCheckBox* previewBox = nullptr;
  QCheckBox* optionBoxes[7] = {};
  QGroupBox* calibrateGroup = nullptr;
  QGroupBox* scaleGroup = nullptr;
  QGroupBox* sheetsGroup = nullptr;
  cRealEdit* calibrateX = nullptr;
  cRealEdit* calibrateY = nullptr;
  cRealEdit* scaleField = nullptr;
  cIntEdit* pageLimitField = nullptr;
  QRadioButton* allButton = nullptr;
  QRadioButton* fromToButton = nullptr;
  QRadioButton* thisButton = nullptr;
  QSpinBox* fromBox = nullptr;
  QSpinBox* toBox = nullptr;
  QCheckBox* hierarchyBox = nullptr;
  cUnitEdit* borderFields[4] = {};
  QGroupBox* previewGroup = nullptr;
  cPrintPreview* preview = nullptr;
  QLabel* scaleLabel = nullptr;
  QComboBox* previewSheetBox = nullptr;
  // The last from and to values, to tell which of them changed.
  int lastFrom = 0;
  int lastTo = 0;
};
