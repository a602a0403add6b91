#pragma once
// A screen's touch checks as a table, one row a check: its name, a condition
// and an action, members of the screen called with the touch's point and
// the row's own argument (a tool, an index). Every row runs in the table's
// order, and acts when its condition holds; a row with no condition always
// acts. A condition may have its own effect (a tap's click), as the hit test
// "visible and hit: click and do X" does.
//
//   void StoneScene::onTouchesBegan(const TouchSet& touches) {
//       using Check = lunetta::TouchCheck<StoneScene>;
//       static constexpr Check kDown[] = {
//           {"next button", &StoneScene::nextTapped, &StoneScene::toRockPet},
//           {"fly 1", &StoneScene::flyTapped, &StoneScene::swat, 0},
//           {"fly 2", &StoneScene::flyTapped, &StoneScene::swat, 1},
//       };
//       lunetta::runChecks(*this, kDown, touches.front()->location());
//   }
#include <span>

#include "eng/Geometry.h"

namespace lunetta {

template <class S, class Arg = int>
struct TouchCheck {
    const char* name;
    bool (S::*when)(eng::Point at, Arg arg);  // null: always
    void (S::*then)(eng::Point at, Arg arg);
    Arg arg{};
};

template <class S, class Arg>
void runChecks(S& screen, std::span<const TouchCheck<S, Arg>> checks, eng::Point at) {
    for (const TouchCheck<S, Arg>& c : checks)
        if (!c.when || (screen.*c.when)(at, c.arg)) (screen.*c.then)(at, c.arg);
}
template <class S, class Arg, std::size_t N>
void runChecks(S& screen, const TouchCheck<S, Arg> (&checks)[N], eng::Point at) {
    runChecks(screen, std::span<const TouchCheck<S, Arg>>(checks), at);
}

}  // namespace lunetta
