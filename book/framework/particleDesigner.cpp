/*
 * Builds particle emitters from parameter files and offers them to object rows as the kind
 * "emitter". The constructor registers that kind, so the book's plist must exist first. Building
 * such a row runs newEmitter, which parses the file, finds its image, starts the emitter and ties
 * it to the frame events.
 */
#include "book/framework/particleDesigner.h"

#include "book/book.h"
#include "book/framework/plist.h"
#include "engine/include/engine/engine.h"

namespace book {

namespace {

// Replaces the whole start colour, so alpha goes back to 1 whatever the file gave.
void setStart(engine::ParticleEmitter& e, float r, float g, float b) {
    e.params().startColor = engine::Color{r, g, b, 1};
}

// An empty dir adds no slash; "fx" and "fx/" with "a.json" both give "fx/a.json".
std::string joinFolder(const std::string& dir, const std::string& file) {
    if (dir.empty()) return file;
    return dir.back() == '/' ? dir + file : dir + "/" + file;
}

}  // namespace

ParticleDesigner::ParticleDesigner(Book& b) : book(b), scope_(b.eng) { registerKind(*book.plist); }

ParticleDesigner::~ParticleDesigner() = default;

std::shared_ptr<engine::ParticleEmitter> ParticleDesigner::newEmitter(const std::string& file,
                                                                      const std::string& baseDir) {
    auto& eng = book.eng;
    // Drawn before the file is checked, so a failed load uses up one random number just as a good
    // one does.
    const uint64_t seed = eng.random.next();
    const std::string path = joinFolder(baseDir, file);
    std::optional<engine::EmitterParams> params;
    if (!eng.assets.exists(path)) {
        eng.diag.line("particleDesigner: emitter file \"" + path + "\" cannot be read");
    } else if (auto text = eng.assets.readText(path)) {
        params = engine::parseEmitterParams(*text, eng.diag, path);
    }
    // Callers get an idle emitter instead of null: it is neither started nor run on frames.
    if (!params) {
        auto empty = engine::ParticleEmitter::create(engine::EmitterParams{}, {}, seed);
        empty->name = "emitter";
        return empty;
    }
    // A texture named without a folder lies beside the parameter file.
    std::string& tex = params->textureFileName;
    // File "fx/a.json" with image "dot.png" gives "fx/dot.png"; baseDir is put in front
    // afterwards.
    if (auto slash = file.rfind('/'); slash != std::string::npos && !tex.empty() && tex.find('/') == std::string::npos)
        tex = file.substr(0, slash + 1) + tex;
    // Stays empty when the image is missing, and the emitter still starts.
    std::string resolved;
    if (!tex.empty()) {
        const std::string texPath = joinFolder(baseDir, tex);
        if (!eng.assets.exists(texPath))
            eng.diag.line("particleDesigner: particle image \"" + texPath + "\" of \"" + path + "\" is missing");
        else if (auto full = eng.assets.resolve(texPath)) resolved = *full;
    }
    auto e = engine::ParticleEmitter::create(std::move(*params), resolved, seed);
    e->name = "emitter";
    e->start();
    engine::runOnFrames(eng.events, e);
    return e;
}

void ParticleDesigner::red_color(engine::ParticleEmitter& e) { setStart(e, 1, 0, 0); }
void ParticleDesigner::green_color(engine::ParticleEmitter& e) { setStart(e, 0, 1, 0); }
void ParticleDesigner::blue_color(engine::ParticleEmitter& e) { setStart(e, 0, 0, 1); }

void ParticleDesigner::print(const std::string& msg) { book.eng.diag.line(msg); }

void ParticleDesigner::registerKind(Plist& plist) {
    // Replaces any builder already held under this name.
    plist.kinds["emitter"] = scope_.guard([this](Plist&, ObjectRow& r, const BuildContext&) -> engine::ObjectPtr {
        auto e = newEmitter(kEmitterFile);
        e->x = r.x.value_or(0);
        e->y = r.y.value_or(0);
        e->yScale = -1;
        return e;
    });
}

}  // namespace book
