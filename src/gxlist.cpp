// gxlist.cpp -- the live-object counters of the old-style list nodes and of
// the pooled-list blocks.
#include "gxlist.h"

int GxNOldStyleListItem = 0;
int GxNPreAllocListItem = 0;
