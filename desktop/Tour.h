#pragma once
// The headless tour: drives the app along the whole road a child takes, through real touches on
// the offscreen window (menu, "字库", the grid, the first character, the demonstration, the three
// writings traced along the course's guide markers, the rewards, the writing sheet, the records
// browser in both groupings, back to the menu, the settings panel and the app center), and writes a
// screenshot of every screen, the saved writing and a summary (tour.txt) into the tour folder. Time is
// simulated, frame by frame; only the saving of the writing is waited for in real time.

namespace lianzi::desktop {

class DesktopApp;

// Runs the tour on the director that the app's first scene is running on. 0 when the road was
// completed; 1 after a message naming the first step that failed.
int runTour(DesktopApp& app);

}  // namespace lianzi::desktop
