#include "UI/NetClass/netclassdialog.h"

#include "checks/designrules.h"
#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_drawin.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSize>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace NetClassDialog {

constexpr int LargestLength = 2147483647;

}  // namespace NetClassDialog

// ---------------------------------------------------------------------------------
// cNetClassRulesWidget

cNetClassRulesWidget::cNetClassRulesWidget(tNetClassList& classes, QWidget* parent)
    : QWidget(parent), classes(classes), classBox(new QComboBox),
      widthEdit(new cUnitEdit(0, 0, NetClassDialog::LargestLength)),
      drillEdit(new cUnitEdit(0, 0, NetClassDialog::LargestLength)), clearanceGrid(new QGridLayout)
{
  auto* box = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->addRow(TR("Class"), classBox);
  form->addRow(TR("Width"), widthEdit);
  form->addRow(TR("Drill"), drillEdit);
  box->addLayout(form);
  box->addWidget(new QLabel(TR("<b>Clearance</b>")));
  box->addLayout(clearanceGrid);
  box->addStretch(1);
  connect(classBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &cNetClassRulesWidget::ShowClass);
  connect(widthEdit, &cUnitEdit::ValueChanged, this, &cNetClassRulesWidget::StoreWidth);
  connect(drillEdit, &cUnitEdit::ValueChanged, this, &cNetClassRulesWidget::StoreDrill);
  Refresh();
}

int cNetClassRulesWidget::GetChosenRow() const
{
  const int row = classBox->currentIndex();
  return row >= 0 && row < classes.size() ? row : -1;
}

