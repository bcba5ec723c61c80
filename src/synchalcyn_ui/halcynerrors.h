// The failures of requests to the MCAD product's cloud, carried as exceptions from the
// network layer to the editor, which tells the user what went wrong.
#pragma once

#include <QString>

#include <stdexcept>

// A reply of the cloud that failed: the network error of the reply (a
// QNetworkReply::NetworkError value) and the HTTP status it came with.
class cKilnorReplyError : public std::runtime_error
{
public:
  cKilnorReplyError(const QString& text, int networkError, int httpStatus)
    : std::runtime_error(text.toStdString()), m_networkError(networkError), m_httpStatus(httpStatus)
  {
  }
  int GetNetworkError() const { return m_networkError; }
  int GetHttpStatus() const { return m_httpStatus; }

private:
  int m_networkError;
  int m_httpStatus;
};

// The board could not be turned into what the MCAD product reads.
class cTranslationFailedError : public std::runtime_error
{
public:
  explicit cTranslationFailedError(const QString& text) : std::runtime_error(text.toStdString()) {}
};
