// The command text bar that MENU fills: its syntax, what its entries send, and the
// texts it keeps in the settings store per editor kind.
#include "u_ctrl/commandtextmenu.h"

#include "commands/commands.h"
#include "control_windows.h"
#include "editor/editorwindow.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "scoped_prefix.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace CommandTextMenuTest {

using namespace ControlWindows;

QStringList TextPrefixes()
{
  return {QStringLiteral("Brd.MenuText."), QStringLiteral("Sch.MenuText."), QStringLiteral("Lbr.MenuText.")};
}

QString DescribeMenu(const QMenu* menu, const QStringList& texts)
{
  QStringList parts;
  for (const QAction* action : menu->actions()) {
    if (action->isSeparator())
      parts << QStringLiteral("---");
    else if (action->menu())
      parts << action->menu()->title() + DescribeMenu(action->menu(), texts);
    else
      parts << action->text() + QLatin1Char('=') + texts.value(action->data().toInt());
  }
  return QLatin1Char('{') + parts.join(QLatin1Char('|')) + QLatin1Char('}');
}

// The bar as text: "label=sent" for a button, "title{...}" for a button with a menu,
// "---" for a separator, joined by " | ".
QString DescribeBar(cCommandTextMenu* bar)
{
  const QStringList texts = bar->GetTexts();
  QStringList parts;
  for (QAction* action : bar->actions()) {
    if (action->isSeparator()) {
      parts << QStringLiteral("---");
      continue;
    }
    auto* button = qobject_cast<cCommandTextButtonBase*>(bar->widgetForAction(action));
    if (!button) {
      parts << QStringLiteral("?");
      continue;
    }
    EXPECT_EQ(button->objectName(), QStringLiteral("UserQTB"));
    if (auto* entry = qobject_cast<cCommandTextButton*>(button))
      parts << entry->text() + QLatin1Char('=') + texts.value(entry->GetIndex());
    else
      parts << button->text() + DescribeMenu(button->menu(), texts);
  }
  return parts.join(QStringLiteral(" | "));
}

// The texts the bar sends.
struct tSent : QObject {
  explicit tSent(cCommandTextMenu* bar)
  {
    connect(bar, &cCommandTextMenu::Command, this, [this](const QString& text) { texts << text; });
  }
  QStringList texts;
};

