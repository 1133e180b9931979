/*
 * Runs the file-system and path operations against real temporary folders, then checks both the
 * reply and what is left on disk. FsServiceTest registers the service with hand-made roots. Its
 * call() turns an operation name, JSON arguments and an optional body into a request, runs the
 * handler on the test's own thread and hands back the reply. EnvironmentScopeTest instead
 * redirects the environment variables that the real folders are derived from, so they must be set
 * before anything is resolved. Refusals are checked in two ways: by the error text, which tells a
 * scope refusal from an ordinary failure, and by reading the files again to see that nothing
 * changed.
 */
#include "shell/services/fs_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "shell/services/path_service.h"
#include "support/batch_items.h"

namespace stowmark::shell::services {
namespace {

using channel::CommandTable;
using channel::IpcRequest;
using channel::IpcResponse;
using channel::RunOn;
using channel::service_call_name;

namespace fs = std::filesystem;
using nlohmann::json;

// Reads raw bytes. A file that cannot be opened gives an empty string, so comparing with "" alone
// would not tell a missing file from an empty one.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates and rewrites an existing file in place, so it keeps its inode. The stream is a
// temporary that closes at the end of the statement, so the text is in the file before the next
// call reads it.
void spill(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A data folder, a downloads folder and, beside them, places the page must not reach.
class FsServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/stowmark-fs-XXXXXX";
    // mkdtemp fills in the X's within the buffer it is given, hence a writable array and not a
    // string literal. A fatal failure here makes the test body be skipped.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    tmp_ = fs::path(pattern);
    data_ = tmp_ / "data";
    downloads_ = tmp_ / "dl";
    outside_ = tmp_ / "outside";
    for (const auto& dir : {data_, downloads_, outside_}) fs::create_directories(dir);
    // The bait: the tests try to read, overwrite, move or remove it through the service and then
    // compare it with "secret" again.
    spill(outside_ / "secret.txt", "secret");

    FsServiceOptions options;
    // The first two roots are one folder, just as the two app data names share a base folder
    // below, so the tests have two distinct places in scope: data_ and downloads_.
    options.roots = [this] { return ScopeRoots{data_, data_, downloads_}; };
    // A name other than these three has no base folder here, which nullopt reports.
    options.base_dir = [this](const std::string& name) -> std::optional<fs::path> {
      if (name == "AppData" || name == "AppLocalData") return data_;
      if (name == "Download") return downloads_;
      return std::nullopt;
    };
    // Passes the address of the fixture's own object, so a grant that a test adds after
    // registration counts for its later calls.
    options.grants = &grants_;
    register_fs_service(table_, std::move(options));
  }
  void TearDown() override { fs::remove_all(tmp_); }

  // Leaving body out and passing an empty string are different requests: nullopt keeps has_body
  // false, while "" sets it with no bytes to carry. The service name defaults to "fs"; closing a
  // handle needs "resources" instead.
  IpcResponse call(const std::string& op, json args, std::optional<std::string> body = {},
                   const std::string& service = "fs") {
    IpcRequest request{service_call_name(service, op), std::move(args), {}, false};
    if (body) {
      request.body.assign(body->begin(), body->end());
      request.has_body = true;
    }
    // The check is a non-fatal EXPECT followed by a return, because gtest's ASSERT macros work
    // only in functions that return void.
    const auto* operation = table_.find(request.name);
    EXPECT_NE(operation, nullptr) << request.name;
    if (!operation) return IpcResponse::fail("not registered");
    // Checks merely that the operation is marked for a worker; the handler itself runs right here.
    EXPECT_EQ(operation->run_on, RunOn::Worker);
    std::optional<IpcResponse> answer;
    // The callback writes to a local variable by reference, so the handler has to reply before it
    // returns. A reply sent later would find answer gone.
    operation->handler(request, [&](IpcResponse r) { answer = std::move(r); });
    EXPECT_TRUE(answer.has_value()) << "no synchronous reply for " << request.name;
    return answer ? *answer : IpcResponse::fail("no reply");
  }

  // Looks for the wording of the refusal, since an Error alone could also mean a missing file or a
  // bad argument. Rewording the service's message means changing it here and in the batch test,
  // which searches for the same text itself.
  static bool refused_by_scope(const IpcResponse& r) {
    return r.kind == IpcResponse::Kind::Error &&
           r.error.find("not allowed by the file-system scope") != std::string::npos;
  }

