// The message box: the text goes into textBox and the box (child number 0) is shown or hidden.

#include "game/flow/massage_center.h"

#include "platform/core/object.h"
#include "platform/ui/text_label.h"

namespace {

void showBox(ck::Object& owner, bool on) {
    if (owner.childCount() > 0) owner.child(0).setActivation(on);
}

}  // namespace

void MassageCenter::SendMassage(const std::string& massage) {
    if (ck::TextLabel* label = textBox.get()) label->text = massage;
    showBox(object(), true);
}

void MassageCenter::Ok() {
    showBox(object(), false);
}

void MassageCenter::remapRefs(const ck::RefRemap& r) {
    r(textBox);
}
