// The way out of the shown manufacturing fly-out when the user works elsewhere: the
// focus went to a window that is neither the editor nor the fly-out, or the fly-out was
// switched off in the settings.
#pragma once

#include <QAbstractTransition>
#include <QPointer>

class QEvent;
class QWidget;
class cEditorWindow;

class cMfgFlyOutShownHiddenTransition : public QAbstractTransition
{
public:
  cMfgFlyOutShownHiddenTransition(QWidget* flyOut, cEditorWindow* window);

protected:
  bool eventTest(QEvent* event) override;
  void onTransition(QEvent* event) override;

private:
  QPointer<QWidget> m_flyOut;
  cEditorWindow* m_window;
};