  fs::path tmp_, data_, downloads_, outside_;
  // Declared before table_ and so destroyed after it: the handlers in the table were registered
  // with a pointer to this object.
  commands::PathGrants grants_;
  CommandTable table_;
};

TEST_F(FsServiceTest, WritesJsonSentCompactLaidOutAndRefusesOtherText) {
  const auto file = data_ / "Sessions" / "s" / "session.json";
  fs::create_directories(file.parent_path());
  // The indent is a json value rather than an int so that a case can send the string "4" where a
  // number belongs.
  const auto write = [&](const std::string& text, json indent = 4) {
    return call("write_json_file", {{"path", file.string()}, {"indent", indent}}, text);
  };
  // The blank in "a, b" lies inside a string, so the text still counts as compact and the blank
  // must come out unchanged.
  ASSERT_EQ(write(R"({"uuid":"s","project":{"texts":[{"k":"a, b"}],"arts":{}}})").kind,
            IpcResponse::Kind::Json);
  // Four spaces per level, an empty object kept as {} on one line, and no newline at the end of
  // the file.
  EXPECT_EQ(
      slurp(file),
      "{\n    \"uuid\": \"s\",\n    \"project\": {\n        \"texts\": [\n            {\n"
      "                \"k\": \"a, b\"\n            }\n        ],\n        \"arts\": {}\n    }\n}");
  // Text that is not JSON, or not compact, and a bad indent leave the file as it was.
  const auto before = slurp(file);
  // In turn: cut off after the colon, a blank between tokens, an indent below the range, one above
  // it, an indent of the wrong type, and no body at all. All six calls run while the list is
  // built, before the first check.
  for (const auto& r :
       {write(R"({"uuid":)"), write(R"({"uuid": "s"})"), write("{}", -1), write("{}", 11),
        write("{}", "4"), call("write_json_file", {{"path", file.string()}, {"indent", 4}})}) {
    EXPECT_EQ(r.kind, IpcResponse::Kind::Error);
  }
  EXPECT_EQ(slurp(file), before);
}

// The session written beside the project file its save has just made: the host embeds the
// file's text as the last member, laid out as if the page had sent the whole text.
TEST_F(FsServiceTest, WritesJsonWithAMemberTakenFromAFile) {
  const auto session = data_ / "Sessions" / "s" / "session.json";
  const auto project = data_ / "Projects" / "p" / "project.json";
  const std::string project_text = R"({"uuid":"p","texts":[{"k":"a, b"}],"arts":{}})";
  spill(project, project_text);
  fs::create_directories(session.parent_path());
  // Builds the expected text by sending the complete document through the plain form of the same
  // operation. For {"uuid":"s"} the closing brace is cut off and ,"project":...} added; for {}
  // there must be no comma, hence the separate branch.
  const auto whole = [&](const std::string& head) {
    const auto full = data_ / "full.json";
    const std::string text =
        head == "{}" ? R"({"project":)" + project_text + "}"
                     : head.substr(0, head.size() - 1) + R"(,"project":)" + project_text + "}";
    EXPECT_EQ(call("write_json_file", {{"path", full.string()}, {"indent", 4}}, text).kind,
              IpcResponse::Kind::Json);
    return slurp(full);
  };
  // Starts from a valid request and lets changes override single arguments, so each refused case
  // below differs from an accepted one just where it says. memberSize counts the bytes of the
  // member file.
  const auto spliced = [&](const std::string& head, json changes = json::object()) {
    json args = {{"path", session.string()},
                 {"indent", 4},
                 {"memberKey", "project"},
                 {"memberFile", project.string()},
                 {"memberSize", project_text.size()}};
    args.update(changes);
    return call("write_json_file", args, head);
  };
  // The two heads cover both joints: a body that already has members needs a comma before the new
  // one, an empty object must not get one.
  for (const std::string head : {R"({"uuid":"s","changed":false})", "{}"}) {
    ASSERT_EQ(spliced(head).kind, IpcResponse::Kind::Json) << head;
    EXPECT_EQ(slurp(session), whole(head)) << head;
  }

  // A project file of another size (saved again meanwhile), one that is not JSON, one outside
  // the scope, a body that is no object and a member name that would need escaping: refused,
  // and the session file stays as it was.
  const auto before = slurp(session);
  // The same text and therefore the size the request names, so its place outside the roots is what
  // is left to refuse it for.
  spill(outside_ / "project.json", project_text);
  spill(data_ / "broken.json", R"({"uuid":"p","texts":[{"k":"a, b"}],"arts":{)");
  // Balanced and without blanks, so only the full check (which runs beside the layout) finds it.
  const std::string not_json = R"({"uuid":"p","arts":{nope}})";
  spill(data_ / "not-json.json", not_json);
  // The whole array is filled before any check, so the comparison with before covers all these
  // calls together. The position of the entry with the outside path matters, as it is looked up by
  // index below.
  const IpcResponse refused[] = {
      spliced(R"({"uuid":"s"})", {{"memberFile", (data_ / "not-json.json").string()},
                                  {"memberSize", not_json.size()}}),
      spliced(R"({"uuid":"s"})", {{"memberSize", project_text.size() + 1}}),
      spliced(R"({"uuid":"s"})", {{"memberFile", (data_ / "broken.json").string()},
                                  {"memberSize", project_text.size() - 1}}),
      spliced(R"({"uuid":"s"})", {{"memberFile", (outside_ / "project.json").string()}}),
      spliced(R"({"uuid":"s"})", {{"memberFile", (data_ / "missing.json").string()}}),
      spliced(R"(["s"])"),
      spliced(R"({"uuid":"s"})", {{"memberKey", "pro\"ject"}}),
      spliced(R"({"uuid":"s"})", {{"memberSize", -1}}),
  };
  for (const auto& r : refused) EXPECT_EQ(r.kind, IpcResponse::Kind::Error) << r.error;
  // Index 3 is the member file in outside_. It has to fail for the scope and not for its content,
  // which is valid.
  EXPECT_TRUE(refused_by_scope(refused[3]));
  EXPECT_EQ(slurp(session), before);
  // One entry means session.json alone: neither the accepted nor the refused writes left a
  // temporary file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(session.parent_path()), fs::directory_iterator()),
            1);
}

