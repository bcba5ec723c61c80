// The assembly-variant list of the board and schematic editors' action bar; a choice
// becomes a VARIANT command for the window.
#pragma once

#include <QComboBox>
#include <QString>

class QAction;
class oDrawing;

class cVariantDisplay : public QComboBox {
  Q_OBJECT
public:
  // Without a parent: the action bar adopts the list. Hidden until variants arrive.
  cVariantDisplay();

  // The tool-bar action through which the action bar shows the list; not owned.
  void SetAction(QAction* action) { this->action = action; }
  QAction* GetAction() const { return action; }

signals:
  // The command text of a choice.
  void SelectVariant(const QString& text);

public slots:
  // An empty entry and the drawing's variant names, the current variant selected;
  // without names the list leaves the action bar.
  void SetVariants(const oDrawing* Drawing);
  void VariantSelected(const QString& Name);

private:
  QAction* action = nullptr;
};
