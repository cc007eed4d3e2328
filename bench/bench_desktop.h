// What the benchmarks' X server lacks beside a desktop's, and the stand-in they put up for it.
#pragma once

namespace cv::bench {

// The bare X server the benchmarks run on has no window manager, which no desktop lacks. GDK
// then asks the server for one at every frame's start and end, two round trips that wait for
// all the drawing queued before them. So the display is made to show what a plain (not
// compositing) window manager shows: a check window named on the root and on itself, and a
// list of supported hints that names no frame timing. A display that already has a manager is
// left as it is. The window lives as long as GDK's connection.
void standInForAWindowManager();

}  // namespace cv::bench