// A save after a small change sends the change and keeps the rest of the file it replaces,
// only while that file is the one this service wrote or moved there last.
TEST_F(FsServiceTest, WritesKeepingSpansOfTheFileItWroteLast) {
  const fs::path folder = data_ / "Projects" / "p";
  fs::create_directories(folder);
  const std::string path = (folder / "project.json").string();
  // A span is [source, offset, length], where source 1 is the file being replaced and source 0 the
  // body. The new file is the spans joined in order. fileSize is read from disk at each call, so
  // it is right unless a test passes its own.
  const auto keep = [&](json spans, const std::string& body) {
    return call("write_file",
                {{"path", path}, {"spans", std::move(spans)}, {"fileSize", fs::file_size(path)}},
                body);
  };
  ASSERT_EQ(call("write_file", {{"path", path}}, std::string("0123456789")).kind,
            IpcResponse::Kind::Json);
  // From "0123456789" and "xab": three bytes at 0 of the file give "012", two bytes at 1 of the
  // body give "ab", three bytes at 7 of the file give "789". The unused x shows that body offsets
  // are honoured and that not every body byte has to be used.
  ASSERT_EQ(keep(json::array({{1, 0, 3}, {0, 1, 2}, {1, 7, 3}}), "xab").kind,
            IpcResponse::Kind::Json);
  EXPECT_EQ(slurp(path), "012ab789");
  // The file it wrote that way is the one written last too.
  ASSERT_EQ(keep(json::array({{1, 0, 8}, {0, 0, 1}}), "!").kind, IpcResponse::Kind::Json);
  // Eight kept bytes and one from the body make nine, the size that the bounds below are measured
  // against.
  EXPECT_EQ(slurp(path), "012ab789!");

  // Spans out of bounds, of no known source or of another form are refused.
  for (const auto& spans : {json::array({{1, 0, 10}}), json::array({{0, 1, 1}}),
                            json::array({{2, 0, 1}}), json::array({{1, 0}}), json("0-3")}) {
    // In order: ten bytes from a file of nine, an offset at the end of a one-byte body, a source
    // that is neither 0 nor 1, a span without a length, and a string in place of the array.
    EXPECT_EQ(keep(spans, "!").kind, IpcResponse::Kind::Error) << spans.dump();
  }
  EXPECT_EQ(slurp(path), "012ab789!");
  // The page's idea of the file's size must be right too.
  EXPECT_EQ(
      call("write_file", {{"path", path}, {"spans", json::array({{1, 0, 3}})}, {"fileSize", 8}},
           std::string())
          .kind,
      IpcResponse::Kind::Error);
  EXPECT_EQ(slurp(path), "012ab789!");

  // Changed behind the service's back, in place and to the same size: refused, the file left
  // as it is. (Its time is set apart: two writes within one tick of the clock share it.)
  spill(path, "ABCDEFGHI");
  fs::last_write_time(path, fs::last_write_time(path) - std::chrono::seconds(5));
  // keep() sends the true size of nine bytes and the span is within bounds, so size and bounds
  // give no reason to refuse. The message is checked to make sure the refusal is about which file
  // this is.
  const auto refused = keep(json::array({{1, 0, 3}}), "");
  EXPECT_EQ(refused.kind, IpcResponse::Kind::Error);
  EXPECT_NE(refused.error.find("no longer the one written last"), std::string::npos)
      << refused.error;
  EXPECT_EQ(slurp(path), "ABCDEFGHI");

  // A file put together beside it and moved there is the one written last.
  const std::string partial = path + ".writing";
  // Builds "abcdef" in two calls under another name; the second must append, or only "def" would
  // be left.
  ASSERT_EQ(call("write_file", {{"path", partial}}, std::string("abc")).kind,
            IpcResponse::Kind::Json);
  ASSERT_EQ(call("write_file", {{"path", partial}, {"append", true}}, std::string("def")).kind,
            IpcResponse::Kind::Json);
  // The target already exists, so this also relies on rename replacing a file.
  ASSERT_EQ(call("rename", {{"oldPath", partial}, {"newPath", path}}).kind,
            IpcResponse::Kind::Json);
  // "A" from the body, then five bytes at offset 1 of "abcdef", gives "Abcdef". This would be
  // refused if the service still remembered the file that was at this path before the move.
  ASSERT_EQ(keep(json::array({{0, 0, 1}, {1, 1, 5}}), "A").kind, IpcResponse::Kind::Json);
  EXPECT_EQ(slurp(path), "Abcdef");
  // The .writing file has been moved away and no temporary file remains, which leaves project.json
  // alone.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(FsServiceTest, BinaryAndTextRoundTrip) {
  std::string bytes;
  // 768 bytes, each value from 0 to 255 three times. That includes zero bytes, line breaks and
  // sequences that are not valid UTF-8, so treating the data as text anywhere on the way would
  // show.
  for (int i = 0; i < 3 * 256; ++i) bytes.push_back(static_cast<char>(i % 256));
  const std::string file = (data_ / "Projects" / "p" / "blob.bin").string();
  // Neither Projects nor p exists yet, so recursive is needed to make both in one call.
  ASSERT_EQ(
      call("mkdir", {{"path", (data_ / "Projects" / "p").string()}, {"recursive", true}}).kind,
      IpcResponse::Kind::Json);
  ASSERT_EQ(call("write_file", {{"path", file}}, bytes).kind, IpcResponse::Kind::Json);
  const auto read = call("read_file", {{"path", file}});
  ASSERT_EQ(read.kind, IpcResponse::Kind::Bytes);
  EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), bytes);

  // Relative paths resolve against the base folder; append adds without replacing.
  ASSERT_EQ(call("write_text_file",
                 {{"path", "logs/day.log"}, {"contents", "é one\n"}, {"baseDir", "AppData"}})
                .kind,
            IpcResponse::Kind::Error);  // the logs folder does not exist yet
  // The reply is not looked at here; the appends that follow fail if the folder was not made.
  call("mkdir", {{"path", "logs"}, {"baseDir", "AppData"}});
  // The first append finds no file and has to create it, the second adds to it.
  for (const char* line : {"é one\n", "two\n"}) {
    ASSERT_EQ(call("write_text_file", {{"path", "logs/day.log"},
                                       {"contents", line},
                                       {"append", true},
                                       {"baseDir", "AppData"}})
                  .kind,
              IpcResponse::Kind::Json);
  }
  // Read back by its absolute path, which shows that the relative one was resolved inside data_.
  EXPECT_EQ(call("read_text_file", {{"path", (data_ / "logs" / "day.log").string()}}).value,
            "é one\ntwo\n");
  // A rewrite replaces the whole file and leaves no temporary file behind.
  call("write_text_file", {{"path", "logs/day.log"}, {"contents", "new"}, {"baseDir", "AppData"}});
  EXPECT_EQ(slurp(data_ / "logs" / "day.log"), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(data_ / "logs"), fs::directory_iterator()), 1);

  // Invalid UTF-8 reaches the page as replacement characters, not as a broken reply.
  spill(data_ / "latin1.txt", "caf\xE9");
  EXPECT_EQ(call("read_text_file", {{"path", (data_ / "latin1.txt").string()}}).value,
            "caf\xEF\xBF\xBD");
}

