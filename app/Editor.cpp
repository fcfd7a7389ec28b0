#include "app/Editor.h"

#include <algorithm>

#include "app/MVApplication.h"
#include "battle/Battle.h"
#include "battle/Campaign.h"
#include "engine/GKernel.h"

Editor* gEditor = nullptr;

void Editor::ExitPreview() {
    if (gBattle) {
        // The markers placed for the preview become flags and arrival
        // points again; the screen's pictures and textures go.
        gBattle->GrabEditorMarkers();
        gBattle->Host()->BattleGoes(gBattle);
    }
    if (gCampaign) {
        gCampaign->RetrieveBattleData(gBattle);
        delete gBattle;
        gBattle = nullptr;
    }
    if (gKernel) gKernel->Set3D(false);
    if (mEditView) mEditView->Show(true);
    mPreview = false;
    if (MVApplication* app = TheApp()) app->mSide = 2;
}

void MapEditView::NudgeElevations(bool up) {
    if (mEditMode != 1) return;
    for (auto& row : mElevations)
        for (int8_t& cell : row)
            cell = static_cast<int8_t>(up ? std::min(cell + 1, 18) : std::max(cell - 1, -1));
    Refresh();
}

void Editor::DoKey(char key, bool shift) {
    if (!mEditView || (key != '=' && key != '+' && key != '-')) return;
    if (shift) {
        mEditView->NudgeElevations(key != '-');
        return;
    }
    mBrushSize += key == '-' ? -1 : 1;
    if (mBrushSize > 18) mBrushSize = 18;
    if (mBrushSize < -1) mBrushSize = -1;
    mEditView->Refresh();
}
