// Entry points of the fuzz targets: each takes one input as bytes, runs it through a
// reader of outside input, and returns what went wrong beyond the sanitizers' reach
// (an empty text when nothing did). The libFuzzer programs and the corpus replay in
// the tests share them.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

struct tFuzzTarget {
  const char* name; // also the folder of its corpus
  QString (*run)(const QByteArray& input);
};

const std::vector<tFuzzTarget>& FuzzTargets();
// Null for an unknown name.
const tFuzzTarget* FindFuzzTarget(const char* name);
