#include "dialogs/layermanager.h"

#include "editor/palettes.h"
#include "kelvorc.h"
#include "model/o_drawin.h"

#include <QRegularExpression>

namespace LayerManagerDefaults {
struct cRow {
  uint8_t number;
  const char* name;
  uint8_t partner, flags, fill, colour;
};

const cRow Rows[] = {
    {1, "Top", 16, 0x0F, 1, 4},          {2, "Route2", 0, 0x03, 1, 16},      {3, "Route3", 0, 0x03, 1, 17},
    {4, "Route4", 0, 0x03, 1, 18},       {5, "Route5", 0, 0x03, 1, 19},      {6, "Route6", 0, 0x03, 1, 25},
    {7, "Route7", 0, 0x03, 1, 26},       {8, "Route8", 0, 0x03, 1, 27},      {9, "Route9", 0, 0x03, 1, 28},
    {10, "Route10", 0, 0x03, 1, 29},     {11, "Route11", 0, 0x03, 1, 30},    {12, "Route12", 0, 0x03, 1, 20},
    {13, "Route13", 0, 0x03, 1, 21},     {14, "Route14", 0, 0x03, 1, 22},    {15, "Route15", 0, 0x03, 1, 23},
    {16, "Bottom", 1, 0x1F, 1, 1},       {17, "Pads", 0, 0x0F, 1, 2},        {18, "Vias", 0, 0x0F, 1, 2},
    {19, "Unrouted", 0, 0x0F, 1, 6},     {20, "Dimension", 0, 0x0F, 1, 24},  {21, "tPlace", 22, 0x0F, 1, 7},
    {22, "bPlace", 21, 0x1F, 1, 7},      {23, "tOrigins", 24, 0x0F, 1, 31},  {24, "bOrigins", 23, 0x1F, 1, 31},
    {25, "tNames", 26, 0x0F, 1, 7},      {26, "bNames", 25, 0x1F, 1, 7},     {27, "tValues", 28, 0x0F, 1, 7},
    {28, "bValues", 27, 0x1F, 1, 7},     {29, "tStop", 30, 0x03, 3, 7},      {30, "bStop", 29, 0x13, 6, 7},
    {31, "tCream", 32, 0x03, 4, 7},      {32, "bCream", 31, 0x13, 5, 7},     {33, "tFinish", 34, 0x03, 3, 6},
    {34, "bFinish", 33, 0x13, 6, 6},     {35, "tGlue", 36, 0x03, 4, 7},      {36, "bGlue", 35, 0x13, 5, 7},
    {37, "tTest", 38, 0x03, 1, 7},       {38, "bTest", 37, 0x13, 1, 7},      {39, "tKeepout", 40, 0x0F, 11, 4},
    {40, "bKeepout", 39, 0x1F, 11, 1},   {41, "tRestrict", 42, 0x0F, 10, 4}, {42, "bRestrict", 41, 0x1F, 10, 1},
    {43, "vRestrict", 0, 0x0F, 10, 2},   {44, "Drills", 0, 0x03, 1, 7},      {45, "Holes", 0, 0x03, 1, 7},
    {46, "Milling", 0, 0x03, 1, 3},      {47, "Measures", 0, 0x03, 1, 7},    {48, "Document", 0, 0x0F, 1, 7},
    {49, "Reference", 0, 0x0F, 1, 7},    {51, "tDocu", 52, 0x0F, 1, 7},      {52, "bDocu", 51, 0x1F, 1, 7},
};
}  // namespace LayerManagerDefaults

