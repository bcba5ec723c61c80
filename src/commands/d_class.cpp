/*
 * Collects the parameters of CLASS in WordParameter and TakeValue, which check and store them, and
 * carries them out in Finish. A length of -1 and a classNumber of 16 mean that nothing was given,
 * so Start resets them before parameters arrive. Finish changes classes through StoreClass, while
 * AfterParameters lets the dialog apply its own result; both then copy the whole class table to
 * the partner drawing within the same undo step. OpenNetClassDialog runs the dialog part on its
 * own, without Finish.
 */
#include "commands/d_class.h"

#include "UI/NetClass/netclassdialog.h"
#include "checks/designrules.h"
#include "Document/Observer.h"
#include "editor/drawwindow.h"
#include "geometry/geomutils.h"
#include "geometry/gridsnap.h"
#include "geometry/units.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_any.h"
#include "model/o_drawin.h"
#include "settings.h"

#include <QString>
#include <QVector>

#include <cstdlib>
#include <vector>

namespace ClassCommand {

// The drawing's sixteen classes with class n replaced by the copy.
std::vector<cNetClass> ClassesWith(const cDesignRules& rules, const cNetClass* copy, int number)
{
  std::vector<cNetClass> all;
  for (int i = 0; i < rules.GetNetClassCount(); ++i) {
    all.emplace_back(i, QString());
    all.back().Assign(i == number && copy ? *copy : *rules.GetNetClassConst(i));
    // The number is set after Assign so that each class carries the number of its place in the
    // table, whatever the copy brought along.
    all.back().SetNumber(i);
  }
  return all;
}

// The result points into the vector, which must stay alive and unchanged while the pointers are in
// use; the callers keep it in a local variable for that.
QVector<const cNetClass*> Pointers(const std::vector<cNetClass>& classes)
{
  QVector<const cNetClass*> pointers;
  for (const cNetClass& netClass : classes)
    pointers.append(&netClass);
  return pointers;
}

} // namespace ClassCommand

cCmdClass::cCmdClass()
{
  // The array has no initializer in the class, and 0 would count as a given clearance.
  for (int& value : classClearances)
    value = -1;
}

cCommand::eCommandState cCmdClass::Start()
{
  oDrawing* drawing = GetDrawing();
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  if (!root || (!root->ToBoard() && !root->ToSchematic()) || !drawing->GetDesignRules())
    return Error(TR("The Class command can only be used in a schematic or board!"));
  classNumber = 16;
  name = QString();
  width = -1;
  clearance = -1;
  drill = -1;
  plainValues = 0;
  for (int& value : classClearances)
    value = -1;
  return csContinue;
}

// Sorts the words by what is known so far. "1 Power 0.5" gives classNumber 1, then the name, then
// a width through TakeValue. "Power" alone sets just the name, and Finish then selects that class
// instead of defining one.
cCommand::eCommandState cCmdClass::WordParameter(const QString& text)
{
  const cDesignRules* rules = GetDrawing()->GetDesignRules();
  const bool integer = IsIntegerText(text);
  if (integer && classNumber == 16) {
    if (!name.isNull())
      return Error(TR("Net class number must precede name"));
    bool converted = false;
    const int number = text.toInt(&converted);
    if (!converted || number < -15 || number > 15)
      return Error(TR("Invalid net class number: %1").arg(text));
    // Numbers from -15 to -1 ask for the class to be emptied first. "-0" converts to 0 and so
    // counts as plain class 0.
    classNumber = number;
    return csNotForMe;
  }
  if (!integer && name.isNull()) {
    // Defining a class must not duplicate the name of another one, ignoring case. The class's own
    // present name is allowed, so that its values can be given again. Without a number the name is
    // meant to match an existing class, and nothing is checked.
    if (classNumber != 16) {
      const int own = std::abs(classNumber);
      const QString wanted = text.simplified();
      for (int i = 0; i < rules->GetNetClassCount(); ++i)
        if (i != own && rules->GetNetClassConst(i)->GetName().compare(wanted, Qt::CaseInsensitive) == 0)
          return Error(TR("Net class already exists: %1").arg(text));
    }
    name = text.simplified();
    return csNotForMe;
  }
  if (!integer && classNumber == 16)
    return Error(TR("Missing net class number!"));
  return TakeValue(text);
}

