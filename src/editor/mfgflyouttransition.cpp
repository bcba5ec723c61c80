#include "editor/mfgflyouttransition.h"

#include "editor/editorwindow.h"
#include "kelvorc.h"

#include <QApplication>
#include <QListView>
#include <QWidget>

cMfgFlyOutShownHiddenTransition::cMfgFlyOutShownHiddenTransition(QWidget* flyOut, cEditorWindow* window)
  : m_flyOut(flyOut), m_window(window)
{
}

bool cMfgFlyOutShownHiddenTransition::eventTest(QEvent*)
{
  QWidget* focus = QApplication::focusWidget();
  if (!focus)
    return false;
  // The drop-down list of a combo box on the fly-out is a window of its own.
  if (qobject_cast<QListView*>(focus))
    return false;
  QWidget* top = focus->window();
  if ((!m_flyOut || top != m_flyOut->window()) && top != m_window->window())
    return true;
  return KelvoRc.GetInt(QStringLiteral("Mfg.ShowFlyOut"), 1) == 0;
}

void cMfgFlyOutShownHiddenTransition::onTransition(QEvent*) {}
