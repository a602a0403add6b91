// Prints every file each screen loads, one "Class<TAB>path" line each, in
// screen order: what pack-assets puts in the browser's per-screen packages.
// A screen's list depends on the princess playing, so each screen lists the
// files of every princess.
//
//   lunetta-screen-assets ASSET_DIR > lists.tsv
#include <cstdio>
#include <set>
#include <string>

#include "ScreenAssets.h"
#include "SelectionScene.h"
#include "eng/Files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lunetta-screen-assets ASSET_DIR\n");
        return 2;
    }
    // Some rows read their pictures' sizes.
    eng::files::setAssetRoot(argv[1]);
    for (lunetta::ScreenId id : lunetta::kAllScreens) {
        std::set<std::string> printed;
        for (int princess = 1; princess <= 3; ++princess) {
            SelectionScene::charSelected = princess;
            for (const std::string& path : lunetta::screenAssets(id))
                if (printed.insert(path).second)
                    std::printf("%s\t%s\n", lunetta::screenClass(id), path.c_str());
        }
    }
    return 0;
}
