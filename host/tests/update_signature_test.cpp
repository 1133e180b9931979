/*
 * Checks the reading of key and signature files and the verification built on it. Text goes
 * through parse_public_key() and parse_signature(), or their base64 setting forms, and the results
 * go to verify_bytes() or verify_file(). Most inputs come from TestSigningKey, with single lines
 * replaced to spoil them. The last tests compare both directions with the minisign tool, so that
 * an error shared by the test signer and the parser does not go unnoticed; they fail if the tool
 * is not installed.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "update/signature.h"
#include "update_signing.h"
#include "support/tools.h"

namespace stowmark::update {
namespace {

using test_support::TempDir;
using test_support::TestSigningKey;
using test_support::to_base64;

// Binary mode keeps the line ends as the tool wrote them.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Replaces the base64 line at `index` of a key or signature file.
std::string with_line(const std::string& text, size_t index, const std::string& line) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // at() throws for an index past the last line, so a mistaken index cannot leave the text
  // unchanged unnoticed.
  lines.at(index) = line;
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// Builds valid base64 with a chosen algorithm and length, so that a case fails on those and not on
// the encoding. A proper key has 40 bytes after the algorithm (8 id, 32 key), a proper signature
// 72 (8 id, 64 signature).
std::string key_line(std::string_view algorithm, size_t payload_size) {
  return to_base64(std::string(algorithm) + std::string(payload_size, 'k'));
}

// The parsed fields are compared with the signer's own values, so bytes read from the wrong offset
// are noticed.
TEST(UpdateSignatureParsing, ReadsKeyAndSignatureFilesAndTheirSettings) {
  const auto signer = TestSigningKey::generate();
  const auto key = parse_public_key_setting(signer.public_key_setting());
  ASSERT_TRUE(key.ok()) << key.error();
  EXPECT_EQ(key.value().key_id, signer.id);
  EXPECT_EQ(key.value().key, signer.public_key);

  const std::string file = signer.sign("content", true, "timestamp:1\tfile:app");
  // The same file as plain text and as a base64 setting must give equal results. The tab in the
  // trusted comment has to survive.
  for (const auto& parsed : {parse_signature(file), parse_signature_setting(to_base64(file))}) {
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.value().algorithm, SignatureAlgorithm::Prehashed);
    EXPECT_EQ(parsed.value().key_id, signer.id);
    EXPECT_EQ(parsed.value().trusted_comment, "timestamp:1\tfile:app");
  }
  EXPECT_EQ(parse_signature(signer.sign("x", false)).value().algorithm, SignatureAlgorithm::Legacy);
  // Files written on another system may carry CRLF line ends.
  std::string crlf;
  for (char c : signer.public_key_file())
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_TRUE(parse_public_key(crlf).ok());
}

TEST(UpdateSignatureParsing, RefusesMalformedKeys) {
  const auto good = TestSigningKey::generate().public_key_file();
  // Lengths 39 and 41 lie on either side of the valid 40. The "key line only" case replaces the
  // comment with "x" and cuts off those two characters, "x" and its line end, leaving the key line
  // alone.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"key line only", with_line(good, 0, "x").substr(2)},
      {"no comment prefix", with_line(good, 0, "comment: key")},
      {"not base64", with_line(good, 1, "RWQ!!!!")},
      {"short key", with_line(good, 1, key_line("Ed", 39))},
      {"long key", with_line(good, 1, key_line("Ed", 41))},
      {"other algorithm", with_line(good, 1, key_line("EC", 40))},
      {"third line", good + "extra\n"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(parse_public_key(c.text).ok()) << c.name;
  }
  // A setting has an outer base64 layer around the file, which can be malformed by itself.
  EXPECT_FALSE(parse_public_key_setting("not base64 at all!").ok());
  EXPECT_FALSE(parse_public_key_setting("").ok());
}

// A signature file has four lines, so index 1 is the signature, 2 the trusted comment and 3 the
// global signature. The short cases lack one byte: 71 of 72, and 63 of 64.
TEST(UpdateSignatureParsing, RefusesMalformedSignatures) {
  const auto good = TestSigningKey::generate().sign("content");
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"two lines", good.substr(0, good.find("trusted comment:"))},
      {"no trusted comment prefix", with_line(good, 2, "comment: x")},
      {"short signature", with_line(good, 1, key_line("ED", 71))},
      {"unknown algorithm", with_line(good, 1, key_line("EX", 72))},
      {"short global signature", with_line(good, 3, to_base64(std::string(63, 'g')))},
      {"global signature not base64", with_line(good, 3, "@@@@")},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(parse_signature(c.text).ok()) << c.name;
  }
}

// Each case signs `signed_content` with the signer and checks `checked_content` against the
// key set up by `key_of`.
TEST(UpdateSignatureVerification, AcceptsOnlyTheSignedContentUnderTheRightKey) {
  const auto signer = TestSigningKey::generate();
  auto other = TestSigningKey::generate();
  auto same_id_other_key = TestSigningKey::generate();
  // Gets past the id comparison, so the signature check itself must refuse it.
  same_id_other_key.id = signer.id;
  auto same_key_other_id = signer;
  // The key still fits the signature, but an id that differs in one bit must be enough for a
  // refusal.
  same_key_other_id.id[0] ^= 0x01;

  std::string content(100000, '\0');
  // Fills the content with values from 0 to 250 in a fixed pattern: index 9 gives 279 % 251, which
  // is 28.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31 % 251);
  std::string flipped = content;
  flipped[54321] ^= 0x20;

  const struct {
    const char* name;
    // A reference to one of the signers above, which outlive the table.
    const TestSigningKey& key;
    std::string checked;
    const char* error_part;  // nullptr: verifies
  } cases[] = {
      {"good", signer, content, nullptr},
      {"other key and id", other, content, "signed with key"},
      {"other key, same id", same_id_other_key, content, "does not match"},
      {"same key, other id", same_key_other_id, content, "signed with key"},
      {"one flipped byte", signer, flipped, "does not match"},
      {"truncated", signer, content.substr(0, content.size() - 1), "does not match"},
  };
  TempDir dir;
  for (bool prehashed : {true, false}) {
    // One signature per form, made by `signer` over the good content. The cases vary only the key
    // and the bytes being checked.
    const auto signature = parse_signature(signer.sign(content, prehashed));
    ASSERT_TRUE(signature.ok());
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (prehashed ? " (prehashed)" : " (legacy)"));
      const auto key = parse_public_key(c.key.public_key_file());
      ASSERT_TRUE(key.ok());
      const auto file = dir.write("artefact", c.checked);
      // Checking from memory and from a file must agree, down to the error text.
      for (const Status& status : {verify_bytes(key.value(), signature.value(), c.checked),
                                   verify_file(key.value(), signature.value(), file)}) {
        if (c.error_part == nullptr) {
          EXPECT_TRUE(status.ok()) << status.error();
        } else {
          EXPECT_FALSE(status.ok());
          EXPECT_NE(status.error().find(c.error_part), std::string::npos) << status.error();
        }
      }
    }
  }
}

TEST(UpdateSignatureVerification, TrustedCommentIsBoundByTheGlobalSignature) {
  const auto signer = TestSigningKey::generate();
  const auto key = parse_public_key(signer.public_key_file()).value();
  const std::string file = signer.sign("content", true, "timestamp:1\tfile:stowmark");

  auto altered = parse_signature(file).value();
  // The signature over the content is still good here. What breaks is the global signature, which
  // covers the signature bytes followed by the trusted comment.
  altered.trusted_comment = "timestamp:2\tfile:stowmark";
  const auto status = verify_bytes(key, altered, "content");
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.error().find("trusted comment"), std::string::npos) << status.error();

  auto broken_global = parse_signature(file).value();
  // The content and the comment are both unchanged, so this shows that the global signature is
  // really checked.
  broken_global.global_signature[10] ^= 0x01;
  EXPECT_FALSE(verify_bytes(key, broken_global, "content").ok());
  // A missing file is an error, not a pass.
  EXPECT_FALSE(verify_file(key, parse_signature(file).value(), "/nonexistent/artefact").ok());
}

// The command-line signing tool checks that our reading of its formats matches its own in
// both directions.
class UpdateSignatureWithTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // A missing tool fails the test instead of skipping it, so the comparison cannot silently drop
    // out.
    ASSERT_TRUE(test_support::tool_installed("minisign"));
    // -G creates a key pair and -W leaves the secret key without a password, which would otherwise
    // be asked for.
    ASSERT_EQ(run("minisign -G -W -p " + (dir / "key.pub").string() + " -s " +
                  (dir / "key.sec").string()),
              0);
  }
  // Returns the exit code, or -1 if the command did not end normally, so a crash is never taken
  // for 0. Input comes from /dev/null so that a prompt cannot hang the test.
  static int run(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1 </dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  TempDir dir;
};

TEST_F(UpdateSignatureWithTool, VerifiesItsSignaturesBothForms) {
  const auto key = parse_public_key(read_text(dir / "key.pub"));
  ASSERT_TRUE(key.ok()) << key.error();
  // The key setting as a build would hold it: the base64 of the key file, 152 characters.
  const std::string setting = to_base64(read_text(dir / "key.pub"));
  // 152 characters are 38 groups of four, so the file has 112 to 114 bytes. The key line takes 57
  // of them: 42 raw bytes as 56 characters, and a line end.
  EXPECT_EQ(setting.size(), 152u);
  EXPECT_TRUE(parse_public_key_setting(setting).ok());

  const auto artefact = dir.write("stowmark", std::string(70000, 'a') + "new program");
  // Without a flag the tool makes a prehashed signature; -l asks for the legacy form. The second
  // pass signs the same file again.
  for (const char* legacy_flag : {"", "-l "}) {
    SCOPED_TRACE(*legacy_flag ? "legacy" : "prehashed");
    ASSERT_EQ(run(std::string("minisign -S ") + legacy_flag + "-s " + (dir / "key.sec").string() +
                  " -t 'release 1.0.9' -m " + artefact.string()),
              0);
    const auto signature = parse_signature(read_text(artefact.string() + ".minisig"));
    ASSERT_TRUE(signature.ok()) << signature.error();
    EXPECT_EQ(signature.value().algorithm,
              *legacy_flag ? SignatureAlgorithm::Legacy : SignatureAlgorithm::Prehashed);
    EXPECT_EQ(signature.value().trusted_comment, "release 1.0.9");
    const auto status = verify_file(key.value(), signature.value(), artefact);
    EXPECT_TRUE(status.ok()) << status.error();

    // Differs from the signed file in one letter, after 70000 equal bytes, with the same length.
    const auto tampered = dir.write("tampered", std::string(70000, 'a') + "New program");
    EXPECT_FALSE(verify_file(key.value(), signature.value(), tampered).ok());
  }
}

// The reverse direction: the tool has to accept what the test signer writes, which backs up the
// tests that rely on that signer.
TEST_F(UpdateSignatureWithTool, AcceptsSignaturesOfOurTestSigner) {
  const auto signer = TestSigningKey::generate();
  const auto pub = dir.write("ours.pub", signer.public_key_file());
  const auto artefact = dir.write("artefact", "the new program");
  for (bool prehashed : {true, false}) {
    // The tool looks for the signature beside the file, under its name with ".minisig" added.
    dir.write("artefact.minisig", signer.sign("the new program", prehashed));
    EXPECT_EQ(run("minisign -V -p " + pub.string() + " -m " + artefact.string()), 0)
        << (prehashed ? "prehashed" : "legacy");
  }
  // A well-formed signature of other content has to be refused, so the successes above mean
  // something.
  dir.write("artefact.minisig", signer.sign("another program"));
  EXPECT_NE(run("minisign -V -p " + pub.string() + " -m " + artefact.string()), 0);
}

}  // namespace
}  // namespace stowmark::update
