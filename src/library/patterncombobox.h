// An editable combo box for search patterns with a history of the patterns entered:
// Return or Enter adds the text to the history and starts the search.
#pragma once

#include <QComboBox>
#include <QString>

class QKeyEvent;

class cPatternComboBox : public QComboBox
{
  Q_OBJECT
public:
  explicit cPatternComboBox(QWidget* parent = nullptr);

  // A text that is not empty and not yet an entry goes to the top and becomes current.
  void AddToHistory();

signals:
  void StartSearch();

protected:
  void keyPressEvent(QKeyEvent* event) override;
};
