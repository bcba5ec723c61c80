// A titled panel whose arrow folds its content away.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;

class cFoldWidget : public QWidget {
  Q_OBJECT
public:
  cFoldWidget(const QString& title, QWidget* content, bool folded, QWidget* parent = nullptr);
  ~cFoldWidget() override;

  // The button's checked look stays; the arrow shows the state.
  void SetFolded(bool folded);
  void SetTitle(const QString& title);
  // The previous content is deleted later; the content held already stays.
  void SetWidget(QWidget* content);
  bool IsFolded() const { return folded; }
  QWidget* GetWidget() const { return content; }
  QToolButton* GetButton() const { return hideButton; }
  QLabel* GetTitleLabel() const { return titleLabel; }

signals:
  void Toggled();

public slots:
  void Toggle();

private:
  void UpdateFoldState();

  QGridLayout* gridLayout;
  QGridLayout* gridLayout_2;
  QWidget* containerWidget;
  QHBoxLayout* horizontalLayout;
  QToolButton* hideButton;
  QLabel* titleLabel;
  QString title;
  QPointer<QWidget> content;
  bool folded;
};
