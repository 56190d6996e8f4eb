/*
 * Turns the recorded signal changes of one or more runs into a Figure made of boxes, labels and
 * polylines. ChartOf gathers one run's signals, rows and end time, and TimingChart takes such runs
 * and hands the latest end to a Layout, which fixes the time scale and the lane heights.
 * TimingChart then walks down the page with a running y: titles, room for a mark's label, the row
 * strips, the lanes. The grid and the mark come last, since they reach from the top of the strips
 * to the y where the lanes ended. Layout appends to the Figure it refers to, so that Figure must
 * outlive it.
 */
#include "cli/chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "card/card.h"
#include "tables/tabletext.h"

namespace cli {

namespace {

// A landscape A4 page at about 140 pixels an inch, texts in cells of 16 pixels (2.8 mm
// printed): a comparison of 30 signals still fits the page's proportions.
constexpr int kWidth = 1600, kLeft = 150, kRight = 40, kPlotWidth = kWidth - kLeft - kRight;
constexpr int kMargin = 16, kTitleHeight = 22, kAxisHeight = 40, kTextScale = 2, kCell = 16;
// A mark stands this far before the edge it marks, so that it hides no glitch.
constexpr int kMarkGap = 4;

constexpr platform::Rgb kInk{0, 0, 0}, kGrid{215, 215, 215}, kShade{244, 244, 244}, kDifferingShade{255, 222, 222},
    kMarkColour{210, 0, 0}, kInputWave{90, 90, 90};
// The runs' traces: the reference's, the student's.
constexpr platform::Rgb kRunColours[] = {{0, 110, 0}, {0, 60, 200}};
constexpr platform::Rgb kRowShades[] = {{222, 234, 250}, {250, 238, 214}};

// The first entry holds the starting value, which Trace draws from time 0, so a signal that moved
// has at least two.
bool Changes(const Signal& signal) { return signal.changes.size() > 1; }

// Lane heights by what the lane holds: with two runs a digital lane holds both traces one
// above the other, an analog lane both over each other, an input lane the scenario's alone.
struct LaneHeights {
    // digitalTrace is the height of one trace, not of the lane: two runs give a digital lane of 2
    // * 16 = 32 pixels.
    int rows, input, digitalTrace, analog;
};
constexpr LaneHeights kOneRun{34, 30, 30, 120}, kTwoRuns{24, 20, 16, 64};

// A step of 1, 2 or 5 times a power of ten giving at most ten ticks.
std::uint32_t TickStep(std::uint32_t endMs) {
    // The power of ten at or below a tenth of the range. For 30000 ms that is 1000; 1000 and 2000
    // would give 30 and 15 steps, so 5000 with 6 is taken. The floor of 1.0 keeps the step at 1 ms
    // or more, without which the loop in Grid would not advance.
    double step = std::pow(10.0, std::floor(std::log10(std::max(endMs / 10.0, 1.0))));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (endMs / (step * factor) <= 10) return static_cast<std::uint32_t>(step * factor);
    return static_cast<std::uint32_t>(step * 10);
}

std::string SecondsText(std::uint32_t ms) {
    char text[32];
    // %g drops trailing zeros: 5000 gives "5 s", 2500 gives "2.5 s".
    std::snprintf(text, sizeof text, "%g s", ms / 1000.0);
    return text;
}

class Layout {
public:
    // An end of 0, as from runs without trace or rows, becomes 1, because X divides by it.
    Layout(Figure& figure, std::uint32_t endMs, std::size_t runs)
        : figure_(figure), endMs_(std::max<std::uint32_t>(endMs, 1)), heights_(runs > 1 ? kTwoRuns : kOneRun) {}

    const LaneHeights& Heights() const { return heights_; }

    // Times past the end are held at the right edge. The product is taken in double, as ms * 1410
    // would overflow 32 bits after about 50 minutes. With an end of 10000, 2500 ms gives 352.5,
    // rounded to 353, so x is 503.
    int X(std::uint32_t ms) const {
        return kLeft + static_cast<int>(std::llround(static_cast<double>(std::min(ms, endMs_)) * kPlotWidth / endMs_));
    }

