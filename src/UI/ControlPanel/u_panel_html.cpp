// The HTML of the preview panes for design files and library contents: pictures of
// boards, sheets, device sets, packages and symbols, the sheet table, the device list
// and the links that switch sheets and devices or start ADD in an open editor.
#include "UI/ControlPanel/u_panel_items.h"

#include "commands/commands.h"
#include "controls/iconset.h"
#include "directories.h"
#include "editor/drawingimages.h"
#include "editor/editorwindow.h"
#include "editor/windowfiles.h"
#include "files.h"
#include "geometry/units.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "model/layerset.h"
#include "model/o_designblock.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_grid.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_module.h"
#include "model/o_package3d.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_symbol.h"
#include "operations/async/assetthumbnailmanager.h"
#include "texttools.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/ControlPanel/u_panel_display.h"
#include "UI/ControlPanel/u_panel_objects.h"
#include "urns.h"
#include "webapi/libraryservice.h"

#include <QDesktopServices>
#include <QPixmap>
#include <QStatusBar>
#include <QTextCursor>

#include <algorithm>

namespace PanelHtmlState {
// Shared by all library items, so that the redisplay slots need no arguments.
QString currentDeviceKey;
// Each name is set by the view that shows its kind and read back by the matching slot without
// arguments. An empty name means that there is nothing of that kind to draw again.
QString currentPackageName;
QString currentSymbolName;
QString currentPackage3dName;

// The pictures are drawn with one fixed set, the range 1 to 255, not with the layers an editor
// window happens to show.
cLayerSet AllLayers()
{
  cLayerSet layers;
  layers.InsertRange(1, 255);
  return layers;
}

QPixmap Render(oAny* object, int width, int height, bool scaleBar, const char* palette)
{
  // Read only: a stored default would become the editor's palette too. The defaults are
  // the editors' own, a white schematic and a black board.
  const QString key = QLatin1String(palette);
  // A key other than "Sch.Palette" falls back to 0, so a further palette with another default
  // needs its own case here.
  const int fallback = key == QLatin1String("Sch.Palette") ? 1 : 0;
  return RenderObjectPixmap(object, width, height, true, true, scaleBar, KelvoRc.GetInt(key, fallback, false), false,
                            AllLayers(), 0, 0, 0, 0, false);
}

// Removes the connections of both signals, whichever item made them, and makes none itself: the
// callers connect their own slots straight afterwards. Without this step a second display would
// leave two connections and one click would run the slot twice. The pane must not be null.
void Reconnect(cAbsPanelDisplay* pane)
{
  QObject::disconnect(pane, &cTextBrowser::HyperlinkClicked, nullptr, nullptr);
  QObject::disconnect(pane, &cAbsPanelDisplay::Resized, nullptr, nullptr);
}

QString Headline(const QString& description)
{
  return GetFirstPlainTextLine(description);
}

// Name and version on the left, the library's file name on the right.
QString ObjectHeader(const QString& name, const QString& urn, bool modified, const QString& libraryPath)
{
  // The modified mark is passed on only for an object with a URN; without one the flag is ignored.
  return QStringLiteral("<table width=100%><tr><td><b>") + name.toHtmlEscaped() +
         FormatAssetVersionText(urn, !urn.isEmpty() && modified, true) + QStringLiteral("</b></td><td align=right>") +
         GetFileNamePart(libraryPath) + QStringLiteral("</td></tr></table><hr>");
}

// The link reads "CP_ADD " and the encoded name. The slots for devices, packages and symbols
// recognise that prefix, cut it off and decode the rest before they queue the ADD command.
QString AddLink(const QString& name)
{
  return QStringLiteral("<a href=\"CP_ADD ") + EncodeLinkText(name) + QStringLiteral("\">ADD</a>");
}

bool NaturalLess(const QString& a, const QString& b)
{
  return MakeNaturalSortKey(a) < MakeNaturalSortKey(b);
}
}  // namespace PanelHtmlState

// ---- Link texts

QString EncodeLinkText(const QString& text)
{
  // A quote would end the href attribute early and a colon would be taken for the separator
  // between the parts of a device link. For example, the name A:B becomes A&colon;B, so that
  // splitting the link at its colons keeps the name whole.
  QString encoded = text;
  encoded.replace(QLatin1Char('"'), QLatin1String("&quot;"));
  encoded.replace(QLatin1Char(':'), QLatin1String("&colon;"));
  return encoded;
}

// Reverses EncodeLinkText(). Text cut from a link must be split at its colons before it is
// decoded, since decoding brings back the colons that belong to the names.
QString DecodeLinkText(const QString& text)
{
  QString decoded = text;
  decoded.replace(QLatin1String("&quot;"), QLatin1String("\""));
  decoded.replace(QLatin1String("&colon;"), QLatin1String(":"));
  return decoded;
}