TEST(CommandTextMenu, MenuTextsBecomeButtonsMenusAndSeparators)
{
  cScopedPrefixes stored(TextPrefixes());
  tIcons icons;
  tBoardWindow window;
  cCommandTextMenu* bar = window->GetCommandTextMenu();
  const struct {
    const char* text;
    const char* bar;
    const char* message;  // the first line; null: none
  } cases[] = {
    {"Move", "Move=Move", nullptr},
    {"Grid:Grid 1", "Grid=Grid 1", nullptr},
    {"Info:Info:x", "Info=Info:x", nullptr},
    {"  Fit  :  Window Fit  ", "Fit=Window Fit", nullptr},
    {"Display{All:DISPLAY ALL|None:DISPLAY NONE}", "Display{All=DISPLAY ALL|None=DISPLAY NONE}", nullptr},
    {"A|---|B", "A=A | --- | B=B", nullptr},
    {"A|---|---|B", "A=A | --- | --- | B=B", nullptr},
    {"[nowhere.png] Fit : Window Fit", "[nowhere.png]=Window Fit", nullptr},
    {"Outer{In{Deep:d}|---|[gone.png] Y:y}|Z", "Outer{In{Deep=d}|---|[gone.png] Y=y} | Z=Z", nullptr},
    {"Tools{[gone.png]Sub{S:s}}", "Tools{[gone.png] Sub{S=s}}", nullptr},
    {"Sub{X:x", "Sub{X=x}", nullptr},
    {"A|}|B", "A=A", "Unexpected closing '}' in MENU command"},
    {"A|[icon B:b", "A=A", "Missing closing ']' in MENU command"},
    {"A|L:{X}", "A=A", "No valid button description before '{' in MENU command"},
    {"{X}", "", "No valid button description before '{' in MENU command"},
    {"S{A|}|B}", "S{A=A}", "Unexpected closing '}' in MENU command"},
    {" \t |  | ", "", nullptr},
    {";", ";=;", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    cMessageAnswers answers;
    bar->SetTexts({QString::fromUtf8(c.text)});
    EXPECT_EQ(DescribeBar(bar), QString::fromUtf8(c.bar));
    if (c.message) {
      // The message ends with a blank line and the whole text.
      EXPECT_EQ(answers.Texts(),
                QStringList{QString::fromUtf8(c.message) + QStringLiteral("\n\n") + QString::fromUtf8(c.text)});
    } else {
      EXPECT_EQ(answers.Texts(), QStringList());
    }
    // Stored as given, errors included.
    EXPECT_EQ(cScopedPrefixes::Stored(QStringLiteral("Brd.MenuText.")),
              QStringList{QStringLiteral("01=") + QString::fromUtf8(c.text)});
  }
}

TEST(CommandTextMenu, EntriesSendTheirTextAndTheRunningCommandsButtonIsChecked)
{
  cScopedPrefixes stored(TextPrefixes());
  tIcons icons;
  tBoardWindow window;
  cCommandTextMenu* bar = window->GetCommandTextMenu();
  bar->SetTexts({QStringLiteral("Move"), QStringLiteral("Grid:Grid 1"), QStringLiteral(";"),
                 QStringLiteral("Display{All:DISPLAY ALL|None:DISPLAY NONE}")});
  tSent sent(bar);
  const QList<cCommandTextButton*> buttons = bar->findChildren<cCommandTextButton*>();
  ASSERT_EQ(buttons.size(), 3);
  for (cCommandTextButton* button : buttons)
    button->click();
  EXPECT_EQ(sent.texts, (QStringList{QStringLiteral("Move"), QStringLiteral("Grid 1"), QStringLiteral(";")}));

  QMenu* display = nullptr;
  for (QToolButton* button : bar->findChildren<QToolButton*>())
    if (button->text() == QLatin1String("Display"))
      display = button->menu();
  ASSERT_NE(display, nullptr);
  sent.texts.clear();
  display->actions().at(0)->trigger();
  EXPECT_EQ(sent.texts, QStringList{QStringLiteral("DISPLAY ALL")});

  const auto checked = [&buttons] {
    QStringList labels;
    for (const cCommandTextButton* button : buttons)
      if (button->isChecked())
        labels << button->text();
    return labels;
  };
  emit window->CommandChanged(Events(GetCommandCode(QStringLiteral("Move"))));
  EXPECT_EQ(checked(), QStringList{QStringLiteral("Move")});
  emit window->CommandChanged(Events(GetCommandCode(QStringLiteral("Grid"))));
  EXPECT_EQ(checked(), QStringList{QStringLiteral("Grid")});
  emit window->CommandChanged(Events(0));
  EXPECT_EQ(checked(), QStringList{QStringLiteral(";")}) << "no command running";
}

QStringList DefaultTexts()
{
  return QString("Add Change Copy Delete Display Grid Group Move Name Quit Rect Route Script Show Signal Slice Split "
                 "Text Value Via Window ; Wire Write Edit")
    .split(QLatin1Char(' '));
}

TEST(CommandTextMenu, MenuStoresItsTextsPerEditorKindAndAloneGivesTheDefaults)
{
  cScopedPrefixes stored(TextPrefixes());
  tIcons icons;
  tBoardWindow window;
  // A new editor starts with the defaults, stored at once.
  EXPECT_EQ(window->GetCommandTextMenu()->GetTexts(), DefaultTexts());
  EXPECT_EQ(KelvoRc.GetList(QStringLiteral("Brd.MenuText.")).size(), 25);

  window->slotCommand(QStringLiteral("MENU A 'B C';"));
  window->ProcessEvents();
  EXPECT_EQ(cScopedPrefixes::Stored(QStringLiteral("Brd.MenuText.")),
            (QStringList{QStringLiteral("01=A"), QStringLiteral("02=B C")}));
  EXPECT_EQ(DescribeBar(window->GetCommandTextMenu()), QStringLiteral("A=A | B C=B C"));
  EXPECT_TRUE(KelvoRc.GetList(QStringLiteral("Sch.MenuText.")).isEmpty());

  window->slotCommand(QStringLiteral("MENU;"));
  window->ProcessEvents();
  EXPECT_EQ(window->GetCommandTextMenu()->GetTexts(), DefaultTexts());
}

TEST(CommandTextMenu, TheSchematicBarEndsWithPcbServiceOnce)
{
  cScopedPrefixes stored(TextPrefixes());
  tIcons icons;
  const QString service = QLatin1String(cCommandTextMenu::PcbServiceText);
  {
    tSchematicWindow window;
    cCommandTextMenu* bar = window->GetCommandTextMenu();
    EXPECT_EQ(bar->GetTexts(), DefaultTexts() << QStringLiteral("Run pcb-service.ulp;"));
    bar->SetTexts({QStringLiteral("Move"), service});
    // Given again or not, the bar appends it.
    EXPECT_EQ(bar->GetTexts(), (QStringList{QStringLiteral("Move"), QStringLiteral("Run pcb-service.ulp;"),
                                            QStringLiteral("Run pcb-service.ulp;")}));
    bar->SetTexts({QStringLiteral("Move")});
    // Its icon is installed with the program.
    const QList<cCommandTextButton*> buttons = bar->findChildren<cCommandTextButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_TRUE(buttons.at(1)->text().isEmpty());
    EXPECT_FALSE(buttons.at(1)->icon().isNull());
    EXPECT_EQ(buttons.at(1)->toolTip(), QStringLiteral("PCB Service"));
  }
  tSchematicWindow reopened;
  EXPECT_EQ(reopened->GetCommandTextMenu()->GetTexts(),
            (QStringList{QStringLiteral("Move"), QStringLiteral("Run pcb-service.ulp;")}));
}

TEST(CommandTextMenu, StoredTextsKeepTheirOrderAndAnEmptyOneLeavesNoDoubleBehind)
{
  cScopedPrefixes stored(TextPrefixes());
  tIcons icons;
  QStringList many;
  for (int i = 1; i <= 101; ++i)
    many << QStringLiteral("T%1").arg(i);
  {
    tBoardWindow window;
    window->GetCommandTextMenu()->SetTexts(many);
    EXPECT_TRUE(KelvoRc.Contains(QStringLiteral("Brd.MenuText.101")));
    EXPECT_TRUE(KelvoRc.Contains(QStringLiteral("Brd.MenuText.09")));
  }
  for (int start = 1; start <= 2; ++start) {
    tBoardWindow window;
    EXPECT_EQ(window->GetCommandTextMenu()->GetTexts(), many) << "start " << start;
  }

  {
    tBoardWindow window;
    window->slotCommand(QStringLiteral("MENU '' A;"));
    window->ProcessEvents();
    EXPECT_EQ(cScopedPrefixes::Stored(QStringLiteral("Brd.MenuText.")),
              (QStringList{QStringLiteral("01="), QStringLiteral("02=A")}));
  }
  for (int start = 1; start <= 2; ++start) {
    tBoardWindow window;
    EXPECT_EQ(DescribeBar(window->GetCommandTextMenu()), QStringLiteral("A=A")) << "start " << start;
    EXPECT_EQ(cScopedPrefixes::Stored(QStringLiteral("Brd.MenuText.")), QStringList{QStringLiteral("01=A")});
  }
}

// A text of the given depth of menus, each titled by its level, the innermost holding
// one entry.
QString NestedText(int depth)
{
  QString text;
  for (int level = 1; level <= depth; ++level)
    text += QStringLiteral("M%1{").arg(level);
  return text + QStringLiteral("E:e") + QString(depth, QLatin1Char('}'));
}

int MenuDepth(const QMenu* menu)
{
  int depth = 1;
  for (const QAction* action : menu->actions())
    if (action->menu())
      depth = std::max(depth, 1 + MenuDepth(action->menu()));
  return depth;
}

// Menus nest as deep as a bound allows, and a deeper text is refused with a message,
// as the other errors of a text are: what came before the error stays. Each level is
// a window inside the one before, which the toolkit polishes through all of them:
// thousands of levels took minutes and could run the stack out.
TEST(CommandTextMenu, MenusNestUpToTheBoundAndADeeperTextIsRefused)
{
  cScopedPrefixes stored(TextPrefixes());
  tIcons icons;
  tBoardWindow window;
  cCommandTextMenu* bar = window->GetCommandTextMenu();
  const struct {
    int depth;
    bool refused;
  } cases[] = {{1, false}, {cCommandTextMenu::MaxMenuDepth, false}, {cCommandTextMenu::MaxMenuDepth + 1, true},
               {30000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    cMessageAnswers answers;
    const QString text = QStringLiteral("A|") + NestedText(c.depth);
    bar->SetTexts({text});
    const QList<QAction*> actions = bar->actions();
    ASSERT_EQ(actions.size(), 2);
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(actions[1]));
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->menu());
    EXPECT_EQ(MenuDepth(button->menu()), std::min(c.depth, cCommandTextMenu::MaxMenuDepth));
    if (c.refused)
      EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Menus nested more than %1 levels deep in MENU command\n\n%2")
                                                 .arg(cCommandTextMenu::MaxMenuDepth)
                                                 .arg(text)});
    else
      EXPECT_EQ(answers.Texts(), QStringList());
    EXPECT_EQ(bar->GetTexts().size(), c.refused ? 1 : 2);
  }
}

