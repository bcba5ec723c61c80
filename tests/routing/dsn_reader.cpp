/*
 * Turns a parenthesised text into a tree of nodes and checks that tree against a board. Parse
 * builds the tree, and Children and Child pick sublists out of it by their first word. Check
 * parses the text first, then tests section order, numbers and cross-references, collecting one
 * message per fault instead of stopping at the first. Its steps depend on each other: padstacks
 * are gathered before the pins and vias that name them, images before components, and components
 * before net pins. An empty result means that no fault was found.
 */
#include "dsn_reader.h"

#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_list.h"

#include <QRegularExpression>
#include <QSet>

#include <cstdint>
#include <map>
#include <set>

namespace DsnReader {

// Looks at direct items only, not deeper levels. The pointers lead into this node's own items, so
// they hold only while the node lives and its items are not changed.
std::vector<const tNode*> tNode::Children(const char* head) const
{
  std::vector<const tNode*> found;
  for (const tNode& item : items)
    if (item.Head() == head)
      found.push_back(&item);
  return found;
}

// Returns the first match when several lists share the head, and null when there is none.
const tNode* tNode::Child(const char* head) const
{
  const std::vector<const tNode*> found = Children(head);
  return found.empty() ? nullptr : found.front();
}

namespace {

bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// Reads the text in one pass with a stack of open lists. A list is moved into its parent only when
// its closing parenthesis arrives, and closing the outermost one fills root. Text after that still
// makes the call fail, so root may already be written when the result is false.
bool Parse(const QByteArray& text, tNode& root, QString& error)
{
  std::vector<tNode> stack;
  char quote = '"';
  bool readRoot = false;
  // Tells whether the next token stands apart from the one before it, which is stored as the
  // node's glued flag. An opening parenthesis counts as a gap and a closing one does not, so the
  // first item of a list is not glued, while a token right after a sublist is.
  bool blankBefore = true;
  int i = 0;
  const int length = text.size();
  auto add = [&](tNode node) {
    node.glued = !blankBefore;
    blankBefore = false;
    // Reached with an empty stack only for a token ahead of the first list, since tokens after the
    // root are turned away earlier.
    if (stack.empty()) {
      error = QStringLiteral("a token outside any list at byte %1").arg(i);
      return false;
    }
    stack.back().items.push_back(std::move(node));
    return true;
  };
  while (i < length) {
    const char c = text.at(i);
    if (IsBlank(c)) {
      blankBefore = true;
      ++i;
      continue;
    }
    if (c == '(') {
      // One text holds one root list, so a second one beside it is an error.
      if (readRoot && stack.empty()) {
        error = QStringLiteral("text after the closing parenthesis at byte %1").arg(i);
        return false;
      }
      tNode node;
      node.list = true;
      node.glued = !blankBefore;
      blankBefore = true;
      stack.push_back(node);
      ++i;
      continue;
    }
    if (c == ')') {
      if (stack.empty()) {
        error = QStringLiteral("a closing parenthesis without an open list at byte %1").arg(i);
        return false;
      }
      // The finished node has to leave the stack before the parent is looked up, because only then
      // is the back of the stack the parent.
      tNode node = std::move(stack.back());
      stack.pop_back();
      blankBefore = false;
      ++i;
      if (stack.empty()) {
        root = std::move(node);
        readRoot = true;
      } else {
        stack.back().items.push_back(std::move(node));
      }
      continue;
    }
    if (readRoot && stack.empty()) {
      error = QStringLiteral("text after the closing parenthesis at byte %1").arg(i);
      return false;
    }
    // The character after "string_quote" is the quote character itself, not a quote.
    if (!stack.empty() && stack.back().Head() == "string_quote" && stack.back().items.size() == 1) {
      // Without this case, in (string_quote ") the quote would open a quoted token and swallow the
      // closing parenthesis and what follows. The character read here also becomes the delimiter
      // for the rest of the text.
      tNode node;
      node.text = QByteArray(1, c);
      quote = c;
      ++i;
      if (!add(node))
        return false;
      continue;
    }
    tNode node;
    if (c == quote) {
      // The token runs to the next quote character with no escape sequences, so blanks and
      // parentheses inside it are plain text.
      const int end = text.indexOf(quote, i + 1);
      if (end < 0) {
        error = QStringLiteral("an unterminated quoted token at byte %1").arg(i);
        return false;
      }
      node.text = text.mid(i + 1, end - i - 1);
      node.quoted = true;
      i = end + 1;
    } else {
      // A quote ends a bare token too. That is how "E1"-"1" splits into three tokens, the last two
      // of them glued.
      int end = i;
      while (end < length && !IsBlank(text.at(end)) && text.at(end) != '(' && text.at(end) != ')' &&
             text.at(end) != quote)
        ++end;
      node.text = text.mid(i, end - i);
      i = end;
    }
    if (!add(node))
      return false;
  }
  if (!stack.empty()) {
    error = QStringLiteral("%1 lists not closed at the end").arg(stack.size());
    return false;
  }
  if (!readRoot) {
    error = QStringLiteral("no expression");
    return false;
  }
  return true;
}

namespace {

// Whether the decimal text is a whole number of internal units within 32 bits.
bool IsUnitNumber(const QByteArray& atom)
{
  // Words that do not look like a plain decimal, such as keywords, fall outside this test and
  // pass.
  static const QRegularExpression decimal(QStringLiteral("^(-?)(\\d+)(?:\\.(\\d+))?$"));
  const QRegularExpressionMatch match = decimal.match(QString::fromLatin1(atom));
  if (!match.hasMatch())
    return true;
  const QString whole = match.captured(2), fraction = match.captured(3);
  if (whole.size() > 7 || fraction.size() > 12)
    return false;
  // The digits are gathered as one integer over a power of ten, so no floating-point rounding can
  // hide a remainder: 1.5 becomes 15 over 10.
  int64_t scale = 1, value = whole.toLongLong();
  for (QChar digit : fraction) {
    value = value * 10 + digit.digitValue();
    scale *= 10;
  }
  // One whole in the text counts as 320000 units. 0.1 gives 320000 / 10 = 32000 and passes;
  // 0.00001 gives 320000 / 100000, which leaves a remainder and fails.
  const __int128 units = __int128(value) * 320000;
  if (units % scale != 0)
    return false;
  // The sign is applied before the range test because the negative side reaches one unit further:
  // -6710.8864 is exactly INT32_MIN and passes, while 6710.8864 is one above INT32_MAX and fails.
  const __int128 result = (match.captured(1).isEmpty() ? 1 : -1) * (units / scale);
  return result >= INT32_MIN && result <= INT32_MAX;
}

// Walks the whole tree below the node. Quoted items are names, so a pin called "1.00001" is not
// taken for a number, and a resolution list is left out with all it contains.
void CheckNumbers(const tNode& node, QStringList& faults)
{
  if (node.Head() == "resolution")
    return;
  for (const tNode& item : node.items) {
    if (item.list)
      CheckNumbers(item, faults);
    else if (!item.quoted && !IsUnitNumber(item.text))
      faults << QStringLiteral("the number %1 is no whole number of units").arg(QString::fromLatin1(item.text));
  }
}

// A name without an entry in the map stands for itself.
QByteArray Original(const QByteArray& name, const tDsnNameMap& names)
{
  const auto found = names.find(name);
  return found == names.end() ? name : found->second;
}

} // namespace

// With a null board the structural tests still run, but every layer and net is then reported as
// not mapping back.
QStringList Check(const QByteArray& text, const oBoard* board, const tDsnNameMap& names)
{
  QStringList faults;
  tNode root;
  QString error;
  if (!Parse(text, root, error))
    return {QStringLiteral("not readable: ") + error};

  // The sections in their order.
  QByteArrayList order;
  for (const tNode& item : root.items)
    if (item.list)
      order << item.Head();
  // The lists must match this sequence exactly, so a missing, repeated, extra or misplaced section
  // is a fault.
  const QByteArrayList expected = {"parser",    "resolution", "unit",    "structure",
                                   "placement", "library",    "network", "wiring"};
  if (root.Head() != "pcb" || order != expected)
    faults << QStringLiteral("sections %1 %2").arg(QString::fromLatin1(root.Head()),
                                                    QString::fromLatin1(order.join(' ')));
  if (root.items.size() < 2 || !root.items[1].quoted)
    faults << QStringLiteral("the pcb has no quoted name");
  CheckNumbers(root, faults);

  const tNode* structure = root.Child("structure");
  const tNode* placement = root.Child("placement");
  const tNode* library = root.Child("library");
  const tNode* network = root.Child("network");
  const tNode* wiring = root.Child("wiring");
  // The tests below need all five sections. A missing one has already been reported through the
  // order comparison, so this return does not hide it.
  if (!structure || !placement || !library || !network || !wiring)
    return faults;

  // Images with their pins, and padstacks.
  std::map<QByteArray, QSet<QByteArray>> images;
  QSet<QByteArray> padstacks;
  for (const tNode* padstack : library->Children("padstack")) {
    if (padstack->items.size() < 2 || !padstack->items[1].quoted)
      faults << QStringLiteral("a padstack without a quoted name");
    else
      padstacks.insert(padstack->items[1].text);
    // Every shape names its layer: a quoted name or "signal" (all layers).
    for (const tNode* shape : padstack->Children("shape"))
      for (const tNode& form : shape->items)
        if (form.list && (form.items.size() < 2 || form.items[1].list ||
                          (!(form.items[1].quoted && !form.items[1].text.isEmpty()) && form.items[1].text != "signal")))
          faults << QStringLiteral("a shape of padstack %1 that names no layer")
                      .arg(QString::fromLatin1(padstack->items.size() > 1 ? padstack->items[1].text : QByteArray()));
  }
  // Kept in lower case to find names that differ only in case, whereas images and the lookups by
  // component use the exact spelling.
  QSet<QByteArray> imageNames;
  for (const tNode* image : library->Children("image")) {
    if (image->items.size() < 2 || !image->items[1].quoted) {
      faults << QStringLiteral("an image without a quoted name");
      continue;
    }
    if (imageNames.contains(image->items[1].text.toLower()))
      faults << QStringLiteral("image %1 is written twice").arg(QString::fromLatin1(image->items[1].text));
    imageNames.insert(image->items[1].text.toLower());
    // The entry is created even for an image without pins, so that components naming it still find
    // it.
    QSet<QByteArray>& pins = images[image->items[1].text];
    for (const tNode* pin : image->Children("pin")) {
      // pin padstack [(rotate angle)] name x y
      std::vector<const tNode*> atoms;
      // Sublists are skipped so that an optional rotation does not shift the positions: (pin "P"
      // (rotate 90) "1" 0 0) leaves "P", "1", 0, 0.
      for (size_t k = 1; k < pin->items.size(); ++k)
        if (!pin->items[k].list)
          atoms.push_back(&pin->items[k]);
      if (atoms.size() != 4 || !atoms[0]->quoted || !atoms[1]->quoted) {
        faults << QStringLiteral("a pin of image %1 that does not read padstack, name, x, y")
                    .arg(QString::fromLatin1(image->items[1].text));
        continue;
      }
      if (!padstacks.contains(atoms[0]->text))
        faults << QStringLiteral("pin padstack %1 is not in the library").arg(QString::fromLatin1(atoms[0]->text));
      pins.insert(atoms[1]->text);
    }
  }

  // Components.
  std::map<QByteArray, QByteArray> components;
  // Remembers the image of each placed component, by which net pins are resolved further down.
  for (const tNode* component : placement->Children("component")) {
    const QByteArray image = component->items.size() > 1 ? component->items[1].text : QByteArray();
    if (!images.count(image))
      faults << QStringLiteral("component image %1 is not in the library").arg(QString::fromLatin1(image));
    for (const tNode* place : component->Children("place"))
      if (place->items.size() < 6 || !place->items[1].quoted ||
          (place->items[4].text != "front" && place->items[4].text != "back"))
        faults << QStringLiteral("a place that does not read name, x, y, side, angle");
      else
        components[place->items[1].text] = image;
  }

  // Vias of the structure and of the wiring.
  if (const tNode* viaList = structure->Child("via"))
    for (size_t k = 1; k < viaList->items.size(); ++k)
      if (!padstacks.contains(viaList->items[k].text))
        faults << QStringLiteral("listed via %1 is not in the library").arg(QString::fromLatin1(viaList->items[k].text));
  for (const tNode* via : wiring->Children("via"))
    if (via->items.size() < 5 || !padstacks.contains(via->items[1].text))
      faults << QStringLiteral("a wiring via whose padstack is not in the library");

  // Layers and nets map back to the board, each name to one object of its own (letter
  // case not counted).
  const oDrawing* drawing = board ? board->GetOwnerDrawing() : nullptr;
  QSet<QByteArray> layerNames;
  std::set<int> layerNumbers;
  for (const tNode* layer : structure->Children("layer")) {
    const bool named = layer->items.size() > 1 && layer->items[1].quoted && !layer->items[1].text.isEmpty();
    const QByteArray name = named ? layer->items[1].text : QByteArray();
    if (named && layerNames.contains(name.toLower()))
      faults << QStringLiteral("layer %1 is written twice").arg(QString::fromLatin1(name));
    layerNames.insert(name.toLower());
    const QString original = QString::fromUtf8(Original(name, names));
    int number = 0;
    if (drawing && named)
      ForEachObject(drawing->GetLayers(), [&](oAny* object) {
        // The first match wins. Layers numbered outside 1 to 16 are passed over, so one that
        // merely shares the name cannot stand in for a copper layer.
        if (!number && object->GetName().compare(original, Qt::CaseInsensitive) == 0 && object->GetLayer() >= 1 &&
            object->GetLayer() <= 16)
          number = object->GetLayer();
      });
    // A setup layer the drawing does not list is named by its number.
    if (!number && named && drawing && !drawing->FindLayerByNumber(ReadUnnamedDsnLayer(name)))
      number = ReadUnnamedDsnLayer(name);
    // Zero means that neither the layer names nor the number fallback gave a result. The set
    // catches two different names that lead to the same layer.
    if (!number)
      faults << QStringLiteral("layer %1 does not map back to a copper layer").arg(QString::fromLatin1(name));
    else if (!layerNumbers.insert(number).second)
      faults << QStringLiteral("layer %1 maps back to a layer named before").arg(QString::fromLatin1(name));
  }
  QSet<QByteArray> netNames;
  // Holds the signals already reached, because two differently written nets could map back to one
  // signal, which comparing the names alone would not show.
  std::set<const oSignal*> netSignals;
  for (const tNode* net : network->Children("net")) {
    const bool named = net->items.size() > 1 && net->items[1].quoted;
    const QByteArray name = named ? net->items[1].text : QByteArray();
    const oSignal* signal = named && board ? board->FindSignal(QString::fromUtf8(Original(name, names))) : nullptr;
    if (!signal)
      faults << QStringLiteral("net %1 does not map back").arg(QString::fromLatin1(name));
    else if (!netSignals.insert(signal).second)
      faults << QStringLiteral("net %1 maps back to a signal named before").arg(QString::fromLatin1(name));
    if (netNames.contains(name.toLower()))
      faults << QStringLiteral("net %1 is written twice").arg(QString::fromLatin1(name));
    netNames.insert(name.toLower());
    const tNode* pins = net->Child("pins");
    if (!pins) {
      faults << QStringLiteral("net %1 without pins").arg(QString::fromLatin1(name));
      continue;
    }
    // "component"-"pin": a quoted token, "-" glued to it, a quoted token glued to that.
    for (size_t k = 1; k < pins->items.size(); k += 3) {
      // The length is tested first because the other conditions index up to k + 2.
      if (k + 2 >= pins->items.size() || !pins->items[k].quoted || pins->items[k + 1].text != "-" ||
          !pins->items[k + 1].glued || !pins->items[k + 2].quoted || !pins->items[k + 2].glued) {
        faults << QStringLiteral("net %1 has a pin that is not \"component\"-\"pin\"").arg(QString::fromLatin1(name));
        // After one malformed pin the steps of three no longer line up with the tokens, so the
        // rest of this net is not read.
        break;
      }
      const QByteArray component = pins->items[k].text, pin = pins->items[k + 2].text;
      // The pin is looked up through its component's image. If that image is not in the library,
      // its pin set is empty and the pin is reported as well.
      const auto placed = components.find(component);
      if (placed == components.end())
        faults << QStringLiteral("net pin of unplaced %1").arg(QString::fromLatin1(component));
      else if (!images[placed->second].contains(pin))
        faults << QStringLiteral("net pin %1-%2 is not a pin of its image")
                    .arg(QString::fromLatin1(component), QString::fromLatin1(pin));
    }
  }
  return faults;
}

} // namespace DsnReader
