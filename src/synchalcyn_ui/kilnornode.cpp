/*
 * Builds the tree of hubs, projects, folders, items and board features from the web service's
 * JSON, one level at a time. Load sends a request for a node's children, and its handler reads the
 * reply through ReadReply, adds the children and calls ConnectChildren. Completion travels upwards
 * by signals: a child that finishes makes its parent check all its children and report in turn,
 * while errors are passed from node to node up to the root. A parent owns its children. The
 * counter loadRound ties each reply to the listing it was asked for, so that answers for a removed
 * listing are dropped.
 */
#include "synchalcyn_ui/kilnornode.h"

#include "kelvoassert.h"
#include "webapi/contentserver.h"
#include "webapi/webapiengine.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QNetworkReply>
#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace KilnorNode {

QJsonObject Member(const QJsonObject& object, const char* name)
{
  // A missing key or a value of another type gives an empty object, so nested lookups need no
  // checks in between and simply end in an empty text.
  return object.value(QLatin1String(name)).toObject();
}

QString Text(const QJsonObject& object, const char* name)
{
  return object.value(QLatin1String(name)).toString();
}

QDateTime IsoTime(const QString& text)
{
  // An empty or malformed text gives an invalid time.
  return QDateTime::fromString(text, Qt::ISODateWithMs);
}

// "versionedFile" -> "properties" -> <name> -> "value".
QString PropertyValue(const QJsonObject& element, const char* name)
{
  return Text(Member(Member(Member(element, "versionedFile"), "properties"), name), "value");
}

// "attributes" -> "name", the name of a hub or a project.
QString AttributesName(const QJsonObject& object)
{
  return Text(Member(object, "attributes"), "name");
}

bool ArrayHolds(const QJsonArray& array, const QString& text)
{
  for (const QJsonValue& value : array)
    if (value.toString() == text)
      return true;
  return false;
}

const char* const Pcb3dDocType = "PCB3dDoc";
// The dynamic property under which Track stores a request's round on its reply, for ReadReply to
// compare.
const char* const LoadRoundProperty = "kilnorLoadRound";

} // namespace KilnorNode

// ---- cKilnorNode ----

cKilnorNode::cKilnorNode(const QJsonObject& json, cKilnorNode* parent) : json(json), parent(parent)
{
  // Signal to signal, so an error anywhere below also reaches a listener at the root.
  if (parent)
    connect(this, &cKilnorNode::ErrorLoading, parent, &cKilnorNode::ErrorLoading);
}

cKilnorNode::~cKilnorNode()
{
  // The list is emptied before the children are deleted, so nothing that runs meanwhile can find a
  // half-deleted node in it.
  const QList<cKilnorNode*> owned = children;
  children.clear();
  qDeleteAll(owned);
}

cKilnorProject* cKilnorNode::GetProject()
{
  // The question goes up from parent to parent; if no ancestor answers it for itself, the result
  // is null. The folder and the hub are found in the same way.
  return parent ? parent->GetProject() : nullptr;
}

cKilnorFolder* cKilnorNode::GetFolder()
{
  return parent ? parent->GetFolder() : nullptr;
}

cKilnorHub* cKilnorNode::GetHub()
{
  return parent ? parent->GetHub() : nullptr;
}

void cKilnorNode::AddChild(cKilnorNode* child)
{
  // Takes ownership but connects nothing. After the last child, ConnectChildren has to be called,
  // or the parent never hears of the children's progress.
  children.append(child);
}

cKilnorNode* cKilnorNode::ChildAt(int index) const
{
  if (index < 0 || index >= children.size())
    return nullptr;
  return children.at(index);
}

int cKilnorNode::IndexInParent() const
{
  // A node without a parent counts as the first row.
  if (!parent)
    return 0;
  return parent->children.indexOf(const_cast<cKilnorNode*>(this));
}

