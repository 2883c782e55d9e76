// MaterialRenderer: the base of the components that draw with a material (meshes and lines).
//
// Material semantics, kept deliberately simple:
//   material()      the material this renderer shows; may be shared with other renderers (clones
//                   of a template share the template's material) and may be null (drawn white).
//   setMaterial(m)  shows `m` from now on, shared with whoever else holds it.
//   ownMaterial()   the renderer's own copy: the first call after a setMaterial (or after the
//                   renderer was cloned) replaces the shared material by a copy of it, later calls
//                   return that same copy. Edit through it to change this renderer alone; edit
//                   *material() to change every renderer sharing it.
// A cloned renderer shares its template's current material and has no copy of its own yet.
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/render/material.h"

namespace ck {

class MaterialRenderer : public Component {
public:
    MaterialRenderer() = default;
    explicit MaterialRenderer(MaterialPtr m) : material_(std::move(m)) {}
    MaterialRenderer(const MaterialRenderer& other)
        : Component(other), castShadows(other.castShadows), material_(other.material_) {}

    const MaterialPtr& material() const { return material_; }
    void setMaterial(MaterialPtr m) {
        material_ = std::move(m);
        ownsCopy_ = false;
    }
    Material& ownMaterial() {
        if (!ownsCopy_) {
            material_ =
                material_ ? std::make_shared<Material>(*material_) : std::make_shared<Material>();
            ownsCopy_ = true;
        }
        return *material_;
    }
    bool hasOwnMaterial() const { return ownsCopy_; }

    bool castShadows = true;

private:
    MaterialPtr material_;
    bool ownsCopy_ = false;
};

}  // namespace ck
