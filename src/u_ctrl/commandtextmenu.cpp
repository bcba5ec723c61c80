/*
 * Turns MENU texts into tool bar buttons, nested drop-down menus and separators, and sends the
 * command text of the entry the user chooses. Each entry that sends a text gets an index into
 * commandTexts; a bar button keeps it as a member, a menu action as its data, and both ways end in
 * SendCommand(int). Texts for the bar are stored under numbered keys as they are parsed, so
 * loading, replacing and filling in defaults all go through ParseMenuText. Before a refill, Clear
 * resets the stored keys, the indexes and the counts together.
 */
#include "u_ctrl/commandtextmenu.h"

#include "commands/commands.h"
#include "commands/scriptreader.h"
#include "editor/editorwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"

#include <QAction>
#include <QIcon>
#include <QLayout>
#include <QMenu>
#include <QPixmap>
#include <QSize>
#include <QSizePolicy>
#include <QToolButton>
#include <QVariant>

#include <algorithm>

namespace CommandTextMenuDetail {

const char* const DefaultTexts[] = {
  "Add",  "Change", "Copy",   "Delete", "Display", "Grid",   "Group", "Move",   "Name",
  "Quit", "Rect",   "Route",  "Script", "Show",    "Signal", "Slice", "Split",  "Text",
  "Value", "Via",   "Window", ";",      "Wire",    "Write",  "Edit",
};

const char* const ButtonName = "UserQTB";

bool IsBlank(QChar c)
{
  return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString NumberedKey(const QString& prefix, int number)
{
  // Two digits at least: 7 gives "07", but 100 gives "100", so the keys sort properly only as
  // numbers.
  return prefix + QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace CommandTextMenuDetail

using namespace CommandTextMenuDetail;

const char* const cCommandTextMenu::PcbServiceText = "[bin/pcb-service.svg] PCB Service : Run pcb-service.ulp;";

bool LoadIconFile(const QString& name, QPixmap& pixmap)
{
  const QString path = LocateFile(name);
  return !path.isEmpty() && pixmap.load(path);
}

cCommandTextButtonBase::cCommandTextButtonBase(const QString& iconName, const QString& label, QWidget* parent)
  : QToolButton(parent)
{
  if (!iconName.isEmpty()) {
    QPixmap pixmap;
    if (LoadIconFile(iconName, pixmap)) {
      // The scaled pixmap serves only to work out the size: an image of 60 by 40 gives icons of 30
      // by 20. The icon itself is made from the file.
      setIconSize(pixmap.scaledToHeight(20).size());
      setIcon(QIcon(LocateFile(iconName)));
    } else {
      // The text set here also keeps the button out of AdjustIconSize, which looks only at buttons
      // without text.
      setText(QStringLiteral("[%1]").arg(iconName));
    }
    setToolTip(label);
  } else {
    setText(label);
  }
  setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
}

cCommandTextButton::cCommandTextButton(const QString& iconName, const QString& label, cCommandTextMenu* bar,
                                       int index)
  : cCommandTextButtonBase(iconName, label, bar), index(index), code(GetCommandCode(label))
{
  // A click toggles a checkable button by itself; Update then sets the mark by the running
  // command.
  setCheckable(true);
  connect(this, &QToolButton::clicked, this, &cCommandTextButton::SendId);
  connect(this, &cCommandTextButton::ButtonClicked, bar, QOverload<int>::of(&cCommandTextMenu::SendCommand));
}

void cCommandTextButton::SendId()
{
  emit ButtonClicked(index);
}

cCommandTextMenu::cCommandTextMenu(const QString& prefix, cEditorWindow* window, int drawingType)
  : cToolBar(TR("Command texts"), prefix + QStringLiteral("ToolBar.CommandTexts"), window),
    settingsPrefix(prefix + QStringLiteral("MenuText.")), drawingType(drawingType)
{
  if (layout()) {
    layout()->setSpacing(0);
    layout()->setContentsMargins(0, 0, 0, 0);
  }
  setObjectName(QStringLiteral("CommandTextMenu"));

  // Read in the order of their numbers: in text order "100" would come before "11".
  QStringList names = KelvoRc.GetList(settingsPrefix);
  // A key that is no number counts as 0 and comes first; the stable sort keeps such keys in the
  // order they were listed.
  std::stable_sort(names.begin(), names.end(),
                   [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
  // All values are copied out before the keys are removed, because ParseMenuText writes to the
  // same numbered keys.
  QStringList values;
  for (const QString& name : names)
    values << KelvoRc.GetStringWithDefault(settingsPrefix + name, "");
  // Every text is stored again as it is parsed, numbered from 01 without the empty
  // ones; the old keys go first so that none is left behind to come back twice.
  KelvoRc.RemoveWithPrefix(settingsPrefix);
  bool hasService = false;
  for (const QString& value : values) {
    if (barFull)
      break;
    if (value.isEmpty())
      continue;
    ParseMenuText(value);
    // The service text is stored like any other when it is added, so on the next start it is found
    // here and not added a second time.
    hasService = hasService || value.contains(QLatin1String("Run pcb-service.ulp"));
  }
  // Defaults appear only when no key was stored at all; keys that hold only empty texts leave the
  // bar without them.
  if (names.isEmpty())
    AddDefaultTexts();
  AdjustIconSize();
  if (window) {
    connect(this, &cCommandTextMenu::Command, window, &cEditorWindow::slotCommand);
    connect(window, &cEditorWindow::CommandChanged, this, &cCommandTextMenu::Update);
  }
  if ((drawingType & 2) && !hasService)
    AddPcbService();
}

void cCommandTextMenu::AddDefaultTexts()
{
  for (const char* text : DefaultTexts)
    ParseMenuText(QLatin1String(text));
}

void cCommandTextMenu::Clear()
{
  KelvoRc.RemoveWithPrefix(settingsPrefix);
  commandTexts.clear();
  // A copy of the list, since removing actions changes the bar's own.
  const QList<QAction*> entries = actions();
  for (QAction* action : entries) {
    removeAction(action);
    // The toolkit wraps each button in an action that the bar owns, and deleting that action
    // deletes the button with it. Actions with another parent are only taken off the bar.
    if (action->parent() == this)
      delete action;
  }
  // These menus are children of the bar, not of their buttons, and would outlive them. Menus
  // nested inside go with their parents.
  qDeleteAll(barMenus);
  barMenus.clear();
  counter = 0;
  barEntries = 0;
  barFull = false;
}

void cCommandTextMenu::SetTexts(const QStringList& texts)
{
  setUpdatesEnabled(false);
  Clear();
  if (texts.isEmpty()) {
    AddDefaultTexts();
  } else {
    for (const QString& text : texts) {
      // The text that reached the bound is already stored and shows its entries up to there; the
      // loop stops before the next one.
      if (barFull)
        break;
      ParseMenuText(text);
    }
  }
  AdjustIconSize();
  if (drawingType & 2)
    AddPcbService();
  setUpdatesEnabled(true);
}

void cCommandTextMenu::AddPcbService()
{
  // Lets TakeBarEntry pass the service button on a full bar, as entry 1001 if need be.
  addingService = true;
  ParseMenuText(QLatin1String(PcbServiceText));
  addingService = false;
}

bool cCommandTextMenu::TakeBarEntry(const QString& whole)
{
  if (barEntries < MaxBarEntries || addingService) {
    ++barEntries;
    return true;
  }
  if (!barFull)
    ShowError(TR("More than %1 buttons and separators in MENU command\n\n%2").arg(MaxBarEntries).arg(whole));
  barFull = true;
  return false;
}

bool cCommandTextMenu::TakeMenuEntry(const QString& whole)
{
  if (menuEntries < MaxMenuEntries) {
    ++menuEntries;
    return true;
  }
  ShowError(TR("More than %1 menu entries in MENU command\n\n%2").arg(MaxMenuEntries).arg(whole));
  return false;
}

void cCommandTextMenu::AdjustIconSize()
{
  QSize size;
  // Width and height grow separately: 30 by 20 and 18 by 24 give 30 by 24.
  for (const QToolButton* button : findChildren<QToolButton*>())
    if (button->text().isEmpty())
      size = size.isValid() ? size.expandedTo(button->iconSize()) : button->iconSize();
  setIconSize(size);
}

int cCommandTextMenu::ParseMenuText(const QString& text, QMenu* menu)
{
  if (!menu) {
    ++counter;
    // Stored before parsing: a text with an error stays as the user gave it.
    KelvoRc.Set(NumberedKey(settingsPrefix, counter), text.isNull() ? QStringLiteral("") : text);
  }
  // The menu bound counts afresh for each text, over all its menus and levels, while the bar's
  // count runs on from text to text.
  menuEntries = 0;
  return ParseEntries(text, 0, menu);
}

// Reads entries parted by "|" and returns where it stopped: the end of the text, or just past the
// "}" that closes its menu. For "Zoom { In : Window 2; | Fit : Window; } | Wire" the bar level
// makes a menu button, a nested call adds "In" and "Fit" to it, and the bar level goes on to make
// a "Wire" button. Any error returns the full length.
int cCommandTextMenu::ParseEntries(const QString& whole, int position, QMenu* menu, int depth)
{
  const int length = whole.length();
  for (;;) {
    QString collected;
    QString iconName;
    while (position < length && IsBlank(whole.at(position)))
      ++position;
    if (position >= length)
      return position;
    // An icon name counts only at the start of an entry; a "[" further on is ordinary text.
    if (whole.at(position) == QLatin1Char('[')) {
      const int close = whole.indexOf(QLatin1Char(']'), position + 1);
      if (close < 0) {
        ShowError(TR("Missing closing ']' in MENU command\n\n%1").arg(whole));
        return length;
      }
      iconName = whole.mid(position + 1, close - position - 1).trimmed();
      position = close + 1;
    }
    QString label;
    bool subMenuDone = false;
    // Stays a null character when the text runs out, which ends the reading below just as "}"
    // does.
    QChar ender;
    while (position < length) {
      const QChar c = whole.at(position++);
      if (c == QLatin1Char('|')) {
        ender = c;
        break;
      }
      // The first colon parts label and command, later ones belong to the command: "A : B : C" has
      // the label "A" and sends "B : C". After an empty label the next colon still counts as the
      // divider.
      if (c == QLatin1Char(':') && label.isEmpty()) {
        label = collected.trimmed();
        // Not null from here on, even when empty.
        if (label.isNull())
          label = QStringLiteral("");
        collected.clear();
        continue;
      }
      if (c == QLatin1Char('{')) {
        const QString title = collected.trimmed();
        // A null label means no colon was seen, so this refuses a "{" after any colon, even one
        // with an empty label.
        if (!label.isNull() || title.isEmpty()) {
          ShowError(TR("No valid button description before '{' in MENU command\n\n%1").arg(whole));
          return length;
        }
        // Each level is a menu window inside the one before, and the toolkit polishes a
        // window through all those it lies in: thousands of levels took minutes and
        // ran the stack out.
        if (depth >= MaxMenuDepth) {
          ShowError(TR("Menus nested more than %1 levels deep in MENU command\n\n%2").arg(MaxMenuDepth).arg(whole));
          return length;
        }
        if (menu ? !TakeMenuEntry(whole) : !TakeBarEntry(whole))
          return length;
        QMenu* subMenu = AddSubMenu(iconName, title, menu);
        // After an error the nested call returns the text's length, so the next turn finds nothing
        // left and returns as well. One message thus ends the text at all levels.
        position = ParseEntries(whole, position, subMenu, depth + 1);
        subMenuDone = true;
        break;
      }
      if (c == QLatin1Char('}')) {
        if (!menu) {
          ShowError(TR("Unexpected closing '}' in MENU command\n\n%1").arg(whole));
          return length;
        }
        // The entry before the brace is still added below. In a text given for a drop-down menu, a
        // "}" at the outermost level ends the reading early, so the position returned can be less
        // than the length.
        ender = c;
        break;
      }
      collected += c;
    }
    if (subMenuDone)
      continue;
    const QString commandText = collected.trimmed();
    // A separator wins over a label: "X : ---" is a plain separator too.
    if (commandText == QLatin1String("---")) {
      if (menu) {
        if (!TakeMenuEntry(whole))
          return length;
        menu->addSeparator();
      } else {
        if (!TakeBarEntry(whole))
          return length;
        addSeparator();
      }
    } else {
      // Without a colon the same text is shown and sent.
      if (label.isNull())
        label = commandText;
      // The "|" after a closing "}" arrives here as an entry with nothing in it; it is dropped and
      // not counted.
      if (!label.isEmpty() || !iconName.isEmpty() || !commandText.isEmpty()) {
        if (menu ? !TakeMenuEntry(whole) : !TakeBarEntry(whole))
          return length;
        AddEntry(iconName, label, commandText, menu);
      }
    }
    if (ender != QLatin1Char('|'))
      return position;
  }
}

QMenu* cCommandTextMenu::AddSubMenu(const QString& iconName, const QString& title, QMenu* menu)
{
  if (!menu) {
    auto* button = new cCommandTextButtonBase(iconName, title, this);
    button->setObjectName(QLatin1String(ButtonName));
    auto* subMenu = new QMenu(this);
    barMenus << subMenu;
    button->setMenu(subMenu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    addWidget(button);
    // With this popup mode only the arrow would open the menu; this makes a press on the button
    // itself open it too.
    connect(button, &QToolButton::pressed, button, &QToolButton::showMenu);
    // The toolkit reports choices in nested menus through the outermost one as well, so only that
    // one is connected.
    connect(subMenu, &QMenu::triggered, this, QOverload<QAction*>::of(&cCommandTextMenu::SendCommand));
    return subMenu;
  }
  QMenu* subMenu = menu->addMenu(title);
  if (!iconName.isEmpty()) {
    QPixmap pixmap;
    if (LoadIconFile(iconName, pixmap))
      subMenu->setIcon(QIcon(pixmap));
    else
      subMenu->setTitle(QStringLiteral("[%1] %2").arg(iconName, title));
  }
  return subMenu;
}

void cCommandTextMenu::AddEntry(const QString& iconName, const QString& label, const QString& commandText,
                                QMenu* menu)
{
  const int index = commandTexts.size();
  if (!menu) {
    auto* button = new cCommandTextButton(iconName, label, this, index);
    button->setObjectName(QLatin1String(ButtonName));
    addWidget(button);
  } else {
    QAction* action = menu->addAction(label);
    action->setData(index);
    if (!iconName.isEmpty()) {
      QPixmap pixmap;
      if (LoadIconFile(iconName, pixmap))
        action->setIcon(QIcon(pixmap));
      else
        action->setText(QStringLiteral("[%1] %2").arg(iconName, label));
    }
  }
  // Must follow in the same call that took the index from the list's size, or entries would send
  // each other's texts. Separators and sub-menus take no index.
  commandTexts << commandText;
}

void cCommandTextMenu::Update(Events CommandCode)
{
  // While a script runs the marks stay as they were, rather than following each of its commands.
  if (IsScriptRunning())
    return;
  // No command running is the ";" button.
  const int code = CommandCode ? int(CommandCode) : 20;
  for (cCommandTextButton* button : findChildren<cCommandTextButton*>())
    button->setChecked(button->GetCode() == code);
}

void cCommandTextMenu::SendCommand(int Id)
{
  if (Id >= 0 && Id < commandTexts.size())
    emit Command(commandTexts.at(Id));
}

void cCommandTextMenu::SendCommand(QAction* Action)
{
  if (Action)
    SendCommand(Action->data().toInt());
}
