// The whole program: `dronvik serve` on a random loopback port, ended by SIGTERM, killed
// by SIGKILL while a class hands in, started again.
#include <gtest/gtest.h>

#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

#include "serve/secrets.h"
#include "serve/serve_fixture.h"
#include "support/loopback_http.h"
#include "support/serve_process.h"
#include "support/wait.h"

namespace serve::testing {
namespace {

using testing_support::Browser;
using testing_support::FormEncoded;
using testing_support::HttpAsk;
using testing_support::JsonField;
using testing_support::ServeProcess;

// The server under test is a child process on the fixture's folder_, so the database file changes
// hands: Start gives up the test's own handle before the child runs, and a test that wants to look
// into the file calls Reopen first.
class ServerTest : public ServeFixture {
protected:
    ServerTest() { testing_support::WriteStandInPage((folder_ / "page").string()); }

    std::unique_ptr<ServeProcess> Start() {
        // The server has the file to itself while it runs.
        database_.reset();
        auto server = std::make_unique<ServeProcess>(DRONVIK_BINARY, folder_.string(), (folder_ / "page").string(),
                                                     std::vector<std::string>{"--graders", "2"});
        // An expectation and not an assertion, since ASSERT_TRUE cannot be used in a function that
        // returns a value; a test that needs the port asserts Started() itself.
        EXPECT_TRUE(server->Started()) << server->Output();
        return server;
    }
    // Start leaves database_ null, so this has to run before a test uses it again.
    void Reopen() {
        std::string problem;
        database_ = Database::Open((folder_ / "dronvik.db").string(), problem);
        ASSERT_TRUE(database_) << problem;
    }

