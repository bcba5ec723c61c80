/*
 * Turns escape settings between an element's attribute text and a record, tells which signals and
 * layers a record admits, and sets up escape jobs from the result. Reading moves one cursor
 * through the text clause by clause and writes straight into the record; composing writes the same
 * kinds of clause back. Applying records replaces an element's attribute with freshly composed
 * text, and job creation parses that attribute into a new record, so edited settings reach a job
 * through the text. The signal view works on layer lists instead, which are derived from a record
 * and stored back into it in the shorter form.
 */
#include "autorouter/arbga_settings.h"

#include "autorouter/arbga.h"
#include "autorouter/arjob.h"
#include "autorouter/armain.h"
#include "autorouter/arstat.h"
#include "autorouter/arstore.h"
#include "checks/designrules.h"
#include "editor/drawwindow.h"
#include "files.h"
#include "model/dflayers.h"
#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_elemen.h"
#include "model/o_drawin.h"
#include "model/o_list.h"

#include <QChar>
#include <QLatin1Char>
#include <QLatin1String>

#include <algorithm>

// With CLK in the list and excludeNets set, CLK is refused and clk admitted; with the flag clear
// it is the other way round. An empty list with the flag clear admits no signal at all.
bool tBgaSettings::AdmitsSignal(const QString& name) const
{
  const bool listed = nets.contains(name, Qt::CaseSensitive);
  return excludeNets ? !listed : listed;
}

// The entry is held by a unique_ptr, so the returned pointer stays good while the layers vector
// grows and ends only with the entry itself.
const tBgaLayerEntry* tBgaSettings::FindLayer(int layer) const
{
  for (const std::unique_ptr<tBgaLayerEntry>& entry : layers)
    if (entry->layer == layer)
      return entry.get();
  return nullptr;
}

// Looks at the layer's entry alone; the record's own net list has to be checked separately. With
// the groups (1 A B) and (-16 C), signal C may use layer 2 but neither 1 nor 16, and A may use all
// three. An including entry without names closes its layer to every signal.
bool tBgaSettings::AllowsLayer(int layer, const QString& name) const
{
  const tBgaLayerEntry* entry = FindLayer(layer);
  if (entry == nullptr)
    return true;
  const bool listed = entry->nets.contains(name, Qt::CaseSensitive);
  return entry->exclude ? !listed : listed;
}

const char* const BgaAttributeName = "BGA";
const char* const BgaBackupAttributeName = "BGA_BACKUP";
const char* const BgaOldAttributeName = "BGA_OLD";

namespace {

// One read of a settings text; the first error stops it.
class cBgaSettingsReader
{
public:
  // Record, text and error string are kept as references, so all three must outlive the reader.
  cBgaSettingsReader(tBgaSettings& settings, const QString& text, QString& error)
    : m_settings(settings), m_text(text), m_error(error)
  {
  }

  // False at the normal end (error empty) or on an error.
  bool ReadClause()
  {
    // White space before a clause or after the last one is dropped, so a text of blanks alone ends
    // without an error.
    SkipSpace();
    if (AtEnd())
      return false;
    if (m_text[m_pos] != QLatin1Char('('))
      return Fail("Expect '('");
    ++m_pos;
    // Keywords are accepted in any case, whereas signal names are later stored exactly as written.
    const QString keyword = ReadWord().toUpper();
    if (keyword.isEmpty())
      return Fail("Expect keyword after '('");
    if (keyword == QLatin1String("NETS") || keyword == QLatin1String("-NETS")) {
      // A list left empty by an earlier clause does not count as a definition.
      if (!m_settings.nets.isEmpty())
        return Fail("Duplicate nets definition");
      m_settings.excludeNets = keyword.startsWith(QLatin1Char('-'));
      return ReadNames(m_settings.nets);
    }
    if (keyword == QLatin1String("LAYERS")) {
      if (!m_settings.layers.empty())
        return Fail("Duplicate layers definition");
      return ReadLayerGroups();
    }
    if (keyword == QLatin1String("MICROVIAS"))
      return ReadMicroVias();
    return Fail("Expect 'NETS', '-NETS', 'LAYERS' or 'MICROVIAS'");
  }

private:
  bool AtEnd() const { return m_pos >= m_text.size(); }

  void SkipSpace()
  {
    while (!AtEnd() && m_text[m_pos].isSpace())
      ++m_pos;
  }