void cNetClassRulesWidget::Refresh()
{
  const int chosen = std::max(classBox->currentIndex(), 0);
  {
    const QSignalBlocker blocker(classBox);
    classBox->clear();
    for (const QSharedPointer<cNetClass>& netClass : classes)
      classBox->addItem(QStringLiteral("%1 %2").arg(netClass->GetNumber()).arg(netClass->GetName()));
    classBox->setCurrentIndex(std::min(chosen, classBox->count() - 1));
  }
  clearanceEdits.clear();
  while (QLayoutItem* item = clearanceGrid->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (int row = 0; row < classes.size(); ++row) {
    clearanceGrid->addWidget(new QLabel(classes.at(row)->GetName()), row, 0);
    auto* edit = new cUnitEdit(0, 0, NetClassDialog::LargestLength);
    clearanceGrid->addWidget(edit, row, 1);
    clearanceEdits.append(edit);
    connect(edit, &cUnitEdit::ValueChanged, this, [this, row] { StoreClearance(row); });
  }
  ShowClass(GetChosenRow());
}

void cNetClassRulesWidget::ShowClass(int row)
{
  if (row < 0 || row >= classes.size())
    return;
  const cNetClass& shown = *classes.at(row);
  const QSignalBlocker widthBlocker(widthEdit);
  const QSignalBlocker drillBlocker(drillEdit);
  widthEdit->SetValue(shown.GetWidth());
  drillEdit->SetValue(shown.GetDrill());
  for (int other = 0; other < clearanceEdits.size() && other < classes.size(); ++other) {
    // The higher numbered class of the two holds the pair's clearance.
    const cNetClass& a = shown;
    const cNetClass& b = *classes.at(other);
    const cNetClass& holder = a.GetNumber() >= b.GetNumber() ? a : b;
    const int under = std::min(a.GetNumber(), b.GetNumber());
    const QSignalBlocker blocker(clearanceEdits.at(other));
    clearanceEdits.at(other)->SetValue(holder.GetClearance(under));
  }
}

void cNetClassRulesWidget::StoreWidth()
{
  if (GetChosenRow() >= 0)
    classes[GetChosenRow()]->SetWidth(widthEdit->GetValue());
}

void cNetClassRulesWidget::StoreDrill()
{
  if (GetChosenRow() >= 0)
    classes[GetChosenRow()]->SetDrill(drillEdit->GetValue());
}

void cNetClassRulesWidget::StoreClearance(int row)
{
  const int chosen = GetChosenRow();
  if (chosen < 0 || row >= classes.size())
    return;
  cNetClass& a = *classes[chosen];
  cNetClass& b = *classes[row];
  cNetClass& holder = a.GetNumber() >= b.GetNumber() ? a : b;
  holder.SetClearance(std::min(a.GetNumber(), b.GetNumber()), clearanceEdits.at(row)->GetValue());
}

// ---------------------------------------------------------------------------------
// cNetClassDialog

cNetClassDialog::cNetClassDialog(cDrawWindow* drawWindow, QWidget* parent)
    : cDialog(parent, TR("Net classes")), tabWidget(new QTabWidget)
{
  const oDrawing* drawing = drawWindow ? drawWindow->GetDrawing() : nullptr;
  if (const cDesignRules* rules = drawing ? drawing->GetDesignRules() : nullptr) {
    QVector<const cNetClass*> named;
    for (int i = 0; i < rules->GetNetClassCount(); ++i) {
      const cNetClass* netClass = rules->GetNetClassConst(i);
      if (netClass->GetNumber() >= 0 && netClass->GetNumber() <= 15 && !netClass->GetName().isEmpty())
        named.append(netClass);
    }
    std::stable_sort(named.begin(), named.end(),
                     [](const cNetClass* a, const cNetClass* b) { return a->GetNumber() < b->GetNumber(); });
    for (const cNetClass* netClass : named) {
      auto copy = QSharedPointer<cNetClass>::create(netClass->GetNumber(), QString());
      copy->Assign(*netClass);
      classes.append(copy);
    }
  }
  GetContentLayout()->addWidget(tabWidget);
  manager = new cNetClassManager(drawWindow, classes, pending);
  rulesWidget = new cNetClassRulesWidget(classes);
  tabWidget->addTab(manager, TR("Classes"));
  tabWidget->addTab(rulesWidget, TR("Rules"));
  connect(tabWidget, &QTabWidget::currentChanged, this, [this](int index) {
    if (tabWidget->widget(index) == rulesWidget)
      rulesWidget->Refresh();
  });
  SetDialogName(QStringLiteral("NetClasses"), QSize(805, 650));
}

cNetClassDialog::~cNetClassDialog() = default;

bool cNetClassDialog::AcceptItems(bool report)
{
  if (!cDialog::AcceptItems(report))
    return false;
  const int chosen = rulesWidget->GetChosenRow();
  for (int i = 0; i < classes.size(); ++i) {
    cNetClass& netClass = *classes[i];
    if (netClass.GetName().isEmpty()) {
      const int number = netClass.GetNumber();
      netClass.Clear();
      netClass.SetNumber(number);
      if (i == chosen) {
        ShowError(TR("Can't use unnamed net class %1").arg(i));
        return false;
      }
      continue;
    }
    for (int j = i + 1; j < classes.size(); ++j)
      if (classes.at(j)->GetName().compare(netClass.GetName(), Qt::CaseInsensitive) == 0) {
        ShowError(TR("Duplicate net class name: '%1'").arg(netClass.GetName()));
        return false;
      }
  }
  return true;
}

void cNetClassDialog::ApplyClasses(oDrawing* drawing) const
{
  if (!drawing || !drawing->GetDesignRules())
    return;
  // Every number up to 15 gets a class; the numbers the list lacks get unnamed ones.
  std::vector<cNetClass> all;
  all.reserve(16);
  for (int number = 0; number < 16; ++number)
    all.emplace_back(number, QString());
  for (const QSharedPointer<cNetClass>& netClass : classes)
    if (netClass->GetNumber() >= 0 && netClass->GetNumber() < 16)
      all[size_t(netClass->GetNumber())].Assign(*netClass);
  QVector<const cNetClass*> pointers;
  for (const cNetClass& netClass : all)
    pointers.append(&netClass);
  drawing->ChangeNetClasses(pointers);
}
