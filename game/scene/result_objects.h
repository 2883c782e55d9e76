// Builder of the result screen's contents inside the result panel (built by the flow builders with
// its title, earned coins, Continue button and the extraBouns panel).
//
// Layout inside the result panel, top to bottom:
//   result                   ResultManager (and the panel's own picture)
//     levelStateInResultMenu, coinCollectableBTN, Continue   (flow builders)
//     ResultPicture          gameResult: the win or lose picture
//     UnlockBarBack          a dim frame behind the bar
//     UnlockBar              fillAmounting: the item being unlocked, revealed from the bottom
//       percent              the progress as a percentage
//     unlockStaffName        the item's name
//     extraBouns             the bonus panel (flow builders), moved here between the name and
//                            Continue so it never covers Continue; ExtraGift on it
//       ExtraBonusBar        liner
//       ExtraBonusText       money
//       extraBounsBTN        the bonus button, hidden whenever the screen opens
// Pictures: the win and lose pictures, and the shop's pictures of castles 1..2 and weapons 1..3 in
// unlock order, so the bar shows the item the shop will offer.
#pragma once

#include "game/scene/economy_values.h"
#include "platform/core/ref.h"

namespace ck {
class Image;
class Object;
class Scene;
class Slider;
class TextLabel;
}  // namespace ck

class ExtraGift;
class ResultManager;

struct ResultObjects {
    ck::Ref<ResultManager> resultManager;
    ck::Ref<ck::Image> gameResult, fillAmounting;
    ck::Ref<ck::TextLabel> unlockStaffName, percent;
    ck::Ref<ck::Object> extraBouns, extraBounsBTN;
    ck::Ref<ExtraGift> extraGift;
    ck::Ref<ck::Slider> liner;
    // Why the level ended, what the coins were for, and (after a loss) what would help.
    ck::Ref<ck::TextLabel> resultWhy, resultPay, resultAdvice;
};

// Fills `resultPanel` and the bonus panel `extraBouns` inside it, and puts the ResultManager on the
// result panel. Build it while the panel is inactive: the result step runs when it is activated.
ResultObjects buildResultContents(ck::Scene& scene, ck::Object& resultPanel, ck::Object& extraBouns,
                                  const EconomyValues& values = {});