TEST_F(FsServiceTest, EveryOperationRefusesPathsOutsideTheScope) {
  // A file that exists, so that reading it could succeed if the scope did not stop it.
  const std::string secret = (outside_ / "secret.txt").string();
  const std::string inside = (data_ / "in.txt").string();
  spill(inside, "in");
  struct Case {
    const char* op;
    json args;
    std::optional<std::string> body;
  };
  // Operations with two paths appear twice, each time with one path in scope, because both ends
  // have to be judged: checking only the source would let a copy write outside, checking only the
  // target would let it bring the secret in.
  const Case cases[] = {
      {"exists", {{"path", secret}}, {}},
      {"read_file", {{"path", secret}}, {}},
      {"read_text_file", {{"path", secret}}, {}},
      {"write_file", {{"path", secret}}, "x"},
      {"write_json_file", {{"path", secret}, {"indent", 4}}, "{}"},
      {"write_text_file", {{"path", secret}, {"contents", "x"}}, {}},
      {"create", {{"path", secret}}, {}},
      {"open", {{"path", secret}, {"write", true}}, {}},
      {"mkdir", {{"path", (outside_ / "d").string()}}, {}},
      {"read_dir", {{"path", outside_.string()}}, {}},
      {"read_dir_recursive", {{"path", outside_.string()}}, {}},
      {"read_dir_files", {{"path", outside_.string()}}, {}},
      {"stat", {{"path", secret}}, {}},
      {"lstat", {{"path", secret}}, {}},
      {"remove", {{"path", secret}}, {}},
      {"rename", {{"oldPath", secret}, {"newPath", inside}}, {}},
      {"rename", {{"oldPath", inside}, {"newPath", secret}}, {}},
      {"copy_file", {{"fromPath", secret}, {"toPath", (data_ / "copy").string()}}, {}},
      {"copy_file", {{"fromPath", inside}, {"toPath", secret}}, {}},
      // Escapes: "..", a sibling folder whose name starts with the root's, a relative path
      // climbing out of its base folder.
      {"read_file", {{"path", (data_ / ".." / "outside" / "secret.txt").string()}}, {}},
      {"write_text_file", {{"path", (tmp_ / "data-evil" / "x").string()}, {"contents", "x"}}, {}},
      {"read_file", {{"path", "../outside/secret.txt"}, {"baseDir", "AppData"}}, {}},
  };
  // The sibling folder must exist, otherwise a write there would fail for lack of a parent even if
  // the scope check let it through. Its path begins with the text of the root's path, which a
  // plain prefix comparison would accept.
  fs::create_directories(tmp_ / "data-evil");
  for (const auto& c : cases) {
    const auto r = call(c.op, c.args, c.body);
    EXPECT_TRUE(refused_by_scope(r)) << c.op << " " << c.args.dump() << " -> " << r.error;
  }
  // A refusal has to come before any effect: a handler that acted first and then reported the
  // error would pass the loop above but not these checks.
  EXPECT_EQ(slurp(outside_ / "secret.txt"), "secret");
  EXPECT_EQ(slurp(inside), "in");
  EXPECT_FALSE(fs::exists(tmp_ / "data-evil" / "x"));
  EXPECT_FALSE(fs::exists(outside_ / "d"));
  // The refusal names the resolved path.
  EXPECT_NE(call("read_file", {{"path", secret}}).error.find(secret), std::string::npos);
}

