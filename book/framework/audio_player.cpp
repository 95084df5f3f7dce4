/*
 * Plays named clips on mixer channels and keeps one record per name in clips_, which holds the
 * clip's files, channel, volumes and lifetime. A list must be loaded before its clips can be
 * played; play picks a channel and a volume, and start does the actual start, either at once or
 * from a timer. Narration goes through vo, a timer and playVoNow on its own channel, while lower
 * and volReturn move the other clips' volumes down and back up. Its completion callback waits in
 * voPending_ and is released by fire or voStop. At a page change, dispose marks the page as no
 * longer live, frees the page's clips and keeps the global ones.
 */
#include "book/framework/audio_player.h"

#include <algorithm>
#include <sstream>

#include "book/book.h"
#include "book/framework/device.h"
#include "book/framework/gal.h"
#include "engine/include/engine/engine.h"

namespace book {

AudioPlayer::AudioPlayer(Book& b) : book_(b), scope_(b.eng) {}

void AudioPlayer::start() {
    if (auto* m = mixer()) m->reserveChannels(kReserved + 1);  // channel 0 and 1 .. 10
    book_.gal->musicVol = 0.3;
}

AudioPlayer::~AudioPlayer() = default;

// The temporary shared pointer ends with this expression, so the raw pointer does not keep the
// mixer alive. Use it within the current call, test it for null and fetch it again in callbacks.
engine::Mixer* AudioPlayer::mixer() const { return book_.eng.mixer.lock().get(); }

bool AudioPlayer::chanValid(int ch) const {
    auto* m = mixer();
    return m && ch >= 0 && ch < m->channels();
}

// The pointer stays good while other clips are added, since a std::map does not move its elements,
// but not past the erase in dispose.
ClipRecord* AudioPlayer::find(const std::string& name) {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second;
}

const ClipRecord* AudioPlayer::record(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second;
}

bool AudioPlayer::exist(const std::string& name) const { return clips_.count(name) != 0; }

// The result counts plays after the first: 2 means three plays in all, 0 means one, and -1 never
// ends. sequenceStep uses the same count for rounds of a list.
int AudioPlayer::loops(const LoopOption& l) {
    if (auto* b = std::get_if<bool>(&l)) return *b ? -1 : 0;
    if (auto* n = std::get_if<int>(&l)) return *n;
    return 0;
}

// ---------------------------------------------------------------------------
// Lists

void AudioPlayer::create(const ListOptions& opts) {
    const SoundList* list = book_.audio_list->find(opts.list);
    if (!list) {
        book_.eng.diag.line("** NO AUDIO, audioList is empty **");
        return;
    }
    for (size_t s = 0; s < list->subLists.size(); ++s)
        for (const AudioListEntry& e : list->subLists[s]) loadEntry(e, AudioList::kindOf(*list, s, e), opts.subDir);
}

// Makes the record for one list entry. A sound is loaded here and its clip reused by later starts;
// a stream gets only its path parts, and open loads it when it is started. Without a mixer the
// record still exists but has no clip, and start returns early.
void AudioPlayer::loadEntry(const AudioListEntry& e, const std::string& kind, const std::string& subDir) {
    if (e.name.empty()) {
        book_.eng.diag.line("NAME = NIL ");
        return;
    }
    // The first entry with a name wins. A global clip that outlived the last page is therefore
    // kept as it is, with its channel, when a new list names it again.
    if (clips_.count(e.name)) {
        book_.eng.diag.line("AUDIO ALREADY LOADED " + e.name);
        return;
    }
    ClipRecord r;
    r.list = e;
    r.type = kind;
    r.format = e.format.value_or(book_.audio_list->ext);
    r.file = e.file;
    if (kind == "stream") {
        // Streams ignore the caller's sub-folder: a file "a" with format ".ogg" is opened as
        // "audio/stream/a.ogg".
        r.subDir = "stream/";
    } else {
        r.subDir = subDir;
        if (auto* m = mixer()) {
            r.audio = m->load("audio/" + subDir + e.file + r.format, false);
            r.audio->name = e.name;
            r.opened.push_back(r.audio);
        }
    }
    // Both kinds survive dispose, but only globalList clips keep their channel there, and only
    // they are demoted by globalToLocal without a name.
    if (e.globalList) {
        r.focus = "global";
        r.globalList = true;
    } else if (e.global) {
        r.focus = "global";
    } else {
        r.focus = "local";
    }
    r.voExcept = e.voExcept;
    clips_[e.name] = std::move(r);
}

// Each start of a stream gets a clip of its own, so one still playing on another channel is not
// disturbed. The sweep runs before r.audio is replaced, so the previous clip is kept this time and
// can be freed by a later sweep.
engine::ClipPtr AudioPlayer::open(ClipRecord& r, const std::string& name) {
    auto* m = mixer();
    if (!m) return nullptr;
    sweepStreams(r);
    r.audio = m->load("audio/" + r.subDir + r.file + r.format, true);
    r.audio->name = name;
    r.opened.push_back(r.audio);
    return r.audio;
}

// Releases the streams of a record that an earlier start opened and no channel plays.
void AudioPlayer::sweepStreams(ClipRecord& r) {
    auto* m = mixer();
    if (!m) return;
    std::vector<engine::ClipPtr> keep;
    for (auto& c : r.opened) {
        bool onAir = c == r.audio;
        for (int ch : r.playedOn)
            if (m->clipOn(ch) == c) onAir = true;
        if (onAir) keep.push_back(c);
        else m->free(c);
    }
    r.opened = std::move(keep);
}

// ---------------------------------------------------------------------------
// Channels

std::optional<int> AudioPlayer::freeChannel() const {
    // A record holds its channel even after its clip has ended, until it is started elsewhere or
    // dispose clears or erases it. If records hold 10 and 11 and channel 12 is idle, the result is
    // 12.
    auto* m = mixer();
    if (!m) return std::nullopt;
    for (int ch = kFirstFree; ch < m->channels(); ++ch) {
        bool held = false;
        for (auto& [n, r] : clips_)
            if (r.channel && *r.channel == ch) {
                held = true;
                break;
            }
        if (!held && !m->isActive(ch)) return ch;
    }
    return std::nullopt;
}

// The first value found wins: the call's volume, the entry's volume, musicVol for music, then 1.
// An unknown name and a narration record, which has no list entry, both give 1.
double AudioPlayer::startVolume(const std::string& name, const std::optional<double>& vol) const {
    if (vol) return *vol;
    const ClipRecord* r = record(name);
    if (r && r->list) {
        if (r->list->vol) return *r->list->vol;
        if (r->list->music) return book_.gal->musicVol;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Play

void AudioPlayer::play(const PlayOptions& o) {
    // A list wins over random when both are given. The whole sequence uses the one channel chosen
    // here, and the flag named after that channel is its permission to go on: stopList and dispose
    // remove it.
    if (!o.list.empty() || !o.random.empty()) {
        const int n = ++playCounter_;
        std::optional<int> ch = o.channel ? o.channel : freeChannel();
        if (!ch) return;
        auto s = std::make_shared<Sequence>();
        s->names = o.list.empty() ? o.random : o.list;
        s->random = o.list.empty();
        s->loop = o.loop;
        s->channel = *ch;
        s->vol = o.vol;
        s->delay = o.delay.value_or(1);
        s->voExcept = o.voExcept;
        listFlags_["list" + std::to_string(*ch)] = true;
        sequenceStep(n, s);
        return;
    }
    if (!o.sync.empty()) {
        ++playCounter_;
        // All elements share this start volume, taken from the outer name and volume; an element's
        // own vol serves only as the end of its fade.
        const double base = startVolume(o.name, o.vol);
        for (const SyncElement& el : o.sync) {
            // start runs at once and stores the channel in the record, so the next element's
            // search already passes over it and the clips spread over different channels.
            std::optional<int> ch = el.channel ? el.channel : freeChannel();
            // Only an unset loop falls back to the outer one; an explicit false in the element
            // still means a single play.
            const LoopOption& loop = std::holds_alternative<std::monostate>(el.loop) ? o.loop : el.loop;
            std::optional<double> fin = el.fadeIn ? el.fadeIn : o.fadeIn;
            start({.name = el.name,
                   .channel = ch,
                   .vol = base,
                   .loop = loop,
                   .fadeIn = fin,
                   .fadeTarget = el.vol.value_or(base),
                   .onComplete = o.onComplete,
                   .channelSlam = o.channelSlam,
                   .voExcept = o.voExcept});
        }
        return;
    }

    const int n = ++playCounter_;
    if (o.name.empty()) return;
    // This only reports. The timer is still set, and start looks the name up again, so a clip
    // loaded during the delay can play.
    if (!exist(o.name)) book_.eng.diag.line("** SOUND NOT FOUND = " + o.name + " **");
    // Channel and volume are fixed at the call, not when the timer runs. Another clip may take the
    // channel in between, which is why start checks it again.
    std::optional<int> ch = o.channel ? o.channel : freeChannel();
    const double vol = startVolume(o.name, o.vol);
    book_.gal->timer("playAudio" + std::to_string(n), o.delay.value_or(1),
                     std::function<void()>(scope_.guard([this, o, ch, vol] {
                         start({.name = o.name,
                                .channel = ch,
                                .vol = vol,
                                .loop = o.loop,
                                .fadeIn = o.fadeIn,
                                .onComplete = o.onComplete,
                                .channelSlam = o.channelSlam,
                                .voExcept = o.voExcept});
                     })));
}

// The last step of every play except playRaw and narration. It does nothing when the page is not
// live, the clip is unknown, or no usable channel is found.
void AudioPlayer::start(const StartOptions& o) {
    const std::string& name = o.name;
    const double vol = o.vol;
    const bool voExcept = o.voExcept;
    if (!book_.gal->scChange) return;
    ClipRecord* r = find(name);
    if (!r) {
        book_.eng.diag.line("** PLAYLIST SOUND NOT FOUND = " + name + " **");
        return;
    }
    auto* m = mixer();
    if (!m) return;
    // A narration record is left out because its file is already a complete path, while open would
    // build one from "audio/", sub-folder, file and format.
    if (r->type == "stream" && !r->narration) open(*r, name);
    if (!o.channel) return;
    int ch = *o.channel;
    // A busy channel is not cut off: the clip moves to a free one, even if the caller named the
    // channel. channelSlam is applied after this and takes its channel even when something plays
    // there.
    if (m->isPlaying(ch)) {
        auto f = freeChannel();
        if (!f) return;
        ch = *f;
    }
    if (o.channelSlam) ch = *o.channelSlam;
    if (!chanValid(ch) || !r->audio) return;

    m->setVolume(ch, static_cast<float>(vol));
    r->channel = ch;
    r->volOrig = vol;
    r->voExcept = voExcept;
    // A clip that starts during narration starts already lowered: with vol 0.8, volSet is 0.2
    // while volOrig stays 0.8, the level volReturn later fades to.
    if (m->isPlaying(kVoChannel) && !voExcept) {
        r->volSet = vol * 0.25;
        m->setVolume(ch, static_cast<float>(*r->volSet));
    }
    // The callbacks are copied into the lambda because the options are gone by the time the clip
    // ends. onEnd hears of every reported end, so a sequence can tell a natural end from a cut;
    // onComplete needs a natural end on a live page.
    const int got = m->play(ch, r->audio, loops(o.loop),
                            scope_.guard(
                                [this, onComplete = o.onComplete, onEnd = o.onEnd](const engine::ChannelCompletion& c) {
        if (onEnd) onEnd(c.completed);
        if (c.completed && book_.gal->scChange && onComplete) onComplete();
                            }));
    if (got < 0) return;
    // Remembers each channel once, so that freeRecord can find clips still playing on channels
    // other than the latest.
    if (std::find(r->playedOn.begin(), r->playedOn.end(), got) == r->playedOn.end()) r->playedOn.push_back(got);
    if (o.fadeIn) {
        m->setVolume(got, 0);
        r->volOrig = vol;
        const double to = r->volSet ? *r->volSet : o.fadeTarget.value_or(vol);
        m->fade(got, static_cast<float>(to), *o.fadeIn);
    }
}

// Plays one clip of a sequence and is called again by that clip's natural end. If start returns
// early, no end is reported and the sequence stops there.
void AudioPlayer::sequenceStep(int n, std::shared_ptr<Sequence> s) {
    const std::string flag = "list" + std::to_string(s->channel);
    if (!listFlags_.count(flag) || s->names.empty()) return;
    // A round ends after as many clips as there are names. With three names and loop 2, the count
    // goes 2, 1, 0 at the round ends, which gives three rounds or nine clips; an endless loop
    // stays at -1 and is not counted down.
    if (s->played >= s->names.size()) {
        int extra = loops(s->loop);
        if (extra == 0) return;
        if (extra > 0) s->loop = extra - 1;
        s->played = 0;
    }
    // A random round draws afresh each time, so a name can repeat or be left out. The minus 1
    // turns a draw counted from 1 into an index.
    std::string name = s->random ? s->names[book_.eng.random.upTo(static_cast<int>(s->names.size())) - 1]
                                 : s->names[s->played];
    ++s->played;
    engine::TimerHandle h = book_.eng.timers.start(
        s->delay,
        [this, n, s, name, flag](const engine::TimerEvent&) {
        start({.name = name,
               .channel = s->channel,
               .vol = startVolume(name, s->vol),
               .voExcept = s->voExcept,
               .onEnd = scope_.guard([this, n, s, flag](bool completed) {
                   // A clip that was cut, or a flag removed by stopList or dispose, breaks the
                   // chain here.
                   if (!completed || !listFlags_.count(flag)) return;
                   sequenceStep(n, s);
               })});
        },
        scope_);
    book_.gal->stashTimer("rand" + std::to_string(n), h);
}

void AudioPlayer::stop(const NameOptions& o) {
    ClipRecord* r = find(o.name);
    if (!r || !r->channel) {
        book_.eng.diag.line("No channel assigned");
        return;
    }
    // The record keeps its channel after the halt, so freeChannel goes on passing over it.
    if (auto* m = mixer()) m->halt(*r->channel);
}

bool AudioPlayer::isChannelPlaying(const NameOptions& o) const {
    const ClipRecord* r = record(o.name);
    auto* m = mixer();
    if (!r || !r->channel || !m) return false;
    // The answer is about the channel the clip was last started on, not about the clip itself.
    return m->isPlaying(*r->channel);
}

// ---------------------------------------------------------------------------
// Volume

void AudioPlayer::fade(const FadeOptions& o) {
    auto* m = mixer();
    if (!m) return;
    const double time = o.time.value_or(1000);
    const float to = static_cast<float>(o.vol);
    if (auto* name = std::get_if<std::string>(&o.name)) {
        ClipRecord* r = find(*name);
        if (!r) return;
        // Only the single-name form makes the new level the base volume, so a later volReturn aims
        // at it; the other forms leave volOrig alone.
        r->volOrig = o.vol;
        if (r->channel) m->fade(*r->channel, to, time);
        return;
    }
    if (auto* names = std::get_if<std::vector<std::string>>(&o.name)) {
        for (auto& n : *names)
            if (ClipRecord* r = find(n); r && r->channel) m->fade(*r->channel, to, time);
        return;
    }
    if (auto* ch = std::get_if<int>(&o.channel)) {
        m->fade(*ch, to, time);
        return;
    }
    if (auto* chs = std::get_if<std::vector<int>>(&o.channel)) {
        for (int c : *chs) m->fade(c, to, time);
        return;
    }
    for (auto& [n, r] : clips_)
        if (r.channel && (r.focus != "global" || o.global)) m->fade(*r.channel, to, time);
}

void AudioPlayer::fadeNonList(double time) {
    auto* m = mixer();
    if (!m) return;
    // Narration has no focus, and an empty optional differs from "global", so a narration record
    // is faded here with the page's clips.
    for (auto& [n, r] : clips_)
        if (r.focus != "global" && r.channel) m->fade(*r.channel, 0, time);
}

// Takes each active clip to a quarter of its present volume, for example from 0.8 to 0.2 within a
// second. An existing volOrig is kept, so the way back does not depend on the level found here.
void AudioPlayer::lower() {
    auto* m = mixer();
    if (!m) return;
    for (auto& [n, r] : clips_) {
        if (!r.channel || *r.channel == kVoChannel || r.voExcept || !m->isActive(*r.channel)) continue;
        const double cur = m->volume(*r.channel);
        if (!r.volOrig) r.volOrig = cur;
        r.volSet = cur * 0.25;
        m->fade(*r.channel, static_cast<float>(*r.volSet), 1000);
    }
}

void AudioPlayer::volReturn() {
    auto* m = mixer();
    if (!m) return;
    for (auto& [n, r] : clips_) {
        // Without volSet the clip was never lowered, so it is left alone.
        if (!r.volSet || !r.channel || *r.channel == kVoChannel || r.voExcept || !r.volOrig) continue;
        m->fade(*r.channel, static_cast<float>(*r.volOrig), 1000);
    }
}

// A demoted clip goes on playing; the change counts at the next dispose, which frees it with the
// page's clips. Without a name only globalList clips are demoted, so entries marked just global
// stay loaded.
void AudioPlayer::globalToLocal(const NameArg& arg) {
    auto demote = [](ClipRecord& r) {
        r.focus = "local";
        r.globalList = false;
    };
    if (auto* name = std::get_if<std::string>(&arg)) {
        if (ClipRecord* r = find(*name)) demote(*r);
        else book_.eng.diag.line("WARNING! Global " + *name + "Not found in audioClip to dispose");
        return;
    }
    if (auto* names = std::get_if<std::vector<std::string>>(&arg)) {
        for (auto& n : *names)
            if (ClipRecord* r = find(n)) demote(*r);
        return;
    }
    for (auto& [n, r] : clips_)
        if (r.globalList) demote(r);
}

// ---------------------------------------------------------------------------
// Narration

void AudioPlayer::vo(const VoOptions& o) {
    // The record for this name is replaced at once, but the recording starts only from the timer
    // below. With narration off, nothing plays and complete is due after comDelay.
    auto* m = mixer();
    voName_ = o.name;
    const std::string path = "audio/" + book_.gal->lang + "/" + o.name + (book_.audio_list->ext);
    ClipRecord nr;
    nr.type = "stream";
    nr.narration = true;
    nr.file = path;
    nr.channel = kVoChannel;
    nr.volOrig = 1;
    if (ClipRecord* old = find(o.name)) {  // keep what the earlier record opened: freed at dispose
        nr.opened = std::move(old->opened);
        nr.playedOn = std::move(old->playedOn);
    }
    if (m) {
        nr.audio = m->load(path, true);
        nr.audio->name = o.name;
        nr.opened.push_back(nr.audio);
    }
    clips_[o.name] = std::move(nr);

    // The new id makes older calls stale: if call 1 is still waiting when call 2 sets id 2, a
    // later fire(1) finds no match and does nothing, so the first callback is dropped.
    const uint64_t id = ++voSerial_;
    voPending_ = Pending{.id = id, .complete = o.complete, .comDisable = o.comDisable};
    if (book_.gal->isVoOn) {
        const std::string name = o.name;
        engine::TimerHandle h = book_.eng.timers.start(
            o.delay.value_or(1000),
            [this, id, name](const engine::TimerEvent&) {
            // Ends a narration still running before the new one begins. Page and narration switch
            // are tested again because both may have changed during the delay.
            if (auto* mm = mixer()) mm->halt(kVoChannel);
            if (book_.gal->scChange && book_.gal->isVoOn) {
                playVoNow(id, name);
            } else {
                fire(id);
            }
            },
            scope_);
        // voStop cancels the timer by this same name, so the two must stay equal.
        book_.gal->stashTimer("audio_vo", h);
    } else {
        book_.gal->timer("com", o.comDelay, std::function<void()>(scope_.guard([this, id] { fire(id); })));
    }
}

// The narration of vo call `id` (recording `name`) starts now on channel 1.
void AudioPlayer::playVoNow(uint64_t id, const std::string& name) {
    auto* m = mixer();
    ClipRecord* r = find(name);
    // Without a usable recording the callback is fired straight away, so a page that waits for the
    // end of the narration still moves on.
    if (!r || !m || !r->audio || r->audio->empty) {
        book_.eng.diag.line("narration recording missing or unreadable: " +
                            (r ? r->file : "audio/" + book_.gal->lang + "/" + name));
        fire(id);
        return;
    }
    lower();
    m->setVolume(kVoChannel, 1);
    const int ch = m->play(kVoChannel, r->audio, 0, scope_.guard([this, id](const engine::ChannelCompletion& c) {
        // A halted narration fires nothing here; voStop does the callback and the volumes itself.
        if (!c.completed) return;
        if (book_.gal->isVoOn) volReturn();
        fire(id);
    }));
    if (ch < 0) {
        book_.eng.diag.line("narration could not play: " + r->file);
        fire(id);
        return;
    }
    if (std::find(r->playedOn.begin(), r->playedOn.end(), ch) == r->playedOn.end()) r->playedOn.push_back(ch);
    book_.eng.trace.emit("vo", {{"name", name}, {"file", r->file}, {"ch", ch}});
}

// Releases the waiting callback at most once, and only for the call that is still current, on a
// live page and without comDisable.
void AudioPlayer::fire(uint64_t id) {
    if (!voPending_ || voPending_->id != id) return;
    if (!voPending_->complete || !book_.gal->scChange || voPending_->comDisable) return;
    // The callback is moved out and the slot emptied before the call, because the callback may
    // itself call vo and fill the slot again.
    auto c = std::move(voPending_->complete);
    voPending_.reset();
    c();
}

// Plays the current narration again from its beginning. It leaves voPending_ alone, so its end
// brings the volumes back but calls no completion callback.
void AudioPlayer::voPlay() {
    auto* m = mixer();
    if (!voName_ || !m) return;
    ClipRecord* r = find(*voName_);
    if (!r) return;
    m->halt(kVoChannel);
    // The recording just halted is still r->audio, so this sweep keeps it; a later sweep or
    // freeRecord frees it.
    sweepStreams(*r);
    r->audio = m->load(r->file, true);  // rewound: opened afresh
    r->audio->name = *voName_;
    r->opened.push_back(r->audio);
    m->setVolume(kVoChannel, 1);
    lower();
    const int ch = m->play(kVoChannel, r->audio, 0, scope_.guard([this](const engine::ChannelCompletion& c) {
        if (c.completed) volReturn();
    }));
    if (ch >= 0) {
        if (std::find(r->playedOn.begin(), r->playedOn.end(), ch) == r->playedOn.end()) r->playedOn.push_back(ch);
        book_.eng.trace.emit("vo", {{"name", *voName_}, {"file", r->file}, {"ch", ch}});
    }
}

// Stopping counts as finishing: a waiting callback is called at once. The slot is emptied first,
// so it cannot fire twice and a vo call made inside it keeps its own entry. That new recording
// starts from a timer, so the halt below does not hit it.
void AudioPlayer::voStop() {
    if (voPending_) {
        Pending p = std::move(*voPending_);
        voPending_.reset();
        book_.gal->cancelTimer("audio_vo");
        if (p.complete && book_.gal->scChange && !p.comDisable) p.complete();
    }
    auto* m = mixer();
    if (m && m->isActive(kVoChannel)) {
        m->halt(kVoChannel);
        // The halted play does not report a natural end, so the volumes have to be brought back
        // here.
        volReturn();
    }
}

// ---------------------------------------------------------------------------
// Page change

void AudioPlayer::freeRecord(ClipRecord& r) {
    auto* m = mixer();
    if (!m) return;
    // Halt every channel this record's clips still play on (a clip started twice plays on
    // two channels), then free the clips.
    for (int ch : r.playedOn) {
        engine::ClipPtr on = m->clipOn(ch);
        // Another record may have taken the channel since, so it is halted only if it still
        // carries one of this record's clips.
        if (on && std::find(r.opened.begin(), r.opened.end(), on) != r.opened.end()) m->halt(ch);
    }
    // start stores the channel before the mixer accepts the play, so it may be absent from
    // playedOn and is checked separately.
    if (r.channel) {
        engine::ClipPtr on = m->clipOn(*r.channel);
        if (on && std::find(r.opened.begin(), r.opened.end(), on) != r.opened.end()) m->halt(*r.channel);
    }
    for (auto& c : r.opened) m->free(c);
    r.opened.clear();
    r.audio.reset();
}

// Callbacks and flags are dropped and the page marked not live before any clip is halted, so an
// end reported by those halts cannot start the next clip or call into the old page. Nothing in
// this class sets scChange back to true, and start refuses to play until that is done.
void AudioPlayer::dispose() {
    voName_.reset();
    voPending_.reset();
    fadeLocalFirst_ = true;
    book_.gal->scChange = false;
    listFlags_.clear();
    for (auto it = clips_.begin(); it != clips_.end();) {
        ClipRecord& r = it->second;
        // Narration records have no focus and are therefore freed here too.
        if (r.focus != "global") {
            freeRecord(r);
            it = clips_.erase(it);
            continue;
        }
        r.volOrig.reset();
        r.volSet.reset();
        // Music carried over keeps its channel, so it can still be faded or stopped by name and
        // freeChannel does not give the channel away. Other global clips give theirs up.
        if (!r.globalList) r.channel.reset();
        ++it;
    }
}

void AudioPlayer::printClip() {
    auto& d = book_.eng.diag;
    d.line("audioClip:");
    for (auto& [n, r] : clips_) {
        std::ostringstream s;
        s << "  " << n << " type=" << r.type << " focus=" << r.focus.value_or("-") << " globalList=" << r.globalList
          << " channel=" << (r.channel ? std::to_string(*r.channel) : "-")
          << " volOrig=" << (r.volOrig ? std::to_string(*r.volOrig) : "-")
          << " volSet=" << (r.volSet ? std::to_string(*r.volSet) : "-") << " voExcept=" << r.voExcept;
        d.line(s.str());
    }
}

// ---------------------------------------------------------------------------
// Offered for page scripts

void AudioPlayer::keyOnFly(const KeyOnFlyOptions& o) {
    // The next start writes this flag anew from its own options, so call this after the clip has
    // started. lower and volReturn read it when they run.
    if (ClipRecord* r = find(o.name)) r->voExcept = o.voExcept;
}

// Plays without a timer, a page check or a completion callback. The record's channel and volumes
// are not updated, so stop, fade and lower do not learn of this play; playedOn does, which lets
// freeRecord halt it.
void AudioPlayer::playRaw(const PlayRawOptions& o) {
    auto* m = mixer();
    ClipRecord* r = find(o.name);
    if (!m || !r) return;
    if (!r->audio && r->type == "stream") open(*r, o.name);
    std::optional<int> ch = o.channel ? o.channel : freeChannel();
    if (!ch || !r->audio) return;
    m->setVolume(*ch, static_cast<float>(o.vol));
    const int got = m->play(*ch, r->audio, o.loop ? -1 : 0, {});
    if (got >= 0 && std::find(r->playedOn.begin(), r->playedOn.end(), got) == r->playedOn.end())
        r->playedOn.push_back(got);
}

void AudioPlayer::pause(const NameOptions& o) {
    ClipRecord* r = find(o.name);
    if (auto* m = mixer(); m && r && r->channel) m->pause(*r->channel);
}

// Works from each record's latest channel, so a clip's earlier starts on other channels and
// playRaw starts are not reached.
void AudioPlayer::stopAll() {
    auto* m = mixer();
    if (!m) return;
    for (auto& [n, r] : clips_)
        if (r.channel) m->halt(*r.channel);
}

void AudioPlayer::stopList(int channel) {
    // The flag goes before the halt, so the end of the clip cannot lead to another step.
    listFlags_.erase("list" + std::to_string(channel));
    if (auto* m = mixer()) m->halt(channel);
}

// The clip may have ended long ago: this is the channel of its last start, or nothing if it has
// none.
std::optional<int> AudioPlayer::returnChan(const std::string& name) const {
    const ClipRecord* r = record(name);
    return r ? r->channel : std::nullopt;
}

void AudioPlayer::fadeIn(const FadeInOptions& o) {
    auto* m = mixer();
    if (!m) return;
    for (auto& [n, r] : clips_) {
        // Clips without a base volume are skipped, since there is no level to fade to. dispose
        // clears it, so a carried-over clip is left out until something sets it again.
        if (!r.volOrig || !r.channel || *r.channel == kVoChannel) continue;
        if (r.focus == "global" && !o.global) continue;
        m->setVolume(*r.channel, 0);
        m->fade(*r.channel, static_cast<float>(*r.volOrig), o.time);
    }
}

void AudioPlayer::fadeLocal(double factor) {
    auto* m = mixer();
    if (!m) return;
    // The first call after a page change stores the present volumes as the base. Later factors
    // apply to that base and do not add up: from 0.8, factor 0.5 gives 0.4 however often it is
    // called, and factor 1 gives 0.8 again.
    if (fadeLocalFirst_) {
        fadeLocalFirst_ = false;
        for (auto& [n, r] : clips_)
            if (r.channel) r.volOrig = m->volume(*r.channel);
    }
    for (auto& [n, r] : clips_) {
        if (!r.channel || r.focus == "global" || !m->isActive(*r.channel)) continue;
        m->setVolume(*r.channel, static_cast<float>(r.volOrig.value_or(1) * factor));
    }
}

}  // namespace book
