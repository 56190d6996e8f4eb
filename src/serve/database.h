#pragma once
// The class data in one SQLite file (WAL): classes, students, assignments, every hand-in
// as it came, the verdicts, the teacher's settings and the sessions. Hand-ins are never
// changed or deleted (the schema refuses it); a hand-in is on disk before AddHandIn
// returns; those that come while one is synced go to disk together. One connection,
// shared by the HTTP threads and the graders under a lock.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace serve {

using Id = std::int64_t;

struct ClassInfo {
    Id id = 0;
    std::string code;  // what students type to join
    std::string name;
    bool showVerdicts = false;  // students see their verdicts
};

struct Student {
    Id id = 0, classId = 0;
    std::string name;  // empty for a personal code nobody has used yet
    std::string code;  // the personal code, if the student has one
};

struct Assignment {
    Id id = 0, classId = 0;
    std::string title;
    std::string referenceName;  // as uploaded, "SEMAFOR.DAT"
    std::string reference;      // the reference table's bytes
    std::string scenario;       // the scenario's text, empty for none
    double seconds = 10;        // the stop key, when the scenario has none
    std::string signals;        // the signals the mark counts, by name; empty for all
    std::string markScale;      // "5=100 4=85 3=70 2=50" (docs/serve.md)
    std::string created;
};

struct HandIn {
    Id id = 0, studentId = 0, assignmentId = 0;
    std::string name, bytes, sha256, received, address, nonce;
};

// What grading found; `state` is "agrees", "differs", "unrunnable" or "cut".
struct VerdictRecord {
    std::string state;
    std::string firstDifference;  // or why the table could not be run
    std::string summary;
    std::string findings;  // `check`'s findings, a line each
    std::string mark;
    std::string chart;  // SVG, may be empty
    std::string graded;
};

// One row of the class list: a student with their latest hand-in, if any.
struct StudentLatest {
    Student student;
    std::optional<HandIn> latest;  // without its bytes
    std::optional<VerdictRecord> verdict;  // without its chart
    int handIns = 0;
};

struct Session {
    std::string csrf;
    std::optional<Id> studentId;
    bool teacher = false;
};

class Database {
public:
    // Nothing, with `problem` set, when the file cannot be opened or made.
    static std::unique_ptr<Database> Open(const std::string& path, std::string& problem);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    std::optional<std::string> Setting(const std::string& key);
    void SetSetting(const std::string& key, const std::string& value);

    // A new class under `code`; nothing when the code is taken.
    std::optional<ClassInfo> AddClass(const std::string& code, const std::string& name);
    std::vector<ClassInfo> Classes();
    std::optional<ClassInfo> ClassById(Id id);
    std::optional<ClassInfo> ClassByCode(const std::string& code);
    void SetShowVerdicts(Id classId, bool shown);

    // The student of that name in the class, made on first join.
    Student JoinByName(Id classId, const std::string& name);
    std::optional<Student> StudentByCode(const std::string& code);
    std::optional<Student> StudentById(Id id);
    // A personal code's first use gives it the name; later uses keep the first.
    Student ClaimCode(const Student& student, const std::string& name);
    // The class's personal codes, used or not, oldest first.
    std::vector<Student> CodesOf(Id classId);
    // Personal codes for the class, nobody's yet; false when one is taken.
    bool AddCodes(Id classId, const std::vector<std::string>& codes);

    // A new assignment becomes the class's active one; the earlier stay with their hand-ins.
    Id AddAssignment(const Assignment& assignment);
    std::optional<Assignment> ActiveAssignment(Id classId);
    std::optional<Assignment> AssignmentById(Id id);

    // Stored and synced, or, for a nonce the student used before, the earlier hand-in.
    struct Added {
        HandIn handIn;  // without its bytes
        bool replayed = false;
    };
    Added AddHandIn(const HandIn& handIn);
    std::optional<HandIn> HandInById(Id id);
    std::vector<HandIn> HandInsOf(Id studentId);  // without bytes, oldest first
    std::vector<HandIn> HandInsOfClass(Id classId);  // with bytes, by student then time
    std::vector<Id> Ungraded();  // oldest first

    void SaveVerdict(Id handInId, const VerdictRecord& verdict);
    std::optional<VerdictRecord> VerdictOf(Id handInId);
    std::vector<StudentLatest> ClassList(Id classId);
    // Changes with every hand-in and verdict, for pages that poll.
    std::int64_t Version();

    void SaveSession(const std::string& tokenHash, const Session& session);
    std::optional<Session> FindSession(const std::string& tokenHash);
    void DropSession(const std::string& tokenHash);

private:
    explicit Database(sqlite3* db) : db_(db) {}
    struct WaitingHandIn {
        const HandIn* handIn;
        Added added;
        std::exception_ptr failure;
        bool done = false;
    };
    void CommitHandIns(const std::vector<WaitingHandIn*>& batch);
    Added InsertHandIn(const HandIn& handIn);

    std::mutex batchLock_;  // the hand-ins waiting for the disk, and whether one syncs
    std::condition_variable batchDone_;
    std::vector<WaitingHandIn*> batch_;
    bool committing_ = false;
    std::mutex lock_;
    sqlite3* db_;
    std::int64_t version_ = 0;
};

// "2026-12-31T17:43:05.123Z", now.
std::string UtcNow();

}  // namespace serve