// Takes a clearance to a numbered class, such as "2:0.3", or the next plain length. Plain lengths
// fill width, clearance and drill in that order, counted by plainValues; the "2:0.3" form doesn't
// advance the count and may stand between them.
cCommand::eCommandState cCmdClass::TakeValue(const QString& text)
{
  if (name.isNull())
    return Error(TR("Missing net class name!"));
  const int unit = GetDrawing()->GetSettings().GetGridSnap().GetDisplayUnit();
  const int colon = text.indexOf(QLatin1Char(':'));
  bool isClassWord = false;
  // A colon at either end, or text before it that is no integer, makes this a plain length, which
  // then has to pass the length parser.
  const int other = colon > 0 && colon < text.size() - 1 ? text.left(colon).toInt(&isClassWord) : 0;
  if (isClassWord) {
    const int length = ParseLengthWithUnit(text.mid(colon + 1), unit);
    if (length == InvalidLength || length < 0 || other < 0 || other > 15)
      return Error(TR("Invalid net class clearance: %1").arg(text));
    // Each pair of classes has its clearance stored once, in the class with the higher number:
    // class 3 takes 0: to 3:, but not 4:. The sign is dropped because -3 defines class 3 too.
    if (other > std::abs(classNumber))
      return Error(TR("Net class %1 can't store the clearance to net class %2.\n\nA net class can only store "
                      "clearances to other net classes with lower numbers.")
                     .arg(std::abs(classNumber))
                     .arg(other));
    classClearances[other] = length;
    return csNotForMe;
  }
  if (plainValues >= 3)
    return Error(TR("Unexpected parameter: %1").arg(text));
  const int length = ParseLengthWithUnit(text, unit);
  if (length == InvalidLength || length < 0) {
    switch (plainValues) {
    case 0:
      return Error(TR("Invalid net class width: %1").arg(text));
    case 1:
      return Error(TR("Invalid net class clearance: %1").arg(text));
    default:
      return Error(TR("Invalid net class drill: %1").arg(text));
    }
  }
  int* fields[] = {&width, &clearance, &drill};
  *fields[plainValues++] = length;
  return csNotForMe;
}

void cCmdClass::StoreClass(const cNetClass& copy, int number)
{
  oDrawing* drawing = GetDrawing();
  const std::vector<cNetClass> all = ClassCommand::ClassesWith(*drawing->GetDesignRules(), &copy, number);
  drawing->BeginUndoStep(GetCommandLine(QString()));
  drawing->ChangeNetClasses(ClassCommand::Pointers(all));
  CopyNetClassesToPartner();
  drawing->EndUndoStep();
}

