// A full-size scan's log line is megabytes of fresh memory (2.4 MB for an
// execute read), and touching it for the first time a 4 KiB page at a time
// costs more than the rest of the click: some 600 page faults, each dear
// under virtual machines. glibc's allocator backs large blocks with
// transparent huge pages when its hugetlb tunable is set, and reads its
// tunables only when a program starts.
#pragma once

// Starts this program once more, from its own file with the same arguments,
// with glibc's hugetlb tunable added to the environment. Returns, changing
// nothing, where that is not wanted or not possible: not glibc, huge pages
// off, the tunable already set (by the user or by the first start), a tool
// preloaded into the process (valgrind would lose sight of the new image),
// or the start failed.
void RestartWithHugePages(char **argv);