  // Only the blank ends a word: a tab or line break inside it is part of the name.
  QString ReadWord()
  {
    SkipSpace();
    const int start = m_pos;
    while (!AtEnd()) {
      const QChar c = m_text[m_pos];
      if (c == QLatin1Char(' ') || c == QLatin1Char('(') || c == QLatin1Char(')'))
        break;
      ++m_pos;
    }
    // The cursor stays on the character that ended the word, so the caller still sees a
    // parenthesis there. The result is empty when a parenthesis or the end of the text comes next.
    return m_text.mid(start, m_pos - start);
  }

  // The false result travels up through the read methods to ReadClause; the error text is what
  // tells a fault from the normal end.
  bool Fail(const char* message)
  {
    m_error = QString::fromLatin1(message);
    return false;
  }

  // Starts behind the keyword or layer number and consumes the closing parenthesis as well. Names
  // are appended one at a time, so those read before a fault stay in the list and a repeated name
  // is stored twice.
  bool ReadNames(QStringList& names)
  {
    for (;;) {
      SkipSpace();
      if (AtEnd())
        return Fail("Expected ')' at the end of nets list");
      const QChar c = m_text[m_pos];
      if (c == QLatin1Char('('))
        return Fail("Unexpected '(' in nets definition");
      if (c == QLatin1Char(')')) {
        ++m_pos;
        return true;
      }
      const QString name = ReadWord();
      if (name.isEmpty())
        return Fail("Unexpected end of parameters in nets list");
      names << name;
    }
  }

  // Each round takes either one group or the parenthesis that closes the whole clause, so a LAYERS
  // clause without any group is accepted.
  bool ReadLayerGroups()
  {
    for (;;) {
      SkipSpace();
      if (AtEnd())
        return Fail("Expect '(' or ')' after LAYERS");
      const QChar c = m_text[m_pos];
      if (c == QLatin1Char(')')) {
        ++m_pos;
        return true;
      }
      if (c != QLatin1Char('('))
        return Fail("Expect '(' or ')' after LAYERS");
      ++m_pos;
      if (!ReadLayerGroup())
        return false;
    }
  }

  bool ReadLayerGroup()
  {
    const QString word = ReadWord();
    if (word.isEmpty())
      return Fail("Expect layer number");
    // Only a sign and digits: toInt() alone would let white space inside the word pass.
    bool ok = true;
    // A sign counts only in first place with something behind it: "-" and "1-" fail here, while
    // "+3" and "-16" go on to toInt(), which still rejects a number too large for an int.
    for (int i = 0; i < word.size() && ok; ++i)
      ok = word[i].isDigit() || (i == 0 && word.size() > 1 && (word[i] == QLatin1Char('-') || word[i] == QLatin1Char('+')));
    const int value = ok ? word.toInt(&ok, 10) : 0;
    if (!ok)
      return Fail("Wrong layer number");
    // The sign carries the exclude flag: -16 becomes layer 16 refusing its names, 1 becomes layer
    // 1 admitting only its names. Both 0 and -17 fail the range test.
    const int layer = value < 0 ? -value : value;
    if (layer < 1 || layer > 16)
      return Fail("Layer should be 1 <= layer <= 16");
    if (m_settings.FindLayer(layer))
      return Fail("Duplicate layer definition");
    auto entry = std::make_unique<tBgaLayerEntry>();
    entry->layer = layer;
    entry->exclude = value < 0;
    // The plain pointer is taken before ownership moves into the vector. Because the entry is
    // stored before its names are read, a fault among the names leaves it in the record partly
    // filled.
    tBgaLayerEntry* added = entry.get();
    m_settings.layers.push_back(std::move(entry));
    return ReadNames(added->nets);
  }

  // The value is needed and may be in any case; only white space may stand between it and the
  // closing parenthesis.
  bool ReadMicroVias()
  {
    const QString value = ReadWord().toUpper();
    if (value.isEmpty())
      return Fail("Expect on/off in MICROVIAS");
    if (value == QLatin1String("OFF"))
      m_settings.microVias = false;
    else if (value == QLatin1String("ON"))
      m_settings.microVias = true;
    else
      return Fail("Expect on/off in MICROVIAS parameter");
    SkipSpace();
    if (AtEnd() || m_text[m_pos] != QLatin1Char(')'))
      return Fail("Expect ')'");
    ++m_pos;
    return true;
  }

  tBgaSettings& m_settings;
  const QString& m_text;
  QString& m_error;
  int m_pos = 0;
};

} // namespace

