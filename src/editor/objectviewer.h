// Small previews of library content: the picture of a design object, and the
// downloaded thumbnail of a cloud library asset, each alone or in titled columns.
#pragma once

#include "model/layerset.h"

#include <QBrush>
#include <QFrame>
#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

class oAny;
class QBoxLayout;
class QHideEvent;
class QLabel;
class QPaintEvent;
class QResizeEvent;

class cObjectViewer : public QFrame
{
  Q_OBJECT
public:
  // Made without a parent: the layout it goes into adopts it. With a positive width
  // and height it keeps that size and paints its object once.
  cObjectViewer(QWidget* parent, bool scaleBar, int width, int height);

  // Paints the object's picture; a viewer of fixed size forgets the object afterwards
  // and keeps the picture.
  void SetObject(oAny* object);
  oAny* GetObject() const { return m_object; }
  bool HasFixedSize() const { return m_fixedSize; }
  const cLayerSet& GetLayers() const { return m_layers; }
  QSize sizeHint() const override { return QSize(200, 200); }

  friend void SetViewerLayers(cObjectViewer* viewer, cLayerSet layers);

protected:
  void resizeEvent(QResizeEvent* event) override;
  // The picture is painted here rather than left to the background fill: a style
  // sheet's background rule would cover the palette's brush.
  void paintEvent(QPaintEvent* event) override;

private:
  void UpdatePicture();

  oAny* m_object = nullptr;
  QBrush m_picture;
  bool m_fixedSize = false;
  bool m_scaleBar = false;
  cLayerSet m_layers;
};

// The layers the viewer's next pictures show (empty: the usual ones); no repaint.
void SetViewerLayers(cObjectViewer* viewer, cLayerSet layers);

// A row or column of titled object viewers sharing a layer set.
class cObjectViewerArray : public QWidget
{
  Q_OBJECT
public:
  cObjectViewerArray(QWidget* parent, bool horizontal);
  const cLayerSet& GetLayers() const { return m_layers; }
  QBoxLayout* GetLayout() const { return m_layout; }

  friend void SetArrayLayers(cObjectViewerArray* array, cLayerSet layers);

private:
  cLayerSet m_layers;
  QBoxLayout* m_layout = nullptr;
};

void SetArrayLayers(cObjectViewerArray* array, cLayerSet layers);

class cAssetThumbnailViewer : public QFrame
{
  Q_OBJECT
public:
  explicit cAssetThumbnailViewer(QWidget* parent = nullptr);

  const QString& GetAddress() const { return m_address; }
  void SetAddress(const QString& address) { m_address = address; }
  const QImage& GetImage() const { return m_image; }
  void SetImage(const QImage& image) { m_image = image; }
  QLabel* GetLabel() const { return m_label; }

public slots:
  void ShowImage(const QImage& Image, const QString& AssetUrn);
  void ShowError(const QString& error, const QString& AssetUrn);
  void ShowProgress(int Total, const QString& AssetUrn);
  // Any link of the error message asks for the thumbnail again.
  void ErrorLinkActivated(const QString& Link);
  // A hidden viewer wants no more of its download: it stops listening and the
  // download is cancelled. Showing it again does not restart it.
  void hideEvent(QHideEvent* event) override;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  QLabel* m_label = nullptr;
  QString m_address;
  QImage m_image;
};

class cAssetThumbnailViewerArray : public QWidget
{
  Q_OBJECT
public:
  cAssetThumbnailViewerArray(QWidget* parent, bool horizontal);
  QBoxLayout* GetLayout() const { return m_layout; }

private:
  QBoxLayout* m_layout = nullptr;
};

// Starts showing the thumbnail of the address: nothing more while the address is
// being downloaded already; otherwise cleared, connected to the downloads and the
// download requested.
void RequestThumbnail(cAssetThumbnailViewer* viewer, const QString& address);
// No picture and an empty label.
void ClearThumbnail(cAssetThumbnailViewer* viewer);

// Columns of an array: each preview under a label with its title and tool tip. The
// array widgets given must lay out their children in a box layout.
cObjectViewer* AddObjectColumn(cObjectViewerArray* array, oAny* object, const QString& title,
                               const QString& toolTip);
cAssetThumbnailViewer* AddThumbnailColumn(QWidget* array, const QString& address, const QString& title,
                                          const QString& toolTip);
// The thumbnail with its title above the object with its title.
void AddThumbnailAndObjectColumn(QWidget* array, oAny* object, const QString& objectTitle,
                                 const QString& objectToolTip, const QString& address, const QString& thumbnailTitle,
                                 const QString& thumbnailToolTip);
