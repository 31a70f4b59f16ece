// The platform layer as the engine and the game see it: the host and its
// event pump, the frame and palette, the input devices and the clock.
// Back ends (headless, windowed) sit behind these names; nothing here
// depends on a window system.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// ---- Host -------------------------------------------------------------

// Start-up progress of the platform, the transport and the timer.
void startupprint(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Window messages, input devices and the clock, once per main-loop pass:
// 0, or -1 while the application is inactive or a quit was requested.
int pumpsystemevents();
// The engine's start-up calls this; it is safe to call more than once.
int startplatform();
void stopplatform();
// A failure of a platform service, with the system's error text.
void errorbox(const char *text);

constexpr int APPTITLESIZE = 256;
extern char apptitle[APPTITLESIZE];  // caption of the window and of error boxes
void setapptitle(const char *title);
extern uint8_t quitrequested;        // a close request; read and cleared by the game
extern uint8_t appactive;            // 1 while the application has the focus

// ---- Video ------------------------------------------------------------

constexpr int MAXVIDEOMODES = 256;
struct VideoMode {
    int32_t width, height, fullscreen;
};
extern VideoMode videomodes[MAXVIDEOMODES];
extern int32_t videomodecount;
extern int32_t modewidth, modeheight, modefullscreen;  // -1, -1, 0 before the first mode

// The shape frames are shown in: 4:3 for the classic modes, whose pixels
// need not be square, or 0 x 0 for square pixels (each frame its own
// shape). Set before a mode switch; the renderer lays the view out for it.
extern int32_t frameshapewide, frameshapehigh;
// 1: frames keep their shape, with bars where the window differs; 0: a
// frame fills the whole window, whatever its shape.
extern uint8_t aspectcorrection;
// 1: presents wait for the display's refresh.
extern uint8_t presentvsync;
// The desktop's size, known once the modes are listed.
extern int32_t desktopwidth, desktopheight;

void listvideomodes();
// Clamps to 320..MAXMODEWIDTH x 200..MAXMODEHEIGHT, width a multiple of 8;
// full-screen picks the nearest listed mode. 0, or -1 when none fits.
constexpr int32_t MAXMODEWIDTH = 4096, MAXMODEHEIGHT = 4096;
int fitvideomode(int32_t *width, int32_t *height, int32_t fullscreen);
int switchvideomode(int32_t width, int32_t height, int32_t fullscreen);

// The 8-bit frame: valid between lockframe and unlockframe (which nest).
extern uint8_t *framebase;
extern int32_t rowpitch;
extern uint8_t frameredirected;  // drawing goes into a tile: the lock leaves framebase alone
extern uint8_t repaintwanted;    // the pump presents the frame again when set
void lockframe();
void unlockframe();
void showframe();
// Microseconds spent putting frames on the display since the start.
extern uint64_t presenttimemicros;

// Entries of 4 bytes: blue, green, red (each 0..63) and an ignored byte.
int applypalette(int32_t first, int32_t count, const uint8_t *entries);
int readpalette(int32_t first, int32_t count, uint8_t *entries);
// The palette store: 256 entries of red, green, blue (8-bit) and a flags byte.
const uint8_t *currentpalette();

// ---- Input devices ----------------------------------------------------

constexpr int KEYQUEUESIZE = 64;
extern uint8_t keydown[256];               // by scan code: 1 while down
extern uint8_t keyqueue[KEYQUEUESIZE];     // pairs (scan code, 1) per press
extern uint8_t keyqueuehead, keyqueuetail; // byte indices, advanced by 2 mod 64
extern int16_t mousedx, mousedy;
extern uint16_t mousebuttons;

int startinput();
void stopinput();
int mouseon();
void mouseoff();
void capturemouse(int flag);
void acquireinput(int flag);
void pollinput();
void takemousemotion(int32_t *dx, int32_t *dy);
void takemousebuttons(int32_t *mask);
using KeyHook = void (*)(int code, int pressed);
using MouseHook = void (*)(int event, int state);
void setkeyhook(KeyHook hook);
void setmousehook(MouseHook hook);
// For the back ends. A press or release from the keyboard: offered to the
// console first, then keydown, the key queue and the key hook; it also
// tracks the key to repeat. Scan code 197 is never taken from the keyboard.
void keyevent(int code, int pressed);
void pausekeyevent();    // the Pause key, delivered as scan code 89
// A held key repeats after 250 ms, then every 30 ms; once per poll.
void runkeyrepeat();
// One batch of mouse events: motion holds the batch's last value per axis.
void beginmousebatch();
void mouseaxisevent(int axis, int32_t value);  // 0 x, 1 y
void mousebuttonevent(int button, int down);   // 0..3
void mousewheelevent(int32_t value);           // > 0 away from the user, < 0 towards

// ---- Clock ------------------------------------------------------------

extern int32_t engineclock;  // TIMERRATE units per second, advanced by the pump
constexpr int32_t TIMERRATE = 140;
int starttimer(int32_t rate);
void stoptimer();
void sampletimer();
uint32_t millisecondclock();  // fraction of the current second, 2^32 - 1 = one second
// Real nanoseconds until a sample would bring engineclock to target: 0 when
// it already would, INT64_MAX when the timer is stopped.
int64_t nanosecondsuntilclock(int32_t target);

// ---- Rest between passes of the main loop ----

// Frames per second the main loop keeps to where presents do not wait for
// the display; 0 for no limit.
extern int32_t framecap;
// Whether the main loop draws a frame in this pass. Always, unless the
// loop paces the frames itself (a cap, or a display that cannot wait);
// then once per frame slot.
bool framedue();
// Sleeps until engineclock would reach nextclock, a datagram waits on fd
// (-1 for none), a window event arrives or the next frame slot comes;
// returns at once where frames set the pace (presents that wait, no cap)
// and on the fast clock.
void waitforwork(int32_t nextclock, int fd);
// The same without regard to frames: for waits that draw none.
void restuntil(int32_t nextclock, int fd);
using TimerCallback = void (*)();
TimerCallback settimercallback(TimerCallback callback);

// ---- Automation (TESSEL_HEADLESS, TESSEL_FASTCLOCK, TESSEL_SCRIPT) ------

// The environment's switches share one convention: a switch is on for "1"
// or "TRUE" (any case); a variable that names a file holds its path.
// Another value of a switch is reported on standard error and means off.
bool environmentflag(const char *name);

// The controls are about to be sampled: applies the scripted key changes
// for this sample. readcontrols calls it once per PlayerInput it makes;
// the replay of the recording once per replayed tick.
void scriptbeforesample();
// A capture of the next presented frame was asked for; the capture code
// takes the request with takecapturerequest after showframe.
void requestcapture();
int takecapturerequest();
// The frame last handed to showframe (headless), or nullptr before any.
const uint8_t *shownframe(int32_t *width, int32_t *height, int32_t *pitch);

// ---- Folders ------------------------------------------------------------

// Chosen once, at the first call. The data folder holds "stuff.dat": the
// working folder when it has one, else the installed data beside the
// program. What the game writes (the log, captures, saved games, the
// player's "game.cfg") goes to the data folder while it can be written,
// else to $XDG_DATA_HOME/quillmoor, with "game.cfg" in
// $XDG_CONFIG_HOME/quillmoor (made when missing).
struct GameFolders {
    std::string data;     // ends with '/'; "" for the working folder
    std::string files;    // likewise: where the game writes
    std::string config;   // likewise: where "game.cfg" is
    std::string problem;  // why the files stay in the working folder although it cannot be written
};
const GameFolders &gamefolders();
// `name` in the folder the game writes in.
std::string userfilepath(const char *name);

// ---- Process ------------------------------------------------------------

// Splits the arguments into words of the characters 33..126 (anything else
// separates, there is no quoting) after the fixed first entry "tesselapp",
// writing terminators in place; at most limit entries. The entry count.
int splitcommandline(int argc, char **argv, char **words, int limit);
constexpr int MAXARGUMENTS = 30;
// Standard output to "stdout.txt" unbuffered when TESSEL_LOGSTDOUT is
// "TRUE" (any case), else discarded; standard error stays as it is.
void setupstandardoutput();
// The standard output the process was started with, for texts the user
// asked for (usage, version) while standard output carries the traces.
std::FILE *terminaloutput();
// Also makes SIGTERM and SIGINT a quit request (quitrequested), so that
// a game without a window still leaves through its normal path.
void installfatalsignalhandler();
// Around a library's start-up that prints to standard error on its own
// (audio and display probing on a machine without them): while one of
// these lives, what is printed there goes to the log, not the terminal.
class QuietLibraryOutput {
public:
    QuietLibraryOutput();
    ~QuietLibraryOutput();
    QuietLibraryOutput(const QuietLibraryOutput &) = delete;
    QuietLibraryOutput &operator=(const QuietLibraryOutput &) = delete;

private:
    int saved_ = -1;
    std::FILE *kept_ = nullptr;
};
// A message that ends the process: standard output, the log and standard error.
void fatalmessage(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the clock's counter (tests); nullptr restores the monotonic clock.
void settimersource(uint64_t (*counter)(), uint64_t frequency);

// Scripted input (tests): replaces the script with the given text. The
// number of bad lines, each reported with its line number and skipped.
int setinputscript(const char *text, size_t size);
int32_t scriptsamplecount();  // samples taken so far
