// A one-line notification strip above a window's content: a message that may hold
// links, an optional "Don't show again" box and a close button.
#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

class cBannerNotification : public QWidget {
  Q_OBJECT
public:
  explicit cBannerNotification(QWidget* parent = nullptr);

  // Shown exactly while the text is not empty.
  void SetMessage(const QString& text, bool withCheckBox);
  bool IsDontShowAgainChecked() const;
  QLabel* GetMessageLabel() const { return message; }

signals:
  void BannerHidden();
  void DoAction(const QString& Action);

public slots:
  void MessageAction(const QString& Action);
  void CloseAction();

private:
  QLabel* message;
  QCheckBox* dontShowAgain;
  QPushButton* closeButton;
};
