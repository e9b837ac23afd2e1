// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstddef>
#include <vector>

// One box fed in a process of its own, so that what one box leaves in the heap
// never counts for another.
struct FeedPlan {
    QString box;
    std::size_t chunkBytes = 0;
    std::size_t chunksPerFrame = 0;
    std::vector<std::size_t> megabyteMarks; // figures are taken as each is reached
    bool widthChange = false;               // after the last mark
    bool typing = false;                    // after the last mark
};

// Runs in the child: prints one line per mark,
//   "mark MB HEAP_GROWTH RESIDENT_GROWTH CPU_SECONDS CHARACTERS PAINTS",
// then with widthChange "width MILLISECONDS HEAP_GROWTH PAINTS", with typing
// "typing MILLISECONDS_A_CHARACTER".
int runFeed(int argc, char** argv, const FeedPlan& plan);

// The child's command line for a plan, and back.
QStringList feedArguments(const FeedPlan& plan);
FeedPlan feedPlanFrom(const QStringList& arguments);