bool ParseBgaSettings(tBgaSettings& settings, const QString& text, QString& error)
{
  // ReadClause() returns false at the normal end as well as on a fault, so the text must start out
  // empty for the final test to mean success.
  error.clear();
  cBgaSettingsReader reader(settings, text, error);
  while (reader.ReadClause()) {
  }
  return error.isEmpty();
}

QString ComposeBgaSettings(const tBgaSettings& settings)
{
  QString text;
  // An empty list with excludeNets clear is written as (NETS), because leaving it out would read
  // back as the default, which admits every signal instead of none.
  if (!settings.nets.isEmpty() || !settings.excludeNets) {
    text += settings.excludeNets ? QStringLiteral("(-NETS") : QStringLiteral("(NETS");
    for (const QString& name : settings.nets)
      text += QLatin1Char(' ') + name;
    text += QLatin1Char(')');
  }
  // If every entry is skipped below, the clause is still written without groups, and the reader
  // accepts that form.
  if (!settings.layers.empty()) {
    text += QStringLiteral("(LAYERS ");
    for (const std::unique_ptr<tBgaLayerEntry>& entry : settings.layers) {
      // An exclude entry without names allows the layer for every signal, as no entry does.
      if (entry->exclude && entry->nets.isEmpty())
        continue;
      text += QLatin1Char('(');
      if (entry->exclude)
        text += QLatin1Char('-');
      text += QString::number(entry->layer);
      for (const QString& name : entry->nets)
        text += QLatin1Char(' ') + name;
      text += QLatin1Char(')');
    }
    text += QLatin1Char(')');
  }
  if (!settings.microVias)
    text += QStringLiteral("(MICROVIAS OFF)");
  return text;
}

void ApplyBgaSettings(oBoard* board, const QHash<const oElement*, const tBgaSettings*>& records)
{
  if (board == nullptr)
    return;
  const QString active = QString::fromLatin1(BgaAttributeName);
  const QString backup = QString::fromLatin1(BgaBackupAttributeName);
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetElements())); oAny* object = it.Current(); it.Next()) {
    oElement* element = object->ToElement();
    if (element == nullptr)
      continue;
    const QString present = element->FindAttribute(active, false) ? active
                            : element->FindAttribute(backup, false) ? backup
                                                                    : QString();
    // The old text goes before the new one is set. An active element whose record has become
    // inactive thus loses BGA and gains BGA_BACKUP rather than carrying both.
    if (!present.isEmpty())
      for (oAttribute* attribute : FindAttributeChildren(element, present))
        element->RemoveChild(attribute, true);
    const tBgaSettings* record = records.value(element, nullptr);
    if (record != nullptr)
      element->SetAttribute(record->inactive ? backup : active, ComposeBgaSettings(*record));
  }
}

void ApplyBgaSettings(oBoard* board, const tBgaSettingsMap& records)
{
  // The view only borrows the records; the map goes on owning them during the call.
  QHash<const oElement*, const tBgaSettings*> view;
  for (const auto& entry : records)
    view.insert(entry.first, entry.second.get());
  ApplyBgaSettings(board, view);
}

oElement* FindElementByName(const oBoard* board, const QString& name)
{
  if (board == nullptr)
    return nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetElements())); oAny* object = it.Current(); it.Next())
    if (oElement* element = object->ToElement())
      if (element->GetName() == name)
        return element;
  return nullptr;
}

// The range test has to come first because the layer is the index into the flags. Both low bits
// must be set: 0x03 and 0x07 pass, 0x01 and 0x02 do not.
bool IsBgaLayerAvailable(const cLayerInfo& layerTable, int layer)
{
  return layer >= 1 && layer <= 16 && (layerTable.flags[layer] & 0x03) == 0x03;
}

// A layer is counted as available even if this signal may not use it, which lets BgaLayerText()
// recognise the full set. With layers 1, 2 and 16 available and layer 1 reserved for A, signal B
// gets 2 and 16 and a count of 3. A signal that is not admitted gets an empty list, but the count
// stays.
void GetBgaSignalLayers(const tBgaSettings& settings, const cLayerInfo& layerTable, const QString& name,
                        std::vector<int32_t>& layers, int& available)
{
  layers.clear();
  available = 0;
  for (int layer = 1; layer <= 16; ++layer) {
    if (!IsBgaLayerAvailable(layerTable, layer))
      continue;
    ++available;
    if (settings.AllowsLayer(layer, name))
      layers.push_back(layer);
  }
  const bool listed = settings.nets.contains(name, Qt::CaseSensitive);
  const bool admitted = settings.excludeNets ? !listed : (settings.nets.isEmpty() || listed);
  if (!admitted)
    layers.clear();
}

