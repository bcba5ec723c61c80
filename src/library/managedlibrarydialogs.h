// The dialogs through which the library service makes, copies, updates, reverts and
// deletes managed libraries. The network and file work runs as transactions; the
// library editor runs the dialogs, writes the backup they ask for, performs the library
// merge of an update and reopens the library they report.
#pragma once

#include "dialogs/u_dialog.h"
#include "filelocation.h"

#include <QPoint>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;
class cLibraryUpdate;
class oDrawing;
class oLibrary;

// Turns a local library file into a managed library, uploads a new version of a
// managed library, or copies one into another managed folder. The work is one sequence
// of transactions registered under the library file's path: the dialog may be hidden
// while it runs, and a dialog opened later for the same file shows the running work.
class cCreateManagedLibraryDialog : public cDialog {
  Q_OBJECT
public:
  // old path, new path, new location
  using tCreationCallback =
    std::function<void(const QString&, const QString&, const cLibraryUniqueIdentifier&)>;

  // mode -3: create, or a new version when the URN names a managed library; any other
  // value copies the library, the value being its current managed folder.
  cCreateManagedLibraryDialog(const QString& libraryPath, const QString& urn, int mode, QWidget* parent = nullptr);

  void CollectPackage3dFolders(const oLibrary* library);
  void SetCreationCallback(tCreationCallback callback) { creationCallback = std::move(callback); }
  bool Execute(const QPoint& position = QPoint(-1, -1)) override;

  // Set once the whole sequence succeeded; an accepted run without it was hidden.
  bool Succeeded() const { return succeeded; }
  bool IsNew() const { return isNew; }
  bool IsPageReady() const { return pageReady; }
  QString GetLibraryId() const { return libraryId; }
  QComboBox* GetFolderCombo() const { return folderCombo; }
  QWidget* GetWarningRow() const { return warningRow; }
  QLabel* GetWarningLabel() const { return warningLabel; }
  QLabel* GetStatusLabel() const { return statusLabel; }
  QCheckBox* GetArchiveCheckBox() const { return archiveCheckBox; }
  QProgressBar* GetProgressBar() const { return progressBar; }
  QLabel* GetImageLabel() const { return imageLabel; }

signals:
  void DoBackup();

public slots:
  void reject() override;
  void Ok() override;

private slots:
  void CreateLibraryFinished();
  void RefreshManagedFoldersFinished();
  void RefreshManagedFoldersFailed(QString error);
  void Condense();
  void CreateManagedFolderSelectionCombo();
  void SetupWarningLabel();
  void SwitchToProgressBar(bool HideActivated);
  void LibraryTransactionSuccess();

private:
  void ShowCreatePage();
  void AddNote(const QString& text);
  void AttachToRunningWork();
  void StartSequence();
  void ConnectHide();
  void ShowCreationFailed(const QString& error);
  void ShowImportFailed(const QString& error);
  void ShowCreationCanceled();

  QProgressBar* progressBar = nullptr;
  bool archive = false;
  bool isNew = false;
  bool succeeded = false;
  QCheckBox* archiveCheckBox = nullptr;
  QComboBox* folderCombo = nullptr;
  QLabel* statusLabel = nullptr;
  QString archiveFolder;
  QString libraryPath;
  QString libraryId;
  QWidget* warningRow = nullptr;
  QLabel* warningLabel = nullptr;
  QLabel* imageLabel = nullptr;
  bool hasPackages3d = false;
  QSet<int> packageFolders;
  int mode = -3;
  qint64 transactionId = -1;
  tCreationCallback creationCallback;
  bool pageReady = false;
  QString warningText;
  QString sequenceResult;
};

// Tells the user that the library is now a managed library, and opens it on the web.
class cCreateManagedLibraryInfoDialog : public cDialog {
  Q_OBJECT
public:
  cCreateManagedLibraryInfoDialog(QWidget* parent, const QString& urn);
  void SetExtraText(const QString& text) { extraText = text; }
  bool Execute(const QPoint& position = QPoint(-1, -1)) override;
  QLabel* GetLabel() const { return label; }

private slots:
  void ViewOnWeb();

private:
  QLabel* label = nullptr;
  QString urn;
  QString extraText;
};

