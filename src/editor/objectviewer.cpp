/*
 * Shows previews of library objects and downloaded thumbnails, alone or side by side as titled
 * columns. An object viewer renders its object into a brush once per change of object or size and
 * then just paints that brush. A thumbnail viewer remembers an address, connects to the shared
 * thumbnail manager and takes in the answers that carry this address. The column functions build
 * title and preview together and hang them into the box layout that an array widget creates for
 * itself.
 */
#include "editor/objectviewer.h"

#include "editor/drawingimages.h"
#include "model/o_any.h"
#include "operations/async/assetthumbnailmanager.h"

#include <QBoxLayout>
#include <QBrush>
#include <QColor>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// Creating the layout with the array as parent installs it as the array's layout, which is where
// ArrayLayout finds it later.
QBoxLayout* NewArrayLayout(QWidget* array, bool horizontal)
{
  auto* layout = new QBoxLayout(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, array);
  layout->setContentsMargins(0, 0, 0, 0);
  return layout;
}

QLabel* NewTitle(const QString& title, const QString& toolTip)
{
  auto* label = new QLabel(title);
  label->setToolTip(toolTip);
  return label;
}

// Null for a missing array and for a widget whose layout is not a box layout; the column functions
// then add nothing.
QBoxLayout* ArrayLayout(QWidget* array)
{
  return array ? qobject_cast<QBoxLayout*>(array->layout()) : nullptr;
}

// Made without a fixed size, so the viewer renders again whenever the layout resizes it. Layers
// are handed on just from an object viewer array; in another widget the viewer keeps its own.
cObjectViewer* NewColumnViewer(QWidget* array, oAny* object)
{
  auto* viewer = new cObjectViewer(nullptr, false, 0, 0);
  viewer->SetObject(object);
  if (auto* objects = qobject_cast<cObjectViewerArray*>(array))
    SetViewerLayers(viewer, objects->GetLayers());
  return viewer;
}

// The download is requested before the viewer is placed in a column, so an answer may arrive at
// any size; resizeEvent scales the picture again.
cAssetThumbnailViewer* NewColumnThumbnail(QWidget* array, const QString& address)
{
  auto* viewer = new cAssetThumbnailViewer(array);
  RequestThumbnail(viewer, address);
  return viewer;
}

QVBoxLayout* NewColumn()
{
  auto* column = new QVBoxLayout();
  column->setContentsMargins(0, 0, 0, 0);
  return column;
}

void AddPreview(QVBoxLayout* column, QWidget* preview, const QString& title, const QString& toolTip)
{
  // The title keeps its natural height, and the preview takes the remaining space through its
  // stretch of 1.
  column->addWidget(NewTitle(title, toolTip), 0, Qt::AlignCenter);
  column->addWidget(preview, 1);
}

} // namespace

// ---- object viewers

cObjectViewer::cObjectViewer(QWidget* parent, bool scaleBar, int width, int height)
    : QFrame(nullptr), m_scaleBar(scaleBar)
{
  // The parent is ignored and the viewer starts without one; adding it to an installed layout
  // gives it a parent, otherwise the caller has to own it.
  Q_UNUSED(parent);
  setObjectName(QStringLiteral("ObjectViewer"));
  setFrameStyle(QFrame::StyledPanel);
  setAutoFillBackground(true);
  // Both measures must be positive: 200 by 0 makes a viewer that follows its layout.
  if (width > 0 && height > 0) {
    m_fixedSize = true;
    setFixedSize(width, height);
  }
  UpdatePicture();
}

void cObjectViewer::SetObject(oAny* object)
{
  m_object = object;
  UpdatePicture();
  // A viewer of fixed size does not render again on a resize, so it drops the pointer once the
  // picture is made and does not depend on how long the object lives. A resizable viewer keeps it,
  // and the object must outlive that use.
  if (m_fixedSize)
    m_object = nullptr;
}

// Stores the layers without rendering; they show at the next UpdatePicture, such as the one after
// a resize.
void SetViewerLayers(cObjectViewer* viewer, cLayerSet layers)
{
  if (viewer)
    viewer->m_layers = layers;
}

