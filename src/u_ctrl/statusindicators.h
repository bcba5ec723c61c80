// The indicators of an editor window's status bar: whether the drawing was modified,
// whether its library is managed, and whether an autorouter job waits.
#pragma once

#include <QIcon>
#include <QLabel>
#include <QString>

class cEditorWindow;

class cStatusIndicator : public QLabel {
  Q_OBJECT
public:
  cStatusIndicator(const QIcon& icon, const QString& unmodifiedText, const QString& modifiedText,
                   QWidget* parent = nullptr);

  void SetModified(bool on);
  bool IsModified() const { return modified; }

private:
  QIcon icon;
  QString unmodifiedText;
  QString modifiedText;
  bool modified = false;
};

// 0 not managed, 1 managed, 2 managed with local changes.
class cManagedIndicator : public QLabel {
  Q_OBJECT
public:
  explicit cManagedIndicator(QWidget* parent = nullptr);

  void SetState(int state);
  int GetState() const { return state; }

private:
  int state = 0;
};

class cAutorouterIndicator : public QLabel {
  Q_OBJECT
public:
  cAutorouterIndicator(cEditorWindow* window, const QString& text);

  // 1 no job; other values: a job is pending.
  void SetState(int state);
  int GetState() const { return state; }

private:
  QString text;
  int state = 0;
};
