#pragma once
// The banner that shows a running content download: a line of text in the current language with
// the file's place in its request, and a bar that fills with the file's progress. Drawn at the
// top of the screen above every scene; it takes no touches, so play goes on below it.
// Main thread only.
namespace Kestrova::Util {

class DownloadProgressView {
public:
    // Shows (creating on first use) the banner for file `index` of `count` at `progress` 0..1.
    static void show(int index, int count, float progress);
    static void hide();
    // Whether it is on screen, and the bar's fill 0..1 (tests).
    static bool visible();
    static float shownProgress();
};

}  // namespace Kestrova::Util
