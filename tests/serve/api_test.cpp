// The requests a class sends, good and crafted: each crafted one gets its refusal and
// leaves the class data as it was.
#include <gtest/gtest.h>

#include <functional>

#include "serve/handin.h"
#include "serve/serve_fixture.h"

namespace serve::testing {
namespace {

// gtest builds a new fixture object for each test, so the database, the Api object and the clock
// start anew and no test depends on what another one stored.
class ApiTest : public ServeFixture {};

TEST_F(ApiTest, AStudentJoinsHandsInAndSeesTheHandInWithItsBytesKept) {
    Client ana = JoinedStudent("Ana Novak");
    // The name is sent in small letters and must come back in capitals: prehod.dat is taken as
    // PREHOD.DAT.
    const Response taken = HandInTable(ana, "prehod.dat", reference_, "nonce-0001");
    ASSERT_EQ(taken.status, 201) << taken.body;
    EXPECT_NE(taken.body.find("\"name\":\"PREHOD.DAT\""), std::string::npos);

    // Reads the database directly instead of trusting the reply, so the bytes are compared as they
    // were stored.
    const auto stored = database_->HandInsOfClass(class_.id);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].bytes, reference_);
    // This is the address a Client has by default; Send copies it into the request, and the
    // hand-in must record it.
    EXPECT_EQ(stored[0].address, "10.0.0.2");
    EXPECT_NE(Get(ana, "/api/handins").body.find("\"id\":" + std::to_string(stored[0].id)), std::string::npos);
}

TEST_F(ApiTest, JoiningAgainUnderTheSameNameIsTheSameStudentAndAPersonalCodeKeepsItsFirstName) {
    // Two clients with separate sessions join under one name. The class list must still hold one
    // student, so the name and not the cookie decides who it is.
    JoinedStudent("Ana Novak");
    JoinedStudent("Ana Novak");
    EXPECT_EQ(database_->ClassList(class_.id).size(), 1u);

    // A personal code is sent in the field "code", while the shared class code goes in "class".
    // Here it is stored in capitals and first typed in small letters, so the match must not depend
    // on case.
    ASSERT_TRUE(database_->AddCodes(class_.id, {"PERSONAL1"}));
    Client first = NewVisitor();
    ASSERT_EQ(Post(first, "/api/join", {{"code", "personal1"}, {"name", "Bor Kos"}}).status, 200);
    Client second = NewVisitor();
    // The second visitor gives another name with a code already taken. The reply must carry the
    // name from the first join, which shows that the code, once used, decides the student.
    const Response again = Post(second, "/api/join", {{"code", "PERSONAL1"}, {"name", "Someone Else"}});
    EXPECT_NE(again.body.find("\"name\":\"Bor Kos\""), std::string::npos) << again.body;
}

// A crafted request, what it must get, and the client it comes from.
struct Crafted {
    // Printed with a failed check, since all cases run through the same loop and the line number
    // alone would not tell them apart.
    const char* what;
    int status;
    // Gets the test and both joined clients by reference. Send writes a new cookie into the client
    // it is given, so a case that spoils a cookie or token works on a copy and leaves the clients
    // intact for the cases after it.
    std::function<Response(ApiTest&, ServeFixture::Client& ana, ServeFixture::Client& bor)> send;
};

