/*
 * Builds the finance trend chart's widget tree on the form in one vertical column with no spacing
 * or margins: the value-button row, the period list, the drawing area, the legend and the note,
 * from top to bottom. While building, it fills the struct's lists in index order, so that entry i
 * of seriesButtons, tipRows, tipNames, tipValues, legendEntries and legendLabels all belong to
 * series or stock i. The tip and the legend entries are not put into any layout of their parents,
 * so the element places them itself. setupUi installs layouts on the form and on each row, so it
 * is meant to run once on a form that has no layout yet.
 */
#include "qdlgforge/pkelements/CElementStockPkFinanceTrendUi.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "qdlgforge/pkelements/CExComboBox.h"

namespace {

// Constructing the layout with `owner` installs it as that widget's layout. A spacing of -1 leaves
// the spacing to the style.
QHBoxLayout* rowLayout(QWidget* owner, const char* name, int spacing, const QMargins& margins) {
  auto* layout = new QHBoxLayout(owner);
  layout->setObjectName(name);
  layout->setSpacing(spacing);
  layout->setContentsMargins(margins);
  return layout;
}

QLabel* label(QWidget* owner, const char* name, const QString& text = QString()) {
  auto* made = new QLabel(text, owner);
  made->setObjectName(name);
  return made;
}

QLabel* marker(QWidget* owner, const char* name) {
  QLabel* made = label(owner, name);
  made->setFixedSize(10, 10);
  return made;
}

// For example, ("tipWidget", 1) gives "tipWidget1" and ("horizontalLayout_", 9) gives
// "horizontalLayout_9".
QByteArray numbered(const char* stem, int number) { return QByteArray(stem) + QByteArray::number(number); }

}  // namespace

