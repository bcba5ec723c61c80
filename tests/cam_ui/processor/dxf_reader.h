// DXF files as an independent reader sees them: ezdxf (Debian's python3-ezdxf) loads
// the file and lists the header's $INSUNITS and every model-space entity as JSON.
#pragma once

#include "process_runner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace DxfReaderTest {

inline const QString Python = QStringLiteral("/usr/bin/python3");

inline bool EzdxfAvailable()
{
  static const bool available = [] {
    const cProcessResult result = RunProcess(Python, {QStringLiteral("-c"), QStringLiteral("import ezdxf")});
    return result.started && result.exitCode == 0;
  }();
  return available;
}

inline const char* const MissingEzdxf =
    "python3-ezdxf is not installed (scripts/install-deps.sh installs it): the DXF files are not read back";

inline const char* const ReaderScript = R"(
import json, sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
out = {"insunits": doc.header.get("$INSUNITS", None), "entities": []}
for e in doc.modelspace():
    kind = e.dxftype()
    item = {"type": kind, "layer": e.dxf.layer}
    if kind == "POLYLINE":
        item["closed"] = bool(e.is_closed)
        item["vertices"] = [[v.dxf.location[0], v.dxf.location[1], v.dxf.get("bulge", 0.0)] for v in e.vertices]
    elif kind == "CIRCLE":
        item["center"] = [e.dxf.center[0], e.dxf.center[1]]
        item["radius"] = e.dxf.radius
    elif kind == "LINE":
        item["start"] = [e.dxf.start[0], e.dxf.start[1]]
        item["end"] = [e.dxf.end[0], e.dxf.end[1]]
    out["entities"].append(item)
print(json.dumps(out))
)";

// The file as ezdxf reads it; an empty object, with the reader's complaint in error,
// when it cannot.
inline QJsonObject ReadDxf(const QString& path, QString* error)
{
  const cProcessResult result = RunProcess(Python, {QStringLiteral("-c"), QString::fromLatin1(ReaderScript), path});
  if (!result.started || result.exitCode != 0) {
    if (error)
      *error = QString::fromUtf8(result.standardError);
    return QJsonObject();
  }
  return QJsonDocument::fromJson(result.standardOutput).object();
}

}  // namespace DxfReaderTest
