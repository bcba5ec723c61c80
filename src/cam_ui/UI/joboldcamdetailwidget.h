// The CAM window's panel that hosts the legacy section editor. The editor belongs to
// the legacy CAM processor window and outlives the panel.
#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

class JobOldCamDetailWidget : public QWidget {
  Q_OBJECT
public:
  explicit JobOldCamDetailWidget(QWidget* parent = nullptr);
  // Hands the content back to no parent, so that its owner keeps it.
  ~JobOldCamDetailWidget() override;

  // The content before is taken out of the layout, neither hidden nor deleted.
  void SetContentWidget(QWidget* widget);
  QWidget* GetContentWidget() const { return content; }
  void ShowContent();
  void HideContent();

private:
  QVBoxLayout* outerLayout = nullptr;
  QVBoxLayout* contentLayout = nullptr;
  // Its owner may delete it first.
  QPointer<QWidget> content;
};