// A negative number empties the class and, if a name came with it, goes on to define it afresh;
// that makes two calls of StoreClass and two undo steps. A number from 0 to 15 changes that class
// and makes it current. A name alone selects a class.
void cCmdClass::Finish()
{
  oDrawing* drawing = GetDrawing();
  const cDesignRules* rules = drawing ? drawing->GetDesignRules() : nullptr;
  if (!rules)
    return;
  if (classNumber < 0) {
    const int number = -classNumber;
    const cNetClass* current = rules->GetNetClassConst(number);
    // A class in use can't be emptied for good, but it may be when a name follows, because it is
    // then defined again at once.
    if (name.isNull() && !current->GetName().isEmpty() && drawing->IsNetClassInUse(number)) {
      Error(TR("Net class %1 is in use").arg(number));
      return;
    }
    cNetClass emptied(number, QString());
    emptied.Assign(*current);
    emptied.Clear();
    emptied.SetNumber(number);
    StoreClass(emptied, number);
    if (name.isNull())
      return;
    classNumber = number;
    // The rules are fetched again because the classes have just been changed.
    rules = drawing->GetDesignRules();
  }
  if (classNumber >= 0 && classNumber <= 15) {
    const int number = classNumber;
    cNetClass copy(number, QString());
    copy.Assign(*rules->GetNetClassConst(number));
    copy.SetNumber(number);
    bool given = false;
    if (!name.isNull()) {
      copy.SetName(name);
      given = true;
    }
    if (width >= 0) {
      copy.SetWidth(width);
      given = true;
    }
    if (clearance >= 0) {
      // The plain clearance is the one within the class itself. The loop below runs later, so for
      // class 2 a "2:0.3" overrides it.
      copy.SetClearance(number, clearance);
      given = true;
    }
    if (drill >= 0) {
      copy.SetDrill(drill);
      given = true;
    }
    for (int other = 0; other < 16; ++other)
      if (classClearances[other] >= 0) {
        copy.SetClearance(other, classClearances[other]);
        given = true;
      }
    // "CLASS 3" alone changes nothing and leaves no undo step; it just makes class 3 current.
    if (given)
      StoreClass(copy, number);
    // By number: a name would find the first class it begins, which may be another.
    if (copy.GetName().isEmpty())
      Error(TR("Unknown net class: '%1'").arg(number));
    else
      SetCurrentNetClass(drawing->GetSettings(), number, drawing->GetDesignRules());
    return;
  }
  if (!name.isNull())
    SetNetClass(drawing->GetSettings(), name, rules);
}

void cCmdClass::CopyNetClassesToPartner()
{
  oDrawing* drawing = GetDrawing();
  oDrawing* partner = drawing ? drawing->GetPartner() : nullptr;
  if (!partner || !partner->GetDesignRules())
    return;
  // With no copy and number -1 no class is replaced, so these are the drawing's classes as they
  // stand after the change.
  const std::vector<cNetClass> all = ClassCommand::ClassesWith(*drawing->GetDesignRules(), nullptr, -1);
  partner->ChangeNetClasses(ClassCommand::Pointers(all));
  if (cObserverManager* observers = partner->GetObserverManager())
    observers->NotifyDesignRulesChanged(partner->GetDesignRules());
}

cCommand::eCommandState cCmdClass::AfterParameters()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return Error(QString());
  cNetClassDialog dialog(GetDrawWindow());
  if (dialog.Execute()) {
    drawing->BeginUndoStep(GetCommandLine(QString()));
    dialog.Apply(drawing);
    const tPendingNetClasses& members = dialog.GetPending();
    // The dialog's pending members are applied after its classes, and inside the same undo step,
    // so one undo takes back both.
    for (auto it = members.constBegin(); it != members.constEnd(); ++it)
      if (it.key()->ToSignal() || it.key()->ToNet())
        it.key()->ChangeNetClass(it.value());
    CopyNetClassesToPartner();
    drawing->EndUndoStep();
    UpdateActiveWindow(7);
    emit RefreshEditorWindowCore(false);
  }
  // Accepted or not, the dialog was the whole command.
  return Error(QString());
}

void OpenNetClassDialog(oDrawing* drawing)
{
  cDrawWindow* window = drawing ? drawing->GetWindow() : nullptr;
  if (!window)
    return;
  // A queue of its own: the window's queue holds what the user typed meanwhile.
  CommandQueue queue;
  // Declared after the queue, the command is destroyed before the queue it is linked to.
  cCmdClass command;
  command.Link(window->GetEditorWindow(), window, &queue, FindCommandByCode(cmdClass));
  // Start checks the kind of drawing and resets the fields. Its error state ends the matter here,
  // before any dialog opens.
  if (command.Start() == cCommand::csContinue)
    command.AfterParameters();
}
