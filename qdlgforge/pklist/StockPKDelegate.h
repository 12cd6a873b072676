// Draws every cell of the comparison table (its four views share one instance) and is the
// table's input handler: in the header row mouse moves give hover feedback (cursor, icons, the
// tip window) and left-button releases become the signals the table acts on.
#pragma once

#include <QColor>
#include <QModelIndex>
#include <QRect>
#include <QStyledItemDelegate>

#include "qdlgforge/QDlgForgeGlobal.h"

class CStockPKDataManager;
class QImage;
class QLabel;
class QFont;

// Hover and click targets of the header row.
enum StockPKHoverPart {
  HoverNone = 0,
  HoverSetting = 1,    // column 0: the settings icon
  HoverAdd = 2,        // last column: the add button
  HoverDelete = 3,     // stock column: the delete icon
  HoverHighlight = 4,  // column 1: check box and "高亮最优"
  HoverTip = 5,        // column 1: the tip icon after the text
  HoverStock = 6,      // stock column: the rest of the cell (opens the stock's chart)
};

class QDLGFORGE_EXPORT StockPKDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // `manager` tells whether best values are highlighted (the header's check box).
  explicit StockPKDelegate(CStockPKDataManager& manager, QObject* parent = nullptr);
  ~StockPKDelegate() override;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

  // Images, colours and the font of palette 0.
  void loadPalette();
  void resetHover();

  // The header row's target at `pos` in the cell `rect` of `column` (of `columnCount`);
  // `textWidth` is the advance of "高亮最优" that column 1 measures its targets with.
  static int hitTest(const QRect& rect, int column, int columnCount, const QPoint& pos, int textWidth);
  static QString tipText();

  QLabel* m_pTipLabel = nullptr;
  QImage* m_pCheckedImage = nullptr;
  QImage* m_pUncheckedImage = nullptr;
  QImage* m_pDeleteNormalImage = nullptr;
  QImage* m_pDeleteHoverImage = nullptr;
  QImage* m_pAddNormalImage = nullptr;
  QImage* m_pAddHoverImage = nullptr;
  QImage* m_pSettingNormalImage = nullptr;
  QImage* m_pSettingHoverImage = nullptr;
  QImage* m_pTipNormalImage = nullptr;
  QFont* m_pTextFont = nullptr;
  QColor m_titleTextColor{0, 0, 0, 255};
  QColor m_highlightTextColor{0, 0, 0, 255};
  QColor m_positiveColor{0, 0, 0, 255};
  QColor m_negativeColor{0, 0, 0, 255};
  QColor m_borderColor{0, 0, 0, 255};
  QColor m_selectedBgColor{0, 0, 0, 255};
  QColor m_bkColor{0, 0, 0, 255};
  QColor m_stockTitleColor{0, 0, 0, 255};
  int m_nHoverPart = HoverNone;
  int m_nHoverColumn = -1;
  int m_nSelectedRow = 0;

 signals:
  void signalRemoveColumn(int col);
  void signalAddColumn();
  void signalToggleHighlight();
  void signalOpenSettings();
  void signalUpdateIndex(QModelIndex index);
  void signalJumpToStock(int nCol);

 private:
  CStockPKDataManager& m_manager;

  void paintHeader(QPainter* painter, const QRect& rect, int column, int columnCount, const QString& text) const;
  void paintDataRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  void drawIcon(QPainter* painter, const QPoint& at, const QImage* image) const;
  void drawBorders(QPainter* painter, const QRect& rect, bool header, int rightInset) const;
  bool headerEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index);
};
