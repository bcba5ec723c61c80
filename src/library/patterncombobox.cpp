/*
 * Keeps a search history in an editable combo box and passes stepping keys on to a result list.
 */
#include "library/patterncombobox.h"

#include <QCoreApplication>
#include <QIcon>
#include <QKeyEvent>

cPatternComboBox::cPatternComboBox(QWidget* parent) : QComboBox(parent)
{
  setEditable(true);
  setInsertPolicy(QComboBox::InsertAtTop);
  setDuplicatesEnabled(false);
}

void cPatternComboBox::AddToHistory()
{
  const QString text = currentText();
  if (text.isEmpty())
    return;
  // A known text keeps its place. With b and a listed, entering c gives c, b, a, while entering a
  // changes nothing.
  for (int i = count() - 1; i >= 0; --i)
    if (itemText(i) == text)
      return;
  insertItem(0, QIcon(), text);
  setCurrentIndex(0);
}

void cPatternComboBox::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    AddToHistory();
    emit StartSearch();
    // The base class does not see the key, so it makes no entry of its own.
    event->accept();
    return;
  }
  const bool step = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down || event->key() == Qt::Key_PageUp ||
                    event->key() == Qt::Key_PageDown;
  // Alt is left to the combo box, where Alt+Down opens the history.
  if (step && resultView && !(event->modifiers() & Qt::AltModifier)) {
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                   ushort(event->count()));
    QCoreApplication::sendEvent(resultView, &copy);
    event->accept();
    return;
  }
  QComboBox::keyPressEvent(event);
}
