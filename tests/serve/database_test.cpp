// The class data: hand-ins stay as they came, whatever reaches the file.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "serve/serve_fixture.h"

namespace serve::testing {
namespace {

class DatabaseTest : public ServeFixture {
protected:
    // Builds a complete hand-in for the fixture's active assignment. Tests vary the student and
    // the nonce, the two values that decide whether AddHandIn sees a replay.
    HandIn NewHandIn(Id studentId, const std::string& nonce) {
        HandIn handIn;
        handIn.studentId = studentId;
        handIn.assignmentId = database_->ActiveAssignment(class_.id)->id;
        handIn.name = "A.DAT";
        handIn.bytes = reference_;
        handIn.sha256 = "x";
        handIn.received = UtcNow();
        handIn.address = "10.0.0.2";
        handIn.nonce = nonce;
        return handIn;
    }
};

TEST_F(DatabaseTest, HandInsCannotBeChangedOrDeletedEvenThroughTheFile) {
    const Student ana = database_->JoinByName(class_.id, "Ana");
    const Id id = database_->AddHandIn(NewHandIn(ana.id, "n1")).handIn.id;
    sqlite3* other = nullptr;
    // A second connection to the same file goes around the Database class, so the refusal cannot
    // come from its methods.
    ASSERT_EQ(sqlite3_open((folder_ / "dronvik.db").string().c_str(), &other), SQLITE_OK);
    // The statements have no WHERE clause, and the hand-in added above gives them a row to touch;
    // on an empty table they would have nothing to refuse.
    for (const char* sql : {"UPDATE handins SET bytes = x'00'", "DELETE FROM handins", "UPDATE handins SET student_id = 99"})
        EXPECT_NE(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(other);
    EXPECT_EQ(database_->HandInById(id)->bytes, reference_);
}

TEST_F(DatabaseTest, ANonceUsedTwiceGivesTheFirstHandInBackAndStoresNothing) {
    const Student ana = database_->JoinByName(class_.id, "Ana"), bor = database_->JoinByName(class_.id, "Bor");
    const auto first = database_->AddHandIn(NewHandIn(ana.id, "same"));
    auto again = NewHandIn(ana.id, "same");
    // Same student and nonce with other bytes: the reply must be the first hand-in, and the new
    // bytes must be dropped.
    again.bytes = "changed";
    const auto replayed = database_->AddHandIn(again);
    EXPECT_TRUE(replayed.replayed);
    EXPECT_EQ(replayed.handIn.id, first.handIn.id);
    // Another student's nonce is theirs alone.
    EXPECT_FALSE(database_->AddHandIn(NewHandIn(bor.id, "same")).replayed);
    EXPECT_EQ(database_->HandInById(first.handIn.id)->bytes, reference_);
}

TEST_F(DatabaseTest, UngradedHandInsAreThoseWithoutAVerdictAndTheClassListShowsTheLatest) {
    const Student ana = database_->JoinByName(class_.id, "Ana");
    const Id older = database_->AddHandIn(NewHandIn(ana.id, "n1")).handIn.id;
    const Id newer = database_->AddHandIn(NewHandIn(ana.id, "n2")).handIn.id;
    database_->SaveVerdict(older, {"agrees", "", "6 signals agree", "", "5", "", ""});
    // The older hand-in has its verdict, so only the newer one is left to grade.
    EXPECT_EQ(database_->Ungraded(), std::vector<Id>{newer});
    const auto list = database_->ClassList(class_.id);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].handIns, 2);
    EXPECT_EQ(list[0].latest->id, newer);
    // The list shows the verdict of the latest hand-in. The older one's must not stand in for it
    // while the newer is ungraded.
    EXPECT_FALSE(list[0].verdict);
}

}  // namespace
}  // namespace serve::testing
