/*
 * Drives the SheetView widget through its children, found by object name: the grid, the sheet tab
 * bar and the path label. Mouse clicks sent with QTest reach cellClicked and currentCell, which
 * carry the cell's value, link, formula, look and column width, all with 1-based row and column.
 * Switching tabs, whether in code or through showSheet, changes the current sheet and emits
 * sheetShown. The tests also cover reading failures: an open that fails keeps the previous
 * workbook, and a file that breaks while shown closes the view and reports the problem in the path
 * label. main forces an offscreen platform and creates the single QApplication shared by every
 * test here.
 */
#include "platform/spreadsheet/sheet_error.h"
#include "platform/spreadsheet/view/sheet_view.h"

#include <QApplication>
#include <QBrush>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace velmora::sheet {
namespace {

QString fixture(const char* name)
{
    // The data folder comes from the compile-time VELMORA_TEST_DATA macro.
    return QStringLiteral(VELMORA_TEST_DATA "/spreadsheet/") + QString::fromLatin1(name);
}

// Clicks the cell (row, column), both from 1, as the user would.
void clickCell(QTableView* grid, int row, int column)
{
    // The model counts rows and columns from 0, so 1 is subtracted from each. scrollTo brings the
    // cell into view so that visualRect gives a point inside the viewport.
    const QModelIndex index = grid->model()->index(row - 1, column - 1);
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

TEST(SheetView, ShowsTheSheetAndReportsTheClickedCell)
{
    SheetView view;
    // Never above the program's own dialogs.
    EXPECT_FALSE(view.windowFlags() & Qt::WindowStaysOnTopHint);
    // The workbook is opened before show, so the first exposed frame already holds its first
    // sheet.
    view.openWorkbook(fixture("sample.xlsx"));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* grid = view.findChild<QTableView*>(QStringLiteral("TableView_Sheet"));
    auto* tabs = view.findChild<QTabBar*>(QStringLiteral("TabBar_Sheets"));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Второй лист"));
    // Header section 4 is the fifth column, E.
    EXPECT_EQ(grid->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("E"));
    EXPECT_EQ(grid->model()->index(1, 1).data().toString(), QStringLiteral("Молоко «Весёлое» 3,2%"));
    // The model's row 3 and column 1 are the sheet's B4, whose merge spans two columns.
    EXPECT_EQ(grid->columnSpan(3, 1), 2); // the merged block B4:C4

    QSignalSpy clicked(&view, &SheetView::cellClicked);
    clickCell(grid, 2, 5);
    ASSERT_EQ(clicked.count(), 1);
    // The signal's first argument is a PickedCell, with row and column counted from 1.
    const auto cell = clicked.takeFirst().at(0).value<PickedCell>();
    EXPECT_EQ(cell.row, 2);
    EXPECT_EQ(cell.column, 5);
    EXPECT_EQ(cell.value.toText(), QStringLiteral("сайт"));
    EXPECT_EQ(cell.hyperlink, QStringLiteral("http://example.com/a?x=1&y=2"));
    EXPECT_EQ(view.currentCell().column, 5);

    clickCell(grid, 2, 6);
    EXPECT_EQ(view.currentCell().formula, QStringLiteral("=HYPERLINK(\"http://example.com/b\",\"b\")"));

    QSignalSpy shown(&view, &SheetView::sheetShown);
    // Setting the index from code acts like a user's pick: the view switches the grid and emits
    // sheetShown once. currentSheet counts from 1.
    tabs->setCurrentIndex(1); // the user picks the second tab
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(view.currentSheet(), 2);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("x"));
    // Looking a sheet up by name moves the tab bar back to index 0. The book has two sheets, so
    // sheet 3 is refused with false.
    EXPECT_TRUE(view.showSheet(QStringLiteral("Прайс")));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_FALSE(view.showSheet(3));
}

TEST(SheetView, AFileThatCannotBeReadKeepsWhatWasShown)
{
    SheetView view;
    // The second argument limits the read to 3 rows, which the grid's row count confirms.
    view.openWorkbook(fixture("sample_lo.xls"), 3);
    auto* grid = view.findChild<QTableView*>(QStringLiteral("TableView_Sheet"));
    EXPECT_EQ(grid->model()->rowCount(), 3); // only the first rows
    // The failed open throws. Path and grid still show the earlier workbook afterwards.
    EXPECT_THROW(view.openWorkbook(fixture("protected.xls")), SheetError);
    EXPECT_EQ(view.path(), QFileInfo(fixture("sample_lo.xls")).absoluteFilePath());
    EXPECT_EQ(grid->model()->index(1, 0).data().toString(), QStringLiteral("А-001"));
    view.closeWorkbook();
    EXPECT_FALSE(view.hasWorkbook());
    // Once the workbook is closed, currentCell is no longer valid.
    EXPECT_EQ(view.currentCell().isValid(), false);
}

// A workbook that stopped reading while shown: picking another sheet
// closes it and says why where the path stood; nothing leaves the tab bar.
TEST(SheetView, ASheetPickedFromAFileThatNoLongerReadsIsToldInTheView)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    ASSERT_TRUE(QFile::copy(fixture("sample.xlsx"), path));
    SheetView view;
    view.openWorkbook(path);
    // The file is overwritten after it was opened, so the next sheet read fails.
    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a workbook");
    broken.close();

    // The failure comes from a tab switch rather than a call the test could catch. The view drops
    // the workbook and shows the reason in the label, beside the path.
    view.findChild<QTabBar*>(QStringLiteral("TabBar_Sheets"))->setCurrentIndex(1);
    EXPECT_FALSE(view.hasWorkbook());
    EXPECT_TRUE(view.findChild<QLabel*>(QStringLiteral("Label_SheetPath"))->text().contains(path));
}

TEST(SheetView, APickedCellCarriesItsLookAndItsColumnsWidth)
{
    // Both fixtures hold the same looks, so each is opened in its own view and checked the same
    // way.
    for (const char* name : {"styled.xlsx", "styled.xls"}) {
        SCOPED_TRACE(name);
        SheetView view;
        view.openWorkbook(fixture(name));
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        auto* grid = view.findChild<QTableView*>(QStringLiteral("TableView_Sheet"));
        clickCell(grid, 2, 1);
        const PickedCell cell = view.currentCell();
        EXPECT_EQ(cell.value.toText(), QStringLiteral("Мыши"));
        EXPECT_EQ(cell.style.font.name, QStringLiteral("Times New Roman"));
        EXPECT_DOUBLE_EQ(cell.style.font.size, 12);
        EXPECT_TRUE(cell.style.font.italic);
        EXPECT_EQ(cell.style.font.color, Color::fromRgb(0x0000FF));
        ASSERT_TRUE(cell.style.fill.has_value());
        EXPECT_EQ(*cell.style.fill, Color::fromRgb(0xCCFFCC));
        // The column width comes with the picked cell. Column 1 is 30, as the reader test also
        // expects.
        EXPECT_DOUBLE_EQ(cell.columnWidth, 30);
        // The grid draws the look too.
        const QModelIndex heading = grid->model()->index(0, 0);
        EXPECT_TRUE(heading.data(Qt::FontRole).value<QFont>().bold());
        EXPECT_EQ(heading.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0xFF, 0xFF, 0x00));
        EXPECT_EQ(heading.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0xFF, 0x00, 0x00));
    }
}

} // namespace
} // namespace velmora::sheet

int main(int argc, char** argv)
{
    // The platform is set only when none is given, and before QApplication reads it at
    // construction.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // also while ctest lists the tests
    // One QApplication for every test in this file, created before gtest takes its arguments.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
