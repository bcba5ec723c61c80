// The program's dock widget: a side panel of a main window with a title bar of its own
// (close, pop out, title) that gives way to an empty bar while the dock is one tab of
// several, since the tab already shows the title.
#pragma once

#include <QDockWidget>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class QEvent;
class QObject;
class QPushButton;
class QResizeEvent;
class QStackedWidget;

class DockTitleWidget : public QWidget
{
  Q_OBJECT
public:
  // The buttons call the receiver's DockClose() and DockPopout().
  DockTitleWidget(const QString& title, QObject* receiver);
  ~DockTitleWidget() override;

  QStackedWidget* GetStack() const { return stack; }
  QWidget* GetBar() const { return bar; }
  QWidget* GetEmptyBar() const { return emptyBar; }
  QPushButton* GetCloseButton() const { return closeButton; }
  QPushButton* GetPopoutButton() const { return popoutButton; }
  const QString& GetTitle() const { return title; }

private:
  QStackedWidget* stack;
  QWidget* bar;
  QPointer<QWidget> emptyBar;
  QPushButton* closeButton;
  QPushButton* popoutButton;
  QString title;
};

class DockWidget : public QDockWidget
{
  Q_OBJECT
public:
  // Reads a saved value of the dock: key and default.
  using cStateGetter = std::function<QVariant(const QString& key, const QVariant& defaultValue)>;
  // Stores a value of the dock: key and text.
  using cStateSetter = std::function<void(const QString& key, const QString& value)>;

  // The title also names the dock for its saved state.
  DockWidget(const QString& title, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  // For docks that bring their own title handling: no title bar of this class.
  explicit DockWidget(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
  ~DockWidget() override;

  // Docks with state of their own read and write it here; the base has none.
  virtual void RestoreState(cStateGetter getter);
  virtual void SaveState(cStateSetter setter);

  // Whether the owner asked the dock to be shown; a derived dock may keep itself
  // hidden while it has nothing to show.
  bool IsVisibilityRequested() const { return m_visibilityRequested; }

  // The dock is one of several tabs whose text is its title.
  void CheckTabbed();
  void UpdateTitleBar();

  DockTitleWidget* GetTitleWidget() const { return titleWidget; }
  bool IsTabbed() const { return tabbed; }
  bool IsClosed() const { return closed; }
  // The user closed the dock; the window keeps it closed when it shows its panels.
  void SetClosed(bool on) { closed = on; }
  // Hidden by its window only: the next show brings the dock back as it was.
  void SetKeepVisibility(bool on) { keepVisibility = on; }
  bool IsKeepingVisibility() const { return keepVisibility; }
  bool IsInGroupWindow() const { return inGroupWindow; }

public slots:
  void DockClose();
  void DockPopout();
  void SlotTopLevelChanged(bool floating);
  void SlotVisiblityChanged(bool shown);
  void SlotDockLocationChanged(Qt::DockWidgetArea area);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  bool m_visibilityRequested = false;
  // Set by docks that must come back as they were after their window hid them.
  bool keepVisibility = false;

private:
  QString title;
  DockTitleWidget* titleWidget = nullptr;
  bool tabbed = false;
  bool closed = false;
  bool inGroupWindow = false;
  bool leftGroupWindow = false;
  bool visible = false;
};
