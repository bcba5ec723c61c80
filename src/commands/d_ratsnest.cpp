/*
 * Gathers signal names from words and clicks into an included and an excluded set, and leaves the
 * calculation itself to Finish. Start switches the drawing's ratsnest observer off and the
 * destructor switches it back on, so the command object has to live until the work is over. Finish
 * derives a mode from the two sets, pours the polygons of marked signals, then walks the board's
 * signals inside one undo step and builds the status text from what it counted. A "!" word turns
 * the names after it from selections into exclusions.
 */
#include "commands/d_ratsnest.h"

#include "Document/Observer.h"
#include "checks/calcrat.h"
#include "cstools.h"
#include "editor/drawwindow.h"
#include "geometry/primitiv.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "legacyobserverhelper.h"
#include "messages.h"
#include "model/layerset.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "texttools.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace {

// The temporary mark of the signals whose polygons are poured again.
constexpr uint32_t kRatsnestPolygonMark = 256;

// "*", "?" and "[...]" as in the other name patterns; every other character stands for
// itself, "/" included.
QRegularExpression SignalPattern(const QString& pattern)
{
  // Example: "N[1-3]*" becomes "N[1-3].*", which matches N2 and n15 but not N4.
  QString expression;
  for (int i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    // The search starts two places on, so a set holds at least one character: in "[]A]" the first
    // "]" is a member, while "[]" alone is matched literally.
    const int close = c == QLatin1Char('[') ? pattern.indexOf(QLatin1Char(']'), i + 2) : -1;
    if (close > 0) {
      // The set as written; a leading "!" negates it, as in shell patterns.
      QString set = pattern.mid(i + 1, close - i - 1);
      // Inside a set a single backslash would escape the character after it; doubled, it stands
      // for itself.
      set.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
      if (set.startsWith(QLatin1Char('!')))
        set[0] = QLatin1Char('^');
      expression += QLatin1Char('[') + set + QLatin1Char(']');
      i = close;
    } else if (c == QLatin1Char('*')) {
      expression += QStringLiteral(".*");
    } else if (c == QLatin1Char('?')) {
      expression += QLatin1Char('.');
    } else {
      expression += QRegularExpression::escape(QString(c));
    }
  }
  // Anchored at both ends, so the pattern has to cover the whole name: "GND" does not match AGND.
  return QRegularExpression(QRegularExpression::anchoredPattern(expression), QRegularExpression::CaseInsensitiveOption);
}

QList<oSignal*> BoardSignals(oBoard* board)
{
  QList<oSignal*> signalList;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* entry = it.Current(); it.Next())
    if (oSignal* signal = entry->ToSignal())
      signalList << signal;
  return signalList;
}

