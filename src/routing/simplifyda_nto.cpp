// The engine's result file and its merge into the board. The file is one run of
// parenthesised records with line ends meaning nothing:
//   (net "NAME" (wire (path "LAYER" width x1 y1 x2 y2 ...) (...)) (via "PADSTACK$drill" x y))
// Every step of the reader consumes text, so a damaged file ends the reading or skips
// the damaged record and never stalls.
#include "routing/simplifyda.h"

#include "checks/dfvias.h"
#include "cstools.h"
#include "kelvoassert.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "settings.h"

#include <QFile>
#include <QHash>

#include <cstdlib>

namespace {

bool IsWhite(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text of the file from a position on; every operation moves the position forward.
class cNtoText
{
public:
  explicit cNtoText(const QByteArray& text) : text(text) {}

  bool AtEnd() const { return pos >= text.size(); }
  bool StartsWithParen() const { return !AtEnd() && text[pos] == '('; }
  void Trim()
  {
    while (!AtEnd() && IsWhite(text[pos]))
      ++pos;
  }
  // Drops the word before the next blank; false, with the rest of the text dropped,
  // when there is no blank.
  bool DropBeforeBlank()
  {
    const int blank = text.indexOf(' ', pos);
    if (blank < 0) {
      pos = text.size();
      return false;
    }
    pos = blank;
    return true;
  }
  // Past the next ")"; without one the rest of the text is dropped.
  void SkipPastParen()
  {
    const int paren = text.indexOf(')', pos);
    pos = paren < 0 ? text.size() : paren + 1;
  }
  // Past the group that starts here, nested groups and all.
  void SkipGroup()
  {
    int depth = 0;
    while (!AtEnd()) {
      const char c = text[pos++];
      if (c == '(')
        ++depth;
      else if (c == ')' && --depth <= 0)
        return;
    }
  }
  // The keyword of the group that starts here: between "(" and the first blank.
  QByteArray GroupKeyword() const
  {
    int end = pos + 1;
    while (end < text.size() && text[end] != ' ' && text[end] != '(' && text[end] != ')' && !IsWhite(text[end]))
      ++end;
    return text.mid(pos + 1, end - pos - 1);
  }
  // The tokens before the next ")", split at blanks.
  QList<QByteArray> TokensBeforeParen() const
  {
    const int paren = text.indexOf(')', pos);
    const QByteArray part = text.mid(pos, paren < 0 ? -1 : paren - pos);
    QList<QByteArray> tokens;
    for (const QByteArray& token : part.split(' '))
      if (!token.isEmpty())
        tokens << token;
    return tokens;
  }
  // The quoted word here: from the second character up to the first blank, cut at its
  // first double quote. The position stays.
  QByteArray QuotedWord() const
  {
    int blank = text.indexOf(' ', pos);
    if (blank < 0)
      blank = text.size();
    const QByteArray word = text.mid(pos + 1, blank - pos - 1);
    const int quote = word.indexOf('"');
    return quote < 0 ? word : word.left(quote);
  }

private:
  const QByteArray& text;
  int pos = 0;
};

QByteArray QuotedToken(const QByteArray& token)
{
  const QByteArray word = token.mid(1);
  const int quote = word.indexOf('"');
  return quote < 0 ? word : word.left(quote);
}

// A coordinate or width token: leading white space, a sign and digits; false when there
// are no digits or the value lies outside the drawing area.
bool ReadLength(const QByteArray& token, int32_t& value)
{
  int i = 0;
  while (i < token.size() && IsWhite(token[i]))
    ++i;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-'))
    negative = token[i++] == '-';
  int64_t number = 0;
  const int digits = i;
  while (i < token.size() && token[i] >= '0' && token[i] <= '9') {
    number = number * 10 + (token[i++] - '0');
    if (number > DrawingAreaLimit)
      return false;
  }
  if (i == digits)
    return false;
  value = int32_t(negative ? -number : number);
  return true;
}

// The drill after the last "$" of a via padstack name, in internal units; 0 without "$"
// or without a number there.
int32_t ReadViaDrill(const QByteArray& padstack)
{
  const int dollar = padstack.lastIndexOf('$');
  if (dollar < 0)
    return 0;
  const QByteArray rest = padstack.mid(dollar + 1);
  char* end = nullptr;
  const double mm = std::strtod(rest.constData(), &end);
  if (end == rest.constData() || !(std::abs(mm) * 320000 <= DrawingAreaLimit))
    return 0;
  return RoundToInt(mm * 320000);
}

QByteArray Translated(const tDsnNameMap* nameMap, const QByteArray& name)
{
  if (nameMap) {
    const auto found = nameMap->find(name);
    if (found != nameMap->end())
      return found->second;
  }
  return name;
}

} // namespace

cNtoReader::cNtoReader(oBoard* aBoard, const QString& aPath, const tDsnNameMap* aNameMap)
  : board(aBoard), path(aPath), nameMap(aNameMap)
{
}

std::vector<NtoNet> cNtoReader::Read() const
{
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
    return {};
  QByteArray joined;
  while (!file.atEnd()) {
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
      line.chop(1);
    joined += line;
  }
  return ReadText(joined);
}

std::vector<NtoNet> cNtoReader::ReadText(const QByteArray& joined) const
{
  std::vector<NtoNet> nets;
  const oDrawing* drawing = board ? board->GetOwnerDrawing() : nullptr;
  // The board's signals by name, the first of a name as FindSignal answers: a result
  // names thousands of nets, and a search of the list for each would be quadratic.
  QHash<QString, oSignal*> signalsByName;
  if (board)
    for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* entry = it.Current(); it.Next())
      if (oSignal* signal = entry->ToSignal(); signal && !signalsByName.contains(signal->GetName()))
        signalsByName.insert(signal->GetName(), signal);
  cNtoText text(joined);
  text.Trim();
  while (text.StartsWithParen()) {
    NtoNet net;
    bool sound = text.DropBeforeBlank();
    text.Trim();
    if (sound) {
      const QByteArray name = Translated(nameMap, text.QuotedWord());
      net.signal = signalsByName.value(QString::fromUtf8(name));
      sound = text.DropBeforeBlank();
      text.Trim();
    }
    while (sound && text.StartsWithParen()) {
      const QByteArray keyword = text.GroupKeyword();
      if (keyword == "wire") {
        NtoWire wire;
        bool readable = text.DropBeforeBlank();
        text.Trim();
        if (readable && text.StartsWithParen()) {
          readable = text.DropBeforeBlank();
          text.Trim();
          const QList<QByteArray> tokens = text.TokensBeforeParen();
          if (readable && !tokens.isEmpty()) {
            const QByteArray layerName = Translated(nameMap, QuotedToken(tokens[0]));
            const oLayer* layer = drawing ? drawing->FindLayerByName(QString::fromUtf8(layerName), false) : nullptr;
            // A layer of the setup that the drawing does not list was exported by its
            // number.
            int number = layer ? layer->GetLayer() : ReadUnnamedDsnLayer(layerName);
            if (!layer && drawing && drawing->FindLayerByNumber(number))
              number = 0;
            if (number) {
              // A width and whole pairs of coordinates, each a number in range.
              readable = tokens.size() >= 4 && tokens.size() % 2 == 0 && ReadLength(tokens[1], wire.width);
              for (int i = 2; readable && i + 1 < tokens.size(); i += 2) {
                tPoint point;
                readable = ReadLength(tokens[i], point.x) && ReadLength(tokens[i + 1], point.y);
                wire.points.push_back(point);
              }
              wire.layer = number;
            }
          }
          text.SkipPastParen();
          text.Trim();
          if (text.StartsWithParen())
            text.SkipGroup();
        }
        text.Trim();
        text.SkipPastParen();
        if (readable)
          net.wires.push_back(wire);
      } else if (keyword == "via") {
        NtoVia via;
        bool readable = text.DropBeforeBlank();
        text.Trim();
        const QList<QByteArray> tokens = text.TokensBeforeParen();
        readable = readable && tokens.size() >= 3 && ReadLength(tokens[1], via.x) && ReadLength(tokens[2], via.y);
        if (readable)
          via.drill = ReadViaDrill(tokens[0]);
        text.SkipPastParen();
        if (readable)
          net.vias.push_back(via);
      } else {
        text.SkipGroup();
      }
      text.Trim();
    }
    text.Trim();
    text.SkipPastParen();
    if (sound)
      nets.push_back(std::move(net));
    text.Trim();
  }
  return nets;
}