// An empty URL gives a null string, which the sheet views take as "no link: show the current sheet
// again". DecodeReserved turns escapes of characters that a URL does not allow, such as %22 for
// the quote, back into the characters.
QString GetLinkText(const QUrl& url)
{
  return url.isEmpty() ? QString() : url.toString(QUrl::DecodeReserved);
}

// ---- Schematics

QString BuildSheetPreview(const QUrl& LinkUrl, cSheetID& currentSheet, oDrawing* drawing, int divisor)
{
  // Returns the HTML for one sheet and its sheet table, and changes currentSheet in the caller. An
  // empty link keeps the current sheet, a "sheet:" link selects another one, and any other link is
  // opened outside with an empty string as the result. A null drawing stands for the cached
  // preview drawing, which the caller must have loaded before.
  const QString text = GetLinkText(LinkUrl);
  const QString sheetLink = QStringLiteral("sheet:");
  if (!text.isEmpty() && !text.startsWith(sheetLink)) {
    QDesktopServices::openUrl(LinkUrl);
    return QString();
  }
  if (!drawing)
    drawing = GetPreviewDrawing();
  oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
  if (!schematic)
    return NoPreviewBlock();
  // A sheet text that cannot be read selects number 0, which lies below the numbers from 1 used in
  // the table. The lookup that follows then has its fallback to sheet 1.
  if (!text.isEmpty() && !currentSheet.FromString(text.mid(sheetLink.size())))
    currentSheet = cSheetID(0, QString());
  oSheet* sheet = schematic->GetSheetByID(currentSheet);
  // The remembered sheet may be gone from the drawing. Sheet 1 outside the modules takes its
  // place, unless that was the sheet just looked for: then a second search would fail as well.
  // After this block currentSheet names the sheet that is pictured.
  if (!sheet) {
    const cSheetID first(1, QString());
    if (currentSheet == first)
      return NoPreviewBlock();
    currentSheet = first;
    sheet = schematic->GetSheetByID(currentSheet);
    if (!sheet)
      return NoPreviewBlock();
  }
  QString html;
  int width = 0;
  int height = 0;
  cPanelDisplay* pane = cPanelDisplay::Instance();
  // Without a pane or without room for a picture the image is left out, but the description and
  // the table are still built.
  if (pane && GetPreviewArea(SheetPreviewReservedHeight, width, height)) {
    // The divisor shares the width between pictures side by side: 800 with a divisor of 2 leaves
    // 400. The lower limit of 1 rules out a division by zero.
    width /= std::max(1, divisor);
    FitPreviewToBox(sheet->GetBoundingBox(), width, height);
    // The picture is registered under its name before the caller sets the HTML that refers to it,
    // so that the pane can find it when it lays out the text.
    pane->AddImage(QStringLiteral("CP_sheet.xpm"), PanelHtmlState::Render(sheet, width, height, false, "Sch.Palette"));
    html = QStringLiteral("<img src=CP_sheet.xpm><p>");
  }
  const int unit = drawing->GetGrid().GetUnit();
  QString rows;
  // Adds one table row and shades it if it is the current sheet. It reads currentSheet by
  // reference, so it must run after the fallback above has settled that value. A sheet with an
  // empty bounding box gets an empty size cell.
  auto addRow = [&](oSheet* row, const cSheetID& id, const QString& label) {
    const cBox box = row->GetBoundingBox();
    rows += QStringLiteral("<tr");
    if (id.number == currentSheet.number && id.module == currentSheet.module)
      rows += QStringLiteral(" bgcolor=#EEEEEE");
    rows += QStringLiteral("><td><a href=\"sheet:") + id.ToString() + QStringLiteral("\">") + label +
            QStringLiteral("</a></td><td>") +
            (box.IsEmpty() ? QString() : FormatSize(int(box.right) - box.left, int(box.top) - box.bottom, unit)) +
            QStringLiteral("</td><td><nobr>") + PanelHtmlState::Headline(row->GetDescription()) +
            QStringLiteral("</nobr></td></tr>");
  };
  // Sheets are counted from 1. Those of the schematic itself have an empty module name in their
  // ID, which tells sheet 1 of the schematic from sheet 1 of a module.
  for (int number = 1; number <= schematic->GetSheetCount(); ++number)
    addRow(schematic->GetSheet(number), cSheetID(number, QString()), QStringLiteral("Sheet %1").arg(number));
  // The sheets of each module follow with their own numbering: sheet 2 of a module PWR is labelled
  // "PWR: 2" and its ID carries the module's name.
  ForEachObject(schematic->GetModules(), [&](oAny* object) {
    auto* module = static_cast<oModule*>(object);
    for (int number = 1; number <= module->GetSheetCount(); ++number)
      addRow(module->GetSheet(number), cSheetID(number, module->GetName()),
             module->GetName() + QStringLiteral(": ") + QString::number(number));
  });
  html += sheet->GetDescription() + QStringLiteral("<p>") +
          QStringLiteral("<table cellspacing=0 cellpadding=1><tr bgcolor=#D0D0D0><td width=60><b>Sheet</b></td><td><b>"
                         "Size</b></td><td><b>Description</b></td></tr>") +
          rows + QStringLiteral("</table>");
  return html;
}