// One hit is enough; the answer only decides whether the final text mentions unprocessed polygons.
bool HasPolygon(oSignal* signal)
{
  for (cObjectList* list : signal->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (child->ToPolygon())
        return true;
  return false;
}

// A signal with a polygon not poured yet: pouring it joins copper, which is work done
// even when no airwire is left afterwards.
bool HasUnpouredPolygon(oSignal* signal)
{
  for (cObjectList* list : signal->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (const oPolygon* polygon = child->ToPolygon(); polygon && !polygon->IsCalculated())
        return true;
  return false;
}

// Null without a drawing, a manager or such an observer, so callers test the result.
cObserver* FindRatsnestObserver(oDrawing* drawing)
{
  cObserverManager* manager = drawing ? drawing->GetObserverManager() : nullptr;
  return manager ? manager->FindObserver(okRatsnest) : nullptr;
}

} // namespace

cCmdRatsnest::cCmdRatsnest() = default;

cCmdRatsnest::~cCmdRatsnest()
{
  // Looks the observer up again instead of keeping a pointer from Start; if there is none by now,
  // nothing happens.
  if (m_observerWasEnabled)
    if (cObserver* observer = FindRatsnestObserver(GetDrawing()))
      observer->Enable();
}

cCommand::eCommandState cCmdRatsnest::Start()
{
  m_exclude = false;
  oDrawing* drawing = GetDrawing();
  // The command calculates what it changes itself; the observer would only repeat it.
  if (cObserver* observer = FindRatsnestObserver(drawing)) {
    // Has to be read before Disable. An observer that was already off is then left off by the
    // destructor.
    m_observerWasEnabled = observer->IsEnabled();
    observer->Disable();
  }
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  if (!root || !root->ToBoard())
    return Error(TR("The Ratsnest command can only be used in a board!"));
  return csNotForMe;
}

// The sets drop duplicates, so a signal matched by two words or clicked twice is handled once.
void cCmdRatsnest::AddSignal(const QString& name)
{
  if (m_exclude)
    m_excluded.insert(name);
  else
    m_included.insert(name);
}

cCommand::eCommandState cCmdRatsnest::WordParameter(const QString& text)
{
  // "A ! B" includes A and excludes B: the mark applies to every name that follows, clicked ones
  // too.
  if (text == QLatin1String("!")) {
    if (m_exclude)
      return Error(TR("Only one '!' allowed!"));
    m_exclude = true;
    return csContinue;
  }
  oBoard* board = GetDrawing() ? GetDrawing()->GetBoard() : nullptr;
  if (!KELVO_ASSERT(board))
    return csError;
  // One word can add several signals. A word without a match does not end the command; it is kept
  // for the question Finish asks.
  const QRegularExpression pattern = SignalPattern(text);
  bool matched = false;
  for (oSignal* signal : BoardSignals(board))
    if (pattern.match(signal->GetName()).hasMatch()) {
      AddSignal(signal->GetName());
      matched = true;
    }
  if (!matched)
    m_unknown << text;
  return csContinue;
}

cCommand::eCommandState cCmdRatsnest::Click(int32_t x, int32_t y, uint32_t)
{
  cLayerSet pickable{1, cLayerSet::BSR, 16, 18, 19, cLayerSet::BSEND};
  // The full range minus the pickable layers, so the two sets do not overlap.
  cLayerSet others;
  others.InsertRange(0, 255);
  others.RemoveAll(pickable);
  oAny* pending = nullptr;
  oAny* object = PickObject(x, y, pickable, others, 0, 116, false, &pending);
  if (!object)
    return csContinue;
  // An object can belong to a polygon instead of directly to the signal; the signal is then one
  // level further up. Objects without a signal only cause a beep.
  oAny* owner = object->Parent();
  if (owner && owner->ToPolygon())
    owner = owner->Parent();
  if (owner && owner->ToSignal())
    AddSignal(owner->GetName());
  else
    Beep();
  return csContinue;
}

void cCmdRatsnest::Finish()
{
  oDrawing* drawing = GetDrawing();
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (!KELVO_ASSERT(board))
    return;
  SetProgressText(TR("Ratsnest"));
  // Included names take precedence: with both sets filled the mode is kSelection, yet the signal
  // loop still hides the excluded ones. A name in both sets counts as included, because that
  // branch is tested first.
  enum { kAll, kSelection, kExclusion } mode = kAll;
  if (!m_included.isEmpty()) {
    mode = kSelection;
  } else if (m_exclude) {
    // The set is also empty when the words after "!" matched nothing; this message then comes
    // instead of the question about unknown signals.
    if (m_excluded.isEmpty()) {
      ShowStatusMessage(TR("Missing signal name!"));
      return;
    }
    mode = kExclusion;
  }
  if (!m_unknown.isEmpty() &&
      ShowMessage(mkWarning | mbYes | mbNo,
                  TR("Unknown signals: %1\n\nContinue?").arg(FormatStringListShort(m_unknown, 5))) != mbYes)
    return;

  const QList<oSignal*> signalList = BoardSignals(board);
  const bool pourPolygons = KelvoRc.GetInt(QStringLiteral("Option.PolygonRatsnest"), 1, true) != 0;
  QStringList unpoured;
  if (pourPolygons) {
    for (oSignal* signal : signalList) {
      // In kExclusion no signal passes this test, so none is marked. The other branch clears the
      // mark so that a leftover one can't bring a signal into the pour.
      if (mode == kAll || (mode == kSelection && m_included.contains(signal->GetName()))) {
        signal->SetFlags(kRatsnestPolygonMark);
        // Noted before the pour, which changes the answer; the comparison after the loop tells
        // which signals were really poured.
        if (HasUnpouredPolygon(signal))
          unpoured << signal->GetName();
      } else {
        signal->ClearFlags(kRatsnestPolygonMark);
      }
    }
    // No undo step is open yet, so this exit only takes the marks off and still reports the end to
    // the settings observer.
    if (!board->CalculatePolygons(true, kRatsnestPolygonMark, false, IdentityTransformation)) {
      for (oSignal* signal : signalList)
        signal->ClearFlags(kRatsnestPolygonMark);
      emit GetSettingsObserver()->RatsnestFinished(drawing);
      return;
    }
  }

  drawing->BeginUndoStep(TR("Ratsnest") + QLatin1Char(' '));
  cBusyCursor busy;
  uint32_t total = 0;
  int takingPart = 0;
  bool cancelled = false;
  QStringList report;
  QStringList hidden;
  // The count is padded to six places so that sorting as text sorts by number: "     9 GND" comes
  // before "    12 VCC".
  const auto entry = [](uint32_t count, const QString& name) {
    return QStringLiteral("%1 %2").arg(count, 6).arg(name);
  };
  for (oSignal* signal : signalList) {
    const QString name = signal->GetName();
    if (mode == kAll) {
      ShowStatusMessage(name);
      const uint32_t count = CalculateRatsnest(board, signal, drawWindow);
      total += count;
      ++takingPart;
      // In kAll the report lists just the signals with hidden airwires, in kSelection every
      // selected one; the wording below follows the mode.
      if (signal->airwiresHidden)
        report << entry(count, name);
    } else if (m_included.contains(name)) {
      ShowStatusMessage(name);
      // Naming a signal makes its airwires visible again, undoing an earlier exclusion.
      signal->SetAirwiresHidden(false);
      const uint32_t count = CalculateRatsnest(board, signal, drawWindow);
      total += count;
      ++takingPart;
      report << entry(count, name);
    } else if (m_excluded.contains(name)) {
      // Excluded signals are hidden without a calculation, so they add nothing to total.
      signal->SetAirwiresHidden(true);
      ++takingPart;
      hidden << name;
    }
    // A false result stops the loop only: signals already done keep their result, and the marks
    // and the undo step are still cleaned up below.
    if (!ClearStatusMessage()) {
      cancelled = true;
      break;
    }
  }
  if (pourPolygons)
    for (oSignal* signal : signalList)
      signal->ClearFlags(kRatsnestPolygonMark);

  // Sort, strip the padding, then reverse, giving "12 VCC" before "9 GND". Stripped first, "9 GND"
  // would sort after "12 VCC" and end up on top.
  std::sort(report.begin(), report.end());
  std::sort(hidden.begin(), hidden.end());
  for (QString& line : report)
    line.remove(0, line.indexOf(QRegularExpression(QStringLiteral("\\S"))));
  std::reverse(report.begin(), report.end());

  QString text;
  if (!report.isEmpty())
    text += (mode == kAll ? TR(" (hidden: %1)") : TR(" (selected: %1)")).arg(FormatStringListShort(report, 5));
  if (!hidden.isEmpty())
    text += TR(" (hidden: %1)").arg(FormatStringListShort(hidden, 5));
  // With only exclusions the list is the whole message, so it replaces the bracketed form instead
  // of being appended.
  if (mode == kExclusion && !hidden.isEmpty())
    text = TR(" hidden: %1").arg(FormatStringListShort(hidden, 5));
  else if (!pourPolygons && std::any_of(signalList.begin(), signalList.end(), HasPolygon))
    text += TR(" (Polygons have not been processed!)");
  // Pouring a polygon is work done: with no airwire left, the pour is what is told.
  if (mode != kExclusion && total == 0 && text.isEmpty() && !unpoured.isEmpty()) {
    // Signals that still have an unpoured polygon after the calculation are left out.
    QStringList poured;
    for (oSignal* signal : signalList)
      if (unpoured.contains(signal->GetName()) && !HasUnpouredPolygon(signal))
        poured << signal->GetName();
    std::sort(poured.begin(), poured.end());
    if (!poured.isEmpty())
      text = TR(" (polygons processed: %1)").arg(FormatStringListShort(poured, 5));
  }

  drawing->EndUndoStep();
  if (drawWindow)
    drawWindow->InvalidateAll(false);
  // "Nothing to do!" needs zero airwires, no remark and every signal taking part. Two of five
  // signals selected without airwires give "0 airwires" with their names instead; a board without
  // signals also meets the test.
  if (cancelled)
    ShowStatusMessage(TR("Canceled!"));
  else if (total == 0 && takingPart == signalList.size() && text.isEmpty())
    ShowStatusMessage(TR("Nothing to do!"));
  else if (mode == kExclusion)
    ShowStatusMessage(text);
  else
    ShowStatusMessage(TR("%1 airwires").arg(total) + text);
  // Sent after a cancelled loop as well, but not when Finish returned before pouring.
  emit GetSettingsObserver()->RatsnestFinished(drawing);
}