// Entries "E<from>" to "E<from + count - 1>", each a text of its own or all joined by
// "|" into one.
QStringList Entries(int from, int count)
{
  QStringList entries;
  for (int i = from; i < from + count; ++i)
    entries << QStringLiteral("E%1").arg(i);
  return entries;
}

// The bar takes buttons and separators up to a bound, from one text or from many; one
// more is refused with a message, once, naming the text it stands in, as the other
// errors of a text are: what came before stays, and the texts after it are neither shown
// nor stored. The toolkit's bar works over all its entries for each one it takes: tens
// of thousands took minutes. Entries of drop-down menus are not the bar's.
TEST(CommandTextMenu, TheBarTakesEntriesUpToTheBoundAndRefusesOneMoreOnce)
{
  cScopedPrefixes stored(TextPrefixes());
  tIcons icons;
  const int bound = cCommandTextMenu::MaxBarEntries;
  const QString tooMany = QStringLiteral("More than %1 buttons and separators in MENU command\n\n%2");
  const QString oneTooMany = Entries(1, bound + 1).join(QLatin1Char('|'));
  const QString withSeparators =
    QStringLiteral("A|---|") + Entries(1, bound - 3).join(QLatin1Char('|')) + QStringLiteral("|---|B|C");
  const QString menuAndBound = QStringLiteral("M{") + Entries(1, 5000).join(QLatin1Char('|')) +
                               QStringLiteral("}|") + Entries(1, bound - 1).join(QLatin1Char('|'));
  const struct {
    const char* what;
    QStringList texts;
    int entries;      // on the bar
    int sent;         // texts the entries send
    int stored;       // texts kept in the settings
    QString refused;  // the text named in the message; null: no message
  } cases[] = {
    {"one text up to the bound", {Entries(1, bound).join(QLatin1Char('|'))}, bound, bound, 1, QString()},
    {"one text beyond it", {oneTooMany}, bound, bound, 1, oneTooMany},
    {"texts up to the bound", Entries(1, bound), bound, bound, bound, QString()},
    {"twenty thousand texts", Entries(1, 20000), bound, bound, bound + 1, QStringLiteral("E%1").arg(bound + 1)},
    {"separators count", {withSeparators}, bound, bound - 2, 1, withSeparators},
    {"a menu's entries do not", {menuAndBound}, bound, 5000 + bound - 1, 1, QString()},
  };
  tBoardWindow window;
  cCommandTextMenu* bar = window->GetCommandTextMenu();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cMessageAnswers answers;
    bar->SetTexts(c.texts);
    EXPECT_EQ(bar->actions().size(), c.entries);
    EXPECT_EQ(bar->GetTexts().size(), c.sent);
    EXPECT_EQ(KelvoRc.GetList(QStringLiteral("Brd.MenuText.")).size(), c.stored);
    EXPECT_EQ(answers.Texts(), c.refused.isNull() ? QStringList() : QStringList{tooMany.arg(bound).arg(c.refused)});
  }
  // What was stored comes back at the next start, the refused text with its message.
  {
    cMessageAnswers answers;
    bar->SetTexts(Entries(1, 20000));
    tBoardWindow reopened;
    EXPECT_EQ(reopened->GetCommandTextMenu()->GetTexts(), Entries(1, bound));
    EXPECT_EQ(answers.Texts(), (QStringList{tooMany.arg(bound).arg(QStringLiteral("E%1").arg(bound + 1)),
                                            tooMany.arg(bound).arg(QStringLiteral("E%1").arg(bound + 1))}));
  }
  // A full schematic bar still ends with its service entry.
  cMessageAnswers answers;
  tSchematicWindow schematic;
  cCommandTextMenu* schematicBar = schematic->GetCommandTextMenu();
  schematicBar->SetTexts(Entries(1, 20000));
  EXPECT_EQ(schematicBar->actions().size(), bound + 1);
  EXPECT_EQ(schematicBar->GetTexts(), Entries(1, bound) << QStringLiteral("Run pcb-service.ulp;"));
  EXPECT_EQ(answers.Texts(), QStringList{tooMany.arg(bound).arg(QStringLiteral("E%1").arg(bound + 1))});
}

