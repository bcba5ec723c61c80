// The package generator's dialogs and the bridge its page talks to, without a web
// engine: the page's reports are made through the bridge's slots as the page's script
// would make them, and what the dialog tells the page is read from the bridge's signal.
#include "library/packageweb.h"

#include "dialog_driver.h"
#include "kelvorc.h"
#include "scoped_environment.h"
#include "scoped_setting.h"
#include "url_catcher.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The links test depends on this path: relative links resolve against its directory
// /package-generator/v1/, and the query is not carried over to them.
const char* const PageAddress = "http://127.0.0.1:9/package-generator/v1/index.html?assetid=5&mode=3";
const char* const DescriptionKey = "Option.ProvidePackageVersionDescriptions";

// What the page was asked to save, one description a request (null texts kept).
struct tSaveRequests {
  // The connection is tied to `context`, a member, so it ends together with this object and the
  // captured pointer is not used after that.
  explicit tSaveRequests(cOndrelixWidget* widget)
  {
    QObject::connect(widget->GetBridge(), &cOndrelixAPIInterface::SaveAsset, &context,
                     [this](const QString& description) { descriptions << description; });
  }
  QObject context;
  QStringList descriptions;
};

} // namespace

TEST(PackageWeb, TheBridgeBuildsTheUrnOfTheAssetThePageReports)
{
  // The id may arrive as a number or as a text, but the version counts only as a JSON number. The
  // text "3" is treated like a missing version and gives 0, so id 7 becomes "footprint:7/0".
  const struct {
    const char* what;
    QJsonObject message;
    const char* urn;
  } cases[] = {
    {"id as a number", {{"assetId", 123}, {"assetType", "package"}, {"version", 2}}, "urn:velm.kelvo:package:123/2"},
    {"id as a text", {{"assetId", "123"}, {"assetType", "package"}, {"version", 2}}, "urn:velm.kelvo:package:123/2"},
    {"no version", {{"assetId", 123}, {"assetType", "package"}}, "urn:velm.kelvo:package:123/0"},
    {"a version that is no number", {{"assetId", 7}, {"assetType", "footprint"}, {"version", "3"}},
     "urn:velm.kelvo:footprint:7/0"},
  };
  cOndrelixWidget widget(QUrl(QLatin1String(PageAddress)), nullptr);
  QStringList urns;
  QObject::connect(&widget, &cOndrelixWidget::AssetSelected, [&urns](const QString& urn) { urns << urn; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    urns.clear();
    widget.GetBridge()->AddAsset(c.message);
    // The signal is delivered during the call, so the list is complete when AddAsset() returns.
    // Comparing the whole list also catches a second signal for the same asset.
    EXPECT_EQ(urns, QStringList{QLatin1String(c.urn)});
  }
}

TEST(PackageWeb, TheBridgeRelaysThePageAndOpensLinksRelativeToIt)
{
  cOndrelixWidget widget(QUrl(QLatin1String(PageAddress)), nullptr);
  // The spies listen on the widget while the calls below go to its bridge, so this checks that the
  // widget passes the page's reports on with their arguments unchanged.
  QSignalSpy save(&widget, &cOndrelixWidget::EnableSave);
  QSignalSpy open(&widget, &cOndrelixWidget::OpenPackageFromWeb);
  QSignalSpy replace(&widget, &cOndrelixWidget::ReplaceWithPackage);
  cOndrelixAPIInterface* bridge = widget.GetBridge();
  bridge->EnableSave(true);
  bridge->EnableSave(false);
  bridge->OpenPackageFromWeb(QStringLiteral("44"), QStringLiteral("Fork of 44"));
  bridge->ReplaceWithPackage(QStringLiteral("45"));
  ASSERT_EQ(save.size(), 2);
  EXPECT_TRUE(save[0][0].toBool());
  EXPECT_FALSE(save[1][0].toBool());
  ASSERT_EQ(open.size(), 1);
  EXPECT_EQ(open[0][0].toString(), QStringLiteral("44"));
  EXPECT_EQ(open[0][1].toString(), QStringLiteral("Fork of 44"));
  ASSERT_EQ(replace.size(), 1);
  EXPECT_EQ(replace[0][0].toString(), QStringLiteral("45"));

  tUrlCatcher browser;
  // There is one catcher for each scheme: the links resolved against the page arrive as http, and
  // the absolute link keeps its own https address.
  tUrlCatcher secure(QStringLiteral("https"));
  bridge->OpenUrlInBrowser({{"url", "help/guide.html?x=1"}});
  bridge->OpenUrlInBrowser({{"url", "/terms"}});
  bridge->OpenUrlInBrowser({{"url", "https://example.org/a"}});
  // "help/guide.html?x=1" is appended to the page's directory, while "/terms" starts at the root
  // and keeps just the host and port.
  EXPECT_EQ(browser.opened, (QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:9/package-generator/v1/help/guide.html?x=1")),
                                        QUrl(QStringLiteral("http://127.0.0.1:9/terms"))}));
  EXPECT_EQ(secure.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/a"))});

  // OK of a dialog without a description asks the page to save with a null text.
  tSaveRequests requests(&widget);
  widget.OnOk();
  ASSERT_EQ(requests.descriptions.size(), 1);
  EXPECT_TRUE(requests.descriptions[0].isNull());
}

TEST(PackageWeb, TheDialogKeepsWhatThePageReportedAndClosesAccepted)
{
  const QUrl address{QString::fromLatin1(PageAddress)};
  struct tCase {
    const char* what;
    // Each report fills its own results and also ends the dialog, so Execute() returns true
    // without any button being clicked.
    std::function<void(cMenuPackageWeb&)> report;
    const char *asset, *replacement, *opened, *title;
  } cases[] = {
    {"an asset", [](cMenuPackageWeb& d) { d.GetWebWidget()->GetBridge()->AddAsset({{"assetId", 9}, {"assetType", "package"}, {"version", 4}}); },
     "urn:velm.kelvo:package:9/4", "", "", ""},
    {"a replacement", [](cMenuPackageWeb& d) { d.GetWebWidget()->GetBridge()->ReplaceWithPackage(QStringLiteral("31")); },
     "", "31", "", ""},
    {"a package to open", [](cMenuPackageWeb& d) { d.GetWebWidget()->GetBridge()->OpenPackageFromWeb(QStringLiteral("32"), QStringLiteral("Fork")); },
     "", "", "32", "Fork"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    cModalDriver driver;
    cMenuPackageWeb dialog(nullptr, QStringLiteral("Package Inspect"), address, 6);
    // This dialog has neither OK nor Cancel, which leaves the page's report as the way to an
    // accepted end.
    EXPECT_EQ(dialog.GetOkButton(), nullptr);
    EXPECT_EQ(dialog.GetCancelButton(), nullptr);
    EXPECT_EQ(dialog.GetDialogName(), QStringLiteral("Dialog.PackageWeb"));
    // The report is queued because Execute() blocks: it has to reach the bridge while the dialog
    // is running.
    driver.Queue([&](QWidget*) { c.report(dialog); });
    EXPECT_TRUE(dialog.Execute());
    // All four results are compared in each case, so a report that also filled a result of another
    // kind would show up.
    EXPECT_EQ(dialog.GetSelectedAsset(), QLatin1String(c.asset));
    EXPECT_EQ(dialog.GetReplacementPackageId(), QLatin1String(c.replacement));
    EXPECT_EQ(dialog.GetOpenedPackageId(), QLatin1String(c.opened));
    EXPECT_EQ(dialog.GetOpenedPackageTitle(), QLatin1String(c.title));
  }
  // Cancel only: the page's save request comes from nowhere but the page.
  cMenuPackageWeb cancelOnly(nullptr, QStringLiteral("Launch"), address, cDialog::DialogNoOk);
  EXPECT_EQ(cancelOnly.GetOkButton(), nullptr);
  EXPECT_NE(cancelOnly.GetCancelButton(), nullptr);
}

TEST(PackageWeb, SavingWaitsForThePageAndAsksForTheDescription)
{
  cScopedSetting setting(DescriptionKey, "1");
  const QUrl address{QString::fromLatin1(PageAddress)};
  cMenuPackageWebWithDescription dialog(nullptr, QStringLiteral("Package Editor"), address);
  tSaveRequests requests(dialog.GetWebWidget());
  QPushButton* ok = dialog.GetOkButton();
  ASSERT_NE(ok, nullptr);
  // OK follows the last EnableSave() from the page and starts disabled, so nothing can be saved
  // before the page is ready.
  EXPECT_FALSE(ok->isEnabled()) << "until the page allows saving";
  EXPECT_TRUE(dialog.GetDescriptionBox()->isChecked());
  EXPECT_EQ(dialog.GetDescriptionBox()->text(), QStringLiteral("Provide version description when saving package."));
  dialog.GetWebWidget()->GetBridge()->EnableSave(true);
  EXPECT_TRUE(ok->isEnabled());
  dialog.GetWebWidget()->GetBridge()->EnableSave(false);
  EXPECT_FALSE(ok->isEnabled()) << "the page withdrew it";
  dialog.GetWebWidget()->GetBridge()->EnableSave(true);

  cModalDriver driver;
  // A cancelled description sends nothing and leaves the dialog open.
  QString shownText, shownTitle;
  driver.Queue([&](QWidget* ask) {
    shownTitle = ask->windowTitle();
    // Without a text field this gives an empty string, so the check below fails with a readable
    // difference and no null pointer is used.
    shownText = ask->findChild<QTextEdit*>() ? ask->findChild<QTextEdit*>()->toPlainText() : QString();
    static_cast<QDialog*>(ask)->reject();
  });
  // Ok() runs the description dialog to its end before it returns, so the queued answer has
  // already been given when the next line checks it.
  dialog.Ok();
  ASSERT_EQ(driver.Handled(), 1);
  EXPECT_EQ(shownTitle, QStringLiteral("Version Description"));
  EXPECT_EQ(shownText, QStringLiteral("Created in Kelvo"));
  EXPECT_TRUE(requests.descriptions.isEmpty());
  // Zero is the result a QDialog has before it is accepted. The dialog stays open because the user
  // may still want to save after cancelling the description.
  EXPECT_EQ(dialog.result(), 0);

  // An accepted one goes to the page as typed.
  driver.Queue([](QWidget* ask) {
    ask->findChild<QTextEdit*>()->setPlainText(QStringLiteral("Pads moved"));
    // Clicking the real OK button takes the path a user would take, so the typed text is read when
    // the description dialog is accepted.
    static_cast<cDialog*>(ask)->GetOkButton()->click();
  });
  dialog.Ok();
  EXPECT_EQ(requests.descriptions, QStringList{QStringLiteral("Pads moved")});

  // Asked for no description, the page gets the default one without a question.
  requests.descriptions.clear();
  // The setting is changed after the dialog was built, and the next Ok() already follows it, so it
  // is read at the time of saving.
  KelvoRc.Set(QLatin1String(DescriptionKey), QStringLiteral("0"));
  const int handled = driver.Handled();
  dialog.Ok();
  // The count is compared with the one taken just before, as the driver has already handled two
  // description dialogs in this test.
  EXPECT_EQ(driver.Handled(), handled);
  EXPECT_EQ(requests.descriptions, QStringList{QStringLiteral("Created in Kelvo")});
}

TEST(PackageWeb, TheDescriptionBoxWritesTheSettingsFileAtOnce)
{
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString savedFile = KelvoRc.GetFileName();
  const QString file = home.filePath(QStringLiteral("kelvorc"));
  // The global settings are pointed at a temporary file, so the test doesn't write to the file
  // that was in use before.
  KelvoRc.SetFileName(file);
  {
    // The inner block makes this setting and the dialog go away while the temporary file is still
    // selected. The former file name is put back after that.
    cScopedSetting setting(DescriptionKey, nullptr);
    cMenuPackageWebWithDescription dialog(nullptr, QStringLiteral("Package Editor"), QUrl(QLatin1String(PageAddress)));
    EXPECT_TRUE(dialog.GetDescriptionBox()->isChecked()) << "asked for by default";
    EXPECT_EQ(KelvoRc.GetString(QLatin1String(DescriptionKey)), QStringLiteral("1")) << "the default is stored";
    dialog.GetDescriptionBox()->setChecked(false);
    // A separate store reads the file from disk, which shows that the change was written and not
    // just held in memory.
    cSettingsStore written(true);
    ASSERT_TRUE(written.Read(file));
    EXPECT_EQ(written.GetString(QLatin1String(DescriptionKey)), QStringLiteral("0"));
    dialog.reject();
    // The box is toggled again after the dialog was rejected: saving this option doesn't depend on
    // how the dialog ends.
    dialog.GetDescriptionBox()->setChecked(true);
    cSettingsStore again(true);
    ASSERT_TRUE(again.Read(file));
    EXPECT_EQ(again.GetString(QLatin1String(DescriptionKey)), QStringLiteral("1"));
  }
  KelvoRc.SetFileName(savedFile);
}

TEST(PackageWeb, TheBetaBackEndsHaveASessionCookieOfTheirOwn)
{
  // Both values starting with BETA share the cookie with the suffix. ALPHA and STAGING get the
  // same name as no environment at all, so the suffix is not a general mark of development
  // systems.
  const struct {
    const char* environment;
    const char* name;
  } cases[] = {
    {nullptr, "ondrelix_session"},
    {"BETA", "ondrelix_session_beta"},
    {"BETA_WITH_LOCAL_EDITORS", "ondrelix_session_beta"},
    {"ALPHA", "ondrelix_session"},
    {"STAGING", "ondrelix_session"},
  };
  for (const auto& c : cases) {
    // The null entry is replaced here because a null pointer can't be printed as text.
    SCOPED_TRACE(c.environment ? c.environment : "production");
    cScopedEnvironment environment("KELVODEVENVIRONMENT", c.environment ? QLatin1String(c.environment) : QString());
    // The name is worked out on each call from the current environment, so the variable must be
    // set before the call. No widget is needed for it.
    EXPECT_EQ(cOndrelixWidget::SessionCookieName(), QByteArray(c.name));
  }
}
