// Makes a world-like tree for the archive benchmarks, the same bytes for the same seed:
//   db/                  LevelDB-like tables and logs of a few MB with mixed content
//   behavior_packs/...   entity JSON and .lang files (about 10,000 small text files in all)
//   resource_packs/...   about 2,000 PNG textures, plus their JSON and .lang files
//   fixtures/            a copy of the shared fixtures (when a path to them is given)
//
// usage: stowmark_bench_tree <output folder> [--seed N] [--db-mb N] [--fixtures PATH]
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// SplitMix64: tiny, fast and the same on every platform (unlike the std distributions).
class Random {
 public:
  // Seed 0 works like the rest, because next() adds an odd constant before it mixes.
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    // The state moves on by an odd constant, so it passes through all 2^64 values before it
    // repeats. The mixing below works on the copy z and never feeds back into the state.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1; n must not be zero. A call takes exactly one draw, so adding or removing a
  // call changes all that is generated after it for the same seed.
  uint64_t below(uint64_t n) { return next() % n; }
  void fill(uint8_t* out, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      const uint64_t v = next();
      // The shifts take the low byte first, so the bytes do not depend on the processor's byte
      // order.
      for (int k = 0; k < 8; ++k) out[i + k] = static_cast<uint8_t>(v >> (8 * k));
    }
    // Up to seven bytes remain, and each takes a whole draw: filling 2051 bytes uses 256 draws for
    // the first 2048 and 3 more for the tail.
    for (; i < n; ++i) out[i] = static_cast<uint8_t>(next());
  }

 private:
  uint64_t state_;
};

const char* const kWords[] = {
    "minecraft", "entity",   "behavior", "component", "health", "movement", "speed",  "value",
    "sheep",     "melon",    "biome",    "spawn",     "rules",  "texture",  "render", "controller",
    "animation", "geometry", "loot",     "table",     "pool",   "weight",   "item",   "block",
    "event",     "trigger",  "filter",   "subject",   "test",   "family",   "damage", "sensor"};
// Follows the table's length. Adding a word changes the remainder in word(), and with it the tree
// that a given seed produces.
constexpr size_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

std::string word(Random& r) { return kWords[r.below(kWordCount)]; }

// Creates missing parent folders and replaces an existing file. An error ends the program, so that
// no benchmark runs on a tree with gaps.
void write_file(const fs::path& path, const void* data, size_t size) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  // A stream that failed to open also fails the write, so this one test catches both cases.
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

void write_text(const fs::path& path, const std::string& text) {
  write_file(path, text.data(), text.size());
}

// A LevelDB-like table: runs of incompressible bytes (compressed blocks), structured
// key/value records (compressible, with variation), and zero padding.
std::vector<uint8_t> db_table(Random& r, size_t size) {
  // The result has exactly `size` bytes, since each kind of run below is cut to the room left.
  // main relies on this when it adds up `size` instead of the data's length.
  std::vector<uint8_t> out;
  out.reserve(size);
  while (out.size() < size) {
    const size_t room = size - out.size();
    // Of ten values, 0 to 3 give incompressible bytes, 4 to 8 records and 9 padding. The shares
    // count runs, not bytes: record runs can be twice as long as the others.
    const uint64_t kind = r.below(10);
    if (kind < 4) {  // a compressed block
      const size_t n = std::min<size_t>(room, 2048 + r.below(30000));
      const size_t at = out.size();
      out.resize(at + n);
      r.fill(out.data() + at, n);
    } else if (kind < 9) {  // key/value records
      size_t target = std::min<size_t>(room, 4096 + r.below(60000));
      while (target > 0) {
        char record[160];
        // A record has at most 52 characters (two ten-letter words, three-digit numbers and a
        // five-digit value), so it fits the buffer and `len` is the number of characters really
        // stored.
        const int len = std::snprintf(
            record, sizeof record, "%c%08llx/chunk/%d/%d/%s:%s=%llu;",
            static_cast<char>('a' + r.below(26)),
            static_cast<unsigned long long>(r.below(1u << 20)), static_cast<int>(r.below(512)),
            static_cast<int>(r.below(512)), word(r).c_str(), word(r).c_str(),
            static_cast<unsigned long long>(r.below(100000)));
        // The last record is cut in mid-text to meet the target exactly, which also keeps the
        // unsigned `target` from going below zero.
        const size_t n = std::min<size_t>(target, static_cast<size_t>(len));
        out.insert(out.end(), record, record + n);
        target -= n;
      }
    } else {  // padding
      out.insert(out.end(), std::min<size_t>(room, 512 + r.below(8192)), 0);
    }
  }
  return out;
}

