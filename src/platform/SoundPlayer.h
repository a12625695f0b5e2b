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
};

// Plays through libcanberra: Sound as an event of the desktop's sound theme ("message",
// "bell"), else as a file name, else the theme's "bell". Every failure is swallowed; a sound
// that has not ended after MaxPlayTime is stopped, so a stuck sound system cannot hold the
// caller for ever. The driver and device follow CANBERRA_DRIVER and CANBERRA_DEVICE as read
// at construction.
class TCanberraSoundPlayer final : public ISoundPlayer {
public:
    static constexpr std::chrono::seconds MaxPlayTime{30};

    TCanberraSoundPlayer();
    ~TCanberraSoundPlayer() override;
    TCanberraSoundPlayer(const TCanberraSoundPlayer&) = delete;
    TCanberraSoundPlayer& operator=(const TCanberraSoundPlayer&) = delete;

    void Play(const std::string& Sound) override;

private:
    // libcanberra's result: 0 once the sound has played to its end.
    int PlayProperty(const char* Key, const std::string& Value);

    ca_context* Context = nullptr;
    std::uint32_t LastId = 0;
};

} // namespace zz
