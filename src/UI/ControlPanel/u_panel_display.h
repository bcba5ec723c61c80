// The preview panes of the control panel: a main pane for the description and the
// pictures of the selected tree item and a list pane for the devices of a device set,
// the one design file the previews keep loaded, and the sizes of preview pictures.
#pragma once

#include "u_ctrl/textbrowser.h"

#include <QMap>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariant>

class QResizeEvent;
class cBox;
class cPanelTreeFile;
class oDrawing;

// A pane knows nothing of tree items: the item on display stores its pictures here
// under fixed names ("CP_board.xpm", ...) and refers to them from its HTML; the
// pane itself never follows a link or loads a page.
class cAbsPanelDisplay : public cTextBrowser {
  Q_OBJECT
public:
  explicit cAbsPanelDisplay(QWidget* parent);
  ~cAbsPanelDisplay() override;

  // Replaces the picture of that name; nothing is ever removed.
  void AddImage(const QString& name, const QPixmap& image);
  bool HasImage(const QString& name) const { return images.contains(name); }
  // Stored pictures by their names; the base browser for other images (web
  // addresses); for pages and style sheets the browser's answer for a resource that is
  // not read.
  QVariant loadResource(int type, const QUrl& name) override;

signals:
  // 100 ms after the last change of the pane's size.
  void Resized();

public slots:
  void Redisplay();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  QMap<QString, QPixmap> images;
  QSize lastSize;
  QTimer redisplayTimer;
};

// The main pane; one at a time.
class cPanelDisplay : public cAbsPanelDisplay {
  Q_OBJECT
public:
  explicit cPanelDisplay(QWidget* parent);
  ~cPanelDisplay() override;
  static cPanelDisplay* Instance();
};

// The device list of a device set below the main pane; one at a time.
class cPanelDisplayList : public cAbsPanelDisplay {
  Q_OBJECT
public:
  explicit cPanelDisplayList(QWidget* parent);
  ~cPanelDisplayList() override;
  static cPanelDisplayList* Instance();
};

// ---- The design file the previews show, loaded once for all their redisplays
// Makes the cache hold the item's file; a file that failed is not loaded again until
// another file was asked for or the cache was dropped. True when the cached drawing
// is usable.
bool LoadPreviewDrawing(const cPanelTreeFile* item);
// The same for a path (what the item form passes on).
bool LoadPreviewDrawing(const QString& path);
oDrawing* GetPreviewDrawing();
void DropPreviewDrawing();
QString GetPreviewDrawingName();
void SetPreviewDrawingName(const QString& name);

// ---- Picture sizes, from the main pane's size
// The area left for a picture below reservedHeight pixels of text; false when it is
// too small for one (30 pixels or less either way).
bool GetPreviewArea(int reservedHeight, int& width, int& height);
// Shrinks width or height so that the picture keeps the box's aspect ratio.
void FitPreviewToBox(const cBox& box, int& width, int& height);
// The side of the square that device sets, packages and symbols are drawn in.
int GetObjectPreviewSize();
// The reserved heights of the board and the sheet pictures.
constexpr int BoardPreviewReservedHeight = 25;
constexpr int SheetPreviewReservedHeight = 73;
