// TECHNOLOGY in the device set editor: names added in upper case, removed ignoring case,
// cleared, refused characters with the caret under them, the current technology, and
// the check-list dialog with its line for new names.
#include "commands/d_technologydialog.h"
#include "device_window.h"
#include "dialog_driver.h"
#include "dialogs/widgets/treewidget.h"
#include "screenshot.h"

#include <QLineEdit>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

using namespace DeviceCommandTest;

namespace TechnologyTest {

struct tTechnologyRow {
  const char* before; // typed after PACKAGE DIL14 N
  const char* line;
  const char* technologies;
  const char* current;
  QStringList messages;
};

QString Technologies(tDeviceWindow& w, const QString& variant)
{
  const oDevice* device = w.device(variant);
  return device ? device->GetTechnologies(true).join(QLatin1Char(' ')) : QString();
}

} // namespace TechnologyTest

using namespace TechnologyTest;

TEST(TechnologyCommand, TheFormsOfTheCommandLine)
{
  const tTechnologyRow rows[] = {
      {"", "TECHNOLOGY ls HC", "'' HC LS", "HC", {}},
      {"TECHNOLOGY LS HC", "TECHNOLOGY -ls", "'' HC", "", {}},
      {"TECHNOLOGY LS HC", "TECHNOLOGY -*", "''", "", {}},
      {"TECHNOLOGY LS HC", "TECHNOLOGY -* ''", "''", "", {}},
      {"TECHNOLOGY LS HC", "TECHNOLOGY -'' -HC", "LS", "", {}},
      {"", "TECHNOLOGY A B A", "'' A B", "A", {}},
      // The list stays, the name becomes current all the same.
      {"TECHNOLOGY LS HC", "TECHNOLOGY LS", "'' HC LS", "LS", {}},
      {"", "TECHNOLOGY 'A B'", "''", "", {"<pre>A B\n ^</pre><br>Invalid character in technology!"}},
      {"",
       "TECHNOLOGY LS X\xc3\xa4",
       "''",
       "",
       {"<pre>X\u00e4\n ^</pre><br>Invalid character in technology!"}},
      {"", "TECHNOLOGY -XY", "''", "", {"No technology XY in package variant N!"}},
      // A failing name later in the line leaves the earlier ones unwritten.
      {"", "TECHNOLOGY LS -XY", "''", "", {"No technology XY in package variant N!"}},
  };
  for (const tTechnologyRow& row : rows) {
    SCOPED_TRACE(std::string(row.before) + " / " + row.line);
    tDeviceWindow w;
    w.Type(QStringLiteral("PACKAGE DIL14 N"));
    if (*row.before)
      w.Type(QLatin1String(row.before));
    // The current technology of the rows starts empty, as opening the set leaves it.
    w.drawing()->GetSettings().currentTechnology.clear();
    const QString before = w.DeviceSets();
    const int steps = w.steps();
    w.Type(QString::fromUtf8(row.line));
    EXPECT_EQ(Technologies(w, QStringLiteral("N")), QLatin1String(row.technologies));
    EXPECT_EQ(w.currentTechnology(), QLatin1String(row.current));
    EXPECT_EQ(w.messages(), row.messages);
    const QString after = w.DeviceSets();
    if (after == before) {
      EXPECT_EQ(w.steps(), steps) << "nothing changed, no step";
    } else {
      ASSERT_EQ(w.steps(), steps + 1);
      w.undo().Undo(false);
      EXPECT_EQ(w.DeviceSets(), before) << "one undo restores the device sets";
    }
  }
}

TEST(TechnologyCommand, TheVariantMustExistAndADeviceSetBeEdited)
{
  tDeviceWindow w;
  // The empty-named variant has no package but takes technologies.
  w.Type(QStringLiteral("TECHNOLOGY LS"));
  EXPECT_EQ(Technologies(w, QString("")), QStringLiteral("'' LS"));
  w.drawing()->GetSettings().currentDeviceName = QStringLiteral("Z");
  w.Type(QStringLiteral("TECHNOLOGY HC"));
  EXPECT_EQ(w.messages(), QStringList{"Use the PACKAGE command to select a package variant first!"});

  tDeviceWindow symbol{QString()};
  ASSERT_TRUE(symbol.window->EditSymbol(QStringLiteral("NAND")));
  symbol.Type(QStringLiteral("TECHNOLOGY LS"));
  EXPECT_EQ(symbol.messages(), QStringList{"The Technology command can only be used in a device!"});
}

TEST(TechnologyCommand, TheDialogChecksTypedNamesAndAddsNewOnes)
{
  tDeviceWindow w;
  w.Type(QStringLiteral("PACKAGE DIL14 N; TECHNOLOGY LS HC; PACKAGE SO14 S"));
  ASSERT_EQ(w.currentVariant(), QStringLiteral("S"));
  const int steps = w.steps();
  cModalDriver driver;
  QStringList shown, afterTyping;
  bool stayedOpen = false;
  auto listed = [](cMenuTechnology* menu) {
    QStringList items;
    for (int i = 0; i < menu->GetList()->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = menu->GetList()->topLevelItem(i);
      items << item->text(0) + (item->checkState(0) == Qt::Checked ? "+" : "");
    }
    return items;
  };
  driver.Queue([&](QWidget* dialog) {
    auto* menu = qobject_cast<cMenuTechnology*>(dialog);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Technologies of 74*00 (S)"));
    shown = listed(menu);
    TypeText(menu->GetNewEdit(), QStringLiteral("ls f10 f9"));
    EXPECT_EQ(menu->GetNewEdit()->text(), QStringLiteral("LS F10 F9")) << "typed letters are upper-cased";
    ClickButton(dialog, QStringLiteral("OK"));
    stayedOpen = dialog->isVisible();
    afterTyping = listed(menu);
    EXPECT_TRUE(menu->GetNewEdit()->text().isEmpty());
    EXPECT_EQ(menu->GetList()->currentItem()->text(0), QStringLiteral("F9"))
        << "the last typed name is current";
    SaveScreenshot(dialog, "technology_dialog");
    ClickButton(dialog, QStringLiteral("OK"));
  });
  w.Type(QStringLiteral("TECHNOLOGY"));
  EXPECT_EQ(shown, QStringList({"''+", "HC", "LS"}));
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(afterTyping, QStringList({"''+", "F9+", "F10+", "HC", "LS+"}));
  EXPECT_EQ(Technologies(w, QStringLiteral("S")), QStringLiteral("'' F10 F9 LS"));
  EXPECT_EQ(w.steps(), steps + 1);

  // A blank, a ";", a delete or a character beyond ASCII cannot be typed into a name:
  // the design file's reader refuses them.
  cTechnologyValidator validator;
  for (const char* text : {"A\tB", "X\xc3\xa4", "A;B", "A\x7f"}) {
    QString typed = QString::fromUtf8(text);
    int position = 0;
    EXPECT_EQ(validator.validate(typed, position), QValidator::Invalid) << text;
  }

  driver.Queue([](QWidget* dialog) { ClickButton(dialog, QStringLiteral("Cancel")); });
  w.Type(QStringLiteral("TECHNOLOGY"));
  EXPECT_EQ(Technologies(w, QStringLiteral("S")), QStringLiteral("'' F10 F9 LS"));
  EXPECT_EQ(w.steps(), steps + 1);
}