    // The whoami request comes first because its answer gives the browser a session cookie and
    // CSRF token, which Browser::Ask then puts on the join's POST. Neither answer is checked here:
    // a join that failed shows later, as hand-ins that get no 201.
    static Browser Joined(int port, const std::string& address, const std::string& name) {
        Browser browser;
        browser.address = address;
        browser.Ask(port, {"GET", "/api/whoami", {}, {}});
        browser.Ask(port, {"POST", "/api/join", {{"Content-Type", "application/x-www-form-urlencoded"}},
                           FormEncoded({{"class", "KODA1"}, {"name", name}})});
        return browser;
    }
    // The body is reference_ for each hand-in, so within one browser only the nonce tells two
    // calls apart.
    std::optional<testing_support::HttpAnswer> HandInOver(Browser& browser, int port, const std::string& nonce) {
        return browser.Ask(port, {"POST", "/api/handin?name=PREHOD.DAT&nonce=" + nonce,
                                  {{"Content-Type", "application/octet-stream"}}, reference_});
    }
};

TEST_F(ServerTest, ItServesThePageRefusesALongBodyUnreadAndEndsCleanlyOnSigterm) {
    auto server = Start();
    ASSERT_TRUE(server->Started());
    EXPECT_NE(server->Output().find("teacher:  http://127.0.0.1:"), std::string::npos);
    const auto page = testing_support::Exchange("127.0.0.1", server->Port(), {"GET", "/", {}, {}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body, "stand-in index.html\n");
    // Ten megabytes announced and none sent: the refusal comes without waiting for them.
    const auto refused = testing_support::Exchange(
        "127.0.0.1", server->Port(), {"GET", "/api/whoami", {{"Content-Length", "10000000"}}, {}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 413);
    // Exit code 0 shows that the server caught the signal and finished by itself; killed by it,
    // Stop would give 128 + 15 = 143.
    EXPECT_EQ(server->Stop(SIGTERM), 0);
}

TEST_F(ServerTest, TheFirstStartTakesAPasswordOfEightCharactersAndKeepsItsArgon2idHash) {
    // The fixture's database has a password already: a new folder has none.
    const std::string fresh = (folder_ / "fresh").string(), page = (folder_ / "page").string();
    // Five characters, below the limit of eight. The constructor returns once the child's output
    // ends, with no port found.
    ServeProcess refused(DRONVIK_BINARY, fresh, page, {}, "short");
    EXPECT_FALSE(refused.Started());
    EXPECT_NE(refused.Output().find("at least 8 characters"), std::string::npos) << refused.Output();
    // The child gives up by itself, and Stop collects the exit code it chose.
    EXPECT_EQ(refused.Stop(SIGTERM), 2);
    {
        // The inner block makes sure that the server is gone before the test opens the same
        // database below.
        ServeProcess server(DRONVIK_BINARY, fresh, page, {}, "dobro geslo");
        ASSERT_TRUE(server.Started()) << server.Output();
        EXPECT_EQ(server.Stop(SIGTERM), 0);
    }
    std::string problem;
    const auto kept = Database::Open(fresh + "/dronvik.db", problem);
    ASSERT_TRUE(kept) << problem;
    // The ten characters are the algorithm's tag at the start of the encoded hash, so the check
    // holds whatever salt and hash follow it.
    EXPECT_EQ(kept->Setting("teacher_password")->substr(0, 10), "$argon2id$");
}

TEST_F(ServerTest, WithACertificateItServesHttpsAndItsCookiesAreSecure) {
    const std::string cert = (folder_ / "cert.pem").string(), key = (folder_ / "key.pem").string();
    // The key is written without a passphrase (-nodes), so nothing has to be typed when the server
    // reads it. The test needs the openssl program on the path.
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -keyout " + key +
                           " -out " + cert + " 2>/dev/null").c_str()),
              0);
    // This test builds its ServeProcess without Start, so it must let go of the database itself.
    database_.reset();
    ServeProcess server(DRONVIK_BINARY, folder_.string(), (folder_ / "page").string(), {"--cert", cert, "--key", key});
    ASSERT_TRUE(server.Started()) << server.Output();
    EXPECT_NE(server.Output().find("students: https://127.0.0.1:"), std::string::npos);
    httplib::SSLClient client("127.0.0.1", server.Port());
    // The certificate is self-signed, so verification would refuse the connection.
    client.enable_server_certificate_verification(false);
    const auto answer = client.Get("/api/whoami");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_NE(answer->get_header_value("Set-Cookie").find("; Secure"), std::string::npos);
    EXPECT_EQ(server.Stop(SIGTERM), 0);
}

TEST_F(ServerTest, SigkillLosesNoAcknowledgedHandInAndTheNextStartGradesWhatWaits) {
    // Kept over all three rounds, so the later rounds also check that hand-ins from the earlier
    // ones survive another kill.
    std::map<Id, std::string> acknowledged;  // id, sha256
    int student = 0;
    // Killed at a different moment each time: after a few acknowledgements, after many.
    for (const int acksBeforeKill : {1, 6, 12}) {
        auto server = Start();
        ASSERT_TRUE(server->Started());
        std::atomic<int> acks = 0, finished = 0;
        std::atomic<bool> killed = false;
        std::mutex lock;
        std::vector<std::thread> students;
        for (int s = 0; s < 4; ++s, ++student) {
            // The address and name are made when the thread is created, and s is copied, because
            // the loop goes on to change both counters while the threads run.
            students.emplace_back([&, s, address = "127.0.1." + std::to_string(student + 1), name = "Dijak " + std::to_string(student)] {
                Browser browser = Joined(server->Port(), address, name);
                for (int i = 0; i < 3 && !killed; ++i) {
                    // For s = 2 and i = 1 the nonce starts "n2x1"; s begins at 0 again in each
                    // round, and the random tail keeps the rounds apart.
                    const auto answer = HandInOver(browser, server->Port(), "n" + std::to_string(s) + "x" + std::to_string(i) + RandomHex(4));
                    // An answer cut off by the kill comes back as nothing. Such a hand-in was not
                    // acknowledged, so the test demands nothing of it.
                    if (!answer || answer->status != 201) continue;
                    std::lock_guard hold(lock);
                    acknowledged[std::stoll(JsonField(answer->body, "id"))] = JsonField(answer->body, "sha256");
                    ++acks;
                }
                ++finished;
            });
        }
        // Four students with three hand-ins each make at most 12 acknowledgements, so the last
        // round kills after all of them and the first while others may be on their way. Counting
        // finished threads ends the wait when some hand-ins fail and the number is never reached.
        support::WaitUntil([&] { return acks >= acksBeforeKill || finished >= 4; }, std::chrono::minutes(1));
        // The students may still be asking: Stop leaves the port as it was, and their requests
        // then fail and are passed over.
        EXPECT_EQ(server->Stop(SIGKILL), 128 + SIGKILL);
        killed = true;
        // Joined before the map is read without the lock, and before the locals that the threads
        // hold by reference go away.
        for (std::thread& t : students) t.join();
        Reopen();
        for (const auto& [id, sha] : acknowledged) {
            const auto kept = database_->HandInById(id);
            ASSERT_TRUE(kept) << "acknowledged hand-in " << id << " was lost";
            EXPECT_EQ(kept->sha256, sha);
            EXPECT_EQ(kept->bytes, reference_);
        }
    }
    // Started again, it grades every hand-in that waits, then ends on SIGTERM.
    auto server = Start();
    // Opened beside the running server this time, to watch its queue empty.
    Reopen();
    ASSERT_TRUE(support::WaitUntil([&] { return database_->Ungraded().empty(); }, std::chrono::minutes(2)))
        << "hand-ins left ungraded after the restart";
    // All the hand-ins carried reference_, so one verdict is right for each of them.
    for (const auto& [id, sha] : acknowledged) EXPECT_EQ(database_->VerdictOf(id)->state, "agrees") << id;
    EXPECT_EQ(server->Stop(SIGTERM), 0);
}

}  // namespace
}  // namespace serve::testing
