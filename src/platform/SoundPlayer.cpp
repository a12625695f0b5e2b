#include "platform/SoundPlayer.h"

#include <canberra.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace zz {

namespace {

// The sound system's default sound, played when neither a theme event nor a file matches.
constexpr const char* DefaultSoundEvent = "bell";

// Shared between the waiting caller and libcanberra's finish callback, which runs on a thread
// of libcanberra and may come after the caller gave up waiting.
struct TPlayState {
    std::mutex Lock;
    std::condition_variable Finished;
    bool Done = false;
    int Error = CA_SUCCESS;
};

void OnFinished(ca_context*, std::uint32_t, int Error, void* UserData) {
    const std::unique_ptr<std::shared_ptr<TPlayState>> Owned(
        static_cast<std::shared_ptr<TPlayState>*>(UserData));
    TPlayState& State = **Owned;
    {
        const std::lock_guard<std::mutex> Guard(State.Lock);
        State.Done = true;
        State.Error = Error;
    }
    State.Finished.notify_all();
}

} // namespace

TCanberraSoundPlayer::TCanberraSoundPlayer() {
    if (ca_context_create(&Context) != CA_SUCCESS)
        Context = nullptr;
}

TCanberraSoundPlayer::~TCanberraSoundPlayer() {
    if (Context)
        ca_context_destroy(Context);
}

void TCanberraSoundPlayer::Play(const std::string& Sound) {
    if (!Context)
        return;
    const int Result = PlayProperty(CA_PROP_EVENT_ID, Sound);
    if (Result == CA_SUCCESS || Result == CA_ERROR_CANCELED)
        return;
    if (PlayProperty(CA_PROP_MEDIA_FILENAME, Sound) == CA_ERROR_CANCELED)
        return;
    PlayProperty(CA_PROP_EVENT_ID, DefaultSoundEvent);
}

int TCanberraSoundPlayer::PlayProperty(const char* Key, const std::string& Value) {
    // One id per play, so that a sound that overran its time can be stopped alone.
    const std::uint32_t Id = ++LastId;

    ca_proplist* Properties = nullptr;
    if (ca_proplist_create(&Properties) != CA_SUCCESS)
        return CA_ERROR_OOM;
    ca_proplist_sets(Properties, Key, Value.c_str());
    ca_proplist_sets(Properties, CA_PROP_CANBERRA_CACHE_CONTROL, "never");

    auto State = std::make_shared<TPlayState>();
    // The callback owns one reference: libcanberra calls it exactly once for a play it accepted.
    auto* CallbackRef = new std::shared_ptr<TPlayState>(State);
    const int Started = ca_context_play_full(Context, Id, Properties, OnFinished, CallbackRef);
    ca_proplist_destroy(Properties);
    if (Started != CA_SUCCESS) {
        delete CallbackRef;
        return Started;
    }

    std::unique_lock<std::mutex> Guard(State->Lock);
    if (State->Finished.wait_for(Guard, MaxPlayTime, [&] { return State->Done; }))
        return State->Error;
    Guard.unlock();
    ca_context_cancel(Context, Id);
    return CA_ERROR_CANCELED;
}

} // namespace zz
