// Grading: the verdict `compare` gives, as data, in a child process that the limit cuts.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "serve/grading.h"
#include "serve/serve_fixture.h"

namespace serve::testing {
namespace {

// The mark is that of the highest step not above the percentage: 84.9 misses 4=85 and reaches
// 3=70, so it gives 3. The order of the steps does not matter, and when no step is reached, or the
// scale is empty, the mark is empty.
TEST(MarkScale, TheBestMarkWhosePercentageIsReached) {
    struct Case {
        const char* scale;
        double percent;
        const char* mark;
    };
    for (const Case& c : {Case{"5=100 4=85 3=70 2=50 1=0", 100, "5"}, Case{"5=100 4=85 3=70 2=50 1=0", 84.9, "3"},
                          Case{"1=0 5=100 4=85", 90, "4"}, Case{"5=100 4=85", 10, ""}, Case{"", 100, ""},
                          Case{"odlično=100 zadostno=50", 60, "zadostno"}})
        EXPECT_EQ(MarkFor(c.scale, c.percent), c.mark) << c.scale << " at " << c.percent;
    // In turn: no equals sign, no mark, over 100, not a number, below zero.
    for (const char* bad : {"5", "=100", "5=101", "5=x", "5=-1"}) EXPECT_FALSE(IsMarkScale(bad)) << bad;
}

class GradingTest : public ServeFixture {
protected:
    // Returns a copy, so a test can set the mark scale, signals or seconds without changing the
    // stored assignment.
    Assignment TheAssignment() { return *database_->ActiveAssignment(class_.id); }
    HandIn Of(const std::string& bytes) {
        HandIn handIn;
        handIn.id = 1;
        handIn.bytes = bytes;
        return handIn;
    }
    // The crossing sample with its first row's time changed.
    std::string SlowerCrossing() {
        std::ifstream file(std::string(DRONVIK_SAMPLES_DIR) + "/SEMAFOR/PREHOD.txt");
        std::stringstream text;
        text << file.rdbuf();
        std::string changed = text.str();
        // Both texts are six characters long, so the columns keep their places. If the sample no
        // longer held this time, find would give npos and replace would throw, instead of quietly
        // grading an unchanged table.
        changed.replace(changed.find(" 5.0 |"), 6, " 3.0 |");
        return TableFromText(changed);
    }
    // A generous limit, so that a slow machine does not cut the ordinary runs; the test of the
    // limit passes its own.
    const GradingSetup setup_{DRONVIK_BINARY, std::chrono::milliseconds(30000)};
};

TEST_F(GradingTest, TheSameTableAgreesAndGetsTheTopMark) {
    Assignment assignment = TheAssignment();
    assignment.markScale = "5=100 1=0";
    const VerdictRecord verdict = Grade(assignment, Of(reference_), setup_);
    EXPECT_EQ(verdict.state, "agrees");
    EXPECT_EQ(verdict.summary, "6 signals agree");
    EXPECT_EQ(verdict.mark, "5");
    EXPECT_NE(verdict.chart.find("<svg"), std::string::npos);
}

TEST_F(GradingTest, AChangedTimeDiffersAtItsMomentAndTheMarkCountsTheListedSignals) {
    Assignment assignment = TheAssignment();
    assignment.markScale = "5=100 3=50 1=0";
    // The road's green row is shorter: the stop key then finds the table elsewhere.
    const VerdictRecord all = Grade(assignment, Of(SlowerCrossing()), setup_);
    EXPECT_EQ(all.state, "differs");
    EXPECT_EQ(all.firstDifference, "at 10.111 s RD2: reference 0 (row 3 KONEC), student 1 (row 1 AVTOMOBILI ZELENA)");
    EXPECT_EQ(all.summary, "2 of 6 signals differ: ZE1 RD2");
    // Four of six signals agree, about 66.7 percent, which reaches 3=50 but not 5=100.
    EXPECT_EQ(all.mark, "3");
    // Now only the listed signal counts. It differs, so 0 of 1 agree and the mark falls to 1.
    assignment.signals = "RD2";
    EXPECT_EQ(Grade(assignment, Of(SlowerCrossing()), setup_).mark, "1");
    // Neither of these two is among the differing signals, so the same table gets 100 percent and
    // the top mark.
    assignment.signals = "RD1,RU1";
    EXPECT_EQ(Grade(assignment, Of(SlowerCrossing()), setup_).mark, "5");
}

TEST_F(GradingTest, ATableOfAnotherKindCannotBeRunAndSaysWhy) {
    // The table is valid for its own kind, so the failure must come back as a verdict with a
    // reason and not as a lost grading.
    const VerdictRecord verdict = Grade(TheAssignment(), Of(SampleTable("TABELA", "CRPALKA")), setup_);
    EXPECT_EQ(verdict.state, "unrunnable");
    EXPECT_NE(verdict.firstDifference.find("TABELA"), std::string::npos) << verdict.firstDifference;
}

TEST_F(GradingTest, ARunLongerThanTheLimitIsCut) {
    Assignment assignment = TheAssignment();
    assignment.seconds = 1e6;  // tick by tick to the stop key: minutes of work
    assignment.markScale = "5=100 1=0";
    const VerdictRecord verdict = Grade(assignment, Of(reference_), {DRONVIK_BINARY, std::chrono::milliseconds(300)});
    EXPECT_EQ(verdict.state, "cut");
    // A cut run still gets a mark, the one the scale gives at its lowest step.
    EXPECT_EQ(verdict.mark, "1");
}

TEST_F(GradingTest, ThePoolGradesEveryHandInAlsoThoseWaitingFromBefore) {
    const Student ana = database_->JoinByName(class_.id, "Ana");
    std::vector<Id> ids;
    for (int i = 0; i < 6; ++i) {
        HandIn handIn = Of(i % 2 ? reference_ : SlowerCrossing());
        handIn.studentId = ana.id;
        handIn.assignmentId = TheAssignment().id;
        handIn.name = "A.DAT";
        // Each nonce must be different: a repeated one would return the student's earlier hand-in
        // and store nothing new.
        handIn.nonce = "n" + std::to_string(i);
        ids.push_back(database_->AddHandIn(handIn).handIn.id);
    }
    {
        // The hand-ins above are never passed to Add, so the pool has to find them in the database
        // itself. The inner block ends the pool before the verdicts are checked.
        GradingPool pool(*database_, 3, setup_);
        // Three were there before the pool; three come while it works.
        for (int i = 0; i < 3; ++i) {
            HandIn handIn = Of(reference_);
            handIn.studentId = ana.id;
            handIn.assignmentId = TheAssignment().id;
            handIn.name = "B.DAT";
            handIn.nonce = "later" + std::to_string(i);
            const Id id = database_->AddHandIn(handIn).handIn.id;
            // The hand-in is stored first, because the pool gets just its id and the database
            // gives that id.
            pool.Add(id);
            ids.push_back(id);
        }
        while (!database_->Ungraded().empty()) std::this_thread::yield();
    }
    for (const Id id : ids) EXPECT_TRUE(database_->VerdictOf(id)) << id;
}

}  // namespace
}  // namespace serve::testing