TEST_F(ApiTest, CraftedRequestsAreRefusedAndChangeNothing) {
    Client ana = JoinedStudent("Ana Novak"), bor = JoinedStudent("Bor Kos", "10.0.0.3");
    // Gives the class one stored hand-in before the cases run: the replay case repeats its nonce,
    // and the checks after the loop compare its bytes.
    ASSERT_EQ(HandInTable(bor, "BOR.DAT", reference_, "bors-first").status, 201);
    // Two bytes after the last whole row make the table end in an incomplete one, while everything
    // before them is still valid.
    const std::string partial = reference_ + "xy";
    // A well-formed table from another sample folder: it loads without error, so its refusal must
    // come from its kind and not from damage.
    const std::string general = SampleTable("TABELA", "CRPALKA");
    // The lambdas capture the local tables by reference, which holds because they are called
    // within this test body. Apart from the fault a case is named for, its request is kept as
    // valid as possible, so that the expected status points to that one check.
    const std::vector<Crafted> cases = {
        {"oversized", 413, [&](ApiTest& t, Client& c, Client&) { return t.HandInTable(c, "A.DAT", std::string(kMaxTableBytes + 1, 'x'), "nonce-big1"); }},
        {"wrong content type", 415, [&](ApiTest& t, Client& c, Client&) {
             // Goes through Post because HandInTable fixes the content type to
             // application/octet-stream. The table itself is good, so 415 can come only from the
             // type.
             return t.Post(c, "/api/handin", {{"name", "A.DAT"}, {"nonce", "nonce-type"}}, t.reference_, "text/plain"); }},
        {"no header", 422, [&](ApiTest& t, Client& c, Client&) { return t.HandInTable(c, "A.DAT", "not a table at all", "nonce-head"); }},
        {"another kind of table", 422, [&](ApiTest& t, Client& c, Client&) { return t.HandInTable(c, "A.DAT", general, "nonce-kind"); }},
        {"a last row cut short", 422, [&](ApiTest& t, Client& c, Client&) { return t.HandInTable(c, "A.DAT", partial, "nonce-part"); }},
        {"a header without rows", 422, [&](ApiTest& t, Client& c, Client&) {
             // Cuts the good table right after its header: the header is valid, but no row follows
             // it.
             return t.HandInTable(c, "A.DAT", t.reference_.substr(0, tables::kTrafficLightTable.HeaderLength), "nonce-rows"); }},
        {"path in the name", 422, [&](ApiTest& t, Client& c, Client&) { return t.HandInTable(c, "../../etc/passwd", t.reference_, "nonce-path"); }},
        {"DOS path in the name", 422, [&](ApiTest& t, Client& c, Client&) { return t.HandInTable(c, "C:\\A.DAT", t.reference_, "nonce-dosp"); }},
        {"name too long", 422, [&](ApiTest& t, Client& c, Client&) { return t.HandInTable(c, "NINELONGS.DAT", t.reference_, "nonce-long"); }},
        {"no nonce", 400, [&](ApiTest& t, Client& c, Client&) { return t.HandInTable(c, "A.DAT", t.reference_, ""); }},
        {"missing CSRF token", 403, [&](ApiTest& t, Client& c, Client&) {
             // The copy keeps the session cookie and changes the token alone, so this is a known
             // student whose request does not prove where it came from.
             Client tokenless = c;
             tokenless.csrf = "-";
             return t.HandInTable(tokenless, "A.DAT", t.reference_, "nonce-csrf"); }},
        {"another student's CSRF token", 403, [&](ApiTest& t, Client& c, Client& other) {
             // Both halves are genuine, the cookie from one student and the token from the other.
             // A token must therefore be checked against its own session and not just for being
             // known.
             Client mixed = c;
             mixed.csrf = other.csrf;
             return t.HandInTable(mixed, "A.DAT", t.reference_, "nonce-mix1"); }},
        {"no session", 403, [&](ApiTest& t, Client&, Client&) {
             // A default Client has no cookie. The token has the usual 64 characters, so its
             // length gives no reason for the refusal.
             Client stranger;
             stranger.csrf = std::string(64, 'a');
             return t.HandInTable(stranger, "A.DAT", t.reference_, "nonce-anon"); }},
        {"a forged cookie", 403, [&](ApiTest& t, Client& c, Client&) {
             Client forged = c;
             // The cookie has the length of a real one but belongs to no session, and the genuine
             // token beside it must not help.
             forged.cookie = std::string(64, '0');
             return t.HandInTable(forged, "A.DAT", t.reference_, "nonce-forg"); }},
        {"a visitor who has not joined", 401, [&](ApiTest& t, Client&, Client&) {
             // The visitor has a real session with its own token, so the request passes the checks
             // that give 403 and stops at 401 because no student stands behind the session.
             Client visitor = t.NewVisitor();
             return t.HandInTable(visitor, "A.DAT", t.reference_, "nonce-join"); }},
        {"a replay of another's hand-in", 409, [&](ApiTest& t, Client&, Client& other) { return t.HandInTable(other, "BOR.DAT", t.reference_, "bors-first"); }},
        {"another student's hand-in through the teacher's door", 403, [&](ApiTest& t, Client& c, Client&) {
             // The client is a joined student with a valid session. Being logged in as a student
             // must not open the teacher's pages.
             return t.Get(c, "/teacher/handin", {{"id", "1"}}); }},
        {"all hand-ins without the teacher", 403, [&](ApiTest& t, Client& c, Client&) {
             return t.Get(c, "/teacher/handins.zip", {{"class", "1"}}); }},
        {"a class made without the teacher", 403, [&](ApiTest& t, Client& c, Client&) { return t.Post(c, "/teacher/class", {{"name", "4.C"}}); }},
        {"an assignment without the teacher", 403, [&](ApiTest& t, Client& c, Client&) {
             // An uploaded file arrives as two fields, its content under "reference" and its name
             // under "reference.filename".
             return t.Post(c, "/teacher/assignment", {{"class", "1"}, {"title", "X"}, {"reference", t.reference_}, {"reference.filename", "X.DAT"}}); }},
        {"a wrong password", 303, [&](ApiTest& t, Client& c, Client&) { return t.Post(c, "/teacher/login", {{"password", "guess"}}); }},
        {"the database by path", 404, [&](ApiTest& t, Client& c, Client&) { return t.Get(c, "/../dronvik.db"); }},
        {"a page file by a longer path", 404, [&](ApiTest& t, Client& c, Client&) { return t.Get(c, "/x/../dronvik.js"); }},
        {"a host file", 404, [&](ApiTest& t, Client& c, Client&) { return t.Get(c, "/etc/passwd"); }},
        {"another method", 405, [&](ApiTest& t, Client& c, Client&) {
             // Built by hand because Get and Post set their own method. Send adds the token to
             // POST requests only, so this one goes out without a token and must still get 405.
             Request request;
             request.method = "DELETE";
             request.path = "/api/handin";
             return t.Send(c, request); }},
        {"a join with an unknown class code", 404, [&](ApiTest& t, Client&, Client&) {
             Client visitor = t.NewVisitor();
             // The session is good and the class code is unknown, so the answer is 404 and not a
             // refusal of the visitor.
             return t.Post(visitor, "/api/join", {{"class", "NOPE"}, {"name", "Eve"}}); }},
        {"a join with a name of control characters", 400, [&](ApiTest& t, Client&, Client&) {
             Client visitor = t.NewVisitor();
             // The class code is right, so the name alone is at fault: it begins with the escape
             // character, though printable characters follow it.
             return t.Post(visitor, "/api/join", {{"class", "KODA1"}, {"name", "\x1b[2J"}}); }},
        {"a join with a name that is no UTF-8", 400, [&](ApiTest& t, Client&, Client&) {
             Client visitor = t.NewVisitor();
             // The byte C8 opens a two-byte UTF-8 sequence, but the string ends there, so the name
             // is not valid text.
             return t.Post(visitor, "/api/join", {{"class", "KODA1"}, {"name", "Ana \xC8"}}); }},
    };
    // Taken after both joins and the first hand-in, so that the counts below measure the crafted
    // requests alone.
    const auto before = database_->HandInsOfClass(class_.id);
    const auto students = database_->ClassList(class_.id).size();
    const auto classes = database_->Classes().size();
    for (const Crafted& crafted : cases) {
        // Each on its own, long after the one before: no rate limit is near.
        now_ += std::chrono::minutes(1);
        const Response response = crafted.send(*this, ana, bor);
        EXPECT_EQ(response.status, crafted.status) << crafted.what << ": " << response.body;
        // Checked after each case and not once at the end, so that a change is reported with the
        // name of the request that caused it. A visitor may get a session, but no student, hand-in
        // or class may appear.
        EXPECT_EQ(database_->HandInsOfClass(class_.id).size(), before.size()) << crafted.what;
        EXPECT_EQ(database_->ClassList(class_.id).size(), students) << crafted.what;
        EXPECT_EQ(database_->Classes().size(), classes) << crafted.what;
        EXPECT_FALSE(database_->ActiveAssignment(class_.id)->title != "Prehod") << crafted.what;
    }
    // Bor's first hand-in is his still: nobody's request reached it.
    EXPECT_EQ(database_->HandInsOfClass(class_.id).at(0).bytes, before.at(0).bytes);
    // Most of the crafted tables were sent with this student's session; an empty list shows that
    // none of them was stored under it.
    EXPECT_EQ(Get(ana, "/api/handins").body, "[]");
}

