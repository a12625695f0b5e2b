#include "platform/SoundPlayer.h"

#include <canberra.h>

#include <condition_variable>
#include <mutex>

namespace zz {

// Between Play and libcanberra's finish callback. The callback runs on a thread of libcanberra
// and may come late, or twice for one sound (at its end and when it is stopped): only the first
// call for the sound being waited for counts.
struct TCanberraSoundPlayer::TPlayWait {
    std::mutex Lock;
    std::condition_variable Finished;
    std::uint32_t Awaited = 0;
    bool Done = false;
    int Error = CA_SUCCESS;
    bool Silenced = false;
};

namespace {

// The sound system's default sound, played when neither a theme event nor a file matches.
constexpr const char* DefaultSoundEvent = "bell";

} // namespace

void TCanberraSoundPlayer::OnFinished(ca_context*, std::uint32_t Id, int Error, void* UserData) {
    auto& Wait = *static_cast<TPlayWait*>(UserData);
    const std::lock_guard<std::mutex> Guard(Wait.Lock);
    if (Id != Wait.Awaited || Wait.Done)
        return;
    Wait.Done = true;
    Wait.Error = Error;
    Wait.Finished.notify_all();
}

TCanberraSoundPlayer::TCanberraSoundPlayer() : Wait(new TPlayWait) {
    if (ca_context_create(&Context) != CA_SUCCESS)
        Context = nullptr;
}

void TCanberraSoundPlayer::Play(const std::string& Sound) {
    if (!Context)
        return;
    int Result = PlayToEnd(Sound, nullptr);
    if (Result != CA_SUCCESS && Result != CA_ERROR_CANCELED)
        Result = PlayToEnd(Sound, Sound.c_str());
    if (Result != CA_SUCCESS && Result != CA_ERROR_CANCELED)
        PlayToEnd(DefaultSoundEvent, nullptr);
}

void TCanberraSoundPlayer::Silence() {
    const std::lock_guard<std::mutex> Guard(Wait->Lock);
    Wait->Silenced = true;
    Wait->Finished.notify_all();
}

int TCanberraSoundPlayer::PlayToEnd(const std::string& EventId, const char* FileName) {
    ca_proplist* Properties = nullptr;
    if (ca_proplist_create(&Properties) != CA_SUCCESS)
        return CA_ERROR_OOM;
    // libcanberra wants an event id with every sound; a file name, when given, is played instead.
    ca_proplist_sets(Properties, CA_PROP_EVENT_ID, EventId.c_str());
    if (FileName)
        ca_proplist_sets(Properties, CA_PROP_MEDIA_FILENAME, FileName);
    ca_proplist_sets(Properties, CA_PROP_CANBERRA_CACHE_CONTROL, "never");

    // One id per sound, so that a late callback of an earlier sound is told apart.
    const std::uint32_t Id = ++LastId;
    {
        const std::lock_guard<std::mutex> Guard(Wait->Lock);
        if (Wait->Silenced) {
            ca_proplist_destroy(Properties);
            return CA_ERROR_CANCELED;
        }
        Wait->Awaited = Id;
        Wait->Done = false;
    }
    const int Started = ca_context_play_full(Context, Id, Properties, OnFinished, Wait);
    ca_proplist_destroy(Properties);
    if (Started != CA_SUCCESS)
        return Started;

    std::unique_lock<std::mutex> Guard(Wait->Lock);
    if (Wait->Finished.wait_for(Guard, MaxPlayTime,
                                [this] { return Wait->Done || Wait->Silenced; }) &&
        Wait->Done)
        return Wait->Error;
    Guard.unlock();
    // Not under the lock: libcanberra may call back from inside the cancel.
    ca_context_cancel(Context, Id);
    return CA_ERROR_CANCELED;
}

} // namespace zz
