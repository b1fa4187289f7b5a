// The mark maker's application object: runs the mark maker's dialog modally; the program ends when it
// closes. It keeps nothing between runs.
#pragma once

class CTolvarGlazerApp {
public:
    // Returns false, so that the program ends once the dialog has closed.
    bool InitInstance();
    // Makes the program's pictures known by their resource ids: the icon 128, the rotation figures 130,
    // 131, 132 and 134 and the letter I 136.
    static void RegisterBitmaps();
};