// The entries a menu holds, with those of its sub-menus and the sub-menus themselves.
int MenuEntries(const QMenu* menu)
{
  int entries = 0;
  for (const QAction* action : menu->actions())
    entries += 1 + (action->menu() ? MenuEntries(action->menu()) : 0);
  return entries;
}

// The drop-down menus of one text take entries, separators and sub-menus up to a bound,
// in one menu or spread over several; one more is refused with a message naming the
// text, as for the bar, and the rest of that text is dropped: what came before stays,
// and so do the texts after it. The toolkit's menu scans its entries for each one it
// takes: a sub-menu of 160,000 took seconds.
TEST(CommandTextMenu, TheMenusOfATextTakeEntriesUpToTheBoundAndRefuseOneMore)
{
  cScopedPrefixes stored(TextPrefixes());
  tIcons icons;
  const int bound = cCommandTextMenu::MaxMenuEntries;
  const QString tooMany = QStringLiteral("More than %1 menu entries in MENU command\n\n%2");
  const auto menu = [](const QString& title, const QStringList& entries) {
    return title + QLatin1Char('{') + entries.join(QLatin1Char('|')) + QLatin1Char('}');
  };
  const QString full = menu(QStringLiteral("S"), Entries(1, bound));
  const QString oneMore = menu(QStringLiteral("S"), Entries(1, bound + 1));
  const QString huge = menu(QStringLiteral("S"), Entries(1, 160000));
  // Two menus and a separator: the second menu takes what the first left.
  const QString spread = menu(QStringLiteral("S"), Entries(1, bound / 2)) + QLatin1Char('|') +
                         menu(QStringLiteral("T"), Entries(1, bound / 2 - 1) << QStringLiteral("---")
                                                                                << QStringLiteral("X"));
  const QString nested = menu(QStringLiteral("S"), QStringList{menu(QStringLiteral("N"), Entries(1, bound))});
  const struct {
    const char* what;
    QStringList texts;
    QList<int> entries;  // of each button's menu
    int sent;            // texts the entries send
    QString refused;     // the text named in the message; null: no message
  } cases[] = {
    {"one menu up to the bound", {full}, {bound}, bound, QString()},
    {"one entry more", {oneMore, QStringLiteral("B")}, {bound, 0}, bound + 1, oneMore},
    {"160,000 entries", {huge}, {bound}, bound, huge},
    {"two menus share the bound", {spread}, {bound / 2, bound / 2}, bound - 1, spread},
    {"a sub-menu counts", {nested}, {bound}, bound - 1, nested},
    {"each text has its own", {full, full}, {bound, bound}, 2 * bound, QString()},
  };
  tBoardWindow window;
  cCommandTextMenu* bar = window->GetCommandTextMenu();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cMessageAnswers answers;
    bar->SetTexts(c.texts);
    QList<int> entries;
    for (QAction* action : bar->actions()) {
      auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
      entries << (button && button->menu() ? MenuEntries(button->menu()) : 0);
    }
    EXPECT_EQ(entries, c.entries);
    EXPECT_EQ(bar->GetTexts().size(), c.sent);
    EXPECT_EQ(KelvoRc.GetList(QStringLiteral("Brd.MenuText.")).size(), c.texts.size());
    EXPECT_EQ(answers.Texts(), c.refused.isNull() ? QStringList() : QStringList{tooMany.arg(bound).arg(c.refused)});
  }
}

