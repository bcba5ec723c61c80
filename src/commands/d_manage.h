// EDIT3D, CUSTOM3D and OVERRIDEREMOVE: the custom 3D package of a placed part or
// element, kept online as an asset of the library service and edited in the service's
// web 3D package editor: edited after a check that it is up to date, made anew from the
// footprint, or dropped again.
#pragma once

#include "commands/commands.h"
#include "dialogs/u_dialog.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QPointer>
#include <QString>

#include <memory>

class QPushButton;
class QLabel;
class QWidget;
class cProgressDialog;
class cSequencedTransaction;
class cTransaction;
class oAny;
class oBoard;
class oDrawing;
class oElement;
class oLibrary;
class oPackage;
class oPackage3d;
class oPart;
class oSchematic;

// The questions of the up-to-date check: one or two action buttons beside Cancel; a
// click on one closes the dialog as accepted and then tells which it was.
class UpdateDialog : public cDialog
{
  Q_OBJECT
public:
  // No second button for an empty text.
  UpdateDialog(const QString& title, const QString& action1Text, const QString& action2Text);
  ~UpdateDialog() override;

  void SetMessage(const QString& text);
  // Runs the dialog modally: 1 or 2 for the action pressed, 0 when it was closed
  // without one.
  int ExecuteForAction();
  QPushButton* GetAction1Button() const { return action1Button; }
  QPushButton* GetAction2Button() const { return action2Button; }
  QLabel* GetMessageLabel() const { return messageLabel; }

signals:
  void Action1Pressed();
  void Action2Pressed();

private:
  QPushButton* action1Button;
  QPushButton* action2Button = nullptr;
  QLabel* messageLabel = nullptr;
};

class cCmdManage : public cCommand
{
  Q_OBJECT
public:
  // 0 edits the custom 3D package (or the library's), 1 makes a new one, 2 drops it.
  explicit cCmdManage(int mode = 0);
  ~cCmdManage() override;

  eCommandState Start() override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  // The parameter bar's changes reach the command here: its manage-mode word.
  void LayerChanged() override;

  // Works on a placed gate (its part) or an element.
  void HandleObject(oAny* object);
  // For callers that run the command without a window: its drawing.
  void SetDrawing(oDrawing* target) { drawing = target; }
  int GetMode() const { return mode; }
  cProgressDialog* GetProgressDialog() const { return progressDialog; }
  cSequencedTransaction* GetSequence() const { return sequence; }
  const QString& GetAssetId() const { return assetId; }

  // The transaction key of the checks before the editor opens.
  static const char* TransactionKey() { return "Edit3d"; }

public slots:
  void ManagementFinished();
  void DownloadAsset();
  void AddAsset();
  void DownloadLatest();
  void CheckIfUpToDate(oLibrary* LatestPackage3dLibrary, bool EditAllowed = true);

private:
  void RemoveOverride();
  void StartFlow();
  void ErrorEnd(const QString& text);
  void CloseProgress();
  void OpenEditor(bool editAllowed);
  void DownloadFailed(QNetworkReply::NetworkError code, const QString& text);
  void LatestDownloaded();
  void AssetListReceived(std::shared_ptr<oDrawing> latest);
  void UpdateRequiredDialog(oPackage3d* onlinePackage3d, oPackage* onlineFootprint);
  void OutOfSyncDialog(oPackage3d* onlinePackage3d, oPackage* onlineFootprint);
  void ErrorDialog(oPackage3d* onlinePackage3d, oPackage* onlineFootprint);
  // The viewer of the three dialogs: the local column, then the online one.
  QWidget* MakeViewer(oPackage3d* onlinePackage3d, oPackage* onlineFootprint, bool footprintsOnly, bool errorCase);
  void OpenLibrary();
  void CreateNew(bool footprintHasLocalEdits);
  void PushChanges();
  void Publish(const QString& name, const QByteArray& data);
  void AskLibraryHub(const QString& name, const QByteArray& data, const QString& libraryAssetId);
  void ChooseFolder(const QString& name, const QByteArray& data);
  void Upload(const QString& name, const QByteArray& data, int folder);
  void ShowProgressIfHidden();
  // The running transactions of the flow end with the dialog that shows it.
  void ProgressClosed(int result);
  bool IsCustomAsset() const;
  bool FootprintHasLocalEdits() const;
  oDrawing* Drawing() const;

  QString managedUrn;
  QString footprintUrn;
  QString assetId;
  QString assetKind;
  oAny* pickedObject = nullptr;
  cSequencedTransaction* sequence = nullptr;
  oElement* element = nullptr;
  oPart* part = nullptr;
  oPackage3d* package3d = nullptr;
  oPackage* package = nullptr;
  oSchematic* schematic = nullptr;
  oBoard* board = nullptr;
  cProgressDialog* progressDialog = nullptr;
  int mode;
  bool locallyModified = false;

  oDrawing* drawing = nullptr;
  // The request of the library's folder, and the transactions of the flow in flight
  // that are not the sequence's.
  QPointer<QNetworkReply> hubReply;
  QList<QPointer<cTransaction>> running;
  bool flowEnded = false;
};

// CUSTOM3D at once for a placed gate or an element of the drawing, as the design
// manager offers it: a new custom 3D package from the part's or element's footprint.
void RunCustom3dCommand(oDrawing* drawing, oAny* object);
