// The autorouter set-up a board keeps: its list of passes.
#pragma once

#include <QString>

#include <vector>

// One routing pass; its cost factors and limits come with the autorouter control.
struct tArPassParams {
  int index = 0;
};

class cArParams
{
public:
  cArParams() = default;

  // Makes sure the list holds the basic passes 1 to 3, or with basicOnly clear and an
  // empty list all seven.
  void InitPasses(bool basicOnly);
  void ClearPasses() { m_passes.clear(); }
  void CopyPassesFrom(const cArParams& other)
  {
    m_passes = other.m_passes;
    m_xmlText = other.m_xmlText;
  }
  const std::vector<tArPassParams>& GetPasses() const { return m_passes; }
  void SetPasses(const std::vector<tArPassParams>& passes) { m_passes = passes; }

  // The content of a board file's <autorouter>: the <pass> elements as read, kept
  // whole until the passes are read into their records.
  QString XmlText() const { return m_xmlText; }
  void SetXmlText(const QString& text) { m_xmlText = text; }

private:
  void EnsurePass(int index);

  std::vector<tArPassParams> m_passes;
  QString m_xmlText;
};