bool cKilnorNode::RemoveChildren(int index, int count)
{
  if (index < 0 || count < 0 || index + count > children.size())
    return false;
  // The same index is used each time because the list closes up: removing two from index 1 of A,
  // B, C, D takes B and then C, which has moved to index 1.
  for (int i = 0; i < count; ++i)
    delete children.takeAt(index);
  // Back to the state the container nodes are constructed with.
  state = stSelfLoaded;
  // Replies still on their way belong to the listing just dropped.
  ++loadRound;
  return true;
}

void cKilnorNode::SortChildren()
{
  // QString's operator< compares UTF-16 code units.
  std::sort(children.begin(), children.end(),
            [](const cKilnorNode* a, const cKilnorNode* b) { return a->GetName() < b->GetName(); });
}

void cKilnorNode::ConnectChildren()
{
  // Unique connections allow this to be called again for the same children without a signal
  // arriving twice.
  for (cKilnorNode* child : children) {
    connect(child, &cKilnorNode::RecursivelyFinishedLoading, this, &cKilnorNode::ChildRecursivelyFinishedLoading,
            Qt::UniqueConnection);
    connect(child, &cKilnorNode::SelfFinishedLoading, this, &cKilnorNode::ChildFinishedLoading,
            Qt::UniqueConnection);
  }
  // Children made complete while they were built emitted before anyone listened.
  ChildRecursivelyFinishedLoading();
  ChildFinishedLoading();
}

void cKilnorNode::ChildRecursivelyFinishedLoading()
{
  // Children may finish before the node's own data is there; the node then waits for its own
  // ConnectChildren, which repeats the check. With no children the loop finds nothing missing, so
  // an empty node reports itself complete at once.
  if (state == stSelfIncomplete)
    return;
  for (const cKilnorNode* child : children)
    if (child->state != stRecursivelyFinished)
      return;
  state = stRecursivelyFinished;
  emit RecursivelyFinishedLoading();
}

void cKilnorNode::ChildFinishedLoading()
{
  if (state == stSelfIncomplete)
    return;
  // Asks less than the recursive check: a child has to have its own data, but what lies below it
  // may still be missing.
  for (const cKilnorNode* child : children)
    if (child->state == stSelfIncomplete)
      return;
  state = stChildrenFinished;
  emit ChildrenFinishedLoading();
}

cKilnorNode* cKilnorNode::FindChildById(const QString& id) const
{
  // Looks at the direct children and does not descend.
  for (cKilnorNode* child : children)
    if (child->GetId() == id)
      return child;
  return nullptr;
}

QString cKilnorNode::GetDisplayName() const
{
  return KilnorNode::Text(KilnorNode::Member(json, "attributes"), "displayName");
}

QString cKilnorNode::BuildWebAddress(const QString& hubId, const QString& itemUrn)
{
  QString address = GetHubSiteUrl();
  // The label is the first part of the host name, between "//" and the first dot. It is replaced
  // with the hub's short name, found by dropping the first two characters of the hub id, decoding
  // the rest from Base64 and taking the second field between colons: "a:team7" gives "team7".
  const QString label = address.split(QLatin1Char('.')).first().split(QStringLiteral("//")).last();
  const QString decoded = QString::fromUtf8(QByteArray::fromBase64(hubId.mid(2).toLatin1()));
  const QString shortName = decoded.section(QLatin1Char(':'), 1, 1);
  if (label != shortName)
    address.replace(label, shortName);
  if (itemUrn.isEmpty())
    return address;
  QByteArray permalink = itemUrn.toUtf8().toBase64();
  // Plain Base64 may contain '/' and '+', which have a meaning of their own in an address, so the
  // URL-safe characters take their place. The '=' padding stays.
  permalink.replace('+', '-').replace('/', '_');
  return QStringLiteral("%1/data/permalink/%2").arg(address, QString::fromLatin1(permalink));
}

QNetworkReply* cKilnorNode::Track(QNetworkReply* reply)
{
  // Stamped when the request is sent, so the number tells later which listing the reply belongs
  // to. The reply must not be null.
  reply->setProperty(KilnorNode::LoadRoundProperty, loadRound);
  return reply;
}