// The base class goes first: it clears the connections, the list and the pane's text left by the
// previous item. The empty link then shows the sheet this item had last.
void cPanelTreeFileSch::Display()
{
  cPanelTreeFile::Display();
  DisplaySheet(QUrl());
}

// Connected to Resized, so that the current sheet is drawn again in the new size.
void cPanelTreeFileSch::DisplaySheet()
{
  DisplaySheet(QUrl());
}

void cPanelTreeFileSch::DisplaySheet(const QUrl& LinkUrl)
{
  cPanelDisplay* pane = cPanelDisplay::Instance();
  if (!pane)
    return;
  const QString text = GetLinkText(LinkUrl);
  // Links written by users are not followed from a schematic's view.
  if (text.isEmpty() || text.startsWith(QLatin1String("sheet:"))) {
    QString html = QStringLiteral("<html>") + GetDescription() + QStringLiteral("<p>");
    // BuildSheetPreview() is given no drawing below and takes the cached one, so this file has to
    // be loaded into the cache first.
    LoadPreviewDrawing(this);
    html += BuildSheetPreview(LinkUrl, currentSheet, nullptr, 1) + QStringLiteral("</html>");
    // This also drops the OpenLink() connection that the base Display() made, so a click reaches
    // DisplaySheet() alone.
    PanelHtmlState::Reconnect(pane);
    connect(pane, &cTextBrowser::HyperlinkClicked, this, QOverload<const QUrl&>::of(&cPanelTreeFileSch::DisplaySheet));
    connect(pane, &cAbsPanelDisplay::Resized, this, QOverload<>::of(&cPanelTreeFileSch::DisplaySheet));
    pane->setHtml(html);
  }
  pane->setSource(QUrl());
}

// ---- Design blocks

void cPanelTreeFileDbl::Display()
{
  cPanelTreeFile::Display();
  DisplayDbl(QUrl());
}

// Runs after a resize. It takes the whole way again, including the loading of the block.
void cPanelTreeFileDbl::DisplayDbl()
{
  DisplayDbl(QUrl());
}

void cPanelTreeFileDbl::DisplayDbl(const QUrl& LinkUrl)
{
  // The block is loaded even without a pane: the menu's paste entry asks what it holds.
  delete block;
  // The item owns its block. The old one has just been deleted, so pointers to its board or
  // schematic do not outlive a call, and a click on a sheet link or a resize loads the file anew.
  // A null block gives the "no preview" text below.
  block = LoadDesignBlockFile(path, false);
  cPanelDisplay* pane = cPanelDisplay::Instance();
  if (!pane)
    return;
  QString html = QStringLiteral("<html>");
  if (!block) {
    html += NoPreviewBlock();
  } else {
    // Stored without showing it, because the complete HTML, which contains the description, is set
    // at the end.
    SetDescription(block->GetDescription(), false);
    html += GetDescription() + QStringLiteral("<p>");
    oDrawing* board = block->GetBoardCount() > 0 ? block->GetBoard(0, false) : nullptr;
    oDrawing* schematic = block->GetSchematic(false);
    // Counts every board and the schematic. One part gets the full width; from two on, a table
    // with two cells is used, of which the right one shows the first board.
    const int parts = block->GetBoardCount() + (schematic ? 1 : 0);
    // The block's own schematic is passed on, so the cached preview drawing plays no part here.
    // Links are connected to this item only when a sheet table is shown. A block with just a board
    // keeps the link handler that the base Display() connected.
    auto sheetPart = [&](int divisor) {
      const QString text = BuildSheetPreview(LinkUrl, currentSheet, schematic, divisor);
      QObject::disconnect(pane, &cTextBrowser::HyperlinkClicked, nullptr, nullptr);
      connect(pane, &cTextBrowser::HyperlinkClicked, this, QOverload<const QUrl&>::of(&cPanelTreeFileDbl::DisplayDbl));
      return text;
    };
    if (parts < 2) {
      if (board)
        html += BuildBoardPreview(board, 1);
      else if (schematic)
        html += sheetPart(1);
    } else {
      // Both pictures are registered for one page, so each is built with a divisor of 2 and takes
      // half of the available width.
      html += QStringLiteral("<table style=\"width:100%\"><tr><td>");
      if (schematic)
        html += sheetPart(2);
      html += QStringLiteral("</td><td>");
      if (board)
        html += BuildBoardPreview(board, 2);
      html += QStringLiteral("</td></tr></table>");
    }
  }
  html += QStringLiteral("</html>");
  pane->setHtml(html);
  QObject::disconnect(pane, &cAbsPanelDisplay::Resized, nullptr, nullptr);
  // Connected even if no block could be loaded, so that a later resize tries the file again.
  connect(pane, &cAbsPanelDisplay::Resized, this, QOverload<>::of(&cPanelTreeFileDbl::DisplayDbl));
  pane->setSource(QUrl());
}

