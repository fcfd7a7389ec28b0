// Only the Germans and the Americans have flags, as a player sees it:
// grossangriff, whose Allies are British, opened by the program as the
// scenario list opens it, one player on either side. With no unit chosen the
// info panel shows its general page, each side's big flag at the head of its
// row: the player's own at 3, the other side's at 88. The British side shows
// none.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/InfoPanel.h"
#include "app/MVApplication.h"
#include "battle/Battle.h"
#include "engine/GDrawRecord.h"
#include "play_through_driver.h"
#include "units/Enums.h"

namespace {

constexpr int32_t kAxisFlag = 420; // big flag of the Germans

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

namespace {

char* BriefingText(const char* text) {
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    return copy;
}

bool ShowsSideMark(const ScreenDrawLog& log) {
    for (const ScreenDrawItem& i : log.mItems)
        if (i.mKind == 'b' && i.mPicture == 11152) return true;
    return false;
}

} // namespace

// The briefing's side mark (11152) stands on its panel unless the general
// briefing is all the screen shows.
TEST(SideEmblems, TheBriefingShowsTheSideMarkUnlessOnlyTheGeneralBriefingIsRead) {
    PlayDriver d("briefing-mark", 800, 600);
    ASSERT_TRUE(d.Start());
    ASSERT_TRUE(OpenDemoBattle(d, "hecken", kAxis, nullptr));
    MVApplication* app = d.App();
    gBattle->SetBriefing(2, BriefingText("Allgemein."), 10);
    const struct {
        bool sideText;
        Affiliation side;
        bool both;
        bool mark;
    } cases[] = {
        {true, kAxis, true, true},       // general, then the side's
        {false, kAxis, true, false},     // general only: no side text follows
        {true, kAxis, false, true},      // the side's alone
        {true, kSideNone, false, false}, // the general briefing asked for
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sideText << c.side << c.both);
        gBattle->SetBriefing(0, c.sideText ? BriefingText("Halten.") : nullptr, c.sideText ? 7 : 0);
        app->ShowTextFile(c.side, c.both, false, 85, true);
        EXPECT_EQ(ShowsSideMark(RecordFrame()), c.mark);
    }
}

// The general page draws its children first and its background (1001) over
// them.
TEST(SideEmblems, TheGeneralPagesBackgroundIsDrawnAfterItsChildren) {
    PlayDriver d("general-page-order", 800, 600);
    ASSERT_TRUE(d.Start());
    ASSERT_TRUE(OpenDemoBattle(d, "hecken", kAxis, nullptr));
    gBattle->SetSelectedUnit(nullptr);
    const GView* panel = gBattle->mInfoPanel;
    ASSERT_NE(panel, nullptr);
    const ScreenDrawLog log = RecordFrame();
    int32_t background = -1, lastChild = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(log.mItems.size()); ++i) {
        const ScreenDrawItem& item = log.mItems[static_cast<size_t>(i)];
        if (item.mKind == 'b' && item.mOwner == panel && item.mPicture == 1001) background = i;
        if (item.mKind == 'v' && item.mOwner && item.mOwner->GetParent() == panel) lastChild = i;
    }
    ASSERT_GE(background, 0);
    ASSERT_GE(lastChild, 0);
    EXPECT_GT(background, lastChild);
}