bool cKilnorNode::ReadReply(QNetworkReply* reply, QJsonObject& object)
{
  if (reply)
    reply->deleteLater();
  // A reply from before RemoveChildren is dropped silently, without an error or a change of state.
  // Its children would otherwise be added to the new listing.
  if (reply && reply->property(KilnorNode::LoadRoundProperty).toInt() != loadRound)
    return false;
  try {
    object = ParseJsonReply(reply).object();
    return true;
  } catch (const std::runtime_error&) {
    state = stFailed;
    emit ErrorLoading(std::current_exception());
    return false;
  }
}

void cKilnorNode::AppendFeatures(const QJsonObject& version)
{
  // The property holds JSON as a text inside the JSON, so it is parsed a second time. An empty or
  // unreadable text gives an object without keys and so no features.
  const QString text = KilnorNode::PropertyValue(version, "pcbs");
  const QJsonObject features = QJsonDocument::fromJson(text.toUtf8()).object();
  // A JSON object's keys come in ascending order.
  for (auto it = features.begin(); it != features.end(); ++it)
    AddChild(new cPcbFeature(it.key(), it.value().toObject(), this));
}

bool cKilnorNode::BeginLoad()
{
  // Keeps a second Load from sending the request again and adding each child twice.
  if (IsLoadStarted())
    return false;
  state = stLoading;
  return true;
}

void cKilnorNode::FinishSelf()
{
  // The state is set before the signal, because the parent's slot reads it when the signal
  // arrives.
  state = stSelfLoaded;
  emit SelfFinishedLoading();
  ConnectChildren();
}

// ---- cKilnorRoot ----

cKilnorRoot::cKilnorRoot() : cKilnorNode(QJsonObject(), nullptr)
{
  // The root has no data of its own to fetch. Left incomplete, it would ignore the progress of its
  // children.
  state = stSelfLoaded;
}

QString cKilnorRoot::GetId() const
{
  return KilnorNode::Text(json, "id");
}

QString cKilnorRoot::GetName() const
{
  // The root is not meant to be shown or sorted by name, so asking for one is a programming error.
  KELVO_ASSERT(false);
  return QString();
}

void cKilnorRoot::Load()
{
  if (BeginLoad())
    connect(Track(cContentServer::Instance().ListProjectHubs()), &QNetworkReply::finished, this,
            &cKilnorRoot::ParseResponse);
}

void cKilnorRoot::ParseResponse()
{
  QJsonObject object;
  if (!ReadReply(qobject_cast<QNetworkReply*>(sender()), object))
    return;
  for (const QJsonValue& hub : object.value(QLatin1String("data")).toArray())
    AddChild(new cKilnorHub(hub.toObject(), this));
  // Sorted before ConnectChildren, which may emit at once; listeners then already find the final
  // order.
  SortChildren();
  ConnectChildren();
}

// ---- cKilnorHub ----

const char* const cKilnorHub::PersonalHubType = "hubs:velmonte.tivra:PersonalHub";
const char* const cKilnorHub::TeamHubType = "hubs:velmonte.core:Hub";

cKilnorHub::cKilnorHub(const QJsonObject& json, cKilnorNode* parent) : cKilnorNode(json, parent)
{
  // A hub arrives complete in its parent's listing. What Load fetches later are its projects.
  state = stSelfLoaded;
}

QString cKilnorHub::GetId() const
{
  return KilnorNode::Text(json, "id");
}

QString cKilnorHub::GetName() const
{
  return KilnorNode::AttributesName(json);
}

QString cKilnorHub::GetExtensionType() const
{
  return KilnorNode::Text(KilnorNode::Member(KilnorNode::Member(json, "attributes"), "extension"), "type");
}

bool cKilnorHub::IsSupportedHub() const
{
  const QString type = GetExtensionType();
  // Hubs of any other type, or without one, count as unsupported.
  return type == QLatin1String(PersonalHubType) || type == QLatin1String(TeamHubType);
}

bool cKilnorHub::IsTeamHub() const
{
  return GetExtensionType() == QLatin1String(TeamHubType);
}

void cKilnorHub::Load()
{
  if (BeginLoad())
    connect(Track(cContentServer::Instance().ListHubProjects(GetId())), &QNetworkReply::finished, this,
            &cKilnorHub::ParseResponse);
}

