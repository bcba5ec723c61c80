// A tokenizer for the plain XML that design files are written in, several times faster
// than the general stream reader. It takes only what it can read exactly as the stream
// reader does (UTF-8 text with its declaration, a DOCTYPE naming an outside DTD,
// elements, attributes, character data with the five predefined entities and
// character references); at anything else, well formed or not, it gives up, and the
// caller reads the file again with the stream reader, whose answers and messages then
// stand. It never refuses a file itself.
#pragma once

#include <QString>
#include <QXmlStreamReader>

#include <cstdint>
#include <cstdio>
#include <vector>

class cXmlQuickScan {
public:
  // Reads the stream from where it stands, piece by piece.
  explicit cXmlQuickScan(std::FILE* stream);
  // Reads the bytes, which the scan refers to and does not copy: they must outlive it.
  explicit cXmlQuickScan(const QByteArray& bytes);
  cXmlQuickScan(const cXmlQuickScan&) = delete;
  cXmlQuickScan& operator=(const cXmlQuickScan&) = delete;

  struct cAttribute {
    QString name;
    QString value;
  };

  // The next token as the stream reader gives it, with the same types; Invalid once the
  // scan has given up (and from then on).
  QXmlStreamReader::TokenType Next();
  // Gives up: what was read so far is not to be trusted.
  void GiveUp();
  bool GaveUp() const { return gaveUp; }
  // As the stream reader's atEnd: after the end of the document, or once given up.
  bool AtEnd() const { return gaveUp || token == QXmlStreamReader::EndDocument; }

  QXmlStreamReader::TokenType Token() const { return token; }
  // The count of tokens given so far.
  uint64_t TokenCount() const { return tokens; }
  // Whether a character reference or a character of two or more bytes gave a control
  // character so far. A raw control character in an attribute value makes the scan give
  // up, so without one no attribute value read holds any; text may hold raw line feeds
  // and tabs.
  bool DecodedControlCharacter() const { return decodedControl; }
  // The tag of a start or end element; empty for other tokens.
  const QString& Name() const { return token == QXmlStreamReader::StartElement || token == QXmlStreamReader::EndElement ? name : empty; }
  // The decoded characters of a Characters token; empty for other tokens.
  const QString& Text() const { return token == QXmlStreamReader::Characters ? text : empty; }
  // The attributes of a start element in the order of the file.
  int AttributeCount() const { return token == QXmlStreamReader::StartElement ? attributeCount : 0; }
  const cAttribute& Attribute(int i) const { return attributes[size_t(i)]; }
  // The attributes as the stream reader lists them.
  QXmlStreamAttributes StreamAttributes() const;

private:
  enum eState { sStart, sProlog, sContent, sEpilog, sDone };
  // Makes at least `count` bytes from the current position readable if the input holds
  // them; false when it does not.
  bool Have(size_t count);
  // Reads more of the input, keeping the bytes from `keep` on; false at its end.
  bool Refill();
  QXmlStreamReader::TokenType Fail();
  bool ScanDeclaration();
  bool ScanDoctype();
  bool ScanStartTag();
  bool ScanEndTag();
  bool ScanText();
  // A name at the position, as a shared text of the file's few names.
  bool ScanName(QString& into);
  // Appends the character an entity or character reference at the position stands for.
  bool ScanReference(QString& into);
  // Appends one character of UTF-8 (of two to four bytes) at the position.
  bool ScanMultiByte(QString& into);
  void SkipBlanks();
  // Appends the readable bytes from the position up to the first that `stops` picks out
  // (plain ASCII, taken as they stand) and moves past them; false when there are none.
  template <typename Stops>
  bool AppendPlainRun(QString& into, Stops stops)
  {
    size_t end = position;
    while (end < size && !stops(uint8_t(data[end])))
      ++end;
    if (end == position)
      return false;
    into.append(QLatin1String(data + position, int(end - position)));
    position = end;
    return true;
  }
  const QString& SharedName(const char* text, int size);

  std::FILE* stream = nullptr;
  // The readable bytes: the buffer when read from a stream, else the caller's bytes.
  std::vector<char> buffer;
  const char* data = nullptr;
  size_t size = 0;
  size_t position = 0;
  bool ended = false;

  eState state = sStart;
  bool gaveUp = false;
  bool decodedControl = false;
  bool closePending = false;  // a start tag of an empty element was given
  QXmlStreamReader::TokenType token = QXmlStreamReader::NoToken;
  uint64_t tokens = 0;
  QString name;
  QString text;
  std::vector<cAttribute> attributes;
  int attributeCount = 0;
  std::vector<QString> open;
  const QString empty;
  static constexpr int NameSlots = 512;
  QString names[NameSlots];
};
