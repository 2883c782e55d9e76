// A small SVG plot writer for the balance report: one chart of one or more series over levels,
// as bars or lines, with axes, ticks, a legend and a title. Plain text out, nothing to load, so
// the page that holds it opens anywhere offline.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

struct PlotSeries {
    std::string name;
    std::vector<double> values;  // one per x label; NaN: no value there
    std::string colour;          // any SVG colour
    bool bars = false;           // bars, else a line with points
    // The line style, by design: 0 solid, then dashes, dots and dash-dots (kLineStyles); a bar
    // series is outlined in it. The legend draws each series' style.
    int lineStyle = 0;
};

// How many line styles there are before they repeat (with another colour, designs stay apart).
inline constexpr int kLineStyles = 5;

struct Plot {
    std::string id;     // the svg element's id
    std::string title;  // drawn above the chart
    std::string xLabel, yLabel;
    std::vector<std::string> xLabels;
    std::vector<PlotSeries> series;
    double yMin = 0;
    double yMax = 0;       // 0 or less: from the data
    bool percent = false;  // y values are fractions shown as percentages
};

// The plot as one <svg> element.
std::string svgPlot(const Plot& plot);

// Text made safe inside XML or HTML.
std::string xmlEscape(std::string_view text);

}  // namespace app
