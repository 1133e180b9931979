// The updater service against a real HTTP server on loopback, installing into a copy of a
// program in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "channel/command_table.h"
#include "net/http.h"
#include "support/local_http_server.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "update/updater.h"
#include "update/updater_service.h"
#include "update_signing.h"

namespace stowmark::update {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::LocalHttpServer;
using test_support::TempDir;
using test_support::TestSigningKey;
using test_support::to_base64;

// The program as installed before an update. Tests compare against this text to show that a
// refused update changed nothing.
const std::string kOldProgram = "#!/bin/sh\necho 1.0.8\n";
// The exact listing expected of the program's folder. A leftover partial download or backup would
// add a second name and fail the comparison.
const std::vector<std::string> kOnlyProgram = {"stowmark"};

// Reads in binary so that the comparison is byte for byte. A file that cannot be opened gives an
// empty string, which matches neither the old program nor the new one.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Entries come in whatever order the file system gives, which is enough for comparing with a
// one-name list; a longer expected list would need sorting. The iterator throws if the folder does
// not exist.
std::vector<std::string> folder_entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// Gives each test an installed 1.0.8, a signed 1.0.9 on the loopback server and an offer that
// points to it. A test adjusts the offer, the download or the config first, then registers the
// service with install_service() and drives it through call(). Server replies can still be changed
// after registration, since they are looked up per request.
class UpdaterServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.started());
    program = dir.write("app/stowmark", kOldProgram);
    // A known mode, so that tests can tell whether replacing the file keeps it executable.
    fs::permissions(program, fs::perms(0755));
    artefact = "#!/bin/sh\necho 1.0.9\n" + std::string(300000, '#');
    // Varies the filler so that the content is not one repeated byte: index 40 becomes 'o' (40 %
    // 26 is 14) and index 47 becomes 'v'. Starting at 40 leaves the 21-byte script header intact.
    // The total size is 300021 bytes.
    for (size_t i = 40; i < artefact.size(); i += 7) artefact[i] = static_cast<char>('a' + i % 26);
    // Signing has to follow the last change to the artefact, because the signature covers its
    // exact bytes.
    offer_update(signer.sign(artefact));
    server.respond("/download/stowmark-1.0.9", {200, "application/octet-stream", artefact});
  }

  // Has to agree with current_version and arch in config(); otherwise the service asks for a path
  // that has no offer.
  std::string endpoint_path() const { return std::string("/update/linux/1.0.8/") + update_arch(); }

  // Publishes an offer of 1.0.9 whose signature field is the base64 of the whole signature file.
  // Calling it again replaces the offer, which is how tests swap in bad signatures. The text is
  // not checked here, so it may be malformed on purpose.
  void offer_update(const std::string& signature_file) {
    const json reply = {{"version", "1.0.9"},
                        {"notes", "Faster packaging"},
                        {"pub_date", "2024-05-01T10:00:00Z"},
                        {"platforms",
                         {{std::string("linux-") + update_arch(),
                           {{"url", server.url("/download/stowmark-1.0.9")},
                            {"signature", to_base64(signature_file)}}}}}};
    server.respond(endpoint_path(), {200, "application/json", reply.dump()});
  }

  // A complete, working configuration, returned by value so that a test can spoil one field and
  // leave the rest valid.
  UpdaterConfig config() const {
    UpdaterConfig c;
    c.base_url = server.url("");
    c.public_key = signer.public_key_setting();
    c.program = program;
    c.current_version = "1.0.8";
    c.arch = update_arch();
    return c;
  }

  // Registers the commands in `table` and records their progress events. The callback keeps a
  // pointer to the fixture, so the service must not report progress after the fixture is gone.
  void install_service(UpdaterConfig c) {
    register_updater_service(table, std::move(c),
                             [this](const std::string& event, const json& payload) {
                               // Guards the append. The tests read `events` without the lock, once
                               // call() has returned.
                               std::lock_guard lock(events_mutex);
                               EXPECT_EQ(event, "updater://progress");
                               events.push_back(payload);
                             });
  }

  // Runs one updater command as the page would and returns its answer. An unregistered or silent
  // command records a test failure and yields an error response, so the caller can go on without
  // dereferencing nothing.
  channel::IpcResponse call(const std::string& operation) {
    const auto* op = table.find("plugin:updater|" + operation);
    EXPECT_NE(op, nullptr) << operation;
    if (op == nullptr) return channel::IpcResponse::fail("missing operation");
    std::optional<channel::IpcResponse> answer;
    // The reply callback writes to a local of this function, so the handler has to answer before
    // it returns.
    op->handler(channel::IpcRequest{"plugin:updater|" + operation, json::object(), {}, false},
                [&](channel::IpcResponse r) { answer = std::move(r); });
    EXPECT_TRUE(answer) << operation << " did not answer";
    return answer ? *answer : channel::IpcResponse::fail("no answer");
  }

  // Counts hits on the download path alone, so that requests to the update endpoint do not disturb
  // tests that expect no download.
  size_t artefact_requests() const {
    size_t n = 0;
    for (const auto& r : server.requests()) n += r.target == "/download/stowmark-1.0.9";
    return n;
  }

  TempDir dir;
  LocalHttpServer server;
  // A fresh key pair per test; config() trusts its public half.
  TestSigningKey signer = TestSigningKey::generate();
  fs::path program;
  std::string artefact;
  // Holds the registered service. Tests that need a service without memory of an earlier check
  // replace the whole table and register again.
  channel::CommandTable table;
  std::mutex events_mutex;
  // Progress payloads in order of arrival. They add up over calls until a test clears them.
  std::vector<json> events;
};

