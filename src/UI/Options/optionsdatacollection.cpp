/*
 * Builds a dialog with three opt-in check boxes, loads their state from the server and saves it
 * back when the dialog is accepted. The constructor shows the values the configuration already
 * holds, locks the boxes and then either starts loading or reports that the program is offline.
 * OnChoicesLoaded unlocks the choices once loading succeeds. Accepting the dialog writes the boxes
 * into the configuration and starts a save, and OnChoicesSaved closes the dialog only if that save
 * had no errors. The status label at the bottom tells the user which stage has been reached.
 */
#include "UI/Options/optionsdatacollection.h"

#include "kelvoassert.h"
#include "webapi/googleanalytics.h"
#include "webapi/webapi.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace OptionsDataCollection_ {
struct tPage {
  const char* name;
  const char* url;
};
// The names are the keys that DataCollectionPageUrl searches for, and the constructor repeats them
// as literals, so a renamed entry has to be changed in both places. Names should stay unique
// because the first match wins.
const tPage Pages[] = {
    {"analytics-programs", "https://www.velmonte.com/company/legal-notices-trademarks/analytics-programs"},
    {"usage-information", "https://www.velmonte.com/products/kelvo/usage-information"},
    {"google-privacy", "https://policies.google.com/privacy"},
    {"account-preferences", "https://accounts.velmonte.com/profile/preferences"},
    {"privacy-statement", "https://www.velmonte.com/company/legal-notices-trademarks/privacy-statement"},
};

// Equal minimum and maximum widths pin the box to 32 pixels. The boxes sit in two separate grids,
// so this fixed width is what lines up the text columns of both.
const char* const CheckBoxSheet = "QCheckBox { margin-top: 4px; max-width: 32px; min-width: 32px; }";

// The box has no parent yet; it gets one through the layout it is put into.
QCheckBox* MakeCheckBox()
{
  auto* box = new QCheckBox;
  box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  box->setStyleSheet(QLatin1String(CheckBoxSheet));
  return box;
}

// The choice travels as the text "enable" or "disable", and the action names the choice that
// changed.
void SendChoiceEvent(const char* action, bool on)
{
  GoogleAnalytics::Instance().SendEvent(QStringLiteral("data-communication"), QLatin1String(action),
                                        on ? QStringLiteral("enable") : QStringLiteral("disable"), 0);
}
}  // namespace OptionsDataCollection_

// Looks the name up by a linear, case-sensitive comparison: "google-privacy" passes two entries
// and returns the address of the third.
QString DataCollectionPageUrl(const char* page)
{
  for (const auto& entry : OptionsDataCollection_::Pages)
    if (qstrcmp(entry.name, page) == 0)
      return QLatin1String(entry.url);
  // An unknown name gives a null string, which leaves the link's href empty instead of failing.
  return QString();
}

ClickableLabel::ClickableLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
  // The base class goes first so that links and text selection in the label keep working; the
  // signal follows on every release handled here.
  QLabel::mouseReleaseEvent(event);
  emit clicked();
}

// Despite its name this adds the label to no layout. The caller has to place it, which also gives
// it a parent.
QLabel* OptionsDataCollection::AddTextLabel(const QString& text)
{
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setTextFormat(Qt::RichText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                 Qt::LinksAccessibleByKeyboard);
  // Lets Qt open a clicked link itself, so no handler for linkActivated is needed.
  label->setOpenExternalLinks(true);
  return label;
}

