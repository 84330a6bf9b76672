// Plots of a sweep through gnuplot: one panel per property against the swept
// variable, written as PNG or SVG according to the file's extension.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vireo_cli {

struct PlotSeries {
    std::string label;  // y-axis label, unit included
    std::vector<std::optional<double>> values;
};

struct PlotRequest {
    std::string file;    // .png or .svg
    std::string title;
    std::string x_label;  // unit included
    std::vector<double> x;
    std::vector<PlotSeries> series;
};

// UsageError unless the file ends in .png or .svg.
void check_plot_file(const std::string& file);
// Failure when gnuplot is not installed or does not write the file.
void draw_plot(const PlotRequest& request);

}  // namespace vireo_cli