// ---- Libraries

void BuildLibraryHeader(const cPanelTreeFileLbr* item)
{
  // Shows what the tree item already knows, that is file name, version and description, without
  // loading the library's drawing.
  cPanelDisplay* pane = cPanelDisplay::Instance();
  if (!pane)
    return;
  const cLibraryUniqueIdentifier& location = item->GetLocation();
  const QString version = FormatVersionText(location.number, location.flag != 0, true);
  QString web;
  // Only a managed library has the URN from which the web address is made; for others the link is
  // left out.
  if (location.IsManaged())
    web = QStringLiteral("<div align=\"left\"><a href=\"%1\">View on Web</a></div>")
              .arg(GetLibraryEditorUrl(SplitAssetIdFromUrn(location.GetUrn())));
  pane->setHtml(QStringLiteral("<html><b>") + GetFileNamePart(item->GetPath(false, QString())) + version +
                QStringLiteral("</b><hr>") + item->GetDescription() + web + QStringLiteral("</html>"));
}

// Clearing the names makes the slots without arguments for devices, packages and symbols return at
// once. It also keeps a thumbnail that arrives late from replacing this page with a device view.
void cPanelTreeFileLbr::Display()
{
  cPanelTreeFile::Display();
  BuildLibraryHeader(this);
  PanelHtmlState::currentDeviceKey.clear();
  PanelHtmlState::currentPackageName.clear();
  PanelHtmlState::currentSymbolName.clear();
}

void cPanelTreeFileLbr::slotDisplayDevice(const QUrl& LinkUrl)
{
  slotDisplayDevice(GetLinkText(LinkUrl));
}

// Builds the link text of the device shown last and goes through the normal path again. With the
// key RES:R0805 and the 3D package CHIP the text is "device:RES:R0805:CHIP".
void cPanelTreeFileLbr::slotDisplayDevice()
{
  using namespace PanelHtmlState;
  if (currentDeviceKey.isEmpty())
    return;
  QString text = QStringLiteral("device:") + currentDeviceKey;
  if (!currentPackage3dName.isEmpty())
    text += QLatin1Char(':') + currentPackage3dName;
  slotDisplayDevice(text);
}

// Handles the three kinds of links of a device view. "CP_ADD " queues ADD in an open schematic
// editor, "device:" rebuilds the view, and everything else is opened outside. Clicks in the pane
// and in the device list both end here.
void cPanelTreeFileLbr::slotDisplayDevice(const QString& Name)
{
  using namespace PanelHtmlState;
  cPanelDisplay* pane = cPanelDisplay::Instance();
  cPanelDisplayList* list = cPanelDisplayList::Instance();
  const QString add = QStringLiteral("CP_ADD ");
  if (Name.startsWith(add)) {
    // The editor is looked up at the time of the click, since it may have been closed after the
    // link was shown. The library's path is appended after "@", so that ADD takes the device from
    // this library.
    if (cEditorWindow* window = FirstPanelEditor(".sch"))
      window->QueueCommandWithName(cmdAdd, DecodeLinkText(Name.mid(add.size())) + QLatin1Char('@') +
                                               GetPath(false, QString()));
  } else if (!Name.startsWith(QLatin1String("device:"))) {
    QDesktopServices::openUrl(QUrl(Name));
  } else if (LoadPreviewDrawing(this)) {
    if (list)
      list->show();
    // BuildDeviceSetView() uses the content library without testing it, so this check is its
    // precondition.
    if (GetPreviewDrawing()->GetContentLibrary())
      BuildDeviceSetView(Name);
    // The pane and the list both carry device links and both depend on their size, so each one
    // that exists gets the same two connections.
    for (cAbsPanelDisplay* each : {static_cast<cAbsPanelDisplay*>(pane), static_cast<cAbsPanelDisplay*>(list)}) {
      if (!each)
        continue;
      Reconnect(each);
      connect(each, &cTextBrowser::HyperlinkClicked, this,
              QOverload<const QUrl&>::of(&cPanelTreeFileLbr::slotDisplayDevice));
      connect(each, &cAbsPanelDisplay::Resized, this, QOverload<>::of(&cPanelTreeFileLbr::slotDisplayDevice));
    }
  }
  if (pane)
    pane->setSource(QUrl());
  if (list)
    list->setSource(QUrl());
}

