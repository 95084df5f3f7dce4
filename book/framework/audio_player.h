#pragma once
// The sound player: named clips on numbered channels of the mixer, narration on
// channel 1 with every other clip lowered to a quarter, fades, and music carried from
// one page into the next. gal.audio() is this module.
//
// Channels 1 to 10 are the book's own (the mixer's automatic choice never takes them);
// channel 1 carries narration only; the player's own choice of a channel runs from 10
// to the mixer's last channel.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "book/framework/audio_list.h"
#include "engine/include/engine/audio.h"
#include "engine/include/engine/scope.h"

namespace book {

class Book;

// true: an endless loop; a number: that many extra plays; nothing: once.
using LoopOption = std::variant<std::monostate, bool, int>;

struct SyncElement {
    std::string name{};
    std::optional<int> channel{};
    std::optional<double> vol{};  // the target of its fade-in; default the start volume
    std::optional<double> fadeIn{};
    LoopOption loop{};
};

struct PlayOptions {
    std::string name{};            // clip name; empty: nothing plays
    std::optional<int> channel{};  // default: the first free channel at the call
    std::optional<double> vol{};   // default: the entry's vol, musicVol, or 1
    LoopOption loop{};
    std::optional<double> delay{};       // ms from the call to the start; default 1
    std::optional<double> fadeIn{};      // ms of a fade from silence up
    std::function<void()> onComplete{};  // at a natural end while the page is live
    std::vector<std::string> list{};     // played one after another on one channel
    std::vector<std::string> random{};   // each next clip drawn at random
    std::vector<SyncElement> sync{};     // started together
    std::optional<int> channelSlam{};    // taken whatever the free-channel rule gives
    bool voExcept = false;               // not lowered under narration
};

struct VoOptions {
    std::string name{};                // page id + "_" + text number
    std::optional<double> delay{};     // ms to the start of the recording; default 1000
    std::function<void()> complete{};  // at the natural end, or comDelay ms with narration off
    double comDelay = 0;
    bool comDisable = false;  // complete is never called
};

using NameArg = std::variant<std::monostate, std::string, std::vector<std::string>>;
using ChannelArg = std::variant<std::monostate, int, std::vector<int>>;

struct FadeOptions {
    NameArg name{};
    double vol = 0;
    std::optional<double> time{};  // default 1000
    ChannelArg channel{};
    bool global = false;
};

struct NameOptions {
    std::string name{};
};

struct KeyOnFlyOptions {
    std::string name{};
    bool voExcept = false;
};

struct PlayRawOptions {
    std::string name{};
    std::optional<int> channel{};
    double vol = 1;
    bool loop = false;
};

struct FadeInOptions {
    double time = 2000;
    bool global = false;
};

struct ListOptions {
    std::string list{};    // a sound-list name
    std::string subDir{};  // sub-folder of "audio/" for sounds
};

// One loaded clip.
struct ClipRecord {
    std::optional<AudioListEntry> list{};  // absent for narration
    std::string type = "sound";            // "sound" or "stream"
    engine::ClipPtr audio{};               // the loaded clip (a stream: its latest start)
    std::string file{}, format{}, subDir{};
    std::optional<std::string> focus{};  // "global" or "local"; narration: none
    bool globalList = false;
    std::optional<int> channel{};     // the channel it was last started on
    std::optional<double> volOrig{};  // base volume
    std::optional<double> volSet{};   // lowered volume
    bool voExcept = false;
    bool narration = false;
    // Every clip this record opened and every channel it played on: all of them are
    // halted before the clip is freed.
    std::vector<engine::ClipPtr> opened{};
    std::vector<int> playedOn{};
};

class AudioPlayer {
public:
    explicit AudioPlayer(Book& b);
    ~AudioPlayer();
    void start();  // reserves the channels, sets the music volume
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    static constexpr int kVoChannel = 1;
    static constexpr int kReserved = 10;  // channels 1 .. 10
    static constexpr int kFirstFree = 10;

    void create(const ListOptions& opts);  // `new`: loads a list
    void play(const PlayOptions& opts);
    void stop(const NameOptions& opts);
    bool isChannelPlaying(const NameOptions& opts) const;
    void fade(const FadeOptions& opts);
    void globalToLocal(const NameArg& arg = {});
    void fadeNonList(double time = 600);
    void vo(const VoOptions& opts);
    void voPlay();
    void voStop();
    void volReturn();
    void dispose();
    void printClip();

    // Offered for page scripts.
    void keyOnFly(const KeyOnFlyOptions& opts);
    bool exist(const std::string& name) const;
    void playRaw(const PlayRawOptions& opts);
    void pause(const NameOptions& opts);
    void stopAll();
    void stopList(int channel);
    std::optional<int> returnChan(const std::string& name) const;
    void fadeIn(const FadeInOptions& opts = {});
    void fadeLocal(double factor);

    // The free-channel rule: the first channel from 10 up that no record holds and that
    // is not active; nothing when every channel is taken.
    std::optional<int> freeChannel() const;

    // State, for the other modules and tests.
    const std::map<std::string, ClipRecord>& audioClip() const { return clips_; }
    const ClipRecord* record(const std::string& name) const;
    const std::optional<std::string>& currentVo() const { return voName_; }
    bool voPending() const { return voPending_.has_value(); }
    int playCounter() const { return playCounter_; }
    engine::Mixer* mixer() const;

private:
    struct Pending {
        uint64_t id = 0;
        std::function<void()> complete;
        bool comDisable = false;
    };
    struct Sequence {
        std::vector<std::string> names{};
        bool random = false;
        LoopOption loop{};
        size_t played = 0;
        int channel = 0;
        std::optional<double> vol{};
        double delay = 1;
        bool voExcept = false;
    };

    ClipRecord* find(const std::string& name);
    void loadEntry(const AudioListEntry& e, const std::string& kind, const std::string& subDir);
    engine::ClipPtr open(ClipRecord& r, const std::string& name);  // a stream: afresh
    double startVolume(const std::string& name, const std::optional<double>& vol) const;
    static int loops(const LoopOption& l);
    // What one start of a clip takes.
    struct StartOptions {
        std::string name{};
        std::optional<int> channel{};  // nothing: the clip does not start
        double vol = 1;
        LoopOption loop{};
        std::optional<double> fadeIn{};      // ms of a fade from silence up
        std::optional<double> fadeTarget{};  // the fade's end; default vol
        std::function<void()> onComplete{};  // at a natural end while the page is live
        std::optional<int> channelSlam{};
        bool voExcept = false;
        std::function<void(bool)> onEnd{};  // at any end: true when natural
    };
    // The start of a clip (step 4 of a plain play): page live, clip loaded, channel.
    void start(const StartOptions& o);
    void lower();
    void fire(uint64_t id);
    void playVoNow(uint64_t id, const std::string& name);
    void freeRecord(ClipRecord& r);
    void sweepStreams(ClipRecord& r);
    void sequenceStep(int n, std::shared_ptr<Sequence> s);
    bool chanValid(int ch) const;

    Book& book_;
    std::map<std::string, ClipRecord> clips_{};
    std::optional<std::string> voName_{};
    std::optional<Pending> voPending_{};
    uint64_t voSerial_ = 0;
    int playCounter_ = 0;
    std::map<std::string, bool> listFlags_{};  // "list" + channel
    bool fadeLocalFirst_ = true;
    engine::Scope scope_;  // what the player starts ends with it
};

}  // namespace book
