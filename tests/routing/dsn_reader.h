// A reader of the DSN design files the export writes, made from the file grammar alone:
// parenthesised lists of atoms, "(string_quote ")" naming the quote character, quoted
// tokens that may hold blanks, and decimal numbers. No reader of the format is on the
// machine, so the tests read the files back with this one and check what the engine
// relies on.
#pragma once

#include "routing/export_dsn.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class oBoard;

namespace DsnReader {

struct tNode {
  bool list = false;
  // Atoms: the text, without the quotes of a quoted token.
  QByteArray text;
  bool quoted = false;
  // Directly after the previous token, without a blank (as in "E1"-"1").
  bool glued = false;
  std::vector<tNode> items;

  // The head atom of a list, empty for an atom or an empty list.
  QByteArray Head() const { return list && !items.empty() && !items[0].list ? items[0].text : QByteArray(); }
  // The child lists with the head.
  std::vector<const tNode*> Children(const char* head) const;
  const tNode* Child(const char* head) const;
};

// False with the reason for text that is no single balanced expression.
bool Parse(const QByteArray& text, tNode& root, QString& error);

// Every rule the engine relies on that the file breaks, one text each; empty for a sound
// file. The board and the name map are those of the export.
QStringList Check(const QByteArray& text, const oBoard* board, const tDsnNameMap& names);

} // namespace DsnReader
