// MassageCenter: the game's message box. A part that refuses an action tells the player why with
// SendMassage; the box's OK control closes it. The box is child number 0 of this component's own
// object, a panel holding textBox and the OK control; a new message replaces the shown one.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ck {
class TextLabel;
}

class MassageCenter : public ck::Cloneable<MassageCenter> {
public:
    ck::Ref<ck::TextLabel> textBox;

    // Shows `massage` in the box (or replaces the text of the box already shown).
    void SendMassage(const std::string& massage);
    // Hides the box (the OK control).
    void Ok();

    void remapRefs(const ck::RefRemap& r) override;
};
