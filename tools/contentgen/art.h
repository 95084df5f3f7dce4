// Placeholder pictures: soft shapes by kind with their name written on them.
#pragma once

#include <string>
#include <vector>

#include "tools/contentgen/canvas.h"
#include "tools/contentgen/textrender.h"

namespace contentgen {

struct ArtEntry {
    std::string path;      // from the asset root, without suffix and ".png"
    bool bothSets = true;  // also write the smaller "@2" file
    int width = 0, height = 0;
    std::string shape;  // sky, ground, foliage, character, cloud, shadow, glow, button, prop, thumb, veil, dots, panel,
                        // launch, frame
    std::string colour;  // rrggbb
};

std::vector<ArtEntry> readArtManifest(const std::string& text, std::string& error);

uint32_t nameHash(const std::string& s);

// Draws the entry at `scale` (1 for the full set, 0.5 for "@2"): the cast first, then the
// scenery, props and interface pictures.
Canvas drawPicture(const ArtEntry& e, float scale, TextRenderer& tr, const std::string& labelFont);

// Plain soft shapes by kind, for a picture that nothing else draws.
Canvas drawPlaceholder(const ArtEntry& e, float scale, TextRenderer& tr, const std::string& labelFont);

}  // namespace contentgen
