// Design files with the link records of the MCAD side: a new board's or schematic's
// file with hand-written lines at the top of its root element, loaded as the program
// loads a file, and the reply bodies of the cloud's lineage requests.
#pragma once

#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "file_contents.h"
#include "settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace McadLinkFiles {

// The block a board that carries its sync link ends with.
inline QString SyncCompatibilityBlock()
{
  return QStringLiteral(
      "<compatibility>\n<note version=\"8.3\" severity=\"warning\">\n"
      "Since Version 8.3, KELVO supports Halcyn synchronisation.\n"
      "This feature will not be available in this version and saving\n"
      "the document will break the link to the Halcyn PCB feature.\n"
      "</note>\n</compatibility>\n");
}

// A new drawing's file (kind emBoard or emSchematic) with the lines right after the
// opening tag of its board or schematic, and the block before the end of the file.
inline QString DrawingFile(int kind, const QString& lines, const QString& compatibility = QString())
{
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("t"), kind);
  QString text = drawing.WriteString();
  const int root = text.indexOf(kind == emBoard ? QLatin1String("<board") : QLatin1String("<schematic"));
  text.insert(text.indexOf(QLatin1Char('\n'), root) + 1, lines);
  text.insert(text.lastIndexOf(QLatin1String("</kelvo>")), compatibility);
  return text;
}

// A board file with the lines; a sync line brings its compatibility block along.
inline QString BoardFile(const QString& lines)
{
  const bool linked = lines.contains(QLatin1String("<halcynsync"));
  return DrawingFile(emBoard, lines, linked ? SyncCompatibilityBlock() : QString());
}

// The model tests' board with a plain rectangle as its outline, which the shape
// detection takes whole: a board that may be pushed.
inline QString PushableBoardText()
{
  return QString::fromUtf8(ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd")))
      .replace(QLatin1String(" layer=\"20\" curve=\"-90\"/>"), QLatin1String(" layer=\"20\"/>"));
}

struct tLoaded {
  std::unique_ptr<oDrawing> drawing;
  QString report;
  oBoard* Board() const { return drawing ? drawing->GetBoard() : nullptr; }
  oSchematic* Schematic() const { return drawing ? drawing->GetSchematic() : nullptr; }
};

// Loaded under the name "t" of the given extension.
inline tLoaded Load(const QString& text, const QString& extension = QStringLiteral("brd"))
{
  tLoaded loaded;
  loaded.drawing.reset(LoadDrawingFromXml(QStringLiteral("t.") + extension, text, &loaded.report));
  return loaded;
}

// A <halcynsync> line with the attributes in their written order; the link kind last.
inline QString SyncLine(const QString& hub, const QString& project, const QString& qx7, const QString& feature,
                        const QString& pulled = QString(), const QString& synced = QString(),
                        const QString& latest = QString(), const QString& syncedRevision = QString(),
                        const QString& boardHash = QString(), const QString& pushed = QString(),
                        const char* pcb3d = "false")
{
  return QStringLiteral("<halcynsync huburn=\"%1\" projecturn=\"%2\" qx7urn=\"%3\" pcbguid=\"%4\" "
                        "lastpulledtime=\"%5\" lastsyncedchangeguid=\"%6\" latestrevisionid=\"%7\" "
                        "lastsyncedrevisionid=\"%8\" lastboardhashguid=\"%9\" lastpushedtime=\"%10\" "
                        "linktopcb3d=\"%11\"/>\n")
      .arg(hub, project, qx7, feature, pulled, synced, latest, syncedRevision, boardHash)
      .arg(pushed, QLatin1String(pcb3d));
}

inline QString TeamLine(const QString& hub, const QString& project, const QString& folder, const QString& urn,
                        const QString& version, const QString& cam = QString(), const QString& camVersion = QString(),
                        const QString& changeGuid = QString())
{
  return QStringLiteral("<halcynteam huburn=\"%1\" projecturn=\"%2\" folderUrn=\"%3\" urn=\"%4\"  versionUrn=\"%5\" "
                        "camFileUrn=\"%6\" camFileVersionUrn=\"%7\" lastpublishedchangeguid=\"%8\"/>\n")
      .arg(hub, project, folder, urn, version, cam, camVersion, changeGuid);
}

// A board feature as the design stores it in its "pcbs" property.
struct tFeature {
  QString id;
  QString change;
  QString lastPushedChange;
  int state = 0;
};

// The reply of a lineage request: the lineage with its title and folder, and its tip
// version with the document type, the 3D revision, the states and the board features.
inline QByteArray LineageReply(const QString& urn, const QString& title, const QString& folder,
                               const QString& docType = QString(), const QString& revision = QString(),
                               const QStringList& states = QStringList(),
                               const QList<tFeature>& features = QList<tFeature>())
{
  QJsonObject pcbs;
  for (const tFeature& feature : features)
    pcbs.insert(feature.id, QJsonObject{{"name", feature.id},
                                        {"change", feature.change},
                                        {"lastpushedchange", feature.lastPushedChange},
                                        {"state", feature.state}});
  const QJsonObject properties{
      {"PCBDocType", QJsonObject{{"value", docType}}},
      {"PCB3DRevisionId", QJsonObject{{"value", revision}}},
      {"pcbs", QJsonObject{{"value", QString::fromUtf8(QJsonDocument(pcbs).toJson(QJsonDocument::Compact))}}}};
  const QJsonObject versioned{{"urn", urn + QStringLiteral(":v1")},
                              {"fileType", "qx7"},
                              {"states", QJsonArray::fromStringList(states)},
                              {"properties", properties}};
  const QJsonObject reply{{"lineage", QJsonObject{{"urn", urn}, {"title", title}, {"parentFolderUrn", folder}}},
                          {"versionedFile", versioned}};
  return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

} // namespace McadLinkFiles
