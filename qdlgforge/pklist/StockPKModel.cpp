/*
 * Turns the data manager's visible item tree into table rows and fills one cell per row and stock
 * through pkFillCell. Data row r is m_vecRow[r - 1], because row 0 is the header, and stock column
 * c is m_vecStock[c - 2] and cells[c - 2], with the add column at the stock count plus two.
 * rebuildRows resets the rows, while setStocks, clearStocks and removeStockAt keep each row's
 * cells aligned with m_vecStock inside the matching column begin/end calls. refreshCells does
 * nothing until both stocks and rows exist.
 */
#include "qdlgforge/pklist/StockPKModel.h"

#include <QTextCodec>

#include <cstring>

#include "EnvKit.h"
#include "datahub/CDataMgr.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"
#include "qdlgforge/pkdata/PkDataCentre.h"
#include "qdlgforge/pklist/StockPKCellValues.h"

namespace {

// The group that gets a section row, whose column 0 also shows this name.
const QString kFinanceGroup = QStringLiteral("财务指标");

// Keeps the items flagged visible, in their order; an input with none gives an empty vector.
QVector<FormulaItem> visibleItems(const QVector<FormulaItem>& items) {
  QVector<FormulaItem> visible;
  for (const FormulaItem& item : items)
    if (item.visible) visible.append(item);
  return visible;
}

// Reads up to the first zero byte but never past the field, so a code that fills the whole field
// is still bounded.
QString codeText(const STOCK_DEFINE& stock) {
  return QString::fromLatin1(stock.code, static_cast<int>(strnlen(stock.code, sizeof stock.code)));
}

// The name at the start of the centre's record: GB18030, zero-terminated within its field.
QString stockName(const STK_PER& record) {
  // The codec is looked up once; without GB18030 the bytes are read in the local 8-bit encoding.
  static QTextCodec* const codec = QTextCodec::codecForName("GB18030");
  const int length = static_cast<int>(strnlen(record.szName, sizeof record.szName));
  return codec ? codec->toUnicode(record.szName, length) : QString::fromLocal8Bit(record.szName, length);
}

// Gets no cell values: refreshCells skips rows marked isSection, and data gives their stock
// columns an empty text.
StockPKRow sectionRow() {
  StockPKRow row;
  row.groupName = kFinanceGroup;
  row.item.itemReqType = 0;
  row.isSection = true;
  return row;
}

}  // namespace

StockPKModel::StockPKModel(CStockPKDataManager& manager, QObject* parent)
    : QAbstractTableModel(parent), m_manager(manager) {}

// One row more than m_vecRow for the header row 0.
int StockPKModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_vecRow.size() + 1; }

// Group, item, the stocks and the add column: 3 stocks give 6 columns, the stocks at 2 to 4.
int StockPKModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_vecStock.size() + 3; }

void StockPKModel::appendGroupRows(const QString& groupName, const QVector<FormulaItem>& items) {
  for (int i = 0; i < items.size(); ++i) {
    StockPKRow row;
    row.groupName = groupName;
    row.item = items[i];
    row.firstInGroup = i == 0;
    // Three items give a first row with 3 here and two rows with 0.
    row.groupRowCount = i == 0 ? items.size() : 0;
    m_vecRow.append(row);
  }
}

void StockPKModel::rebuildRows() {
  beginResetModel();
  m_vecRow.clear();
  m_bHasFinanceSection = false;
  QVector<FormulaType> tree;
  m_manager.getVisibleFormulaTypes(tree);
  for (const FormulaType& group : tree) {
    // Cleared after its first use, so only the first finance sub-group with visible items is
    // preceded by the section row; sub-groups with none are skipped and do not use it up.
    bool finance = group.name == kFinanceGroup;
    // A group without sub-groups appends its items directly, with no section row even when it is
    // the finance group.
    if (group.subTypes.isEmpty()) {
      appendGroupRows(group.name, visibleItems(group.items));
      continue;
    }
    for (const FormulaSubType& subType : group.subTypes) {
      const QVector<FormulaItem> items = visibleItems(subType.items);
      if (items.isEmpty()) continue;
      if (finance) {
        m_vecRow.append(sectionRow());
        m_bHasFinanceSection = true;
        finance = false;
      }
      appendGroupRows(subType.name, items);
    }
  }
  // Inside the reset no dataChanged is needed; with no stocks yet this returns at once and the
  // rows keep empty cell vectors.
  refreshCells({}, false);
  endResetModel();
}

