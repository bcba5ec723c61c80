// The failures of requests to the MCAD product's cloud, carried as exceptions from the
// network layer to the editor, which tells the user what went wrong.
#pragma once

// The failed reply itself is the REST client's exception.
#include "webapi/contentserver.h"

#include <QString>

#include <stdexcept>

// The board could not be turned into what the MCAD product reads.
class cTranslationFailedError : public std::runtime_error
{
public:
  explicit cTranslationFailedError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// The board cannot be pushed as it stands.
class cBadBoardError : public std::runtime_error
{
public:
  explicit cBadBoardError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// The linked design's lineage holds no PCB feature with the board's feature GUID.
class cSyncFeatureNotFound : public std::runtime_error
{
public:
  explicit cSyncFeatureNotFound(const QString& text) : std::runtime_error(text.toStdString()) {}
};
