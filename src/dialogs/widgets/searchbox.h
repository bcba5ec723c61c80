// The text field of the search widget: an editable combo box with a magnifier, a
// placeholder and a clear button, whose drop-down list is the search history.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QPoint>

class InputDebouncer;

// The magnifier inside the search box.
class SearchIcon : public QAbstractButton {
  Q_OBJECT
public:
  explicit SearchIcon(QWidget* parent);
  void SetHasMenu(bool hasMenu);
  bool HasMenu() const { return hasMenu; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  bool hasMenu = false;
};

class SearchBox : public QComboBox {
  Q_OBJECT
  Q_PROPERTY(Qt::MatchFlags MatchFlags READ GetMatchFlags WRITE SetMatchFlags)
public:
  explicit SearchBox(QWidget* parent = nullptr);

  Qt::MatchFlags GetMatchFlags() const { return matchFlags; }
  void SetMatchFlags(Qt::MatchFlags flags) { matchFlags = flags; }
  void SetIconHasMenu(bool hasMenu);
  bool IconHasMenu() const;
  SearchIcon* GetIcon() const { return icon; }

signals:
  // Every change of the text, and once more when a history entry is chosen.
  void textChanged(const QString& text);
  // In global screen coordinates: where a popup can open.
  void searchIconTriggered(QPoint popupPos);

public slots:
  // Records the current text in the history; the newest capitalisation wins.
  void onReturnPressed();
  // Tells the style sheet whether the text passes the validator; also needed when the
  // validator changes under a text that stays.
  void UpdateStyle();

protected slots:
  void OnCurrentIndexChanged(int Index);
  void EmitSearchIconTriggered();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  Qt::MatchFlags matchFlags;
  InputDebouncer* debouncer;
  SearchIcon* icon;
};