OptionsDataCollection::OptionsDataCollection(QWidget* parent)
    : cDialog(parent, TR("Data Collection and Use")), configuration(nullptr)
{
  using namespace OptionsDataCollection_;
  setObjectName(QStringLiteral("OptionsDataCollection"));
  // The dialog follows the size hint of its contents, so the user can't resize it and a longer
  // status text makes it grow.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  layout()->setContentsMargins(4, 8, 4, 0);
  auto* group = new QGroupBox;
  auto* list = new QVBoxLayout(group);
  list->setContentsMargins(0, 0, 0, 0);
  GetContentLayout()->addWidget(group);

  list->addWidget(AddTextLabel(
      TR("<b>Improve your Velmonte KELVO experience</b>"
         "<p>By taking part you help Velmonte build better products and services.</p>"
         "<p>We look at usage trends to decide which features to build next, when to release them and how to "
         "improve their quality.</p>"
         "<p>Nothing we collect is used to identify or contact you, or to reconstruct your designs.</p>")));

  auto* analytics = new QGridLayout;
  analytics->setSpacing(0);
  desktopBox = MakeCheckBox();
  desktopTitle = new ClickableLabel(TR("<b>Desktop Analytics Program.</b>"));
  QLabel* desktopMore = AddTextLabel(TR(" <a href='%1'>Learn more</a> about what we collect through this program.")
                                         .arg(DataCollectionPageUrl("analytics-programs")));
  googleBox = MakeCheckBox();
  googleTitle = new ClickableLabel(TR("<b>Google Analytics."));
  QLabel* googleMore =
      AddTextLabel(TR("</b> <a href='%1'>Learn more</a> about what data goes to Google and what we receive. Read "
                      "Google's <a href='%2'>Privacy Policy</a>")
                       .arg(DataCollectionPageUrl("usage-information"), DataCollectionPageUrl("google-privacy")));
  // The titles are not made by AddTextLabel, which creates plain labels without a clicked signal,
  // so the same text settings are repeated here.
  for (QLabel* title : {static_cast<QLabel*>(desktopTitle), static_cast<QLabel*>(googleTitle)}) {
    title->setWordWrap(true);
    title->setTextFormat(Qt::RichText);
    title->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                   Qt::LinksAccessibleByKeyboard);
    title->setOpenExternalLinks(true);
  }
  analytics->addWidget(desktopBox, 0, 0, Qt::AlignTop);
  analytics->addWidget(desktopTitle, 0, 1);
  analytics->addWidget(desktopMore, 1, 1, Qt::AlignTop);
  // Keeps at least 24 pixels for the first explanation, which sets the two programs apart although
  // the grid spacing is 0.
  analytics->setRowMinimumHeight(1, 24);
  analytics->addWidget(googleBox, 2, 0, Qt::AlignTop);
  analytics->addWidget(googleTitle, 2, 1);
  analytics->addWidget(googleMore, 3, 1, Qt::AlignTop);
  list->addLayout(analytics);

  list->addWidget(AddTextLabel(
      TR("<b>Better and more useful communications</b><p>If you allow us, we will use your cloud usage data to "
         "personalize and improve our communications with you.</p><p>This includes tips and tricks, new feature "
         "information, and other emails if you have signed up for them.</p>")));
  auto* communicationGrid = new QGridLayout;
  communicationGrid->setSpacing(0);
  communicationBox = MakeCheckBox();
  communicationGrid->addWidget(communicationBox, 0, 0, Qt::AlignTop);
  communicationGrid->addWidget(
      AddTextLabel(TR("Use my cloud usage data to personalize and improve Velmonte communications to me (including "
                      "emails if I have <a href='%1'>signed up</a> for them). <a href='%2'>Learn more</a> about the "
                      "data Velmonte KELVO collects for personalization.")
                       .arg(DataCollectionPageUrl("account-preferences"), DataCollectionPageUrl("usage-information"))),
      0, 1);
  list->addLayout(communicationGrid);
  list->addWidget(AddTextLabel(TR("<b>Your Privacy Choices</b><p>We respect your choices. Please see <a "
                                  "href='%1'>Velmonte's Privacy Statement</a> for more information about our data "
                                  "privacy practices.</p>")
                                   .arg(DataCollectionPageUrl("privacy-statement"))));
  list->addStretch();
  status = AddTextLabel(TR("<b>Waiting for latest data...</b>"));
  list->addWidget(status);

  // These are the values known before loading; OnChoicesLoaded replaces them with the received
  // ones.
  desktopBox->setChecked(configuration.GetDesktopAnalyticsProgram());
  googleBox->setChecked(configuration.GetGoogleAnalytics());
  communicationBox->setChecked(configuration.GetCommunication());
  SetChoicesEnabled(false);
  connect(desktopTitle, &ClickableLabel::clicked, this, [this] {
    // The flag is needed because toggle() also changes a disabled box, so disabling alone would
    // not stop a click on the title.
    if (choicesArrived)
      desktopBox->toggle();
  });
  connect(googleTitle, &ClickableLabel::clicked, this, [this] {
    if (choicesArrived)
      googleBox->toggle();
  });
  // Nothing re-arranges until the loading has an outcome.
  layout()->setEnabled(false);
  if (cWebAPI::Instance().GetConnectionState() == cWebAPI::StateConnected) {
    configuration.Load([this](const QStringList& errors) { OnChoicesLoaded(errors); });
  } else {
    // On this path the boxes and the OK button stay disabled, as nothing calls
    // SetChoicesEnabled(true).
    status->setText(QStringLiteral("<b>") + TR("Kelvo is offline and doesn't report any analytics data.") +
                    QStringLiteral("<br/>") +
                    TR("This settings can be set only online. Please log in and try again.") + QStringLiteral("</b>"));
    // Undoes the suspension above for the offline case; when loading was started, OnChoicesLoaded
    // does it for success and failure alike.
    layout()->setEnabled(true);
  }
}

