/*
 * Checks the bundled fonts, style sheets, pictures and release notes, first as raw resources and
 * then as they act on live widgets. The sheet tests compare the text set on the application or a
 * window with the pieces joined in order, and later ones measure what that text does to a menu and
 * to a rendered window. The application's sheet is shared by all tests in the process, so those
 * that set it hold a scope object that puts it back.
 */
#include "controls/uiresources.h"
#include "file_contents.h"
#include "screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace UiResourcesTest {
// Puts the application's sheet back when a test set one.
class cApplicationSheetScope {
public:
  // Must be constructed before the test sets its own sheet, because the text saved here is what
  // the destructor restores.
  cApplicationSheetScope() : old(qApp->styleSheet()) {}
  ~cApplicationSheetScope() { qApp->setStyleSheet(old); }

private:
  QString old;
};
}  // namespace UiResourcesTest

using namespace UiResourcesTest;

TEST(UiResources, TheCamFontIsTheBundledArimoMadeOnceAndKept)
{
  // The tools object is a single shared instance, so an earlier test in the same run may already
  // have made the font. The checks below therefore accept both cases.
  cUiResourcesTools& tools = cUiResourcesTools::Instance();
  // The slot that the next added font takes tells how many fonts came in between.
  const QByteArray probe = ReadFileBytes(QStringLiteral(":/cam/fonts/Arimo-Regular.ttf"));
  ASSERT_FALSE(probe.isEmpty());
  // Font ids are slot numbers. If this probe gets 4 and GetCamFont() adds its file as 5, the next
  // probe gets 6 and 6 - 4 - 1 = 1 font came in between; if the font existed already, the probe
  // gets 5 and the result is 0.
  const int before = QFontDatabase::addApplicationFontFromData(probe);
  const QFont* font = tools.GetCamFont();
  const QFont* again = tools.GetCamFont();
  const int after = QFontDatabase::addApplicationFontFromData(probe);
  // A call after the font surely exists must add nothing, so the next probe has to land directly
  // behind the previous one.
  tools.GetCamFont();
  const int last = QFontDatabase::addApplicationFontFromData(probe);
  // The probes go only after all three ids are taken, since a freed slot can be handed out again
  // and would spoil the counting.
  for (int id : {before, after, last})
    QFontDatabase::removeApplicationFont(id);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(again, font);
  EXPECT_EQ(font->family(), QStringLiteral("Arimo"));
  // Sizes are left to the callers, which copy it first.
  EXPECT_EQ(font->pointSize(), QFont().pointSize());
  EXPECT_FALSE(font->italic());
  ASSERT_GE(before, 0);
  // Only the first call of the run adds the font file, and only once.
  EXPECT_LE(after - before - 1, 1);
  EXPECT_EQ(last, after + 1);
}

TEST(UiResources, SheetsAreReadUpToTheFirstZeroByteAsLatin1)
{
  QTemporaryDir folder;
  // The lengths 4 and 5 are given because QByteArray would otherwise stop at the zero byte itself
  // and the reader would never meet one. In the first case the four bytes shrink to two
  // characters, and E9 becomes U+00E9 as Latin-1, where it would not be valid UTF-8 on its own.
  const struct {
    QByteArray bytes;
    QString text;
  } cases[] = {
    {QByteArray("a\xE9\0b", 4), QStringLiteral("a\u00E9")},
    {QByteArray("QWidget {}\n"), QStringLiteral("QWidget {}\n")},
    {QByteArray("\0rest", 5), QString()},
  };
  int index = 0;
  for (const auto& c : cases) {
    const QString path = folder.filePath(QString::number(index++));
    ASSERT_TRUE(WriteFileBytes(path, c.bytes));
    EXPECT_EQ(cUiResourcesTools::ReadStyleSheetFile(path), c.text) << index;
  }
  // A file that does not exist reads as empty text, the same result as a file that begins with a
  // zero byte, so the caller cannot tell the two apart.
  EXPECT_EQ(cUiResourcesTools::ReadStyleSheetFile(folder.filePath(QStringLiteral("missing"))), QString());
  for (const QString& sheet : {cUiResourcesTools::GetMasterStyleSheet(), cUiResourcesTools::GetWindowsStyleSheet(),
                               cUiResourcesTools::GetHighDpiStyleSheet(), cUiResourcesTools::GetHtmlStyleSheet()})
    EXPECT_FALSE(sheet.isEmpty());
  // The design managers' mode bar buttons keep their side margins.
  EXPECT_TRUE(cUiResourcesTools::GetMasterStyleSheet().contains(QLatin1String("HToolBar#ModeBar QToolButton")));
}

