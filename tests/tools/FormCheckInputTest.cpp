// What the form checker makes of files that are not good forms: each is a fault, none crashes or
// stalls it, and a form the loader could not make as written is not handed to the solver.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "play/FormFile.h"
#include "support/GameComponents.h"
#include "support/Files.h"

namespace formcheck {
namespace {

namespace fs = std::filesystem;

std::string Tile(float x, float y, float z, int type) {
    return R"({"prefab": "Prefabs/Bone", "position": [)" + std::to_string(x) + ", " + std::to_string(y) + ", " +
           std::to_string(z) + R"(], "components": {"Bone": {"type": )" + std::to_string(type) + "}}}";
}

TEST(FormCheckInput, EmptyFailedDeepAndWildFormsAreFaultsWithoutASolve) {
    std::string deep;
    for (int i = 0; i < 50000; ++i) deep += R"({"name": "n", "children": [)";
    deep += "{}";
    for (int i = 0; i < 50000; ++i) deep += "]}";
    struct Row {
        const char* what;
        std::string text;
        const char* fault;  // in the report, or in the error thrown
    } rows[] = {
        {"an empty object", "{}", "the form has no tiles"},
        {"a named root without tiles", R"({"name": "E"})", "the form has no tiles"},
        {"a missing tile template", R"({"name": "M", "children": [{"prefab": "Prefabs/Nowhere"}, {"prefab": "Prefabs/Nowhere"}]})",
         "could not be used"},
        {"deep nesting", deep, "levels deep"},
        {"a z past the int range", R"({"name": "Z", "children": [)" + Tile(-3.85f, -2.2f, 2147483648.f, 1) + ", " +
                                       Tile(-3.15f, -2.2f, 0, 1) + "]}",
         "is not a layer 0..4"},
        {"coordinates past the grid", R"({"name": "G", "children": [)" + Tile(3e38f, -3e38f, 0, 1) + ", " +
                                          Tile(-3.15f, -2.2f, 0, 1) + "]}",
         "off the layer-0 grid"},
        {"a value past the double range", R"({"name": "D", "children": [{"position": [1e400, 0, 0]}]})",
         "is not a JSON object"},
        {"not JSON", "\x01\x02", "is not a JSON object"},
    };
    const ts::test::ScratchDir dir("formcheck");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fs::path file = dir / "Form.json";
        std::ofstream(file) << r.text;
        std::string all;
        try {
            Report rep = CheckForm(LoadForm(file.string(), TWINSTACK_ASSET_DIR, ts::test::GameComponents()));
            all = FormatReport(rep, false);
            EXPECT_FALSE(rep.faults.empty());
            EXPECT_TRUE(rep.solveSkipped);
            EXPECT_EQ(rep.solution.states, 0u) << "not solved";
        } catch (const std::exception& e) {
            all = e.what();
        }
        EXPECT_NE(all.find(r.fault), std::string::npos) << all.substr(0, 400);
    }
    // A FIFO would block a reader for good; it is refused before it is opened.
    fs::path fifo = dir / "Fifo.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_THROW(LoadForm(fifo.string(), TWINSTACK_ASSET_DIR, ts::test::GameComponents()), std::runtime_error);
}

}  // namespace
}  // namespace formcheck