// The whole path in one go: offer, download, verification, replacement and the progress reported
// on the way.
TEST_F(UpdaterServiceTest, ChecksDownloadsVerifiesAndReplacesTheProgram) {
  install_service(config());
  const auto found = call("check");
  ASSERT_EQ(found.kind, channel::IpcResponse::Kind::Json) << found.error;
  // The comparison covers the whole object, so the check also fails if the answer carries the
  // download address or the signature to the page.
  const json expected = {{"version", "1.0.9"},
                         {"date", "2024-05-01T10:00:00Z"},
                         {"body", "Faster packaging"},
                         {"selfInstall", true}};
  EXPECT_EQ(found.value, expected);
  ASSERT_FALSE(server.requests().empty());
  EXPECT_EQ(server.requests().front().target, endpoint_path());

  const auto installed = call("download_and_install");
  ASSERT_EQ(installed.kind, channel::IpcResponse::Kind::Json) << installed.error;
  EXPECT_TRUE(installed.value.is_null());

  EXPECT_EQ(read_text(program), artefact);
  // The mask limits the comparison to the read, write and execute bits. The new file has to take
  // over 0755, or the program could no longer be started.
  EXPECT_EQ(fs::status(program).permissions() & fs::perms::all, fs::perms(0755));
  EXPECT_EQ(folder_entries(program.parent_path()), kOnlyProgram);

  // Fatal, because front(), back() and the loop below need a first, a last and something in
  // between.
  ASSERT_GE(events.size(), 3u);
  const json started = {{"event", "Started"}, {"data", {{"contentLength", artefact.size()}}}};
  EXPECT_EQ(events.front(), started);
  EXPECT_EQ(events.back(), (json{{"event", "Finished"}}));
  uint64_t downloaded = 0;
  // Leaves out the first and last events, so anything between them must be Progress. The chunk
  // lengths are increments, not running totals, and have to add up to the 300021 bytes announced
  // in Started.
  for (size_t i = 1; i + 1 < events.size(); ++i) {
    ASSERT_EQ(events[i]["event"], "Progress") << events[i].dump();
    downloaded += events[i]["data"]["chunkLength"].get<uint64_t>();
  }
  EXPECT_EQ(downloaded, artefact.size());
  EXPECT_GT(events.size(), 3u);  // a 300 kB download reports progress more than once
}

// Each step depends on the one before: check finds, download fetches, install replaces. The calls
// made too early must fail without spoiling the proper sequence that follows.
TEST_F(UpdaterServiceTest, SeparateDownloadAndInstallSteps) {
  install_service(config());
  EXPECT_EQ(call("install").kind, channel::IpcResponse::Kind::Error);   // nothing downloaded
  EXPECT_EQ(call("download").kind, channel::IpcResponse::Kind::Error);  // nothing found yet
  ASSERT_EQ(call("check").kind, channel::IpcResponse::Kind::Json);
  ASSERT_EQ(call("download").kind, channel::IpcResponse::Kind::Json);
  EXPECT_EQ(read_text(program), kOldProgram);  // downloaded, not yet installed
  ASSERT_EQ(call("install").kind, channel::IpcResponse::Kind::Json);
  EXPECT_EQ(read_text(program), artefact);
}

