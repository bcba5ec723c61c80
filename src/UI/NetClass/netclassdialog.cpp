/*
 * Edits copies of a drawing's net classes in a grid and writes them back when the dialog has been
 * accepted. The dialog owns the class list and both pages hold references to it, so the grid is
 * built anew whenever the other page may have changed the list. Each length field reads and writes
 * its class through a pair of functions. AcceptItems checks the names and empties unnamed classes;
 * Apply then turns the list into sixteen classes and picks the current one, but does not touch the
 * pending moves of the Classes page.
 */
#include "UI/NetClass/netclassdialog.h"

#include "checks/designrules.h"
#include "editor/drawwindow.h"
#include "geometry/geomutils.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_drawin.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPair>
#include <QPushButton>
#include <QRadioButton>
#include <QSize>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace NetClassDialog {

constexpr int LargestLength = 2147483647;
constexpr int MatrixColumn = 5;

}  // namespace NetClassDialog

// ---------------------------------------------------------------------------------
// cNetClassNameEdit

int cNetClassNameEdit::validating = 0;

cNetClassNameEdit::cNetClassNameEdit(const QSharedPointer<cNetClass>& netClass, bool inUse)
    : cStringEdit(nullptr), netClass(netClass), inUse(inUse), builtText(netClass->GetName())
{
  SetInitialValue(builtText);
  connect(this, &QLineEdit::textChanged, this, &cNetClassNameEdit::AdjustActive);
}

int cNetClassNameEdit::GetClassNumber() const
{
  return netClass->GetNumber();
}

void cNetClassNameEdit::AdjustActive(const QString& text)
{
  emit Active(!text.isEmpty(), GetClassNumber());
}

void cNetClassNameEdit::Refresh()
{
  SetValue(netClass->GetName());
}

void cNetClassNameEdit::StoreValue()
{
  netClass->SetName(text());
  emit ValueChanged(text());
}

// Stores the tidied name first and checks it afterwards, so a refusal has to put builtText back
// into both the field and the class. For class 3, a name with doubled or outer spaces is stored
// with single inner ones, 12 is refused, and an empty name passes as long as the class is not in
// use. The pointer ok may be null.
void cNetClassNameEdit::Accept(bool* ok, bool report)
{
  Q_UNUSED(report);
  // One report at a time: the fields after a refusing one keep what was typed.
  if ((ok && !*ok) || validating)
    return;
  // The counter is shared by all name fields, so a check that arrives while the error box is open
  // returns at once instead of opening another.
  cReentryGuard guard(validating);
  const QString name = text().simplified();
  SetValue(name);
  StoreValue();
  const int number = GetClassNumber();
  QString message;
  if (!name.isEmpty() && IsIntegerText(name))
    message = TR("Net class %1 must have a name that is not a number!").arg(number);
  else if (name.isEmpty() && number == 0)
    message = TR("Name of net class 0 can't be empty!");
  else if (name.isEmpty() && inUse)
    message = TR("Net class %1 is in use\n(name must not be empty!)").arg(number);
  if (message.isEmpty())
    return;
  ShowError(message);
  SetValue(builtText);
  StoreValue();
  if (ok)
    *ok = false;
}

// ---------------------------------------------------------------------------------
// cNetClassRulesWidget

cNetClassRulesWidget::cNetClassRulesWidget(tNetClassList& classes, int currentClass, std::function<bool(int)> used,
                                           QWidget* parent)
    : QWidget(parent), classes(classes), used(std::move(used)), currentClass(currentClass)
{
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  BuildGrid();
}

// A clearance between two classes is kept in the one with the higher number, under the lower
// number: for classes 2 and 5 it is entry 2 of class 5. Own clearances do not count here.
bool cNetClassRulesWidget::HasCrossClearances() const
{
  for (const QSharedPointer<cNetClass>& higher : classes)
    for (const QSharedPointer<cNetClass>& lower : classes)
      if (lower->GetNumber() < higher->GetNumber() && higher->GetClearance(lower->GetNumber()) != 0)
        return true;
  return false;
}

int cNetClassRulesWidget::GetCurrentClass() const
{
  return buttons ? buttons->checkedId() : -1;
}

QRadioButton* cNetClassRulesWidget::GetRadioButton(int classNumber) const
{
  return buttons ? qobject_cast<QRadioButton*>(buttons->button(classNumber)) : nullptr;
}

cNetClassNameEdit* cNetClassRulesWidget::GetNameEdit(int classNumber) const
{
  return nameEdits.value(classNumber);
}

// The fixed columns are stored under a negated number so that they cannot meet a matrix key: for
// class 3, (3, -2) is the width and (3, 2) the clearance to class 2.
cUnitEdit* cNetClassRulesWidget::GetLengthEdit(int classNumber, int column) const
{
  return lengthEdits.value(qMakePair(classNumber, -column));
}

