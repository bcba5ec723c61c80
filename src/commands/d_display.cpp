#include "commands/d_display.h"

#include "kelvorc.h"
#include "model/layerset.h"
#include "model/o_drawin.h"

#include <QStringList>

namespace DisplayCommandDetail {

// The definition of the layer set stored under the prefix with that name (any case);
// a null text when there is none.
QString FindStoredLayerSet(const QString& keyPrefix, const QString& name)
{
  for (const QString& rest : KelvoRc.GetList(keyPrefix)) {
    const QString value = KelvoRc.GetString(keyPrefix + rest);
    const int separator = value.indexOf(QLatin1Char(';'));
    if (separator >= 0 && value.left(separator).compare(name, Qt::CaseInsensitive) == 0)
      return value.mid(separator + 1);
  }
  return QString();
}

void Resolve(const oDrawing* drawing, const QString& definition, cLayerSet& layers, const QString& keyPrefix,
             QStringList& resolving)
{
  for (const QString& word : definition.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    bool number = false;
    const int layer = word.toInt(&number, 10);
    if (number) {
      if (layer >= 0)
        layers.Insert(layer);
      else
        layers.Remove(-layer);
    } else if (word.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
      layers = cLayerSet();
    } else if (const oLayer* named = drawing ? drawing->FindLayerByName(word, false) : nullptr) {
      layers.Insert(named->GetLayer());
    } else if (!resolving.contains(word.toLower())) {
      // A set that names itself, directly or through others, is read once.
      const QString stored = FindStoredLayerSet(keyPrefix, word);
      if (!stored.isNull()) {
        resolving.append(word.toLower());
        Resolve(drawing, stored, layers, keyPrefix, resolving);
        resolving.removeLast();
      }
    }
  }
}

}  // namespace DisplayCommandDetail

void ResolveLayerSetDefinition(const oDrawing* drawing, const QString& definition, cLayerSet& layers,
                               const QString& keyPrefix, bool startWithAll)
{
  if (startWithAll)
    layers.InsertRange(0, 255);
  QStringList resolving;
  DisplayCommandDetail::Resolve(drawing, definition, layers, keyPrefix, resolving);
}

cCmdDisplay::cCmdDisplay()
{
}

cCommand::eCommandState cCmdDisplay::Start()
{
  return NotAvailable();
}