TEST_F(FsServiceTest, SymlinksAreJudgedByWhereTheyLead) {
  // Two kinds of link, one to a folder and one to a file, both lying in data_ and leading to
  // outside_.
  fs::create_directory_symlink(outside_, data_ / "escape");
  fs::create_symlink(outside_ / "secret.txt", data_ / "secret-link");
  EXPECT_TRUE(
      refused_by_scope(call("read_file", {{"path", (data_ / "escape" / "secret.txt").string()}})));
  EXPECT_TRUE(refused_by_scope(call("read_file", {{"path", (data_ / "secret-link").string()}})));
  // A write to the link is refused too, although the name itself is in scope.
  EXPECT_TRUE(refused_by_scope(
      call("write_text_file", {{"path", (data_ / "secret-link").string()}, {"contents", "x"}})));
  // stat describes what the link leads to and is refused, while lstat describes the link and is
  // allowed below.
  EXPECT_TRUE(refused_by_scope(call("stat", {{"path", (data_ / "secret-link").string()}})));

  // The link itself lives in the scope: it can be inspected and removed, the target stays.
  const auto info = call("lstat", {{"path", (data_ / "secret-link").string()}});
  ASSERT_EQ(info.kind, IpcResponse::Kind::Json) << info.error;
  EXPECT_TRUE(info.value["isSymlink"].get<bool>());
  EXPECT_EQ(call("exists", {{"path", (data_ / "secret-link").string()}}).value, true);
  // Even with recursive set, removing a link to a folder must take away just the link. Walking
  // into it would delete the content of outside_, which the last check of this test would notice.
  ASSERT_EQ(call("remove", {{"path", (data_ / "escape").string()}, {"recursive", true}}).kind,
            IpcResponse::Kind::Json);
  ASSERT_EQ(call("remove", {{"path", (data_ / "secret-link").string()}}).kind,
            IpcResponse::Kind::Json);
  // symlink_status looks at the link itself. Plain exists on the path would follow it and so
  // answer for the target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(data_ / "secret-link")));
  EXPECT_EQ(slurp(outside_ / "secret.txt"), "secret");
}

TEST_F(FsServiceTest, DialogGrantsAllowReadingOnlyAndSaveTargetsExactly) {
  const fs::path chosen = outside_ / "pack";
  spill(chosen / "manifest.json", "{}");
  // Granted after the service was registered, and for a folder: it covers the folder itself, which
  // can be listed, and the files in it.
  grants_.grant_read(chosen);
  EXPECT_EQ(call("read_text_file", {{"path", (chosen / "manifest.json").string()}}).value, "{}");
  EXPECT_EQ(call("read_dir_recursive", {{"path", chosen.string()}}).value.size(), 1u);
  EXPECT_EQ(call("read_dir_files", {{"path", chosen.string()}}).value,
            json::parse(R"(["manifest.json"])"));
  // A read grant gives neither writing nor removing, even for a file that can be read.
  EXPECT_TRUE(refused_by_scope(
      call("write_text_file", {{"path", (chosen / "manifest.json").string()}, {"contents", "x"}})));
  EXPECT_TRUE(refused_by_scope(call("remove", {{"path", (chosen / "manifest.json").string()}})));
  // A neighbour of the granted folder stays out of reach.
  EXPECT_TRUE(refused_by_scope(call("read_file", {{"path", (outside_ / "secret.txt").string()}})));

  const fs::path archive = outside_ / "My Pack.zip";
  // The file does not exist yet, so the grant is for a path and the write then creates it. Another
  // name in the same folder is still refused.
  grants_.grant_save_target(archive);
  EXPECT_EQ(call("write_file", {{"path", archive.string()}}, "PK").kind, IpcResponse::Kind::Json);
  EXPECT_EQ(call("exists", {{"path", archive.string()}}).value, true);
  EXPECT_TRUE(
      refused_by_scope(call("write_file", {{"path", (outside_ / "other.zip").string()}}, "PK")));
}