void cKilnorHub::ParseResponse()
{
  QJsonObject object;
  if (!ReadReply(qobject_cast<QNetworkReply*>(sender()), object))
    return;
  for (const QJsonValue& project : object.value(QLatin1String("data")).toArray())
    AddChild(new cKilnorProject(project.toObject(), this));
  SortChildren();
  ConnectChildren();
}

// ---- cKilnorProject ----

cKilnorProject::cKilnorProject(const QJsonObject& json, cKilnorNode* parent) : cKilnorNode(json, parent)
{
  state = stSelfLoaded;
}

QString cKilnorProject::GetId() const
{
  return KilnorNode::Text(json, "id");
}

QString cKilnorProject::GetName() const
{
  return KilnorNode::AttributesName(json);
}

QString cKilnorProject::GetRootFolderId() const
{
  using namespace KilnorNode;
  // The id sits at relationships, rootFolder, data, id. Load needs it together with the project's
  // own id to ask for the folder.
  return Text(Member(Member(Member(json, "relationships"), "rootFolder"), "data"), "id");
}

void cKilnorProject::Load()
{
  if (BeginLoad())
    connect(Track(cContentServer::Instance().GetProjectFolder(GetId(), GetRootFolderId())), &QNetworkReply::finished,
            this, &cKilnorProject::ParseResponse);
}

void cKilnorProject::ParseResponse()
{
  QJsonObject object;
  if (!ReadReply(qobject_cast<QNetworkReply*>(sender()), object))
    return;
  // The answer describes a single folder, so there is nothing to sort.
  AddChild(new cKilnorFolder(KilnorNode::Member(object, "data"), this));
  ConnectChildren();
}

// ---- cKilnorFolder ----

cKilnorFolder::cKilnorFolder(const QJsonObject& json, cKilnorNode* parent) : cKilnorNode(json, parent)
{
  state = stSelfLoaded;
}

QString cKilnorFolder::GetId() const
{
  // Folder descriptions name themselves by "id" or by "urn"; if both are present, "id" wins.
  if (json.contains(QLatin1String("id")))
    return KilnorNode::Text(json, "id");
  if (json.contains(QLatin1String("urn")))
    return KilnorNode::Text(json, "urn");
  KELVO_ASSERT(false);
  return QString();
}

QString cKilnorFolder::GetName() const
{
  return KilnorNode::Text(json, "name");
}

void cKilnorFolder::Load()
{
  if (!BeginLoad())
    return;
  // Reset for a load after RemoveChildren; left true, it would keep RequestPage from asking for
  // even the first page.
  allPagesLoaded = false;
  RequestPage(0, pageSize);
}

void cKilnorFolder::RequestPage(int offset, int limit)
{
  if (allPagesLoaded)
    return;
  QNetworkReply* reply = Track(cContentServer::Instance().GetFolderContents(GetId(), offset, limit));
  // Two slots hang on the same signal, and Qt calls them in the order they were connected. The
  // page is therefore read first, and the second slot's RequestPage already sees whether it was
  // the last. With a limit of 100 and 250 entries, the offsets are 0, 100 and 200, and 200 + 100
  // >= 250 ends the loading.
  connect(reply, &QNetworkReply::finished, this, [this, reply, offset, limit] { ParseResponse(reply, offset, limit); });
  const int round = loadRound;
  connect(reply, &QNetworkReply::finished, this, [this, round, offset, limit] {
    // A failed page ends the folder's loading, and so does a listing since removed.
    if (state != stFailed && round == loadRound)
      RequestPage(offset + limit, limit);
  });
}

