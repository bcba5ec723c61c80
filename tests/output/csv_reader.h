// CSV files as an independent reader sees them: Python's csv module
// (/usr/bin/python3, Debian's python3) reads the file and prints its rows as JSON.
#pragma once

#include "process_runner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <vector>

namespace output_test {

inline const char* const CsvReaderScript = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = list(csv.reader(f, delimiter=sys.argv[2], skipinitialspace=sys.argv[3] == '1', strict=True))
print(json.dumps(rows))
)";

// The rows of the file; false, with the reader's complaint in error, when it cannot
// read them.
inline bool ReadCsvRows(const QString& path, QChar delimiter, bool skipInitialSpace,
                        std::vector<QStringList>* rows, QString* error)
{
  const cProcessResult result =
      RunProcess(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(CsvReaderScript), path, QString(delimiter),
                  skipInitialSpace ? QStringLiteral("1") : QStringLiteral("0")});
  if (!result.started || result.exitCode != 0) {
    if (error)
      *error = QString::fromUtf8(result.standardError);
    return false;
  }
  rows->clear();
  for (const QJsonValue row : QJsonDocument::fromJson(result.standardOutput).array()) {
    QStringList cells;
    for (const QJsonValue cell : row.toArray())
      cells << cell.toString();
    rows->push_back(cells);
  }
  return true;
}

}  // namespace output_test
