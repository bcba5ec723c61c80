// An editable combo box for search patterns: the newest entry first, no entry twice,
// and Return or Enter records the text and starts the search.
#pragma once

#include <QComboBox>
#include <QString>

class QKeyEvent;

class cPatternComboBox : public QComboBox
{
  Q_OBJECT
public:
  explicit cPatternComboBox(QWidget* parent = nullptr);

  // Puts the text at the top of the list, taking out an equal entry further down.
  void RecordText(const QString& text);

signals:
  void StartSearch();

protected:
  void keyPressEvent(QKeyEvent* event) override;
};
