/*
 * Builds the table of sounds for the interface and each page in the constructor, then answers
 * lookups on it. The position of an entry decides how it is treated: the first sub-list holds
 * streams and the second sounds, unless the entry has a type of its own or the list is flat.
 * kindOf() holds that rule, and toJson() and files() both use it to choose a file's folder. The
 * extension is fixed once per device and copied into the entries.
 */
#include "book/framework/audio_list.h"

#include "book/config.h"

#include <set>

#include "book/framework/device.h"

namespace book {

namespace {

// Entry makers: streams and sounds of a page list; every entry gives the device's extension.
struct Maker {
    std::string ext;
    AudioListEntry e(const char* name, const char* file) const {
        return AudioListEntry{.name = name, .file = file, .format = ext};
    }
    // Marks a page entry with globalList. The same name and file often come back on the next page
    // as a plain entry: title with theme-bop is marked on p1 and listed again on p2. Change both
    // when the file changes.
    AudioListEntry carried(const char* name, const char* file) const {
        AudioListEntry x = e(name, file);
        x.globalList = true;
        return x;
    }
    AudioListEntry vol(const char* name, const char* file, double v) const {
        AudioListEntry x = e(name, file);
        x.vol = v;
        return x;
    }
    AudioListEntry global(const char* name, const char* file) const {
        AudioListEntry x = e(name, file);
        x.global = true;
        return x;
    }
};

// The order of the arguments matters, since index 0 is read as streams and index 1 as sounds. A
// page without sounds, such as p4, gets a single sub-list, so code reading subLists[1] has to
// check the size first.
SoundList page(std::vector<AudioListEntry> streams, std::vector<AudioListEntry> sounds = {}) {
    SoundList l;
    l.subLists.push_back(std::move(streams));
    if (!sounds.empty()) l.subLists.push_back(std::move(sounds));
    return l;
}

}  // namespace

// The extension has to be settled before the lists are built, because Maker copies it into each
// entry: the file title gets .m4a on an Apple device and .ogg elsewhere.
AudioList::AudioList(const Device& device) : ext(device.isApple ? ".m4a" : ".ogg") {
    const Maker m{ext};

    // Interface sounds: loaded once, never freed.
    SoundList g;
    // Makes kindOf() answer sound for the list's untyped entries; without it the single sub-list
    // at index 0 would count as streams and get paths under audio/stream/.
    g.flat = true;
    // global() takes no volume, so this entry is completed by hand before it is copied into the
    // list.
    AudioListEntry iron = m.global("iron", "btn_iron");
    iron.vol = 0.5;
    g.subLists.push_back({m.global("miss", "btn_miss"), m.global("hit", "btn_hit"), iron, m.global("on", "btn_gui_on"),
                          m.global("off", "btn_gui_off"), m.global("pop1", "btn_pop"), m.global("bleep", "bleep1")});
    lists["global"] = g;

    lists["plogo"] = page({m.e("logo", "logo")});
    lists["ptitle"] = page({m.e("title", "title"), m.e("forest", "amb_forest1")},
                           {m.e("wings", "wings1"), m.e("wingsIn", "wings3"), m.e("bushes", "bushes")});
    lists["p1"] = page({m.carried("title", "theme-bop"), m.e("stab", "p1-stab"), m.e("magma", "sfx_magma"),
                        m.e("roar", "weta_roar")},
                       {m.vol("camera", "btn_camera", 0.5), m.e("hitWeta", "btn_weta"), m.e("swish", "sfx_swish"),
                        m.e("snap", "sfx_album"), m.e("claw", "claw")});
    lists["p2"] = page({m.e("title", "theme-bop"), m.e("amb", "p2-amb3")},
                       {m.e("snap", "sfx_album"), m.vol("sonar", "sfx_sonar", 0.3), m.e("swish", "sfx_swish")});
    // Names count within one list: theme is p3-theme here and theme-grevok on p7.
    lists["p3"] = page({m.e("theme", "p3-theme"), m.e("melo1", "p3-melo1"), m.e("melo2", "p3-melo2"),
                        m.e("melo3", "p3-melo3"), m.e("melo4", "p3-melo4"), m.e("sound1", "p3-sound1"),
                        m.e("sound2", "p3-sound2"), m.carried("skerrin", "p3-skerrin"), m.e("forest", "amb_forest1")},
                       {m.carried("call", "skerrin_1")});

    // Story pages 4 to 20: the names the music scripts and the pages use, over the files of
    // the demo content (content/sounds/sounds.json names the same files).
    lists["p4"] = page({m.e("forest", "amb_forest1"), m.e("skerrin", "p3-skerrin"), m.e("beat1", "p4-beat1"),
                        m.e("beat2", "p4-beat2")});
    lists["p5"] = page({m.carried("forest", "amb_forest1"), m.e("skerrin", "p3-skerrin")});
    lists["p6"] = page({m.e("forest", "amb_forest1"), m.e("breaking", "sfx_breaking")},
                       {m.e("call", "skerrin_1"), m.e("machine", "sfx_machine")});
    lists["p7"] = page({m.carried("machine", "sfx_machine_loop"), m.carried("theme", "theme-grevok")},
                       {m.e("rats", "sfx_rats"), m.e("claw", "claw"), m.e("tree", "sfx_tree_fall")});
    lists["p8"] = page({m.e("machineIn", "sfx_machine_in"), m.e("machine", "sfx_machine_loop"),
                        m.e("theme", "theme-grevok")},
                       {m.e("rats", "sfx_rats"), m.e("grevok", "grevok_laugh"), m.e("cPop", "sfx_cpop")});
    lists["p9"] = page({m.e("stab", "p1-stab"), m.carried("theme", "theme-grevok"), m.e("machine", "sfx_machine_loop")},
                       {m.e("grevok1", "grevok_1"), m.e("grevok2", "grevok_2"), m.e("grevok3", "grevok_3"),
                        m.e("rats", "sfx_rats"), m.e("gloop", "sfx_gloop"), m.e("splat", "sfx_splat")});
    lists["p10"] = page({m.e("theme", "theme-grevok"), m.e("mIdle", "sfx_machine_idle"),
                         m.carried("eerie", "amb_eerie")},
                        {m.e("rats1", "rats_1"), m.e("rats2", "rats_2"), m.e("rats3", "rats_3"),
                         m.e("mCut", "sfx_machine_cut"), m.e("whistle", "sfx_whistle"), m.e("doing", "sfx_doing"),
                         m.e("chatter", "sfx_chatter"), m.e("zip1", "sfx_zip1"), m.e("splat", "sfx_splat")});
    lists["p11"] = page({m.e("eerie", "amb_eerie"), m.e("theme11", "theme-11"), m.carried("theme12", "theme-12"),
                         m.e("mIdle", "sfx_machine_idle"), m.e("machine", "sfx_machine_loop"),
                         m.carried("tree", "amb_tree")},
                        {m.e("grevok", "grevok_laugh"), m.e("splat", "sfx_splat"), m.e("mStart", "sfx_machine_start"),
                         m.e("mArm", "sfx_machine_arm"), m.e("cOpen", "sfx_claw_open"), m.e("skid", "sfx_skid"),
                         m.e("claw", "claw")});
    lists["p12"] = page({m.e("theme12", "theme-12"), m.e("tree", "amb_tree")});
    lists["p13"] = page({m.e("theme12", "theme-12"), m.e("tree", "amb_tree"), m.e("theme", "theme-vorla")},
                        {m.e("fall", "sfx_fall"), m.e("descend", "sfx_descend"), m.e("ascend", "sfx_ascend"),
                         m.e("call", "vorla_call"), m.e("swoosh", "sfx_swoosh"), m.e("wings", "wings1"),
                         m.e("wings2", "wings3")});
    lists["p14"] = page({m.carried("theme14", "theme-14")},
                        {m.e("grevok1", "grevok_1"), m.e("grevok2", "grevok_2"), m.carried("call", "vorla_call")});
    lists["p15"] =
        page({m.e("theme14", "theme-14"), m.carried("theme16_1", "theme-16a"), m.carried("theme16_2", "theme-16b")},
             {m.e("rudo1", "rudo_1"), m.e("rudo2", "rudo_2"), m.e("wings3", "wings3"), m.e("wings4", "wings4")});
    lists["p16"] = page({m.e("theme16_1", "theme-16a"), m.e("theme16_2", "theme-16b"),
                         m.e("machine", "sfx_machine_loop")},
                        {m.carried("crash", "sfx_crash")});
    // crash is the plain partner of the entry marked on p16, and beats is marked here and comes
    // back on p18, each pair with the same name and file.
    lists["p17"] = page({m.e("machine", "sfx_machine_loop"), m.carried("beats", "theme-beats"),
                         m.e("magma", "sfx_magma")},
                        {m.e("crash", "sfx_crash"), m.e("grevok", "grevok_laugh"), m.vol("camera", "btn_camera", 0.5)});
    lists["p18"] = page({m.e("beats", "theme-beats"), m.e("chopper", "sfx_chopper")},
                        {m.e("tree1", "tree_1"), m.e("tree2", "tree_2"), m.carried("tree3", "tree_3"),
                         m.carried("tree_appear", "sfx_tree_appear")});
    lists["p19"] = page({m.e("beats19_1", "theme-19a"), m.carried("beats19_2", "theme-19b")},
                        {m.e("snap", "sfx_album")});
    lists["p20"] = page({m.e("crickets", "amb_crickets"), m.e("beats19_2", "theme-19b"), m.e("theme_1", "theme-end")},
                        {m.e("call", "vorla_call"), m.e("wings1", "wings1"), m.e("wings2", "wings3")});
}

// Returns a pointer into lists, valid no longer than this object, or null for an unknown name.
// Unlike lists[name], a miss adds no empty list.
const SoundList* AudioList::find(const std::string& name) const {
    auto it = lists.find(name);
    return it == lists.end() ? nullptr : &it->second;
}

// The order of the tests is the rule: an entry's own type beats the flat flag, which beats the
// position. Failing both, index 1 is a sound and any other index a stream.
std::string AudioList::kindOf(const SoundList& l, size_t subList, const AudioListEntry& e) {
    if (e.type) return *e.type;
    if (l.flat) return "sound";
    return subList == 1 ? "sound" : "stream";
}

nlohmann::json AudioList::toJson() const {
    nlohmann::json out;
    out["ext"] = ext;
    nlohmann::json& ls = out["lists"];
    // Made an object at once, so that an empty table is written as an empty object and not as
    // null.
    ls = nlohmann::json::object();
    for (auto& [name, l] : lists) {
        nlohmann::json subs = nlohmann::json::array();
        for (size_t s = 0; s < l.subLists.size(); ++s) {
            nlohmann::json arr = nlohmann::json::array();
            for (const AudioListEntry& e : l.subLists[s]) {
                nlohmann::json j{{"name", e.name}, {"file", e.file}, {"kind", kindOf(l, s, e)}};
                if (e.global) j["global"] = true;
                if (e.globalList) j["globalList"] = true;
                // Tests whether a volume was given, not its size, so an explicit 0 would still be
                // written. The flags appear only when true.
                if (e.vol) j["vol"] = *e.vol;
                if (e.music) j["music"] = true;
                if (e.voExcept) j["voExcept"] = true;
                // On p2, sonar is at index 1 and gives audio/sfx_sonar plus the extension, while
                // title at index 0 gives audio/stream/theme-bop plus the extension.
                const std::string dir = kindOf(l, s, e) == "stream" ? "audio/stream/" : "audio/";
                j["path"] = dir + e.file + e.format.value_or(ext);
                arr.push_back(j);
            }
            subs.push_back(arr);
        }
        ls[name] = {{"flat", l.flat}, {"subLists", subs}};
    }
    return out;
}

// The set drops repeats and sorts the paths: amb_forest1 is named by five lists and comes out
// once. Paths are put together here as in toJson(), so a change to the folder rule has to be made
// in both.
std::vector<std::string> AudioList::files() const {
    std::set<std::string> s;
    for (auto& [name, l] : lists)
        for (size_t i = 0; i < l.subLists.size(); ++i)
            for (const AudioListEntry& e : l.subLists[i])
                s.insert((kindOf(l, i, e) == "stream" ? "audio/stream/" : "audio/") + e.file + e.format.value_or(ext));
    return {s.begin(), s.end()};
}

}  // namespace book