TEST_F(ApiTest, HandInsAreLimitedPerStudentAndPostsPerAddress) {
    Client ana = JoinedStudent("Ana Novak");
    int taken = 0;
    // The clock stands still during the loop, so no allowance comes back: of five hand-ins with
    // different nonces, three get 201.
    for (int i = 0; i < 5; ++i) taken += HandInTable(ana, "A.DAT", reference_, "nonce-rate" + std::to_string(i)).status == 201;
    EXPECT_EQ(taken, 3);
    EXPECT_EQ(HandInTable(ana, "A.DAT", reference_, "nonce-rate9").status, 429);
    now_ += std::chrono::seconds(10);
    // The nonce is the one just refused with 429. It is accepted after ten seconds, so a refused
    // hand-in does not use up its nonce.
    EXPECT_EQ(HandInTable(ana, "A.DAT", reference_, "nonce-rate9").status, 201);

    Client guesser = NewVisitor("10.0.0.77");
    // The login form has its own token. Without it the guesses would be refused for the token and
    // would not show the login limit.
    guesser.csrf = FormToken(Get(guesser, "/teacher"));
    int refusedGuesses = 0;
    // Two guesses more than the burst, with the clock standing still, so exactly two must be
    // answered with 429.
    for (int i = 0; i < Limits{}.loginBurst + 2; ++i)
        refusedGuesses += Post(guesser, "/teacher/login", {{"password", "guess" + std::to_string(i)}}).status == 429;
    EXPECT_EQ(refusedGuesses, 2);

    // The visitor's session took one of the address's tokens.
    Client flood = NewVisitor("10.0.0.66");
    int refused = 0;
    for (int i = 0; i < 40; ++i) refused += Post(flood, "/api/join", {{"class", "NOPE"}}).status == 429;
    // With a burst of B, the new session takes one token and B - 1 posts pass, so 40 - (B - 1) of
    // the 40 are refused. The limit counts posts whatever their outcome: these name an unknown
    // class.
    EXPECT_EQ(refused, 40 - (Limits{}.addressBurst - 1));
    EXPECT_EQ(Get(flood, "/api/whoami").status, 200);  // a session's own requests are not limited
    // No cookie, so this request would need a new session, and the address has no token left to
    // pay for one.
    Client another;
    another.address = "10.0.0.66";
    EXPECT_EQ(Get(another, "/api/whoami").status, 429);
}