// Brings the local copy of a managed library up to date with the library service:
// update (replace or merge), discard of local edits, the silent check before a new
// version, and the offer of a newer version found in the background. One
// cLibraryUpdate does the network and file work; a merge is done by the receiver of
// DoLibraryMerge, which answers LibraryMergeFinished or LibraryMergeCancelled.
class cUpdateManagedLibraryDialog : public cDialog {
  Q_OBJECT
public:
  cUpdateManagedLibraryDialog(const cLibraryUniqueIdentifier& location, bool discard, QWidget* parent = nullptr);
  // The offer of a version that the update found; the update stays its creator's.
  cUpdateManagedLibraryDialog(cLibraryUpdate* update, int version, QWidget* parent = nullptr);
  ~cUpdateManagedLibraryDialog() override;

  bool Execute(const QPoint& position = QPoint(-1, -1)) override;
  // Up to date: close as accepted without a word.
  void SetSilentIfUpToDate(bool on) { silentIfUpToDate = on; }
  bool WasUpToDate() const { return wasUpToDate; }
  bool SignInDeclined() const { return signInDeclined; }
  // After the run: whether a library was installed and whether an error ended it.
  bool IsDone() const { return done; }
  bool HasFailed() const { return failed; }
  // The library to reload after acceptance.
  QString GetLibraryFilePath() const;
  cLibraryUniqueIdentifier GetLibraryLocation() const;
  cLibraryUpdate* GetUpdate() const { return update; }
  int GetOfferedVersion() const { return offeredVersion; }
  bool IsDiscardMode() const { return discardMode; }

  QLabel* GetMessageLabel() const { return messageLabel; }
  QProgressBar* GetProgressBar() const { return progressBar; }

signals:
  void DoBackup();
  void DoLibraryMerge(oDrawing* Ancestor, oDrawing* Latest);

public slots:
  void LibraryMergeFinished(oDrawing* Drawing);
  void LibraryMergeCancelled();

private slots:
  void CheckForAvailableUpdates();
  void Fail(QString Error);
  void LibraryDownloadFinished();
  void UpdateProgressBar(qlonglong Received, qlonglong Total);
  void RevertButtonClicked();
  void UpdateButtonClicked();
  void MergeButtonClicked();
  void GetCurrentVersionForMergeFinished();
  void PromptForUpdate(int Version);
  void Condense();

private:
  void ConnectUpdate();
  void StartDownload(int version);
  void ShowUpdateProgress(const QString& title, const QString& verb, int version);
  QPushButton* AddClosingButton(bool standardOk);
  void HideChoices();
  QString EntryName() const;

  QProgressBar* progressBar = nullptr;
  QLabel* messageLabel = nullptr;
  QPushButton* discardButton = nullptr;
  QPushButton* updateButton = nullptr;
  QPushButton* mergeButton = nullptr;
  cLibraryUniqueIdentifier location;
  cLibraryUpdate* update = nullptr;
  bool ownsUpdate = true;
  int offeredVersion = -1;
  int localVersion = -1;
  bool merging = false;
  bool discardMode = false;
  bool silentIfUpToDate = false;
  bool wasUpToDate = false;
  bool signInDeclined = false;
  bool done = false;
  bool failed = false;
  // The two versions a merge works on; the dialog keeps them until it goes.
  std::unique_ptr<oDrawing> ancestor;
  std::unique_ptr<oDrawing> latest;
  QMetaObject::Connection downloadHandler;
};

// A transfer's progress on a bar: a total of -1 is busy, received equal to total
// ends it (the bar shows nothing).
void ShowTransferProgress(QProgressBar* bar, qlonglong received, qlonglong total);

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