void cKilnorFolder::ParseResponse(QNetworkReply* reply, int offset, int limit)
{
  using namespace KilnorNode;
  QJsonObject object;
  if (!ReadReply(reply, object))
    return;
  // The contents come as a JSON text inside the answer. If it cannot be parsed, both lists are
  // empty, which the test below takes as the last page.
  const QJsonObject contents = QJsonDocument::fromJson(Text(object, "contents").toUtf8()).object();
  const int totalCount = contents.value(QLatin1String("totalCount")).toInt();
  const QJsonArray folders = contents.value(QLatin1String("folders")).toArray();
  const QJsonArray files = contents.value(QLatin1String("versionedFiles")).toArray();
  for (const QJsonValue& folder : folders)
    AddChild(new cKilnorFolder(folder.toObject(), this));
  for (const QJsonValue& value : files) {
    const QJsonObject file = value.toObject();
    if (PropertyValue(file, "PCBDocType") == QLatin1String(Pcb3dDocType))
      AddChild(new cPcb3dDoc(file, PropertyValue(file, "PCB3DRevisionId"), this));
    else
      AddChild(new cKilnorItem(file, this));
  }
  // A page without entries is the last one too: a count that promises more than the
  // service delivers must not keep the folder asking for ever.
  if (offset + limit >= totalCount || (folders.isEmpty() && files.isEmpty())) {
    allPagesLoaded = true;
    // Left until the last page, so that the order covers the entries of all pages. Items that
    // finished loading in the meantime are caught up with by ConnectChildren.
    SortChildren();
    ConnectChildren();
  }
}

// ---- cKilnorItem ----

const char* const cKilnorItem::HalcynMimeType = "application/vnd.velmonte.halcyn";

cKilnorItem::cKilnorItem(const QJsonObject& json, cKilnorNode* parent) : cKilnorNode(json, parent)
{
  // Inside a constructor a virtual call stays in the class under construction, so Load would miss
  // a derived type's own IsHalcynDesign. Derived types use the constructor with eWithoutLoading
  // instead.
  Load();
}

cKilnorItem::cKilnorItem(const QJsonObject& json, cKilnorNode* parent, eWithoutLoading) : cKilnorNode(json, parent) {}

// Takes over the JSON alone: the copy has no children and starts no request.
cKilnorItem::cKilnorItem(const cKilnorItem& other, cKilnorNode* parent) : cKilnorNode(other.json, parent) {}

QString cKilnorItem::GetId() const
{
  return KilnorNode::Text(KilnorNode::Member(json, "lineage"), "urn");
}

QString cKilnorItem::GetName() const
{
  return KilnorNode::Text(KilnorNode::Member(json, "lineage"), "title");
}

QString cKilnorItem::GetVersionUrn() const
{
  return KilnorNode::Text(KilnorNode::Member(json, "lineage"), "tipVersionUrn");
}

bool cKilnorItem::IsHalcynDesign() const
{
  return KilnorNode::Text(KilnorNode::Member(json, "versionedFile"), "mimeType") == QLatin1String(HalcynMimeType);
}

bool cKilnorItem::IsPcb3dDoc() const
{
  return KilnorNode::PropertyValue(json, "PCBDocType") == QLatin1String(KilnorNode::Pcb3dDocType);
}

QDateTime cKilnorItem::GetLastModifiedTime() const
{
  return KilnorNode::IsoTime(KilnorNode::Text(KilnorNode::Member(json, "lineage"), "lastModifiedTime"));
}

bool cKilnorItem::IsContentAvailable() const
{
  return HasState("CONTENT_AVAILABLE");
}

QString cKilnorItem::GetChangeGuid() const
{
  return KilnorNode::PropertyValue(json, "changeGuid");
}

QString cKilnorItem::GetParentFolderUrn() const
{
  return KilnorNode::Text(KilnorNode::Member(json, "lineage"), "parentFolderUrn");
}

bool cKilnorItem::HasState(const char* name) const
{
  return KilnorNode::ArrayHolds(KilnorNode::Member(json, "versionedFile").value(QLatin1String("states")).toArray(),
                                QLatin1String(name));
}

void cKilnorItem::Load()
{
  // The pending reply has to be checked too, because the state does not show that a request is
  // under way.
  if (IsLoadStarted() || pendingVersion)
    return;
  // Board features are looked up for Halcyn designs alone; any other file is complete as it
  // stands.
  if (!IsHalcynDesign()) {
    FinishSelf();
    return;
  }
  // The state stays as it is while the version is on its way, so that the folder counts
  // the item as not yet complete.
  pendingVersion = Track(cContentServer::Instance().GetLineage(GetId()));
  connect(pendingVersion.data(), &QNetworkReply::finished, this, &cKilnorItem::ParseResponse);
}

