// Boards of the device, signal and group list tests, written in the board file format:
// the tests give the packages, elements, signals, net classes, groups and plain
// objects, the fixture adds the layers and the frame of the file. The grid is in
// millimetres; layer 17 (pads) can be left out of the shown layers.
#pragma once

#include "UI/kelvobasemodel.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_signal.h"

#include "manager_board.h"
#include "message_answers.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QString>
#include <QStringList>

#include <memory>

namespace BoardModels {

struct tParts {
  QString packages;
  QString elements;
  QString signalList;
  QString classes;
  QString groups;
  QString plain;
};

inline QString BoardText(const tParts& parts)
{
  QString layers;
  for (const auto& layer : {std::make_pair(1, "Top"), std::make_pair(16, "Bottom"), std::make_pair(17, "Pads"),
                            std::make_pair(18, "Vias"), std::make_pair(19, "Unrouted"),
                            std::make_pair(21, "tPlace"), std::make_pair(25, "tNames"),
                            std::make_pair(27, "tValues"), std::make_pair(51, "tDocu")})
    layers += ManagerBoard::Layer(layer.first, layer.second);
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n"
                        "<kelvo version=\"9.6.2\">\n<drawing>\n"
                        "<grid distance=\"1\" unitdist=\"mm\" unit=\"mm\" style=\"lines\" multiple=\"1\" "
                        "display=\"no\" altdistance=\"0.1\" altunitdist=\"mm\" altunit=\"mm\"/>\n<layers>\n") +
         layers + QStringLiteral("</layers>\n<board>\n<plain>\n") + parts.plain +
         QStringLiteral("</plain>\n<libraries>\n<library name=\"fix\">\n<packages>\n") + parts.packages +
         QStringLiteral("</packages>\n</library>\n</libraries>\n<designrules name=\"r\">\n"
                        "<param name=\"layerSetup\" value=\"(1*16)\"/>\n</designrules>\n<classes>\n") +
         parts.classes + QStringLiteral("</classes>\n<groups>\n") + parts.groups +
         QStringLiteral("</groups>\n<elements>\n") + parts.elements + QStringLiteral("</elements>\n<signals>\n") +
         parts.signalList + QStringLiteral("</signals>\n</board>\n</drawing>\n</kelvo>\n");
}

// A two-contact package "P" (a pad and an SMD) and others the tests name.
inline QString TwoContactPackage()
{
  return QStringLiteral("<package name=\"P\">\n"
                        "<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\" diameter=\"1.6\" shape=\"round\"/>\n"
                        "<smd name=\"2\" x=\"3\" y=\"0\" dx=\"1.27\" dy=\"0.635\" layer=\"1\"/>\n"
                        "<wire x1=\"-1\" y1=\"-1\" x2=\"4\" y2=\"-1\" width=\"0.2\" layer=\"21\"/>\n"
                        "<text x=\"0\" y=\"2\" size=\"1\" layer=\"25\">&gt;NAME</text>\n"
                        "</package>\n");
}

struct tLoaded {
  cMessageAnswers answers;
  std::unique_ptr<oDrawing> drawing;
  oBoard* board = nullptr;
  QString report;

  explicit tLoaded(const tParts& parts)
  {
    drawing.reset(LoadDrawingFromXml(QStringLiteral("models.brd"), BoardText(parts), &report));
    board = drawing ? drawing->GetBoard() : nullptr;
    EXPECT_TRUE(board) << report.toStdString();
  }

  oAny* Named(const cObjectList& list, const QString& name) const
  {
    for (oAny* entry : ManagerBoard::Entries(list))
      if (entry->GetName() == name)
        return entry;
    return nullptr;
  }
  oElement* Element(const char* name) const
  {
    oAny* found = Named(board->GetElements(), QString::fromLatin1(name));
    return found ? found->ToElement() : nullptr;
  }
  oSignal* Signal(const char* name) const
  {
    oAny* found = Named(board->GetSignals(), QString::fromLatin1(name));
    return found ? found->ToSignal() : nullptr;
  }
  void SetLayerShown(int layer, bool shown)
  {
    uint8_t& flags = drawing->GetSettings().GetLayerInfo().flags[layer];
    flags = shown ? uint8_t(flags | 0x07) : uint8_t(flags & ~0x04);
  }
};

// Column 0 texts of the top-level rows.
inline QStringList ColumnTexts(const QAbstractItemModel& model, int column = 0, int role = Qt::DisplayRole)
{
  QStringList texts;
  for (int row = 0; row < model.rowCount(); ++row)
    texts << model.index(row, column).data(role).toString();
  return texts;
}

// Selects the top-level rows whose column-0 text is listed, in the order given.
inline void SelectRows(QItemSelectionModel& selection, const QStringList& texts)
{
  selection.clearSelection();
  const QAbstractItemModel& model = *selection.model();
  for (const QString& text : texts)
    for (int row = 0; row < model.rowCount(); ++row)
      if (model.index(row, 0).data().toString() == text)
        selection.select(model.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

}  // namespace BoardModels