TEST_F(ApiTest, TheTeacherSeesTheClassAndItsDownloadsAfterLoggingIn) {
    Client ana = JoinedStudent("Ana Novak");
    ASSERT_EQ(HandInTable(ana, "PREHOD.DAT", reference_, "nonce-0001").status, 201);
    Client teacher = Teacher();
    const Response page = Get(teacher, "/teacher/class", {{"id", std::to_string(class_.id)}});
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("Ana Novak"), std::string::npos);
    const Response zip = Get(teacher, "/teacher/handins.zip", {{"class", std::to_string(class_.id)}});
    // The four bytes that open a ZIP file's first local entry.
    EXPECT_EQ(zip.body.substr(0, 4), "PK\x03\x04");
    EXPECT_NE(zip.body.find("KODA1/Ana Novak/1-PREHOD.DAT"), std::string::npos);
    // Finding the table's bytes unbroken in the archive means that the entry is stored without
    // compression.
    EXPECT_NE(zip.body.find(reference_), std::string::npos);
    const Response report = Get(teacher, "/teacher/report.html", {{"class", std::to_string(class_.id)}});
    EXPECT_EQ(report.status, 200) << report.body;
    EXPECT_NE(report.body.find("Ana Novak/PREHOD.DAT"), std::string::npos) << report.body;
    const Response csv = Get(teacher, "/teacher/report.csv", {{"class", std::to_string(class_.id)}});
    EXPECT_NE(csv.body.find("\"Ana Novak\",1,\"PREHOD.DAT\""), std::string::npos) << csv.body;

    // A new assignment is refused whole for a bad part, and taken when all is well.
    const std::map<std::string, std::string> good = {{"class", std::to_string(class_.id)}, {"title", "Druga"},
                                                     {"reference", reference_}, {"reference.filename", "ref.dat"},
                                                     {"seconds", "12"}, {"scale", "5=100 1=0"}};
    // Each copy spoils a single field of a form that is accepted further down, so the 422 must
    // come from that field.
    auto badScenario = good, badScale = good;
    badScenario["scenario"] = "1 nonsense";
    badScale["scale"] = "five";
    EXPECT_EQ(Post(teacher, "/teacher/assignment", badScenario).status, 422);
    EXPECT_EQ(Post(teacher, "/teacher/assignment", badScale).status, 422);
    // Checked between the refused posts and the good one: a refused form must not leave a
    // half-made assignment active.
    EXPECT_EQ(database_->ActiveAssignment(class_.id)->title, "Prehod");
    EXPECT_EQ(Post(teacher, "/teacher/assignment", good).status, 303);
    EXPECT_EQ(database_->ActiveAssignment(class_.id)->title, "Druga");

    // Personal codes, and their sheet to print.
    EXPECT_EQ(Post(teacher, "/teacher/codes", {{"class", std::to_string(class_.id)}, {"count", "3"}}).status, 303);
    EXPECT_EQ(database_->CodesOf(class_.id).size(), 3u);
    // The first bytes of a PNG file. The hex escape ends at the P, which is no hex digit.
    EXPECT_EQ(Get(teacher, "/teacher/codes.png", {{"class", std::to_string(class_.id)}}).body.substr(0, 4), "\x89PNG");

    // The session ends at logout: the old cookie opens nothing.
    Client stolen = teacher;
    EXPECT_EQ(Post(teacher, "/teacher/logout").status, 303);
    EXPECT_EQ(Get(stolen, "/teacher/report.csv", {{"class", "1"}}).status, 403);
}