cUnitEdit* cNetClassRulesWidget::GetMatrixEdit(int classNumber, int otherClassNumber) const
{
  return lengthEdits.value(qMakePair(classNumber, otherClassNumber));
}

// The function get supplies the value now and on each reload; set runs when the field reports a
// changed value. The field is also entered in the class's row, so that EnableClass reaches it.
cUnitEdit* cNetClassRulesWidget::AddLengthEdit(int row, int column, int classNumber, std::function<int()> get,
                                               std::function<void(int)> set)
{
  auto* edit = new cUnitEdit(get(), 0, NetClassDialog::LargestLength);
  grid->addWidget(edit, row, column);
  // Only a field whose value changed stores it, so that the two fields of the own
  // clearance do not overwrite each other with a stale value.
  connect(edit, &cUnitEdit::ValueChanged, edit, [set](qint32 value) { set(value); });
  reloads.append([edit, get] { edit->SetValue(get()); });
  rowWidgets[classNumber].append(edit);
  return edit;
}

void cNetClassRulesWidget::BuildGrid()
{
  // Only the first build decides from the data whether the matrix shows; later builds keep what
  // the toggle button set.
  if (!matrixDecided) {
    matrixShown = HasCrossClearances();
    matrixDecided = true;
    if (matrixShown)
      for (const QSharedPointer<cNetClass>& higher : classes)
        for (const QSharedPointer<cNetClass>& lower : classes)
          if (lower->GetNumber() < higher->GetNumber())
            higher->SetClearance(lower->GetNumber(), higher->GetClearance(lower->GetNumber()));
  }
  // These lists point to widgets of the former content, which Rebuild has deleted by now. Calling
  // BuildGrid alone a second time would leave two grids in the layout.
  rowWidgets.clear();
  reloads.clear();
  nameEdits.clear();
  lengthEdits.clear();
  content = new QWidget(this);
  layout()->addWidget(content);
  auto* box = new QVBoxLayout(content);
  grid = new QGridLayout;
  box->addLayout(grid);
  buttons = new QButtonGroup(content);
  buttons->setExclusive(true);

  grid->addWidget(new QLabel(TR("Nr")), 0, 0);
  grid->addWidget(new QLabel(TR("Name")), 0, 1);
  grid->addWidget(new QLabel(TR("Width")), 0, 2);
  grid->addWidget(new QLabel(TR("Drill")), 0, 3);
  grid->addWidget(new QLabel(TR("Clearance")), 0, 4);
  grid->addWidget(new QLabel(TR("Clearance Matrix")), 0, NetClassDialog::MatrixColumn, 1, 8);
  for (int i = 0; i < classes.size(); ++i) {
    auto* label = new QLabel(QString::number(classes.at(i)->GetNumber()));
    label->setAlignment(Qt::AlignCenter);
    grid->addWidget(label, 1, NetClassDialog::MatrixColumn + i);
  }
  for (int i = 0; i < classes.size(); ++i) {
    const QSharedPointer<cNetClass> netClass = classes.at(i);
    const int number = netClass->GetNumber();
    // Rows 0 and 1 are headings. With classes 0, 2 and 5, class 5 stands in grid row 4 and its
    // clearance to class 2 in column 6.
    const int row = 2 + i;
    auto* radio = new QRadioButton(QString::number(number));
    buttons->addButton(radio, number);
    radio->setChecked(number == currentClass);
    grid->addWidget(radio, row, 0);
    rowWidgets[number].append(radio);
    auto* name = new cNetClassNameEdit(netClass, used && used(number));
    grid->addWidget(name, row, 1);
    nameEdits.insert(number, name);
    connect(name, &cNetClassNameEdit::Active, this, &cNetClassRulesWidget::EnableClass);
    reloads.append([name] { name->Refresh(); });
    // The functions below keep a plain pointer. The name field of the row shares ownership of the
    // class, so the class lives as long as the row does, even after the other page took it off the
    // list.
    cNetClass* raw = netClass.data();
    lengthEdits.insert(qMakePair(number, -2), AddLengthEdit(row, 2, number, [raw] { return raw->GetWidth(); },
                                                            [raw](int value) { raw->SetWidth(value); }));
    lengthEdits.insert(qMakePair(number, -3), AddLengthEdit(row, 3, number, [raw] { return raw->GetDrill(); },
                                                            [raw](int value) { raw->SetDrill(value); }));
    const auto ownGet = [raw, number] { return raw->GetClearance(number); };
    const auto ownSet = [raw, number](int value) { raw->SetClearance(number, value); };
    // A field bound to a clearance the class has no entry for creates it with 0.
    raw->SetClearance(number, raw->GetClearance(number));
    lengthEdits.insert(qMakePair(number, -4), AddLengthEdit(row, 4, number, ownGet, ownSet));
    // The own clearance gets a second field here, on the matrix diagonal. Classes follow list
    // order, not number order, so a higher number is skipped without ending the loop: in a list 0,
    // 3, 1 the row of class 1 skips 3 and still needs the field for 1.
    for (int j = 0; j < classes.size(); ++j) {
      const int other = classes.at(j)->GetNumber();
      if (other > number)
        continue;
      raw->SetClearance(other, raw->GetClearance(other));
      lengthEdits.insert(qMakePair(number, other),
                         AddLengthEdit(row, NetClassDialog::MatrixColumn + j, number,
                                       [raw, other] { return raw->GetClearance(other); },
                                       [raw, other](int value) { raw->SetClearance(other, value); }));
    }
    // Disables the other fields of a row without a name. The field's signal was not connected when
    // it got its first text, and EnableClass reaches just the widgets entered so far, so this call
    // comes last.
    name->AdjustActive(name->text());
  }
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch(1);
  toggleButton = new QPushButton;
  connect(toggleButton, &QPushButton::clicked, this, &cNetClassRulesWidget::ToggleExtended);
  buttonRow->addWidget(toggleButton);
  box->addLayout(buttonRow);
  box->addStretch(1);
  UpdateMatrixVisibility();
  // A page rebuilt while the dialog is open shows its new fields at once.
  content->show();
}

