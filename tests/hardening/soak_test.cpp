// A short soak (Soak.h): rounds of painting at the makeup table and working
// through the spa, a frame after every move. Where each round begins the
// game must hold what it held at the start of the second: the same live
// textures and texture memory, and no more heap than a little allocator
// slack. (`lunetta-soak` runs the hour and reports resident memory.)
#include <gtest/gtest.h>

#include <vector>

#include "Runner.h"
#include "Soak.h"
#include "TempDir.h"

namespace {

TEST(Soak, RoundsOfPaintingAndTheSpaLeaveMemoryFlat) {
    testing_support::TempDir tmp("lunetta-soak");
    replay::Options ro;
    ro.out = tmp.path();
    replay::Runner run(ro, stdout);
    std::string why;
    ASSERT_TRUE(run.open(&why)) << why;
    screens::SoakOptions o;
    o.makeupSeconds = 10;
    o.spaSeconds = 12;
    o.seconds = 4 * 40;  // four rounds begun
    std::vector<screens::SoakSample> starts;
    const replay::Outcome r = screens::soak(
        run, o,
        [&](const screens::SoakSample& s) {
            if (s.roundStart) starts.push_back(s);
        },
        192, 256);
    ASSERT_EQ(r.status, replay::kOk) << "line " << r.line << ": " << r.message;
    ASSERT_GE(starts.size(), 4u);
    const screens::SoakSample& second = starts[1];
    for (std::size_t i = 2; i < starts.size(); ++i) {
        SCOPED_TRACE("round " + std::to_string(starts[i].round));
        EXPECT_EQ(starts[i].textures, second.textures);
        EXPECT_EQ(starts[i].textureBytes, second.textureBytes);
        EXPECT_LE(starts[i].heapKiB - second.heapKiB, 2 * 1024)
            << "heap " << second.heapKiB << " KiB at round 2, " << starts[i].heapKiB << " KiB now";
    }
}

}  // namespace
