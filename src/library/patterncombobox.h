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
  // The list of results that Up, Down, Page Up and Page Down step through while the
  // typing stays here; without one they step through the history.
  void SetResultView(QWidget* view) { resultView = view; }

signals:
  void StartSearch();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  QWidget* resultView = nullptr;
};
