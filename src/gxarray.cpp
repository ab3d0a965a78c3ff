// gxarray.cpp -- the messages and failure reports of the dynamic array,
// kept here so that each text lives in one place and the template's hot
// paths stay small. Each message line is one call of GxErrOut.
#include "gxarray.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

void GxArrayReport::IntegerOverflow()
{
    GxErrOut("GxArray::Alloc()\n");
    GxErrOut("  Integer Overflow!!!\n");
}

void GxArrayReport::AllocOutOfMemory()
{
    GxExceptionHandler::Exception(GxExceptionHandler::OUTOFMEMORY, "GxArray::Alloc()");
    GxErrOut("GxArray::Alloc()\n");
    GxErrOut("  Out of memory!!!\n");
}

void GxArrayReport::ShrinkOutOfMemory()
{
    GxExceptionHandler::Exception(GxExceptionHandler::OUTOFMEMORY, "GxArray::Shrink()");
}

void GxArrayReport::SetLowMemory()
{
    GxErrOut("GxArray::Set()\n");
    GxErrOut("  Low Memory Warning!!\n");
}

// The checked-access failures: the message is flushed, as the program stops
// right after it by an assertion of the condition that failed. This file is
// always compiled with assertions on (the build undefines NDEBUG for the
// library's sources), and the abort behind each assertion keeps the promise
// never to return should it ever be built without them.
void GxArrayReport::SubscriptExceeded(long i, long nv)
{
    GxErrOut("GxArray::v()\n");
    GxErrOut("  Array Subscript Exceeded\n");
    fflush(stdout);
    // The condition's text is part of the report: keep it unformatted.
    // clang-format off
    assert(0<=i && i<nv);
    // clang-format on
    abort();
}

void GxArrayReport::Empty(const char *member, long nv)
{
    GxErrOut("GxArray::%s()\n", member);
    GxErrOut("  The array is empty.\n");
    fflush(stdout);
    // clang-format off
    assert(0<nv);
    // clang-format on
    abort();
}