std::string entity_json(Random& r, int index) {
  std::string json = "{\n    \"format_version\": \"1.20.0\",\n    \"minecraft:entity\": {\n";
  json += "        \"description\": {\n            \"identifier\": \"bench:" + word(r) + "_" +
          std::to_string(index) + "\",\n            \"is_spawnable\": true\n        },\n";
  json += "        \"components\": {\n";
  // Between 4 and 43 components, so the files differ in size.
  const int components = 4 + static_cast<int>(r.below(40));
  for (int i = 0; i < components; ++i) {
    json += "            \"minecraft:" + word(r) + "_" + word(r) + "\": { \"" + word(r) +
            "\": " + std::to_string(r.below(1000)) + ", \"" + word(r) + "\": \"" + word(r) + "\" }";
    // JSON allows no comma after the last member: with 4 components, i = 3 gets just the line
    // break.
    json += i + 1 < components ? ",\n" : "\n";
  }
  json += "        }\n    }\n}\n";
  return json;
}

std::string lang_file(Random& r) {
  std::string text;
  const int lines = 5 + static_cast<int>(r.below(60));
  for (int i = 0; i < lines; ++i) {
    text += "entity.bench:" + word(r) + "_" + std::to_string(r.below(10000)) + ".name=" + word(r) +
            " " + word(r) + "\n";
  }
  return text;
}

void put_u32be(std::vector<uint8_t>& out, uint32_t v) {
  // Most significant byte first, as PNG stores its numbers: 16 becomes 00 00 00 10.
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// `type` must point to four characters. The length field counts the data alone, while the checksum
// covers the type and the data but not the length.
void png_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put_u32be(out, static_cast<uint32_t>(data.size()));
  // Taken after the length is written, so that the checksum starts at the type.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put_u32be(out, static_cast<uint32_t>(crc32(0, out.data() + start, out.size() - start)));
}

