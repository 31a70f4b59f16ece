// The device path on SDL's silent driver: the mixer runs on the audio
// thread while the game starts and stops sounds.
#include <SDL.h>
#include "soundfixture.h"

namespace {

using DeviceTest = SoundTest;

TEST_F(DeviceTest, SoundsPlayOnTheAudioThreadAndStopCleanly) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("TESSEL_HEADLESS");
    TestWave click{"CLICK", std::vector<uint8_t>(200, 250), 0, 0};
    TestWave drone{"DRONE", std::vector<uint8_t>(300, 20), 100, 200};
    writefile("WAVES.QWV", bankbytes({click, drone}));
    startsound(1, 1, 22050);
    if (!soundstarted()) {
        unsetenv("SDL_AUDIODRIVER");
        GTEST_SKIP() << "no silent SDL audio driver here: " << printed();
    }
    EXPECT_NE(printed().find("Using \"dummy\" output driver\n"), std::string::npos) << printed();
    // Many starts while the callback mixes: the sanitizers watch the lock.
    for (int i = 0; i < 400; i++) {
        playsound(i % 2 ? "click" : "drone", 2048 + 37 * i, i % 256);
        if (i % 50 == 0) SDL_Delay(5);
    }
    SDL_Delay(50);
    stopsound();
    EXPECT_FALSE(soundstarted());
    startsound(1, 1, 22050);  // and again after a stop
    EXPECT_TRUE(soundstarted());
    playsound("drone", 4096, 255);
    SDL_Delay(20);
    stopsound();
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
