#include "library/patterncombobox.h"

#include <QKeyEvent>
#include <QLineEdit>

cPatternComboBox::cPatternComboBox(QWidget* parent) : QComboBox(parent)
{
  setEditable(true);
  // The list is kept by RecordText; the combo box must not add entries of its own.
  setInsertPolicy(QComboBox::NoInsert);
  setDuplicatesEnabled(false);
}

void cPatternComboBox::RecordText(const QString& text)
{
  if (text.isEmpty())
    return;
  const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index == 0)
    return;
  if (index > 0)
    removeItem(index);
  insertItem(0, text);
  setCurrentIndex(0);
}

void cPatternComboBox::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    RecordText(currentText());
    emit StartSearch();
    event->accept();
    return;
  }
  QComboBox::keyPressEvent(event);
}