// Draws the device set named in a text of the form device:set:device:3d, where the last two parts
// may be missing. It fills the pane with pictures and attributes and the list with one row for
// each variant, then asks for the 3D thumbnail if it still lacks one.
void cPanelTreeFileLbr::BuildDeviceSetView(const QString& text)
{
  using namespace PanelHtmlState;
  const oLibrary* library = GetPreviewDrawing()->GetContentLibrary();
  const QStringList parts = text.mid(int(qstrlen("device:"))).split(QLatin1Char(':'));
  const QString setName = DecodeLinkText(parts.value(0));
  QString requested = parts.size() > 1 ? DecodeLinkText(parts[1]) : QString();
  const QString requested3d = parts.size() > 2 ? DecodeLinkText(parts[2]) : QString();
  // The thumbnail belongs to one 3D package and is dropped when the request names another or none.
  // A request for the same name keeps it, which is how a finished download gets from
  // slotDisplayPackage3dThumbnail() into the page. The mark of a refused download goes only when
  // the name changes.
  if (requested3d.isNull() || requested3d != currentPackage3dName) {
    thumbnail = QImage();
    if (requested3d != currentPackage3dName)
      thumbnailRefused.clear();
    currentPackage3dName = requested3d;
  }
  oDeviceSet* set = library->FindDeviceSet(setName);
  if (set) {
    cPanelDisplay* pane = cPanelDisplay::Instance();
    cPanelDisplayList* list = cPanelDisplayList::Instance();
    const QString header = ObjectHeader(set->GetName(), set->GetUrn(), set->IsLocallyModified(), path);
    currentPackageName.clear();
    // The key starts as the set's name alone. It is extended below once the selected variant turns
    // out to have a package.
    currentDeviceKey = set->GetName();
    const bool schematicOpen = FirstPanelEditor(".sch") != nullptr;
    const int side = GetObjectPreviewSize();
    QString devicePicture;
    QString packagePicture;
    QString packageText;
    const oDevice* selected = nullptr;
    QString selectedTechnology;
    QStringList rows;
    QString markedRow;
    for (oDevice* device : LibraryLists::Of<oDevice>(set->GetDevices())) {
      QStringList technologies = device->GetTechnologies();
      // Sorted, because without a requested device the first technology of the first device is the
      // one selected.
      std::sort(technologies.begin(), technologies.end());
      for (const QString& technology : technologies) {
        const QString fullName = device->GetFullName(technology, false);
        if (requested.isEmpty())
          requested = fullName;
        QString addCell;
        const bool isSelected = fullName == requested;
        if (isSelected) {
          selected = device;
          selectedTechnology = technology;
          devicePicture = QStringLiteral("<img src=CP_device.xpm>");
          // The picture shows the whole set, not the single variant. It is drawn only for the
          // selected variant, so a set with many rows is still rendered once.
          if (pane)
            pane->AddImage(QStringLiteral("CP_device.xpm"), Render(set, side, side, false, "Sch.Palette"));
          if (oPackage* package = device->GetPackage()) {
            packagePicture = QStringLiteral("<img src=CP_package.xpm>");
            // Half the height of the device picture, as the description and the attributes stand
            // below it in the same cell.
            if (pane)
              pane->AddImage(QStringLiteral("CP_package.xpm"), Render(package, side, side / 2, true, "Brd.Palette"));
            packageText = package->GetDescription();
            currentDeviceKey = set->GetName() + QLatin1Char(':') + fullName;
          }
          if (schematicOpen)
            addCell = AddLink(fullName);
        }
        // The link is left open on purpose. A row with a 3D package adds its name as a third part
        // before closing the quote, a row without one closes it at once.
        const QString deviceLink = QStringLiteral("<tr><td valign=middle><a href=\"device:") +
                                   EncodeLinkText(set->GetName()) + QLatin1Char(':') + EncodeLinkText(fullName);
        const QList<oPackage3d*>& packages3d = device->GetPackages3d();
        if (!packages3d.isEmpty()) {
          if (list)
            list->AddImage(QStringLiteral("CP_package3d_icon.xpm"), SvgIcons::Package3d.pixmap(16, 16));
          for (const oPackage3d* package3d : packages3d) {
            // If the request named no 3D package, the first one met in this loop becomes the
            // current one and decides which row is marked from here on.
            if (currentPackage3dName.isEmpty())
              currentPackage3dName = package3d->GetName();
            const bool current = package3d->GetName() == currentPackage3dName;
            // A variant with several 3D packages has several rows; ADD appears just in the one
            // that is both selected and current.
            const QString cell = schematicOpen && current && isSelected ? AddLink(fullName) : QString();
            const QString mark = package3d->GetType() == QLatin1String("model")
                                     ? QStringLiteral("<img src='CP_package3d_icon.xpm'></img>")
                                     : QString();
            const QString row = deviceLink + QLatin1Char(':') + EncodeLinkText(package3d->GetName()) +
                                QStringLiteral("\">") + fullName.toHtmlEscaped() +
                                QStringLiteral("</a></td><td align=right valign=middle>") + cell +
                                QStringLiteral("</td><td valign=middle>") + package3d->GetName().toHtmlEscaped() +
                                QStringLiteral("</td><td align=center valign=middle style=\"padding-right: 10px; "
                                               "padding-left: 10px;\">") +
                                mark + QStringLiteral("</td><td valign=middle><nobr>") +
                                Headline(package3d->GetDescription()) + QStringLiteral("</nobr></td></tr>");
            rows << row;
            // The row is remembered by its text, not by its index, because sorting moves it.
            if (isSelected && current)
              markedRow = row;
          }
        } else {
          // A variant without 3D packages gets a single row with the name of its footprint, or
          // empty cells if it has no package.
          const oPackage* package = device->GetPackage();
          const QString row = deviceLink + QStringLiteral("\">") + fullName.toHtmlEscaped() +
                              QStringLiteral("</a></td><td align=right>") + addCell +
                              QStringLiteral("</td><td valign=middle>") +
                              (package ? package->GetName().toHtmlEscaped() : QString()) +
                              QStringLiteral("</td><td></td><td valign=middle><nobr>") +
                              (package ? Headline(package->GetDescription()) : QString()) +
                              QStringLiteral("</nobr></td></tr>");
          rows << row;
          if (isSelected)
            markedRow = row;
        }
      }
    }
    // The rows are compared as HTML. They all begin with the same markup and set name, so the
    // device name decides first. The shading may be added only afterwards: it would change the
    // beginning of one row and with it that row's place.
    std::stable_sort(rows.begin(), rows.end(), NaturalLess);
    const int marked = markedRow.isEmpty() ? -1 : rows.indexOf(markedRow);
    // Position 3 is just behind the "<tr" with which a row begins, so the row then starts with
    // "<tr bgcolor=#EEEEEE>".
    if (marked >= 0)
      rows[marked].insert(3, QStringLiteral(" bgcolor=#EEEEEE"));
    QString attributes;
    if (selected) {
      const QHash<QString, QString> values = selected->GetTechnologyAttributes(selectedTechnology, false, false);
      if (!values.isEmpty()) {
        QStringList names = values.keys();
        // A QHash has no defined order, so the names are sorted before they are listed.
        std::sort(names.begin(), names.end(), NaturalLess);
        attributes = QStringLiteral(
            "<table width=100%><tr bgcolor=#D0D0D0><td><b>Attribute</b></td><td><b>Value</b></td></tr>");
        for (const QString& name : names)
          attributes += QStringLiteral("<tr><td>") + name + QStringLiteral("</td><td>") + values.value(name) +
                        QStringLiteral("</td></tr>");
        attributes += QStringLiteral("</table>");
      }
    }
    QString part3d = QStringLiteral("<br/><hr>");
    if (const oPackage3d* package3d = library->FindPackage3d(currentPackage3dName)) {
      // There is no picture while the download is running. The text appears without it, and the
      // view is built again when the image has arrived.
      if (!thumbnail.isNull()) {
        if (pane)
          pane->AddImage(QStringLiteral("CP_package3d.xpm"), QPixmap::fromImage(thumbnail));
        part3d += QStringLiteral("<td><img src=CP_package3d.xpm></td>");
      }
      part3d += QStringLiteral("<br/><b>3D Package:  </b>") + currentPackage3dName +
                FormatAssetVersionText(package3d->GetUrn(), package3d->IsLocallyModified(), true) +
                QStringLiteral("<br/><b>Description:  </b>") + package3d->GetDescription();
    }
    if (pane)
      pane->setHtml(QStringLiteral("<html>") + header + set->GetDescription() +
                    QStringLiteral("<p><table cellspacing=0 cellpadding=1><tr><td colspan=3>") + devicePicture +
                    QStringLiteral("</td><td><table><tr><td>") + packagePicture +
                    QStringLiteral("</td></tr><tr><td align=center>") + packageText +
                    QStringLiteral("</td></tr><tr><td><br></td></tr><tr><td>") + attributes +
                    QStringLiteral("</td></tr></table></td></tr></table>") + part3d + QStringLiteral("</html>"));
    if (list) {
      list->setHtml(QStringLiteral("<html><table cellspacing=0 cellpadding=1><tr bgcolor=#D0D0D0><td colspan=2><b>"
                                   "Device</b></td><td><b>Footprint</b></td><td/><td><b>Description</b></td></tr>") +
                    rows.join(QString()) + QStringLiteral("</table></html>"));
      // Setting the HTML puts the cursor back to the start. It is moved down by the index of the
      // marked row plus 6, for example 9 lines for index 3, and the list then scrolls to it.
      QTextCursor cursor = list->textCursor();
      cursor.movePosition(QTextCursor::Down, QTextCursor::MoveAnchor, marked + 6);
      list->setTextCursor(cursor);
      list->ensureCursorVisible();
    }
  }
  // Comes last because it depends on the current 3D package, which the loop above may have chosen.
  RequestDeviceThumbnail();
}

