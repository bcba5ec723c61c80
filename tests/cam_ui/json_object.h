// The JSON object of a text, as the CAM tests write jobs and outputs inline; a text that
// is no JSON object fails the test.
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <gtest/gtest.h>

namespace CamTestJson {

inline QJsonObject Json(const char* text)
{
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << text << " " << qPrintable(error.errorString());
  return document.object();
}

} // namespace CamTestJson
