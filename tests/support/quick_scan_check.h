// The proofs that the quick scan of design files answers as the stream reader: shared
// by the model tests and the design file fuzz target.
#pragma once

#include <QByteArray>
#include <QString>

// Scans the bytes with the quick scan and, when it reads them to the end, with the stream
// reader: empty when the scan gave up or both gave the same tokens (types, names,
// attributes and characters, runs of characters joined) and the stream reader found no
// error; else what differs. With a flag, whether the scan read them to the end.
QString CompareQuickScanTokens(const QByteArray& bytes, bool* scanned = nullptr);

// Loads the bytes with the quick scan allowed and with the stream reader alone: empty
// when both give the same report and a drawing that writes the same text, or none.
QString CompareQuickScanLoad(const QByteArray& bytes);