void CElementStockPkFinanceTrendUi::setupUi(QWidget* form) {
  form->setObjectName("CElementStockPkFinanceTrend");
  form->setWindowTitle("Form");
  form->resize(648, 565);
  auto* column = new QVBoxLayout(form);
  column->setObjectName("verticalLayout");
  column->setSpacing(0);
  column->setContentsMargins(0, 0, 0, 0);

  auto* buttonRow = new QWidget(form);
  buttonRow->setObjectName("widget_2");
  buttonRow->setMaximumHeight(24);
  QHBoxLayout* buttonLayout = rowLayout(buttonRow, "horizontalLayout", 1, QMargins(0, 1, 0, 1));
  buttonGroup = new QButtonGroup(form);
  buttonGroup->setObjectName("buttonGroup");
  // Being exclusive, the group lets only one series button be checked at a time.
  buttonGroup->setExclusive(true);
  // The array's order sets the index of each button in seriesButtons, which the header documents
  // as the series order.
  const std::pair<const char*, QString> buttons[] = {{"btnClosePrice", QStringLiteral("收盘价")},
                                                     {"btnRegionChange", QStringLiteral("区间涨幅")},
                                                     {"btnPeTtm", QStringLiteral("市盈率TTM")},
                                                     {"btnPbMrq", QStringLiteral("市净率MRQ")}};
  for (const auto& [name, text] : buttons) {
    auto* button = new QPushButton(text, buttonRow);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCheckable(true);
    button->setMinimumHeight(22);
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Maximum);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    buttonGroup->addButton(button);
    buttonLayout->addWidget(button);
    seriesButtons << button;
  }
  // Close price, the first button, starts checked. This matches the element's initial m_seriesType
  // of ClosePrice.
  seriesButtons.first()->setChecked(true);
  column->addWidget(buttonRow);

  auto* cycleRow = new QWidget(form);
  cycleRow->setObjectName("widget_3");
  cycleRow->setMaximumHeight(50);
  QHBoxLayout* cycleLayout = rowLayout(cycleRow, "horizontalLayout_2", -1, QMargins());
  dropListCycle = new CExComboBox(cycleRow);
  dropListCycle->setObjectName("dropListCycle");
  // Items 0, 1 and 2 are one month, three months and one year. The leading space is part of each
  // item's text.
  dropListCycle->addItems({QStringLiteral(" 近1月"), QStringLiteral(" 近3月"), QStringLiteral(" 近1年")});
  dropListCycle->setCurrentIndex(0);
  dropListCycle->setMinimumWidth(90);
  dropListCycle->setMaximumWidth(160);
  cycleLayout->addWidget(dropListCycle);
  cycleLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  column->addWidget(cycleRow);

  widgetPaint = new QWidget(form);
  widgetPaint->setObjectName("widgetPaint");
  widgetPaint->setMouseTracking(true);
  // With stretch 1, the drawing area takes all the height that the capped rows above and the fixed
  // legend below leave over.
  column->addWidget(widgetPaint, 1);

  // Made inside the drawing area; the element takes it as its own child.
  widgetTip = new QWidget(widgetPaint);
  widgetTip->setObjectName("widgetTip");
  // The drawing area has no layout, so this is only a starting geometry. The tip floats over the
  // chart wherever the element moves it.
  widgetTip->setGeometry(250, 150, 150, 90);
  widgetTip->setMinimumWidth(150);
  auto* tipColumn = new QVBoxLayout(widgetTip);
  tipColumn->setObjectName("verticalLayout_2");
  tipColumn->setSpacing(0);
  tipColumn->setContentsMargins(0, 0, 0, 0);
  auto* dateRow = new QWidget(widgetTip);
  dateRow->setObjectName("widget");
  rowLayout(dateRow, "horizontalLayout_14", 0, QMargins(5, 0, 5, 0))
      ->addWidget(tipLabelTotal = label(dateRow, "tipLabelTotal", "--"));
  tipColumn->addWidget(dateRow);
  // This array and the loop below need kRows entries each. Rows are named tipWidget1..5 and their
  // layouts horizontalLayout_9..13.
  const char* tipMarkers[] = {"label", "label_6", "label_10", "label_12", "label_14"};
  for (int i = 0; i < kRows; ++i) {
    auto* row = new QWidget(widgetTip);
    row->setObjectName(numbered("tipWidget", i + 1));
    QHBoxLayout* layout = rowLayout(row, numbered("horizontalLayout_", 9 + i).constData(), 5, QMargins(5, 0, 5, 0));
    layout->addWidget(marker(row, tipMarkers[i]));
    QLabel* name = label(row, numbered("tipLabel", i + 1).constData(), "--");
    // Names sit on the left and values on the right of each tip row.
    name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QLabel* value = label(row, numbered("tipResultLabel", i + 1).constData(), "--");
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(name);
    layout->addWidget(value);
    tipColumn->addWidget(row);
    tipRows << row;
    tipNames << name;
    tipValues << value;
  }

  // The entries are laid out by the element: centred, on as many lines as the width needs.
  legend = new QWidget(form);
  legend->setObjectName("widget_4");
  // Ignoring the size hint horizontally keeps the legend's entries from widening the form. The
  // legend's height stays at 32 unless the element changes it.
  legend->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  legend->setFixedHeight(32);
  const char* legendLayouts[] = {"horizontalLayout_5", "horizontalLayout_4", "horizontalLayout_6", "horizontalLayout_7",
                                 "horizontalLayout_8"};
  const char* legendMarkers[] = {"label_3", "label_2", "label_5", "label_7", "label_9"};
  for (int i = 0; i < kRows; ++i) {
    auto* entry = new QWidget(legend);
    entry->setObjectName(numbered("stockwidget", i + 1));
    // Each entry is capped at 70 by 20 pixels, which bounds how many fit on one line.
    entry->setMaximumSize(70, 20);
    QHBoxLayout* layout = rowLayout(entry, legendLayouts[i], 5, QMargins());
    layout->addWidget(marker(entry, legendMarkers[i]));
    QLabel* name = label(entry, numbered("labelStock", i + 1).constData(), "-");
    layout->addWidget(name);
    legendEntries << entry;
    legendLabels << name;
  }
  column->addWidget(legend);

  // The note wraps where the chart is narrower than its one line.
  auto* noteRow = new QWidget(form);
  noteRow->setObjectName("widget_5");
  note = label(noteRow, "label_4", QStringLiteral("注：部分股票由于上市交易时间小于所选区间，数据可能存在缺失。"));
  note->setWordWrap(true);
  note->setMinimumHeight(24);
  rowLayout(noteRow, "horizontalLayout_15", 0, QMargins(10, 0, 0, 0))->addWidget(note);
  column->addWidget(noteRow);
}
