// The control panel's Directories and Backup / Locking dialogs: the folder lists the
// program searches, and the backup copies, the automatic backup, the project's
// automatic save and file locking.
#pragma once

#include "dialogs/u_dialog.h"

#include <QLineEdit>
#include <QList>
#include <QString>

class QFocusEvent;

// A path field that remembers being the last one the user worked in: Browse adds to
// it even after the focus moved on to a button.
class cFocusedLineEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit cFocusedLineEdit(const QString& displayName, QWidget* parent = nullptr);
  ~cFocusedLineEdit() override;

  const QString& GetDisplayName() const { return displayName; }
  // Wide enough for its text and 50 pixels more, but no wider than 500.
  QSize sizeHint() const override;
  // The field that had the focus last; null when none has or it is gone.
  static cFocusedLineEdit* LastFocused();

protected:
  void focusInEvent(QFocusEvent* event) override;

private:
  QString displayName;
};

class cOptionsDirectories : public cDialog {
  Q_OBJECT
public:
  explicit cOptionsDirectories(QWidget* parent);

  // The field of a settings kind ("Lbr", "Sim", "SimModels", ...).
  cFocusedLineEdit* GetField(const QString& kind) const;
  cCheckBox* GetExamplesBox() const { return examplesBox; }

  // The folder chooser of Browse: given the caption and the start folder, the chosen
  // folder or an empty text for cancel. Tests put their own chooser in.
  using tFolderChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& start)>;
  static void SetFolderChooser(tFolderChooser chooser);

public slots:
  void accept() override;
  // Adds a chosen folder to the last focused field (the simulator's folder replaces).
  void Browse();
  // Every field shows its default; nothing is stored before OK.
  void Default();

private:
  struct tField {
    QString kind;
    cFocusedLineEdit* edit;
  };
  QList<tField> fields;
  bool includeExamples = true;
  cCheckBox* examplesBox = nullptr;
};

class cBackupDialog : public cDialog {
  Q_OBJECT
public:
  // autoSaveProject: the control panel's project flag, edited in place.
  cBackupDialog(QWidget* parent, bool* autoSaveProject);

  cSpinBox* GetLevelBox() const { return levelBox; }
  cSpinBox* GetIntervalBox() const { return intervalBox; }
  cCheckBox* GetProjectBox() const { return projectBox; }
  cCheckBox* GetLockingBox() const { return lockingBox; }

public slots:
  void accept() override;

private:
  int backupLevel = 9;
  int interval = 5;
  int openingInterval = 5;
  bool locking = false;
  cSpinBox* levelBox = nullptr;
  cSpinBox* intervalBox = nullptr;
  cCheckBox* projectBox = nullptr;
  cCheckBox* lockingBox = nullptr;
};