// MENU of 20,000 entries, as as many texts and as one text, beside MENU of as many as
// the bar takes, both in this run: what lies beyond the bound costs next to nothing
// (ratio near 1).
TEST(CommandTextMenuBenchmark, DISABLED_TwentyThousandEntriesBesideTheBound)
{
  cScopedPrefixes stored(TextPrefixes());
  tIcons icons;
  tBoardWindow window;
  cCommandTextMenu* bar = window->GetCommandTextMenu();
  const auto timeOf = [&](const QStringList& texts) {
    qint64 best = LLONG_MAX;
    for (int round = 0; round < 3; ++round) {
      cMessageAnswers answers;
      QElapsedTimer timer;
      timer.start();
      bar->SetTexts(texts);
      best = std::min(best, timer.nsecsElapsed());
      EXPECT_EQ(bar->actions().size(), cCommandTextMenu::MaxBarEntries);
    }
    return best;
  };
  const qint64 bound = timeOf(Entries(1, cCommandTextMenu::MaxBarEntries));
  const qint64 texts = timeOf(Entries(1, 20000));
  const qint64 oneText = timeOf({Entries(1, 20000).join(QLatin1Char('|'))});
  std::printf("MENU of %d entries: %.1f ms; of 20,000 texts: %.1f ms, ratio %.2f; of one text of 20,000 entries: "
              "%.1f ms, ratio %.2f\n",
              cCommandTextMenu::MaxBarEntries, bound / 1e6, texts / 1e6, bound > 0 ? double(texts) / bound : 0.0,
              oneText / 1e6, bound > 0 ? double(oneText) / bound : 0.0);
}

}  // namespace CommandTextMenuTest
