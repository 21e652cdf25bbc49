#include "supplier_price_chart.h"

#include "supplier_goods_model.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QHorizontalBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace velmora::search {

QVector<PriceBar> supplierPriceBars(const SupplierGoodsModel& model, int limit)
{
    QVector<PriceBar> bars;
    const int rows = std::min(limit, model.rowCount());
    for (int row = 0; row < rows; ++row) {
        bars.push_back({QStringLiteral("%1 %2").arg(row + 1).arg(model.field(row, QStringLiteral("Postavshik")).toString()),
                        model.field(row, QStringLiteral("Price")).toDouble()});
    }
    return bars;
}

SupplierPriceChart::SupplierPriceChart(QWidget* parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("Chart_Postav"));
    QChart* c = chart();
    // Two lines: the chart stands in a narrow column beside the grid.
    c->setTitle(QStringLiteral("Сравнение стоимости товаров<br>у поставщиков"));
    c->legend()->hide();
    // Bars lie beside their suppliers' names, the first offer on top: the
    // names are read across, whole, however many bars there are.
    series_ = new QHorizontalBarSeries;
    c->addSeries(series_);
    categories_ = new QBarCategoryAxis;
    categories_->setTruncateLabels(false);
    c->addAxis(categories_, Qt::AlignLeft);
    series_->attachAxis(categories_);
    values_ = new QValueAxis;
    values_->setLabelFormat(QStringLiteral("%.0f"));
    values_->setTickCount(3);
    c->addAxis(values_, Qt::AlignBottom);
    series_->attachAxis(values_);
    fitWidthToLabels();
}

void SupplierPriceChart::DrawSupplierPriceChart(const SupplierGoodsModel& model)
{
    bars_ = supplierPriceBars(model);
    fitWidthToLabels();
    drawBars();
}

// The chart gives the axis of the names at most two fifths of the width
// inside its margins, and draws a longer name past the chart's edge: it
// widens for the longest name of its bars, so that the column does not
// change as bars come and go with the height. A name too long even for
// the widest column is shortened to "..." (the grid beside it shows it).
void SupplierPriceChart::fitWidthToLabels()
{
    constexpr int narrowest = 260;
    constexpr int widest = 420;
    constexpr double axisShare = 0.4;
    // The axis adds its labels' padding and the tick mark to the longest.
    constexpr int besideTheLabel = 8;
    const QFontMetrics metrics(categories_->labelsFont());
    int longest = 0;
    for (const PriceBar& bar : bars_)
        longest = std::max(longest, metrics.horizontalAdvance(bar.label));
    const QMargins margins = chart()->margins();
    qreal left = 0, top = 0, right = 0, bottom = 0;
    chart()->layout()->getContentsMargins(&left, &top, &right, &bottom);
    const int outside = 2 * frameWidth() + margins.left() + margins.right() + int(std::ceil(left + right));
    const int wanted = int(std::ceil((longest + besideTheLabel) / axisShare)) + outside;
    setFixedWidth(std::clamp(wanted, narrowest, widest));
    categories_->setTruncateLabels(wanted > widest);
}

// The chart shows an axis label only where it does not touch the one
// before: a line and a half of the labels' font for each bar, so that
// every bar's supplier is named.
double SupplierPriceChart::barHeight() const { return 1.5 * QFontMetrics(categories_->labelsFont()).lineSpacing(); }

int SupplierPriceChart::heightBesideThePlot() const
{
    // The margins, the two lines of the title and the value axis below.
    const QChart* c = chart();
    const QMargins margins = c->margins();
    return margins.top() + margins.bottom() + 2 * QFontMetrics(c->titleFont()).lineSpacing()
        + 2 * QFontMetrics(values_->labelsFont()).lineSpacing();
}

int SupplierPriceChart::readableHeight() const { return heightBesideThePlot() + int(3 * barHeight()); }

int SupplierPriceChart::barsThatFit() const
{
    return std::max(1, int((height() - heightBesideThePlot()) / barHeight()));
}

void SupplierPriceChart::drawBars()
{
    shown_ = int(std::min<qsizetype>(bars_.size(), barsThatFit()));
    auto* set = new QBarSet(QString());
    QStringList labels;
    double highest = 0;
    for (int i = shown_ - 1; i >= 0; --i) {
        *set << bars_.at(i).value;
        labels << bars_.at(i).label;
        highest = std::max(highest, bars_.at(i).value);
    }
    series_->clear();
    series_->append(set);
    categories_->clear();
    categories_->append(labels);
    values_->setRange(0, highest > 0 ? highest : 1);
}

void SupplierPriceChart::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    if (!bars_.isEmpty() && barsThatFit() != shown_)
        drawBars();
}

} // namespace velmora::search
