/*
 * Draws a card's write and read pace over its room and puts the same data into words for a screen
 * reader. SetStretches keeps a copy of the stretches and their title, renews the accessible
 * description from Summary and asks for a repaint; paintEvent later works from that copy alone.
 * Paces stay in bytes a second in the data and are divided by kMB where they are shown. A pace of
 * 0 counts as not measured: the means leave it out and the lines break there.
 */
#include "ui/speed_chart.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kMB = 1024.0 * 1024.0;
const QColor kWriteColour(31, 119, 180);
const QColor kReadColour(44, 160, 44);
// The alpha of 70 keeps the shading translucent; the legend shows the same red opaque.
const QColor kLostColour(214, 39, 40, 70);

// A top of the scale above `pace` (MB/s) that reads well: 1, 2, 5, 10, 20, 50 ...
double ScaleTop(double pace) {
    // For a pace of 21 the first round rejects 2 and 5 and goes on to 10, the second rejects 20
    // and returns 50. A pace of 0 gives 1, so the result can be divided by.
    double top = 1;
    while (top < pace) {
        if (top * 2 >= pace) return top * 2;
        if (top * 5 >= pace) return top * 5;
        top *= 10;
    }
    return top;
}

// The mean pace of the stretches that have one.
double MeanPace(const std::vector<ChartStretch>& stretches, double ChartStretch::*pace) {
    // Unmeasured stretches would pull the mean down: 10, 0 and 20 give 15, not 10. With nothing
    // measured the result is 0 instead of a division by zero.
    double sum = 0;
    int count = 0;
    for (const ChartStretch& s : stretches)
        if (s.*pace > 0) {
            sum += s.*pace;
            ++count;
        }
    return count ? sum / count : 0;
}

}  // namespace

CSpeedChart::CSpeedChart(QWidget* parent) : QWidget(parent) {
    setAccessibleName("Pace along the card");
    setAccessibleDescription(Summary());
    setMinimumHeight(80);
}

void CSpeedChart::SetStretches(const std::vector<ChartStretch>& stretches, const QString& title) {
    stretches_ = stretches;
    title_ = title;
    // Summary reads both fields, so they have to be set before this call.
    setAccessibleDescription(Summary());
    update();
}

QString CSpeedChart::Summary() const {
    if (stretches_.empty()) return "No card checked yet";
    QString text = QString("%1write %2 MB/s, read %3 MB/s")
                       .arg(title_.isEmpty() ? QString() : title_ + ": ")
                       .arg(MeanPace(stretches_, &ChartStretch::writePace) / kMB, 0, 'f', 1)
                       .arg(MeanPace(stretches_, &ChartStretch::readPace) / kMB, 0, 'f', 1);
    auto first = std::find_if(stretches_.begin(), stretches_.end(),
                              [](const ChartStretch& s) { return s.lost; });
    if (first == stretches_.end()) return text;
    auto last = std::find_if(stretches_.rbegin(), stretches_.rend(),
                             [](const ChartStretch& s) { return s.lost; });
    // Positions are read as percents, which fits a list of a hundred stretches. `to` is one past
    // the last lost stretch, its far edge: with 34 alone lost the text says 34 % to 35 %. Sound
    // stretches between the first and the last lost one fall inside the range too.
    long from = first - stretches_.begin();
    long to = stretches_.rend() - last;
    return text + QString("; lost from %1 % to %2 %").arg(from).arg(to);
}

void CSpeedChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().base());
    QFontMetrics metrics(font());
    double most = 0;
    for (const ChartStretch& s : stretches_) most = std::max({most, s.writePace, s.readPace});
    // Both lines share one scale, set by the fastest stretch of either.
    double top = ScaleTop(most / kMB);
    QString scale[3];
    int left = 0;
    for (int step = 0; step <= 2; ++step) {
        double value = top * step / 2;
        // A top of 5 reads 0, 2.5 and 5.0; a top of 50 reads 0, 25 and 50.
        scale[step] = QString("%1 MB/s").arg(value, 0, 'f', value < 10 && value != 0 ? 1 : 0);
        left = std::max(left, metrics.horizontalAdvance(scale[step]) + 6);
    }
    int bottom = metrics.height() + 4, legend = metrics.height() + 4;
    // "100 %" is centred on the plot's right edge, so half of it needs room beyond.
    int right = metrics.horizontalAdvance("100 %") / 2 + 4;
    QRect plot(left, legend, width() - left - right, height() - legend - bottom);
    if (plot.width() < 20 || plot.height() < 20) return;
    // An empty list still gets its frame and percents; n of at least 1 keeps xOf from dividing by
    // zero.
    int n = std::max<int>(1, static_cast<int>(stretches_.size()));
    auto xOf = [&](double i) { return plot.left() + plot.width() * i / n; };

    // The stretches that lost their data, shaded behind the lines.
    for (int i = 0; i < static_cast<int>(stretches_.size()); ++i)
        if (stretches_[i].lost)
            p.fillRect(QRectF(xOf(i), plot.top(), xOf(i + 1) - xOf(i), plot.height()), kLostColour);

    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(plot);
    p.setPen(palette().color(QPalette::Text));
    // The scale's texts stand beside the plot's height, so the lowest one keeps clear of the
    // percents beneath the plot and the highest of the legend above it.
    for (int step = 0; step <= 2; ++step) {
        int y = plot.bottom() - plot.height() * step / 2;
        int top = std::clamp(y - metrics.height() / 2, plot.top(),
                             plot.bottom() - metrics.height() + 1);
        p.drawText(QRect(0, top, left - 4, metrics.height()), Qt::AlignRight | Qt::AlignVCenter,
                   scale[step]);
    }
    for (int percent : {0, 50, 100}) {
        int x = static_cast<int>(xOf(n * percent / 100.0));
        p.drawText(QRect(x - 30, plot.bottom() + 2, 60, metrics.height()), Qt::AlignHCenter,
                   QString("%1 %").arg(percent));
    }

    if (stretches_.empty())
        p.drawText(plot, Qt::AlignCenter, "The pace of the card shows here as it is checked.");

    auto line = [&](double ChartStretch::*pace, const QColor& colour) {
        QPainterPath path;
        bool drawing = false;
        for (int i = 0; i < static_cast<int>(stretches_.size()); ++i) {
            double v = stretches_[i].*pace / kMB;
            // A gap ends the line, and the next measured stretch starts a new piece, so no line
            // crosses room without a pace.
            if (v <= 0) {
                drawing = false;
                continue;
            }
            // The point sits in the middle of its stretch, at a height in proportion to the scale:
            // 5 MB/s under a top of 20 is a quarter of the way up.
            QPointF point(xOf(i + 0.5), plot.bottom() - plot.height() * std::min(v / top, 1.0));
            if (drawing)
                path.lineTo(point);
            else
                path.moveTo(point);
            drawing = true;
        }
        p.setPen(QPen(colour, 2));
        p.drawPath(path);
    };
    line(&ChartStretch::writePace, kWriteColour);
    line(&ChartStretch::readPace, kReadColour);

    // The legend, above the plot.
    int x = plot.left();
    for (auto [name, colour] : {std::pair<const char*, QColor>{"Write", kWriteColour},
                                {"Read", kReadColour},
                                {"Lost", QColor(214, 39, 40)}}) {
        p.fillRect(QRect(x, 4, 12, metrics.height() - 4), colour);
        // The painter still holds the colour of the last line or swatch text; the title after the
        // loop is drawn with this pen too.
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QPoint(x + 16, metrics.ascent() + 2), name);
        x += 16 + metrics.horizontalAdvance(name) + 14;
    }
    // Which card the chart is of.
    p.drawText(QRect(x, 0, plot.right() - x, metrics.height() + 2),
               Qt::AlignRight | Qt::AlignVCenter,
               metrics.elidedText(title_, Qt::ElideMiddle, std::max(0, plot.right() - x)));
}
