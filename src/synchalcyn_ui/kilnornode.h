// The cloud platform's data as a tree that loads itself on demand: the root lists the
// user's hubs, a hub its projects, a project holds its root folder, a folder lists its
// sub-folders and files page by page; a file that is an MCAD design lists the board
// features stored in it. Each node keeps the JSON object it was made from and reads its
// id, name and type from it when asked. The sync and publish windows drive the loading
// and follow it through the signals, which pass errors up to the top node.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

// The exceptions of cloud requests, passed on as exception pointers.
#include "webapi/contentserver.h"

#include <exception>

class QNetworkReply;
class cKilnorFolder;
class cKilnorHub;
class cKilnorProject;

namespace KilnorNode {
// "versionedFile" -> "properties" -> <name> -> "value" of a file or version object.
QString PropertyValue(const QJsonObject& element, const char* name);
// The document type ("PCBDocType") of the 3D document made for a board.
extern const char* const Pcb3dDocType;
} // namespace KilnorNode

class cKilnorNode : public QObject
{
  Q_OBJECT
public:
  // The loading states.
  enum eState : int {
    stSelfIncomplete = 0,   // the node's own data is not complete yet
    stSelfLoaded = 1,       // own data complete, children not requested
    stLoading = 2,          // children requested
    stChildrenFinished = 3, // every child has its own data
    stRecursivelyFinished = 4,
    stFailed = 5,
  };

  // The node owns its children; the Qt parent stays unset.
  cKilnorNode(const QJsonObject& json, cKilnorNode* parent);
  ~cKilnorNode() override;

  virtual QString GetId() const = 0;
  virtual QString GetName() const = 0;
  virtual QString GetType() const = 0;
  // The nearest project, folder or hub at or above the node; null above the top node.
  virtual cKilnorProject* GetProject();
  virtual cKilnorFolder* GetFolder();
  virtual cKilnorHub* GetHub();
  // Starts loading the children, unless that has started already (states 2 to 5).
  virtual void Load() = 0;

  int GetState() const { return state; }
  bool IsSelfLoaded() const { return state != stSelfIncomplete; }
  bool IsLoading() const { return state == stLoading; }
  bool IsFinished() const { return state == stChildrenFinished || state == stRecursivelyFinished; }
  bool IsLoadStarted() const { return state >= stLoading && state <= stFailed; }
  bool IsRecursivelyFinished() const { return state == stRecursivelyFinished; }

  const QJsonObject& GetJson() const { return json; }
  cKilnorNode* GetParent() const { return parent; }
  void AddChild(cKilnorNode* child);
  cKilnorNode* ChildAt(int index) const;
  int ChildCount() const { return children.size(); }
  // 0 without a parent; -1 when the parent does not hold the node.
  int IndexInParent() const;
  // Deletes count children from the index on and makes the node unloaded again, so that
  // the next Load lists it afresh; false, with nothing removed, for a range outside the
  // children.
  bool RemoveChildren(int index, int count);
  // By name, UTF-16 code unit by code unit (case-sensitive).
  void SortChildren();
  // Follows the children's completion from now on and runs both completion checks once.
  void ConnectChildren();
  // The first child with exactly that id, or null.
  cKilnorNode* FindChildById(const QString& id) const;

  // "attributes" -> "displayName".
  QString GetDisplayName() const;

  // The address of the hub, or of the item with that URN (none: empty), in the cloud's
  // web front end.
  static QString BuildWebAddress(const QString& hubId, const QString& itemUrn);

signals:
  void SelfFinishedLoading();
  void ChildrenFinishedLoading();
  void RecursivelyFinishedLoading();
  void ErrorLoading(std::exception_ptr eptr);

public slots:
  void ChildFinishedLoading();
  void ChildRecursivelyFinishedLoading();

protected:
  // The common start of every reply reader: the reply is deleted later and read as a
  // JSON object; a failed or unreadable reply puts the node in state 5, reports the
  // error and gives false.
  // Replies of a listing that RemoveChildren dropped since are deleted unread (false).
  bool ReadReply(QNetworkReply* reply, QJsonObject& object);
  // Marks a request the node sends with the listing it belongs to.
  QNetworkReply* Track(QNetworkReply* reply);
  // The board features of an MCAD design, stored as JSON text in the version's
  // properties, appended as children in key order.
  void AppendFeatures(const QJsonObject& version);
  // False in states 2 to 5; otherwise the node enters state 2 and sends its request.
  bool BeginLoad();
  // State 1, SelfFinishedLoading, then the completion checks.
  void FinishSelf();

  QList<cKilnorNode*> children;
  const QJsonObject json;
  cKilnorNode* parent;
  int state = stSelfIncomplete;
  // Counts the listings RemoveChildren dropped.
  int loadRound = 0;
};

// The top node: the user's hubs, of every type (the windows choose those they offer).
class cKilnorRoot : public cKilnorNode
{
  Q_OBJECT
public:
  cKilnorRoot();

  QString GetId() const override;
  // The root has no name; asking for one is a programming error.
  QString GetName() const override;
  QString GetType() const override { return QStringLiteral("root"); }
  void Load() override;

public slots:
  virtual void ParseResponse();
};