// Starts a download only for a 3D package of type "model" that has no image yet and was not
// refused before. The refused name is what stops a failed download from being started again by
// each rebuild of the view.
void cPanelTreeFileLbr::RequestDeviceThumbnail()
{
  using namespace PanelHtmlState;
  const oDrawing* drawing = GetPreviewDrawing();
  const oLibrary* library = drawing ? drawing->GetContentLibrary() : nullptr;
  const oPackage3d* package3d = library ? library->FindPackage3d(currentPackage3dName) : nullptr;
  if (!package3d || package3d->GetType() != QLatin1String("model") || !thumbnail.isNull() ||
      thumbnailRefused == currentPackage3dName)
    return;
  cAssetThumbnailManager* manager = cAssetThumbnailManager::Instance();
  // Earlier downloads and their connections are ended first, so that an image meant for another 3D
  // package does not arrive as the one for the current package.
  manager->CancelAll();
  DisconnectThumbnails();
  thumbnailConnections[0] = connect(manager, &cAssetThumbnailManager::DownloadComplete, this,
                                    &cPanelTreeFileLbr::slotDisplayPackage3dThumbnail);
  thumbnailConnections[1] =
      connect(manager, QOverload<const QString&, const QString&>::of(&cAssetThumbnailManager::DownloadError), this,
              &cPanelTreeFileLbr::slotDisplayPackage3dThumbnailError);
  thumbnailConnections[2] =
      connect(manager, QOverload<int, const QString&>::of(&cAssetThumbnailManager::DownloadProgress), this,
              &cPanelTreeFileLbr::slotDisplayPackage3dThumbnailProgress);
  // Started after the connections are in place, so that no answer can be missed.
  manager->Download(package3d->GetUrn());
}

