// The command text bar: buttons and drop-down menus that the user defines with MENU,
// each sending one command text to the window. The texts stay in the settings store per
// editor kind.
#pragma once

#include "u_ctrl/toolbar.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QToolButton>

class QAction;
class QMenu;
class QPixmap;
class cEditorWindow;
enum Events : int;

// Finds the file in the program's standard folders and loads it; false when it is not
// there or is no image.
bool LoadIconFile(const QString& name, QPixmap& pixmap);

// A button with the image of its icon file, or "[name]" when that cannot be loaded, or
// else the label.
class cCommandTextButtonBase : public QToolButton {
  Q_OBJECT
public:
  cCommandTextButtonBase(const QString& iconName, const QString& label, QWidget* parent = nullptr);
};

class cCommandTextMenu;

class cCommandTextButton : public cCommandTextButtonBase {
  Q_OBJECT
public:
  cCommandTextButton(const QString& iconName, const QString& label, cCommandTextMenu* bar, int index);
  int GetIndex() const { return index; }
  // The command its label names; 0 when the label starts no command name.
  int GetCode() const { return code; }

signals:
  void ButtonClicked(int Id);

public slots:
  void SendId();

private:
  int index;
  int code;
};

class cCommandTextMenu : public cToolBar {
  Q_OBJECT
public:
  // The text that runs the schematic's service program; a schematic's bar always ends
  // with it.
  static const char* const PcbServiceText;

  cCommandTextMenu(const QString& prefix, cEditorWindow* window, int drawingType);

  // Replaces the bar and its stored texts; an empty list gives the default texts.
  void SetTexts(const QStringList& texts);
  // Empties the bar and removes its stored texts.
  void Clear();
  // Adds the entries of a MENU text, to the bar or, given one, to a drop-down menu.
  // A text for the bar is stored first. Answers the number of characters used.
  int ParseMenuText(const QString& text, QMenu* menu = nullptr);
  // The deepest nesting of menus a text may have; a deeper one is refused with a
  // message, as the other errors of a text are, where it stands.
  static constexpr int MaxMenuDepth = 64;
  // The most buttons and separators the bar itself takes from the texts it is given;
  // one more is refused with a message, where it stands, and the texts after that one
  // are neither shown nor stored. The toolkit's bar does work over all its entries for
  // each one added: tens of thousands took minutes.
  static constexpr int MaxBarEntries = 1000;
  // The most entries, separators and sub-menus the drop-down menus of one text take; one
  // more is refused with a message, where it stands, as for the bar. The toolkit's menu
  // scans its entries for each one added: a text of 160,000 took seconds.
  static constexpr int MaxMenuEntries = 10000;
  void AddDefaultTexts();
  // The bar's icons as large as the largest image of a button without text.
  void AdjustIconSize();

  // What each entry sends, by index.
  QStringList GetTexts() const { return commandTexts; }
  const QString& GetSettingsPrefix() const { return settingsPrefix; }

signals:
  void Command(const QString& text);

public slots:
  void Update(Events CommandCode);
  void SendCommand(int Id);
  void SendCommand(QAction* Action);

private:
  int ParseEntries(const QString& whole, int position, QMenu* menu, int depth = 0);
  void AddEntry(const QString& iconName, const QString& label, const QString& commandText, QMenu* menu);
  QMenu* AddSubMenu(const QString& iconName, const QString& title, QMenu* menu);
  // Whether the bar takes one more entry of the text; reports the bound once when not.
  bool TakeBarEntry(const QString& whole);
  // Whether the drop-down menus of the text take one more entry; reports the bound
  // when not.
  bool TakeMenuEntry(const QString& whole);
  void AddPcbService();

  int counter = 0;
  // Entries on the bar since it was last cleared; the bound was reached.
  int barEntries = 0;
  bool barFull = false;
  // Entries of drop-down menus in the text being read.
  int menuEntries = 0;
  // The schematic's service entry ends the bar whatever the texts before took.
  bool addingService = false;
  QString settingsPrefix;
  QStringList commandTexts;
  int drawingType;
  QList<QMenu*> barMenus;
};