bool cNtoReader::MergeNet(const NtoNet& net, oDrawing* drawing) const
{
  oSignal* signal = net.signal;
  if (!signal || !drawing)
    return false;
  drawing->BeginUndoStep(QStringLiteral("Quick Route ") + TR("Signal"));
  bool added = false;
  const auto addWire = [&](tPoint from, tPoint to, const NtoWire& record) {
    added = true;
    auto* wire = new oWire(signal);
    wire->x1 = from.x;
    wire->y1 = from.y;
    wire->x2 = to.x;
    wire->y2 = to.y;
    wire->width = record.width;
    wire->layer = record.layer;
    wire->style = 0;
    signal->Add(wire);
    wire->Redraw(IdentityTransformation, nullptr);
  };
  // A route that stops one unit short of a contact's centre is joined to it.
  const auto connectToContact = [&](tPoint point, const NtoWire& record) {
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next()) {
      const oContactRef* reference = child->ToContactRef();
      const oContact* contact = reference ? reference->GetContact() : nullptr;
      if (!contact)
        continue;
      const tPoint centre = SimplifyDaDetail::ContactPosition(contact);
      if (std::abs(int64_t(centre.x) - point.x) <= 1 && std::abs(int64_t(centre.y) - point.y) <= 1 &&
          centre != point) {
        addWire(point, centre, record);
        return;
      }
    }
  };
  for (const NtoWire& record : net.wires) {
    if (record.points.empty())
      continue;
    for (size_t i = 0; i + 1 < record.points.size(); ++i)
      if (record.points[i] != record.points[i + 1]) {
        addWire(record.points[i], record.points[i + 1], record);
        connectToContact(record.points[i], record);
      }
    connectToContact(record.points.back(), record);
  }
  cDrawingSettings& settings = drawing->GetSettings();
  for (const NtoVia& via : net.vias) {
    const cViaSpan span = GetViaSpanEntry(settings.viaSpans, 1, 16, 0);
    if (via.drill != GetParameterListValue(settings.viaDrill, 0))
      settings.viaDrill.Add(via.drill, true);
    added = signal->CreateVia(via.x, via.y, span, span, false, 0) || added;
  }
  drawing->EndUndoStep();
  return added;
}
