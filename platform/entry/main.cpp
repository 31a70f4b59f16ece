// Process entry: splits the arguments as the game expects them, sets up
// standard output and the fatal-signal handler, and runs the game.
#include <cstdio>
#include <cstdlib>
#include "platform.h"
#include "platform/platforminternal.h"

int app_main(int argc, char **argv);

int main(int argc, char **argv) {
    char *words[MAXARGUMENTS];
    int count = splitcommandline(argc, argv, words, MAXARGUMENTS);
    setupstandardoutput();
    installfatalsignalhandler();
    usewindowedbackend();
    std::atexit(stopplatform);
    int result = app_main(count, words);
    std::fflush(stdout);
    return result;
}
