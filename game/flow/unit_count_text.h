// UnitCountText: a label that shows, every frame, how many objects the pool has handed out.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ck {
class TextLabel;
}

class UnitCountText : public ck::Cloneable<UnitCountText> {
public:
    ck::Ref<ck::TextLabel> text;

    void onFrame() override;
    void remapRefs(const ck::RefRemap& r) override;
};
