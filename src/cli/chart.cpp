#include "cli/chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "card/card.h"
#include "tables/tabletext.h"

namespace cli {

namespace {

// A landscape A4 page at about 140 pixels an inch; texts in cells of 16 pixels.
constexpr int kWidth = 1600, kLeft = 150, kRight = 40, kPlotWidth = kWidth - kLeft - kRight;
constexpr int kMargin = 16, kTitleHeight = 34, kRowLaneHeight = 34, kDigitalHeight = 30, kAnalogHeight = 120;
constexpr int kAxisHeight = 56, kSectionGap = 16, kTextScale = 2, kCell = 16;

constexpr platform::Rgb kInk{0, 0, 0}, kGrid{215, 215, 215}, kShade{244, 244, 244}, kWave{0, 110, 0},
    kTrace{0, 60, 200}, kMarkColour{210, 0, 0};
constexpr platform::Rgb kRowShades[] = {{222, 234, 250}, {250, 238, 214}};

bool Changes(const Signal& signal) { return signal.changes.size() > 1; }

int LaneHeight(const Signal& signal) { return signal.kind == Signal::Kind::Analog ? kAnalogHeight : kDigitalHeight; }

// A step of 1, 2 or 5 times a power of ten giving at most ten ticks.
std::uint32_t TickStep(std::uint32_t endMs) {
    double step = std::pow(10.0, std::floor(std::log10(std::max(endMs / 10.0, 1.0))));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (endMs / (step * factor) <= 10) return static_cast<std::uint32_t>(step * factor);
    return static_cast<std::uint32_t>(step * 10);
}

std::string SecondsText(std::uint32_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", ms / 1000.0);
    return text;
}

class Layout {
public:
    Layout(Figure& figure, std::uint32_t endMs) : figure_(figure), endMs_(std::max<std::uint32_t>(endMs, 1)) {}

    int X(std::uint32_t ms) const {
        return kLeft + static_cast<int>(std::llround(static_cast<double>(std::min(ms, endMs_)) * kPlotWidth / endMs_));
    }

    void Title(int y, const std::string& title) { figure_.AddLabel(kMargin, y + 8, title, kInk, kTextScale, kWidth); }

    void Rows(int y, const std::vector<ChartedRow>& rows) {
        figure_.AddLabel(kMargin, y + 9, "row", kInk, kTextScale, kLeft - kMargin);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int left = X(rows[i].startMs);
            const int right = i + 1 < rows.size() ? X(rows[i + 1].startMs) : X(endMs_);
            if (right <= left) continue;
            figure_.boxes.push_back({left, y + 2, right - left - 1, kRowLaneHeight - 4, kRowShades[i % 2]});
            figure_.AddLabel(left + 3, y + 9, rows[i].comment, kInk, kTextScale, right - left - 5);
        }
    }

    void Lane(int y, const Signal& signal, bool shaded) {
        const int height = LaneHeight(signal);
        if (shaded) figure_.boxes.push_back({kLeft, y, kPlotWidth, height, kShade});
        const bool analog = signal.kind == Signal::Kind::Analog;
        figure_.AddLabel(kMargin, y + (height - kCell) / 2, analog ? signal.name + " [V]" : signal.name, kInk,
                         kTextScale, kLeft - kMargin);
        if (analog) {
            figure_.AddLabel(kLeft - 48, y + 2, "12", kInk, kTextScale, 40);
            figure_.AddLabel(kLeft - 32, y + height - kCell - 2, "0", kInk, kTextScale, 40);
        }
        const auto level = [&](int value) {
            if (!analog) return value ? y + 6 : y + height - 8;
            const double volts = card::ByteToVolts(static_cast<std::uint8_t>(value));
            return y + height - 4 - static_cast<int>(std::lround(volts / 12 * (height - 8)));
        };
        Polyline line{{{X(0), level(signal.changes.front().value)}}, analog ? kTrace : kWave, 2};
        for (std::size_t k = 1; k < signal.changes.size(); ++k) {
            const Signal::Change& change = signal.changes[k];
            line.points.emplace_back(X(change.ms), line.points.back().second);
            line.points.emplace_back(X(change.ms), level(change.value));
        }
        line.points.emplace_back(X(endMs_), line.points.back().second);
        figure_.polylines.push_back(std::move(line));
    }

    void Grid(int top, int bottom) {
        const std::uint32_t step = TickStep(endMs_);
        for (std::uint32_t ms = 0; ms <= endMs_; ms += step) {
            figure_.boxes.push_back({X(ms), top, 1, bottom - top, kGrid});
            const std::string text = SecondsText(ms);
            figure_.AddLabel(X(ms) - static_cast<int>(text.size()) * kCell / 2, bottom + 10, text, kInk, kTextScale,
                             kWidth);
        }
        figure_.boxes.push_back({kLeft, bottom, kPlotWidth + 1, 2, kInk});
    }

    void Mark(int top, int bottom, const ChartMark& mark) {
        figure_.boxes.push_back({X(mark.ms) - 1, top, 3, bottom - top, kMarkColour});
        figure_.AddLabel(X(mark.ms) + 6, top - kCell - 2, mark.label, kMarkColour, kTextScale, kWidth - X(mark.ms) - 10);
    }

private:
    Figure& figure_;
    std::uint32_t endMs_;
};

}  // namespace

Figure TimingChart(const std::vector<ChartedRun>& runs, const std::optional<ChartMark>& mark) {
    std::uint32_t endMs = 0;
    for (const ChartedRun& run : runs) endMs = std::max(endMs, run.endMs);
    // A signal gets its lane in every run when it changes in any of them, so lanes line up.
    std::vector<bool> shown;
    for (const ChartedRun& run : runs) {
        shown.resize(std::max(shown.size(), run.signals.size()), false);
        for (std::size_t i = 0; i < run.signals.size(); ++i) shown[i] = shown[i] || Changes(run.signals[i]);
    }

    Figure figure;
    figure.width = kWidth;
    // Room above for the mark's label.
    int y = kMargin + (mark ? kCell + 4 : 0);
    Layout layout(figure, endMs);
    const int lanesTop = y;
    for (const ChartedRun& run : runs) {
        layout.Title(y, run.title);
        y += kTitleHeight;
        layout.Rows(y, run.rows);
        y += kRowLaneHeight;
        int lane = 0;
        for (std::size_t i = 0; i < run.signals.size(); ++i) {
            if (!shown[i]) continue;
            layout.Lane(y, run.signals[i], lane++ % 2 == 0);
            y += LaneHeight(run.signals[i]);
        }
        y += kSectionGap;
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
    if (!run.rows.empty()) run.endMs = std::max(run.endMs, run.rows.back().startMs);
    return run;
}

}  // namespace cli