// Deletes the fields at once, so it must not be called from a signal sent by a widget inside
// content. The mark survives through currentClass; if its class has left the list, no button is
// marked and GetCurrentClass returns -1.
void cNetClassRulesWidget::Rebuild()
{
  if (const int marked = GetCurrentClass(); marked >= 0)
    currentClass = marked;
  delete content;
  content = nullptr;
  grid = nullptr;
  buttons = nullptr;
  toggleButton = nullptr;
  BuildGrid();
}

void cNetClassRulesWidget::EnableClass(bool enable, int classNumber)
{
  for (QWidget* widget : rowWidgets.value(classNumber))
    widget->setEnabled(enable);
}

void cNetClassRulesWidget::UpdateMatrixVisibility()
{
  if (!grid)
    return;
  toggleButton->setText(matrixShown ? QStringLiteral("<<") : QStringLiteral(">>"));
  // The two fields of an own clearance do not update each other; reloading before the switch makes
  // the one about to appear show what was typed in the other.
  for (const std::function<void()>& reload : reloads)
    reload();
  // Headings sit in the grid too and follow the same test. Columns 0 to 3 stay as they are, column
  // 4 shows without the matrix, columns from 5 up show with it.
  for (int index = 0; index < grid->count(); ++index) {
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    QWidget* widget = grid->itemAt(index)->widget();
    if (!widget)
      continue;
    if (column >= NetClassDialog::MatrixColumn)
      widget->setVisible(matrixShown);
    else if (column == 4)
      widget->setVisible(!matrixShown);
  }
  content->adjustSize();
  adjustSize();
}

void cNetClassRulesWidget::ToggleExtended()
{
  // Asks only when something would be lost: the matrix is closing on a visible page and at least
  // one cross clearance is not 0. After OK these become 0 while own clearances stay; otherwise
  // nothing changes.
  if (matrixShown && isVisible() && HasCrossClearances()) {
    if (ShowMessage(mkWarning | mbOk | mbCancel,
                    TR("Closing the Clearance Matrix will drop the values that define\nthe clearances between "
                       "different net classes.")) != mbOk)
      return;
    for (const QSharedPointer<cNetClass>& higher : classes)
      for (const QSharedPointer<cNetClass>& lower : classes)
        if (lower->GetNumber() < higher->GetNumber())
          higher->SetClearance(lower->GetNumber(), 0);
  }
  matrixShown = !matrixShown;
  UpdateMatrixVisibility();
}

// ---------------------------------------------------------------------------------
// cNetClassDialog

