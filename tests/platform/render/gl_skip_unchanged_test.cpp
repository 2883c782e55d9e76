// The renderer's skip of unchanged frames: a frame that sends GL what the last one drawn did is
// not drawn again, and any change to what a frame draws is drawn, a transparent mesh's texture
// and shape among them.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/scene.h"
#include "platform/picture/paint.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/time/frame_loop.h"
#include "tests/platform/render/gl_demo_scene.h"
#include "tests/platform/window/hidden_window.h"

namespace {

using namespace ck_demo;

class GlSkipUnchangedTest : public test_window::HiddenWindowSuite<kWidth, kHeight> {
protected:
    void SetUp() override {
        if (!renderer_) GTEST_SKIP() << skipReason_;
        demo = buildDemo(scene);
        loop.advance(1.0f / 60);
        // A see-through box in front of the camera.
        ck::Object& cam = demo.camera->object();
        ck::Object& box = scene.createObject("SeeThrough");
        box.setPosition(cam.position() + cam.forward() * 6.0f);
        material = std::make_shared<ck::Material>("SeeThrough", ck::Color{1, 1, 1, 0.5f},
                                                  ck::BlendMode::Alpha);
        material->setTexture(ck::Material::kMainTexture, red);
        mesh = &box.add<ck::MeshRenderer>(ck::MeshShapeHint{ck::MeshShape::Box, {2, 2, 2}, {}},
                                          material);
        renderer_->setSkipUnchanged(true);
    }
    void TearDown() override {
        if (renderer_) renderer_->setSkipUnchanged(false);
    }
    bool render() { return renderer_->render(scene, window_->drawableSize()); }

    ck::Scene scene;
    ck::FrameLoop loop{scene};
    Demo demo;
    const ck::TexturePtr red = ck::paint::solid("Red", {1, 0, 0, 1});
    std::shared_ptr<ck::Material> material;
    ck::MeshRenderer* mesh = nullptr;
};

TEST_F(GlSkipUnchangedTest, AnUnchangedFrameIsSkippedAndATransparentMeshsNewTextureOrShapeIsDrawn) {
    ASSERT_TRUE(render());
    EXPECT_FALSE(render());  // nothing changed
    const ck::TexturePtr blue = ck::paint::solid("Blue", {0, 0, 1, 1});
    material->setTexture(ck::Material::kMainTexture, blue);
    EXPECT_TRUE(render()) << "a new texture on a see-through mesh";
    EXPECT_FALSE(render());
    // Back to a picture already uploaded: no upload tells of the change.
    material->setTexture(ck::Material::kMainTexture, red);
    EXPECT_TRUE(render()) << "a see-through mesh's earlier texture again";
    EXPECT_FALSE(render());
    mesh->mesh.shape = ck::MeshShape::Sphere;
    EXPECT_TRUE(render()) << "a new shape of a see-through mesh";
    EXPECT_FALSE(render());
}

}  // namespace