TEST(UiResources, TheApplicationAndWindowSheetsAreMasterAndWindowsAndHighDpiComesLast)
{
  const QString master = cUiResourcesTools::GetMasterStyleSheet();
  const QString windows = cUiResourcesTools::GetWindowsStyleSheet();
  const QString highDpi = cUiResourcesTools::GetHighDpiStyleSheet();
  {
    // Ends with this block, so the application has its former sheet again before the window cases
    // run.
    cApplicationSheetScope scope;
    ApplyApplicationStyleSheet(qApp);
    EXPECT_EQ(qApp->styleSheet(), master + windows);
  }
  QWidget window;
  // One window goes through all the ratios in turn. The step from 1.25 back to 1.0 shows that the
  // sheet is replaced and not appended to, and 0.75 shows that only ratios above 1 get the high
  // DPI part.
  const struct {
    qreal ratio;
    QString sheet;
  } cases[] = {{1.0, master + windows}, {1.25, master + windows + highDpi}, {1.0, master + windows},
               {0.75, master + windows}, {2.0, master + windows + highDpi}};
  for (const auto& c : cases) {
    ApplyStyleSheetForPixelRatio(&window, c.ratio);
    EXPECT_EQ(window.styleSheet(), c.sheet) << c.ratio;
  }
}

TEST(UiResources, MenuItemsAreNarrowerUnderTheHighDpiSheet)
{
  // The menu is a child of the window and so inherits its sheet. It has to be polished before
  // sizeHint() is read, or the sheet's padding might not be counted yet.
  const auto menuWidth = [](void (*apply)(QWidget*)) {
    QWidget window;
    apply(&window);
    QMenu menu(&window);
    menu.addAction(QStringLiteral("Item"));
    menu.ensurePolished();
    return menu.sizeHint().width();
  };
  // 10 px right padding against 30 px.
  EXPECT_EQ(menuWidth(ApplyWindowStyleSheet) - menuWidth(ApplyHighDpiWindowStyleSheet), 20);
}

TEST(UiResources, BundledPicturesDrawAtTheSizesTheirControlsTake)
{
  // The side tool bar's buttons are tall tabs; the breakout dialogs show their diagram
  // at its own size beside a 320 x 268 picture label.
  const struct {
    const char* path;
    QSize size;
  } pictures[] = {
      {":/flyouts/icons/Manufacturing.svg", {30, 157}},
      {":/flyouts/icons/HalcynSyncUpToDate.svg", {30, 157}},
      {":/flyouts/icons/HalcynSyncPullNeeded.svg", {30, 157}},
      {":/flyouts/icons/HalcynSyncPushNeeded.svg", {30, 157}},
      {":/flyouts/icons/HalcynTeam.svg", {30, 157}},
      {":/resources/breakout/PlacePadsDiagram.svg", {320, 268}},
      {":/resources/breakout/PlacePinsDiagram.svg", {320, 268}},
      {":/resources/breakout/PlaceSmdsDiagram.svg", {320, 268}},
  };
  for (const auto& picture : pictures) {
    // A path missing from the resources leaves the renderer invalid, so this also catches a
    // picture that was not compiled in.
    QSvgRenderer renderer{QString::fromLatin1(picture.path)};
    EXPECT_TRUE(renderer.isValid()) << picture.path;
    EXPECT_EQ(renderer.defaultSize(), picture.size) << picture.path;
  }
}