namespace Layers {

LayerManager::LayerManager(QWidget* parent) : QWidget(parent)
{
  for (const auto& row : LayerManagerDefaults::Rows)
    layers[row.number] = {row.partner, row.flags, row.fill, row.colour, QString::fromLatin1(row.name)};
}

LayerManager::~LayerManager() = default;

void LayerManager::SetDrawing(const oDrawing* drawing)
{
  if (drawing) {
    auto& list = const_cast<cObjectList&>(drawing->GetLayers());
    for (cObjectListIterator it(list); oAny* object = it.Current(); it.Next()) {
      const oLayer* layer = object->ToLayer();
      if (!layer)
        continue;
      const uint8_t number = uint8_t(layer->GetLayer());
      const auto known = layers.find(number);
      LayerDefinition entry = known != layers.end() ? known->second : LayerDefinition{0, 0x0F, 0, 0, QString()};
      entry.fill = uint8_t(layer->GetFill());
      entry.colour = uint8_t(layer->GetColour());
      entry.name = layer->GetName();
      layers[number] = entry;
    }
  }
  ReadPresets();
}

void LayerManager::ReadPresets()
{
  static const QRegularExpression digits(QStringLiteral("(\\d+)"));
  presets.clear();
  for (int n = 1;; ++n) {
    const QString value = KelvoRc.GetString(QStringLiteral("Brd.CommandPopup.Display.%1").arg(n), QString());
    if (value.isEmpty())
      break;
    const int separator = value.indexOf(QLatin1Char(';'));
    const QString name = separator >= 0 ? value.left(separator) : value;
    QStringList numbers;
    for (auto match = digits.globalMatch(value.mid(std::max(separator, 0))); match.hasNext();)
      numbers << match.next().captured(1);
    presets[name] = numbers;
  }
}

QStringList LayerManager::GetPresetNames() const
{
  QStringList names;
  for (const auto& preset : presets)
    if (!preset.second.isEmpty())
      names << preset.first;
  return names;
}

QPixmap LayerManager::MakeIcon(int colour, int fill) const
{
  return MakeLayerSwatch(iconSize, colour, fill, palette);
}

Layers_Ui::LayerInfo LayerManager::MakeLayerInfo(unsigned layer) const
{
  const auto entry = layer <= 255 ? layers.find(uint8_t(layer)) : layers.end();
  if (entry == layers.end())
    return {QString::number(layer), MakeIcon(0, 0), QString()};
  return {QString::number(layer), MakeIcon(entry->second.colour, entry->second.fill), entry->second.name};
}

void LayerManager::SelectPresetLayers(const QString& preset, const std::vector<unsigned>& given)
{
  const auto found = presets.find(preset);
  const QStringList presetLayers = found != presets.end() ? found->second : QStringList();
  std::vector<Layers_Ui::LayerInfo> rows;
  for (unsigned layer : given)
    if (!presetLayers.contains(QString::number(layer), Qt::CaseInsensitive))
      rows.push_back(MakeLayerInfo(layer));
  for (const QString& number : presetLayers)
    rows.push_back(MakeLayerInfo(number.toUInt()));
  OnNewLayerSelection(rows);
}

void LayerManager::SetSelection(const std::vector<unsigned>& numbers)
{
  selection.clear();
  for (unsigned layer : numbers)
    if (layer <= 255 && layers.count(uint8_t(layer)))
      selection << MakeLayerInfo(layer);
}

std::vector<unsigned> LayerManager::GetSelectedNumbers() const
{
  std::vector<unsigned> numbers;
  for (const Layers_Ui::LayerInfo& row : selection)
    numbers.push_back(row.number.toUInt());
  return numbers;
}

int LayerManager::OpenLayerDialog()
{
  setWindowModality(Qt::WindowModal);
  chooser = new EditLayersDialog(this);
  connect(chooser, &EditLayersDialog::NewLayerSelection, this, &LayerManager::OnNewLayerSelection);
  connect(chooser, &EditLayersDialog::LayersDialogCanceled, this, &LayerManager::OnLayersDialogCanceled);
  for (const auto& layer : layers)
    chooser->AddLayer(MakeLayerInfo(layer.first));
  chooser->SetPresets(&presets);
  for (const Layers_Ui::LayerInfo& row : selection)
    chooser->SelectLayer(row.number);
  return chooser->exec();
}

void LayerManager::ReleaseChooser()
{
  if (chooser)
    chooser->deleteLater();
  chooser = nullptr;
}

void LayerManager::OnNewLayerSelection(std::vector<Layers::Layers_Ui::LayerInfo>& SelectedLayers)
{
  selection = QVector<Layers_Ui::LayerInfo>(SelectedLayers.begin(), SelectedLayers.end());
  ReleaseChooser();
  emit LayersSelected();
}

void LayerManager::OnLayersDialogCanceled()
{
  ReleaseChooser();
  emit SelectionCanceled();
}

}  // namespace Layers
