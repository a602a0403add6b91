/*
 * Gives a test its own temporary folder, runs the replay runner inside the test process and
 * collects what it writes. SetUp makes dir, on which the options, scripts and relative paths are
 * built. play() and runMain() hand the runner in-memory streams and leave the text in printed and
 * errors; events() and file() then read the run's files back from the folder.
 */
#include "ReplayFixture.h"

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace replay_tests {
namespace fs = std::filesystem;

namespace {
// A stream into memory, read back once closed.
struct Capture {
    // open_memstream stores through the addresses of data and size, so both must be initialised
    // before file and the object must stay where it is.
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* file = open_memstream(&data, &size);
    // Closing comes first because the buffer and its size are final only then. The buffer is the
    // caller's to free, and the null file tells the destructor there is nothing left to close.
    std::string take() {
        std::fclose(file);
        file = nullptr;
        std::string s(data, size);
        std::free(data);
        data = nullptr;
        return s;
    }
    ~Capture() {
        if (file) take();
    }
};
}  // namespace

void ReplayTest::SetUp() {
    char tmpl[] = "/tmp/lunetta-replay-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    // Set only on success; otherwise TearDown gets an empty path and removes nothing.
    dir = tmpl;
}

void ReplayTest::TearDown() {
    std::error_code ec;
    fs::remove_all(dir, ec);
}

replay::Options ReplayTest::options(const std::string& name) const {
    replay::Options o;
    o.assets = LUNETTA_ASSET_DIR;
    o.data = dir + "/" + name + "-data";
    o.out = dir + "/" + name;
    return o;
}

replay::Outcome ReplayTest::play(const std::string& script, const replay::Options& o) {
    Capture out;
    replay::Outcome result;
    {
        // The runner holds out.file, so this block ends its life before take() closes the stream.
        replay::Runner runner(o, out.file);
        std::string why;
        if (!runner.open(&why)) {
            ADD_FAILURE() << why;
            return result;
        }
        result = runner.runScript(replay::parseScript(script));
    }
    printed = out.take();
    return result;
}

replay::Outcome ReplayTest::command(replay::Runner& r, const std::string& line) {
    replay::ParseError e;
    const auto c = replay::parseLine(line, 1, &e);
    if (!c) {
        ADD_FAILURE() << line << ": " << e.message;
        return {};
    }
    return r.run(*c);
}

int ReplayTest::runMain(const std::vector<std::string>& args, const std::string& input) {
    std::vector<const char*> argv{"lunetta-replay"};
    for (const auto& a : args)
        argv.push_back(a.c_str());
    // fmemopen wants writable memory, hence the copy, which must outlive inFile.
    std::string in = input;
    std::FILE* inFile = fmemopen(in.data(), in.size(), "r");
    if (in.empty()) inFile = std::fopen("/dev/null", "r");
    Capture out, err;
    const int status =
        replay::runMain(static_cast<int>(argv.size()), argv.data(), inFile, out.file, err.file);
    std::fclose(inFile);
    printed = out.take();
    errors = err.take();
    return status;
}

std::vector<Json> ReplayTest::events(const std::string& name) const {
    std::vector<Json> out;
    std::istringstream lines(file(name + "/events.jsonl"));
    std::string line;
    while (std::getline(lines, line)) {
        auto e = parseJson(line);
        EXPECT_TRUE(e && e->type == Json::Type::Object) << "not a JSON object: " << line;
        // The failure above does not stop the test, so an unparsed line is skipped before it is
        // dereferenced.
        if (!e) continue;
        const auto keys = e->keys();
        EXPECT_TRUE(keys.size() >= 2 && keys[0] == "t" && keys[1] == "kind") << line;
        out.push_back(std::move(*e));
    }
    return out;
}

// A missing file reads as an empty string, the same as an empty one. The path must not be empty.
std::string ReplayTest::file(const std::string& path) const {
    std::ifstream in(path.front() == '/' ? path : dir + "/" + path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string ReplayTest::writeScript(const std::string& name, const std::string& text) const {
    const std::string path = dir + "/" + name;
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::vector<Json> ofKind(const std::vector<Json>& events, const std::string& kind) {
    std::vector<Json> out;
    for (const auto& e : events)
        if (e["kind"].text == kind) out.push_back(e);
    return out;
}

const Json* findImage(const Json& node, const std::string& image) {
    if (node["image"].text == image) return &node;
    for (const Json& c : node["children"].items)
        if (const Json* f = findImage(c, image)) return f;
    return nullptr;
}

}  // namespace replay_tests
