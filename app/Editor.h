#pragma once
// What is left of the scenario editor. No editor is ever made in this
// program (gEditor stays null), so these run only where one exists.

#include <cstdint>

#include "engine/GView.h"

// The editor's map view: its grid of elevations, one signed byte per cell,
// -1..18.
class MapEditView : public GView {
public:
    static constexpr int32_t kGridSize = 400;
    // In edit mode 1 only: every cell one up (at most 18) or down (at least
    // -1), then a refresh.
    void NudgeElevations(bool up);

    int32_t mEditMode = 0;
    int8_t mElevations[kGridSize][kGridSize] = {};
};

class Editor {
public:
    virtual ~Editor() = default;
    // The editor's commands: 65, 78 to 82, 96, 97 and those above 120.
    void HandleCommand(int32_t command) {}
    void ExitPreview();
    // Keys "=", "+" and "-": with shift the map's elevations, else the brush.
    void DoKey(char key, bool shift);
    bool TakesKeys() const { return mTakesKeys; }

    bool mTakesKeys = false;
    bool mPreview = false;
    int32_t mBrushSize = 1; // -1 to 18
    MapEditView* mEditView = nullptr;
};

extern Editor* gEditor;
