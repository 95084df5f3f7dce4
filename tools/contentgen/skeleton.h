// Skeleton data, atlases and atlas page images from the short descriptions
// in content/skeletons/skeletons.json (the written format: content/skeletons/FORMAT.md).
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/contentgen/textrender.h"

namespace contentgen {

struct SkeletonFiles {
    std::string name;
    std::string json;       // rigData/<name>.json
    std::string atlasFull;  // rigData/<name>.atlas
    std::string atlasHalf;  // rigData/<name>@2.atlas
    Canvas pageFull{1, 1};  // rigData/<name>.png
    Canvas pageHalf{1, 1};  // rigData/<name>@2.png
};

// Names of the skeletons described, in file order.
std::vector<std::string> skeletonNames(const nlohmann::json& desc);

// Builds one skeleton's files. Returns false with a message on a bad description.
bool buildSkeleton(const nlohmann::json& desc, const std::string& name, TextRenderer& tr, const std::string& labelFont,
                   SkeletonFiles& out, std::string& error);

}  // namespace contentgen
