// The dialogs through which the library service makes, copies, updates and reverts
// managed libraries. What they do with the service belongs to the library manager; the
// library editor runs them, writes the backup they ask for, performs the library merge
// of an update and opens the library they report.
//
// The service's side of these dialogs is not reached by this program yet: until it is,
// running one says so and ends as cancelled. Tests install a handler that plays the
// dialog's part: it gets the dialog while it runs, may emit its signals and sets what
// the dialog reports, and answers whether it was accepted.
#pragma once

#include "dialogs/u_dialog.h"
#include "filelocation.h"

#include <QDialog>
#include <QPoint>
#include <QString>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class cLibraryUpdate;
class oDrawing;
class oLibrary;

class cCreateManagedLibraryDialog : public QDialog {
  Q_OBJECT
public:
  // old file name, new file name, new location
  using tCompletion = std::function<void(const QString&, const QString&, const cFileLocation&)>;
  using tHandler = std::function<bool(cCreateManagedLibraryDialog&)>;

  // folderIdToHide: the managed folder not offered as the target; -3 for none.
  cCreateManagedLibraryDialog(const QString& fileName, const QString& urn, int folderIdToHide,
                              QWidget* parent = nullptr);
  void SetLibrary(oLibrary* library) { this->library = library; }
  void SetCompletion(tCompletion completion) { this->completion = std::move(completion); }
  // Accepted or not.
  bool Run(const QPoint& position = QPoint(-1, -1));

  QString GetFileName() const { return fileName; }
  QString GetUrn() const { return urn; }
  int GetFolderIdToHide() const { return folderIdToHide; }
  oLibrary* GetLibrary() const { return library; }
  // The window that runs the dialog stays open after an accepted run.
  bool KeepsWindowOpen() const { return keepWindowOpen; }
  void SetKeepWindowOpen(bool on) { keepWindowOpen = on; }
  // What the dialog does once the service made the library.
  void Complete(const QString& oldFileName, const QString& newFileName, const cFileLocation& location) const;

  // Returns the handler it replaces; an empty one removes it.
  static tHandler SetHandler(tHandler handler);

signals:
  void DoBackup();

private:
  QString fileName;
  QString urn;
  int folderIdToHide;
  oLibrary* library = nullptr;
  tCompletion completion;
  bool keepWindowOpen = false;
};

class cUpdateManagedLibraryDialog : public QDialog {
  Q_OBJECT
public:
  using tHandler = std::function<bool(cUpdateManagedLibraryDialog&)>;
  enum : int { UpdateOrNewVersion = 0, Revert = 1 };

  cUpdateManagedLibraryDialog(const cFileLocation& location, int mode, QWidget* parent = nullptr);
  // The offer of a version that a library update check found.
  cUpdateManagedLibraryDialog(cLibraryUpdate* update, int version, QWidget* parent = nullptr);

  // The request form: asked before a new version is made of a managed library.
  void SetRequest(bool on) { request = on; }
  bool IsRequest() const { return request; }
  bool Run(const QPoint& position = QPoint(-1, -1));

  const cFileLocation& GetLocation() const { return location; }
  int GetMode() const { return mode; }
  cLibraryUpdate* GetUpdate() const { return update; }
  int GetOfferedVersion() const { return offeredVersion; }
  // After the run: whether the operation went through and whether it failed.
  bool IsDone() const { return done; }
  bool HasFailed() const { return failed; }
  QString GetResultFileName() const { return resultFileName; }
  const cFileLocation& GetResultLocation() const { return resultLocation; }
  void SetOutcome(bool done, bool failed, const QString& fileName, const cFileLocation& location);
  // The answer to DoLibraryMerge: 1 finished (with the drawing), 0 cancelled, -1 none yet.
  int GetMergeAnswer() const { return mergeAnswer; }
  oDrawing* GetMergedDrawing() const { return mergedDrawing; }

  static tHandler SetHandler(tHandler handler);

signals:
  void DoBackup();
  void DoLibraryMerge(oDrawing* Ancestor, oDrawing* Latest);

public slots:
  void LibraryMergeFinished(oDrawing* drawing);
  void LibraryMergeCancelled();

private:
  cFileLocation location;
  int mode = UpdateOrNewVersion;
  cLibraryUpdate* update = nullptr;
  int offeredVersion = -1;
  bool request = false;
  bool done = false;
  bool failed = false;
  QString resultFileName;
  cFileLocation resultLocation;
  int mergeAnswer = -1;
  oDrawing* mergedDrawing = nullptr;
};

// Deletes the managed libraries selected in the control panel or the Library Manager.
// For a library the user may edit it asks whether only the local copy goes or the
// library on the service as well; of the others only the local copies can go.
class cDeleteManagedLibraryDialog : public cDialog {
  Q_OBJECT
public:
  // At least one library.
  cDeleteManagedLibraryDialog(QWidget* parent, const std::vector<cLibraryUniqueIdentifier>& libraries);

  QLabel* GetLabel() const { return label; }
  QCheckBox* GetApplyAllCheckBox() const { return applyAllCheckBox; }
  QPushButton* GetFirstButton() const { return firstButton; }
  QPushButton* GetSecondButton() const { return secondButton; }
  QPushButton* GetRetryButton() const { return retryButton; }
  QPushButton* GetOkButtonOfSuccess() const { return okButton; }
  QProgressBar* GetProgressBar() const { return progressBar; }

signals:
  void LibraryLocallyDeleted(const cLibraryUniqueIdentifier& LibraryId);
  void LibraryDeletedFromServer(const cLibraryUniqueIdentifier& LibraryId);

private slots:
  void ApplyToAll(int state);
  void DeleteOnlyLocalCopy();
  void DeleteOnlineCopy();
  void DeleteNextUserLibrary();
  void DeleteOtherLibraries();
  void UserLibraryDeletedFromServer();
  void UserLibraryDeleteFailed(QString Error);
  void RetryDelete();

private:
  void AskDeleteMode(const cLibraryUniqueIdentifier& library);
  void DeleteCurrent();
  void LocalCopyDeleted();
  void ShowSuccess();
  void ShowProgress();
  void Condense();

  bool othersMode = false;
  bool applyAll = false;
  bool localOnly = true;
  std::vector<cLibraryUniqueIdentifier> ownLibraries;
  std::vector<cLibraryUniqueIdentifier> otherLibraries;
  QLabel* label = nullptr;
  QCheckBox* applyAllCheckBox = nullptr;
  QPushButton* firstButton = nullptr;
  QPushButton* secondButton = nullptr;
  QPushButton* retryButton = nullptr;
  QPushButton* okButton = nullptr;
  QProgressBar* progressBar = nullptr;
};
