/*
 * Shows a message strip whose visibility follows its text, and turns clicks into signals. A link
 * in the message ends in DoAction with the link's target, the close button in BannerHidden, and
 * both hide the strip. The check box merely holds its state until somebody asks for it.
 */
#include "u_ctrl/bannernotification.h"

#include "controls/iconset.h"
#include "kelvoassert.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

cBannerNotification::cBannerNotification(QWidget* parent)
    : QWidget(parent), message(new QLabel), dontShowAgain(new QCheckBox(TR("Don't show again"))),
      closeButton(new QPushButton)
{
  setFixedHeight(30);
  message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  message->setAlignment(Qt::AlignCenter);
  message->setWordWrap(true);
  message->setObjectName(QStringLiteral("LightBlueBackground"));
  message->setTextFormat(Qt::RichText);
  connect(message, &QLabel::linkActivated, this, &cBannerNotification::MessageAction);
  dontShowAgain->setObjectName(QStringLiteral("LightBlueBackground"));
  dontShowAgain->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  QFont italic = dontShowAgain->font();
  italic.setItalic(true);
  dontShowAgain->setFont(italic);
  closeButton->setIcon(GetSvgIcon(QStringLiteral("DeleteLayer")));
  closeButton->setObjectName(QStringLiteral("BannerCloseButton"));
  closeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  closeButton->setFixedWidth(20);
  closeButton->setFlat(true);
  connect(closeButton, &QPushButton::clicked, this, &cBannerNotification::CloseAction);
  // The three child widgets are made without a parent; adding them to this layout makes the banner
  // their owner.
  auto* layout = new QHBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(message, 1);
  layout->addWidget(dontShowAgain, 0, Qt::AlignRight);
  layout->addWidget(closeButton, 0, Qt::AlignRight);
  hide();
}

void cBannerNotification::SetMessage(const QString& text, bool withCheckBox)
{
  message->setText(text);
  // Only the visibility changes here; a box ticked under an earlier message stays ticked.
  dontShowAgain->setVisible(withCheckBox);
  setVisible(!text.isEmpty());
}

bool cBannerNotification::IsDontShowAgainChecked() const
{
  return dontShowAgain->isChecked();
}

void cBannerNotification::MessageAction(const QString& Action)
{
  // Hidden first, so that a receiver which answers with SetMessage() at once leaves its new text
  // visible.
  hide();
  emit DoAction(Action);
}

void cBannerNotification::CloseAction()
{
  emit BannerHidden();
  hide();
}
