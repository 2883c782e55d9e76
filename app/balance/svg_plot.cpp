/*
 * Turns a plot's labels and series into one SVG element, returned as a string. svgPlot first lays
 * out the legend, because its number of rows decides how far the chart moves down; it then fixes
 * the y scale, and only then can it write the grid, the axes, the series and the legend. The small
 * helpers format numbers, pick the tick step, escape text and build dash attributes. They share
 * nothing but constants.
 */
#include "app/balance/svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace app {

namespace {

// Size of a chart whose legend takes one row, in viewBox units; the margins below leave 680 by 202
// of it for plotting.
constexpr double kWidth = 760, kHeight = 300;
constexpr double kLeft = 64, kRight = 16, kTop = 46, kBottom = 52;

// Coordinates get one decimal, which is enough at this scale and keeps the markup short.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// A step of 1, 2 or 5 times a power of ten that gives about five ticks.
double tickStep(double range) {
    // Written as a negation so that a NaN range takes this exit too; log10 below needs a positive
    // number.
    if (!(range > 0)) return 1;
    const double raw = range / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= raw) return m * power;
    // Reached when raw lies above 5 times the power: a range of 37 gives raw 7.4 and power 1, so
    // the step is 10.
    return 10 * power;
}

// With `percent`, v is a share of 1 and is rounded to a tenth of a percent: 0.3333 becomes 333,
// then "33.3%".
std::string tickText(double v, bool percent) {
    char buf[32];
    if (percent)
        std::snprintf(buf, sizeof buf, "%g%%", std::round(v * 1000) / 10);
    else
        std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

// Escapes both kinds of quote as well, so the result fits in attribute values and in element text.
std::string xmlEscape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

namespace {

// The dash patterns of the line styles, as SVG stroke-dasharray values ("" is solid).
const char* const kDashes[kLineStyles] = {"", "7 4", "2 3", "9 3 2 3", "14 4"};

// Styles past the table's end wrap round to its start, and a negative style counts as its absolute
// value.
std::string dashAttribute(int style) {
    const char* dash = kDashes[static_cast<std::size_t>(std::abs(style) % kLineStyles)];
    return *dash ? std::string(" stroke-dasharray=\"") + dash + "\"" : std::string();
}

}  // namespace

std::string svgPlot(const Plot& p) {
    const std::size_t n = p.xLabels.size();
    // The legend's places, laid out first: in series order, in rows as wide as the chart, each
    // row set against the right edge; the chart moves down by the rows added.
    struct LegendItem {
        std::size_t series;
        double x, y;
    };
    std::vector<LegendItem> legend;
    double ly = 24;
    for (std::size_t first = 0; first < p.series.size();) {
        std::size_t last = first;
        double width = 0;
        auto itemWidth = [&](std::size_t i) {
            // Swatch, then an estimated 7 units per byte of the name, then a gap: a six-letter
            // name takes 14 + 42 + 18 = 74, so nine of them (666) fit in a row of 680.
            return 14 + 7.0 * static_cast<double>(p.series[i].name.size()) + 18;
        };
        // The `last == first` test lets a row take one item however long its name is; without it
        // `first` would never advance and the outer loop would not end.
        while (last < p.series.size() &&
               (last == first || width + itemWidth(last) <= kWidth - kRight - kLeft))
            width += itemWidth(last++);
        double lx = kWidth - kRight - width;
        for (std::size_t i = first; i < last; ++i) {
            legend.push_back({i, lx, ly});
            lx += itemWidth(i);
        }
        first = last;
        // Only a further row adds height, so ly - 24 ends as exactly the space the extra rows
        // need.
        if (first < p.series.size()) ly += 16;
    }
    // Both grow by the same amount, so the plotting area keeps its height: with two rows, 316 - 62
    // - 52 is still 202.
    const double chartTop = kTop + (ly - 24), height = kHeight + (ly - 24);
    double top = p.yMax;
    // A yMax not above yMin asks for a scale taken from the data, skipping values that are not
    // finite.
    if (!(top > p.yMin)) {
        top = p.yMin;
        for (const PlotSeries& s : p.series)
            for (double v : s.values)
                if (std::isfinite(v)) top = std::max(top, v);
        // With no value above yMin the range would be zero, and y() below divides by it.
        if (!(top > p.yMin)) top = p.yMin + 1;
    }
    const double step = tickStep(top - p.yMin);
    // Raises the top to a whole number of steps, so 37 with step 10 becomes 40. The 1e-9 keeps a
    // top already on a step from gaining another through rounding error.
    top = p.yMin + std::ceil((top - p.yMin) / step - 1e-9) * step;
    const double plotW = kWidth - kLeft - kRight, plotH = height - chartTop - kBottom;
    // The middle of slot i: with four labels a slot is 170 wide and the first centre is at 149.
    auto x = [&](double i) { return kLeft + (n > 0 ? (i + 0.5) * plotW / n : 0); };
    // SVG's y grows downwards, so yMin maps to the bottom edge and top to chartTop.
    auto y = [&](double v) { return chartTop + plotH - (v - p.yMin) / (top - p.yMin) * plotH; };

    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"" + xmlEscape(p.id) +
                    "\" class=\"plot\" viewBox=\"0 0 " + num(kWidth) + " " + num(height) +
                    "\" width=\"" + num(kWidth) + "\" height=\"" + num(height) +
                    "\" role=\"img\" aria-label=\"" + xmlEscape(p.title) + "\">\n";
    s += "<title>" + xmlEscape(p.title) + "</title>\n";
    s += "<text x=\"" + num(kLeft) + "\" y=\"16\" class=\"title\">" + xmlEscape(p.title) +
         "</text>\n";
    // Grid lines and y ticks.
    for (double v = p.yMin; v <= top + step * 1e-6; v += step) {
        // The loop's limit has a little to spare because repeated adding of `step` drifts, which
        // could otherwise drop the topmost line.
        const std::string yy = num(y(v));
        s += "<line x1=\"" + num(kLeft) + "\" x2=\"" + num(kWidth - kRight) + "\" y1=\"" + yy +
             "\" y2=\"" + yy + "\" class=\"grid\"/>\n";
        s += "<text x=\"" + num(kLeft - 6) + "\" y=\"" + num(y(v) + 4) +
             "\" text-anchor=\"end\" class=\"tick\">" + tickText(v, p.percent) + "</text>\n";
    }
    // X labels: every one when they fit, else every k-th.
    const std::size_t every = std::max<std::size_t>(1, (n + 29) / 30);
    for (std::size_t i = 0; i < n; i += every)
        s += "<text x=\"" + num(x(static_cast<double>(i))) + "\" y=\"" +
             num(chartTop + plotH + 16) + "\" text-anchor=\"middle\" class=\"tick\">" +
             xmlEscape(p.xLabels[i]) + "</text>\n";
    s += "<line x1=\"" + num(kLeft) + "\" x2=\"" + num(kWidth - kRight) + "\" y1=\"" +
         num(chartTop + plotH) + "\" y2=\"" + num(chartTop + plotH) + "\" class=\"axis\"/>\n";
    s += "<line x1=\"" + num(kLeft) + "\" x2=\"" + num(kLeft) + "\" y1=\"" + num(chartTop) +
         "\" y2=\"" + num(chartTop + plotH) + "\" class=\"axis\"/>\n";
    s += "<text x=\"" + num(kLeft + plotW / 2) + "\" y=\"" + num(height - 10) +
         "\" text-anchor=\"middle\" class=\"label\">" + xmlEscape(p.xLabel) + "</text>\n";
    s += "<text transform=\"translate(16 " + num(chartTop + plotH / 2) +
         ") rotate(-90)\" text-anchor=\"middle\" class=\"label\">" + xmlEscape(p.yLabel) +
         "</text>\n";

    // Series: bars share each slot side by side; lines join the points that have values.
    std::size_t barCount = 0;
    // Counted before anything is drawn, since each bar's width depends on how many series share
    // the slot.
    for (const PlotSeries& series : p.series) barCount += series.bars ? 1 : 0;
    const double slot = n > 0 ? plotW / n : 0;
    // Bars fill 80 % of a slot, leaving a tenth free on either side: ten labels and two bar series
    // give slots of 68 and bars of 27.2.
    const double barW = barCount > 0 ? slot * 0.8 / barCount : 0;
    // Place of the current bar series within the slot; line series do not advance it, so they
    // leave no gap between bars.
    std::size_t bar = 0;
    for (const PlotSeries& series : p.series) {
        const std::string colour = xmlEscape(series.colour);
        s += "<g class=\"series\" data-name=\"" + xmlEscape(series.name) + "\">\n";
        if (series.bars) {
            for (std::size_t i = 0; i < n && i < series.values.size(); ++i) {
                const double v = series.values[i];
                // A value that is not finite means no data: its place stays empty, as do slots
                // beyond a short series' end.
                if (!std::isfinite(v)) continue;
                const double left = kLeft + i * slot + slot * 0.1 + bar * barW;
                // Bars are cut off at the top of the scale and have no height below yMin, while
                // the tooltip still gives the real value.
                const double h = std::max(0.0, y(p.yMin) - y(std::min(v, top)));
                s += "<rect x=\"" + num(left) + "\" y=\"" + num(y(p.yMin) - h) + "\" width=\"" +
                     num(barW) + "\" height=\"" + num(h) + "\" fill=\"" + colour + "\"" +
                     (series.lineStyle != 0
                          ? " stroke=\"#222\" stroke-width=\"1\"" + dashAttribute(series.lineStyle)
                          : std::string()) +
                     "><title>" + xmlEscape(p.xLabels[i]) + ": " + tickText(v, p.percent) +
                     "</title></rect>\n";
            }
            ++bar;
        } else {
            std::string points;
            for (std::size_t i = 0; i < n && i < series.values.size(); ++i) {
                const double v = series.values[i];
                // The skipped point is left out of the polyline too, so the line runs straight
                // from its neighbour before to the one after.
                if (!std::isfinite(v)) continue;
                points += num(x(static_cast<double>(i))) + "," + num(y(std::min(v, top))) + " ";
                s += "<circle cx=\"" + num(x(static_cast<double>(i))) + "\" cy=\"" +
                     num(y(std::min(v, top))) + "\" r=\"3\" fill=\"" + colour + "\"><title>" +
                     xmlEscape(p.xLabels[i]) + ": " + tickText(v, p.percent) +
                     "</title></circle>\n";
            }
            s += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + colour +
                 "\" stroke-width=\"2\"" + dashAttribute(series.lineStyle) + "/>\n";
        }
        s += "</g>\n";
    }
    // Legend, top right, in as many rows as it needs.
    for (const LegendItem& item : legend) {
        // The layout kept only an index and a position; name, colour and style are read here, so
        // legend and chart agree.
        const PlotSeries& series = p.series[item.series];
        const std::string colour = xmlEscape(series.colour);
        if (series.bars) {
            s += "<rect x=\"" + num(item.x) + "\" y=\"" + num(item.y) +
                 "\" width=\"12\" height=\"12\" fill=\"" + colour + "\"" +
                 (series.lineStyle != 0
                      ? " stroke=\"#222\" stroke-width=\"1\"" + dashAttribute(series.lineStyle)
                      : std::string()) +
                 "/>";
        } else {
            // A stretch of the line itself, in its dashes.
            s += "<line x1=\"" + num(item.x - 6) + "\" y1=\"" + num(item.y + 6) + "\" x2=\"" +
                 num(item.x + 12) + "\" y2=\"" + num(item.y + 6) + "\" stroke=\"" + colour +
                 "\" stroke-width=\"2\"" + dashAttribute(series.lineStyle) + "/>";
        }
        // item.y is the swatch's top edge but a text's y is its baseline, hence the 10 units down.
        s += "<text x=\"" + num(item.x + 16) + "\" y=\"" + num(item.y + 10) + "\" class=\"tick\">" +
             xmlEscape(series.name) + "</text>\n";
    }
    s += "</svg>\n";
    return s;
}

}  // namespace app