// Takes the image as that of the current 3D package without comparing the URN. This relies on
// RequestDeviceThumbnail(), which ends older downloads before it starts a new one.
void cPanelTreeFileLbr::slotDisplayPackage3dThumbnail(const QImage& Thumbnail, const QString& AssetUrn)
{
  Q_UNUSED(AssetUrn);
  using namespace PanelHtmlState;
  if (cControlPanel* panel = cControlPanel::Existing())
    panel->statusBar()->showMessage(QStringLiteral("Downloading Thumbnail Done"));
  thumbnail = Thumbnail;
  // A null image marks the name as refused. Without that the rebuild below would request the same
  // image again, over and over.
  if (thumbnail.isNull())
    thumbnailRefused = currentPackage3dName;
  DisconnectThumbnails();
  // The key is empty if a package, a symbol or the library itself was displayed meanwhile. The
  // image is then kept, but that page is not replaced.
  if (currentDeviceKey.isEmpty())
    return;
  QString text = QStringLiteral("device:") + currentDeviceKey;
  if (!currentPackage3dName.isEmpty())
    text += QLatin1Char(':') + currentPackage3dName;
  slotDisplayDevice(text);
}

void cPanelTreeFileLbr::slotDisplayMacro(const QUrl& LinkUrl)
{
  slotDisplayMacro(GetLinkText(LinkUrl));
}

void cPanelTreeFileLbr::slotDisplayMacro()
{
  if (!PanelHtmlState::currentPackageName.isEmpty())
    slotDisplayMacro(QStringLiteral("package:") + PanelHtmlState::currentPackageName);
}

