// The Types section of the selection filter panel: one row per object type the
// drawing's type offers for picking. The rows mirror the drawing's filter, which alone
// holds the state.
#pragma once

#include <QWidget>

#include <cstdint>
#include <vector>

class QItemSelection;
class QStandardItemModel;
class QVBoxLayout;
class cSelectionFilterListView;
class oDrawing;

class cTypeSelectionFilterWidget : public QWidget
{
  Q_OBJECT
public:
  struct tForm {
    QVBoxLayout* verticalLayout_2 = nullptr;
    cSelectionFilterListView* listView = nullptr;
  };

  cTypeSelectionFilterWidget(oDrawing* drawing, QWidget* parent = nullptr);
  ~cTypeSelectionFilterWidget() override;

  void SetDrawing(oDrawing* drawing);
  void Refresh();
  void ResetTypes();

  const tForm& GetForm() const { return m_form; }
  const std::vector<int32_t>& GetTypeRows() const { return m_typeRows; }
  QStandardItemModel* GetModel() const { return m_model; }

public slots:
  void TypeSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
  void ParameterChanged();
  void SlotReset();

private:
  void Initialize();
  void RedrawCanvas();

  tForm m_form;
  oDrawing* m_drawing = nullptr;
  QStandardItemModel* m_model = nullptr;
  std::vector<int32_t> m_typeRows;
  std::vector<int32_t> m_selectedCodes;
};
