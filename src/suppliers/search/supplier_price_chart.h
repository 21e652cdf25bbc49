#pragma once

#include <QChartView>
#include <QVector>

class QBarCategoryAxis;
class QHorizontalBarSeries;
class QValueAxis;

namespace velmora::search {

class SupplierGoodsModel;

struct PriceBar {
    QString label;  // "1 Supplier": numbered, so offers of one supplier stay apart
    double value;   // the offer's Price
};

// The bars of the first rows of the result, at most `limit`.
QVector<PriceBar> supplierPriceBars(const SupplierGoodsModel& model, int limit = 20);

// Chart_Postav: the prices of the first offers found, one bar each
// beside its label, the first on top; as many as have room for their
// label, up to the bars of the result. It is as wide as its labels need,
// within a narrow column's bounds.
class SupplierPriceChart : public QChartView {
    Q_OBJECT
public:
    explicit SupplierPriceChart(QWidget* parent = nullptr);

    void DrawSupplierPriceChart(const SupplierGoodsModel& model);
    const QVector<PriceBar>& bars() const { return bars_; }
    int shownBars() const { return shown_; }
    // The least height at which the title, three bars with their names and
    // the values below them show whole.
    int readableHeight() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    double barHeight() const;
    int heightBesideThePlot() const;
    void fitWidthToLabels();
    int barsThatFit() const;
    void drawBars();

    QHorizontalBarSeries* series_;
    QBarCategoryAxis* categories_;
    QValueAxis* values_;
    QVector<PriceBar> bars_;
    int shown_ = 0;
};

} // namespace velmora::search