// Locks the OK button together with the boxes, so that values which never came from the server
// can't be confirmed with it.
void OptionsDataCollection::SetChoicesEnabled(bool on)
{
  desktopBox->setEnabled(on);
  googleBox->setEnabled(on);
  communicationBox->setEnabled(on);
  if (QPushButton* ok = GetOkButton())
    ok->setEnabled(on);
}

void OptionsDataCollection::OnChoicesLoaded(const QStringList& errors)
{
  if (errors.isEmpty()) {
    status->setText(QStringLiteral("<b>") + TR("Latest data communication and use settings received from the server.") +
                    QStringLiteral("</b>"));
    // The configuration now holds the loaded values, so the boxes are set from it again before the
    // user may change them.
    desktopBox->setChecked(configuration.GetDesktopAnalyticsProgram());
    googleBox->setChecked(configuration.GetGoogleAnalytics());
    communicationBox->setChecked(configuration.GetCommunication());
    choicesArrived = true;
    SetChoicesEnabled(true);
  } else {
    QString text = QStringLiteral("<b style='color:#FF0000'>") + TR("Can't connect to the server:");
    // The label shows rich text, so each error is escaped: "a<b" is inserted as "a&lt;b" and
    // appears as written instead of being read as a tag.
    for (const QString& error : errors)
      text += QStringLiteral("<p> * %1</p>").arg(error.toHtmlEscaped());
    status->setText(text + QStringLiteral("</b>"));
  }
  layout()->setEnabled(true);
}

// Only starts the save and leaves the dialog open; closing is left to OnChoicesSaved.
void OptionsDataCollection::accept()
{
  using OptionsDataCollection_::SendChoiceEvent;
  status->setText(QStringLiteral("<b>") + TR("Saving settings ...") + QStringLiteral("</b>"));
  // Stops a second press while the save is running; a failed save enables the button again.
  GetOkButton()->setEnabled(false);
  // Reported before the choice takes effect, so that switching Google Analytics off
  // still goes out through it.
  if (communicationBox->isChecked() != configuration.GetCommunication())
    SendChoiceEvent("communication", communicationBox->isChecked());
  // Each setter has to follow its comparison, since afterwards box and configuration agree and no
  // change would be seen. With Google Analytics stored as on and its box cleared,
  // "google-analytics" is sent with "disable" and only then is the value stored as off.
  configuration.SetCommunication(communicationBox->isChecked());
  if (desktopBox->isChecked() != configuration.GetDesktopAnalyticsProgram())
    SendChoiceEvent("desktop-analytics", desktopBox->isChecked());
  configuration.SetDesktopAnalyticsProgram(desktopBox->isChecked());
  if (googleBox->isChecked() != configuration.GetGoogleAnalytics())
    SendChoiceEvent("google-analytics", googleBox->isChecked());
  configuration.SetGoogleAnalytics(googleBox->isChecked());
  configuration.Save([this](const QStringList& errors) { OnChoicesSaved(errors); });
}

void OptionsDataCollection::OnChoicesSaved(const QStringList& errors)
{
  if (errors.isEmpty()) {
    // The base version is named explicitly because a plain accept() would start another save
    // instead of closing the dialog.
    cDialog::accept();
    return;
  }
  QString text = QStringLiteral("<b>") + TR("Can't connect to the server:") + QStringLiteral("</b><b style='color:#FF0000'>");
  for (const QString& error : errors)
    text += QStringLiteral("<p> * %1</p>").arg(error.toHtmlEscaped());
  text += QStringLiteral("</b>");
  GoogleAnalytics::Instance().SendEvent(QStringLiteral("data-communication"), QStringLiteral("status"), text, 0);
  status->setText(text);
  // The dialog stays open with the user's choices still in the boxes, so pressing OK again repeats
  // the save.
  GetOkButton()->setEnabled(true);
}
