// lunetta-replay: the game headless, played from a script (Runner.h).
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "Runner.h"

int main(int argc, char** argv) {
    bool answerMode = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--stdin") == 0) answerMode = true;
    std::FILE* out = stdout;
    if (answerMode) {
        // The answers own the standard output; the game's own stdout lines
        // (events of kind "stdout" anyway) go to the standard error instead.
        const int answers = dup(STDOUT_FILENO);
        if (answers < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0 ||
            !(out = fdopen(answers, "w"))) {
            std::perror("lunetta-replay");
            return 2;
        }
    }
    return replay::runMain(argc, argv, stdin, out, stderr);
}