// A valid RGBA PNG with noisy pixels over a few flat patches, as textures tend to be.
std::vector<uint8_t> png_texture(Random& r) {
  const uint32_t side = 16u << r.below(3);  // 16, 32 or 64
  std::vector<uint8_t> raw;
  const uint8_t base[4] = {static_cast<uint8_t>(r.next()), static_cast<uint8_t>(r.next()),
                           static_cast<uint8_t>(r.next()), 255};
  for (uint32_t y = 0; y < side; ++y) {
    // PNG expects a filter byte ahead of each row, so a texture of side 16 has 16 * (1 + 16 * 4) =
    // 1040 raw bytes.
    raw.push_back(0);  // filter: none
    for (uint32_t x = 0; x < side; ++x) {
      // Works on patches of 4 by 4 pixels. Patch (0,0) has sum 0 and (1,2) has sum 3, so both are
      // flat; (0,1) has sum 1 and is noisy. About a third stays flat and compresses well.
      const bool noisy = ((x / 4 + y / 4) % 3) != 0;
      for (int c = 0; c < 4; ++c) {
        raw.push_back(c == 3 ? 255 : noisy ? static_cast<uint8_t>(r.next()) : base[c]);
      }
    }
  }
  // compressBound gives the worst case, so compress2 cannot run out of room. It reads packed_size
  // as the capacity and sets it to the length used, to which the buffer is then cut.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9);
  packed.resize(packed_size);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put_u32be(header, side);
  put_u32be(header, side);
  // These five bytes complete the 13 bytes of IHDR after the two sides. They must agree with the
  // four bytes per pixel written to `raw`.
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA
  png_chunk(png, "IHDR", header);
  png_chunk(png, "IDAT", packed);
  png_chunk(png, "IEND", {});
  return png;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output folder> [--seed N] [--db-mb N] [--fixtures PATH]\n",
                 argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  uint64_t seed = 8;
  size_t db_mb = 280;
  fs::path fixtures;
  // Options come as name and value, hence the step of two and the test that i + 1 exists.
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--seed") seed = std::strtoull(argv[i + 1], nullptr, 10);
    if (option == "--db-mb") db_mb = std::strtoull(argv[i + 1], nullptr, 10);
    if (option == "--fixtures") fixtures = argv[i + 1];
  }
  Random r(seed);
  // Deletes whatever the output folder held. Files left from an earlier run would otherwise stay
  // in the tree and in the totals below.
  fs::remove_all(root);
  fs::create_directories(root);

  // db/: tables of 1 to 6 MB until the wanted size, plus the small bookkeeping files.
  size_t db_bytes = 0;
  // The last table may overshoot the wanted size by just under 6 MB; with `--db-mb 0` no table is
  // written.
  for (int table = 1; db_bytes < db_mb * 1000000; ++table) {
    const size_t size = 1000000 + r.below(5000000);
    const auto data = db_table(r, size);
    char name[32];
    // The numbers have gaps: 000004.ldb, 000007.ldb, 000010.ldb.
    std::snprintf(name, sizeof name, "%06d.ldb", table * 3 + 1);
    write_file(root / "db" / name, data.data(), data.size());
    db_bytes += size;
  }
  write_text(root / "db" / "CURRENT", "MANIFEST-000002\n");
  const auto manifest = db_table(r, 4096);
  write_file(root / "db" / "MANIFEST-000002", manifest.data(), manifest.size());
  const auto log = db_table(r, 3000000);
  write_file(root / "db" / "000900.log", log.data(), log.size());
  const auto level = db_table(r, 3000);
  write_file(root / "level.dat", level.data(), level.size());
  write_text(root / "levelname.txt", "Benchmark World");

  // Packs: 8 behavior and 8 resource packs of entity JSON, .lang files and textures.
  int json_files = 0, lang_files = 0, textures = 0;
  // Over 8 packs this makes 8 * 500 * 2 = 8000 JSON files, 8 * 125 * 2 = 2000 .lang files and 8 *
  // 250 = 2000 textures.
  for (int pack = 0; pack < 8; ++pack) {
    const fs::path bp = root / "behavior_packs" / ("bench_bp_" + std::to_string(pack));
    const fs::path rp = root / "resource_packs" / ("bench_rp_" + std::to_string(pack));
    for (int i = 0; i < 500; ++i) {
      write_text(bp / "entities" / ("entity_" + std::to_string(i) + ".json"), entity_json(r, i));
      write_text(rp / "entity" / ("entity_" + std::to_string(i) + ".entity.json"),
                 entity_json(r, i));
      json_files += 2;
    }
    for (int i = 0; i < 125; ++i) {
      write_text(bp / "texts" / ("lang_" + std::to_string(i) + ".lang"), lang_file(r));
      write_text(rp / "texts" / ("lang_" + std::to_string(i) + ".lang"), lang_file(r));
      lang_files += 2;
    }
    for (int i = 0; i < 250; ++i) {
      const auto png = png_texture(r);
      write_file(rp / "textures" / "entity" / ("texture_" + std::to_string(i) + ".png"), png.data(),
                 png.size());
      ++textures;
    }
  }

  if (!fixtures.empty()) {
    // Comes after the generated files and takes no draws, so the rest of the tree is the same with
    // or without fixtures.
    fs::copy(fixtures, root / "fixtures", fs::copy_options::recursive);
    for (auto& entry : fs::recursive_directory_iterator(root / "fixtures")) {
      // The copies take over the source's permissions, so read-only fixtures would arrive
      // read-only. Owner write is added and the other bits stay.
      fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
    }
  }

  uint64_t total = 0;
  size_t files = 0, largest = 0;
  // Counts what is on disk, so fixtures are part of the file count and the bytes but not of the
  // JSON, .lang and PNG counters.
  for (auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    total += entry.file_size();
    largest = std::max<size_t>(largest, entry.file_size());
  }
  std::printf("tree %s: %zu files, %.1f MB (%d JSON, %d .lang, %d PNG), largest file %zu bytes\n",
              root.c_str(), files, static_cast<double>(total) / 1e6, json_files, lang_files,
              textures, largest);
  return 0;
}