TEST_F(UpdaterServiceTest, RefusedDownloadsLeaveTheProgramUntouched) {
  std::string flipped = artefact;
  // Changes one bit and keeps the length, so nothing but the signature can reveal it.
  flipped[123456] ^= 0x01;
  auto same_id_other_key = TestSigningKey::generate();
  // With the trusted id the signature gets past the key id comparison, so it must fail on the
  // cryptographic check, with a different message from a plainly foreign key.
  same_id_other_key.id = signer.id;

  // Each case spoils either the download or the signature, and the expected text shows which stage
  // refused it. The truncated case has a valid signature but stops after 100000 of 300021 bytes,
  // so it must be reported as a failed download and not as a mismatch.
  const struct {
    const char* name;
    LocalHttpServer::Response download;
    std::string signature_file;
    const char* error_part;
  } cases[] = {
      {"tampered artefact",
       {200, "application/octet-stream", flipped},
       signer.sign(artefact),
       "does not match"},
      {"signed by another key with our key id",
       {200, "application/octet-stream", artefact},
       same_id_other_key.sign(artefact),
       "does not match"},
      {"signed by another key",
       {200, "application/octet-stream", artefact},
       TestSigningKey::generate().sign(artefact),
       "signed with key"},
      {"truncated download",
       {200, "application/octet-stream", artefact, {}, 100000},
       signer.sign(artefact),
       "update download"},
      {"HTTP error", {500, "text/plain", "overloaded"}, signer.sign(artefact), "HTTP status 500"},
      {"signature not a signature file",
       {200, "application/octet-stream", artefact},
       "untrusted comment: nothing else\n",
       "not a signature file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the service of the previous case, so that an update it found or downloaded cannot
    // carry over.
    channel::CommandTable fresh;
    table = std::move(fresh);
    events.clear();
    offer_update(c.signature_file);
    server.respond("/download/stowmark-1.0.9", c.download);
    install_service(config());
    // The check succeeds even with a bad signature in the offer; the refusal belongs to the
    // download and install step.
    ASSERT_EQ(call("check").kind, channel::IpcResponse::Kind::Json);

    const auto refused = call("download_and_install");
    ASSERT_EQ(refused.kind, channel::IpcResponse::Kind::Error);
    EXPECT_NE(refused.error.find(c.error_part), std::string::npos) << refused.error;
    // Content, mode and folder listing together show that the refusal neither touched the program
    // nor left a partial file beside it.
    EXPECT_EQ(read_text(program), kOldProgram);
    EXPECT_EQ(fs::status(program).permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_EQ(folder_entries(program.parent_path()), kOnlyProgram);
  }
}

// The program is a far bigger download than the documents the host fetches, so it has its own
// limit: above the general one, and enforced like it.
TEST_F(UpdaterServiceTest, TheProgramDownloadHasItsOwnLimit) {
  // Makes the artefact larger than the general body limit by its original 300021 bytes. The
  // content has changed, so it needs a new signature and a new response.
  artefact += std::string(net::kMaxResponseBody, '#');
  offer_update(signer.sign(artefact));
  server.respond("/download/stowmark-1.0.9", {200, "application/octet-stream", artefact});
  auto limited = config();
  // One byte short of the artefact, the tightest limit that still has to refuse it.
  limited.max_download = artefact.size() - 1;
  install_service(limited);
  ASSERT_EQ(call("check").kind, channel::IpcResponse::Kind::Json);
  const auto refused = call("download_and_install");
  ASSERT_EQ(refused.kind, channel::IpcResponse::Kind::Error);
  EXPECT_NE(refused.error.find("larger than the limit"), std::string::npos) << refused.error;
  EXPECT_EQ(read_text(program), kOldProgram);
  EXPECT_EQ(folder_entries(program.parent_path()), kOnlyProgram);

  // The same offer with the default limit must install, which shows that the refusal came from
  // max_download and that the default lies above the general limit.
  table = channel::CommandTable();
  install_service(config());
  ASSERT_EQ(call("check").kind, channel::IpcResponse::Kind::Json);
  const auto installed = call("download_and_install");
  ASSERT_EQ(installed.kind, channel::IpcResponse::Kind::Json) << installed.error;
  EXPECT_EQ(read_text(program), artefact);
}

TEST_F(UpdaterServiceTest, NoUpdateAnswersNull) {
  // The flat form of a reply, offering the version already running. Its address and signature are
  // dummies, since an equal version ends the matter before they are used.
  json same_version = {{"version", "1.0.8"}, {"url", "u"}, {"signature", "s"}};
  const struct {
    const char* name;
    LocalHttpServer::Response reply;
  } cases[] = {
      {"204", {204, "application/json", ""}},
      {"404", {404, "text/plain", "no such release"}},
      {"same version", {200, "application/json", same_version.dump()}},
  };
  // One service serves all cases; only the server's reply changes between checks.
  install_service(config());
  for (const auto& c : cases) {
    server.respond(endpoint_path(), c.reply);
    const auto answer = call("check");
    ASSERT_EQ(answer.kind, channel::IpcResponse::Kind::Json) << c.name << ": " << answer.error;
    EXPECT_TRUE(answer.value.is_null()) << c.name;
  }
  // With no update found there is nothing to install, so this is an error and no download request
  // goes out.
  EXPECT_EQ(call("download_and_install").kind, channel::IpcResponse::Kind::Error);
  EXPECT_EQ(artefact_requests(), 0u);
}

// An empty address switches updates off: the check answers null like "no update" and must not
// contact the server.
TEST_F(UpdaterServiceTest, WithoutAnUpdateAddressNothingIsAsked) {
  auto c = config();
  c.base_url.clear();
  install_service(c);
  const auto answer = call("check");
  ASSERT_EQ(answer.kind, channel::IpcResponse::Kind::Json);
  EXPECT_TRUE(answer.value.is_null());
  EXPECT_TRUE(server.requests().empty());
}

// Unlike an empty address, an empty key is an error. Answering null would hide that offers could
// not be verified.
TEST_F(UpdaterServiceTest, WithoutAUsableKeyTheCheckFails) {
  auto c = config();
  c.public_key.clear();
  install_service(c);
  const auto answer = call("check");
  ASSERT_EQ(answer.kind, channel::IpcResponse::Kind::Error);
  EXPECT_NE(answer.error.find("cannot be verified"), std::string::npos) << answer.error;
}

TEST_F(UpdaterServiceTest, ReadOnlyInstallationCannotUpdateItself) {
  install_service(config());
  ASSERT_EQ(call("check").kind, channel::IpcResponse::Kind::Json);
  // The folder loses write permission after the check has succeeded, so the refusal has to come
  // from its state at install time.
  fs::permissions(program.parent_path(), fs::perms(0555));
  // Root ignores permission bits, so the attempt runs unprivileged. The function returns an empty
  // string for success and otherwise the reason for the failure.
  EXPECT_TRUE(test_support::run_unprivileged(
      [&]() -> std::string {
        const auto refused = call("download_and_install");
        if (refused.kind != channel::IpcResponse::Kind::Error) return "the installation went ahead";
        if (refused.error.find("cannot update itself") == std::string::npos) return refused.error;
        if (!events.empty()) return "progress was reported";
        return "";
      },
      {dir.path()}));
  // Removing a file needs write permission on its folder, so it is given back before the temporary
  // folder is cleaned up.
  fs::permissions(program.parent_path(), fs::perms(0755));
  EXPECT_EQ(artefact_requests(), 0u);  // refused before downloading anything
  EXPECT_EQ(read_text(program), kOldProgram);
}

TEST_F(UpdaterServiceTest, PackageManagerInstallationCannotUpdateItself) {
  // Even a process allowed to write there (root) must leave the package manager's files alone.
  auto c = config();
  // A real program outside the temporary folder, in a place that belongs to the system's packages.
  c.program = "/usr/bin/env";
  install_service(c);
  // The update is still announced, so the user learns of it; selfInstall alone tells that the
  // program cannot install it.
  const auto found = call("check");
  ASSERT_EQ(found.kind, channel::IpcResponse::Kind::Json);
  EXPECT_EQ(found.value["selfInstall"], false);  // the page points to the package manager
  const auto refused = call("download_and_install");
  ASSERT_EQ(refused.kind, channel::IpcResponse::Kind::Error);
  EXPECT_NE(refused.error.find("cannot update itself"), std::string::npos) << refused.error;
  EXPECT_NE(refused.error.find("package manager"), std::string::npos) << refused.error;
  EXPECT_EQ(artefact_requests(), 0u);
}

}  // namespace
}  // namespace stowmark::update