TEST(UiResources, TheReleaseNotesAreAnObjectOfLicencesAndNotes)
{
  const QByteArray data = ReadFileBytes(QStringLiteral(":/resources/release-notes.json"));
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(data, &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  ASSERT_TRUE(document.isObject());
  const QJsonObject notes = document.object();
  // Asserted rather than expected, because toArray() gives an empty array for any other type and
  // the loop below would then check nothing.
  ASSERT_TRUE(notes.value(QStringLiteral("license")).isArray());
  EXPECT_TRUE(notes.value(QStringLiteral("notes")).isArray());
  QStringList components;
  for (const QJsonValue& item : notes.value(QStringLiteral("license")).toArray()) {
    // Appended before the text is checked, so that last() names the entry at fault in the failure
    // message.
    components << item.toObject().value(QStringLiteral("component")).toString();
    EXPECT_FALSE(item.toObject().value(QStringLiteral("text")).toString().isEmpty()) << components.last().toStdString();
  }
  // The fonts compiled into the program are named with their licences.
  EXPECT_TRUE(components.contains(QStringLiteral("Arimo")));
  EXPECT_TRUE(components.contains(QStringLiteral("Open Sans")));
}

TEST(UiResources, ScreenshotOfStandardControlsUnderTheApplicationSheet)
{
  // Declared before the window, so the window is destroyed first and the old sheet comes back only
  // after it.
  cApplicationSheetScope scope;
  ApplyApplicationStyleSheet(qApp);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* bar = new QToolBar;
  bar->addAction(QStringLiteral("Tool"));
  layout->addWidget(bar);
  auto* combo = new QComboBox;
  combo->addItems({QStringLiteral("First"), QStringLiteral("Second")});
  layout->addWidget(combo);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(new QPushButton(QStringLiteral("OK")));
  buttons->addWidget(new QPushButton(QStringLiteral("Cancel")));
  layout->addLayout(buttons);
  auto* checked = new QCheckBox(QStringLiteral("Checked"));
  checked->setChecked(true);
  layout->addWidget(checked);
  layout->addWidget(new QCheckBox(QStringLiteral("Unchecked")));
  auto* radio = new QRadioButton(QStringLiteral("Chosen"));
  radio->setChecked(true);
  layout->addWidget(radio);
  layout->addWidget(new QRadioButton(QStringLiteral("Other")));
  window.resize(240, 260);

  const QImage picture = SaveScreenshot(&window, QStringLiteral("ApplicationSheetControls"));
  ASSERT_FALSE(picture.isNull());
  // Two pixels in from the bottom right corner lies outside the controls, so the window's own
  // background shows there.
  EXPECT_EQ(picture.pixelColor(picture.width() - 2, picture.height() - 2), QColor(0xEE, 0xEE, 0xEE));
  // Somewhere in the checked box's indicator the accent shows.
  QStyleOptionButton option;
  // The style needs the check box's own rectangle and state to place the indicator. The result is
  // in the check box's coordinates and is moved to the window's, because the picture shows the
  // whole window.
  option.initFrom(checked);
  const QRect indicator = checked->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, checked)
                            .translated(checked->mapTo(&window, QPoint(0, 0)));
  int accent = 0;
  for (int y = indicator.top(); y <= indicator.bottom(); ++y)
    for (int x = indicator.left(); x <= indicator.right(); ++x)
      if (picture.pixelColor(x, y) == QColor(0x06, 0x96, 0xD7))
        ++accent;
  // Only exact matches were counted, so a quarter of the area is enough and leaves room for the
  // tick and blended edges. An indicator of 16 x 16 has 256 pixels and needs at least 65 in the
  // accent colour.
  EXPECT_GT(accent, indicator.width() * indicator.height() / 4);
}