void cKilnorItem::ParseResponse()
{
  // Cleared before the reply is read, so that it no longer counts as pending even if reading
  // fails.
  pendingVersion = nullptr;
  QJsonObject object;
  if (!ReadReply(qobject_cast<QNetworkReply*>(sender()), object))
    return;
  AppendFeatures(object);
  FinishSelf();
}

// ---- cKilnorWipItem ----

cKilnorWipItem::cKilnorWipItem(const QJsonObject& json, cKilnorNode* parent)
    : cKilnorItem(json, parent, WithoutLoading)
{
  // The JSON of this node already contains the version's properties, so the features are read from
  // it without a request. They are then sorted by name, where AppendFeatures leaves them in the
  // order of their ids.
  AppendFeatures(json);
  SortChildren();
}

QString cKilnorWipItem::GetVersionUrn() const
{
  // The urn of the very version this node describes, where the base class gives the newest one of
  // the lineage.
  return KilnorNode::Text(KilnorNode::Member(json, "versionedFile"), "urn");
}

bool cKilnorWipItem::IsHalcynDesign() const
{
  // Recognised by the file type, where the base class goes by the MIME type.
  return KilnorNode::Text(KilnorNode::Member(json, "versionedFile"), "fileType") == QLatin1String("qx7");
}

QString cKilnorWipItem::GetDescription() const
{
  return KilnorNode::PropertyValue(json, "description");
}

int cKilnorWipItem::GetVersionNumber() const
{
  // A missing number gives 0.
  return KilnorNode::Member(json, "versionedFile").value(QLatin1String("versionNumber")).toInt();
}

bool cKilnorWipItem::IsTranslateStarted() const
{
  return HasState("TRANSLATE_STARTED");
}

bool cKilnorWipItem::IsTranslateCompleted() const
{
  return HasState("TRANSLATE_COMPLETED");
}

bool cKilnorWipItem::IsTranslateFailed() const
{
  return HasState("TRANSLATE_FAILURE");
}

QDateTime cKilnorWipItem::GetCreateTime() const
{
  return KilnorNode::IsoTime(KilnorNode::Text(KilnorNode::Member(json, "versionedFile"), "createTime"));
}

// ---- cPcb3dDoc ----

cPcb3dDoc::cPcb3dDoc(const QJsonObject& json, const QString& revisionId, cKilnorNode* parent)
    : cKilnorWipItem(json, parent), revisionId(revisionId)
{
  // Nobody listens yet while the node is being constructed. The folder notices its completeness
  // later, when ConnectChildren checks the states.
  FinishSelf();
}

// ---- cPcbFeature ----

cPcbFeature::cPcbFeature(const QString& id, const QJsonObject& feature, cKilnorNode* parent)
    : cKilnorNode(QJsonObject(), parent), id(id), name(KilnorNode::Text(feature, "name")),
      change(KilnorNode::Text(feature, "change")), lastPushedChange(KilnorNode::Text(feature, "lastpushedchange")),
      lastPushedTime(KilnorNode::IsoTime(KilnorNode::Text(feature, "lastpushedtime"))),
      featureState(feature.value(QLatin1String("state")).toInt())
{
  // A feature has no children, so it is complete as soon as its fields are set. Missing fields are
  // left as empty texts, an invalid time and a state of 0.
  FinishSelf();
}

cPcbFeature::cPcbFeature(const QString& id, const QString& name, const QString& change,
                         const QString& lastPushedChange, const QDateTime& lastPushedTime, int featureState,
                         cKilnorNode* parent)
    : cKilnorNode(QJsonObject(), parent), id(id), name(name), change(change), lastPushedChange(lastPushedChange),
      lastPushedTime(lastPushedTime), featureState(featureState)
{
  // The same end for a feature made from ready values instead of JSON, so that it does not hold up
  // its parent either.
  FinishSelf();
}
