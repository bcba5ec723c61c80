/*
 * Collects the settings of one legacy section in plain fields and builds a JSON output from them
 * on request. The device name decides everything: SetDevice stores it and refreshes the mark, and
 * ToJson runs the same two device tests to choose the kind of output. The item itself adds nothing
 * to the JSON job, since GetJson returns an empty object and SetJson ignores its input.
 */
#include "cam_ui/UI/treewidgetitem/detail/twioldcamjobdetail.h"

#include "dialogs/widgets/unitconverter.h"

#include <QIcon>
#include <QJsonArray>
#include <QLabel>
#include <QStringList>
#include <QTreeWidget>

TWIOldCamJobDetail::TWIOldCamJobDetail(const QJsonObject&, QTreeWidgetItem* container)
    : Job(CamItemOldCamDetail, container)
{
  setText(0, QString());
}

void TWIOldCamJobDetail::SetJson(const QJsonObject&) {}

QJsonObject TWIOldCamJobDetail::GetJson() const
{
  return QJsonObject();
}

void TWIOldCamJobDetail::ConvertUnits(const UnitConverterPair&) {}

void TWIOldCamJobDetail::SetSectionName(const QString& name)
{
  sectionName = name;
  setText(0, name);
}

void TWIOldCamJobDetail::SetDevice(const QString& name)
{
  device = name;
  // The mark depends on the device just stored, so the assignment has to come first.
  UpdateConvertibleMark();
}

bool TWIOldCamJobDetail::IsGerberDevice() const
{
  static const QStringList names = {QStringLiteral("GERBER_RS274X"), QStringLiteral("GERBER_RS274X_24"),
                                    QStringLiteral("GERBER_RS274X_26"), QStringLiteral("GERBER_RS274X_33MM")};
  // The listed names are upper case, so the device is raised to match: "gerber_rs274x_24" is
  // found. The whole name must agree; a mere prefix is not enough.
  return names.contains(device.toUpper(), Qt::CaseSensitive);
}

bool TWIOldCamJobDetail::IsExcellonDevice() const
{
  static const QStringList names = {QStringLiteral("EXCELLON"), QStringLiteral("EXCELLON_24"),
                                    QStringLiteral("EXCELLON_26")};
  return names.contains(device.toUpper(), Qt::CaseSensitive);
}

bool TWIOldCamJobDetail::UpdateConvertibleMark()
{
  // The flag is set even while the item is outside a view. Then no mark is drawn, and a later call
  // has to add it once the item is in the tree.
  convertible = IsGerberDevice() || IsExcellonDevice();
  QTreeWidget* view = treeWidget();
  if (convertible && view) {
    QLabel* mark = new QLabel(view);
    // Transparent: the mark lies over the section's name (see Job::SetIconWidget).
    mark->setStyleSheet(QStringLiteral("padding-right: 15px; background: transparent;"));
    mark->setPixmap(QIcon(CamUpdateIconPath()).pixmap(20, 20, QIcon::Normal, QIcon::Off));
    mark->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The view takes ownership of the label and deletes the widget it replaces, so repeated calls
    // do not pile up marks.
    view->setItemWidget(this, 0, mark);
  }
  return convertible;
}

QJsonObject TWIOldCamJobDetail::ToJson(const UnitConverterPair& converter) const
{
  if (IsGerberDevice()) {
    QJsonArray numbers;
    // QJsonValue has no constructor for unsigned int, and the bare number would be ambiguous;
    // qint64 holds the full range.
    for (unsigned int layer : layers)
      numbers.append(qint64(layer));
    // Polarity, outline, milling and file function are fixed here, as the section has no fields
    // for them. The section name serves as both name and description.
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("gerber_layer")},
        {QStringLiteral("name"), sectionName},
        {QStringLiteral("filename_format"), outputFile},
        {QStringLiteral("layers"), numbers},
        {QStringLiteral("polarity"), QStringLiteral("positive")},
        {QStringLiteral("board_outline"), false},
        {QStringLiteral("milling"), false},
        {QStringLiteral("config"),
         QJsonObject{{QStringLiteral("file_function"), QStringLiteral("Other")},
                     {QStringLiteral("description"), sectionName}}},
        {QStringLiteral("advanced_options"),
         QJsonObject{{QStringLiteral("mirror"), mirror},
                     {QStringLiteral("rotate"), rotate},
                     {QStringLiteral("upside_down"), upsideDown},
                     {QStringLiteral("offset_x"), converter.ToDisplay(offsetX)},
                     {QStringLiteral("offset_y"), converter.ToDisplay(offsetY)}}}};
  }
  if (IsExcellonDevice()) {
    // A drill station's section names no span the JSON job could keep: the file covers
    // the whole board with every kind of drill.
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("excellon")},
        {QStringLiteral("name"), sectionName},
        {QStringLiteral("filename_format"), outputFile},
        {QStringLiteral("layers"), QJsonObject{{QStringLiteral("from"), 1}, {QStringLiteral("to"), 16}}},
        {QStringLiteral("drills"), QJsonObject{{QStringLiteral("VIA"), true},
                                               {QStringLiteral("NPTH"), true},
                                               {QStringLiteral("PTH"), true}}}};
  }
  return QJsonObject();
}
