/*
 * Fills a combo box with a drawing's variant names and turns the user's choice into command text,
 * emitted as a signal. The drawing is only read here, so SetVariants must run again to show a
 * change made elsewhere.
 */
#include "u_ctrl/variantdisplay.h"

#include "kelvoassert.h"
#include "model/o_drawin.h"
#include "settings.h"
#include "texttools.h"

#include <QAction>
#include <QStringList>

cVariantDisplay::cVariantDisplay()
{
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
  setFocusPolicy(Qt::NoFocus);
  setWindowTitle(TR("Variants"));
  setMaximumWidth(200);
  // activated comes from user choices only, so setCurrentIndex() in SetVariants sends no command.
  connect(this, qOverload<const QString&>(&QComboBox::activated), this, &cVariantDisplay::VariantSelected);
  hide();
}

void cVariantDisplay::SetVariants(const oDrawing* Drawing)
{
  clear();
  const QStringList names = Drawing ? Drawing->GetVariantNames(false) : QStringList();
  if (names.isEmpty()) {
    if (action)
      action->setVisible(false);
    return;
  }
  addItem(QString());
  addItems(names);
  const QString& current = Drawing->GetSettings().currentVariant;
  int index = 0;
  for (int i = 0; i < names.size(); ++i)
    if (names.at(i).compare(current, Qt::CaseInsensitive) == 0) {
      // Entry 0 is the empty one, so names shift by one: with names A and B and current b, i is 1
      // and index 2. Without a match the empty entry stays selected.
      index = i + 1;
      break;
    }
  setCurrentIndex(index);
  if (action)
    action->setVisible(true);
  // The variants belong to the main schematic: a module sheet shows the one in force.
  const bool onModule = Drawing->GetCurrentModule() != nullptr;
  setEnabled(!onModule);
  if (Drawing->GetBoard() || onModule) {
    setToolTip(TR("Current main assembly variant"));
    setStatusTip(TR("Current main assembly variant"));
  } else {
    setToolTip(TR("Main assembly variants"));
    setStatusTip(TR("Select assembly variant in main schematic"));
  }
}

void cVariantDisplay::VariantSelected(const QString& Name)
{
  emit SelectVariant(QStringLiteral("Variant ") + QuoteForScript(Name) + QLatin1Char(';'));
}
