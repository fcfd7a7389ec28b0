#pragma once
// A one-line label in a box of fixed width, right-justified, white. This
// platform's fonts are wider than some boxes allow for (a label would wrap
// onto the row below): a label wider than its box in the normal font is
// drawn in the small one, and one still wider has its letters set closer,
// so that the label ends at the box's right edge and begins inside it.

#include <string>
#include <vector>

#include "engine/GOLTAFont.h"
#include "engine/GTextView.h"

class FittedLabel : public GTextView {
public:
    static GOLTAFont FontToFit(GString* text, int32_t width) {
        return StringWidthInPixels(text, kFontNormal) < width ? kFontNormal : kFontSmall;
    }
    // The left edge of each letter in a box `width` wide.
    static std::vector<int32_t> LetterPlaces(GString* text, int32_t width) {
        const GOLTAFont font = FontToFit(text, width);
        const int32_t room = width - 1;
        const int32_t whole = StringWidthInPixels(text, font);
        const std::string all = text->GetCString();
        std::vector<int32_t> places;
        for (size_t i = 0; i < all.size(); ++i) {
            GString255 before;
            before.IStringText(all.substr(0, i).c_str());
            const int32_t x = StringWidthInPixels(&before, font);
            places.push_back(whole <= room ? room - whole + x : x * room / whole);
        }
        return places;
    }
    GOLTAFont Font() { return FontToFit(Text(), GetWidth()); }
    void Draw() override {
        GView::Draw();
        const GOLTAFont font = Font();
        const std::vector<int32_t> places = LetterPlaces(Text(), GetWidth());
        const std::string all = Text()->GetCString();
        for (size_t i = 0; i < all.size(); ++i) {
            GString255 letter;
            letter.IStringText(all.substr(i, 1).c_str());
            WriteString(&letter, places[i], 10, -1, font, 255, 255, 255);
        }
    }

private:
    GString* Text() {
        mShown.IStringText(GetText()->GetCString());
        return &mShown;
    }
    GString255 mShown;
};
