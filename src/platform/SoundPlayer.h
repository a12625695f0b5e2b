// Playing a sound to its end, for the alert sound.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

struct ca_context;

namespace zz {

class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    // Returns when the sound has ended. Never runs the event loop, so that nothing else happens
    // on the calling thread meanwhile.
    virtual void Play(const std::string& Sound) = 0;
    // Cuts the sound playing now short and plays none from then on, so that an ending process
    // is not held up by its sounds. Any thread.
    virtual void Silence() = 0;
};

// Plays through libcanberra: Sound as an event of the desktop's sound theme ("message",
// "bell"), else as a file name, else the theme's "bell". Every failure is swallowed; a sound
// that has not ended after MaxPlayTime is stopped, so a stuck sound system cannot hold the
// caller for ever. The driver and device follow CANBERRA_DRIVER and CANBERRA_DEVICE as read
// at construction. Meant to live as long as the program: its libcanberra context is never
// destroyed, because libcanberra unloads its ALSA backend on destruction while the thread of a
// sound that has just ended may still run in it.
class TCanberraSoundPlayer final : public ISoundPlayer {
public:
    static constexpr std::chrono::seconds MaxPlayTime{30};

    TCanberraSoundPlayer();
    TCanberraSoundPlayer(const TCanberraSoundPlayer&) = delete;
    TCanberraSoundPlayer& operator=(const TCanberraSoundPlayer&) = delete;

    void Play(const std::string& Sound) override;
    void Silence() override;

private:
    struct TPlayWait;
    static void OnFinished(ca_context* Context, std::uint32_t Id, int Error, void* UserData);

    // The theme's sound EventId, or the file FileName when not null. libcanberra's result:
    // CA_SUCCESS once the sound has played to its end, CA_ERROR_CANCELED when it overran.
    int PlayToEnd(const std::string& EventId, const char* FileName);

    // Kept with the context for good: a callback may still come for a sound stopped by MaxPlayTime.
    TPlayWait* Wait;
    ca_context* Context = nullptr;
    std::uint32_t LastId = 0;
};

} // namespace zz