void cObjectViewer::resizeEvent(QResizeEvent* event)
{
  QFrame::resizeEvent(event);
  if (!m_fixedSize)
    UpdatePicture();
}

void cObjectViewer::UpdatePicture()
{
  // A disabled viewer keeps its last picture.
  if (!isEnabled())
    return;
  // Without an object the background is a half-transparent white.
  QBrush brush(QColor(255, 255, 255, 128));
  if (m_object)
    brush = QBrush(RenderObjectPixmap(m_object, width(), height(), true, false, m_scaleBar, 1, false, m_layers, 0, 0, 0,
                                      0, false));
  m_picture = brush;
  QPalette colours = palette();
  // The viewer fills its own background, so the palette gets the same brush that paintEvent uses.
  colours.setBrush(QPalette::All, backgroundRole(), brush);
  setPalette(colours);
  update();
}

void cObjectViewer::paintEvent(QPaintEvent* event)
{
  {
    // The inner block ends this painter before QFrame opens its own, since a widget can have just
    // one active painter. The frame is drawn last and lies on top of the picture.
    QPainter painter(this);
    painter.fillRect(rect(), m_picture);
  }
  QFrame::paintEvent(event);
}

cObjectViewerArray::cObjectViewerArray(QWidget* parent, bool horizontal)
    : QWidget(parent), m_layout(NewArrayLayout(this, horizontal))
{
}

// Affects columns added afterwards; viewers already in the array keep their layers.
void SetArrayLayers(cObjectViewerArray* array, cLayerSet layers)
{
  if (array)
    array->m_layers = layers;
}

// ---- thumbnail viewers

cAssetThumbnailViewer::cAssetThumbnailViewer(QWidget* parent) : QFrame(parent), m_label(new QLabel(this))
{
  setFrameStyle(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_label);
  // An explicit minimum lets the viewer shrink again. Otherwise the layout would hold it at the
  // size of the pixmap in its label.
  setMinimumSize(1, 1);
  m_label->setStyleSheet(QStringLiteral("QLabel { background-color: white; color: black; }"));
  m_label->setAlignment(Qt::AlignCenter);
  m_label->setWordWrap(true);
  connect(m_label, &QLabel::linkActivated, this, &cAssetThumbnailViewer::ErrorLinkActivated);
}

