// The message box: a new message replaces the shown one, OK hides the box, an empty message still
// shows it; and the player can close it with its OK control.

#include <gtest/gtest.h>

#include "game/flow/massage_center.h"
#include "platform/ui/text_label.h"
#include "tests/game/flow/flow_scene.h"

namespace {

using flow_test::FlowScene;

TEST(MessageBox, SecondMessageReplacesTheFirst) {
    FlowScene s;
    MassageCenter& box = *s.flow.massageCenter;
    EXPECT_FALSE(s.flow.message->activeSelf());
    box.SendMassage("Not Enough Money!");
    box.SendMassage("Second");
    EXPECT_TRUE(s.flow.message->activeSelf());
    EXPECT_EQ(s.flow.textBox->text, "Second");
}

TEST(MessageBox, OkHidesAndLeavesAHiddenBoxHidden) {
    FlowScene s;
    MassageCenter& box = *s.flow.massageCenter;
    box.Ok();
    EXPECT_FALSE(s.flow.message->activeSelf());
    box.SendMassage("x");
    box.Ok();
    EXPECT_FALSE(s.flow.message->activeSelf());
}

TEST(MessageBox, EmptyMessageShowsAnEmptyBox) {
    FlowScene s;
    s.flow.textBox->text = "old";
    s.flow.massageCenter->SendMassage("");
    EXPECT_TRUE(s.flow.message->activeSelf());
    EXPECT_EQ(s.flow.textBox->text, "");
}

TEST(MessageBox, GameManagerFindsItAndThePlayerClosesIt) {
    FlowScene s;
    ASSERT_EQ(s.gm()._massageCenter.get(), s.flow.massageCenter.get());
    s.gm()._massageCenter->SendMassage("Not Enough Money!");
    s.frame();
    EXPECT_EQ(s.input.tapButton("MessageOk"), "");
    EXPECT_FALSE(s.flow.message->activeSelf());
}

}  // namespace
