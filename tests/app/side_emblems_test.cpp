// Only the Germans and the Americans have flags, as a player sees it:
// grossangriff, whose Allies are British, opened by the program as the
// scenario list opens it, one player on either side. With no unit chosen the
// info panel shows its general page, each side's big flag at the head of its
// row: the player's own at 3, the other side's at 88. The British side shows
// none.
#include <gtest/gtest.h>

#include <string>

#include "app/InfoPanel.h"
#include "app/MVApplication.h"
#include "battle/Battle.h"
#include "engine/GDrawRecord.h"
#include "play_through_driver.h"
#include "units/Enums.h"

namespace {

constexpr int32_t kAxisFlag = 420;   // big flag of the Germans

// The picture the info panel drew at (x, y) of itself, or 0.
int32_t PanelPictureAt(const ScreenDrawLog& log, int32_t x, int32_t y) {
    for (const ScreenDrawItem& i : log.mItems)
        if (i.mKind == 'b' && i.mOwner == gBattle->mInfoPanel && i.mRect.left - i.mView.left == x &&
            i.mRect.top - i.mView.top == y)
            return i.mPicture;
    return 0;
}

} // namespace

TEST(SideEmblems, GrossangriffsBritishShowNoFlagFromEitherSide) {
    for (const Affiliation side : {kAxis, kAllies}) {
        SCOPED_TRACE(side == kAxis ? "the Axis player" : "the Allied player");
        PlayDriver d(std::string("side-emblems-") + (side == kAxis ? "axis" : "allies"), 800, 600);
        ASSERT_TRUE(d.Start());
        ASSERT_TRUE(OpenDemoBattle(d, "grossangriff", side, nullptr));
        ASSERT_NE(gBattle->mInfoPanel, nullptr);
        ASSERT_EQ(gBattle->GetForceNation(false), kNationBritish);
        gBattle->SetSelectedUnit(nullptr);
        const ScreenDrawLog log = RecordFrame();
        const int32_t own = PanelPictureAt(log, 3, 4), other = PanelPictureAt(log, 88, 4);
        EXPECT_EQ(own, side == kAxis ? kAxisFlag : 0);
        EXPECT_EQ(other, side == kAxis ? 0 : kAxisFlag);
    }
}