TEST_F(FsServiceTest, ListingsAndStat) {
  spill(data_ / "tree" / "b.txt", "bb");
  spill(data_ / "tree" / "a" / "deep" / "x.png", "12345");
  // The target holds secret.txt, so a listing that followed the link would show an extra entry
  // below it.
  fs::create_directory_symlink(outside_, data_ / "tree" / "link");

  const auto flat = call("read_dir", {{"path", (data_ / "tree").string()}});
  ASSERT_EQ(flat.kind, IpcResponse::Kind::Json) << flat.error;
  // Sorted by name. A link counts as neither folder nor file, whatever it leads to, so exactly one
  // of the three flags is set in each entry.
  EXPECT_EQ(flat.value, json::parse(R"([
    {"name":"a","isDirectory":true,"isFile":false,"isSymlink":false},
    {"name":"b.txt","isDirectory":false,"isFile":true,"isSymlink":false},
    {"name":"link","isDirectory":false,"isFile":false,"isSymlink":true}])"));

  // Depth first, a folder before its content; the symlinked folder is listed, not entered.
  const auto tree = call("read_dir_recursive", {{"path", (data_ / "tree").string()}});
  ASSERT_EQ(tree.kind, IpcResponse::Kind::Json) << tree.error;
  std::vector<std::string> paths;
  // Paths are relative to the listed folder, with the name as the last part. The indexes used
  // below are positions in this order: 0 is "a", 2 is "a/deep/x.png", 4 is "link".
  for (const auto& entry : tree.value) paths.push_back(entry["path"]);
  EXPECT_EQ(paths, (std::vector<std::string>{"a", "a/deep", "a/deep/x.png", "b.txt", "link"}));
  EXPECT_EQ(tree.value[0], json::parse(R"({"name":"a","isDirectory":true,"isFile":false,
    "isSymlink":false,"path":"a","size":0})"));
  // Size is the length in bytes for a file, here five for "12345"; folders and links report 0.
  EXPECT_EQ(tree.value[2], json::parse(R"({"name":"x.png","isDirectory":false,"isFile":true,
    "isSymlink":false,"path":"a/deep/x.png","size":5})"));
  EXPECT_EQ(tree.value[4], json::parse(R"({"name":"link","isDirectory":false,"isFile":false,
    "isSymlink":true,"path":"link","size":0})"));
  // The files alone, in the same order: no folder, no link.
  const auto files = call("read_dir_files", {{"path", (data_ / "tree").string()}});
  ASSERT_EQ(files.kind, IpcResponse::Kind::Json) << files.error;
  EXPECT_EQ(files.value, json::parse(R"(["a/deep/x.png", "b.txt"])"));
  for (const char* op : {"read_dir_recursive", "read_dir_files"}) {
    EXPECT_EQ(call(op, {{"path", (data_ / "tree" / "b.txt").string()}}).kind,
              IpcResponse::Kind::Error)
        << op << ": a file is no folder to list";
  }

  const auto info = call("stat", {{"path", (data_ / "tree" / "b.txt").string()}});
  EXPECT_EQ(info.value["size"], 2);
  EXPECT_TRUE(info.value["isFile"].get<bool>());
  const auto mtime_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  // mtime is in milliseconds since the epoch, accepted within a minute of now. A value in seconds
  // would be off by a factor of a thousand and fail.
  EXPECT_NEAR(info.value["mtime"].get<double>(), static_cast<double>(mtime_ms), 60'000);
  // For a missing file in scope, exists answers false as a normal reply, while reading it is an
  // error.
  EXPECT_EQ(call("exists", {{"path", (data_ / "missing").string()}}).value, false);
  EXPECT_EQ(call("read_file", {{"path", (data_ / "missing").string()}}).kind,
            IpcResponse::Kind::Error);
}

TEST_F(FsServiceTest, RemoveRenameCopyAndMkdir) {
  // One small file goes through the whole test: copied from data_ to downloads_, renamed back into
  // data_ as h.txt, then its first folder is removed. Each step needs the one before it, and the
  // two refused calls must leave the folder as it was.
  spill(data_ / "dir" / "f.txt", "f");
  EXPECT_EQ(call("remove", {{"path", (data_ / "dir").string()}}).kind, IpcResponse::Kind::Error)
      << "a non-empty folder needs recursive";
  EXPECT_EQ(call("mkdir", {{"path", (data_ / "dir").string()}}).kind, IpcResponse::Kind::Error)
      << "mkdir without recursive refuses an existing folder";
  ASSERT_EQ(call("copy_file", {{"fromPath", (data_ / "dir" / "f.txt").string()},
                               {"toPath", (downloads_ / "g.txt").string()}})
                .kind,
            IpcResponse::Kind::Json);
  // The move goes from one root to another, so the source and the target are in scope through
  // different folders.
  ASSERT_EQ(call("rename", {{"oldPath", (downloads_ / "g.txt").string()},
                            {"newPath", (data_ / "h.txt").string()}})
                .kind,
            IpcResponse::Kind::Json);
  EXPECT_EQ(slurp(data_ / "h.txt"), "f");
  ASSERT_EQ(call("remove", {{"path", (data_ / "dir").string()}, {"recursive", true}}).kind,
            IpcResponse::Kind::Json);
  EXPECT_FALSE(fs::exists(data_ / "dir"));
}

TEST_F(FsServiceTest, WriteHandlesWritePiecesInOrderUntilClosed) {
  const std::string file = (data_ / "big.bin").string();
  // Longer than the new content, so if create did not empty the file, the tail of the old text
  // would still be there at the end.
  spill(file, "old content that must go");
  // The reply's value is the handle id that write and close take as rid.
  const auto rid = call("create", {{"path", file}});
  ASSERT_EQ(rid.kind, IpcResponse::Kind::Json) << rid.error;
  for (const char* piece : {"one-", "two-", "three"}) {
    const auto written = call("write", {{"rid", rid.value}}, std::string(piece));
    ASSERT_EQ(written.kind, IpcResponse::Kind::Json) << written.error;
    // Each write answers with the number of bytes it took: 4, 4 and 5.
    EXPECT_EQ(written.value, std::string(piece).size());
  }
  // Handles are closed through the "resources" service, not "fs". The file is read only after
  // this, once all pieces must have reached it.
  ASSERT_EQ(call("close", {{"rid", rid.value}}, {}, "resources").kind, IpcResponse::Kind::Json);
  EXPECT_EQ(slurp(file), "one-two-three");
  // A closed id is no longer valid, neither for another write nor for a second close.
  EXPECT_EQ(call("write", {{"rid", rid.value}}, std::string("late")).kind,
            IpcResponse::Kind::Error);
  EXPECT_EQ(call("close", {{"rid", rid.value}}, {}, "resources").kind, IpcResponse::Kind::Error);

  // Opening with append keeps the existing text, unlike create above, and puts new bytes after it.
  const auto appender = call("open", {{"path", file}, {"append", true}});
  ASSERT_EQ(appender.kind, IpcResponse::Kind::Json) << appender.error;
  call("write", {{"rid", appender.value}}, std::string("!"));
  call("close", {{"rid", appender.value}}, {}, "resources");
  EXPECT_EQ(slurp(file), "one-two-three!");
}

// The real folders follow XDG_DATA_HOME, HOME and the user-dirs file.
class EnvironmentScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/stowmark-env-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    tmp_ = pattern;
    // Saved before anything is changed. The text is copied, as the pointer from getenv may not
    // survive the setenv calls below, and nullopt marks a variable that was not set at all.
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    // The variables belong to the whole process, so tests that run later would see these folders
    // if TearDown did not put the old values back.
    setenv("HOME", (tmp_ / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (tmp_ / "xdg-data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (tmp_ / "xdg-config").c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      // A variable that was not set before is removed again, since setting it to an empty string
      // would be a different state.
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
    fs::remove_all(tmp_);
  }
  fs::path tmp_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(EnvironmentScopeTest, ResolveDirectoryFollowsTheEnvironment) {
  // Uses $HOME as real user-dirs files do, so the answer for Download shows that it is expanded
  // with the HOME set above. The folder itself is not created, and the name is resolved all the
  // same.
  spill(tmp_ / "xdg-config" / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Telechargements\"\n");
  CommandTable table;
  register_path_service(table);
  const auto resolve = [&](const std::string& name) {
    std::optional<IpcResponse> answer;
    table.find("plugin:path|resolve_directory")
        ->handler({"plugin:path|resolve_directory", {{"directory", name}}, {}, false},
                  [&](IpcResponse r) { answer = std::move(r); });
    // Puts errors into the same string, with a prefix, so that one comparison handles both
    // outcomes and a failing test prints the message.
    return answer->kind == IpcResponse::Kind::Json ? answer->value.get<std::string>()
                                                   : "error: " + answer->error;
  };
  const std::string data = (tmp_ / "xdg-data" / "StowmarkByLarkspan").string();
  EXPECT_EQ(resolve("AppData"), data);
  EXPECT_EQ(resolve("AppLocalData"), data);
  // Not a root of its own but a folder inside the app data folder.
  EXPECT_EQ(resolve("AppLog"), data + "/logs");
  EXPECT_EQ(resolve("Download"), (tmp_ / "home" / "Telechargements").string());
  EXPECT_EQ(resolve("Home"), (tmp_ / "home").string());
  // rfind with position 0 tests for a prefix: Desktop must be refused, whatever the message says
  // after that.
  EXPECT_EQ(resolve("Desktop").rfind("error: ", 0), 0u);
}

TEST_F(EnvironmentScopeTest, WithoutADownloadsEntryTheHomeFolderStaysOutOfScope) {
  // Both files are really there, so an error for the first cannot come from a missing file.
  spill(tmp_ / "home" / ".ssh" / "id", "key");
  spill(tmp_ / "home" / "Downloads" / "pack.zip", "PK");
  CommandTable table;
  // Built after SetUp has redirected the variables, and with no user-dirs file written: the case
  // where the downloads folder has to be chosen without an entry.
  auto options = fs_options_from_environment();
  commands::PathGrants grants;
  options.grants = &grants;
  register_fs_service(table, std::move(options));
  const auto read = [&](const fs::path& path) {
    std::optional<IpcResponse> answer;
    table.find("plugin:fs|read_file")
        ->handler({"plugin:fs|read_file", {{"path", path.string()}}, {}, false},
                  [&](IpcResponse r) { answer = std::move(r); });
    return answer->kind;
  };
  // The two results belong together: Downloads under the home folder is readable, but the home
  // folder around it is not a root.
  EXPECT_EQ(read(tmp_ / "home" / ".ssh" / "id"), IpcResponse::Kind::Error);
  EXPECT_EQ(read(tmp_ / "home" / "Downloads" / "pack.zip"), IpcResponse::Kind::Bytes);
}

// The batch operations check every path as the single ones do, answer per file, and one bad
// path spoils nothing else.
TEST_F(FsServiceTest, BatchReadsAndWritesJudgeEachPathAlone) {
  using Kind = channel::BatchAnswer::Kind;
  const fs::path chosen = outside_ / "pack";
  spill(chosen / "texts" / "en_US.lang", "pack.name=Knights");
  spill(chosen / "texts" / "fr_FR.lang", "pack.name=Chevaliers");
  grants_.grant_read(chosen);
  fs::create_directory_symlink(outside_, chosen / "escape");
  // Links among plain files of one folder: each is judged by where it leads.
  fs::create_symlink(outside_ / "secret.txt", chosen / "texts" / "secret.lang");
  // A relative link target is resolved from the folder that holds the link, so alias.lang leads to
  // the fr_FR.lang beside it and stays inside the grant.
  fs::create_symlink("fr_FR.lang", chosen / "texts" / "alias.lang");
  // Nine entries, and the checks go by position: 0, 4 and 6 are readable; 1, 5, 7 and 8 lead
  // outside; 2 does not exist; 3 is a number and not a path.
  const auto read = call(
      "read_files",
      {{"paths",
        {(chosen / "texts" / "en_US.lang").string(), (chosen / "escape" / "secret.txt").string(),
         (chosen / "texts" / "missing.lang").string(), 7,
         (chosen / "texts" / "fr_FR.lang").string(), (chosen / "texts" / "secret.lang").string(),
         (chosen / "texts" / "alias.lang").string(),
         (chosen / "texts" / ".." / "escape" / "secret.txt").string(),
         (chosen / "escape" / ".." / "texts" / "en_US.lang").string()}}});
  // The reply as a whole succeeds although six of its entries fail; failures are reported in the
  // items.
  ASSERT_EQ(read.kind, IpcResponse::Kind::Bytes) << read.error;
  const auto items = test::batch_items(read.bytes);
  // One item per requested path, in the order of the request, including the entry that is not a
  // string.
  ASSERT_EQ(items.size(), 9u);
  EXPECT_EQ(items[0].kind, Kind::kBytes);
  EXPECT_EQ(items[0].text, "pack.name=Knights");
  EXPECT_EQ(items[1].kind, Kind::kFailed);
  EXPECT_NE(items[1].text.find("not allowed by the file-system scope"), std::string::npos);
  EXPECT_EQ(items[2].kind, Kind::kFailed);
  // An ordinary read failure names the file, so it can be told from a scope refusal.
  EXPECT_NE(items[2].text.find("missing.lang"), std::string::npos);
  EXPECT_EQ(items[3].kind, Kind::kFailed);
  EXPECT_EQ(items[4].text, "pack.name=Chevaliers");
  for (const size_t escaping : {5, 7}) {
    EXPECT_EQ(items[escaping].kind, Kind::kFailed) << escaping;
    EXPECT_NE(items[escaping].text.find("not allowed by the file-system scope"), std::string::npos)
        << escaping;
  }
  EXPECT_EQ(items[6].text, "pack.name=Chevaliers") << "a link that stays inside is followed";
  // "escape/.." leads back out of the link's target, not into "pack": outside the grant.
  EXPECT_EQ(items[8].kind, Kind::kFailed);
  EXPECT_NE(items[8].text.find("not allowed by the file-system scope"), std::string::npos);

  const fs::path texts = data_ / "Projects" / "p" / "out" / "texts";
  fs::create_directories(texts);
  // Inside the writable root but leading out of it, so a write that followed the link would
  // overwrite the secret.
  fs::create_symlink(outside_ / "secret.txt", texts / "secret.lang");
  // In order: a new file, a file that is granted for reading only, one whose folder does not
  // exist, another new file after two failures, and the link leading outside.
  const auto written =
      call("write_text_files",
           {{"files",
             {{{"path", (texts / "en_US.lang").string()}, {"contents", "pack.name=A\n"}},
              {{"path", (chosen / "texts" / "en_US.lang").string()}, {"contents", "x"}},
              {{"path", (texts / "none" / "x.lang").string()}, {"contents", "x"}},
              {{"path", (texts / "languages.json").string()}, {"contents", "[\"en_US\"]"}},
              {{"path", (texts / "secret.lang").string()}, {"contents", "x"}}}}});
  // The value is an array in request order with null for a file that was written and an error text
  // for one that was not.
  ASSERT_EQ(written.kind, IpcResponse::Kind::Json) << written.error;
  ASSERT_EQ(written.value.size(), 5u);
  EXPECT_NE(written.value[4].get<std::string>().find("not allowed"), std::string::npos);
  EXPECT_EQ(slurp(outside_ / "secret.txt"), "secret");
  EXPECT_TRUE(written.value[0].is_null());
  EXPECT_NE(written.value[1].get<std::string>().find("not allowed"), std::string::npos);
  EXPECT_NE(written.value[2].get<std::string>().find("failed to write"), std::string::npos);
  EXPECT_TRUE(written.value[3].is_null());
  EXPECT_EQ(slurp(texts / "en_US.lang"), "pack.name=A\n");
  EXPECT_EQ(slurp(texts / "languages.json"), "[\"en_US\"]");
  EXPECT_EQ(slurp(chosen / "texts" / "en_US.lang"), "pack.name=Knights");
  // A bad entry in the list costs one item, as the number 7 did above, but paths that is no list
  // at all fails the whole call.
  EXPECT_EQ(call("read_files", {{"paths", "one"}}).kind, IpcResponse::Kind::Error);
}

// Packaging writes back texts that are mostly unchanged: a file that already holds the contents
// is left as it is, any other is replaced.
TEST_F(FsServiceTest, BatchWritesLeaveFilesThatHoldTheContents) {
  const fs::path texts = data_ / "Projects" / "p" / "out" / "texts";
  fs::create_directories(texts);
  spill(texts / "same.lang", "a=1\n");
  spill(texts / "other.lang", "a=1\n");
  spill(texts / "longer.lang", "a=1\n");
  fs::create_directory(texts / "folder.lang");
  // The inode tells a file left alone from one replaced by a new file, which the contents cannot
  // show when they are equal. A path that cannot be examined gives 0.
  const auto inode = [](const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const auto same_before = inode(texts / "same.lang");
  const auto other_before = inode(texts / "other.lang");
  // Five cases by position: equal contents; the same length but another digit, so comparing sizes
  // is not enough; existing text that is just the start of the new one; empty contents for a file
  // that is not there, which must still be created; and empty contents for a folder.
  const auto written =
      call("write_text_files",
           {{"files",
             {{{"path", (texts / "same.lang").string()}, {"contents", "a=1\n"}},
              {{"path", (texts / "other.lang").string()}, {"contents", "a=2\n"}},
              {{"path", (texts / "longer.lang").string()}, {"contents", "a=1\nb=2\n"}},
              {{"path", (texts / "new.lang").string()}, {"contents", ""}},
              {{"path", (texts / "folder.lang").string()}, {"contents", ""}}}}});
  ASSERT_EQ(written.kind, IpcResponse::Kind::Json) << written.error;
  // Leaving an equal file alone is reported as success, the same null as for a written one.
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(written.value[i].is_null()) << i;
  EXPECT_TRUE(written.value[4].is_string()) << "a folder is no file that holds the contents";
  EXPECT_EQ(inode(texts / "same.lang"), same_before) << "left as it is";
  EXPECT_NE(inode(texts / "other.lang"), other_before) << "replaced";
  EXPECT_EQ(slurp(texts / "other.lang"), "a=2\n");
  EXPECT_EQ(slurp(texts / "longer.lang"), "a=1\nb=2\n");
  // Checks that the file exists, since slurp would give "" whether it was created empty or not at
  // all.
  EXPECT_TRUE(fs::is_regular_file(texts / "new.lang"));
}

}  // namespace
}  // namespace stowmark::shell::services
