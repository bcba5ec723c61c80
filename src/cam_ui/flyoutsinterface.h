// What keeps the board picture of the manufacturing fly-out in step with the board being
// edited: a two-state machine (idle, updating) that draws at most one picture per cycle,
// absorbs requests that come while one is drawn and starts a new cycle at once when the
// board changed meanwhile. Whether the board changed is told by a digest of its whole
// XML text, or by the forced mark that colours, view, size and ratsnest runs set. The
// preview colours live in the board, so that each board keeps its own in its file.
// Main thread only.
#pragma once

#include <QAbstractTransition>
#include <QColor>
#include <QEvent>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>

#include <memory>

class QState;
class QStateMachine;
class cEditorWindow;
class cMfgPreviewColors;
class cPreviewRenderer;
class oBoard;
class oDrawing;

enum ePreviewMode : int {
  PreviewTop = 0,
  PreviewBottom = 1,
  PreviewDrills = 2,
};

// The board or the preview settings may have changed: draw again if needed.
class cEditorUpdateEvent : public QEvent {
public:
  static constexpr QEvent::Type EventType = QEvent::Type(QEvent::User + 1);
  cEditorUpdateEvent() : QEvent(EventType) {}
};

// The picture of the current cycle has been drawn.
class cJSDoneEvent : public QEvent {
public:
  static constexpr QEvent::Type EventType = QEvent::Type(QEvent::User + 2);
  cJSDoneEvent() : QEvent(EventType) {}
};

class cFlyOutsInterface;

// Idle to updating on a request while the board changed.
class cIdleUpdatingTransition : public QAbstractTransition {
public:
  explicit cIdleUpdatingTransition(cFlyOutsInterface* owner) : owner(owner) {}

protected:
  bool eventTest(QEvent* event) override;
  void onTransition(QEvent*) override {}

private:
  cFlyOutsInterface* owner;
};

// Updating back to idle when a cycle ends with the board as it was drawn.
class cUpdatingIdleTransition : public QAbstractTransition {
public:
  explicit cUpdatingIdleTransition(cFlyOutsInterface* owner) : owner(owner) {}

protected:
  bool eventTest(QEvent* event) override;
  void onTransition(QEvent*) override {}

private:
  cFlyOutsInterface* owner;
};

// Updating into updating again when the board changed while its picture was drawn.
class cUpdatingUpdatingTransition : public QAbstractTransition {
public:
  explicit cUpdatingUpdatingTransition(cFlyOutsInterface* owner) : owner(owner) {}

protected:
  bool eventTest(QEvent* event) override;
  void onTransition(QEvent*) override {}

private:
  cFlyOutsInterface* owner;
};

class cFlyOutsInterface : public QObject {
  Q_OBJECT
public:
  // The window gives the document; the machine is built but not started.
  cFlyOutsInterface(cEditorWindow* window, QObject* parent);
  ~cFlyOutsInterface() override;

  // Forced, or the digest of the design text differs from the one of the last cycle.
  bool HasDesignChanged();
  // The XML text of the window's drawing; empty without document or drawing.
  QString GetDesignText() const;
  // Lower-case hexadecimal SHA-512 of the text as UTF-8.
  static QString DesignDigest(const QString& text);
  const QString& GetLastHash() const { return lastHash; }
  bool IsForced() const { return forced; }

  // Draws again even when the mode stays.
  void SetPreviewMode(int mode);
  int GetPreviewMode() const { return previewMode; }
  // The same size again changes nothing.
  void SetPreviewSize(QSize size);
  QSize GetPreviewSize() const { return previewSize; }

  // The current view at the preview size; with forExport the background is painted.
  QPixmap RenderPreview(bool forExport);
  // One side (0 top, 1 bottom) 3000 pixels wide over the board's outline, for uploads;
  // a null pixmap without a detected outline.
  QPixmap RenderBoardImage(int side, bool silkscreenOnly);

  QStateMachine* GetStateMachine() const { return machine; }
  QState* GetIdleState() const { return idle; }
  QState* GetUpdatingState() const { return updating; }
  // Tests count the drawing through a renderer of their own.
  void SetRenderer(std::unique_ptr<cPreviewRenderer> renderer);

signals:
  // A new cycle started: the board's whole text and its digest.
  void designChanged(QString board, QString boardHash);
  void PreviewResultStateChanged(bool Success, QString Error = QString());
  void PreviewUpdating();
  void PreviewIdle();

public slots:
  // Requests a cycle; nothing before start or while the fly-out is switched off.
  void UpdateState();
  // The next request draws, whatever the drawing was.
  void OnRatsnestFinished(const oDrawing* Drawing);
  // The fly-out has drawn the picture of the cycle.
  void previewUpdated();
  void start();
  void SetSilkscreenColor(QColor value);
  void SetSoldermaskColor(QColor value);
  void SetCopperColor(QColor value);
  void SetBackgroundColor(QColor value);
  void SetSubstrateColor(QColor value);

private:
  oDrawing* GetDrawing() const;
  oBoard* GetBoard() const;
  void EnterUpdating();
  // Stores the colour unless the board has it already; the board's document then
  // counts as modified and one picture is drawn.
  void StoreColor(const QColor& value, QColor (cMfgPreviewColors::*get)() const,
                  void (cMfgPreviewColors::*set)(const QColor&));

  QStateMachine* machine = nullptr;
  QState* idle = nullptr;
  QState* updating = nullptr;
  QString lastHash;
  std::unique_ptr<cPreviewRenderer> renderer;
  bool forced = false;
  QPointer<cEditorWindow> window;
  int previewMode = PreviewTop;
  QSize previewSize{3000, 2000};
};
