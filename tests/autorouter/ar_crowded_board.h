// A board of three-pin signals on through-hole pads, crowded enough that connections
// fail after rip-ups; with or without a ground pour over the whole bottom.
#pragma once

#include "../model/board_file.h"
#include "ar_board_text.h"

#include <QString>

#include <random>
#include <utility>
#include <vector>

// Signals of three through-hole pads each, the pads spread over a 5.08 mm grid eight
// columns wide in an order the seed gives: crowded enough that connections fail after
// rip-ups, so that the jobs restore their best results. With the pour, GND has four more
// pads and a pour over the whole bottom.
inline QString CrowdedThreePinBoardText(bool pour, uint32_t seed, int signalCount = 16)
{
  const int pads = 3 * signalCount + (pour ? 4 : 0);
  const int columns = 8, rows = (3 * signalCount + 4 + columns - 1) / columns;
  const double width = 5.08 * (columns + 1), height = 5.08 * (rows + 1);
  return BoardFileTest::BoardDocument([&](const QString& empty) {
    QString body = empty;
    body.replace(QLatin1String("<plain>\n</plain>\n"), ArOutlinePlainText(width, height));
    body.replace(
        QLatin1String("<libraries>\n</libraries>\n"),
        QStringLiteral("<libraries>\n<library name=\"fix\">\n<packages>\n<package name=\"TH\">\n"
                       "<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\" diameter=\"1.6\" shape=\"round\"/>\n"
                       "</package>\n</packages>\n</library>\n</libraries>\n"));
    std::vector<std::pair<double, double>> spots;
    for (int i = 0; i < columns; ++i)
      for (int j = 0; j < rows; ++j)
        spots.emplace_back(5.08 + i * 5.08, 5.08 + j * 5.08);
    std::mt19937 random(seed);
    for (size_t i = spots.size() - 1; i > 0; --i)
      std::swap(spots[i], spots[random() % (i + 1)]);
    QString elements = QStringLiteral("<elements>\n");
    for (int k = 0; k < pads; ++k)
      elements += QStringLiteral(
                      "<element name=\"E%1\" library=\"fix\" package=\"TH\" value=\"\" x=\"%2\" y=\"%3\"/>\n")
                      .arg(k)
                      .arg(spots[size_t(k)].first)
                      .arg(spots[size_t(k)].second);
    QString signalText = QStringLiteral("<signals>\n");
    for (int i = 0; i < signalCount; ++i) {
      signalText += QStringLiteral("<signal name=\"S%1\">\n").arg(i);
      for (int j = 0; j < 3; ++j)
        signalText += QStringLiteral("<contactref element=\"E%1\" pad=\"1\"/>\n").arg(3 * i + j);
      signalText += QStringLiteral("</signal>\n");
    }
    if (pour) {
      signalText += QStringLiteral("<signal name=\"GND\">\n");
      for (int k = 3 * signalCount; k < pads; ++k)
        signalText += QStringLiteral("<contactref element=\"E%1\" pad=\"1\"/>\n").arg(k);
      signalText +=
          QStringLiteral("<polygon width=\"0.3\" layer=\"16\" isolate=\"0.3\"><vertex x=\"1\" y=\"1\"/>"
                         "<vertex x=\"%1\" y=\"1\"/><vertex x=\"%1\" y=\"%2\"/>"
                         "<vertex x=\"1\" y=\"%2\"/></polygon>\n</signal>\n")
              .arg(width - 1)
              .arg(height - 1);
    }
    body.replace(QLatin1String("<elements>\n</elements>\n"), elements + QStringLiteral("</elements>\n"));
    body.replace(QLatin1String("<signals>\n</signals>\n"), signalText + QStringLiteral("</signals>\n"));
    return body;
  });
}
