/*
 * Stores classes, students, assignments, hand-ins, verdicts and sessions in SQLite over a single
 * connection. Queries run under lock_, where a short-lived Statement binds its values, steps, and
 * copies the rows into plain structs, so that nothing returned points into SQLite. Hand-ins take a
 * longer way: threads queue under batchLock_, one of them commits the whole queue in one
 * transaction, and the others wait for its outcome. Changes to classes, students, assignments,
 * hand-ins and verdicts raise version_, by which a reader notices them. SQLite errors come out as
 * exceptions, but a row that the schema refuses is an ordinary result of Run.
 */
#include "serve/database.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <utility>

namespace serve {

namespace {

// Run at every Open, hence IF NOT EXISTS throughout. SQLite keeps foreign_keys per connection, so
// it has to be switched on here each time. With synchronous = FULL a commit waits for the disk,
// the cost that AddHandIn shares out by batching. A UNIQUE column may hold many NULLs, so students
// who join by name can all go without a code. UNIQUE(student_id, nonce) is what lets InsertHandIn
// recognise a hand-in sent twice.
constexpr const char* kSchema = R"sql(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = FULL;
PRAGMA foreign_keys = ON;
CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS classes (
  id INTEGER PRIMARY KEY, code TEXT NOT NULL UNIQUE, name TEXT NOT NULL,
  show_verdicts INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS students (
  id INTEGER PRIMARY KEY, class_id INTEGER NOT NULL REFERENCES classes(id),
  name TEXT NOT NULL DEFAULT '', code TEXT UNIQUE);
CREATE INDEX IF NOT EXISTS students_by_name ON students(class_id, name);
CREATE TABLE IF NOT EXISTS assignments (
  id INTEGER PRIMARY KEY, class_id INTEGER NOT NULL REFERENCES classes(id),
  title TEXT NOT NULL, reference_name TEXT NOT NULL, reference BLOB NOT NULL,
  scenario TEXT NOT NULL, seconds REAL NOT NULL, signals TEXT NOT NULL,
  mark_scale TEXT NOT NULL, created TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS handins (
  id INTEGER PRIMARY KEY, student_id INTEGER NOT NULL REFERENCES students(id),
  assignment_id INTEGER NOT NULL REFERENCES assignments(id),
  name TEXT NOT NULL, bytes BLOB NOT NULL, sha256 TEXT NOT NULL, received TEXT NOT NULL,
  address TEXT NOT NULL, nonce TEXT NOT NULL, UNIQUE(student_id, nonce));
CREATE TRIGGER IF NOT EXISTS handins_kept BEFORE UPDATE ON handins
  BEGIN SELECT RAISE(ABORT, 'hand-ins are kept as they came'); END;
CREATE TRIGGER IF NOT EXISTS handins_never_deleted BEFORE DELETE ON handins
  BEGIN SELECT RAISE(ABORT, 'hand-ins are kept as they came'); END;
CREATE TABLE IF NOT EXISTS verdicts (
  handin_id INTEGER PRIMARY KEY REFERENCES handins(id), state TEXT NOT NULL,
  first_difference TEXT NOT NULL, summary TEXT NOT NULL, findings TEXT NOT NULL,
  mark TEXT NOT NULL, chart BLOB NOT NULL, graded TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sessions (
  token_hash TEXT PRIMARY KEY, csrf TEXT NOT NULL, student_id INTEGER REFERENCES students(id),
  teacher INTEGER NOT NULL, created TEXT NOT NULL);
)sql";

// A prepared statement: Bind the `?`s in order, Step through the rows.
class Statement {
public:
    // When preparing fails the constructor throws and the destructor never runs, but SQLite leaves
    // statement_ null in that case, so nothing leaks.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) Fail();
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // bound_ is raised before use because SQLite counts the marks from 1; the order of the calls
    // must be the order of the `?`s. A bool would fit this overload and the double one equally
    // well and not compile, so callers write std::int64_t{flag}.
    Statement& Bind(std::int64_t value) {
        Check(sqlite3_bind_int64(statement_, ++bound_, value));
        return *this;
    }
    Statement& Bind(double value) {
        Check(sqlite3_bind_double(statement_, ++bound_, value));
        return *this;
    }
    // data() is not null even for an empty string, so "" is stored as '' and not as NULL, which
    // the NOT NULL columns would refuse. SQLITE_TRANSIENT makes SQLite copy the text, so a
    // temporary such as UtcNow() may be bound.
    Statement& Bind(const std::string& text) {
        Check(sqlite3_bind_text(statement_, ++bound_, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& BindBlob(const std::string& bytes) {
        Check(sqlite3_bind_blob(statement_, ++bound_, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& BindNull() {
        Check(sqlite3_bind_null(statement_, ++bound_));
        return *this;
    }

    // True with a row to read, false when done.
    bool Step() {
        const int result = sqlite3_step(statement_);
        if (result == SQLITE_ROW) return true;
        if (result != SQLITE_DONE) Fail();
        return false;
    }
    // SQLITE_DONE, or SQLITE_CONSTRAINT for a row the schema refuses.
    int Run() {
        const int result = sqlite3_step(statement_);
        // The mask reduces an extended code to its primary one: a UNIQUE violation, 2067, becomes
        // 19, SQLITE_CONSTRAINT. Callers can then compare with one value whichever kind of
        // constraint refused the row.
        if (result != SQLITE_DONE && result != SQLITE_ROW && (result & 0xFF) != SQLITE_CONSTRAINT) Fail();
        return result & 0xFF;
    }

    std::int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
    double Real(int column) const { return sqlite3_column_double(statement_, column); }
    bool IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    // Serves text and blob columns alike: the length comes from SQLite, so zero bytes inside a
    // value survive. The data is fetched before its size, as fetching may convert the value. NULL
    // and empty both give "", so where the difference matters ask IsNull.
    std::string Text(int column) const {
        const void* data = sqlite3_column_blob(statement_, column);
        const int size = sqlite3_column_bytes(statement_, column);
        return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
    }

private:
    void Check(int result) {
        if (result != SQLITE_OK) Fail();
    }
    // The message belongs to the connection's latest call, so it has to be read before anything
    // else uses db_.
    [[noreturn]] void Fail() { throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(db_)); }

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    int bound_ = 0;
};

void Execute(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The message is SQLite's own allocation: copy it first, then free it, and only then
        // throw.
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error("database: " + text);
    }
}

// The ...Columns texts and the ...At functions below belong together: fields are filled by column
// position, so a column added or moved in one must be moved in the other.
constexpr const char* kClassColumns = "SELECT id, code, name, show_verdicts FROM classes ";
ClassInfo ClassAt(const Statement& row) { return {row.Int(0), row.Text(1), row.Text(2), row.Int(3) != 0}; }

// ifnull turns the NULL code of a student who joined by name into "".
constexpr const char* kStudentColumns = "SELECT id, class_id, name, ifnull(code, '') FROM students ";
Student StudentAt(const Statement& row) { return {row.Int(0), row.Int(1), row.Text(2), row.Text(3)}; }

constexpr const char* kAssignmentColumns =
    "SELECT id, class_id, title, reference_name, reference, scenario, seconds, signals, mark_scale, created "
    "FROM assignments ";
Assignment AssignmentAt(const Statement& row) {
    return {row.Int(0),  row.Int(1),  row.Text(2), row.Text(3), row.Text(4),
            row.Text(5), row.Real(6), row.Text(7), row.Text(8), row.Text(9)};
}

// The '' holds the place of the bytes, so HandInAt reads this form and the one with bytes by the
// same column numbers, and lists do not load every file.
constexpr const char* kHandInColumns =
    "SELECT id, student_id, assignment_id, name, '', sha256, received, address, nonce FROM handins ";
constexpr const char* kHandInWithBytes =
    "SELECT id, student_id, assignment_id, name, bytes, sha256, received, address, nonce FROM handins ";
HandIn HandInAt(const Statement& row) {
    return {row.Int(0),  row.Int(1),  row.Int(2),  row.Text(3), row.Text(4),
            row.Text(5), row.Text(6), row.Text(7), row.Text(8)};
}

constexpr const char* kVerdictColumns =
    "SELECT state, first_difference, summary, findings, mark, chart, graded FROM verdicts ";
// `from` is the column where the verdict starts, for a join that has other columns before it;
// ClassList passes 13.
VerdictRecord VerdictAt(const Statement& row, int from = 0) {
    return {row.Text(from), row.Text(from + 1), row.Text(from + 2), row.Text(from + 3),
            row.Text(from + 4), row.Text(from + 5), row.Text(from + 6)};
}

}  // namespace

// The fields have fixed widths and run from year to millisecond, so comparing two of these texts
// as strings also compares their times.
std::string UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The part below the second: 1700000000005 ms leaves 5, printed as .005.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>(ms));
    return text;
}

// Returns null with the reason in `problem` when the file cannot be opened or the schema cannot be
// applied; neither case throws an SQLite error to the caller.
std::unique_ptr<Database> Database::Open(const std::string& path, std::string& problem) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. It carries the error text
        // and still has to be closed; it is null only when memory ran out, and closing null does
        // nothing.
        problem = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    // Waits up to five seconds for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(db, 5000);
    try {
        Execute(db, kSchema);
    } catch (const std::exception& error) {
        problem = path + ": " + error.what();
        sqlite3_close(db);
        return nullptr;
    }
    // From here the Database owns the handle and its destructor closes it; the error paths above
    // had to do so themselves.
    std::unique_ptr<Database> opened(new Database(db));
    // Pages that polled before a restart see a change.
    opened->version_ = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch()).count();
    return opened;
}

Database::~Database() { sqlite3_close(db_); }

std::optional<std::string> Database::Setting(const std::string& key) {
    std::lock_guard hold(lock_);
    Statement row(db_, "SELECT value FROM settings WHERE key = ?");
    row.Bind(key);
    if (!row.Step()) return std::nullopt;
    return row.Text(0);
}

void Database::SetSetting(const std::string& key, const std::string& value) {
    std::lock_guard hold(lock_);
    Statement(db_, "INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)").Bind(key).Bind(value).Run();
}

std::optional<ClassInfo> Database::AddClass(const std::string& code, const std::string& name) {
    std::lock_guard hold(lock_);
    // The code is UNIQUE over all classes, so one already taken comes back as nullopt and not as
    // an exception.
    if (Statement(db_, "INSERT INTO classes (code, name) VALUES (?, ?)").Bind(code).Bind(name).Run() != SQLITE_DONE)
        return std::nullopt;
    ++version_;
    // The row id is the connection's last insert, which is this one only because lock_ is still
    // held.
    return ClassInfo{sqlite3_last_insert_rowid(db_), code, name, false};
}

std::vector<ClassInfo> Database::Classes() {
    std::lock_guard hold(lock_);
    Statement row(db_, (std::string(kClassColumns) + "ORDER BY id").c_str());
    std::vector<ClassInfo> classes;
    while (row.Step()) classes.push_back(ClassAt(row));
    return classes;
}

std::optional<ClassInfo> Database::ClassById(Id id) {
    std::lock_guard hold(lock_);
    Statement row(db_, (std::string(kClassColumns) + "WHERE id = ?").c_str());
    row.Bind(id);
    if (!row.Step()) return std::nullopt;
    return ClassAt(row);
}

std::optional<ClassInfo> Database::ClassByCode(const std::string& code) {
    std::lock_guard hold(lock_);
    Statement row(db_, (std::string(kClassColumns) + "WHERE code = ?").c_str());
    row.Bind(code);
    if (!row.Step()) return std::nullopt;
    return ClassAt(row);
}

void Database::SetShowVerdicts(Id classId, bool shown) {
    std::lock_guard hold(lock_);
    Statement(db_, "UPDATE classes SET show_verdicts = ? WHERE id = ?").Bind(std::int64_t{shown}).Bind(classId).Run();
    ++version_;
}

// The same name in the same class gives the same student, the oldest if there are several. The
// schema does not make names unique, so the lookup and the insert must stay under one lock, or two
// joins at once could add the name twice.
Student Database::JoinByName(Id classId, const std::string& name) {
    std::lock_guard hold(lock_);
    Statement row(db_, (std::string(kStudentColumns) + "WHERE class_id = ? AND name = ? ORDER BY id").c_str());
    row.Bind(classId).Bind(name);
    if (row.Step()) return StudentAt(row);
    Statement(db_, "INSERT INTO students (class_id, name) VALUES (?, ?)").Bind(classId).Bind(name).Run();
    ++version_;
    return {sqlite3_last_insert_rowid(db_), classId, name, {}};
}

std::optional<Student> Database::StudentByCode(const std::string& code) {
    std::lock_guard hold(lock_);
    Statement row(db_, (std::string(kStudentColumns) + "WHERE code = ?").c_str());
    row.Bind(code);
    if (!row.Step()) return std::nullopt;
    return StudentAt(row);
}

std::optional<Student> Database::StudentById(Id id) {
    std::lock_guard hold(lock_);
    Statement row(db_, (std::string(kStudentColumns) + "WHERE id = ?").c_str());
    row.Bind(id);
    if (!row.Step()) return std::nullopt;
    return StudentAt(row);
}

// Gives a name to a student known by code so far. A student who already has one is returned
// unchanged, whatever `name` says.
Student Database::ClaimCode(const Student& student, const std::string& name) {
    if (!student.name.empty()) return student;
    std::lock_guard hold(lock_);
    // The caller's copy may be out of date, so the empty name is checked again in the row itself.
    // If two claims come at once, the second changes nothing, and reading the row back gives both
    // callers the first one's name.
    Statement(db_, "UPDATE students SET name = ? WHERE id = ? AND name = ''").Bind(name).Bind(student.id).Run();
    ++version_;
    Statement row(db_, (std::string(kStudentColumns) + "WHERE id = ?").c_str());
    row.Bind(student.id);
    row.Step();
    return StudentAt(row);
}

std::vector<Student> Database::CodesOf(Id classId) {
    std::lock_guard hold(lock_);
    Statement row(db_, (std::string(kStudentColumns) + "WHERE class_id = ? AND code IS NOT NULL ORDER BY id").c_str());
    row.Bind(classId);
    std::vector<Student> students;
    while (row.Step()) students.push_back(StudentAt(row));
    return students;
}

// All or nothing: if the 12th of 30 codes is already taken, in this class or another, the 11
// before it are rolled back and the answer is false. version_ moves only after the commit.
bool Database::AddCodes(Id classId, const std::vector<std::string>& codes) {
    std::lock_guard hold(lock_);
    Execute(db_, "BEGIN IMMEDIATE");
    for (const std::string& code : codes) {
        if (Statement(db_, "INSERT INTO students (class_id, code) VALUES (?, ?)").Bind(classId).Bind(code).Run() !=
            SQLITE_DONE) {
            Execute(db_, "ROLLBACK");
            return false;
        }
    }
    Execute(db_, "COMMIT");
    ++version_;
    return true;
}

// `created` is set here from the clock; the id and the time in `a` are not used.
Id Database::AddAssignment(const Assignment& a) {
    std::lock_guard hold(lock_);
    Statement(db_,
              "INSERT INTO assignments (class_id, title, reference_name, reference, scenario, seconds, signals, "
              "mark_scale, created) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .Bind(a.classId).Bind(a.title).Bind(a.referenceName).BindBlob(a.reference).Bind(a.scenario)
        .Bind(a.seconds).Bind(a.signals).Bind(a.markScale).Bind(UtcNow())
        .Run();
    ++version_;
    return sqlite3_last_insert_rowid(db_);
}

// The active assignment is simply the one with the highest id, so adding a new one replaces it
// without touching the old row.
std::optional<Assignment> Database::ActiveAssignment(Id classId) {
    std::lock_guard hold(lock_);
    Statement row(db_, (std::string(kAssignmentColumns) + "WHERE class_id = ? ORDER BY id DESC LIMIT 1").c_str());
    row.Bind(classId);
    if (!row.Step()) return std::nullopt;
    return AssignmentAt(row);
}

std::optional<Assignment> Database::AssignmentById(Id id) {
    std::lock_guard hold(lock_);
    Statement row(db_, (std::string(kAssignmentColumns) + "WHERE id = ?").c_str());
    row.Bind(id);
    if (!row.Step()) return std::nullopt;
    return AssignmentAt(row);
}

// Returns once the hand-in's transaction has ended, and throws if it failed. While one thread
// commits, later ones queue up, and the first to wake takes them all: if three arrive during a
// commit, the four hand-ins need two transactions, not four.
Database::Added Database::AddHandIn(const HandIn& handIn) {
    WaitingHandIn mine{&handIn, {}, nullptr, false};
    std::unique_lock hold(batchLock_);
    // The queue points into this thread's stack. That holds because the function does not return
    // before `done` is set, and by then the entry has left the queue.
    batch_.push_back(&mine);
    while (!mine.done) {
        if (committing_) {
            batchDone_.wait(hold);
            continue;
        }
        // This thread syncs all that wait, its own among them, in one transaction.
        committing_ = true;
        std::vector<WaitingHandIn*> taken;
        // Emptying the queue under the lock fixes this batch; hand-ins that arrive from now on
        // wait for the next one.
        taken.swap(batch_);
        // Released during the commit so that others can queue meanwhile. It also means that
        // batchLock_ and lock_ are never held together here, so they cannot deadlock.
        hold.unlock();
        CommitHandIns(taken);
        hold.lock();
        // Set only after the commit has ended, and under batchLock_, so a thread that sees `done`
        // also sees its result or failure.
        for (WaitingHandIn* waiting : taken) waiting->done = true;
        committing_ = false;
        batchDone_.notify_all();
    }
    if (mine.failure) std::rethrow_exception(mine.failure);
    return mine.added;
}

// Does not throw for a failed insert or commit: the failure goes into each entry, and every thread
// rethrows it in AddHandIn. The batch stands or falls as a whole, so no one is told that a hand-in
// was kept after a rollback.
void Database::CommitHandIns(const std::vector<WaitingHandIn*>& batch) {
    std::lock_guard hold(lock_);
    try {
        Execute(db_, "BEGIN IMMEDIATE");
        for (WaitingHandIn* waiting : batch) waiting->added = InsertHandIn(*waiting->handIn);
        Execute(db_, "COMMIT");
    } catch (...) {
        // Called directly and not through Execute, because the rollback itself fails when BEGIN
        // never succeeded, and that must not hide the first error.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        for (WaitingHandIn* waiting : batch) waiting->failure = std::current_exception();
    }
}

// Runs inside CommitHandIns's transaction, with lock_ held. A hand-in with a nonce the student has
// used before is not stored again: the earlier row comes back marked as replayed. This works
// within one batch too, since the second insert sees the first.
Database::Added Database::InsertHandIn(const HandIn& h) {
    const int result =
        Statement(db_,
                  "INSERT INTO handins (student_id, assignment_id, name, bytes, sha256, received, address, nonce) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
            .Bind(h.studentId).Bind(h.assignmentId).Bind(h.name).BindBlob(h.bytes).Bind(h.sha256)
            .Bind(h.received).Bind(h.address).Bind(h.nonce)
            .Run();
    Added added;
    if (result == SQLITE_DONE) {
        ++version_;
        added.handIn = h;
        added.handIn.id = sqlite3_last_insert_rowid(db_);
        // The answer goes without the bytes, as a replayed one does, whose row is read through
        // kHandInColumns.
        added.handIn.bytes.clear();
        return added;
    }
    Statement row(db_, (std::string(kHandInColumns) + "WHERE student_id = ? AND nonce = ?").c_str());
    row.Bind(h.studentId).Bind(h.nonce);
    // The row was refused for something other than a repeated nonce, such as a student or
    // assignment that does not exist. Throwing here rolls back the batch.
    if (!row.Step()) throw std::runtime_error("database: a hand-in refused for no known reason");
    added.handIn = HandInAt(row);
    added.replayed = true;
    return added;
}

std::optional<HandIn> Database::HandInById(Id id) {
    std::lock_guard hold(lock_);
    Statement row(db_, (std::string(kHandInWithBytes) + "WHERE id = ?").c_str());
    row.Bind(id);
    if (!row.Step()) return std::nullopt;
    return HandInAt(row);
}

std::vector<HandIn> Database::HandInsOf(Id studentId) {
    std::lock_guard hold(lock_);
    Statement row(db_, (std::string(kHandInColumns) + "WHERE student_id = ? ORDER BY id").c_str());
    row.Bind(studentId);
    std::vector<HandIn> handIns;
    while (row.Step()) handIns.push_back(HandInAt(row));
    return handIns;
}

// Loads the bytes of every hand-in of the class, unlike HandInsOf. One student's hand-ins stand
// together, oldest first.
std::vector<HandIn> Database::HandInsOfClass(Id classId) {
    std::lock_guard hold(lock_);
    Statement row(db_, (std::string(kHandInWithBytes) +
                        "WHERE student_id IN (SELECT id FROM students WHERE class_id = ?) ORDER BY student_id, id")
                           .c_str());
    row.Bind(classId);
    std::vector<HandIn> handIns;
    while (row.Step()) handIns.push_back(HandInAt(row));
    return handIns;
}

// A hand-in counts as ungraded until it has a verdict row, whatever that row's state says. Oldest
// first.
std::vector<Id> Database::Ungraded() {
    std::lock_guard hold(lock_);
    Statement row(db_, "SELECT id FROM handins WHERE id NOT IN (SELECT handin_id FROM verdicts) ORDER BY id");
    std::vector<Id> ids;
    while (row.Step()) ids.push_back(row.Int(0));
    return ids;
}

// A second verdict for the same hand-in replaces the first. An empty `graded` is filled with the
// present time.
void Database::SaveVerdict(Id handInId, const VerdictRecord& v) {
    std::lock_guard hold(lock_);
    Statement(db_,
              "INSERT OR REPLACE INTO verdicts (handin_id, state, first_difference, summary, findings, mark, chart, "
              "graded) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .Bind(handInId).Bind(v.state).Bind(v.firstDifference).Bind(v.summary).Bind(v.findings).Bind(v.mark)
        .BindBlob(v.chart).Bind(v.graded.empty() ? UtcNow() : v.graded)
        .Run();
    ++version_;
}

std::optional<VerdictRecord> Database::VerdictOf(Id handInId) {
    std::lock_guard hold(lock_);
    Statement row(db_, (std::string(kVerdictColumns) + "WHERE handin_id = ?").c_str());
    row.Bind(handInId);
    if (!row.Step()) return std::nullopt;
    return VerdictAt(row);
}

// One entry per student with a name, so codes nobody has claimed are left out. Each carries the
// newest hand-in by id, its verdict if there is one, and the number of hand-ins. Both joins are
// LEFT JOINs to keep students who have sent nothing. Bytes and chart are selected as '' to keep
// the list light.
std::vector<StudentLatest> Database::ClassList(Id classId) {
    std::lock_guard hold(lock_);
    Statement row(db_,
                  "SELECT s.id, s.class_id, s.name, ifnull(s.code, ''), "
                  "h.id, h.student_id, h.assignment_id, h.name, '', h.sha256, h.received, h.address, h.nonce, "
                  "v.state, v.first_difference, v.summary, v.findings, v.mark, '', v.graded, "
                  "(SELECT count(*) FROM handins WHERE student_id = s.id) "
                  "FROM students s "
                  "LEFT JOIN handins h ON h.id = (SELECT max(id) FROM handins WHERE student_id = s.id) "
                  "LEFT JOIN verdicts v ON v.handin_id = h.id "
                  "WHERE s.class_id = ? AND s.name != '' ORDER BY s.name, s.id");
    row.Bind(classId);
    std::vector<StudentLatest> list;
    while (row.Step()) {
        // The columns run 0 to 3 for the student, 4 to 12 for the hand-in, 13 to 19 for the
        // verdict and 20 for the count; a new column shifts the numbers after it.
        StudentLatest entry{StudentAt(row), std::nullopt, std::nullopt, static_cast<int>(row.Int(20))};
        if (!row.IsNull(4)) {
            entry.latest = HandIn{row.Int(4),  row.Int(5),   row.Int(6),   row.Text(7), {},
                                  row.Text(9), row.Text(10), row.Text(11), row.Text(12)};
        }
        // `state` is NOT NULL in its table, so a NULL here can only mean that the join found no
        // verdict.
        if (!row.IsNull(13)) entry.verdict = VerdictAt(row, 13);
        list.push_back(std::move(entry));
    }
    return list;
}

// Starts from the clock in Open and rises with changes. Only a difference between two values means
// something; settings and sessions do not move it.
std::int64_t Database::Version() {
    std::lock_guard hold(lock_);
    return version_;
}

// The row is keyed by the token's hash, and saving under the same hash replaces the session.
void Database::SaveSession(const std::string& tokenHash, const Session& s) {
    std::lock_guard hold(lock_);
    Statement statement(db_,
                        "INSERT OR REPLACE INTO sessions (token_hash, csrf, student_id, teacher, created) "
                        "VALUES (?, ?, ?, ?, ?)");
    statement.Bind(tokenHash).Bind(s.csrf);
    // A session without a student stores NULL, which the foreign key accepts; an id of 0 would be
    // checked against the students table.
    if (s.studentId) statement.Bind(*s.studentId);
    else statement.BindNull();
    statement.Bind(std::int64_t{s.teacher}).Bind(UtcNow()).Run();
}

std::optional<Session> Database::FindSession(const std::string& tokenHash) {
    std::lock_guard hold(lock_);
    Statement row(db_, "SELECT csrf, student_id, teacher FROM sessions WHERE token_hash = ?");
    row.Bind(tokenHash);
    if (!row.Step()) return std::nullopt;
    Session session{row.Text(0), std::nullopt, row.Int(2) != 0};
    // Read only when not NULL, because Int would turn NULL into 0 and make it look like a
    // student's id.
    if (!row.IsNull(1)) session.studentId = row.Int(1);
    return session;
}

// Dropping a hash that is not there changes nothing and is no error.
void Database::DropSession(const std::string& tokenHash) {
    std::lock_guard hold(lock_);
    Statement(db_, "DELETE FROM sessions WHERE token_hash = ?").Bind(tokenHash).Run();
}

}  // namespace serve