void StockPKModel::refreshCells(const QVector<STOCK_DEFINE>& stocks, bool notify) {
  if (m_vecStock.isEmpty() || m_vecRow.isEmpty()) return;
  QVector<int> positions;
  for (int c = 0; c < m_vecStock.size(); ++c)
    if (stocks.isEmpty() || stocks.contains(m_vecStock[c])) positions.append(c);
  if (positions.isEmpty()) return;

  for (StockPKRow& row : m_vecRow) {
    // Every row, section rows included, is resized so cells keep one entry per stock; resize keeps
    // the cells already there.
    row.cells.resize(m_vecStock.size());
    if (row.isSection) continue;
    const int id = row.item.id;
    const int kind = pkFormulaKindOf(m_manager, id);
    for (int c : positions) {
      // Back to the "--" defaults first, so a value from an earlier fill cannot survive what
      // pkFillCell leaves unset.
      row.cells[c] = StockPKCell();
      pkFillCell(m_manager, kind, id, m_vecStock[c], m_strReport, row.cells[c]);
    }
  }
  // One range from the first to the last chosen column, also covering unchosen ones between:
  // positions {1, 3} give columns 3 to 5, rows 1 to the last.
  if (notify) emit dataChanged(index(1, positions.first() + 2), index(rowCount() - 1, positions.last() + 2), {});
}

void StockPKModel::setStocks(const QVector<STOCK_DEFINE>& stocks) {
  if (!m_vecStock.isEmpty()) {
    // Only the stock columns 2 to n + 1: with 2 stocks, columns 2 and 3; the add column stays.
    beginRemoveColumns(QModelIndex(), 2, m_vecStock.size() + 1);
    m_vecStock.clear();
    for (StockPKRow& row : m_vecRow) row.cells.clear();
    endRemoveColumns();
  }
  if (!stocks.isEmpty()) {
    beginInsertColumns(QModelIndex(), 2, stocks.size() + 1);
    m_vecStock = stocks;
    // Cells are filled before endInsertColumns, so views see the new columns already computed.
    refreshCells(m_vecStock, false);
    endInsertColumns();
  }
}

void StockPKModel::clearStocks(bool removeColumns) {
  if (!m_vecStock.isEmpty()) {
    // fill also resizes each row to the stock count, with "--" cells.
    for (StockPKRow& row : m_vecRow) row.cells.fill(StockPKCell(), m_vecStock.size());
  }
  if (removeColumns) {
    if (m_vecStock.isEmpty()) return;  // no column to remove: an empty removal range is invalid
    beginRemoveColumns(QModelIndex(), 2, m_vecStock.size() + 1);
    for (StockPKRow& row : m_vecRow) row.cells.clear();
    m_vecStock.clear();
    endRemoveColumns();
  } else {
    // Covers the header row and the add column too.
    emit dataChanged(index(0, 2), index(rowCount() - 1, columnCount() - 1));
  }
}

bool StockPKModel::removeStockAt(int position) {
  if (position < 0 || position >= m_vecStock.size()) return false;
  beginRemoveColumns(QModelIndex(), position + 2, position + 2);
  m_vecStock.remove(position);
  for (StockPKRow& row : m_vecRow)
    if (position < row.cells.size()) row.cells.remove(position);
  endRemoveColumns();
  return true;
}

int StockPKModel::formulaIdAt(int row) const {
  // A section row answers its item's id.
  return row >= 1 && row <= m_vecRow.size() ? m_vecRow[row - 1].item.id : 0;
}

QString StockPKModel::headerText(int column) const {
  if (column == 0) return QStringLiteral("模块");
  if (column == 1) return QStringLiteral("对比项目");
  if (column == m_vecStock.size() + 2) return QStringLiteral("添加");
  const STOCK_DEFINE& stock = m_vecStock[column - 2];
  // A stock the centre no longer knows keeps its code over "--".
  QString name = QStringLiteral("--");
  // Without a data centre, or for an unknown code, the name stays "--".
  if (CComPtr<CDataMgr> centre = pkDataCentre()) {
    const QByteArray code = codeText(stock).toLatin1();
    if (const STK_PER* record = centre->GetOneStkInfo(code.constData(), stock.market)) name = stockName(*record);
  }
  return codeText(stock) + QLatin1Char('\n') + name;
}

QVariant StockPKModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  const int row = index.row();
  const int column = index.column();
  // Row may equal m_vecRow.size() because of the header row.
  if (row < 0 || row > m_vecRow.size() || column < 0 || column >= columnCount()) return QVariant();
  // The header row answers only the display role.
  if (row == 0) return role == Qt::DisplayRole ? QVariant(headerText(column)) : QVariant();

  const StockPKRow& data = m_vecRow[row - 1];
  // Answered for every column, before the role filter.
  if (role == StockPKSectionRole) return data.isSection;
  if (role != Qt::DisplayRole && role != StockPKBestRole && role != StockPKDirectionRole) return QVariant();
  // Columns 0 and 1 give the same text for the display, best and direction roles.
  if (column == 0) return data.groupName;
  if (column == 1) {
    const QString& unit = data.item.unit;
    // A unit other than "%" is appended, as "name (unit)".
    if (unit.isEmpty() || unit == QLatin1String("%")) return data.item.name;
    return QStringLiteral("%1 (%2)").arg(data.item.name, unit);
  }
  if (column == m_vecStock.size() + 2) return QVariant();
  if (data.isSection) return QString();
  const int position = column - 2;
  if (position >= data.cells.size()) return QVariant();
  const StockPKCell& cell = data.cells[position];
  if (role == Qt::DisplayRole) return cell.text;
  // True only while the manager's highlighting is on.
  if (role == StockPKBestRole) return m_manager.highLightSel() && cell.best;
  return cell.direction;
}
