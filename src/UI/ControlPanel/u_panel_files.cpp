// What the file items of the control panel's tree say about their files: the summary
// column, the date and the description each kind reads from its file.
#include "UI/ControlPanel/u_panel_items.h"

#include "cam_ui/camexporterinterface.h"
#include "checks/designrules.h"
#include "kelvoassert.h"
#include "languages.h"
#include "model/o_designblock.h"
#include "model/scanfile.h"
#include "texttools.h"
#include "ulp/ul_main.h"

#include <QFile>
#include <QRegularExpression>

#include <memory>

namespace PanelFileState {
// A text file's description holds this many characters after its first line.
constexpr int textDescriptionLimit = 131072;
// A SPICE model's header block ends after this many lines.
constexpr int modelHeaderLimit = 101;
}  // namespace PanelFileState

void cPanelTreeFileDrawing::Setup()
{
  const QString description = ReadFileDescription(path);
  SetSummaryText(GetFirstPlainTextLine(description));
  // The summary stays with what the file itself says; the fallback text is used for the
  // description alone.
  SetDescription(description.isEmpty() ? fallback : description, false);
  ShowDate();
}

void cPanelTreeFileDbl::Setup()
{
  // A block loaded before is of the file as it was: the next preview loads it anew.
  delete block;
  block = nullptr;
  // Fills in the texts first, so they remain when the block can't be loaded or has no description
  // of its own.
  cPanelTreeFileDrawing::Setup();
  // Loaded just to read its description and freed on return; the block member stays null.
  const std::unique_ptr<oDesignblock> loaded(LoadDesignBlockFile(path, true));
  if (!loaded || loaded->GetDescription().isEmpty())
    return;
  SetDescription(loaded->GetDescription(), true);
  SetSummaryText(GetFirstPlainTextLine(loaded->GetDescription()));
  ShowDate();
}

void cPanelTreeFileCam::Setup()
{
  const QString description = GetCamJobDescription(path);
  if (description.isEmpty()) {
    SetSummaryText(TR("Unknown file format"));
    SetDescription(QStringLiteral("Unknown file format"), false);
    SetDateText(QString());
    return;
  }
  SetSummaryText(GetFirstPlainTextLine(description));
  SetDescription(description, false);
  ShowDate();
}

void cPanelTreeFileDru::Setup()
{
  cDesignRules rules;
  // An unreadable file leaves the item's texts as they were.
  if (!rules.ReadDruFile(path))
    return;
  SetSummaryText(GetFirstPlainTextLine(rules.GetDescription()));
  SetDescription(SelectLanguageText(rules.GetDescription()), false);
  ShowDate();
}

void cPanelTreeFileTxt::Setup()
{
  QFile file(path);
  SetSummaryText(QString());
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return;
  // The first line is read apart from the rest, so its length doesn't count against the limit.
  const QString first = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n'));
  QString text = first + QLatin1Char('\n') + QString::fromUtf8(file.read(PanelFileState::textDescriptionLimit));
  if (size > PanelFileState::textDescriptionLimit)
    text += QStringLiteral(" ...");
  SetDescription(text, false);
  ShowDate();
}

void cPanelTreeFileScr::Setup()
{
  QFile file(path);
  QString comment;
  if (file.open(QIODevice::ReadOnly)) {
    // Collects the leading lines that start with "#"; the first other line, even an empty one,
    // ends the comment.
    while (!file.atEnd()) {
      QByteArray line = file.readLine();
      while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
      const QString text = DecodeMixedUtf8(line.constData());
      if (!text.startsWith(QLatin1Char('#')))
        break;
      comment += text.mid(1);
    }
  }
  // Lines are joined without a break, and only a written "\n" makes one: "# Setup\n" followed by
  // "# grid" gives " Setup<br> grid".
  comment.replace(QLatin1String("\\n"), QLatin1String("<br>"));
  SetSummaryText(GetFirstPlainTextLine(comment));
  SetDescription(comment, false);
  SetDateText(QString());
}

void cPanelTreeFileUlp::Setup()
{
  cUlpRunScope scope;
  CreateUlpRunContext(scope, QStringList{path}, nullptr, nullptr);
  // The usage text has to be fetched while the run context exists, between its creation and
  // release.
  const QString usage = GetUlpUsageText(scope);
  ReleaseUlpRunContext(scope);
  SetSummaryText(GetFirstPlainTextLine(usage));
  SetDescription(usage, false);
  ShowDate();
}

void cPanelTreeFileMdl::Setup()
{
  static const QRegularExpression separator(QStringLiteral("^\\**$"));
  static const QRegularExpression header(QStringLiteral("^\\*+\\ *(.+)$"));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return;
  QStringList lines;
  while (!file.atEnd() && lines.size() < PanelFileState::modelHeaderLimit) {
    const QString line = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    // Tested before the header pattern, which would also match "***" and capture its last star as
    // text. Empty or all-star lines are skipped at the top and end the block once text was found.
    if (separator.match(line).hasMatch()) {
      if (lines.isEmpty())
        continue;
      break;
    }
    // Takes the text after the stars and blanks: "** NPN model" gives "NPN model". A line that
    // doesn't start with a star ends the block.
    const QRegularExpressionMatch match = header.match(line);
    if (!match.hasMatch())
      break;
    lines << match.captured(1);
  }
  if (lines.isEmpty())
    return;
  SetSummaryText(lines.first());
  SetDescription(lines.join(QLatin1Char('\n')), false);
  ShowDate();
}
