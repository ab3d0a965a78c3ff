// main.cpp -- a user's program on the installed library: prints the second
// item and the last item of a small array through the checked accessors;
// with an argument it reads one past the end, which must stop the program.
#include "gxtools.h"

#include <cstdio>

int main(int argc, char **)
{
    GxArray<int, 2> a;
    for (int k : {10, 20, 30})
        a.Append(k);
    std::printf("%d %d\n", a.v(1), a.GetEndItem());
    if (argc > 1)
        std::printf("%d\n", a.v(a.GetN()));
    return 0;
}
