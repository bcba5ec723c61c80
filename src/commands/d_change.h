// CHANGE: gives clicked objects, or the group, a new value of one property.
#pragma once

#include "commands/commands.h"
#include "dialogs/u_dialog.h"

#include <QElapsedTimer>
#include <QString>
#include <QTreeWidgetItem>

class QCheckBox;
class QTreeWidget;
class QUrl;
class cAssetThumbnailViewer;
class cObjectViewer;
class cTextBrowser;
class oAny;
class oDevice;
class oElement;
class oPackage3d;
class oPart;

class cCmdChange : public cCommand
{
public:
  cCmdChange();
  void Finish() override;
  eCommandState Start() override;
  eCommandState AfterParameters() override;
  eCommandState QuotedParameter(const QString& text) override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;
  void Reset(bool first, bool discard) override;

  // The chosen property kind; 116 while none is chosen.
  int GetKind() const { return m_kind; }
  int GetPartMask() const { return m_partMask; }
  // Gives one object (or the group object) the current value of the current property
  // in one undo step.
  void ApplyToObject(oAny* object);

  // The code of the keyword that the word begins, or -1.
  static int FindKeyword(const QString& word);
  // The editor bits (board, schematic, symbol, footprint, device set) of a kind; 0 for
  // the kinds that check no editor here.
  static int GetKeywordEditors(int kind);

private:
  // Parses the pending value text into the drawing's settings; answers and remembers
  // whether the value is valid.
  bool ParsePending();
  // Parses a value for the kind; reports what the kind reports.
  bool ParseValue(int kind, const QString& text);
  void ChangeText(oAny* target);
  // Gives the part behind the target (a part, or an element of a board) the variant
  // name, or every part of the group in group mode.
  void ChangePackage(oAny* target, int kind);
  // The part of that name in the current schematic or module, else in the partner
  // schematic; null, after the message when asked to report, when there is none.
  oPart* FindPart(const QString& name, bool report);
  // The part of a board's element; null after the message when there is none.
  oPart* FindPartOfElement(const oElement* element, int kind);
  void ApplyToPart(oPart* part, int kind);
  // The drawing's editor bit.
  int GetEditorBit() const;
  bool IsClickTooSoon() const;

  int m_kind = 116;
  int m_partMask = 0;
  QString m_pendingValue;
  QString m_pendingPart;
  QString m_variant;
  QString m_text;
  bool m_valueValid = false;
  bool m_groupMode = false;
  // Restarted when the popup menu is dismissed: the click that dismissed it must not
  // change the object under it.
  QElapsedTimer m_clickTimer;
};

// One row of the package-variant chooser: a device with a technology and a 3D package.
class cPackageVariantListItem : public QTreeWidgetItem
{
public:
  cPackageVariantListItem(QTreeWidget* parent, oDevice* device, oPackage3d* package3d, const QString& technology);
  cPackageVariantListItem(QTreeWidgetItem* parent, oDevice* device, oPackage3d* package3d,
                          const QString& technology);

  oDevice* GetDevice() const { return device; }
  oPackage3d* GetPackage3d() const { return package3d; }
  const QString& GetTechnology() const { return technology; }

private:
  void SetTexts();

  oDevice* device;
  oPackage3d* package3d;
  QString technology;
};

// Chooses another device, 3D package or technology for a part when CHANGE PACKAGE,
// PACKAGE3D or TECHNOLOGY was given no name.
class cMenuPackageVariant : public cDialog
{
  Q_OBJECT
public:
  cMenuPackageVariant(QWidget* parent, oPart* part, int kind);

  struct Selection {
    oDevice* device = nullptr;
    oPackage3d* package3d = nullptr;
    QString technology;
  };
  // The current row's choice; no device without a current row.
  Selection GetSelection() const;
  QTreeWidget* GetTree() const { return tree; }
  QCheckBox* GetShowAll() const { return showAll; }
  cAssetThumbnailViewer* GetThumbnailViewer() const { return thumbnail; }
  cTextBrowser* GetDescription() const { return description; }

public slots:
  void SetList(bool ShowAll);
  void SetViewer(QTreeWidgetItem* Item);
  void SetPackage3dThumbnail(oPackage3d* Package3d);
  void DoubleClicked(QTreeWidgetItem* Item);
  void OpenLink(const QUrl& Link);
  // Only a row without rows below it closes the chooser.
  void Ok() override;

private:
  oPart* part;
  int kind;
  QTreeWidget* tree = nullptr;
  QCheckBox* showAll = nullptr;
  cObjectViewer* viewer = nullptr;
  cAssetThumbnailViewer* thumbnail = nullptr;
  cTextBrowser* description = nullptr;
};