TEST_F(ApiTest, AStudentSeesVerdictsOnlyOnceTheTeacherShowsThem) {
    Client ana = JoinedStudent("Ana Novak");
    ASSERT_EQ(HandInTable(ana, "PREHOD.DAT", reference_, "nonce-0001").status, 201);
    // The verdict is written straight into the database, so the test needs no grading run and
    // knows the mark in advance.
    database_->SaveVerdict(database_->Ungraded().at(0), {"agrees", "", "6 signals agree", "", "5", "<svg/>", ""});
    // The word must be missing from the whole reply: a student is not even told that a hidden
    // verdict exists.
    EXPECT_EQ(Get(ana, "/api/handins").body.find("verdict"), std::string::npos);
    Client teacher = Teacher();
    ASSERT_EQ(Post(teacher, "/teacher/verdicts", {{"class", std::to_string(class_.id)}, {"show", "1"}}).status, 303);
    // The student's session is the same as before; the teacher's switch takes effect on the next
    // request without joining again.
    EXPECT_NE(Get(ana, "/api/handins").body.find("\"verdict\":{\"state\":\"agrees\",\"mark\":\"5\""), std::string::npos);
}

TEST_F(ApiTest, CookiesAreHttpOnlyAndSameSite) {
    Client visitor;
    const Response response = Get(visitor, "/api/whoami");
    // Without this flag a reply that sets no cookie would pass, since the loop would then check
    // nothing.
    bool found = false;
    for (const auto& [name, value] : response.headers) {
        if (name != "Set-Cookie") continue;
        found = true;
        EXPECT_NE(value.find("; HttpOnly"), std::string::npos);
        EXPECT_NE(value.find("; SameSite=Strict"), std::string::npos);
    }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace serve::testing
