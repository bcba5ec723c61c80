#include "dialogs/optionsuserinterface.h"

#include "kelvorc.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_drawin.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QVBoxLayout>

cOptionsUserInterface::cOptionsUserInterface(QWidget* parent, oDrawing* drawing) : QDialog(parent)
{
  setObjectName(QStringLiteral("OptionsUserInterface"));
  QString title = TR("User interface");
  if (drawing && !drawing->GetFilePath().isEmpty())
    title += QStringLiteral(" - ") + QFileInfo(drawing->GetFilePath()).fileName();
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  const struct {
    const char* key;
    int defaultValue;
    QString text;
  } entries[] = {
    {"Interface.PulldownMenu", 1, TR("Pulldown menu")},
    {"Interface.ActionToolbar", 1, TR("Action toolbar")},
    {"Interface.ParameterToolbar", 1, TR("Parameter toolbar")},
    {"Interface.CommandButtons", 1, TR("Command buttons")},
    {"Interface.CommandTexts", 0, TR("Command texts")},
  };
  for (const auto& entry : entries) {
    auto* box = new QCheckBox(entry.text, this);
    box->setChecked(KelvoRc.GetInt(QLatin1String(entry.key), entry.defaultValue, true) != 0);
    layout->addWidget(box);
    options.append({entry.key, entry.defaultValue, box});
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &cOptionsUserInterface::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

QCheckBox* cOptionsUserInterface::FindOption(const QString& key) const
{
  for (const tOption& option : options)
    if (key == QLatin1String(option.key))
      return option.box;
  return nullptr;
}

void cOptionsUserInterface::accept()
{
  for (const tOption& option : options)
    KelvoRc.Set(QLatin1String(option.key), option.box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  QDialog::accept();
}