    void Title(int y, const std::string& title, platform::Rgb colour) {
        figure_.AddLabel(kMargin, y + 3, title, colour, kTextScale, kWidth);
    }

    void Rows(int y, const std::vector<ChartedRow>& rows, const std::string& name) {
        const int height = heights_.rows;
        figure_.AddLabel(kMargin, y + (height - kCell) / 2, name, kInk, kTextScale, kLeft - kMargin);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int left = X(rows[i].startMs);
            // A row lasts until the next one starts, the last one until the end of the axis, so
            // the rows must come in order of time.
            const int right = i + 1 < rows.size() ? X(rows[i + 1].startMs) : X(endMs_);
            // Rows that start within the same pixel leave no width to draw in.
            if (right <= left) continue;
            figure_.boxes.push_back({left, y + 2, right - left - 1, height - 4, kRowShades[i % 2]});
            figure_.AddLabel(left + 3, y + (height - kCell) / 2, rows[i].comment, kInk, kTextScale, right - left - 5);
        }
    }

    // The lane of one signal with its trace in each run; returns its height.
    int Lane(int y, const std::vector<const Signal*>& traces, bool shaded, bool differing) {
        // The first trace gives the lane its name and kind, so traces must not be empty and must
        // all be of the same signal.
        const Signal& signal = *traces.front();
        const bool analog = signal.kind == Signal::Kind::Analog;
        const bool input = signal.kind == Signal::Kind::Input;
        const std::size_t stacked = analog || input ? 1 : traces.size();
        const int traceHeight = analog ? heights_.analog : input ? heights_.input : heights_.digitalTrace;
        const int height = traceHeight * static_cast<int>(stacked);
        if (differing) figure_.boxes.push_back({kLeft, y, kPlotWidth, height, kDifferingShade});
        else if (shaded) figure_.boxes.push_back({kLeft, y, kPlotWidth, height, kShade});
        figure_.AddLabel(kMargin, y + (height - kCell) / 2, analog ? signal.name + " [V]" : signal.name,
                         differing ? kMarkColour : kInk, kTextScale, kLeft - kMargin);
        if (analog) {
            // At 16 pixels a character, "12" and "0" both end 8 pixels left of the plot.
            figure_.AddLabel(kLeft - 40, y + 2, "12", kInk, kTextScale, 40);
            figure_.AddLabel(kLeft - 24, y + height - kCell - 2, "0", kInk, kTextScale, 40);
        }
        // The scenario set the inputs alike for every run: one trace shows them.
        const std::size_t drawn = input ? 1 : traces.size();
        for (std::size_t k = 0; k < drawn; ++k) {
            const int top = y + traceHeight * static_cast<int>(stacked > 1 ? k : 0);
            Trace(*traces[k], top, traceHeight, input ? kInputWave : kRunColours[k % 2]);
        }
        return height;
    }

    void Grid(int top, int bottom) {
        const std::uint32_t step = TickStep(endMs_);
        for (std::uint32_t ms = 0; ms <= endMs_; ms += step) {
            figure_.boxes.push_back({X(ms), top, 1, bottom - top, kGrid});
            const std::string text = SecondsText(ms);
            // Half the text's width to the left centres it under its line: "5 s" starts 24 pixels
            // before it.
            figure_.AddLabel(X(ms) - static_cast<int>(text.size()) * kCell / 2, bottom + 10, text, kInk, kTextScale,
                             kWidth);
        }
        // One pixel wider than the plot, to reach under a grid line that falls exactly on the end.
        figure_.boxes.push_back({kLeft, bottom, kPlotWidth + 1, 2, kInk});
    }

