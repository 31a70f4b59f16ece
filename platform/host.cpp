// The process around the game: arguments, standard output, the fatal-signal
// handler, the start-up print and the event pump of the headless back end.
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include "platforminternal.h"
#include "console.h"
#include "platform.h"

char apptitle[APPTITLESIZE] = "Tessel Engine";
uint8_t quitrequested = 0;
uint8_t appactive = 1;

namespace {
bool platformstarted = false;

int headlessstart() { return 0; }
void headlessstop() {}
void headlesspoll() {}
int headlessopenmode(int32_t, int32_t, int32_t) { return 0; }
void headlesspresent(const uint8_t *frame, int32_t width, int32_t height, int32_t pitch, const uint8_t *) {
    keepshownframe(frame, width, height, pitch);
}
void headlesspalette(int32_t, int32_t) {}
void headlesstitle(const char *) {}
bool headlessstartuplog(const char *) { return false; }
int headlesslistmodes(int32_t (*)[2], int, int32_t *, int32_t *) { return -1; }
void headlessacquire(int, int) {}
int32_t headlesspace() { return -1; }
void headlesswait(int64_t nanoseconds, int fd) { socketwait(nanoseconds, fd); }
const PlatformBackend headlessbackend = {"headless",        headlessstart,     headlessstop,    headlesspoll,
                                         headlessopenmode,  headlesspresent,   headlesspalette, headlesstitle,
                                         headlessstartuplog, headlesslistmodes, headlessacquire, headlesspace,
                                         headlesswait};
const PlatformBackend *backend = &headlessbackend;
char fixedfirstargument[] = "tesselapp";

[[maybe_unused]] void fatalsignal(int sig) {
    // Only async-signal-safe calls here: the process state is unknown.
    static const char text[] = "Fatal Signal caught: SIGSEGV. Bailing out.\n";
    ssize_t ignored = write(STDERR_FILENO, text, sizeof text - 1);
    (void)ignored;
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
}  // namespace

void setapptitle(const char *title) {
    std::snprintf(apptitle, sizeof apptitle, "%s", title);
    backend->settitle(apptitle);
}

namespace {
bool wordcharacter(char c) { return static_cast<unsigned char>(c) >= 33 && static_cast<unsigned char>(c) <= 126; }
}  // namespace

int splitcommandline(int argc, char **argv, char **words, int limit) {
    if (limit < 1) return 0;
    int count = 0;
    words[count++] = fixedfirstargument;
    for (int a = 1; a < argc && count < limit; a++) {
        for (char *p = argv[a]; *p;) {
            if (!wordcharacter(*p)) {
                *p++ = 0;
                continue;
            }
            if (count == limit) break;
            words[count++] = p;
            while (wordcharacter(*p)) p++;
        }
    }
    return count;
}

namespace {
// The standard output the process was started with, kept before the traces
// take it over: usage and version texts go there.
int terminalfd = -1;

// Points standard output at a file; when it cannot be opened, standard
// output stays as it was.
void standardoutputto(const char *path) {
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    std::fflush(stdout);
    if (terminalfd < 0) terminalfd = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    close(fd);
}
}  // namespace

void setupstandardoutput() {
    if (environmentflag("TESSEL_LOGSTDOUT")) {
        standardoutputto("stdout.txt");
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        return;
    }
    // Developer traces are discarded unless asked for; standard error stays.
    standardoutputto("/dev/null");
}

std::FILE *terminaloutput() {
    static std::FILE *stream = terminalfd >= 0 ? fdopen(terminalfd, "w") : nullptr;
    return stream ? stream : stdout;
}

namespace {
volatile std::sig_atomic_t quitsignal = 0;

// A request to quit, as from the window: the game leaves through its normal
// path and tells the other players. Senders such as timeout(1) signal the
// whole process group as well, so a repeated signal must not end it either.
void quitsignalhandler(int) { quitsignal = 1; }
}  // namespace

void installfatalsignalhandler() {
#if !defined(__SANITIZE_ADDRESS__)
    // Under the address sanitizer its own report is worth more than ours.
    std::signal(SIGSEGV, fatalsignal);
#endif
    std::signal(SIGTERM, quitsignalhandler);
    std::signal(SIGINT, quitsignalhandler);
}

QuietLibraryOutput::QuietLibraryOutput() {
    kept_ = std::tmpfile();
    if (!kept_) return;
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    if (saved_ < 0 || dup2(fileno(kept_), STDERR_FILENO) < 0) {
        if (saved_ >= 0) close(saved_);
        saved_ = -1;
    }
}

QuietLibraryOutput::~QuietLibraryOutput() {
    if (saved_ >= 0) {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        std::rewind(kept_);
        char line[512];
        while (std::fgets(line, sizeof line, kept_)) OSD_Write("%s", line);
    }
    if (kept_) std::fclose(kept_);
}

void fatalmessage(const char *format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fputs(text, stdout);
    std::fflush(stdout);
    OSD_Warn("%s", text);
}

void startupprint(const char *format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    OSD_Write("%s", line);
    size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = 0;
    if (backend->startuplog(line)) pumpsystemevents();
}

void errorbox(const char *text) {
    char reason[256];
    std::snprintf(reason, sizeof reason, "%s", std::strerror(errno));
    fatalmessage("%s: %s: %s\n", apptitle, text, reason);
}

const PlatformBackend &platformbackend() { return *backend; }

int startplatform() {
    if (platformstarted) return 0;
    platformstarted = true;
    backend = &headlessbackend;
    if (&windowedbackend && !automationheadless()) backend = &windowedbackend;
    startupprint("Initializing %s system interface\n", backend->name);
    loadautomationscript();
    resetvideostate();
    // Without a display there is nothing to play on: the back end has said
    // why, and a game that ran on unseen would only spin.
    if (backend->start() < 0) {
        backend = &headlessbackend;
        return -1;
    }
    return 0;
}

void stopplatform() {
    if (!platformstarted) return;
    platformstarted = false;
    backend->stop();
    backend = &headlessbackend;
    stopinput();
    stoptimer();
}

int pumpsystemevents() {
    pollinput();
    if (quitsignal) {
        quitsignal = 0;
        quitrequested = 1;
    }
    int result = (!appactive || quitrequested) ? -1 : 0;
    sampletimer();
    if (repaintwanted) {
        showframe();
        repaintwanted = 0;
    }
    return result;
}