cNetClassDialog::cNetClassDialog(cDrawWindow* drawWindow, QWidget* parent)
    : cDialog(parent, TR("Net classes")), tabWidget(new QTabWidget)
{
  oDrawing* drawing = drawWindow ? drawWindow->GetDrawing() : nullptr;
  if (const cDesignRules* rules = drawing ? drawing->GetDesignRules() : nullptr) {
    // Unnamed classes are skipped but the others keep their numbers: with names at 0 and 2 the
    // list has two entries, numbered 0 and 2, and the next added class gets number 1.
    for (int number = 0; number < 16 && number < rules->GetNetClassCount(); ++number) {
      const cNetClass* netClass = rules->GetNetClassConst(number);
      if (netClass->GetName().isEmpty())
        continue;
      auto copy = QSharedPointer<cNetClass>::create(number, QString());
      copy->Assign(*netClass);
      copy->SetNumber(number);
      classes.append(copy);
    }
  }
  GetContentLayout()->addWidget(tabWidget);
  manager = new cNetClassManager(drawWindow, classes, pending);
  const int currentClass = drawing ? drawing->GetSettings().netClass : 0;
  rulesWidget = new cNetClassRulesWidget(classes, currentClass, [drawing](int number) {
    return drawing && drawing->IsNetClassInUse(number);
  });
  // Adding the first page already changes the current tab, so the rebuild is connected only after
  // both pages are in.
  tabWidget->addTab(manager, TR("Classes"));
  tabWidget->addTab(rulesWidget, TR("Rules"));
  // The other page may have added, removed or renamed classes.
  connect(tabWidget, &QTabWidget::currentChanged, this, [this] { rulesWidget->Rebuild(); });
  SetDialogName(QStringLiteral("NetClasses"), QSize(576, 576));
}

cNetClassDialog::~cNetClassDialog() = default;

bool cNetClassDialog::AcceptItems(bool report)
{
  // Names changed on the other page since the grid was built must not be overwritten
  // by its fields.
  if (tabWidget->currentWidget() != rulesWidget)
    rulesWidget->Rebuild();
  if (!cDialog::AcceptItems(report))
    return false;
  const int marked = rulesWidget->GetCurrentClass();
  for (int i = 0; i < classes.size(); ++i) {
    cNetClass& netClass = *classes[i];
    if (netClass.GetName().isEmpty()) {
      // The number is read before Clear and set again after it, so the emptied class keeps its
      // place. With no radio button marked, marked is -1 and matches no class.
      const int number = netClass.GetNumber();
      netClass.Clear();
      netClass.SetNumber(number);
      if (number == marked) {
        ShowError(TR("Can't use unnamed net class %1").arg(number));
        return false;
      }
      continue;
    }
    // Looking at later entries only meets each pair once. An empty later name cannot match, as
    // this one is not empty; Power and POWER count as duplicates.
    for (int j = i + 1; j < classes.size(); ++j)
      if (classes.at(j)->GetName().compare(netClass.GetName(), Qt::CaseInsensitive) == 0) {
        ShowError(TR("Duplicate net class name: '%1'").arg(netClass.GetName()));
        return false;
      }
  }
  return true;
}

void cNetClassDialog::Apply(oDrawing* drawing) const
{
  if (!drawing || !drawing->GetDesignRules())
    return;
  // From 0 upward while working classes remain; a number the list lacks gets an empty
  // class, and so does every number after the list's end.
  std::vector<cNetClass> all;
  all.reserve(16);
  // A copy of the list, not of the classes: taking entries out leaves the dialog's own list
  // intact.
  tNetClassList remaining = classes;
  for (int number = 0; number < 16; ++number) {
    all.emplace_back(number, QString());
    for (int i = 0; i < remaining.size(); ++i)
      if (remaining.at(i)->GetNumber() == number) {
        all.back().Assign(*remaining.at(i));
        all.back().SetNumber(number);
        remaining.removeAt(i);
        break;
      }
  }
  // Clearance entries the grid made with 0 are no change.
  const cDesignRules& rules = *drawing->GetDesignRules();
  // The drawing must already have sixteen classes to count as unchanged; after that the comparison
  // stops at the first name, width, drill or clearance that differs.
  bool same = rules.GetNetClassCount() == int(all.size());
  for (int number = 0; same && number < int(all.size()); ++number) {
    const cNetClass& now = *rules.GetNetClassConst(number);
    const cNetClass& edited = all[size_t(number)];
    same = now.GetName() == edited.GetName() && now.GetWidth() == edited.GetWidth() &&
           now.GetDrill() == edited.GetDrill();
    for (int other = 0; same && other < 16; ++other)
      same = now.GetClearance(other) == edited.GetClearance(other);
  }
  if (!same) {
    QVector<const cNetClass*> pointers;
    for (const cNetClass& netClass : all)
      pointers.append(&netClass);
    drawing->ChangeNetClasses(pointers);
  }
  // With no class marked the current one stays while it keeps its name.
  int current = rulesWidget->GetCurrentClass();
  // The marked class comes first, then the drawing's present one, then class 0. If nothing is
  // marked and the present class 4 has been removed, all[4] has no name and the result is 0.
  if (current < 0 || current > 15 || all[size_t(current)].GetName().isEmpty())
    current = drawing->GetSettings().netClass;
  if (current < 0 || current > 15 || all[size_t(current)].GetName().isEmpty())
    current = 0;
  if (current != drawing->GetSettings().netClass)
    drawing->ModifyObject(drawing, [drawing, current] { drawing->GetSettings().netClass = current; });
}