// With ten signals of which two have no layers, 2 < 8 gives an exclude list of those two. A tie
// gives the include list.
void StoreSignalLayers(tBgaSettings& settings, const cLayerInfo& layerTable,
                       const std::vector<tBgaSignalLayers>& rows)
{
  QStringList excluded;
  QStringList included;
  for (const tBgaSignalLayers& signal : rows)
    (signal.layers.empty() ? excluded : included) << signal.name;
  settings.excludeNets = excluded.size() < included.size();
  settings.nets = settings.excludeNets ? excluded : included;
  for (int layer = 1; layer <= 16; ++layer) {
    if (!IsBgaLayerAvailable(layerTable, layer))
      continue;
    // Signals without any layer go into neither list, as the net list already keeps them out.
    QStringList with;
    QStringList without;
    for (const tBgaSignalLayers& signal : rows)
      if (!signal.layers.empty()) {
        const bool uses = std::find(signal.layers.begin(), signal.layers.end(), layer) != signal.layers.end();
        (uses ? with : without) << signal.name;
      }
    tBgaLayerEntry* entry = const_cast<tBgaLayerEntry*>(settings.FindLayer(layer));
    if (entry == nullptr) {
      settings.layers.push_back(std::make_unique<tBgaLayerEntry>());
      entry = settings.layers.back().get();
      entry->layer = layer;
    }
    // When every escaped signal uses the layer, this becomes an exclude entry without names, which
    // ComposeBgaSettings() leaves out. When none does, it becomes an include entry without names,
    // which closes the layer.
    entry->exclude = without.size() < with.size();
    entry->nets = entry->exclude ? without : with;
  }
}

QString BgaLayerText(const std::vector<int32_t>& layers, int available)
{
  // This test must precede the next one: with no available layer, an empty list would also match
  // the count of 0 and read as ALL.
  if (layers.empty())
    return QStringLiteral("NONE");
  if (static_cast<int>(layers.size()) == available)
    return QStringLiteral("ALL");
  QString text;
  for (int32_t layer : layers)
    text += QString::number(layer) + QLatin1Char(' ');
  return text;
}

void CreateBgaJobs(cDrawWindow* window, QList<cAutoBGAMain*>& jobs)
{
  // Only the pointers are dropped; jobs from an earlier call are not deleted here.
  jobs.clear();
  oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (board == nullptr)
    return;
  const QString active = QString::fromLatin1(BgaAttributeName);
  // The elements are gathered first, so the walk over the board's objects has ended before any job
  // is set up.
  std::vector<oElement*> elements;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetElements())); oAny* object = it.Current(); it.Next())
    if (oElement* element = object->ToElement())
      if (element->FindAttribute(active, false))
        elements.push_back(element);
  for (oElement* element : elements) {
    auto record = std::make_unique<tBgaSettings>();
    QString error;
    // A text with a fault gives no job; its partly filled record is freed at the end of the round
    // and the message goes no further.
    if (!ParseBgaSettings(*record, element->FindAttribute(active, false)->GetEffectiveValue(), error))
      continue;
    auto* job = new cAutoBGAMain(element, record.release());
    jobs.append(job);
    job->CopyPassesFrom(board->GetAutorouterParams());
    // Beside the board file: the drawing's name has no folder.
    job->SetJobFileName(StripFileExtension(drawing->GetFilePath()) + QString::asprintf("_%02d.bga", job->JobNumber()));
    cAutoMain::MarkAllSignals(drawing, true);
    // A failed file operation has been reported by the job store; the job stays.
    if (PrepareJob(*job, window, false, 0.0, false) && InitStatistics(*job, false)) {
      // InitStatistics() has to succeed first, since the start time is written through the job's
      // statistics. The job file is then written while the state is still in memory, and only
      // after that is the state released and loaded again.
      job->statistics->jobStart = StatisticsNow();
      UpdateProgress(*job);
      CreateJobFile(*job, cAutoMain::WriteJobBoard);
      ReleaseJobState(*job);
      LoadJobState(*job, false);
    }
    if (drawing->GetDesignRules())
      job->FillNetClassKeys(*drawing->GetDesignRules());
    // Setup above works with the window, so the job is detached from it only here.
    job->SetRouterDrawWindow(nullptr);
    // The display object goes with its job.
    (new cTempAutoObject(job))->setParent(job);
    job->setAutoDelete(false);
  }
}
