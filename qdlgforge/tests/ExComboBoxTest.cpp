// The combo box with its own popup on the offscreen platform (an 800×600 screen): when it opens,
// its size and place, keys and clicks in the list, the fixed row height, and a picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

#include "qdlgforge/pkelements/CExComboBox.h"
#include "testsupport/qt/QtTestApplication.h"

namespace {

// Initialising this when the program loads sets up the Qt test application before any test builds
// a widget.
const bool s_qt = testsupport::UseQtTestApplication();

// A window holding a combo box with `items` items "item 0".."item n-1" at (x, y), 120×24.
struct ComboWindow {
  // Each test builds its own full-size window, so a popup's place depends only on the combo box's
  // position.
  explicit ComboWindow(int items, int x = 40, int y = 40) {
    window.setGeometry(0, 0, 800, 600);
    combo = new CExComboBox(&window);
    for (int i = 0; i < items; ++i) combo->addItem(QString("item %1").arg(i));
    combo->setGeometry(x, y, 120, 24);
    window.show();
    // The window must be visible before any popup opens, because placement uses mapToGlobal.
    EXPECT_TRUE(testsupport::PumpUntil([this] { return window.isVisible(); }));
  }
  QWidget window;
  CExComboBox* combo;
};

TEST(ExComboBox, EmptyNeverOpens) {
  ComboWindow w(0);
  // With no items, showPopup leaves the popup frame hidden.
  w.combo->showPopup();
  EXPECT_FALSE(w.combo->popupFrame()->isVisible());
}

TEST(ExComboBox, PopupSizeFollowsItemCount) {
  struct Case {
    int items;
    int height;
    bool scrolls;
  };
  // Rows are 20 pixels and the frame adds 1 pixel on each side: 1 item gives 22, 3 give 62, 5 give
  // 102; past five items the height stays 102 and the list scrolls.
  for (const Case c : {Case{1, 22, false}, Case{3, 62, false}, Case{5, 102, false}, Case{8, 102, true}}) {
    SCOPED_TRACE(c.items);
    ComboWindow w(c.items);
    w.combo->showPopup();
    QFrame* frame = w.combo->popupFrame();
    ASSERT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->height(), c.height);
    EXPECT_EQ(frame->pos(), w.combo->mapToGlobal(QPoint(0, 24)));  // below
    // The list is inset 1 pixel on every side of the frame.
    EXPECT_EQ(w.combo->popupListView()->geometry(), QRect(1, 1, frame->width() - 2, c.height - 2));
    EXPECT_EQ(w.combo->popupListView()->verticalScrollBar()->maximum() > 0, c.scrolls);
  }
  ComboWindow w(3);
  w.combo->showPopup();
  // Without scrolling, the popup is exactly as wide as the combo box.
  EXPECT_EQ(w.combo->popupFrame()->width(), 120);
}

TEST(ExComboBox, OpensAboveNearTheBottom) {
  ComboWindow low(3, 40, 560);
  low.combo->showPopup();
  // Below, the popup would run from 584 to 646, past the 600-pixel screen; above, it fits from
  // 498, so it opens above.
  EXPECT_EQ(low.combo->popupFrame()->pos(), low.combo->mapToGlobal(QPoint(0, -62)));
  // 102 pixels fit neither below (560 + 102 > 600) nor above (60 - 102 < 0): below is used.
  ComboWindow tall(8, 40, 60);
  tall.combo->resize(120, 500);
  tall.combo->showPopup();
  EXPECT_EQ(tall.combo->popupFrame()->pos(), tall.combo->mapToGlobal(QPoint(0, 500)));
}

TEST(ExComboBox, OpensOnTheCurrentItemAndFollowsResize) {
  ComboWindow w(8);
  w.combo->setCurrentIndex(6);
  w.combo->showPopup();
  QListView* list = w.combo->popupListView();
  // Opening scrolls to the current row, makes it the list's current index and selects it.
  EXPECT_EQ(list->currentIndex().row(), 6);
  EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(list->currentIndex())));
  EXPECT_TRUE(list->selectionModel()->isRowSelected(6, QModelIndex()));
  w.combo->resize(200, 24);
  // With 8 rows the list scrolls, and the frame is the combo box's new width plus the scroll bar,
  // so it follows a resize made while it is open.
  EXPECT_EQ(w.combo->popupFrame()->width() - list->verticalScrollBar()->width(), 200);
}