    void Mark(int top, int bottom, const ChartMark& mark) {
        const int x = X(mark.ms) - kMarkGap;
        figure_.boxes.push_back({x - 1, top, 2, bottom - top, kMarkColour});
        // The label reads to the left of the mark when it would run off the page.
        const int width = static_cast<int>(mark.label.size()) * kCell;
        // A label of 10 characters is 160 pixels wide, so it stands to the right of the mark up to
        // x = 1418 and to the left beyond that, but not past the left margin.
        const int left = x + 6 + width <= kWidth - kMargin ? x + 6 : std::max(kMargin, x - 6 - width);
        figure_.AddLabel(left, top - kCell - 2, mark.label, kMarkColour, kTextScale, kWidth - kMargin - left);
    }

private:
    void Trace(const Signal& signal, int top, int height, platform::Rgb colour) {
        const bool analog = signal.kind == Signal::Kind::Analog;
        const auto level = [&](int value) {
            // y grows downwards, so a value other than 0 lies near the top of the trace and 0 near
            // the bottom.
            if (!analog) return value ? top + 3 : top + height - 4;
            const double volts = card::ByteToVolts(static_cast<std::uint8_t>(value));
            // In a lane 120 high, 12 V lies at top + 4, 6 V at top + 60 and 0 V at top + 116.
            return top + height - 4 - static_cast<int>(std::lround(volts / 12 * (height - 8)));
        };
        // Needs at least one entry in changes; its value is drawn from time 0 whatever its own
        // time.
        Polyline line{{{X(0), level(signal.changes.front().value)}}, colour, 2};
        for (std::size_t k = 1; k < signal.changes.size(); ++k) {
            const Signal::Change& change = signal.changes[k];
            // Two points a change make a square step: first along the old level to the moment,
            // then straight to the new level.
            line.points.emplace_back(X(change.ms), line.points.back().second);
            line.points.emplace_back(X(change.ms), level(change.value));
        }
        // The last value is held to the end of the shared axis, also for a run that ended before
        // the other.
        line.points.emplace_back(X(endMs_), line.points.back().second);
        figure_.polylines.push_back(std::move(line));
    }

    Figure& figure_;
    std::uint32_t endMs_;
    LaneHeights heights_;
};

}  // namespace

Figure TimingChart(const std::vector<ChartedRun>& runs, const std::optional<ChartMark>& mark,
                   const std::vector<std::string>& differing) {
    std::uint32_t endMs = 0;
    std::size_t signals = 0;
    for (const ChartedRun& run : runs) {
        endMs = std::max(endMs, run.endMs);
        signals = std::max(signals, run.signals.size());
    }
    Figure figure;
    figure.width = kWidth;
    Layout layout(figure, endMs, runs.size());
    int y = kMargin;
    for (std::size_t k = 0; k < runs.size(); ++k, y += kTitleHeight)
        layout.Title(y, runs[k].title, runs.size() > 1 ? kRunColours[k % 2] : kInk);
    if (mark) y += kCell + 4;  // room for the mark's label
    const int lanesTop = y;
    for (std::size_t k = 0; k < runs.size(); ++k, y += layout.Heights().rows)
        layout.Rows(y, runs[k].rows, runs.size() > 1 ? (k == 0 ? "ref." : "student") : "row");
    // A signal has its lane when it changes in any run.
    int lane = 0;
    // Signals are paired by their position in each run's list, not by name, so the runs must list
    // them in the same order.
    for (std::size_t i = 0; i < signals; ++i) {
        std::vector<const Signal*> traces;
        bool changes = false;
        for (const ChartedRun& run : runs) {
            if (i >= run.signals.size()) continue;
            traces.push_back(&run.signals[i]);
            changes = changes || Changes(run.signals[i]);
        }
        if (!changes) continue;
        const bool differs = std::find(differing.begin(), differing.end(), traces.front()->name) != differing.end();
        // The counter moves on only for lanes drawn, so that the shading alternates despite the
        // signals left out.
        y += layout.Lane(y, traces, lane++ % 2 == 0, differs);
    }
    layout.Grid(lanesTop, y);
    if (mark) layout.Mark(lanesTop, y, *mark);
    figure.height = y + kAxisHeight;
    return figure;
}

ChartedRun ChartOf(const TableFile& table, const RunRecord& record, std::vector<ChartedRow> rows) {
    ChartedRun run;
    run.title = table.path + " (" + std::string(tables::KindName(table.kind)) + ")";
    run.signals = SignalsOf(table.kind, record);
    run.rows = std::move(rows);
    if (!record.trace.empty()) run.endMs = record.trace.back().ms;
    // The last row may start after the last trace entry; the axis must reach both. From here on
    // the rows are read from run, as the parameter has been moved from.
    if (!run.rows.empty()) run.endMs = std::max(run.endMs, run.rows.back().startMs);
    return run;
}

}  // namespace cli
