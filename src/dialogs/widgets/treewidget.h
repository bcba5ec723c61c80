// The program's tree widget, which remembers its column widths, column order and sort
// column under a settings key; and a filter line for a tree.
#pragma once

#include <QString>
#include <QTreeWidget>
#include <QWidget>

class QLineEdit;

class cTreeWidget : public QTreeWidget {
  Q_OBJECT
public:
  // The name is the whole settings key of the header state ("-3 0:120 2:80 1:200":
  // the sort value, then visual index and width of each logical column); empty
  // remembers nothing.
  explicit cTreeWidget(QWidget* parent = nullptr, const QString& name = QString());
  ~cTreeWidget() override;

  // Space activates the current item; Return and Enter activate nothing and go on to
  // the window (a dialog's default button).
protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void RestoreHeader();

  QString name;
  bool polished = false;
};

// A line that hides the top-level items of a tree whose text in one column does not
// hold what was typed.
class cTreeWidgetSearch : public QWidget {
  Q_OBJECT
public:
  cTreeWidgetSearch(QTreeWidget* tree, int column, const QString& placeholder);
  QLineEdit* GetLineEdit() const { return edit; }

public slots:
  // Case-insensitive; an empty needle shows all. Returns the number of top-level items.
  int SearchTextEdited(const QString& Needle);

private:
  QTreeWidget* tree;
  int column;
  QLineEdit* edit;
};
