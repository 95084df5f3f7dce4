#pragma once
// The cube sky: the view from inside a textured cube, turned by yaw and pitch, drawn as a
// perspective projection of subdivided face images (each cell an image bent by its four
// corners).
//
//     book::Skybox sky(book);
//     auto view = sky.create({.parent = group, .fov = 80,
//                             .images = {.path = "images/sky/", .file = "sky_", .extension = "png",
//                                        .width = 1024, .height = 1024}});
//     sky.update(*view, 30, -10);          // yaw 30 degrees, then pitch -10; false when unchanged
//     sky.setFieldOfView(*view, 60);
//
// The cube has side 2 around the eye; x points right, y up, z forward; the projected
// points are relative to the view's centre (the view object's origin). Nothing in the book
// uses it; it is there for page scripts.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/include/engine/display.h"

namespace book {

class Book;

// The face images. The file of a face is path + file + the face's suffix, then "." +
// extension when one is given. faces: a list of face names keeps only those faces (each
// with its own name as suffix); a map from face name to suffix keeps only the faces it
// names; nothing keeps all six ("up", "down", "front", "back", "left", "right").
struct SkyImages {
    std::string path{};
    std::string file{};
    std::optional<std::string> extension{};
    float width = 0, height = 0;  // the size of a face image
    std::variant<std::monostate, std::vector<std::string>, std::map<std::string, std::string>> faces{};
};

struct SkyboxOptions {
    std::optional<float> width{}, height{};  // size of the view; default the content size
    std::optional<float> x{}, y{};           // centre; default left + floor(width / 2) (top + ...)
    std::optional<float> left{}, top{};
    std::string objType = "group";            // "snapshot", "container"; anything else a plain group
    std::shared_ptr<engine::Group> parent{};  // receives the view
    double xAngle = 0, yAngle = 0;            // pitch and yaw, degrees
    int subdivide = 4;                        // cells along each side of a face (at least 1)
    double zCull = 0.001;                     // a cell with a corner this near or behind is hidden
    double zOffset = 0;                       // added to every corner's depth after turning
    double fov = 90;                          // horizontal field of view, degrees
    SkyImages images{};                       // required
};

struct SkyPoint {
    double x = 0, y = 0, z = 0;
};

struct SkyCell {
    std::array<SkyPoint, 4> corners{};      // top-left, bottom-left, bottom-right, top-right
    std::weak_ptr<engine::Sprite> image{};  // its frame of the face's sheet, in the view
};

struct SkyFace {
    std::string dir{};  // the face's name
    std::shared_ptr<engine::ImageSheet> sheet{};
    std::vector<SkyCell> cells{};  // across, then down
};

class SkyView {
public:
    // The display object: a Group, a Container or a Snapshot (its cells are in its content).
    // The caller keeps the view; when it has no parent, this is what owns the object.
    engine::ObjectPtr object{};
    std::string objType = "group";
    double xAngle = 0, yAngle = 0;
    double fov = 90;
    int _subdivide = 4;
    double _zCull = 0.001;
    double _zOffset = 0;
    float _width = 0;
    float _cellWidth = 0, _cellHeight = 0;
    double _screenScale = 0;
    bool _snapshot = false;
    std::map<std::string, SkyFace> _faces{};

    // Yaw first, then pitch. Both given: false (nothing changes) when they equal the
    // stored ones, else they are stored and the view redrawn. Otherwise the view is
    // redrawn at the stored angles and an angle given alone is ignored. True when redrawn.
    bool update(std::optional<double> yAngle = std::nullopt, std::optional<double> xAngle = std::nullopt);
    // Clamps to 1 .. 170 degrees (a value that is not a number keeps the one in use), sets
    // the projection scale and redraws; returns what update returns.
    bool setFieldOfView(double fov);
};

class Skybox {
public:
    explicit Skybox(Book& book) : book_(book) {}

    // Builds the view, already drawn at its angles.
    std::shared_ptr<SkyView> create(const SkyboxOptions& options);
    bool update(SkyView& view, std::optional<double> yAngle = std::nullopt,
                std::optional<double> xAngle = std::nullopt) {
        return view.update(yAngle, xAngle);
    }
    bool setFieldOfView(SkyView& view, double fov) { return view.setFieldOfView(fov); }

    // The faces of the cube: name (and default suffix), top-left corner, step across the
    // image, step down it.
    struct FaceGeometry {
        const char* name;
        SkyPoint corner, across, down;
    };
    static const std::array<FaceGeometry, 6>& faceTable();

private:
    Book& book_;
};

}  // namespace book
