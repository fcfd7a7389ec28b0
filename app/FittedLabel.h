#pragma once
// A one-line label in a box of fixed width, right-justified, white: drawn in
// the normal font, or in the small one when the normal font's letters are
// wider than the box (this platform's fonts are wider than the box allows
// for some labels, which would otherwise wrap onto the row below).

#include "engine/GOLTAFont.h"
#include "engine/GTextView.h"

class FittedLabel : public GTextView {
public:
    static GOLTAFont FontToFit(GString* text, int32_t width) {
        return StringWidthInPixels(text, kFontNormal) < width ? kFontNormal : kFontSmall;
    }
    GOLTAFont Font() {
        GString255 text;
        text.Concat(GetText());
        return FontToFit(&text, GetWidth());
    }
    void Draw() override {
        GView::Draw();
        GString255 text;
        text.Concat(GetText());
        WriteString(&text, GetWidth() - 1, 10, 1, FontToFit(&text, GetWidth()), 255, 255, 255);
    }
};
