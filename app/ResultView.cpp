/*
 * Builds and draws the screen shown after a battle. IResultView copies the result, loads the
 * title, the reason, any extra lines and the grade from string resources, and decides whether the
 * other side's figures are estimated and whether points are shown. It also adds one or two
 * buttons, depending on whether the operation goes on. Draw paints the background, then the text
 * lines stacked down from kLineY, then one column of figures for each side, leaving zero values
 * blank.
 */
#include "app/ResultView.h"

#include "engine/GButton2D.h"
#include "engine/GOLTAFont.h"

namespace {

// One y for each figure row, in the order of the column Draw builds: counts[0], the wounded, then
// counts[1] to counts[6]. The eight initializers must fit kResultFigureRows.
constexpr int32_t kFigureY[kResultFigureRows] = {213, 233, 253, 278, 298, 318, 338, 358};
// Point rows, drawn only when mShowPoints is set.
constexpr int32_t kPointsY[5] = {433, 453, 473, 493, 513};
constexpr int32_t kColumnWidth = 29;
constexpr int32_t kTextX = 43;
constexpr int32_t kLineY = 118;   // the first line of how it ended
// The extra lines follow the reason at this step, and the grade follows them. For example, with
// two extra lines they sit at 133 and 148 and the grade at 163.
constexpr int32_t kLineStep = 15; // the lines under it, then the grade
constexpr int32_t kTextWidth = 364; // the box of the title, how it ended and the grade
constexpr int16_t kClickSound = 152;

// The text as far as it fits the box: a longer one is cut at its edge.
void WriteWithin(GView* view, const GString255& text, int32_t y, GOLTAFont font, uint8_t r, uint8_t g,
                 uint8_t b) {
    GString255 shown = text;
    // Drops one character at a time from the end until the text fits. An empty string ends the
    // loop even if the font would measure it wider than the box.
    while (shown.GetLength() > 0 && StringWidthInPixels(&shown, font) > kTextWidth)
        shown.CropLength(shown.GetLength() - 1, true);
    view->WriteString(&shown, kTextX, y, -1, font, r, g, b);
}

void ResultButton(GView* parent, int32_t x, int32_t y, int32_t command, int32_t picture) {
    // The pointer is not stored; the button is reached only through the parent it is given.
    auto* b = new GButton2D;
    b->IButton2D(parent, x, y, command, picture, 3);
    b->AttachSound(kClickSound);
}

} // namespace

void ResultView::IResultView(GView* parent, const BattleResult& result, const GString* scenarioTitle,
                             bool inOperation, bool operationContinues) {
    mResult = result;
    IBlitView2D(parent, -1, -1, 11102);
    mTitle.IStringRez(result.mTitleString);
    if (scenarioTitle) mTitle.Concat(scenarioTitle);
    mReason.IStringRez(result.mReasonString);
    mMoreLineCount = 0;
    // Extra lines appear only in an operation with battles left. One battle left uses a single
    // string; more put the count between two strings, e.g. 3 gives string 467, "3", string 468. A
    // night coming adds three more lines.
    if (result.mOperation && result.mBattlesLeft > 0) {
        GString255& left = mMoreLines[mMoreLineCount++];
        if (result.mBattlesLeft == 1) {
            left.IStringRez(469);
        } else {
            left.IStringRez(467);
            left.ConcatNum(result.mBattlesLeft);
            left.ConcatRez(468);
        }
        if (result.mNightComing)
            for (int32_t id = 430; id <= 432; ++id)
                mMoreLines[mMoreLineCount++].IStringRez(id);
    }
    // The other side's figures are estimated only in an operation that goes on and only when the
    // game is not hotseat.
    mEstimateEnemy = result.mOperation && result.mBattlesLeft > 0 && !result.mHotseat;
    if (result.mHotseat) {
        mGrade.IStringRez(463);
        mGrade.ConcatRez(result.mHotseatGradeString);
    } else {
        mGrade.IStringRez(449);
        mGrade.ConcatRez(result.mPersonalGradeString);
    }
    // Points are shown only outside an operation.
    mShowPoints = !inOperation;
    const int32_t h = GetHeight();
    // A continuing operation gets one button at x -1; otherwise two buttons sit side by side, each
    // with its own command.
    if (operationContinues) {
        ResultButton(this, -1, h - 44, 120, 10014);
    } else {
        ResultButton(this, 45, h - 39, 119, 11100);
        ResultButton(this, 245, h - 39, 120, 11105);
    }
}

void ResultView::Draw() {
    GBlitView::Draw();
    const auto font = static_cast<GOLTAFont>(0);
    WriteWithin(this, mTitle, 55, font, 185, 185, 185);
    WriteWithin(this, mReason, kLineY, font, 200, 200, 210);
    for (int32_t k = 0; k < mMoreLineCount; ++k)
        WriteWithin(this, mMoreLines[k], kLineY + kLineStep * (k + 1), font, 200, 200, 210);
    WriteWithin(this, mGrade, kLineY + kLineStep * (mMoreLineCount + 1), font, 200, 200, 210);
    // Empty cells instead of zeros.
    auto figure = [&](int32_t side, int32_t y, int32_t value) {
        // Zero leaves the cell empty.
        if (value == 0) return;
        GString15 text;
        text.IStringNum(value);
        // x is the column's left edge plus half of 29, i.e. 14.
        WriteString(&text, kResultColumnX[side] + kColumnWidth / 2, y, 0, font, 230, 230, 230);
    };
    for (int32_t s = 0; s < 2; ++s) {
        const int32_t* counts = mResult.mCounts[s];
        int32_t column[kResultFigureRows] = {counts[0], mResult.mWounded[s], counts[1], counts[2],
                                             counts[3], counts[4],           counts[5], counts[6]};
        // Only the side that is not mViewer gets the estimate; the viewer's own figures stay
        // exact.
        if (mEstimateEnemy && s != mResult.mViewer) {
            // The salt comes only from the men left, e.g. 120 and 95 give 120*31+95 = 3815. Each
            // redraw therefore feeds EstimatedFigure the same inputs.
            const int32_t salt = mResult.mMenLeft[0] * 31 + mResult.mMenLeft[1];
            for (int32_t row = 0; row < kResultFigureRows; ++row)
                column[row] = EstimatedFigure(column[row], row, salt);
        }
        for (int32_t row = 0; row < kResultFigureRows; ++row)
            figure(s, kFigureY[row], column[row]);
        if (mShowPoints)
            for (int32_t row = 0; row < 5; ++row)
                figure(s, kPointsY[row], mResult.mPoints[s][row]);
    }
}