void cAssetThumbnailViewer::ShowImage(const QImage& Image, const QString& AssetUrn)
{
  // The manager is shared by all viewers and reports on other addresses too, so answers that do
  // not match are dropped here and in the two slots below.
  if (AssetUrn != m_address)
    return;
  // Kept at full size, so each resize scales from the original and not from an already reduced
  // picture.
  m_image = Image;
  if (Image.isNull()) {
    m_label->clear();
    return;
  }
  // The proportions are kept: an image of 400 by 200 in a label of 100 by 100 is shown as 100 by
  // 50.
  m_label->setPixmap(QPixmap::fromImage(Image.scaled(m_label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// The thumbnail texts are the asset service's and stay as they are.
void cAssetThumbnailViewer::ShowError(const QString& error, const QString& AssetUrn)
{
  if (AssetUrn != m_address)
    return;
  m_label->setText(
      QStringLiteral("Error downloading thumbnail: %1.<br> <a href=\"#retry_thumbnail_download\">Retry</a>").arg(error));
}

void cAssetThumbnailViewer::ShowProgress(int Total, const QString& AssetUrn)
{
  if (AssetUrn != m_address)
    return;
  // A total of -1 stands for an unknown amount; 42 is shown as 42%.
  const QString amount = Total == -1 ? QStringLiteral("Unknown progress") : QString::number(Total) + QLatin1Char('%');
  m_label->setText(QStringLiteral("Downloading Thumbnail... (%1)").arg(amount));
}

void cAssetThumbnailViewer::ErrorLinkActivated(const QString& Link)
{
  // The error text holds a single link, so its target need not be examined.
  Q_UNUSED(Link);
  RequestThumbnail(this, m_address);
}

void cAssetThumbnailViewer::hideEvent(QHideEvent* event)
{
  QFrame::hideEvent(event);
  cAssetThumbnailManager* manager = cAssetThumbnailManager::Instance();
  // Disconnected before the cancel, so that nothing the manager reports about it reaches a hidden
  // viewer. After being shown again, the viewer needs a new RequestThumbnail to receive answers.
  disconnect(manager, nullptr, this, nullptr);
  manager->Cancel(m_address);
}

void cAssetThumbnailViewer::resizeEvent(QResizeEvent* event)
{
  QFrame::resizeEvent(event);
  // Without an image the label may hold a progress or error text, which a resize must leave alone.
  if (!m_address.isEmpty() && !m_image.isNull())
    ShowImage(m_image, m_address);
}

cAssetThumbnailViewerArray::cAssetThumbnailViewerArray(QWidget* parent, bool horizontal)
    : QWidget(parent), m_layout(NewArrayLayout(this, horizontal))
{
}

void RequestThumbnail(cAssetThumbnailViewer* viewer, const QString& address)
{
  if (!viewer)
    return;
  // Set first, because the slots compare each answer with this address.
  viewer->SetAddress(address);
  cAssetThumbnailManager* manager = cAssetThumbnailManager::Instance();
  if (manager->IsDownloading(address))
    return;
  // Empties the stored image as well as the label, so a resize during the download cannot bring
  // the previous picture back.
  ClearThumbnail(viewer);
  QObject::connect(manager, &cAssetThumbnailManager::DownloadComplete, viewer, &cAssetThumbnailViewer::ShowImage);
  QObject::connect(manager, QOverload<const QString&, const QString&>::of(&cAssetThumbnailManager::DownloadError),
                   viewer, &cAssetThumbnailViewer::ShowError);
  QObject::connect(manager, QOverload<int, const QString&>::of(&cAssetThumbnailManager::DownloadProgress), viewer,
                   &cAssetThumbnailViewer::ShowProgress);
  // Comes after the connections, so that a signal sent during the call is not missed.
  manager->Download(address);
}

void ClearThumbnail(cAssetThumbnailViewer* viewer)
{
  if (!viewer)
    return;
  viewer->SetImage(QImage());
  viewer->GetLabel()->clear();
}

// ---- columns

cObjectViewer* AddObjectColumn(cObjectViewerArray* array, oAny* object, const QString& title, const QString& toolTip)
{
  // Tested before anything is created, so a refused call leaves no widget without an owner.
  QBoxLayout* layout = ArrayLayout(array);
  if (!layout)
    return nullptr;
  QVBoxLayout* column = NewColumn();
  cObjectViewer* viewer = NewColumnViewer(array, object);
  AddPreview(column, viewer, title, toolTip);
  // Adding the column to the installed layout makes the array the parent of its widgets. The equal
  // stretch gives the columns equal shares of the space.
  layout->addLayout(column, 1);
  return viewer;
}

cAssetThumbnailViewer* AddThumbnailColumn(QWidget* array, const QString& address, const QString& title,
                                          const QString& toolTip)
{
  QBoxLayout* layout = ArrayLayout(array);
  if (!layout)
    return nullptr;
  QVBoxLayout* column = NewColumn();
  // The viewer is a child of the array from the start, and its download is already requested here.
  cAssetThumbnailViewer* viewer = NewColumnThumbnail(array, address);
  AddPreview(column, viewer, title, toolTip);
  layout->addLayout(column, 1);
  return viewer;
}

void AddThumbnailAndObjectColumn(QWidget* array, oAny* object, const QString& objectTitle,
                                 const QString& objectToolTip, const QString& address, const QString& thumbnailTitle,
                                 const QString& thumbnailToolTip)
{
  QBoxLayout* layout = ArrayLayout(array);
  if (!layout)
    return;
  QVBoxLayout* column = NewColumn();
  // The order of the two calls is the order on screen: thumbnail above, rendered object below,
  // each with its own title and an equal share of the height.
  AddPreview(column, NewColumnThumbnail(array, address), thumbnailTitle, thumbnailToolTip);
  AddPreview(column, NewColumnViewer(array, object), objectTitle, objectToolTip);
  layout->addLayout(column, 1);
}