// Works like the device slot, but shows one package and sends ADD to a board editor. If the
// package is not found, the pane keeps its text and only the connections are renewed.
void cPanelTreeFileLbr::slotDisplayMacro(const QString& Name)
{
  using namespace PanelHtmlState;
  cPanelDisplay* pane = cPanelDisplay::Instance();
  const QString add = QStringLiteral("CP_ADD ");
  const QString prefix = QStringLiteral("package:");
  if (Name.startsWith(add)) {
    if (cEditorWindow* window = FirstPanelEditor(".brd"))
      window->QueueCommandWithName(cmdAdd, DecodeLinkText(Name.mid(add.size())) + QLatin1Char('@') +
                                               GetPath(false, QString()));
  } else if (!Name.startsWith(prefix)) {
    QDesktopServices::openUrl(QUrl(Name));
  } else if (pane && LoadPreviewDrawing(this)) {
    const QString name = Name.mid(prefix.size());
    const oLibrary* library = GetPreviewDrawing()->GetContentLibrary();
    if (oPackage* package = library ? library->FindPackage(name) : nullptr) {
      // An empty device key also stops a late thumbnail from bringing the device view back.
      currentDeviceKey.clear();
      currentPackageName = name;
      const int side = GetObjectPreviewSize();
      pane->AddImage(QStringLiteral("CP_package.xpm"), Render(package, side, side, true, "Brd.Palette"));
      const QString addPart =
          FirstPanelEditor(".brd") ? QStringLiteral("<p>") + AddLink(name) : QString();
      pane->setHtml(QStringLiteral("<html>") +
                    ObjectHeader(package->GetName(), package->GetUrn(), package->IsLocallyModified(), path) +
                    package->GetDescription() + QStringLiteral("<p><img src=CP_package.xpm>") + addPart +
                    QStringLiteral("</html>"));
    }
    Reconnect(pane);
    connect(pane, &cTextBrowser::HyperlinkClicked, this, QOverload<const QUrl&>::of(&cPanelTreeFileLbr::slotDisplayMacro));
    connect(pane, &cAbsPanelDisplay::Resized, this, QOverload<>::of(&cPanelTreeFileLbr::slotDisplayMacro));
  }
  if (pane)
    pane->setSource(QUrl());
}

void cPanelTreeFileLbr::slotDisplaySymbol(const QUrl& LinkUrl)
{
  slotDisplaySymbol(GetLinkText(LinkUrl));
}

void cPanelTreeFileLbr::slotDisplaySymbol()
{
  if (!PanelHtmlState::currentSymbolName.isEmpty())
    slotDisplaySymbol(QStringLiteral("symbol:") + PanelHtmlState::currentSymbolName);
}

// Shows one symbol. ADD takes another way than for devices and packages: its target is the library
// editor, and the link is offered only while that editor has a current device set.
void cPanelTreeFileLbr::slotDisplaySymbol(const QString& Name)
{
  using namespace PanelHtmlState;
  cPanelDisplay* pane = cPanelDisplay::Instance();
  cEditorWindow* lbr = FirstPanelEditor(".lbr");
  // A symbol goes into the device set that this library's own window is editing.
  const bool mayAdd = lbr && lbr->ShowsFile(path) && lbr->GetDrawing() && lbr->GetDrawing()->GetCurrentDeviceSet();
  const QString add = QStringLiteral("CP_ADD ");
  const QString prefix = QStringLiteral("symbol:");
  if (Name.startsWith(add)) {
    // The name goes without "@" and a path, since the window already has this library open.
    if (mayAdd)
      lbr->QueueCommandWithName(cmdAdd, DecodeLinkText(Name.mid(add.size())));
  } else if (!Name.startsWith(prefix)) {
    QDesktopServices::openUrl(QUrl(Name));
  } else if (pane && LoadPreviewDrawing(this)) {
    const QString name = Name.mid(prefix.size());
    const oLibrary* library = GetPreviewDrawing()->GetContentLibrary();
    if (oSymbol* symbol = library ? library->FindSymbol(name) : nullptr) {
      currentDeviceKey.clear();
      currentSymbolName = name;
      const int side = GetObjectPreviewSize();
      // The image name is the same as in the package view. This works because each view registers
      // its own picture before it sets its HTML.
      pane->AddImage(QStringLiteral("CP_package.xpm"), Render(symbol, side, side, true, "Sch.Palette"));
      const QString addPart = mayAdd ? QStringLiteral("<p>") + AddLink(name) : QString();
      pane->setHtml(QStringLiteral("<html>") +
                    ObjectHeader(symbol->GetName(), symbol->GetUrn(), symbol->IsLocallyModified(), path) +
                    symbol->GetDescription() + QStringLiteral("<p><img src=CP_package.xpm>") + addPart +
                    QStringLiteral("</html>"));
    }
    Reconnect(pane);
    connect(pane, &cTextBrowser::HyperlinkClicked, this,
            QOverload<const QUrl&>::of(&cPanelTreeFileLbr::slotDisplaySymbol));
    connect(pane, &cAbsPanelDisplay::Resized, this, QOverload<>::of(&cPanelTreeFileLbr::slotDisplaySymbol));
  }
  if (pane)
    pane->setSource(QUrl());
}