class cKilnorHub : public cKilnorNode
{
  Q_OBJECT
public:
  cKilnorHub(const QJsonObject& json, cKilnorNode* parent);

  QString GetId() const override;
  QString GetName() const override;
  QString GetType() const override { return QStringLiteral("hub"); }
  cKilnorHub* GetHub() override { return this; }
  void Load() override;

  // "attributes" -> "extension" -> "type".
  QString GetExtensionType() const;
  // The user's personal hub or a shared team hub.
  bool IsSupportedHub() const;
  bool IsTeamHub() const;

  static const char* const PersonalHubType;
  static const char* const TeamHubType;

public slots:
  virtual void ParseResponse();
};

class cKilnorProject : public cKilnorNode
{
  Q_OBJECT
public:
  cKilnorProject(const QJsonObject& json, cKilnorNode* parent);

  QString GetId() const override;
  QString GetName() const override;
  QString GetType() const override { return QStringLiteral("project"); }
  cKilnorProject* GetProject() override { return this; }
  void Load() override;

  // "relationships" -> "rootFolder" -> "data" -> "id".
  QString GetRootFolderId() const;

public slots:
  virtual void ParseResponse();
};

class cKilnorFolder : public cKilnorNode
{
  Q_OBJECT
public:
  cKilnorFolder(const QJsonObject& json, cKilnorNode* parent);

  // "id", else "urn"; a folder with neither is reported and has an empty id.
  QString GetId() const override;
  QString GetName() const override;
  QString GetType() const override { return QStringLiteral("folder"); }
  cKilnorFolder* GetFolder() override { return this; }
  void Load() override;

  bool AllPagesLoaded() const { return allPagesLoaded; }
  int GetPageSize() const { return pageSize; }

  virtual void ParseResponse(QNetworkReply* reply, int offset, int limit);

protected:
  void RequestPage(int offset, int limit);

  bool allPagesLoaded = false;
  int pageSize = 100;
};

// A file in a folder: one lineage with its tip version. An MCAD design fetches its
// version to list its board features.
class cKilnorItem : public cKilnorNode
{
  Q_OBJECT
public:
  enum eWithoutLoading { WithoutLoading };

  // Starts loading at once (a file of a folder listing).
  cKilnorItem(const QJsonObject& json, cKilnorNode* parent);
  cKilnorItem(const QJsonObject& json, cKilnorNode* parent, eWithoutLoading);
  // The other item's JSON under another parent, not loaded.
  cKilnorItem(const cKilnorItem& other, cKilnorNode* parent);

  QString GetId() const override;
  QString GetName() const override;
  QString GetType() const override { return QStringLiteral("item"); }
  void Load() override;

  virtual QString GetVersionUrn() const;
  virtual bool IsHalcynDesign() const;
  virtual bool IsPcb3dDoc() const;
  virtual QDateTime GetLastModifiedTime() const;

  bool IsContentAvailable() const;
  QString GetChangeGuid() const;
  QString GetParentFolderUrn() const;

  static const char* const HalcynMimeType;

public slots:
  virtual void ParseResponse();

protected:
  bool HasState(const char* name) const;

private:
  // The version request in flight: a second Load while it runs asks nothing more.
  QPointer<QNetworkReply> pendingVersion;
};

// One version of a file, made from a version reply; it lists its board features sorted
// by name and keeps state 0, as its maker reads it at once.
class cKilnorWipItem : public cKilnorItem
{
  Q_OBJECT
public:
  cKilnorWipItem(const QJsonObject& json, cKilnorNode* parent);

  QString GetVersionUrn() const override;
  bool IsHalcynDesign() const override;

  virtual QString GetDescription() const;
  virtual int GetVersionNumber() const;
  virtual bool IsTranslateStarted() const;
  virtual bool IsTranslateCompleted() const;
  virtual bool IsTranslateFailed() const;

  QDateTime GetCreateTime() const;
};

// A version that holds the 3D document made for a board. Complete from its listing, it
// is never fetched.
class cPcb3dDoc : public cKilnorWipItem
{
  Q_OBJECT
public:
  cPcb3dDoc(const QJsonObject& json, const QString& revisionId, cKilnorNode* parent);

  bool IsPcb3dDoc() const override { return true; }
  const QString& GetRevisionId() const { return revisionId; }

private:
  QString revisionId;
};

// A board feature stored inside an MCAD design; its values are copied out of the
// design's feature object.
class cPcbFeature : public cKilnorNode
{
  Q_OBJECT
public:
  cPcbFeature(const QString& id, const QJsonObject& feature, cKilnorNode* parent);
  cPcbFeature(const QString& id, const QString& name, const QString& change, const QString& lastPushedChange,
              const QDateTime& lastPushedTime, int featureState, cKilnorNode* parent);

  QString GetId() const override { return id; }
  QString GetName() const override { return name; }
  QString GetType() const override { return QStringLiteral("PCBFeature"); }
  void Load() override {}

  const QString& GetChange() const { return change; }
  const QString& GetLastPushedChange() const { return lastPushedChange; }
  const QDateTime& GetLastPushedTime() const { return lastPushedTime; }
  int GetFeatureState() const { return featureState; }

private:
  QString id;
  QString name;
  QString change;
  QString lastPushedChange;
  QDateTime lastPushedTime;
  int featureState = 0;
};