TEST(ExComboBox, KeysInTheList) {
  ComboWindow w(4);
  QSignalSpy changed(w.combo, qOverload<int>(&QComboBox::currentIndexChanged));
  QListView* list = w.combo->popupListView();

  w.combo->showPopup();
  list->setCurrentIndex(list->model()->index(2, 0));
  // Escape closes without choosing anything: the index stays 0 and no change is signalled.
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_FALSE(w.combo->popupFrame()->isVisible());
  EXPECT_EQ(w.combo->currentIndex(), 0);
  EXPECT_EQ(changed.count(), 0);

  // Return picks row 2 and Enter row 3, one change each, which gives the two counted signals.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    w.combo->showPopup();
    list->setCurrentIndex(list->model()->index(key == Qt::Key_Return ? 2 : 3, 0));
    QTest::keyClick(list, key);
    EXPECT_FALSE(w.combo->popupFrame()->isVisible());
  }
  EXPECT_EQ(w.combo->currentIndex(), 3);
  EXPECT_EQ(changed.count(), 2);
}

TEST(ExComboBox, ClickChangesOnceAndNotOnTheCurrentRow) {
  ComboWindow w(4);
  QSignalSpy changed(w.combo, qOverload<int>(&QComboBox::currentIndexChanged));
  QListView* list = w.combo->popupListView();

  w.combo->showPopup();
  // A click on row 2 closes the popup and changes the index exactly once.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
  EXPECT_FALSE(w.combo->popupFrame()->isVisible());
  EXPECT_EQ(w.combo->currentIndex(), 2);
  EXPECT_EQ(changed.count(), 1);

  w.combo->showPopup();
  // A click on the row that is already current closes the popup without another change signal.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
  EXPECT_FALSE(w.combo->popupFrame()->isVisible());
  EXPECT_EQ(changed.count(), 1);
}

TEST(ExComboBox, RowsStayTwentyPixelsInALargeFont) {
  ComboWindow w(3);
  QFont big = w.combo->font();
  big.setPointSize(30);
  w.combo->popupListView()->setFont(big);
  w.combo->showPopup();
  QListView* list = w.combo->popupListView();
  // The row height stays 20 whatever the list's font size.
  for (int row = 0; row < 3; ++row) EXPECT_EQ(list->visualRect(list->model()->index(row, 0)).height(), 20) << row;
}

TEST(ExComboBox, PopupFrameGoesWithTheComboBox) {
  QPointer<QFrame> frame;
  {
    CExComboBox parentless;  // the frame would have no owner at all
    frame = parentless.popupFrame();
  }
  // The popup frame goes with its combo box even when the combo box has no parent.
  EXPECT_TRUE(frame.isNull());
  auto window = std::make_unique<QWidget>();
  auto* combo = new CExComboBox(window.get());
  frame = combo->popupFrame();
  delete combo;
  EXPECT_TRUE(frame.isNull());
  window.reset();  // the parent deleting the frame first is also fine
}

TEST(ExComboBox, Picture) {
  ComboWindow w(8, 40, 40);
  w.window.setStyleSheet(
      "#comboPopupFrame { background: #1e1e1e; border: 1px solid #3a3a3a; }"
      "#comboPopupListView { background: #1e1e1e; color: #d0d0d0; border: none; }"
      "#comboPopupListView::item:selected { background: #2f5fa0; }");
  w.combo->setCurrentIndex(4);
  w.combo->showPopup();
  QImage image(200, 180, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  w.combo->render(&painter, QPoint(10, 10));
  // The popup is painted just below the combo box: 10 + 24 = 34.
  w.combo->popupFrame()->render(&painter, QPoint(10, 34));
  painter.end();
  EXPECT_FALSE(testsupport::SavePng(image, "qdlgforge", "combo-box").empty());
}

}  // namespace
